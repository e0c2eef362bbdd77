#include "LevelJson.h"
#include "CliSupport.h"
#include "level/LevelFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

using nlohmann::json;

namespace {

std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

LevelData Sized(int width, int height) {
    LevelData level;
    level.AllocateLayers(width, height);
    return level;
}

std::vector<LevelData> RoundTripLevels() {
    std::vector<LevelData> levels{CliSupport::AwkwardLevel(), CliSupport::ValidLevel(), Sized(0, 5),
                                  Sized(5, 0), Sized(0, 0)};
    return levels;
}

} // namespace

TEST(LevelJson, LevelFileToJsonAndBackIsByteIdentical) {
    for (const LevelData& level : RoundTripLevels()) {
        const std::string file = LevelFile::Serialize(level);
        const std::optional<LevelData> read = LevelFile::Parse(Bytes(file));
        ASSERT_TRUE(read);
        const LevelJson::ReadResult back = LevelJson::Read(LevelJson::Write(*read));
        ASSERT_TRUE(back.level) << back.error;
        EXPECT_EQ(LevelFile::Serialize(*back.level), file) << level.width << "x" << level.height;
    }
}

TEST(LevelJson, JsonToLevelFileAndBackIsByteIdentical) {
    for (const LevelData& level : RoundTripLevels()) {
        const std::string document = LevelJson::Write(level);
        const LevelJson::ReadResult read = LevelJson::Read(document);
        ASSERT_TRUE(read.level) << read.error;
        const std::optional<LevelData> back =
            LevelFile::Parse(Bytes(LevelFile::Serialize(*read.level)));
        ASSERT_TRUE(back);
        EXPECT_EQ(LevelJson::Write(*back), document) << level.width << "x" << level.height;
    }
}

TEST(LevelJson, RowsHoldCellsLeftToRightOneRowPerLine) {
    LevelData level = Sized(3, 2);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
            level.background[x][y] = std::uint8_t(10 * x + y);
    level.foreground[2][1] = 255;
    level.title = "\x80\x9D";
    const std::string document = LevelJson::Write(level);
    EXPECT_NE(document.find("\n  \"background\": [\n    [0, 10, 20],\n    [1, 11, 21]\n  ],\n"),
              std::string::npos)
        << document;
    EXPECT_NE(document.find("\n    [0, 0, 255]\n"), std::string::npos) << document;
    // Texts are windows-1252 decoded; invisible controls are escaped.
    EXPECT_NE(document.find("\"title\": \"\u20AC\\u009d\",\n"), std::string::npos) << document;
    EXPECT_EQ(json::parse(document)["background"][1][2], 21);
}

TEST(LevelJson, AcceptsAnyLayoutAndKeyOrder) {
    const LevelData level = CliSupport::AwkwardLevel();
    json document = json::parse(LevelJson::Write(level));
    const LevelJson::ReadResult read = LevelJson::Read(document.dump());
    ASSERT_TRUE(read.level) << read.error;
    EXPECT_EQ(LevelFile::Serialize(*read.level), LevelFile::Serialize(level));
}

