// The designer's guide (docs/designer-guide.md) against the code it
// explains: the script reader's words and messages, the tiles and elements
// the map codes give a meaning, the validator's messages, and the guide's
// own example scripts.

#include "check/MapCodes.h"
#include "check/Validator.h"
#include "script/ScriptParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The guide, its pictures and the two bitmaps are all found by paths joined to this folder.
const std::filesystem::path kSource = TESSEL_SOURCE_DIR;
constexpr int kTileSize = 16;

// Gives an empty string when the file cannot be opened. Callers rely on that: an empty guide fails
// an assertion, and an empty bitmap counts as no pictures. Binary mode leaves line ends as they
// are in the file.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string& Guide() {
    // Read at the first call and kept, so references to it stay valid for the rest of the run.
    static const std::string text = ReadFile(kSource / "docs" / "designer-guide.md");
    return text;
}

// The text under a heading up to the next heading of the same or a higher
// level; empty when the guide has no such heading.
std::string Section(const std::string& heading) {
    const std::string& guide = Guide();
    // The line ends on both sides make the heading match a whole line, not the beginning of a
    // longer heading. They also mean that the heading cannot be the guide's first line, and that
    // the guide needs plain newlines without carriage returns.
    const std::size_t start = guide.find("\n" + heading + "\n");
    if (start == std::string::npos)
        return {};
    // The position of the first space is the number of hashes: 3 for "### Actions".
    const std::size_t level = heading.find(' ');
    // Together with the + 1 in the search, this steps past the heading's own line break, which
    // would otherwise be found as the section's end.
    std::size_t end = start + 1;
    for (;;) {
        end = guide.find("\n#", end + 1);
        if (end == std::string::npos)
            return guide.substr(start);
        // Counts the hashes at the start of the line found; end itself is the line break before
        // them.
        const std::size_t hashes = guide.find_first_not_of('#', end + 1) - (end + 1);
        // A deeper heading stays inside the section: "####" does not end a "###" one, but "##"
        // does. The space is required because a script line may be a lone #, which is no heading.
        if (hashes <= level && guide[end + 1 + hashes] == ' ')
            return guide.substr(start, end - start);
    }
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The table row of a section whose first column is number, or "".
std::string Row(const std::string& section, int number) {
    // The bar after the number keeps row 1 from matching "| 12 |". The spacing is part of the
    // match, so a number padded with more spaces is not found.
    const std::string head = "| " + std::to_string(number) + " |";
    for (const std::string& line : Lines(section))
        if (line.rfind(head, 0) == 0)
            return line;
    return {};
}

// The columns of a table row, trimmed.
std::vector<std::string> Columns(const std::string& row) {
    std::vector<std::string> columns;
    std::istringstream in(row);
    std::string column;
    std::getline(in, column, '|'); // before the first bar
    while (std::getline(in, column, '|')) {
        // A column of nothing but spaces has no first character to find and is stored as an empty
        // string. For " door " first is 1 and last is 4, which gives "door".
        const std::size_t first = column.find_first_not_of(' ');
        const std::size_t last = column.find_last_not_of(' ');
        columns.push_back(first == std::string::npos ? "" : column.substr(first, last - first + 1));
    }
    if (!columns.empty() && columns.back().empty())
        columns.pop_back(); // after the last bar
    return columns;
}

// The picture files are named by two-digit numbers: 05.png.
std::string TwoDigits(int number) {
    return (number < 10 ? "0" : "") + std::to_string(number);
}

// The number of 16 x 16 pictures in a bitmap's width, from its header.
int PictureCount(const std::filesystem::path& bitmap) {
    const std::string bytes = ReadFile(bitmap);
    // The first 26 bytes reach past the width, so the reads below stay inside the string. A
    // missing or foreign file gives 0, which the callers' assertions turn into a failure.
    if (bytes.size() < 26 || bytes.compare(0, 2, "BM") != 0)
        return 0;
    std::uint32_t width = 0;
    // The width is stored at byte 18 with its low byte first, so the loop goes from the high byte
    // down. Bytes 00 02 00 00 give 512, which is 32 pictures. The cast stops a char above 127 from
    // being taken as negative.
    for (int i = 3; i >= 0; --i)
        width = width << 8 | std::uint8_t(bytes[18 + std::size_t(i)]);
    return int(width) / kTileSize;
}

// Blocks fenced as ```script: the guide's scripts that must pass the reader.
std::vector<std::string> ScriptBlocks() {
    std::vector<std::string> blocks;
    std::string block;
    bool inside = false;
    for (const std::string& line : Lines(Guide())) {
        // The fence must be exactly this line; blocks fenced in another way are passed over, and
        // so are their closing lines.
        if (!inside && line == "```script") {
            inside = true;
            block.clear();
        } else if (inside && line == "```") {
            inside = false;
            // Stored only at the closing fence, so a block that is never closed is left out.
            blocks.push_back(block);
        } else if (inside) {
            block += line + "\n";
        }
    }
    return blocks;
}

// The message the reader stops a script with, or "" when it passes.
std::string ScriptError(const std::string& script) {
    // The parser is given a pointer into script, which the caller keeps alive throughout the call.
    ScriptParser parser(script.c_str());
    std::string out;
    try {
        // Only the acceptance matters, so the translated lines are ignored and the body is empty.
        // The loop ends when the reader returns false or throws.
        while (parser.TranslateLine(out)) {
        }
    } catch (const ScriptParser::ParseException& e) {
        return "line " + std::to_string(e.line) + ": " + e.message;
    }
    return {};
}

// The tiles on which an element is a valid cell, by the map codes.
std::set<int> TilesAllowing(int element) {
    std::set<int> tiles;
    for (int tile = 0; tile < 256; ++tile) {
        // Asks the map codes themselves about a level of one cell, for all 256 tile values, so the
        // guide is compared with the code's answer and not with a second list. Level and table are
        // new for each tile, which keeps one answer from depending on the calls before it.
        LevelData level;
        level.AllocateLayers(1, 1);
        level.background[0][0] = std::uint8_t(tile);
        level.foreground[0][0] = std::uint8_t(element);
        StartTable table;
        if (ClassifyCell(level, 0, 0, table) != kInvalidCell)
            tiles.insert(tile);
    }
    return tiles;
}

// The tiles the guide's "Allowed on tiles" column names, in its words.
std::set<int> TilesNamed(const std::string& column) {
    const std::set<int> all = {0, 1, 2, 3, 4, 5, 6};
    // The general phrases are matched as beginnings, so the guide may add a remark after them.
    if (column.rfind("none", 0) == 0)
        return {};
    // Must come before the test for "all", which this phrase also begins with.
    if (column.rfind("all but door", 0) == 0) {
        std::set<int> tiles = all;
        // 2 is the door in the list of names below.
        tiles.erase(2);
        return tiles;
    }
    if (column.rfind("all", 0) == 0)
        return all;
    static const std::vector<std::pair<std::string, int>> kNames = {
        {"floor", 0},    {"floor line", 1}, {"door", 2},  {"wall", 3},
        {"wall top", 4}, {"panel", 5},      {"switch", 6}};
    std::set<int> tiles;
    std::istringstream in(column);
    for (std::string name; std::getline(in, name, ',');) {
        // Removes the space after a comma: "floor line, door" splits into "floor line" and "
        // door". Names are then compared whole, so "floor" is not taken for "floor line".
        name.erase(0, name.find_first_not_of(' '));
        const auto it = std::find_if(kNames.begin(), kNames.end(),
                                     [&](const auto& entry) { return entry.first == name; });
        // An unknown name becomes -1, which TilesAllowing cannot return, so a misspelt tile in the
        // guide makes the comparison fail instead of being dropped.
        tiles.insert(it == kNames.end() ? -1 : it->second);
    }
    return tiles;
}

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : ", ") + word;
    return text;
}

} // namespace

