#include "level/FloodFill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <queue>
#include <random>
#include <string>
#include <vector>

namespace {

// Builds a layer from rows of digits, rows[y][x] being cell (x, y).
CellLayer LayerFromRows(const std::vector<std::string>& rows) {
    CellLayer layer(int(rows.front().size()), int(rows.size()));
    for (int y = 0; y < layer.height(); ++y)
        for (int x = 0; x < layer.width(); ++x)
            layer[x][y] = std::uint8_t(rows[std::size_t(y)][std::size_t(x)] - '0');
    return layer;
}

std::vector<std::string> RowsFromLayer(const CellLayer& layer) {
    std::vector<std::string> rows(std::size_t(layer.height()),
                                  std::string(std::size_t(layer.width()), ' '));
    for (int y = 0; y < layer.height(); ++y)
        for (int x = 0; x < layer.width(); ++x)
            rows[std::size_t(y)][std::size_t(x)] = char('0' + layer[x][y]);
    return rows;
}

// The region by definition: breadth-first over the four neighbours.
void ReferenceFill(CellLayer& layer, int column, int row, std::uint8_t tile) {
    const std::uint8_t value = layer[column][row];
    if (value == tile)
        return;
    std::queue<std::pair<int, int>> open;
    open.push({column, row});
    layer[column][row] = tile;
    while (!open.empty()) {
        const auto [x, y] = open.front();
        open.pop();
        const int dx[] = {1, -1, 0, 0};
        const int dy[] = {0, 0, 1, -1};
        for (int i = 0; i < 4; ++i) {
            const int nx = x + dx[i];
            const int ny = y + dy[i];
            if (nx < 0 || ny < 0 || nx >= layer.width() || ny >= layer.height())
                continue;
            if (layer[nx][ny] != value)
                continue;
            layer[nx][ny] = tile;
            open.push({nx, ny});
        }
    }
}

struct FillCase {
    const char* name;
    std::vector<std::string> before;
    int column;
    int row;
    std::uint8_t tile;
    std::vector<std::string> after;
    std::size_t filled;
};

} // namespace

TEST(FloodFill, FillsExactlyTheFourConnectedRegion) {
    const std::vector<FillCase> cases = {
        {"inside a closed outline",
         {"000000", "011110", "010010", "010010", "011110", "000000"},
         2,
         2,
         5,
         {"000000", "011110", "015510", "015510", "011110", "000000"},
         4},
        {"outline with gaps only at its corners (diagonal) holds",
         {"000000", "001100", "010010", "010010", "001100", "000000"},
         2,
         2,
         7,
         {"000000", "001100", "017710", "017710", "001100", "000000"},
         4},
        {"outside of an outline runs around it",
         {"0000", "0110", "0110", "0000"},
         0,
         0,
         3,
         {"3333", "3113", "3113", "3333"},
         12},
        {"a straight gap lets the fill through",
         {"11111", "10001", "11011", "00000"},
         2,
         1,
         4,
         {"11111", "14441", "11411", "44444"},
         9},
        {"whole map of one value", {"222", "222"}, 1, 1, 0, {"000", "000"}, 6},
        {"serpentine that turns back in every column",
         {"0100010", "0101010", "0101010", "0001000", "1111111"},
         0,
         0,
         9,
         {"9199919", "9191919", "9191919", "9991999", "1111111"},
         19},
        {"start already holds the tile", {"3330", "3000"}, 0, 0, 3, {"3330", "3000"}, 0},
        {"single cell map", {"4"}, 0, 0, 1, {"1"}, 1},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        CellLayer layer = LayerFromRows(c.before);
        EXPECT_EQ(FloodFillBackground(layer, c.column, c.row, c.tile), c.filled);
        EXPECT_EQ(RowsFromLayer(layer), c.after);
    }
}

TEST(FloodFill, StartOutsideOrWithoutLayerChangesNothing) {
    CellLayer layer = LayerFromRows({"00", "00"});
    const CellLayer before = layer;
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {2, 0}, {0, 2}})
        EXPECT_EQ(FloodFillBackground(layer, x, y, 1), 0u);
    EXPECT_EQ(layer, before);

    CellLayer none;
    EXPECT_EQ(FloodFillBackground(none, 0, 0, 1), 0u);
    CellLayer empty(0, 5);
    EXPECT_EQ(FloodFillBackground(empty, 0, 0, 1), 0u);
}