TEST(LevelJson, RefusesDocumentsNotOfTheForm) {
    LevelData small = Sized(2, 2);
    const std::string valid = LevelJson::Write(small);
    using Edit = std::function<void(json&)>;
    const struct {
        Edit edit;
        std::string error;
    } cases[] = {
        {[](json& d) { d = json::array(); }, "document: expected an object"},
        {[](json& d) { d["comment"] = "hi"; }, "\"comment\": unknown key"},
        {[](json& d) { d.erase("scripts"); }, "\"scripts\": missing"},
        {[](json& d) { d["format"] = "tessel"; }, "format: expected \"tessel-level\""},
        {[](json& d) { d["version"] = 2; },
         "version: expected 1 (the only version this tesselc reads)"},
        {[](json& d) { d["version"] = "1"; },
         "version: expected 1 (the only version this tesselc reads)"},
        {[](json& d) { d["title"] = 5; }, "title: expected a text"},
        {[](json& d) { d["title"] = "a\u0100"; },
         "title: character 2 (U+0100) is not in windows-1252"},
        {[](json& d) { d["description"] = "\u20AC\U0001F600"; },
         "description: character 2 (U+1F600) is not in windows-1252"},
        {[](json& d) { d["strings"][3] = std::string("ab\0c", 4); },
         "strings[3]: character 3 is U+0000, which a level text cannot hold"},
        {[](json& d) { d["title"] = std::string(100, 'x'); },
         "title: 100 characters, but a level keeps at most 99"},
        {[](json& d) { d["scripts"][0] = std::string(2048, 'x'); },
         "scripts[0]: 2048 characters, but a level keeps at most 2047"},
        {[](json& d) { d["scripts"][15] = nullptr; }, "scripts[15]: expected a text"},
        {[](json& d) { d["scripts"] = "none"; }, "scripts: expected an array of 16 texts"},
        {[](json& d) { d["strings"].erase(0); }, "strings: expected 32 texts, found 31"},
        {[](json& d) {
             d["playersAllowed"] = {1, 0, 0};
         },
         "playersAllowed: expected 4 integers 0..255, found 3"},
        {[](json& d) { d["playersAllowed"][2] = 256; },
         "playersAllowed[2]: expected an integer 0..255"},
        {[](json& d) { d["width"] = -1; }, "width: expected an integer 0..16384"},
        {[](json& d) { d["width"] = 16385; }, "width: expected an integer 0..16384"},
        {[](json& d) { d["width"] = 2.0; }, "width: expected an integer 0..16384"},
        {[](json& d) { d["height"] = true; }, "height: expected an integer 0..16384"},
        {[](json& d) { d["width"] = 3; }, "background[0]: expected 3 cells, found 2"},
        {[](json& d) { d["background"].erase(1); }, "background: expected 2 rows, found 1"},
        {[](json& d) { d["background"] = "rows"; }, "background: expected an array of 2 rows"},
        {[](json& d) { d["foreground"][1] = {0}; }, "foreground[1]: expected 2 cells, found 1"},
        {[](json& d) { d["foreground"][0] = "ab"; }, "foreground[0]: expected an array of 2 cells"},
        {[](json& d) { d["background"][1][0] = -1; },
         "background[1][0]: expected an integer 0..255"},
        {[](json& d) { d["background"][0][1] = 1.5; },
         "background[0][1]: expected an integer 0..255"},
        {[](json& d) { d["foreground"][1][1] = 18446744073709551615u; },
         "foreground[1][1]: expected an integer 0..255"},
    };
    for (const auto& c : cases) {
        json document = json::parse(valid);
        c.edit(document);
        const LevelJson::ReadResult read = LevelJson::Read(document.dump());
        EXPECT_FALSE(read.level) << c.error;
        EXPECT_EQ(read.error, c.error);
    }
}

TEST(LevelJson, RefusesBrokenJsonSayingWhere) {
    const std::string valid = LevelJson::Write(Sized(1, 1));
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {valid + "x", "parse error at line 68, column 1"},
        {valid.substr(0, 40), "parse error at line 3, column 11"},
        {"{\"title\": \"a\", " + valid.substr(1), "\"title\": given twice"},
        {"{\"title\": \"\xC3\"}", "parse error at line 1, column 13"},
        {"", "parse error at line 1, column 1"},
    };
    for (const auto& c : cases) {
        const LevelJson::ReadResult read = LevelJson::Read(c.text);
        EXPECT_FALSE(read.level);
        EXPECT_EQ(read.error.rfind(c.error, 0), 0u) << read.error;
    }
}

// A few hundred bytes that declare the largest size but hold no cells are
// refused from their shape alone; the fuzz target of the JSON converter
// replays this document under a malloc limit that the cells of that size
// would break.
TEST(LevelJson, RefusesADeclaredSizeItsRowsDoNotHold) {
    json document = json::parse(LevelJson::Write(Sized(1, 1)));
    document["width"] = 16384;
    document["height"] = 16384;
    document["background"] = json::array({json::array(), json::array()});
    LevelJson::ReadResult read = LevelJson::Read(document.dump());
    EXPECT_FALSE(read.level);
    EXPECT_EQ(read.error, "background: expected 16384 rows, found 2");

    document["height"] = 2;
    read = LevelJson::Read(document.dump());
    EXPECT_EQ(read.error, "background[0]: expected 16384 cells, found 0");
}