TEST(DesignerGuide, NamesEveryScriptKeywordWhereItIsUsed) {
    // Comes first so that a missing guide is reported as such and not as a long list of missing
    // keywords.
    ASSERT_FALSE(Guide().empty()) << "docs/designer-guide.md is missing";
    const std::string conditions = Section("### Conditions");
    const std::string actions = Section("### Actions");
    ASSERT_FALSE(conditions.empty());
    ASSERT_FALSE(actions.empty());
    // Collects the words instead of stopping at the first, so that one run names everything the
    // guide lacks.
    std::vector<std::string> missing;
    for (const ScriptParser::Keyword& keyword : ScriptParser::Keywords()) {
        // With the backquotes, a keyword counts only when it is set as code, not when it occurs in
        // a sentence or within a longer word.
        const std::string quoted = "`" + std::string(keyword.word) + "`";
        // Conditions and statements have to appear in their own section, and a keyword of another
        // use may appear anywhere in the guide.
        const std::string& where = keyword.use == ScriptParser::KeywordUse::Condition   ? conditions
                                   : keyword.use == ScriptParser::KeywordUse::Statement ? actions
                                                                                        : Guide();
        if (where.find(quoted) == std::string::npos)
            missing.push_back(quoted);
    }
    EXPECT_TRUE(missing.empty()) << "not explained where they are used: " << Joined(missing);
}

