// tesselc render: the picture's cells and grid, where the tile map comes
// from, what is refused as a tile map, the marked cells, and where the
// picture goes. That the picture is the map view's own painting is held
// against the editor in tests/gui/test_render.cpp.
#include "CliSupport.h"
#include "level/LevelFile.h"
#include "level/TileMapSearch.h"

#include <QImage>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <optional>
#include <regex>
#include <sys/stat.h>

using CliSupport::RunOptions;
using CliSupport::RunResult;
using CliSupport::RunTesselc;

namespace fs = std::filesystem;

namespace {

// Runs the tesselc program on levels and tile maps laid out in a temporary folder, then checks its
// exit status, its messages and the pixels of the PNG it leaves. The tile maps are painted so that
// each tile is one solid colour telling both the map and the tile, so a single pixel shows which
// map was found and which tile was drawn. The fixture gives the tests a folder that serves as the
// program's current folder, and small helpers write the inputs and decode the pictures. Expected
// sizes, colours and frames are worked out in the tests themselves, while the messages about
// bitmaps come from the editor's string table.
const fs::path kSource = TESSEL_SOURCE_DIR;
const fs::path kExamples = kSource / "examples";

// The tile strip's messages, from the editor's string table.
const std::string& StripText(const char* id) {
    // Being a static local, the table is parsed on the first call only and lives until the program
    // ends, so the reference returned below stays valid.
    static const nlohmann::json table =
        nlohmann::json::parse(ReadAll((kSource / "res" / "strings.json").string()));
    // An id that is not in the table, or whose value is not a string, throws here instead of
    // giving an empty text that would weaken the comparisons.
    return table.at(id).get_ref<const std::string&>();
}
// These constants are set before main runs, in the order they stand in this file. StripText reads
// kSource, so kSource has to stay above them.
const std::string kNotABitmap = StripText("61205");
const std::string kNoTiles = StripText("61206");

// The alpha byte is ff in all three because pixel() on an RGB32 image returns opaque values.
// Without it no comparison would match.
constexpr QRgb kBlack = 0xff000000u;
constexpr QRgb kMagenta = 0xffff00ffu;
constexpr QRgb kMark = 0xffff0000u;

// Tile index of tile map number map: a solid colour of its own.
QRgb TileColour(int map, int index) {
    // Red depends on the map alone, green and blue on the tile: map 1, tile 0 gives (90, 20, 210),
    // and map 0, tile 1 gives (30, 60, 180). The tests tell a wrong map from a wrong tile by this.
    return qRgb(30 + 60 * map, 20 + 40 * index, 210 - 30 * index);
}

// Lays the tiles side by side in one row, 16 pixels high, so a count of 4 gives 64 x 16.
QImage TileMapImage(int map, int count) {
    // A new QImage of a given size has undefined pixels. The loops below set every one of them, so
    // no fill is needed first.
    QImage image(16 * count, 16, QImage::Format_RGB32);
    for (int i = 0; i < count; ++i)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                image.setPixel(16 * i + x, y, TileColour(map, i));
    return image;
}

// The format is passed by name, so the file's extension does not decide it. A failed assertion
// returns from this helper only and the calling test goes on, with the failure recorded.
void WriteTileMap(const fs::path& path, int map, int count = 4) {
    ASSERT_TRUE(TileMapImage(map, count).save(QString::fromStdString(path.string()), "BMP"))
        << path;
}

// Bytes that are no PNG leave the image null, and converting a null image gives a null one.
// Callers then see a size of 0 x 0 rather than a crash, so a size or null check should come before
// pixels are trusted.
QImage Picture(const std::string& png) {
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar*>(png.data()), int(png.size()), "PNG");
    // Brings whatever pixel format the PNG was stored in to the one the expected colours are
    // written for.
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage PictureFile(const fs::path& path) {
    return Picture(ReadAll(path.string()));
}

// Names the first pixel where the images differ; empty when they agree.
std::string FirstDifference(const QImage& actual, const QImage& expected) {
    // The sizes are compared first because the loops run over the expected size, and pixel() must
    // not be asked for a position outside the actual image.
    if (actual.size() != expected.size())
        return "size " + std::to_string(actual.width()) + " x " + std::to_string(actual.height()) +
               ", expected " + std::to_string(expected.width()) + " x " +
               std::to_string(expected.height());
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") differs";
    return {};
}

// The cells of the report's "Invalid map data at location x, y" lines.
std::vector<std::pair<int, int>> ReportedCells(const std::string& report) {
    std::vector<std::pair<int, int>> cells;
    // The pattern is not tied to a line's start or end, so text around it in the report does no
    // harm. The two groups are the column and then the row, in the order the pairs keep them.
    const std::regex line("Invalid map data at location (\\d+), (\\d+)");
    // The iterator refers to both the report and the regex, so neither may be a temporary that is
    // gone before the loop ends.
    for (std::sregex_iterator it(report.begin(), report.end(), line), end; it != end; ++it)
        cells.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
    return cells;
}

class TesselcRender : public testing::Test {
protected:
    // Starts the program with the test's folder as its current folder. Relative names in the
    // arguments therefore mean files in that folder, and messages repeat them as given.
    RunResult Run(const std::vector<std::string>& arguments, const RunOptions& options = {}) {
        return RunTesselc(folder.path, arguments, options);
    }

