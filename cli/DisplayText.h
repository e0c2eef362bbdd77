#pragma once

#include <string>
#include <string_view>

// Level texts as tesselc shows them to a person. A level's title may hold any
// byte, an ESC sequence among them, which a terminal would obey; shown on a
// terminal, such characters are written as escapes instead.
namespace DisplayText {

// UTF-8 text with every control character (C0, DEL, C1) written as \u00XX.
// keepLayout keeps line feeds and tabs, for text of several lines.
std::string ForTerminal(std::string_view utf8, bool keepLayout = false);

// The same for windows-1252 level bytes, shown as UTF-8.
std::string BytesForTerminal(std::string_view windows1252, bool keepLayout = false);

// A level text in double quotes on one line, as UTF-8: quotes, backslashes
// and control characters escaped (\", \\, \r, \n, \t, \u00XX).
std::string Quoted(std::string_view windows1252);

} // namespace DisplayText
