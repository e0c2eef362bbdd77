/*
 * Merges two edited levels against their common base and reports to a sink the places where both
 * sides changed the same thing differently. The sizes are settled first, since they decide how
 * large the merged layers are; if they cannot be, the result is a copy of ours with a single
 * conflict. Otherwise texts, player modes and both layers go through the same three-way choice,
 * one value at a time. Layers are handled column by column, with whole-column copies where two
 * sides agree. The merged level always holds a value, so a conflict never stops the merge.
 */
#include "level/LevelMerge.h"

#include <algorithm>
#include <cstring>

namespace {

using Field = MergeConflict::Field;

// A cell's value, or kNone where a map has no such cell.
constexpr int kNone = -1;

// The three-way choice for one value: the side that changed it, either when
// both made the same change; ours, with conflict set, when they differ.
template <typename T>
const T& Choose(const T& base, const T& ours, const T& theirs, bool& conflict) {
    // With base 5, ours 7 and theirs 5 this yields 7; with base 5 and both sides 7 it also yields
    // 7, without a conflict. The result refers to one of the arguments, so callers copy it before
    // those go out of scope.
    if (ours == theirs || theirs == base)
        return ours;
    if (ours == base)
        return theirs;
    conflict = true;
    return ours;
}

std::optional<int> Present(int value) {
    return value == kNone ? std::nullopt : std::optional<int>(value);
}

// One layer of each side and the size of its map.
struct LayerView {
    const CellLayer& cells;
    int width;
    int height;

    // Only the upper bounds are tested, so x and y must not be negative. Cells are bytes, 0 to
    // 255, which keeps kNone distinct from every real value, including 0.
    int At(int x, int y) const { return x < width && y < height ? cells[x][y] : kNone; }
    // Column x lies whole in this map at the given height.
    bool HasColumn(int x, int columnHeight) const { return x < width && height == columnHeight; }
};

class LayerMerge {
public:
    LayerMerge(Field layerField, const LayerView& baseLayer, const LayerView& oursLayer,
               const LayerView& theirsLayer, CellLayer& mergedLayer, MergeSink& conflictSink)
        : field(layerField), base(baseLayer), ours(oursLayer), theirs(theirsLayer),
          merged(mergedLayer), sink(conflictSink) {}

    std::size_t Run() {
        // The base may be wider than the merged map. Its extra columns are visited too, or changes
        // lost with them would go unreported.
        const int columns = std::max(merged.width(), base.width);
        for (int x = 0; x < columns; ++x) {
            if (x < merged.width())
                MergeColumn(x);
            // Cells of the base that the merged map lacks: a change one side
            // made to them is lost, so it is a conflict.
            if (x < base.width)
                for (int y = x < merged.width() ? merged.height() : 0; y < base.height; ++y)
                    MergeCell(x, y);
        }
        return conflicts;
    }

private:
    void MergeColumn(int x) {
        const int height = merged.height();
        std::uint8_t* out = merged[x];
        // The comparisons below read height bytes from each side, so every side must have the
        // column at exactly that height.
        if (base.HasColumn(x, height) && ours.HasColumn(x, height) && theirs.HasColumn(x, height)) {
            const std::uint8_t* b = base.cells[x];
            const std::uint8_t* o = ours.cells[x];
            const std::uint8_t* t = theirs.cells[x];
            const std::size_t bytes = std::size_t(height);
            // Ours is untouched here, so theirs is right whether or not it changed, and no cell
            // can conflict.
            if (std::memcmp(o, b, bytes) == 0) {
                std::memcpy(out, t, bytes);
                return;
            }
            if (std::memcmp(t, b, bytes) == 0 || std::memcmp(o, t, bytes) == 0) {
                std::memcpy(out, o, bytes);
                return;
            }
            // Both sides changed this column, perhaps in different rows, so each cell is decided
            // by itself.
            for (int y = 0; y < height; ++y) {
                bool conflict = false;
                out[y] = Choose(b[y], o[y], t[y], conflict);
                if (conflict)
                    Report(x, y, o[y], t[y], b[y]);
            }
            return;
        }
        // A column a size change cut or lengthened on some side.
        for (int y = 0; y < height; ++y)
            out[y] = std::uint8_t(MergeCell(x, y));
    }

    // Absence counts as a value. If theirs cut off a cell that was 3 and ours still has 3, the cut
    // wins silently; if ours made it 5, that is a conflict whose theirs is empty.
    int MergeCell(int x, int y) {
        const int b = base.At(x, y);
        const int o = ours.At(x, y);
        const int t = theirs.At(x, y);
        bool conflict = false;
        const int value = Choose(b, o, t, conflict);
        if (conflict)
            Report(x, y, o, t, b);
        // Inside the merged map this is never kNone: the side that gave the size has the cell, and
        // a side without it matches the base there, so the other side is chosen. Outside the map
        // Run ignores the value.
        return value;
    }

    void Report(int x, int y, int o, int t, int b) {
        MergeConflict conflict;
        conflict.field = field;
        conflict.x = x;
        conflict.y = y;
        conflict.ours = Present(o);
        conflict.theirs = Present(t);
        conflict.base = Present(b);
        sink.Conflict(conflict);
        ++conflicts;
    }

