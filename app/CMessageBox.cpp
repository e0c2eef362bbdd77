/*
 * Looks up a message by number, fills in its arguments and shows it as a modal warning or
 * question, turning the button pressed into a MessageAnswer. An installed responder takes the
 * place of all of that.
 */
#include "app/CMessageBox.h"

#include "app/CStringTable.h"

#include <QApplication>
#include <QMessageBox>

namespace {
CMessageBox::Responder& CurrentResponder() {
    static CMessageBox::Responder responder;
    return responder;
}
} // namespace

MessageAnswer CMessageBox::Show(int stringId, MessageButtons buttons, QWidget* parent) {
    return Show(stringId, QStringList(), buttons, parent);
}

MessageAnswer CMessageBox::Show(int stringId, const QStringList& arguments, MessageButtons buttons,
                                QWidget* parent) {
    // Asked before any string is looked up; the responder gets the number and buttons, not the
    // arguments or parent.
    if (CurrentResponder())
        return CurrentResponder()(stringId, buttons);

    const QString caption = CStringTable::Get(57344);
    QString text = CStringTable::Get(stringId);
    // Each arg() fills the lowest-numbered placeholder left, so the order of arguments matters.
    for (const QString& argument : arguments)
        text = text.arg(argument);
    if (buttons == MessageButtons::Ok) {
        QMessageBox::warning(parent, caption, text, QMessageBox::Ok);
        return MessageAnswer::Ok;
    }
    const auto answer = QMessageBox::question(
        parent, caption, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
        QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        return MessageAnswer::Yes;
    if (answer == QMessageBox::No)
        return MessageAnswer::No;
    // Escape or closing the box counts as its Cancel button and ends here too.
    return MessageAnswer::Cancel;
}

void CMessageBox::SetResponder(Responder responder) {
    CurrentResponder() = std::move(responder);
}
