#include "services/CMessageBox.h"

#include "services/CStringTable.h"
#include "services/ResourceIds.h"

#include <QApplication>
#include <QMessageBox>

namespace {
CMessageBox::Responder& CurrentResponder() {
    static CMessageBox::Responder responder;
    return responder;
}

MessageRequest Request(int stringId, const QStringList& arguments, MessageButtons buttons) {
    MessageRequest request;
    request.stringId = stringId;
    request.caption = CStringTable::Get(ResourceId::kAppName);
    request.text = CStringTable::Get(stringId);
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
    const MessageRequest request = Request(stringId, arguments, buttons);
    if (CurrentResponder())
        return CurrentResponder()(request);

    if (buttons == MessageButtons::Ok) {
        QMessageBox::warning(parent, request.caption, request.text, QMessageBox::Ok);
        return MessageAnswer::Ok;
    }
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