    void WriteLevel(const std::string& name, const LevelData& level) {
        ASSERT_TRUE(LevelFile::Write(level, (folder / name).string()));
    }

    // GoogleTest builds a new fixture object for each test, so no picture or tile map left by one
    // test can be found by another.
    TempFolder folder;
};

} // namespace

TEST_F(TesselcRender, DrawsEveryCellAtTheZoomWithOrWithoutTheGrid) {
    LevelData level;
    level.AllocateLayers(3, 2);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
            level.background[x][y] = std::uint8_t((x + 3 * y) % 4);
    level.background[2][1] = 9; // beyond the tile map's 4 tiles
    WriteLevel("small.gvl", level);
    WriteTileMap(folder / "tilemap.bmp", 0);

    for (int zoom = 1; zoom <= 4; ++zoom) {
        for (bool grid : {false, true}) {
            std::vector<std::string> arguments{"render", "small.gvl", "-o", "small.png"};
            // Zoom 1 is asked for by leaving the option out, which checks that it is the default.
            if (zoom != 1)
                arguments.insert(arguments.end(), {"--zoom", std::to_string(zoom)});
            if (grid)
                arguments.push_back("--grid");
            const RunResult r = Run(arguments);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.out, "");
            const QImage picture = PictureFile(folder / "small.png");
            // A tile is 16 pixels wide, so zoom 3 makes cells of 48 pixels and a picture of 144 x
            // 96 for the 3 x 2 level.
            const int cell = 16 * zoom;
            ASSERT_EQ(picture.size(), QSize(3 * cell, 2 * cell)) << zoom;
            for (int x = 0; x < 3; ++x)
                for (int y = 0; y < 2; ++y) {
                    const int left = x * cell;
                    const int top = y * cell;
                    if (level.background[x][y] < 4) {
                        const QRgb tile = TileColour(0, level.background[x][y]);
                        // The top left pixel keeps the tile's colour even with the grid on,
                        // because the grid takes the last column and last row of a cell and not
                        // the first.
                        EXPECT_EQ(picture.pixel(left, top), tile);
                        EXPECT_EQ(picture.pixel(left + cell / 2, top + cell / 2), tile);
                        // At zoom 2 this is column 31 of the cell, halfway down, where the
                        // vertical grid line runs. The next check does the same for the bottom
                        // row.
                        EXPECT_EQ(picture.pixel(left + cell - 1, top + cell / 2),
                                  grid ? kBlack : tile);
                        EXPECT_EQ(picture.pixel(left + cell / 2, top + cell - 1),
                                  grid ? kBlack : tile);
                    } else {
                        // The marker of a tile the map does not have.
                        EXPECT_EQ(picture.pixel(left + cell - 2, top + 1), kMagenta);
                        // Both probes lie one pixel inside the cell's edges, clear of the grid
                        // lines, so they expect the same colours with and without the grid.
                        EXPECT_EQ(picture.pixel(left + 1, top + 1), kBlack);
                    }
                }
        }
    }
}