TEST(FloodFill, MatchesTheDefinitionOnRandomMaps) {
    std::mt19937 random(1234);
    for (int round = 0; round < 300; ++round) {
        const int width = 1 + int(random() % 24);
        const int height = 1 + int(random() % 24);
        const int kinds = 2 + int(random() % 3);
        CellLayer layer(width, height);
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                layer[x][y] = std::uint8_t(random() % unsigned(kinds));
        const int column = int(random() % unsigned(width));
        const int row = int(random() % unsigned(height));
        const auto tile = std::uint8_t(random() % unsigned(kinds + 1));

        CellLayer expected = layer;
        ReferenceFill(expected, column, row, tile);
        FloodFillBackground(layer, column, row, tile);
        ASSERT_EQ(layer, expected) << "round " << round;
    }
}

TEST(FloodFill, HandlesAWholeMapOf4096By4096) {
    CellLayer layer(4096, 4096);
    EXPECT_EQ(FloodFillBackground(layer, 2000, 3000, 6), layer.cellCount());
    for (std::size_t i = 0; i < layer.cellCount(); ++i)
        ASSERT_EQ(layer.data()[i], 6);

    // A comb: every column a separate tooth joined only at the bottom row,
    // so the fill turns at every column.
    CellLayer comb(4096, 4096);
    for (int x = 1; x < 4096; x += 2)
        for (int y = 0; y < 4095; ++y)
            comb[x][y] = 1;
    const std::size_t expected = std::size_t(2048) * 4096 + 2048;
    EXPECT_EQ(FloodFillBackground(comb, 0, 0, 2), expected);
    EXPECT_EQ(comb[1][0], 1);
    EXPECT_EQ(comb[4094][0], 2);
    EXPECT_EQ(comb[4095][4095], 2);
}

namespace {

// Cells that differ between two layers of one size: what a fill changed.
std::size_t ChangedCells(const CellLayer& before, const CellLayer& after) {
    std::size_t changed = 0;
    for (std::size_t i = 0; i < before.cellCount(); ++i)
        changed += before.data()[i] != after.data()[i];
    return changed;
}

// A perfect maze of one-cell corridors (0) between walls (1): rooms at odd
// positions, carved by a depth-first walk, so each column turns many times.
CellLayer PerfectMaze(int width, int height, std::mt19937& random) {
    CellLayer layer(width, height);
    std::fill_n(layer.data(), layer.cellCount(), std::uint8_t(1));
    if (width < 3 || height < 3)
        return layer;
    std::vector<std::pair<int, int>> path{{1, 1}};
    layer[1][1] = 0;
    while (!path.empty()) {
        const auto [x, y] = path.back();
        std::vector<std::pair<int, int>> next;
        for (const auto& [dx, dy] : {std::pair{2, 0}, {-2, 0}, {0, 2}, {0, -2}})
            if (x + dx > 0 && y + dy > 0 && x + dx < width - 1 && y + dy < height - 1 &&
                layer[x + dx][y + dy] == 1)
                next.push_back({dx, dy});
        if (next.empty()) {
            path.pop_back();
            continue;
        }
        const auto [dx, dy] = next[random() % next.size()];
        layer[x + dx / 2][y + dy / 2] = 0;
        layer[x + dx][y + dy] = 0;
        path.push_back({x + dx, y + dy});
    }
    return layer;
}

// Straight walls of random length along both axes over an open map: long
// runs that reach past a wide compare's 16 and 32 cells and end anywhere.
CellLayer RandomWalls(int width, int height, std::mt19937& random) {
    CellLayer layer(width, height);
    const int walls = int(random() % 40);
    for (int i = 0; i < walls; ++i) {
        const int x = int(random() % unsigned(width));
        const int y = int(random() % unsigned(height));
        const bool down = random() % 2 == 0;
        const auto wall = std::uint8_t(1 + random() % 2);
        const int length = int(random() % 120);
        for (int step = 0; step < length && (down ? y + step < height : x + step < width); ++step)
            (down ? layer[x][y + step] : layer[x + step][y]) = wall;
    }
    return layer;
}

// Noise of a random density: from a few specks to mostly walls.
CellLayer Noise(int width, int height, std::mt19937& random) {
    CellLayer layer(width, height);
    const auto density = unsigned(random() % 100);
    for (std::size_t i = 0; i < layer.cellCount(); ++i)
        layer.data()[i] = random() % 100 < density ? 1 : 0;
    return layer;
}

} // namespace