TEST(DesignerGuide, ShowsEveryForegroundElementWithItsPictureAndPlaces) {
    // The bitmap decides how many elements need a row, so a picture added there requires a new
    // row, picture file and tile list in the guide.
    const int elements = PictureCount(kSource / "res" / "elements.bmp");
    ASSERT_GT(elements, 0);
    const std::string section = Section("## Foreground elements");
    for (int element = 0; element < elements; ++element) {
        const std::string row = Row(section, element);
        ASSERT_FALSE(row.empty()) << "no row for element " << element;
        const std::string picture = "images/elements/" + TwoDigits(element) + ".png";
        EXPECT_NE(row.find(picture), std::string::npos) << row;
        // The path is taken from docs, where the guide lies, as its own links are.
        EXPECT_TRUE(std::filesystem::exists(kSource / "docs" / picture)) << picture;
        // Compares whole sets, so a tile the guide names wrongly fails just as one it leaves out
        // does. The allowed tiles must be the row's last column.
        EXPECT_EQ(TilesNamed(Columns(row).back()), TilesAllowing(element)) << row;
    }
    // Past the bitmap, no element means anything.
    for (int element = elements; element < 256; ++element)
        EXPECT_TRUE(TilesAllowing(element).empty()) << element;

    std::vector<std::string> missing;
    // Takes the table as auto because the name tables need not have the same type. The names may
    // stand anywhere in the section, in backquotes.
    const auto need = [&](auto table) {
        for (const std::string_view name : table)
            if (section.find("`" + std::string(name) + "`") == std::string::npos)
                missing.push_back(std::string(name));
    };
    need(ItemNames);
    need(BotKindNames);
    need(FacingNames);
    EXPECT_TRUE(missing.empty()) << "game names not in the element tables: " << Joined(missing);
}

TEST(DesignerGuide, ShowsEveryBackgroundTileWithItsPictureAndName) {
    const int tiles = PictureCount(kSource / "examples" / "tilemap.bmp");
    const std::string section = Section("## Background tiles");
    for (int tile = 0; tile < 256; ++tile) {
        const int kind = BackgroundKind(std::uint8_t(tile));
        const std::string row = Row(section, tile);
        // A negative kind marks a tile value without meaning, and such a value must not have a
        // row, so rows left over from removed tiles are found too.
        if (kind < 0) {
            EXPECT_TRUE(row.empty()) << "tile " << tile << " means nothing: " << row;
            continue;
        }
        ASSERT_FALSE(row.empty()) << "no row for tile " << tile;
        // Also fails when the tile map is missing, since its count is then 0.
        ASSERT_LT(tile, tiles) << "the sample tile map has no picture for tile " << tile;
        const std::string picture = "images/tiles/" + TwoDigits(tile) + ".png";
        EXPECT_NE(row.find(picture), std::string::npos) << row;
        EXPECT_TRUE(std::filesystem::exists(kSource / "docs" / picture)) << picture;
        // The kind can serve as an index here because negative ones have left the loop above.
        EXPECT_NE(row.find("`" + std::string(KindNames[std::size_t(kind)]) + "`"),
                  std::string::npos)
            << row;
    }
}

TEST(DesignerGuide, ExampleScriptsPassTheReader) {
    const std::vector<std::string> blocks = ScriptBlocks();
    // Without this the loop would pass with nothing to check, for instance after the fences were
    // renamed.
    ASSERT_FALSE(blocks.empty()) << "no ```script block in the guide";
    for (const std::string& script : blocks)
        EXPECT_EQ(ScriptError(script), "") << script;
}