TEST_F(TesselcRender, FindsTheTileMapAsTheEditorDoes) {
    fs::create_directories(folder / "work");
    fs::create_directories(folder / "levels");
    WriteLevel("levels/a.gvl", CliSupport::ValidLevel());
    // Runs in work and returns the middle pixel of the first cell, 16 pixels wide at zoom 1. The
    // picture is overwritten by each call. Successive calls expect different map numbers, so a
    // picture left from the call before would not match.
    const auto render = [&](std::vector<std::string> arguments, const RunOptions& options = {}) {
        const RunResult r = RunTesselc(folder / "work", arguments, options);
        EXPECT_EQ(r.status, 0) << r.err;
        return PictureFile(folder / "work" / "a.png").pixel(8, 8);
    };
    const std::vector<std::string> level{"render", "../levels/a.gvl", "-o", "a.png"};

    // Beside the level, while the current folder has none.
    WriteTileMap(folder / "levels" / "tilemap.bmp", 1);
    EXPECT_EQ(render(level), TileColour(1, 0));
    // The current folder's comes first, as in the editor.
    WriteTileMap(folder / "work" / "tilemap.bmp", 2);
    EXPECT_EQ(render(level), TileColour(2, 0));
    // --tilemap overrides both.
    WriteTileMap(folder / "other.bmp", 3);
    // Both tilemap.bmp files are still in place here, so the option has to win against two
    // candidates.
    std::vector<std::string> named = level;
    named.insert(named.end(), {"--tilemap", "../other.bmp"});
    EXPECT_EQ(render(named), TileColour(3, 0));
    // Standard input has no folder of its own.
    RunOptions input;
    // The bytes carry no file name to tell the form by, so the form is given with --from.
    input.input = ReadAll((folder / "levels" / "a.gvl").string());
    EXPECT_EQ(render({"render", "-", "-o", "a.png", "--from", "gvl"}, input), TileColour(2, 0));

    // None anywhere: the places looked at are named.
    fs::remove(folder / "levels" / "tilemap.bmp");
    // With both files gone the search has to run through to its last place. The old picture is
    // removed too, or the check that none was written would find it.
    fs::remove(folder / "work" / "tilemap.bmp");
    fs::remove(folder / "work" / "a.png");
    // The last place depends on where the program was built, so the expected path is worked out
    // from the program's own path, with symbolic links resolved, instead of being spelled out.
    const std::string data = TileMapSearch::DataFolderOf(fs::canonical(TESSELC_PATH).string(),
                                                         TESSEL_DATA_FROM_PROGRAMS);
    const RunResult missing = RunTesselc(folder / "work", level);
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "tesselc: tilemap.bmp: " + kNotABitmap +
                               " (not found; looked for tilemap.bmp, ../levels/tilemap.bmp, " +
                               (fs::path(data) / "tilemap.bmp").string() + ")\n");
    EXPECT_FALSE(fs::exists(folder / "work" / "a.png"));
}