TEST(FloodFill, MatchesTheDefinitionOnLargerAndMazeLikeMaps) {
    using Generator = CellLayer (*)(int, int, std::mt19937&);
    const std::pair<const char*, Generator> generators[] = {
        {"perfect maze", PerfectMaze}, {"random walls", RandomWalls}, {"noise", Noise}};
    std::mt19937 random(98765);
    for (const auto& [name, generate] : generators)
        for (int round = 0; round < 120; ++round) {
            SCOPED_TRACE(std::string(name) + ", round " + std::to_string(round));
            const int width = 1 + int(random() % 150);
            const int height = 1 + int(random() % 150);
            CellLayer layer = generate(width, height, random);
            // Mostly start on a corridor, now and then on a wall.
            int column = 0;
            int row = 0;
            for (int tries = 0; tries < 20; ++tries) {
                column = int(random() % unsigned(width));
                row = int(random() % unsigned(height));
                if (layer[column][row] == 0 || random() % 8 == 0)
                    break;
            }
            const auto tile = std::uint8_t(random() % 4);

            const CellLayer before = layer;
            CellLayer expected = layer;
            ReferenceFill(expected, column, row, tile);
            ASSERT_EQ(FloodFillBackground(layer, column, row, tile),
                      ChangedCells(before, expected));
            ASSERT_EQ(layer, expected);
        }
}

namespace {

// Serpentine corridors of 0 between walls of 1, across the columns or along
// them; the walls leave a gap at alternate ends.
CellLayer Serpentine(int width, int height, bool acrossColumns) {
    CellLayer layer(width, height);
    const int lines = acrossColumns ? height : width;
    const int length = acrossColumns ? width : height;
    for (int line = 1; line < lines; line += 2)
        for (int i = 0; i < length; ++i)
            if (i != ((line % 4 == 1) ? length - 1 : 0))
                (acrossColumns ? layer[i][line] : layer[line][i]) = 1;
    return layer;
}

// Noise of a fixed density with the border all walls or all free.
CellLayer Ragged(int width, int height, unsigned percent, bool walledBorder, std::mt19937& random) {
    CellLayer layer(width, height);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            const bool border = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            if (border ? walledBorder : random() % 100 < percent)
                layer[x][y] = 1;
        }
    return layer;
}

// Fills layer at (column, row) and checks the cells, the count and the
// bitmap of changed cells against the definition.
void ExpectFillAsDefined(CellLayer& layer, int column, int row, std::uint8_t tile) {
    const CellLayer before = layer;
    CellLayer expected = layer;
    ReferenceFill(expected, column, row, tile);
    CellBitmap changed;
    const std::size_t count = FloodFillBackground(layer, column, row, tile, &changed);
    ASSERT_EQ(layer, expected);
    ASSERT_EQ(count, ChangedCells(before, expected));
    ASSERT_EQ(changed.Count(), count);
    for (int x = 0; x < layer.width(); ++x)
        for (int y = 0; y < layer.height(); ++y)
            ASSERT_EQ(changed.Contains(x, y), before[x][y] != expected[x][y]) << x << ", " << y;
}

} // namespace

// Sizes around the 64-bit words the fill works in, thin layers both ways,
// and regions of every shape: the result, the count and the bitmap of
// changed cells all agree with the definition.
TEST(FloodFill, MatchesTheDefinitionOnOddSizesAndRecordsWhatChanged) {
    const std::pair<int, int> sizes[] = {{1, 1},   {1, 300}, {300, 1},  {2, 77},  {17, 33},
                                         {63, 64}, {64, 65}, {65, 129}, {130, 97}, {200, 64},
                                         {3, 1000}, {1000, 3}};
    std::mt19937 random(4242);
    for (const auto& [width, height] : sizes)
        for (int shape = 0; shape < 6; ++shape) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ", shape " +
                         std::to_string(shape));
            CellLayer layer = shape == 0   ? CellLayer(width, height)
                              : shape == 1 ? Serpentine(width, height, true)
                              : shape == 2 ? Serpentine(width, height, false)
                              : shape == 3 ? Ragged(width, height, 30, false, random)
                              : shape == 4 ? Ragged(width, height, 45, true, random)
                                           : PerfectMaze(width, height, random);
            for (int start = 0; start < 3; ++start) {
                int column = int(random() % unsigned(width));
                int row = int(random() % unsigned(height));
                if (start == 0)
                    column = row = 0;
                ASSERT_NO_FATAL_FAILURE(
                    ExpectFillAsDefined(layer, column, row, std::uint8_t(2 + start)));
            }
        }
}

