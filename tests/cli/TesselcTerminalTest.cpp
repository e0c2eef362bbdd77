// Level texts printed to a terminal have their control characters escaped;
// files and pipes get the bytes as they are.
#include "CliSupport.h"
#include "level/LevelFile.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using CliSupport::RunOnTerminal;
using CliSupport::RunResult;
using CliSupport::RunTesselc;

namespace {

constexpr const char* kTitle = "Red\x1B[31m\x9D"
                               "0;owned\x07\r";

class TesselcTerminal : public testing::Test {
protected:
    void SetUp() override {
        level = CliSupport::ValidLevel();
        level.title = kTitle;
        ASSERT_TRUE(LevelFile::Write(level, (folder / "title.gvl").string()));
    }
    LevelData level;
    TempFolder folder;
};

bool HasRawControl(const std::string& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\n' && byte != '\r' && byte != '\t') || byte == 0x7F)
            return true;
    }
    // The C1 controls in UTF-8, and as raw bytes.
    return text.find("\xC2\x9D") != std::string::npos || text.find('\x9D') != std::string::npos;
}

} // namespace

TEST_F(TesselcTerminal, ControlCharactersAreEscapedOnATerminal) {
    // 0x9D is U+009D in windows-1252, a C1 control.
    const std::string escaped = "Red\\u001B[31m\\u009D0;owned\\u0007\\u000D";
    ASSERT_EQ(RunTesselc(folder.path, {"export", "title.gvl"}).status, 0);
    const struct {
        std::vector<std::string> arguments;
        std::string shown; // a part of what the terminal shows
        std::string kept;  // a part of what a file gets
    } cases[] = {
        {{"info", "title.gvl"}, "Title: " + escaped + "\r\n", "Title: Red\x1B[31m\xC2\x9D"},
        {{"validate", "--log", "-", "title.gvl"}, "Validation of \"" + escaped + "\":\r\n", kTitle},
        // The source's comment has no controls but the C1 one; its string
        // literal escapes them.
        {{"export", "title.gvl", "-o", "-"}, "\\u009D0;owned", ReadAll(folder / "title.cpp")},
    };
    for (const auto& c : cases) {
        RunResult shown = RunOnTerminal(folder.path, c.arguments);
        EXPECT_EQ(shown.status, 0) << testing::PrintToString(c.arguments) << shown.err;
        EXPECT_NE(shown.out.find(c.shown), std::string::npos) << shown.out;
        EXPECT_FALSE(HasRawControl(shown.out)) << testing::PrintToString(c.arguments);

        // Into a file, the level's bytes are written as they are.
        RunResult kept = RunTesselc(folder.path, c.arguments);
        EXPECT_EQ(kept.status, 0);
        EXPECT_NE(kept.out.find(c.kept), std::string::npos) << testing::PrintToString(c.arguments);
    }

    // The JSON summary stays JSON with the same title.
    RunResult json = RunOnTerminal(folder.path, {"info", "--json", "title.gvl"});
    EXPECT_EQ(json.status, 0);
    EXPECT_FALSE(HasRawControl(json.out));
    EXPECT_EQ(nlohmann::json::parse(json.out)["title"], "Red\x1B[31m\xC2\x9D"
                                                        "0;owned\x07\r");

    // A level file is binary: it is not sent to a terminal at all.
    RunResult binary = RunOnTerminal(folder.path, {"convert", "title.gvl", "--to", "gvl"});
    EXPECT_EQ(binary.status, 2);
    EXPECT_EQ(binary.out, "");
    EXPECT_EQ(binary.err,
              "tesselc: standard output is a terminal; a level file is not written to it\n");
    RunResult document = RunOnTerminal(folder.path, {"convert", "title.gvl"});
    EXPECT_EQ(document.status, 0);
    EXPECT_FALSE(HasRawControl(document.out));
}