// Anything but a whole bitmap of at least one tile is refused with the
// strip's message and the cause, and nothing is written. A FIFO or device
// is never read: the run ends, without a writer at the other end.
TEST_F(TesselcRender, RefusesWhatIsNotAWholeBitmapWithoutBlocking) {
    WriteLevel("a.gvl", CliSupport::ValidLevel());
    WriteTileMap(folder / "whole.bmp", 0, 7);
    const std::string whole = ReadAll((folder / "whole.bmp").string());
    // Makes sure that the cuts below fall where they are meant to: with more than 200 bytes,
    // taking off 100 leaves more than 100, which is past the bitmap's headers.
    ASSERT_GT(whole.size(), 200u);
    // A bitmap's file header takes 14 bytes and the information header after it is longer than 16,
    // so 30 bytes end inside the second one.
    WriteAll(folder / "cut-header.bmp", whole.substr(0, 30));
    WriteAll(folder / "cut-pixels.bmp", whole.substr(0, whole.size() - 100));
    WriteAll(folder / "cut-last-byte.bmp", whole.substr(0, whole.size() - 1));
    // Starts with the two letters that mark a bitmap, so looking at those alone would not be
    // enough to refuse it.
    WriteAll(folder / "text.bmp", "BM is how this text starts, and all it has of a bitmap\n");
    // A sound picture in another format under a .bmp name: what counts is the content, not the
    // extension.
    ASSERT_TRUE(
        TileMapImage(0, 2).save(QString::fromStdString((folder / "png.bmp").string()), "PNG"));
    // One row short of a tile. This is a whole bitmap, so it gets the message about missing tiles
    // and not the one about the file.
    ASSERT_TRUE(TileMapImage(0, 1)
                    .copy(0, 0, 16, 15)
                    .save(QString::fromStdString((folder / "low.bmp").string()), "BMP"));
    // Opening a FIFO for reading normally waits for a writer. As there is none here, a program
    // that simply opened it would hang.
    ASSERT_EQ(::mkfifo((folder / "fifo.bmp").c_str(), 0600), 0);
    fs::create_directory(folder / "folder.bmp");

    const std::string notABitmap = kNotABitmap;
    const struct {
        std::string tileMap;
        std::string message;
    } cases[] = {
        {"missing.bmp", notABitmap + " (No such file or directory)"},
        {"folder.bmp", notABitmap + " (is a directory)"},
        {"fifo.bmp", notABitmap + " (is not a regular file)"},
        {"/dev/null", notABitmap + " (is not a regular file)"},
        {"cut-header.bmp", notABitmap + " (the file ends inside the bitmap)"},
        {"cut-pixels.bmp", notABitmap + " (the file ends inside the bitmap)"},
        {"cut-last-byte.bmp", notABitmap + " (the file ends inside the bitmap)"},
        {"text.bmp", notABitmap},
        {"png.bmp", notABitmap},
        {"low.bmp", kNoTiles},
    };
    for (const auto& c : cases) {
        const RunResult r = Run({"render", "a.gvl", "-o", "a.png", "--tilemap", c.tileMap});
        EXPECT_EQ(r.status, 2) << c.tileMap;
        EXPECT_EQ(r.err, "tesselc: " + c.tileMap + ": " + c.message + "\n");
        EXPECT_FALSE(fs::exists(folder / "a.png")) << c.tileMap;
    }

    // The same when the search finds it.
    fs::rename(folder / "fifo.bmp", folder / "tilemap.bmp");
    // The FIFO now has the name the search looks for. It is reported under that name and not
    // passed over in favour of a later place.
    const RunResult found = Run({"render", "a.gvl", "-o", "a.png"});
    EXPECT_EQ(found.status, 2);
    EXPECT_EQ(found.err, "tesselc: tilemap.bmp: " + notABitmap + " (is not a regular file)\n");

    // The whole file is taken.
    EXPECT_EQ(Run({"render", "a.gvl", "-o", "a.png", "--tilemap", "whole.bmp"}).status, 0);
}

