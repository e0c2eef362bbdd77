#pragma once

#include "document/CellRect.h"
#include "level/LevelData.h"

#include <cstddef>
#include <cstdint>

enum class LevelLayer : std::uint8_t { Background, Foreground };

// The layer of a level that a LevelLayer names.
inline CellLayer& LayerOf(LevelData& level, LevelLayer layer) {
    return layer == LevelLayer::Background ? level.background : level.foreground;
}

// One undoable edit as an object: it makes itself on a level and takes
// itself back, and holds only what it needs for both. The forms:
//   CellEditsStep  cells set one by one (a paint stroke, an element)
//   FillStep       a flood fill of the background, one bit per cell
//   BlockStep      both layers' cells of a rectangle (paste, move, shapes),
//                  a uniform rectangle keeping only the old cells
//   TextsStep      the level's texts before and after a dialog
// LevelDocument::Apply makes a step and records it in one call, so no edit
// escapes the history; the history calls Revert and Apply for undo and redo.
class EditStep {
public:
    virtual ~EditStep() = default;

    // Makes the edit on level: the first time and at every redo, always on
    // the level as it was before the step. Returns the cells it touched
    // (empty for texts). May throw std::bad_alloc, with level unchanged.
    virtual CellRect Apply(LevelData& level) = 0;
    // Puts level back as it was before Apply; level must be as Apply left
    // it. Returns the cells it touched. Never throws.
    virtual CellRect Revert(LevelData& level) = 0;
    // Whether the step changes the texts (title, description, players,
    // strings, scripts) rather than cells.
    virtual bool ChangesTexts() const { return false; }
    // Memory the step holds, for the history's bound.
    virtual std::size_t ByteSize() const = 0;
};
