#pragma once

#include "level/CellBitmap.h"
#include "level/LevelData.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

enum class LevelLayer : std::uint8_t { Background, Foreground };

// The parts of a level that are not cells, as the level dialogs edit them.
struct LevelTexts {
    std::string title;
    std::string description;
    std::array<std::uint8_t, 4> playersAllowed{};
    std::array<std::string, LevelData::kStringCount> strings;
    std::array<std::string, LevelData::kScriptCount> scripts;

    static LevelTexts Of(const LevelData& level);
    void ApplyTo(LevelData& level) const;
    std::size_t ByteSize() const;
    bool operator==(const LevelTexts&) const = default;
};

// One undoable edit, holding only what it changed: the cells of a stroke or
// an element, the region of a fill as one bit per cell, or the level's texts
// before and after a dialog.
class EditStep {
public:
    // Cells changed one by one (a paint stroke, a right-click element).
    static EditStep CellEdits();
    // A fill of the background: the cells whose bit is set in changed (as
    // FloodFillBackground reports them) went from before to after.
    static EditStep Fill(CellBitmap changed, std::uint8_t before, std::uint8_t after);
    static EditStep Texts(LevelTexts before, LevelTexts after);

    // Adds a cell to a CellEdits step, in the order the edit made it. The
    // cell may have held its new value already; it is recorded all the same.
    void RecordCell(LevelLayer layer, int x, int y, std::uint8_t before, std::uint8_t after);

    // Puts the level back as it was before the step, or as it was after it.
    // The level must have the size it had when the step was made.
    void Undo(LevelData& level) const;
    void Redo(LevelData& level) const;

    // Memory the step holds, for the history's bound.
    std::size_t ByteSize() const;

private:
    struct CellChange {
        std::uint16_t x, y;
        LevelLayer layer;
        std::uint8_t before, after;
    };
    struct CellList {
        std::vector<CellChange> changes;
    };
    struct FillRegion {
        CellBitmap changed;
        std::uint8_t before = 0;
        std::uint8_t after = 0;
    };
    struct TextChange {
        LevelTexts before;
        LevelTexts after;
    };

    // Texts sit behind a pointer: the other steps stay small.
    using Change = std::variant<CellList, FillRegion, std::unique_ptr<TextChange>>;

    explicit EditStep(Change what);
    void ApplyFill(LevelData& level, std::uint8_t value) const;

    Change change;
};