    Field field;
    // The views are held by reference and must outlive this object.
    const LayerView& base;
    const LayerView& ours;
    const LayerView& theirs;
    CellLayer& merged;
    MergeSink& sink;
    std::size_t conflicts = 0;
};

class Merger {
public:
    Merger(const LevelData& baseLevel, const LevelData& oursLevel, const LevelData& theirsLevel,
           MergeSink& conflictSink)
        : base(baseLevel), ours(oursLevel), theirs(theirsLevel), sink(conflictSink) {}

    LevelMerge::Result Run() {
        LevelMerge::Result result;
        LevelData& level = result.level;
        if (!SizesMerge()) {
            level = ours;
            MergeConflict conflict;
            conflict.field = Field::Size;
            conflict.oursSize = {ours.width, ours.height};
            conflict.theirsSize = {theirs.width, theirs.height};
            conflict.baseSize = {base.width, base.height};
            sink.Conflict(conflict);
            result.conflicts = 1;
            return result;
        }
        // With base 100x50, ours 100x50 and theirs 120x50, the map becomes 120x50. If ours did
        // change the size, theirs either kept the base's or made the same change, so ours is
        // right.
        const bool theirSize = ours.width == base.width && ours.height == base.height;
        const LevelData& sized = theirSize ? theirs : ours;
        // Everything the file does not hold (path, open and modified state)
        // is ours; the layers are made anew.
        level.isOpen = ours.isOpen;
        level.isModified = ours.isModified;
        level.filePath = ours.filePath;
        level.tileMapPath = ours.tileMapPath;
        // Must come before the layers are merged, as LayerMerge takes the merged map's bounds from
        // the layer it fills.
        level.AllocateLayers(sized.width, sized.height);

        Text(Field::Title, 0, base.title, ours.title, theirs.title, level.title);
        Text(Field::Description, 0, base.description, ours.description, theirs.description,
             level.description);
        for (int i = 0; i < 4; ++i)
            PlayerMode(i, level.playersAllowed[std::size_t(i)]);
        for (int i = 0; i < LevelData::kStringCount; ++i)
            Text(Field::String, i, base.strings[std::size_t(i)], ours.strings[std::size_t(i)],
                 theirs.strings[std::size_t(i)], level.strings[std::size_t(i)]);
        for (int i = 0; i < LevelData::kScriptCount; ++i)
            Text(Field::Script, i, base.scripts[std::size_t(i)], ours.scripts[std::size_t(i)],
                 theirs.scripts[std::size_t(i)], level.scripts[std::size_t(i)]);
        conflicts += Layer(Field::Background, &LevelData::background, level.background);
        conflicts += Layer(Field::Foreground, &LevelData::foreground, level.foreground);
        result.conflicts = conflicts;
        return result;
    }

private:
    static bool SameSize(const LevelData& a, const LevelData& b) {
        return a.width == b.width && a.height == b.height;
    }

    bool SizesMerge() const {
        // Width and height count as one value: from a 100x50 base, 120x50 against 100x60 is a
        // conflict, although each side changed a different dimension.
        return SameSize(ours, theirs) || SameSize(ours, base) || SameSize(theirs, base);
    }

    void Text(Field field, int index, const std::string& b, const std::string& o,
              const std::string& t, std::string& merged) {
        bool conflict = false;
        merged = Choose(b, o, t, conflict);
        if (!conflict)
            return;
        // The sink gets only the field and slot, not the texts; it has to look those up in the
        // levels itself.
        MergeConflict text;
        text.field = field;
        text.index = index;
        sink.Conflict(text);
        ++conflicts;
    }

    void PlayerMode(int index, std::uint8_t& merged) {
        const std::size_t i = std::size_t(index);
        const int b = base.playersAllowed[i];
        const int o = ours.playersAllowed[i];
        const int t = theirs.playersAllowed[i];
        bool conflict = false;
        merged = std::uint8_t(Choose(b, o, t, conflict));
        if (!conflict)
            return;
        MergeConflict mode;
        mode.field = Field::PlayerMode;
        mode.index = index;
        mode.ours = o;
        mode.theirs = t;
        mode.base = b;
        sink.Conflict(mode);
        ++conflicts;
    }

    // The member pointer picks the same layer from all three levels, each paired with its own
    // level's size.
    std::size_t Layer(Field field, CellLayer LevelData::*layer, CellLayer& merged) {
        const LayerView b{base.*layer, base.width, base.height};
        const LayerView o{ours.*layer, ours.width, ours.height};
        const LayerView t{theirs.*layer, theirs.width, theirs.height};
        return LayerMerge(field, b, o, t, merged, sink).Run();
    }

    const LevelData& base;
    const LevelData& ours;
    const LevelData& theirs;
    MergeSink& sink;
    std::size_t conflicts = 0;
};

} // namespace

LevelMerge::Result LevelMerge::Merge(const LevelData& base, const LevelData& ours,
                                     const LevelData& theirs, MergeSink& sink) {
    return Merger(base, ours, theirs, sink).Run();
}
