/*
 * Takes characters outside the level charset back out of an edit box just after the box has
 * accepted them. Attach makes one guard for a box, owned by it, and connects it to the box's
 * change signal; the handler passes the text through Filter, writes the kept characters back when
 * something was refused and names the first refused one in a tooltip. The fixing flag is held
 * during the write-back so that a handler ignores its own edit. The refusal also stays on the box
 * as a property, where LastRefusal reads it.
 */
#include "dialogs/CCharsetGuard.h"

#include "level/Windows1252.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolTip>

#include <algorithm>
#include <cstdint>

namespace {

const char* const kRefusalProperty = "tesselRefusedCharacter";

// The characters of text that a level file cannot hold, with the code point
// of the first; UTF-16 positions.
struct Refused {
    QString kept;
    char32_t first = 0;
    qsizetype removedBefore = 0; // before the cursor position given
};

Refused Filter(const QString& text, qsizetype cursor) {
    Refused result;
    result.kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        // A character beyond U+FFFF takes two UTF-16 units and is tested and removed as one; a
        // lone surrogate is tested by its own value.
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        const char32_t codePoint =
            pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        if (codePoint == 0 || CCharsetGuard::Holds(codePoint)) {
            result.kept.append(text.mid(i, length));
        } else {
            // Zero can stand for "nothing refused" because U+0000 is kept above and never gets
            // here.
            if (!result.first)
                result.first = codePoint;
            if (i < cursor)
                result.removedBefore += length;
        }
        i += length;
    }
    return result;
}

} // namespace

CCharsetGuard::CCharsetGuard(QWidget* box) : QObject(box) {}

void CCharsetGuard::Attach(QLineEdit* edit) {
    auto* guard = new CCharsetGuard(edit);
    connect(edit, &QLineEdit::textEdited, guard,
            [guard, edit](const QString& text) { guard->OnLineEdited(edit, text); });
}

void CCharsetGuard::Attach(QPlainTextEdit* edit) {
    auto* guard = new CCharsetGuard(edit);
    // Unlike textEdited, this signal also fires when the program sets the text.
    connect(edit->document(), &QTextDocument::contentsChange, guard,
            [guard, edit](int position, int, int added) {
                guard->OnDocumentChanged(edit, position, added);
            });
}

bool CCharsetGuard::Holds(char32_t codePoint) {
    // QTextCursor::selectedText gives block ends as U+2029, so without this case pasted line
    // breaks would be refused.
    if (codePoint == U'\n' || codePoint == QChar::ParagraphSeparator ||
        codePoint == QChar::LineSeparator)
        return true; // line ends, stored as CR LF
    std::uint8_t byte = 0;
    return Windows1252::ByteFor(codePoint, byte);
}

QString CCharsetGuard::RefusalText(char32_t codePoint) {
    const QString hex = QString::number(static_cast<uint>(codePoint), 16).toUpper();
    return QStringLiteral(
               "\"%1\" (U+%2) cannot be kept: a level holds only Windows-1252 characters")
        .arg(QString::fromUcs4(&codePoint, 1), hex.rightJustified(4, QLatin1Char('0')));
}

QString CCharsetGuard::LastRefusal(const QWidget* box) {
    return box->property(kRefusalProperty).toString();
}

void CCharsetGuard::OnLineEdited(QLineEdit* edit, const QString& text) {
    if (fixing)
        return;
    const Refused refused = Filter(text, edit->cursorPosition());
    if (!refused.first)
        return;
    // Worked out before setText moves the cursor to the end. With one refused unit before a cursor
    // at 2, it goes back to 1.
    const qsizetype cursor = edit->cursorPosition() - refused.removedBefore;
    fixing = true;
    edit->setText(refused.kept);
    edit->setCursorPosition(static_cast<int>(cursor));
    fixing = false;
    ShowRefusal(edit, edit->rect().bottomLeft(), refused.first);
}

void CCharsetGuard::OnDocumentChanged(QPlainTextEdit* edit, int position, int added) {
    if (fixing || added <= 0)
        return;
    QTextCursor range(edit->document());
    range.setPosition(position);
    // A change at the start counts the document's closing block separator.
    const int end = std::min(position + added, edit->document()->characterCount() - 1);
    range.setPosition(end, QTextCursor::KeepAnchor);
    const QString inserted = range.selectedText();
    // Position 0 leaves removedBefore at 0: the document moves the box's cursor itself when the
    // range is replaced.
    const Refused refused = Filter(inserted, 0);
    if (!refused.first)
        return;
    fixing = true;
    range.insertText(refused.kept);
    fixing = false;
    ShowRefusal(edit, edit->cursorRect().bottomLeft(), refused.first);
}

void CCharsetGuard::ShowRefusal(QWidget* box, const QPoint& at, char32_t codePoint) {
    const QString text = RefusalText(codePoint);
    box->setProperty(kRefusalProperty, text);
    QWidget* shownIn = box;
    // A plain text box gives its cursor rectangle in viewport coordinates, so the point must be
    // mapped from the viewport.
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box))
        shownIn = plain->viewport();
    QToolTip::showText(shownIn->mapToGlobal(at), text, box);
}
