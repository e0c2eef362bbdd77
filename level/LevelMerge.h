#pragma once

#include "level/LevelData.h"

#include <cstddef>
#include <optional>

// A place where the two edits of one level disagree: both sides changed it,
// each differently from the other.
struct MergeConflict {
    enum class Field {
        Title,
        Description,
        // One of the four player modes: index 0 (1-player mode) to 3.
        PlayerMode,
        // Both sides changed the size, differently; the whole level is then
        // a conflict and nothing else is listed.
        Size,
        // Slot index of the strings (0 to 31) or scripts (0 to 15).
        String,
        Script,
        // Cell (x, y) of a layer.
        Background,
        Foreground,
    };

    struct Extent {
        int width = 0;
        int height = 0;
    };

    Field field = Field::Title;
    int index = 0;
    int x = 0;
    int y = 0;
    // A player mode's flag or a cell's value on each side; none where that
    // side's map has no such cell (a size change cut it off).
    std::optional<int> ours;
    std::optional<int> theirs;
    std::optional<int> base;
    // The three sizes, for Size.
    Extent oursSize;
    Extent theirsSize;
    Extent baseSize;
};

// Told of each conflict as the merge meets it, in this order: title,
// description, the player modes, the size, the strings, the scripts, then the
// cells of the background and of the foreground, column by column, each
// column from row 0 down.
class MergeSink {
public:
    virtual ~MergeSink() = default;
    virtual void Conflict(const MergeConflict& conflict) = 0;
};

// Three-way merge of two edits (ours and theirs) of one level (base): cell by
// cell in each layer, field by field for the title, the description, each
// player mode, each string and each script slot. A change on one side only
// is taken; the same change on both sides is taken once; different changes
// are conflicts, and the merge keeps our side there.
//
// Size: when one side alone changed it, the merge takes the new size and the
// other side's changes that fall inside it; a change that falls outside is a
// conflict (lost from the merge, which has no such cell). When both changed
// it alike, cells the base lacks are merged between the two sides. When both
// changed it differently the whole level is one Size conflict and the merge
// is our level as it is.
//
// The work is one pass over the cells of the three maps: a column equal on two
// sides is copied whole. Throws std::bad_alloc when the merged layers cannot
// be had. The layers of all three must be allocated to their sizes.
class LevelMerge {
public:
    struct Result {
        LevelData level;
        std::size_t conflicts = 0;
    };

    static Result Merge(const LevelData& base, const LevelData& ours, const LevelData& theirs,
                        MergeSink& sink);
};
