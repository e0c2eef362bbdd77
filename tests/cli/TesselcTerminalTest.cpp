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
                               "0;owned\x07\r\x7F";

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
    const std::string escaped = "Red\\u001B[31m\\u009D0;owned\\u0007\\u000D\\u007F";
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
                                                        "0;owned\x07\r\x7F");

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

namespace {

// Whether a terminal receives only what it shows as text: well-formed UTF-8
// (ASCII alone when asciiOnly), and no control but line ends and tabs.
bool OnlyText(const std::string& text, bool asciiOnly) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && byte != '\n' && byte != '\r' && byte != '\t') || byte == 0x7F)
            return false;
        if (byte < 0x80)
            continue;
        if (asciiOnly)
            return false;
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        if (byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)
            return false; // a C1 control
        i += length - 1;
    }
    return true;
}

} // namespace

// A UTF-8 terminal shows the level's characters; another shows ASCII, with
// every other character as its escape.
TEST_F(TesselcTerminal, CharactersAreShownAsTheLocaleAllows) {
    level.title = "Caf\xE9 \x80\x7F\x85";
    ASSERT_TRUE(LevelFile::Write(level, (folder / "cafe.gvl").string()));
    const struct {
        std::string locale;
        std::string title; // as the terminal receives it
    } cases[] = {
        {"C.UTF-8", "Caf\xC3\xA9 \xE2\x82\xAC\\u007F\xE2\x80\xA6"},
        {"C", "Caf\\u00E9 \\u20AC\\u007F\\u2026"},
        {"POSIX", "Caf\\u00E9 \\u20AC\\u007F\\u2026"},
    };
    for (const auto& c : cases) {
        CliSupport::TerminalOptions options;
        options.locale = c.locale;
        const bool ascii = c.locale != "C.UTF-8";
        RunResult info = RunOnTerminal(folder.path, {"info", "cafe.gvl"}, options);
        EXPECT_EQ(info.status, 0) << c.locale << info.err;
        EXPECT_NE(info.out.find("Title: " + c.title + "\r\n"), std::string::npos)
            << c.locale << "\n"
            << info.out;
        EXPECT_TRUE(OnlyText(info.out, ascii)) << c.locale;

        RunResult json = RunOnTerminal(folder.path, {"info", "--json", "cafe.gvl"}, options);
        EXPECT_EQ(json.status, 0) << c.locale;
        EXPECT_TRUE(OnlyText(json.out, ascii)) << c.locale;
        EXPECT_EQ(nlohmann::json::parse(json.out)["title"],
                  "Caf\xC3\xA9 \xE2\x82\xAC\x7F\xE2\x80\xA6")
            << c.locale;

        RunResult report =
            RunOnTerminal(folder.path, {"validate", "--log", "-", "cafe.gvl"}, options);
        EXPECT_NE(report.out.find("Validation of \"" + c.title + "\":\r\n"), std::string::npos)
            << c.locale << "\n"
            << report.out;
    }
}

// File names and the bytes of a document reach standard error and the
// report's headings escaped; in a pipe, a name's line feed still cannot
// split its message.
TEST_F(TesselcTerminal, NamesAndEchoedBytesAreEscaped) {
    const std::string hostile = "a\x1B]0;owned\x07\nb\x9B"
                                "2J";
    const std::string shown = "a\\u001B]0;owned\\u0007\\u000Ab\\x9B2J";
    ASSERT_TRUE(LevelFile::Write(level, (folder / (hostile + ".gvl")).string()));
    WriteAll((folder / "bad.json").string(), "{\"title\": \"ok\xFF\x1B[2J\"}");

    CliSupport::TerminalOptions options;
    options.errorsToo = true;
    RunResult missing = RunOnTerminal(folder.path, {"info", hostile + ".json"}, options);
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.out.find("tesselc: " + shown + ".json: There was an error loading"),
              std::string::npos)
        << missing.out;
    EXPECT_TRUE(OnlyText(missing.out, false)) << missing.out;

    RunResult headings =
        RunOnTerminal(folder.path, {"validate", hostile + ".gvl", hostile + ".gvl"}, options);
    EXPECT_NE(headings.out.find("==> " + shown + ".gvl <==\r\n"), std::string::npos)
        << headings.out;
    EXPECT_TRUE(OnlyText(headings.out, false)) << headings.out;

    RunResult parse = RunOnTerminal(folder.path, {"info", "bad.json"}, options);
    EXPECT_EQ(parse.status, 2);
    EXPECT_NE(parse.out.find("\\xFF"), std::string::npos) << parse.out;
    EXPECT_TRUE(OnlyText(parse.out, false)) << parse.out;

    // Into a file, each message is still one line.
    RunResult piped = RunTesselc(folder.path, {"validate", hostile + ".json", "nothing.gvl"});
    EXPECT_EQ(piped.status, 2);
    EXPECT_EQ(std::count(piped.err.begin(), piped.err.end(), '\n'), 2) << piped.err;
    EXPECT_NE(piped.err.find("tesselc: a\\u001B]0;owned\\u0007\\u000Ab\x9B"
                             "2J.json: "),
              std::string::npos)
        << piped.err;
}

// A level whose name must be escaped gets every one of its many error lines
// escaped, each as the line of a plainly named copy, into a pipe and onto a
// terminal, in the same order.
TEST_F(TesselcTerminal, EveryReportLineOfANameToEscapeIsEscaped) {
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 32; ++y)
            level.background[x][y] = std::uint8_t(200 + (x + y) % 3 * 20);
    const std::string hostile = "bad\x1B[2J\x7F";
    const std::string shown = "bad\\u001B[2J\\u007F";
    ASSERT_TRUE(LevelFile::Write(level, (folder / (hostile + ".gvl")).string()));
    ASSERT_TRUE(LevelFile::Write(level, (folder / "plain.gvl").string()));

    const RunResult plain = RunTesselc(folder.path, {"validate", "-q", "plain.gvl"});
    EXPECT_EQ(plain.status, 1);
    ASSERT_GT(std::count(plain.err.begin(), plain.err.end(), '\n'), 1024);
    std::string expected;
    for (std::size_t at = 0; at < plain.err.size();) {
        const std::size_t end = plain.err.find('\n', at) + 1;
        std::string line = plain.err.substr(at, end - at);
        const std::size_t name = line.find("plain.gvl");
        ASSERT_NE(name, std::string::npos) << line;
        expected += line.replace(name, 5, shown);
        at = end;
    }
    const RunResult piped = RunTesselc(folder.path, {"validate", "-q", hostile + ".gvl"});
    EXPECT_EQ(piped.status, 1);
    EXPECT_TRUE(piped.err == expected) << piped.err.substr(0, 300);

    CliSupport::TerminalOptions options;
    options.errorsToo = true;
    const RunResult shownOnTerminal =
        RunOnTerminal(folder.path, {"validate", "-q", hostile + ".gvl"}, options);
    std::string onTerminal;
    for (const char c : expected) {
        if (c == '\n')
            onTerminal += '\r';
        onTerminal += c;
    }
    EXPECT_TRUE(shownOnTerminal.out == onTerminal) << shownOnTerminal.out.substr(0, 300);
}
