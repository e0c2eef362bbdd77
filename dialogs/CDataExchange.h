#pragma once

#include <QString>
#include <QStringList>

#include <string>

class CDialog;
class QWidget;

// One data exchange between a dialog's members and its controls, in either
// direction. Texts are windows-1252 bytes in the members. The first refused
// value shows its message, focuses its control and ends the exchange: every
// later call does nothing.
class CDataExchange {
public:
    CDataExchange(CDialog& dialog, bool saveAndValidate);

    const bool saveAndValidate;
    bool failed() const { return hasFailed; }

    // An edit box and a text; multi-line boxes convert CR LF.
    void Text(int id, std::string& value);
    void Text(int id, QString& value);
    // An edit box and an integer; a text that is not one is refused.
    void Text(int id, int& value);
    // Refuses a value outside min..max when saving.
    void MinMaxInt(int id, int value, int min, int max);
    // Limits typing in the box to max characters when filling it, and
    // refuses a longer value when saving. A longer text that the box
    // already holds is kept and shown whole.
    void MaxChars(int id, const std::string& value, int max);
    // A check box and 0 (unchecked) or 1 (checked); any other nonzero value
    // shows checked.
    void Check(int id, int& value);
    // The selection index of a combo box.
    void ComboIndex(int id, int& index);

private:
    QWidget* Control(int id) const;
    QString ControlText(QWidget* control) const;
    void SetControlText(QWidget* control, const QString& text);
    void Fail(QWidget* control, int messageId, const QStringList& arguments = {});

    CDialog& dialog;
    bool hasFailed = false;
};
