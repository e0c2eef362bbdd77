#pragma once

#include <QObject>
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

// Keeps an edit box to the characters a level file can hold (windows-1252):
// a character outside it, typed, pasted or dropped, is taken out again at
// once, and a tooltip at the box names it. U+0000 is left to the data
// exchange, which drops it.
class CCharsetGuard : public QObject {
    Q_OBJECT
public:
    static void Attach(QLineEdit* edit);
    static void Attach(QPlainTextEdit* edit);

    // Whether a level file can hold the character.
    static bool Holds(char32_t codePoint);
    // The tooltip that names a refused character.
    static QString RefusalText(char32_t codePoint);
    // The last refusal shown at box, "" when none.
    static QString LastRefusal(const QWidget* box);

private:
    explicit CCharsetGuard(QWidget* box);
    void OnLineEdited(QLineEdit* edit, const QString& text);
    void OnDocumentChanged(QPlainTextEdit* edit, int position, int added);
    void ShowRefusal(QWidget* box, const QPoint& at, char32_t codePoint);

    bool fixing = false;
};
