/*
 * Moves values between a dialog's members and its controls, in the direction that saveAndValidate
 * fixes for the whole run. Calls find their control through Control, which yields null once a
 * value was refused, so the rest of the run does nothing and callers need no check after each
 * call. The range and length checks look at the value passed in, not at the control, so when
 * saving they must follow the Text call that reads it. Byte texts are remembered in the dialog's
 * shownTexts, which carries them from the filling run to the saving one.
 */
#include "dialogs/CDataExchange.h"

#include "dialogs/CDialog.h"
#include "dialogs/LevelText.h"
#include "services/CMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QValidator>

namespace {

// Message ids of the refused values.
constexpr int kEnterInteger = 61712;
constexpr int kEnterIntegerBetween = 61714;
constexpr int kEnterNoMoreThan = 61716;

// Refuses typing that makes a line edit longer than the limit; a text that
// is already longer may still be shortened.
class CTextLimit : public QValidator {
public:
    CTextLimit(QLineEdit* edit, int max) : QValidator(edit), limit(max) {
        accepted = edit->text().size();
        // Follows setText as well as typing, so a long text put in by the program becomes the new
        // length to shrink from.
        connect(edit, &QLineEdit::textChanged, this,
                [this](const QString& text) { accepted = text.size(); });
    }

    State validate(QString& input, int&) const override {
        // With a limit of 5 and 8 characters in the box, deleting one gives 7, which passes as
        // less than 8; typing one again gives 8, no longer less than 7, and is refused.
        return input.size() <= limit || input.size() < accepted ? Acceptable : Invalid;
    }

private:
    int limit;
    qsizetype accepted = 0;
};

} // namespace

CDataExchange::CDataExchange(CDialog& owner, bool save) : saveAndValidate(save), dialog(owner) {}

QWidget* CDataExchange::Control(int id) const {
    return hasFailed ? nullptr : dialog.GetDlgItem(id);
}

QString CDataExchange::ControlText(QWidget* control) const {
    if (auto* line = qobject_cast<QLineEdit*>(control))
        return line->text();
    if (auto* box = qobject_cast<QPlainTextEdit*>(control))
        return box->toPlainText();
    return {};
}

void CDataExchange::SetControlText(QWidget* control, const QString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        line->setText(text);
        line->setCursorPosition(0);
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(control)) {
        box->setPlainText(text);
    }
}

void CDataExchange::Fail(QWidget* control, int messageId, const QStringList& arguments) {
    CMessageBox::Show(messageId, arguments, MessageButtons::Ok, dialog.window());
    control->setFocus(Qt::OtherFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(control))
        line->selectAll();
    else if (auto* box = qobject_cast<QPlainTextEdit*>(control))
        box->selectAll();
    hasFailed = true;
}

void CDataExchange::Text(int id, std::string& value) {
    QWidget* control = Control(id);
    if (!control)
        return;
    const bool multiLine = qobject_cast<QPlainTextEdit*>(control) != nullptr;
    auto& shown = dialog.shownTexts[id];
    if (saveAndValidate) {
        const QString text = ControlText(control);
        // An untouched text gives back its original bytes, so saving cannot alter a byte that
        // would not survive the conversion to display text and back.
        value = text == shown.shown ? shown.bytes : LevelText::FromDisplay(text, multiLine);
    } else {
        SetControlText(control, LevelText::ToDisplay(value, multiLine));
        // Read back from the control, not taken from ToDisplay, since the control may change what
        // it is given and the saving run compares with the control's text.
        shown = {ControlText(control), value};
    }
}

void CDataExchange::Text(int id, QString& value) {
    if (QWidget* control = Control(id)) {
        if (saveAndValidate)
            value = ControlText(control);
        else
            SetControlText(control, value);
    }
}

void CDataExchange::Text(int id, int& value) {
    QWidget* control = Control(id);
    if (!control)
        return;
    if (!saveAndValidate) {
        SetControlText(control, QString::number(value));
        return;
    }
    bool ok = false;
    // Spaces around the number are allowed; an empty text or one beyond the range of int, such as
    // 3000000000, is refused and leaves value as it was.
    const int read = ControlText(control).trimmed().toInt(&ok);
    if (ok)
        value = read;
    else
        Fail(control, kEnterInteger);
}

void CDataExchange::MinMaxInt(int id, int value, int min, int max) {
    QWidget* control = Control(id);
    if (control && saveAndValidate && (value < min || value > max))
        Fail(control, kEnterIntegerBetween, {QString::number(min), QString::number(max)});
}

void CDataExchange::MaxChars(int id, const std::string& value, int max) {
    QWidget* control = Control(id);
    if (!control)
        return;
    if (saveAndValidate) {
        // Counts the bytes of the member, not the characters in the box.
        if (value.size() > static_cast<std::size_t>(max))
            Fail(control, kEnterNoMoreThan, {QString::number(max)});
    } else if (auto* edit = qobject_cast<QLineEdit*>(control); edit && !edit->validator()) {
        // The validator belongs to the edit and is set once, however often the dialog is filled. A
        // multi-line box gets no limit on typing, only the check on saving.
        edit->setValidator(new CTextLimit(edit, max));
    }
}

void CDataExchange::Check(int id, int& value) {
    if (auto* box = qobject_cast<QCheckBox*>(Control(id))) {
        if (saveAndValidate)
            value = box->isChecked() ? 1 : 0;
        else
            box->setChecked(value != 0);
    }
}

void CDataExchange::ComboIndex(int id, int& index) {
    if (auto* combo = qobject_cast<QComboBox*>(Control(id))) {
        if (saveAndValidate)
            index = combo->currentIndex();
        else
            combo->setCurrentIndex(index);
    }
}
