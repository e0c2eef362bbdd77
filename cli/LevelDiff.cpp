/*
 * Compares two levels part by part and hands each difference to the caller's sink as soon as it is
 * found. Header fields and texts are rendered to strings and go through Field, while Cells works
 * on the map layers and joins equal neighbouring changes into one line. All of them share one
 * differ flag, which starts false and is only ever set, so the result covers every part.
 */
#include "LevelDiff.h"

#include "DisplayText.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using LineSink = std::function<void(const std::string&)>;

// Gives the values as numbers, such as "[1, 0, 2, 0]"; to_string takes each byte as an integer,
// not as a character.
std::string Bytes(const std::array<std::uint8_t, 4>& bytes) {
    std::string text = "[";
    for (std::size_t i = 0; i < bytes.size(); ++i)
        text += (i ? ", " : "") + std::to_string(bytes[i]);
    return text + "]";
}

// Compares the rendered values, so both sides must be rendered the same way.
void Field(const std::string& name, const std::string& before, const std::string& after,
           bool& differ, const LineSink& line) {
    if (before == after)
        return;
    differ = true;
    line(name + ": " + before + " -> " + after);
}

template <std::size_t N>
void Texts(const char* name, const std::array<std::string, N>& before,
           const std::array<std::string, N>& after, bool& differ, const LineSink& line) {
    // Equal slots are skipped before any name or quoted text is built for them.
    for (std::size_t i = 0; i < N; ++i)
        if (before[i] != after[i])
            Field(std::string(name) + "[" + std::to_string(i) + "]", DisplayText::Quoted(before[i]),
                  DisplayText::Quoted(after[i]), differ, line);
}

void Cells(const char* name, const CellLayer& before, const CellLayer& after, int width, int height,
           bool& differ, const LineSink& line) {
    // The layers are stored by column; the changes are listed by row. Whole
    // columns are compared first, so that an unchanged layer costs one pass
    // of memcmp and a changed one is walked only where it changed.
    std::vector<int> changedColumns;
    // Each cell is one byte and a column is contiguous, so height is also the byte count.
    for (int x = 0; x < width; ++x)
        if (std::memcmp(before[x], after[x], std::size_t(height)) != 0)
            changedColumns.push_back(x);
    if (changedColumns.empty())
        return;
    // A listed column differs in at least one row below height, so at least one line follows.
    differ = true;
    for (int y = 0; y < height; ++y) {
        for (std::size_t i = 0; i < changedColumns.size();) {
            const int x = changedColumns[i++];
            const int from = before[x][y];
            const int to = after[x][y];
            // The column changed somewhere, but not in this row.
            if (from == to)
                continue;
            // The run grows while the next changed column is adjacent and has the same old and new
            // value; i moves past each column taken, so none is reported twice. If columns 4, 5
            // and 7 all go from 0 to 3 in a row, the lines name "4..5" and then "7", because 7
            // does not follow 5.
            int last = x;
            while (i < changedColumns.size() && changedColumns[i] == last + 1 &&
                   before[last + 1][y] == from && after[last + 1][y] == to)
                last = changedColumns[i++];
            const std::string columns =
                last == x ? std::to_string(x) : std::to_string(x) + ".." + std::to_string(last);
            line(std::string(name) + " (" + columns + ", " + std::to_string(y) +
                 "): " + std::to_string(from) + " -> " + std::to_string(to));
        }
    }
}

} // namespace

bool DiffLevels(const LevelData& before, const LevelData& after, const LineSink& line) {
    bool differ = false;
    Field("title", DisplayText::Quoted(before.title), DisplayText::Quoted(after.title), differ,
          line);
    Field("description", DisplayText::Quoted(before.description),
          DisplayText::Quoted(after.description), differ, line);
    Field("playersAllowed", Bytes(before.playersAllowed), Bytes(after.playersAllowed), differ,
          line);
    Field("width", std::to_string(before.width), std::to_string(after.width), differ, line);
    Field("height", std::to_string(before.height), std::to_string(after.height), differ, line);
    Texts("strings", before.strings, after.strings, differ, line);
    Texts("scripts", before.scripts, after.scripts, differ, line);
    // The smaller size keeps every index inside both maps: widths 10 and 12 compare columns 0 to
    // 9.
    const int width = std::min(before.width, after.width);
    const int height = std::min(before.height, after.height);
    Cells("background", before.background, after.background, width, height, differ, line);
    Cells("foreground", before.foreground, after.foreground, width, height, differ, line);
    return differ;
}
