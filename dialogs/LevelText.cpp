/*
 * Converts level texts between stored bytes and Qt strings, changing line ends only for multi-line
 * boxes.
 */
#include "dialogs/LevelText.h"

#include "level/Windows1252.h"

#include <QList>

#include <cstdint>

namespace LevelText {

QString ToDisplay(const std::string& bytes, bool multiLine) {
    QString text = QString::fromStdString(Windows1252::ToUtf8(bytes));
    // A lone line feed in the bytes looks the same as a converted pair afterwards, so FromDisplay
    // gives it back as CR LF.
    if (multiLine)
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

std::string FromDisplay(const QString& text, bool multiLine) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    // Going by code points and not UTF-16 units makes a surrogate pair one "?" instead of two.
    for (const char32_t codePoint : text.toUcs4()) {
        if (multiLine && codePoint == U'\n') {
            bytes += "\r\n";
            continue;
        }
        if (codePoint == 0)
            continue; // a NUL would end the text early in the level file
        std::uint8_t byte = 0;
        bytes += Windows1252::ByteFor(codePoint, byte) ? static_cast<char>(byte) : '?';
    }
    return bytes;
}

} // namespace LevelText
