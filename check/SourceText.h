#pragma once

#include <string>
#include <string_view>

// The name of the exported level_head object, derived from the bare file
// name: lower case, white space as "_", cut at the first ".", "level" when
// empty, a leading "_" before a non-letter, every other character that cannot
// stand in an identifier as "_", and a trailing "_" after a reserved word.
std::string LevelIdentifier(const std::string& bareFileName);

// The body of a string literal holding text (without the quotes). Texts end
// at their first NUL, as in the level file.
std::string LiteralText(std::string_view text);

// What follows the text on its "//" comment line: the line's end, or a
// closing double quote.
enum class CommentEnd { Line, Quote };

// text for a "//" comment line: every byte below 0x20 becomes a space. At
// the line's end, a final backslash or "??/", which would continue the
// comment onto the next line, becomes a space too.
std::string CommentText(std::string_view text, CommentEnd end = CommentEnd::Line);
