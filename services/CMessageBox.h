#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

enum class MessageButtons {
    Ok,
    YesNoCancel,
    // The recovery offer: Recover (the default), Discard, Later (Escape).
    RecoverDiscardLater,
};
enum class MessageAnswer { Ok, Yes, No, Cancel, Recover, Discard, Later };

// One message box as it is about to be shown.
struct MessageRequest {
    int stringId = 0;
    QString caption;
    QString text; // with its placeholders filled in
    MessageButtons buttons = MessageButtons::Ok;
};

// Message boxes by string-table number, captioned with the application name
// (string 57344, "Tessel"). Tests install a responder so that no modal
// dialog runs; the responder sees every message as it would be shown.
class CMessageBox {
public:
    using Responder = std::function<MessageAnswer(const MessageRequest& request)>;

    static MessageAnswer Show(int stringId, MessageButtons buttons = MessageButtons::Ok,
                              QWidget* parent = nullptr);
    // The same for a text with placeholders %1, %2, ... filled from arguments.
    static MessageAnswer Show(int stringId, const QStringList& arguments, MessageButtons buttons,
                              QWidget* parent = nullptr);

    // A box whose text is not in the string table (stringId 0 in the
    // request), with the same caption.
    static MessageAnswer ShowText(const QString& text, MessageButtons buttons,
                                  QWidget* parent = nullptr);

    // Replaces the real dialog; an empty responder restores it.
    static void SetResponder(Responder responder);

private:
    static MessageAnswer Run(const MessageRequest& request, QWidget* parent);
};