// The bitmap covers only the columns the fill touched, and is empty when the
// fill changed nothing.
TEST(FloodFill, ChangedCellsCoverOnlyTheTouchedColumns) {
    CellLayer layer = LayerFromRows({"0001000", "0001000", "0001000"});
    CellBitmap changed;
    EXPECT_EQ(FloodFillBackground(layer, 5, 1, 7, &changed), 9u);
    EXPECT_EQ(changed.firstColumn(), 4);
    EXPECT_EQ(changed.columnCount(), 3);
    EXPECT_EQ(changed.words().size(), 1u);
    EXPECT_TRUE(changed.Contains(6, 2));
    EXPECT_FALSE(changed.Contains(3, 0));

    EXPECT_EQ(FloodFillBackground(layer, 5, 1, 7, &changed), 0u);
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(changed.Count(), 0u);
}

// Near 40% walls the region is huge, thin and branching: it leaves and
// enters the fill's tiles of 64 columns again and again, on both ways the
// fill can take (along the columns, and across them on a transposed copy).
TEST(FloodFill, MatchesTheDefinitionWhereRegionsAreMostTangled) {
    std::mt19937 random(2611);
    const std::pair<int, int> sizes[] = {{700, 333}, {129, 1000}, {1000, 70}};
    for (const auto& [width, height] : sizes)
        for (const unsigned percent : {36u, 40u, 44u}) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ", " +
                         std::to_string(percent) + "% walls");
            CellLayer layer = Ragged(width, height, percent, false, random);
            for (int start = 0; start < 4; ++start) {
                int column = 0, row = 0;
                do {
                    column = int(random() % unsigned(width));
                    row = int(random() % unsigned(height));
                } while (layer[column][row] != 0);
                const CellLayer before = layer;
                ASSERT_NO_FATAL_FAILURE(
                    ExpectFillAsDefined(layer, column, row, std::uint8_t(2 + start % 2)));
                // Filled back, the region is open again for the next start.
                const std::size_t filled = ChangedCells(before, layer);
                ASSERT_EQ(FloodFillBackground(layer, column, row, 0), filled);
                ASSERT_EQ(layer, before);
            }
        }
}

// The fill writes 16 and 64 cells at a time through masks and, for rows that
// run longer than columns, turns its bitmaps 64 x 64 bits at a time: regions
// that reach the last row and the last column of sizes that are no multiple
// of 16 or 64, one-row and one-column levels, cells of a third value between
// the region's that must keep it, and a region that lies only in the last
// columns, far from the first.
TEST(FloodFill, MatchesTheDefinitionAtTheLastRowAndColumnOfOddSizes) {
    const std::pair<int, int> sizes[] = {{1, 1000},  {1000, 1},  {1, 77},   {77, 1},
                                         {97, 131},  {131, 97},  {200, 79}, {79, 200},
                                         {1000, 17}, {65, 1000}, {129, 71}, {4097, 3}};
    for (const auto& [width, height] : sizes)
        for (int shape = 0; shape < 4; ++shape) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ", shape " +
                         std::to_string(shape));
            CellLayer layer(width, height);
            if (shape == 0) {
                layer = Serpentine(width, height, true);
            } else if (shape == 1) {
                // Rows of a third value between the region's rows, and in
                // every row every third cell: the region is a comb whose
                // teeth end at the last column.
                for (int x = 0; x < width; ++x)
                    for (int y = 0; y < height; ++y)
                        if ((y % 2 == 1 && x != width - 1) ||
                            (y % 2 == 0 && x % 3 == 2 && y != height - 1))
                            layer[x][y] = 5;
            } else if (shape == 2) {
                // A wall column near the right edge: the region is the
                // columns right of it, a maze across them.
                layer = Serpentine(width, height, true);
                const int wall = std::max(0, width - 1 - width / 7);
                for (int y = 0; y < height; ++y)
                    layer[wall][y] = 1;
            } else {
                for (int x = 0; x < width; ++x)
                    for (int y = 0; y < height; ++y)
                        layer[x][y] = std::uint8_t((x * 7 + y * 3) % 5 == 0 ? 1
                                                   : (x + y) % 2 == 0       ? 0
                                                                            : 4);
                for (int y = 0; y < height; ++y)
                    layer[width - 1][y] = 0;
                for (int x = 0; x < width; ++x)
                    layer[x][height - 1] = 0;
            }
            ASSERT_NO_FATAL_FAILURE(ExpectFillAsDefined(layer, width - 1, height - 1, 2));
            ASSERT_NO_FATAL_FAILURE(ExpectFillAsDefined(layer, width - 1, height - 1, 0));
        }
}
