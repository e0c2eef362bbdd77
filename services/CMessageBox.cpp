/*
 * Turns a string number or a ready text into one request and returns the answer to it. Each public
 * way to show a message ends in Run, which hands the request to the installed responder if there
 * is one and otherwise opens a modal Qt box that suits the button set. The responder is the only
 * state kept between calls and stays in force until SetResponder replaces it.
 */
#include "services/CMessageBox.h"

#include "services/CStringTable.h"
#include "services/ResourceIds.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
CMessageBox::Responder& CurrentResponder() {
    // Built on first use and empty until set; while it is empty, real dialogs run.
    static CMessageBox::Responder responder;
    return responder;
}

MessageRequest Request(int stringId, const QStringList& arguments, MessageButtons buttons) {
    MessageRequest request;
    request.stringId = stringId;
    request.caption = CStringTable::Get(ResourceId::kAppName);
    request.text = CStringTable::Get(stringId);
    // Each pass fills the lowest-numbered placeholder left, so the order counts: "%1 of %2" with a
    // and b becomes "a of %2", then "a of b".
    for (const QString& argument : arguments)
        request.text = request.text.arg(argument);
    request.buttons = buttons;
    return request;
}

} // namespace

MessageAnswer CMessageBox::Show(int stringId, MessageButtons buttons, QWidget* parent) {
    return Show(stringId, QStringList(), buttons, parent);
}

MessageAnswer CMessageBox::Show(int stringId, const QStringList& arguments, MessageButtons buttons,
                                QWidget* parent) {
    return Run(Request(stringId, arguments, buttons), parent);
}

MessageAnswer CMessageBox::ShowText(const QString& text, MessageButtons buttons, QWidget* parent) {
    MessageRequest request = Request(0, {}, buttons);
    // Replaces whatever the look-up of id 0 gave; the caption and buttons stay.
    request.text = text;
    return Run(request, parent);
}

namespace {

MessageAnswer AskRecovery(const MessageRequest& request, QWidget* parent) {
    QMessageBox box(QMessageBox::Question, request.caption, request.text, QMessageBox::NoButton,
                    parent);
    QPushButton* recover = box.addButton(QStringLiteral("&Recover"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("&Discard"), QMessageBox::DestructiveRole);
    QPushButton* later = box.addButton(QStringLiteral("&Later"), QMessageBox::RejectRole);
    box.setDefaultButton(recover);
    box.setEscapeButton(later);
    box.exec();
    // With custom buttons the value of exec() does not identify the choice, so the clicked button
    // is compared. Escape or closing the box ends as Later.
    if (box.clickedButton() == recover)
        return MessageAnswer::Recover;
    if (box.clickedButton() == discard)
        return MessageAnswer::Discard;
    return MessageAnswer::Later;
}

} // namespace

MessageAnswer CMessageBox::Run(const MessageRequest& request, QWidget* parent) {
    const MessageButtons buttons = request.buttons;
    // Tested before any widget is made, so a responder answers for all three button sets.
    if (CurrentResponder())
        return CurrentResponder()(request);
    if (buttons == MessageButtons::RecoverDiscardLater)
        return AskRecovery(request, parent);

    if (buttons == MessageButtons::Ok) {
        QMessageBox::warning(parent, request.caption, request.text, QMessageBox::Ok);
        return MessageAnswer::Ok;
    }
    // Closing the box without a choice counts as Cancel.
    const auto answer = QMessageBox::question(
        parent, request.caption, request.text,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        return MessageAnswer::Yes;
    if (answer == QMessageBox::No)
        return MessageAnswer::No;
    return MessageAnswer::Cancel;
}

void CMessageBox::SetResponder(Responder responder) {
    CurrentResponder() = std::move(responder);
}