TEST(DesignerGuide, ExplainsEveryScriptError) {
    // One script for each message the reader can stop with.
    const char* const faulty[] = {
        "setflag 1",       "#\nflagset 1",    "flagset 1",       "#\ntext 1 2",
        "flagset 32",      "haveitem key",    "responseis 256",  "#\ntext 1\n# again",
        "#\ndoor open 12", "#\nswitch up 15", "#\nendl draw",    "#\nminigame 256",
        "#\ntext 32",      "#\nsetflag 32",   "#\nclearflag 32", "#\nask 32",
        "#\nalarm",
    };
    // The messages are gathered in a set, so its size falls below the number of scripts when two
    // scripts share a message or one passes. A new message in the reader needs a script added to
    // the list above.
    const std::string section = Section("### Script messages");
    std::set<std::string> messages;
    for (const char* script : faulty) {
        ScriptParser parser(script);
        std::string out;
        try {
            while (parser.TranslateLine(out)) {
            }
            // Reached only when the reader accepts the whole script.
            ADD_FAILURE() << "passes: " << script;
        } catch (const ScriptParser::ParseException& e) {
            // Kept without the line number, because the guide lists the bare message.
            messages.insert(e.message);
        }
    }
    EXPECT_EQ(messages.size(), std::size(faulty)) << "two scripts give the same message";
    // The message must fill a table column by itself, in quotes.
    for (const std::string& message : messages)
        EXPECT_NE(section.find("| \"" + message + "\" |"), std::string::npos) << message;
}

TEST(DesignerGuide, ExplainsEveryMapMessage) {
    // The guide writes cells as x, y and players as p and q.
    std::vector<std::regex> templates;
    // Captures what stands in quotes as a whole table column.
    const std::regex quoted("\\| \"([^\"]+)\" \\|");
    const std::string section = Section("### Map messages");
    for (std::sregex_iterator it(section.begin(), section.end(), quoted), end; it != end; ++it) {
        // Puts a backslash before each character with a meaning in a regex, so that brackets and
        // full stops in a message stand for themselves.
        const std::string escaped =
            std::regex_replace((*it)[1].str(), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
        // Has to follow the escaping, which would otherwise spoil the inserted \d+. Only letters
        // standing alone are replaced: "(x, y)" ends as "\(\d+, \d+\)", while the p in "player"
        // stays.
        templates.emplace_back(std::regex_replace(escaped, std::regex(R"(\b[xypq]\b)"), R"(\d+)"));
    }

    // A level with each map error: a wrong size, an unknown tile, a second
    // player 1 start, 2-player mode without player 2, player 3 without 2.
    LevelData level;
    level.ApplyNewLevel(NewLevelParameters{});
    // Sized after the new level is applied and before the cells are set, so the faulty cells are
    // put into the layers that get validated.
    level.AllocateLayers(32, 16);
    level.playersAllowed = {1, 1, 0, 0};
    level.background[3][5] = 9;
    // Two cells with element 1 are the doubled start, and the 3 is the player whose predecessor is
    // missing; no cell holds a 2.
    level.foreground[0][0] = 1;
    level.foreground[0][1] = 1;
    level.foreground[0][2] = 3;
    const ValidationReport report = ValidateLevelData(level);
    std::vector<std::string> errors;
    const auto first =
        std::find(report.lines.begin(), report.lines.end(), "Validating map data...");
    // Must hold before the loop, which starts one past this line and may not step beyond the end.
    ASSERT_NE(first, report.lines.end());
    // The errors follow their title line up to the first empty line or the report's end.
    for (auto line = first + 1; line != report.lines.end() && !line->empty(); ++line)
        errors.push_back(*line);
    // One for each fault built in above, so a check that falls silent shows here even if the
    // remaining messages are all explained.
    EXPECT_EQ(errors.size(), 5u) << Joined(errors);
    // The match covers the whole message, so a template that fits only part of it does not count.
    for (const std::string& error : errors)
        EXPECT_TRUE(std::any_of(templates.begin(), templates.end(),
                                [&](const std::regex& t) { return std::regex_match(error, t); }))
            << "not in the guide: " << error;
}

// Every picture the guide shows is there: scripts/make-doc-images makes
// them, the maps of the sample levels with tesselc render.
TEST(DesignerGuide, EveryPictureItShowsIsThere) {
    const std::string& guide = Guide();
    // The capture is the path between the round brackets: "![A map](images/a.png)" gives
    // "images/a.png".
    const std::regex picture(R"(!\[[^\]]*\]\(([^)]+)\))");
    std::vector<std::string> missing;
    int shown = 0;
    for (std::sregex_iterator it(guide.begin(), guide.end(), picture), end; it != end; ++it) {
        ++shown;
        // False for a folder as well as for a missing file.
        if (!std::filesystem::is_regular_file(kSource / "docs" / (*it)[1].str()))
            missing.push_back((*it)[1].str());
    }
    // Guards against a pattern that no longer finds the pictures, which would leave nothing
    // missing.
    EXPECT_GT(shown, 0);
    EXPECT_TRUE(missing.empty()) << "pictures not in docs/: " << Joined(missing);
}
