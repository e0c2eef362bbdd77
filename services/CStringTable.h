#pragma once

#include <QString>

// The program's string table, read once from the embedded res/strings.json.
// Ids and texts are the resource ids of the editor (57344 "Tessel", ...).
class CStringTable {
public:
    // The text of id, or an empty string for an unknown id.
    static QString Get(int id);
    // The part of a command prompt before its line break (status bar text).
    static QString Prompt(int id);
    // The part after the line break (tooltip), or "" when there is none.
    static QString Tooltip(int id);
    static bool Contains(int id);
};
