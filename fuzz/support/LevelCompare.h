#pragma once

#include "level/LevelData.h"

// Every field the level file stores, compared one by one. The editor state
// (filePath, tileMapPath, isOpen, isModified) is compared too, so that a
// target can tell that a call left the whole level alone.
inline bool SameLevel(const LevelData& a, const LevelData& b) {
    return a.width == b.width && a.height == b.height && a.playersAllowed == b.playersAllowed &&
           a.background.isAllocated() == b.background.isAllocated() &&
           a.foreground.isAllocated() == b.foreground.isAllocated() &&
           a.background == b.background && a.foreground == b.foreground && a.title == b.title &&
           a.description == b.description && a.filePath == b.filePath &&
           a.tileMapPath == b.tileMapPath && a.strings == b.strings && a.scripts == b.scripts &&
           a.isOpen == b.isOpen && a.isModified == b.isModified;
}
