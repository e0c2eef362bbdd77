#pragma once

#include <QString>

#include <string>

// Level texts are windows-1252 bytes; the dialogs' controls show Unicode.
// Multi-line boxes show line feeds where the level stores CR LF.
namespace LevelText {

// The text a control shows for the bytes. Every byte has its character.
QString ToDisplay(const std::string& bytes, bool multiLine);

// The bytes for a control's text. A character that windows-1252 lacks is
// stored as "?", as the system's ANSI conversion does.
std::string FromDisplay(const QString& text, bool multiLine);

} // namespace LevelText
