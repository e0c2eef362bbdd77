#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

enum class MessageButtons { Ok, YesNoCancel };
enum class MessageAnswer { Ok, Yes, No, Cancel };

// Message boxes by string-table number, captioned with the application name
// (string 57344, "Tessel"). Tests install a responder so that no modal
// dialog runs; the responder also sees every message that is shown.
class CMessageBox {
public:
    using Responder = std::function<MessageAnswer(int stringId, MessageButtons buttons)>;

    static MessageAnswer Show(int stringId, MessageButtons buttons = MessageButtons::Ok,
                              QWidget* parent = nullptr);
    // The same for a text with placeholders %1, %2, ... filled from arguments.
    static MessageAnswer Show(int stringId, const QStringList& arguments, MessageButtons buttons,
                              QWidget* parent = nullptr);

    // Replaces the real dialog; an empty responder restores it.
    static void SetResponder(Responder responder);
};