// --mark-errors outlines exactly the cells of the report's "Invalid map
// data" lines, a frame of one pixel per 16 of the cell's width along its
// edges, over tile, element and grid; the status stays 0.
TEST_F(TesselcRender, MarksExactlyTheCellsTheReportNames) {
    // No tile map is named and the current folder holds none, so the one beside the example level
    // is used.
    const std::string faulty = (kExamples / "unfinished.gvl").string();
    const RunResult report = Run({"validate", "--log", "-", faulty});
    EXPECT_EQ(report.status, 1);
    const std::vector<std::pair<int, int>> cells = ReportedCells(report.out);
    // Keeps the loops below from passing with nothing to mark, should the report's wording or the
    // example change.
    ASSERT_EQ(cells.size(), 2u) << report.out;

    for (int zoom : {1, 2, 4}) {
        for (bool grid : {false, true}) {
            std::vector<std::string> plain{"render",    faulty,   "-o",
                                           "plain.png", "--zoom", std::to_string(zoom)};
            if (grid)
                plain.push_back("--grid");
            std::vector<std::string> marked = plain;
            // Index 3 is the name after -o. The order of the entries in plain has to keep it
            // there, or another argument would be replaced.
            marked[3] = "marked.png";
            marked.push_back("--mark-errors");
            ASSERT_EQ(Run(plain).status, 0);
            const RunResult r = Run(marked);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");

            // The expected picture is the unmarked one with the frames painted on, and every pixel
            // is compared. A mark on a wrong cell or inside a frame therefore fails as well as a
            // missing one.
            QImage expected = PictureFile(folder / "plain.png");
            const int cell = 16 * zoom;
            // Zoom 2 gives cells of 32 pixels and a frame of 2, covering offsets 0, 1, 30 and 31
            // in both directions.
            const int thickness = std::max(cell / 16, 1);
            for (const auto& [column, row] : cells)
                for (int v = 0; v < cell; ++v)
                    for (int u = 0; u < cell; ++u)
                        if (u < thickness || u >= cell - thickness || v < thickness ||
                            v >= cell - thickness)
                            expected.setPixel(column * cell + u, row * cell + v, kMark);
            EXPECT_EQ(FirstDifference(PictureFile(folder / "marked.png"), expected), "")
                << "zoom " << zoom << (grid ? ", grid" : "");
        }
    }

    // A level without invalid cells is drawn as it is.
    const std::string valid = (kExamples / "first-steps.gvl").string();
    ASSERT_EQ(Run({"render", valid, "-o", "plain.png", "--zoom", "2"}).status, 0);
    ASSERT_EQ(Run({"render", valid, "-o", "marked.png", "--zoom", "2", "--mark-errors"}).status, 0);
    // Compares the files' bytes, which is stricter than comparing pixels.
    EXPECT_EQ(ReadAll((folder / "marked.png").string()), ReadAll((folder / "plain.png").string()));
}

