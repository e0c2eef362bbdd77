#pragma once

#include <string>
#include <string_view>

// Texts as tesselc shows them to a person. A level's title or a file's name
// may hold any byte, an ESC sequence among them, which a terminal would obey.
// On a terminal, control characters (C0, DEL, C1) are written as \u00XX,
// bytes that are not UTF-8 as \xHH, and, when the terminal's character set
// is not UTF-8, every character beyond ASCII as \uXXXX (\UXXXXXXXX beyond
// the first plane): what is shown is what the text holds, and nothing in it
// acts on the terminal.
namespace DisplayText {

// Whether the character set of the locale the environment names (LC_ALL,
// LC_CTYPE, LANG) is UTF-8. The process's own locale is left as it is.
bool EnvironmentIsUtf8();

// The character set terminals are taken to show, UTF-8 until set; main sets
// it once from the environment.
void SetTerminalUtf8(bool utf8);
bool TerminalIsUtf8();

// UTF-8 text escaped for a terminal. keepLayout keeps line feeds and tabs,
// for text of several lines.
std::string ForTerminal(std::string_view utf8, bool keepLayout = false);

// The same for windows-1252 level bytes, shown as UTF-8.
std::string BytesForTerminal(std::string_view windows1252, bool keepLayout = false);

// One line of a message for standard error (a final line feed is kept):
// on a terminal escaped as above; elsewhere only its control characters
// are, so that a file name holding a line feed cannot split the message.
std::string MessageLine(std::string_view line, bool toTerminal);
// Whether MessageLine would give line back as it is: printable ASCII only,
// but for a final line feed.
bool IsPlainLine(std::string_view line);

// A level text in double quotes on one line, as UTF-8: quotes, backslashes
// and control characters escaped (\", \\, \r, \n, \t, \u00XX).
std::string Quoted(std::string_view windows1252);

} // namespace DisplayText