TEST_F(TesselcRender, ReadsEveryLevelForm) {
    const std::string gvl = (kExamples / "first-steps.gvl").string();
    const std::string json = (kExamples / "first-steps.json").string();
    ASSERT_EQ(Run({"render", gvl, "-o", "gvl.png"}).status, 0);
    const std::string picture = ReadAll((folder / "gvl.png").string());
    // Without this check, later comparisons could succeed between outputs that are equal but are
    // no pictures.
    ASSERT_FALSE(Picture(picture).isNull());

    ASSERT_EQ(Run({"render", json, "-o", "json.png"}).status, 0);
    EXPECT_EQ(ReadAll((folder / "json.png").string()), picture);
    // From standard input, with the tile map of the current folder.
    fs::copy_file(kExamples / "tilemap.bmp", folder / "tilemap.bmp");
    for (const auto& [form, path] : {std::pair{"gvl", gvl}, std::pair{"json", json}}) {
        RunOptions input;
        input.input = ReadAll(path);
        const RunResult r = Run({"render", "-", "--from", form, "-o", "-"}, input);
        EXPECT_EQ(r.status, 0) << r.err;
        // Compared inside EXPECT_TRUE so that a failure prints the form and not two pictures'
        // worth of binary data.
        EXPECT_TRUE(r.out == picture) << form;
    }
    // A level that cannot be read says why, as the other commands do.
    const RunResult missing = Run({"render", "missing.gvl", "-o", "a.png"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "tesselc: missing.gvl: There was an error loading the level! (No "
                           "such file or directory)\n");
}

TEST_F(TesselcRender, WritesThePictureOnlyWhereItMay) {
    WriteLevel("a.gvl", CliSupport::ValidLevel());
    WriteTileMap(folder / "tilemap.bmp", 0);
    // Both inputs are kept as they were, to show at the end that the refused runs did not touch
    // them.
    const std::string level = ReadAll((folder / "a.gvl").string());
    const std::string tileMap = ReadAll((folder / "tilemap.bmp").string());

    ASSERT_EQ(Run({"render", "a.gvl", "-o", "a.png"}).status, 0);
    const RunResult printed = Run({"render", "a.gvl", "-o", "-"});
    EXPECT_EQ(printed.status, 0);
    EXPECT_TRUE(printed.out == ReadAll((folder / "a.png").string()));

    const RunResult terminal =
        CliSupport::RunOnTerminal(folder.path, {"render", "a.gvl", "-o", "-"});
    EXPECT_EQ(terminal.status, 2);
    EXPECT_EQ(terminal.out, "");
    EXPECT_EQ(terminal.err,
              "tesselc: standard output is a terminal; a picture is not written to it\n");

    // The first two outputs are spelled differently from the inputs, with a leading ./, so
    // comparing names as text would miss them. The third names a folder that does not exist, and
    // it is not created.
    const struct {
        std::string output;
        std::string message;
    } refused[] = {
        {"./a.gvl", "./a.gvl: is the same file as the level a.gvl; nothing was written"},
        {"./tilemap.bmp",
         "./tilemap.bmp: is the same file as the tile map tilemap.bmp; nothing was written"},
        {"no/such/folder/a.png",
         "no/such/folder/a.png: The picture could not be written (No such file or directory)"},
    };
    for (const auto& r : refused) {
        const RunResult run = Run({"render", "a.gvl", "-o", r.output});
        EXPECT_EQ(run.status, 2) << r.output;
        EXPECT_EQ(run.err, "tesselc: " + r.message + "\n");
    }
    EXPECT_EQ(ReadAll((folder / "a.gvl").string()), level);
    EXPECT_EQ(ReadAll((folder / "tilemap.bmp").string()), tileMap);
}

// The picture's size is bounded before anything is drawn, so that a huge
// level is a refusal and not a crash.
TEST_F(TesselcRender, RefusesPicturesBeyondItsBound) {
    WriteTileMap(folder / "tilemap.bmp", 0);
    // The bound falls at 1024 cells for zoom 1, since 1024 * 16 = 16384, and at 256 cells for zoom
    // 4. Hence 1025 and 257 are the first sizes refused, giving 16400 and 16448. The sides are
    // tried one at a time so that each is checked.
    const struct {
        int width;
        int height;
        int zoom;
        std::string message; // "" when the picture is drawn
    } cases[] = {
        {1024, 1, 1, ""},
        {1, 1024, 1, ""},
        {1025, 1, 1, "the picture would be 16400 x 16 pixels; at most 16384 on a side are drawn"},
        {1, 257, 4, "the picture would be 64 x 16448 pixels; at most 16384 on a side are drawn"},
        {16384, 16, 4,
         "the picture would be 1048576 x 1024 pixels; at most 16384 on a side are drawn"},
        {0, 5, 1, "the map has no cells to draw"},
    };
    for (const auto& c : cases) {
        LevelData level;
        level.AllocateLayers(c.width, c.height);
        WriteLevel("big.gvl", level);
        // Removes the picture of an earlier case so that the checks below speak of this run.
        // Removing a file that is not there is no error.
        fs::remove(folder / "big.png");
        const RunResult r =
            Run({"render", "big.gvl", "-o", "big.png", "--zoom", std::to_string(c.zoom)});
        if (c.message.empty()) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(PictureFile(folder / "big.png").size(),
                      QSize(16 * c.zoom * c.width, 16 * c.zoom * c.height));
        } else {
            EXPECT_EQ(r.status, 2) << c.width << " x " << c.height;
            EXPECT_EQ(r.err, "tesselc: big.gvl: " + c.message + "\n");
            EXPECT_FALSE(fs::exists(folder / "big.png"));
        }
    }
}

// tesselc itself loads no Qt at all, so that every other command starts as
// fast as the core allows; render's picture module, beside it, uses Qt Gui
// alone: no widgets, no window system, so it runs where no display is.
TEST_F(TesselcRender, NeedsNoDisplay) {
    // ldd lists the libraries a file needs directly and those they need in turn, so a widget
    // library pulled in by another one would show up too.
    const auto librariesOf = [](const std::string& path) {
        std::string text;
        FILE* pipe = ::popen(("ldd '" + path + "'").c_str(), "r");
        if (!pipe)
            return text;
        char block[4096];
        for (std::size_t got; (got = std::fread(block, 1, sizeof block, pipe)) > 0;)
            text.append(block, got);
        ::pclose(pipe);
        return text;
    };
    const std::string program = librariesOf(TESSELC_PATH);
    // Shows that ldd gave a real list. If it could not be run the text would be empty, and the
    // check for an absent library would pass without meaning anything.
    ASSERT_NE(program.find("libc.so"), std::string::npos) << program;
    EXPECT_EQ(program.find("libQt6"), std::string::npos) << program;
    const std::string module =
        librariesOf((fs::path(TESSELC_PATH).parent_path() / "tesselc-picture.so").string());
    ASSERT_NE(module.find("libQt6Gui"), std::string::npos) << module;
    EXPECT_EQ(module.find("libQt6Widgets"), std::string::npos) << module;

    // A platform that needs a display it cannot have would end any program
    // that started one.
    const char* const saved[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    std::vector<std::optional<std::string>> values;
    for (const char* name : saved) {
        const char* value = std::getenv(name);
        // The value is copied before the variable is unset, as getenv's pointer may not survive
        // that. The optional keeps a variable that was not set apart from one set to nothing.
        values.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        ::unsetenv(name);
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    const RunResult r =
        Run({"render", (kExamples / "first-steps.gvl").string(), "-o", "a.png", "--zoom", "2"});
    // The environment belongs to the whole test process, so it is put back right after the run,
    // before later tests can inherit the changes.
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i])
            ::setenv(saved[i], values[i]->c_str(), 1);
        else
            ::unsetenv(saved[i]);
    }
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // At zoom 2 a cell is 32 pixels wide, so this stands for an example level of 32 x 32 cells.
    EXPECT_EQ(PictureFile(folder / "a.png").size(), QSize(1024, 1024));
}

TEST_F(TesselcRender, BadUsageIsRefused) {
    const std::string level = (kExamples / "first-steps.gvl").string();
    // The lists in turn lack an output, give a zoom just below and just above 1 to 4, give a zoom
    // that is no number, lack a level, and name a form that is not a level's.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"render", level},
          {"render", level, "-o", "a.png", "--zoom", "0"},
          {"render", level, "-o", "a.png", "--zoom", "5"},
          {"render", level, "-o", "a.png", "--zoom", "two"},
          {"render", "-o", "a.png"},
          {"render", level, "-o", "a.png", "--from", "png"}}) {
        const RunResult r = Run(arguments);
        EXPECT_EQ(r.status, 2) << testing::PrintToString(arguments);
        // Only the closing hint is looked for, since the text before it may differ from case to
        // case.
        EXPECT_NE(r.err.find("Try 'tesselc render --help' for more information."),
                  std::string::npos)
            << r.err;
        EXPECT_FALSE(fs::exists(folder / "a.png"));
    }
}
