#include "check/Exporter.h"

#include "check/SourceText.h"
#include "level/LevelFile.h"
#include "support/FaultyFileOps.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

Lines SplitLines(const std::string& text) {
    Lines lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "the last line lacks its line feed";
    return lines;
}

LevelData NewLevel() {
    LevelData level;
    level.ApplyNewLevel(NewLevelParameters{});
    return level;
}

void Put(LevelData& level, int x, int y, int background, int foreground) {
    level.background[x][y] = std::uint8_t(background);
    level.foreground[x][y] = std::uint8_t(foreground);
}

// Starts, bots, items, keys, doors, numbers, strings and scripts.
LevelData RichLevel() {
    LevelData level = NewLevel();
    level.title = "Rich Level";
    level.description = "Everything at least once";
    level.playersAllowed = {1, 1, 0, 0};
    Put(level, 1, 0, 0, 5);    // banana
    Put(level, 1, 1, 0, 1);    // player 1
    Put(level, 2, 1, 1, 2);    // player 2 on a floor line
    Put(level, 5, 5, 0, 16);   // ANTBOT facing up
    Put(level, 5, 6, 0, 22);   // BOMBBOT facing down
    Put(level, 6, 0, 1, 31);   // GUNBOT facing left
    Put(level, 7, 7, 0, 14);   // blue key item
    Put(level, 8, 8, 2, 12);   // red door
    Put(level, 8, 9, 2, 42);   // door number 11
    Put(level, 8, 10, 2, 0);   // plain door
    Put(level, 9, 0, 3, 43);   // wall number 12
    Put(level, 9, 1, 6, 46);   // switch number 15
    Put(level, 9, 2, 4, 32);   // wall top number 1
    Put(level, 9, 3, 5, 0);    // panel
    Put(level, 31, 31, 1, 40); // floor line number 9
    level.strings[0] = "Hello";
    level.strings[7] = "The yellow door opens.";
    level.strings[31] = "last";
    level.scripts[0] = "; yellow door\nhaveitem KEY_Y\nnot flagset 3\n#\ndoor open yellow\n"
                       "setflag 3\ntext 7\n#\nresponseis 2\n#\nendl win";
    level.scripts[2] = "; only a comment";
    level.scripts[14] = "#\r\nswitch up 14\r\nalarm on\r\n# continue\r\nnot alarm\r\n"
                        "responseis 255\r\n#\r\nminigame 7\r\nclearflag 2\r\nask 3\r\n"
                        "switch toggle 1\r\ndoor toggle 5\r\ndoor close Blue\r\nalarm off\r\n"
                        "endl lose\r\n";
    level.scripts[15] = "slot 15 is never exported";
    return level;
}

std::string MustExport(const LevelData& level, const std::string& bareFileName) {
    std::optional<std::string> source = ExportSource(level, bareFileName);
    EXPECT_TRUE(source.has_value()) << bareFileName;
    return source.value_or("");
}

// A folder with the test header in it and exported files one level down, the
// way the game's tree holds them. A program that includes exported files is
// built by each compiler at hand in every mode the game's build may use, and
// run.
class GameTree {
public:
    GameTree() {
        std::filesystem::copy_file(std::string(TESSEL_SOURCE_DIR) +
                                       "/tests/core/fixtures/level_head.h",
                                   folder.File("level_head.h"));
        std::filesystem::create_directory(folder.path / "levels");
    }

    // Of g++ and clang++, those installed.
    static const std::vector<std::string>& Compilers() {
        static const std::vector<std::string> found = [] {
            std::vector<std::string> names;
            for (std::string name : {"g++", "clang++"})
                if (std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0)
                    names.push_back(name);
            return names;
        }();
        return found;
    }

    // The compilers missing, for a test's skip message or note.
    static std::string Missing() {
        std::string missing;
        for (std::string name : {"g++", "clang++"})
            if (std::find(Compilers().begin(), Compilers().end(), name) == Compilers().end())
                missing += (missing.empty() ? "" : ", ") + name;
        return missing;
    }

    std::string Place(const std::string& source, const std::string& name) {
        const std::string path = folder.File("levels/" + name);
        WriteAll(path, source);
        return path;
    }

    struct Build {
        std::string mode;
        bool ok = false;
        std::string diagnostics;
        Lines output;
    };

    // Builds the program (which includes files placed in levels/) in C++11,
    // 14, 17 and 20, strict and GNU, with -Wall -Wextra -pedantic -Werror,
    // by every compiler at once, and runs each build.
    std::vector<Build> BuildEverywhere(const std::string& program) {
        const std::string source = folder.File("program.cpp");
        WriteAll(source, program);
        std::vector<Build> builds;
        std::string script;
        for (const std::string& compiler : Compilers()) {
            for (const char* dialect : {"c++", "gnu++"}) {
                for (const char* year : {"11", "14", "17", "20"}) {
                    const std::string stem = folder.File("build" + std::to_string(builds.size()));
                    builds.emplace_back();
                    builds.back().mode = compiler + " -std=" + dialect + year;
                    script += "(" + builds.back().mode + " -Wall -Wextra -pedantic -Werror -o '" +
                              stem + "' '" + source + "' 2>'" + stem + ".err' && '" + stem +
                              "' >'" + stem + ".out'; echo $? >'" + stem + ".status') &\n";
                }
            }
        }
        script += "wait\n";
        WriteAll(folder.File("build.sh"), script);
        EXPECT_EQ(std::system(("sh '" + folder.File("build.sh") + "'").c_str()), 0);
        for (std::size_t i = 0; i < builds.size(); ++i) {
            const std::string stem = folder.File("build" + std::to_string(i));
            builds[i].ok = ReadAll(stem + ".status") == "0\n";
            builds[i].diagnostics = ReadAll(stem + ".err").substr(0, 2000);
            if (builds[i].ok)
                builds[i].output = SplitLines(ReadAll(stem + ".out"));
        }
        return builds;
    }

private:
    TempFolder folder;
};

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// Replaces the nine trigraphs, as C++11 and C++14 compilers in their
// strict modes do before anything else.
std::string WithTrigraphsReplaced(std::string text) {
    static const std::string from = "=/'()!<>-";
    static const std::string to = "#\\^[]|{}~";
    for (std::size_t at = 0; (at = text.find("??", at)) != std::string::npos;) {
        const std::size_t which =
            at + 2 < text.size() ? from.find(text[at + 2]) : std::string::npos;
        if (which == std::string::npos) {
            ++at;
            continue;
        }
        text.replace(at, 3, 1, to[which]);
        ++at;
    }
    return text;
}

// The file's tokens as the compiler sees them after splicing lines: comments
// dropped, every string or character literal as "" or '' (or whole, when
// literals are kept), identifiers and numbers whole, any other character
// alone. A literal that is not closed on its line shows as the token
// "<open literal>".
Lines Tokens(std::string text, bool keepLiterals = false) {
    for (std::size_t at; (at = text.find("\\\n")) != std::string::npos;)
        text.erase(at, 2);
    Lines tokens;
    auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (text.compare(i, 2, "//") == 0) {
            i = std::min(text.find('\n', i), text.size());
        } else if (text.compare(i, 2, "/*") == 0) {
            const std::size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 2;
        } else if (c == '"' || c == '\'') {
            std::size_t j = i + 1;
            while (j < text.size() && text[j] != c && text[j] != '\n')
                j += text[j] == '\\' ? 2 : 1;
            if (j >= text.size() || text[j] != c) {
                tokens.push_back("<open literal>");
                break;
            }
            tokens.push_back(keepLiterals ? text.substr(i, j + 1 - i) : std::string(2, c));
            i = j + 1;
        } else if (isWord(c)) {
            std::size_t j = i;
            while (j < text.size() && isWord(text[j]))
                ++j;
            tokens.push_back(text.substr(i, j - i));
            i = j;
        } else {
            tokens.push_back(std::string(1, c));
            ++i;
        }
    }
    return tokens;
}

// Tokens with the level's own names replaced by placeholders.
Lines Shape(const std::string& source, const std::string& identifier) {
    Lines tokens = Tokens(source);
    // Trigraphs must change nothing either.
    if (Tokens(WithTrigraphsReplaced(source)) != tokens)
        tokens.push_back("<changed by trigraphs>");
    for (std::string& token : tokens) {
        if (token == identifier)
            token = "ID";
        else if (token.rfind(identifier + "_script_", 0) == 0)
            token = "ID" + token.substr(identifier.size());
    }
    return tokens;
}

} // namespace

TEST(Exporter, LevelIdentifiers) {
    const std::pair<const char*, const char*> cases[] = {
        {"Level 1.cpp", "level_1"},
        {"2nd.cpp", "_2nd"},
        {".cpp", "level"},
        {"", "level"},
        {"my.level.cpp", "my"},
        {"Tab-Level.cpp", "tab_level"},
        {"A\tB\nC\rD.cpp", "a_b_c_d"},
        {"_x.cpp", "_x"},
        {"noext", "noext"},
        {"(x).cpp", "__x_"},
        {"caf\xc3\xa9.cpp", "caf__"},
        {"\xc3\xa9t\xc3\xa9.cpp", "___t___"},
        {"\\", "___"},
        {"int.cpp", "int_"},
        {"INT.CPP", "int_"},
        {"int_.cpp", "int_"},
        {"and.cpp", "and_"},
        {"co_await.cpp", "co_await_"},
        {"char8_t.cpp", "char8_t_"},
        {"xor_eq.cpp", "xor_eq_"},
        {"main.cpp", "main_"},
        {"u16.cpp", "u16_"},
        {"Level_Head.cpp", "level_head_"},
        {"integer.cpp", "integer"},
        // Names of the standard library, and macros and keywords of the GNU
        // dialects.
        {"std.cpp", "std_"},
        {"stdio.cpp", "stdio"},
        {"Linux.cpp", "linux_"},
        {"unix.cpp", "unix_"},
        {"typeof.cpp", "typeof_"},
        {"i386.cpp", "i386_"},
        {"i386x.cpp", "i386x"},
        // The compiler's own names start with two underscores; a name that
        // does ends in exactly one, which none of them does.
        {"__linux.cpp", "__linux_"},
        {"__x86_64__.cpp", "__x86_64___"},
        {"__amd64_.cpp", "__amd64_"},
        {"__.cpp", "___"},
        {"_linux.cpp", "_linux"},
    };
    for (const auto& [name, identifier] : cases)
        EXPECT_EQ(LevelIdentifier(name), identifier) << name;
}

TEST(Exporter, TextEscapes) {
    const std::pair<std::string, std::string> cases[] = {
        {"\"hi\"\r\n", "\\\"hi\\\"\\n"},
        {"it's", "it\\'s"},
        {"a\rb", "ab"},
        {"tab\there", "tab\there"},
        // Typed escape sequences pass through whole.
        {"\\n\\t\\r\\a\\b\\f\\v\\?\\\\\\'\\\"", "\\n\\t\\r\\a\\b\\f\\v\\?\\\\\\'\\\""},
        {"\\0\\101\\7", "\\0\\101\\7"},
        {"\\x41\\xfF", "\\x41\\xfF"},
        // Any other backslash is doubled.
        {"\\", "\\\\"},
        {"end\\", "end\\\\"},
        {"\\q\\8\\xg\\x\\u0041\\N{X}", "\\\\q\\\\8\\\\xg\\\\x\\\\u0041\\\\N{X}"},
        {"\\\n", "\\\\\\n"},
        {"\\\r\n", "\\\\\\n"},
        {"\\\\\"", "\\\\\\\""},
        // Bytes outside printable ASCII become octal escapes.
        {"\x01\x1f\x7f\x80\xe9\xff", "\\001\\037\\177\\200\\351\\377"},
        {"\xe9"
         "7",
         "\\3517"},
        {std::string("cut\0here", 8), "cut"},
        // A "?" that would end a trigraph is written "\?".
        {"?\?=?\?/?\?'", "?\\?=?\\?/?\?\\'"},
        {"?\?(?\?)?\?!?\?<?\?>?\?-", "?\\?(?\\?)?\\?!?\\?<?\\?>?\\?-"},
        {"??\?=", "??\\?="},
        {"\\?\?=", "\\?\\?="},
        {"?\?a ?? ?", "?\?a ?? ?"},
        // Numeric escapes stand for one byte as typed; a digit after one
        // that the compiler would read into it is written in octal.
        {"\\x41Bad", "\\x41\\102ad"},
        {"\\x041", "\\x04\\061"},
        {"\\3777", "\\3777"},
        {"\\377", "\\377"},
        // Three octal digits above 0377 are no byte: the backslash is doubled.
        {"\\400", "\\\\400"},
        {"\\777", "\\\\777"},
        {"\\47\\777", "\\47\\\\777"},
        // Carriage returns go first, then the escapes are read.
        {"\\\r1", "\\1"},
        {"\\x4\r1", "\\x41"},
        {"\\1\r\n2", "\\1\\n2"},
        {"\\1\r2\\18", "\\12\\18"},
        {"\\\r\r\\", "\\\\"},
        {"\\0", "\\0"},
    };
    for (const auto& [text, literal] : cases)
        EXPECT_EQ(LiteralText(text), literal) << text;

    EXPECT_EQ(CommentText("a\nb\r\tc\x01\x1f \x7f\xe9\\x"), "a b  c   \x7f\xe9\\x");
    // Nothing at the end continues the comment onto the next line.
    EXPECT_EQ(CommentText("trailing\\"), "trailing ");
    EXPECT_EQ(CommentText("trailing\\ \t"), "trailing   ");
    EXPECT_EQ(CommentText("end?\?/"), "end?? ");
    EXPECT_EQ(CommentText("a/b"), "a/b");
    EXPECT_EQ(CommentText(std::string("x\0y", 3)), "x");
    // Before a closing quote the text stays as typed.
    EXPECT_EQ(CommentText("trailing\\", CommentEnd::Quote), "trailing\\");
    EXPECT_EQ(CommentText("end?\?/\n", CommentEnd::Quote), "end?\?/ ");
}

TEST(Exporter, FileLayout) {
    LevelData level = NewLevel();
    level.title = "\"hi\"\r\n";
    level.description = "D";
    level.strings[1] = "\"hi\"\r\n";
    level.playersAllowed = {1, 0, 1, 0};
    Put(level, 1, 0, 0, 5);
    Put(level, 3, 4, 1, 2);
    Put(level, 0, 9, 0, 1);
    Put(level, 4, 2, 0, 22);
    Put(level, 2, 7, 0, 16);
    Put(level, 2, 3, 1, 31);
    level.scripts[2] = "; only a comment";
    level.scripts[15] = "#";

    const Lines lines = SplitLines(MustExport(level, "Level 1.cpp"));
    const Lines head{"//",
                     "// Level 1.cpp",
                     "//",
                     "// Level definition for \"\"hi\"  \"",
                     "//",
                     "// Generated by Tessel",
                     "//",
                     "",
                     "#include \"../level_head.h\"",
                     "",
                     "extern const level_head level_1;",
                     "",
                     "static const u16 level_1_script_3[] =",
                     "{",
                     "\tScriptCond::NILL,",
                     "\tScriptStmt::NILL,",
                     "};",
                     "",
                     "const level_head level_1 =",
                     "{",
                     "\t0x0005,",
                     "\t{",
                     "\t\t{ 0, 9 },",
                     "\t\t{ 3, 4 },",
                     "\t\t{ 0, 0 },",
                     "\t\t{ 0, 0 },",
                     "\t},",
                     "\t{"};
    ASSERT_GE(lines.size(), head.size());
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + std::ptrdiff_t(head.size())), head);

    // Bots in column order, then the free slots.
    std::size_t at = head.size();
    const Lines firstBots{
        "\t\t{", "\t\t\t{ 2, 3 },", "\t\t\tBotStart::FACE_LEFT, BotStart::GUNBOT",  "\t\t},",
        "\t\t{", "\t\t\t{ 2, 7 },", "\t\t\tBotStart::FACE_UP, BotStart::ANTBOT",    "\t\t},",
        "\t\t{", "\t\t\t{ 4, 2 },", "\t\t\tBotStart::FACE_DOWN, BotStart::BOMBBOT", "\t\t},"};
    EXPECT_EQ(Lines(lines.begin() + std::ptrdiff_t(at), lines.begin() + std::ptrdiff_t(at + 12)),
              firstBots);
    at += 12;
    for (int slot = 3; slot < 32; ++slot, at += 4) {
        EXPECT_EQ(lines[at + 1], "\t\t\t{ 0, 0 },") << slot;
        EXPECT_EQ(lines[at + 2], "\t\t\tBotStart::FACE_UP, BotStart::INVALID") << slot;
    }
    EXPECT_EQ(lines[at++], "\t},");
    EXPECT_EQ(lines[at++], "\t\"\\\"hi\\\"\\n\",");
    EXPECT_EQ(lines[at++], "\t\"D\",");
    EXPECT_EQ(lines[at++], "\t{");
    EXPECT_EQ(lines[at], "\t\t\"\",");
    EXPECT_EQ(lines[at + 1], "\t\t\"\\\"hi\\\"\\n\",");
    at += 32;
    EXPECT_EQ(lines[at++], "\t},");
    EXPECT_EQ(lines[at++], "\t{");
    EXPECT_EQ(lines[at++], "\t\t0, 0, level_1_script_3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ");
    EXPECT_EQ(lines[at++], "\t},");
    EXPECT_EQ(lines[at++], "\t{");
    EXPECT_EQ(lines[at].rfind("\t\tMapElem::FLOOR | 0, MapElem::ITEM | MapElem::BANANA, "
                              "MapElem::FLOOR | 0, ",
                              0),
              0u);
    for (int y = 0; y < 32; ++y) {
        const std::string& row = lines[at + std::size_t(y)];
        EXPECT_EQ(row.substr(row.size() - 2), ", ") << y;
        std::size_t cells = 0;
        for (std::size_t p = 0; (p = row.find(", ", p)) != std::string::npos; p += 2)
            ++cells;
        EXPECT_EQ(cells, 32u) << y;
    }
    at += 32;
    EXPECT_EQ(Lines(lines.begin() + std::ptrdiff_t(at), lines.end()), (Lines{"\t}", "};"}));
}

// The title's comment line ends in a double quote, so the title is quoted
// as typed; only the line that ends in the file name loses a final "\\".
TEST(Exporter, CommentLinesKeepTheTitleAsTyped) {
    LevelData level = NewLevel();
    for (const std::string title : {"ends in\\", "ends in?\?/"}) {
        level.title = title;
        const Lines lines = SplitLines(MustExport(level, "name\\"));
        EXPECT_EQ(lines[1], "// name ");
        EXPECT_EQ(lines[3], "// Level definition for \"" + title + "\"");
    }
}

TEST(Exporter, EmptyScriptsWriteNoArrays) {
    LevelData level = NewLevel();
    level.scripts[15] = "; not exported";
    const Lines lines = SplitLines(MustExport(level, "plain.cpp"));
    ASSERT_GT(lines.size(), 14u);
    EXPECT_EQ(lines[10], "extern const level_head plain;");
    EXPECT_EQ(lines[11], "");
    EXPECT_EQ(lines[12], "const level_head plain =");
    EXPECT_EQ(lines[13], "{");
    EXPECT_EQ(lines[14], "\t0x0001,");
    const std::string zeros = "\t\t0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ";
    EXPECT_NE(std::find(lines.begin(), lines.end(), zeros), lines.end());
}

TEST(Exporter, ScriptArraysOfTheRichLevel) {
    const std::string source = MustExport(RichLevel(), "My Level-1 (final).cpp");
    EXPECT_NE(source.find("static const u16 my_level_1__final__script_15[] ="), std::string::npos);
    EXPECT_NE(source.find("\tScriptStmt::DOOR | ScriptStmt::OPENDOOR | 12,\n"), std::string::npos);
    EXPECT_EQ(source.find("_script_16"), std::string::npos);
}

namespace {

// Texts whose bytes the compiled literal must hold exactly, line breaks
// aside (CR LF becomes LF).
const std::string kPlainTexts[] = {
    "\"; int injected = 1; const char* s = \"",
    "\\",
    "ends in a backslash\\",
    "\\\nint spliced;",
    "\\\r\n#define X",
    "*/ /* // ",
    "R\"(raw)\"",
    "\\u0041 \\U00000041 \\N{DIGIT ONE} \\q \\8 \\x \\e \\",
    "?\?=?\?/?\?' ?\?! ?\?( ?\?) ?\?< ?\?> ?\?- ??? ?\?\\",
    "?\?/\n?\?/",
    "\x01\x02\x1b\x7f\x80\x81\x8d\xe9\xfe\xff",
    "'\"'\"",
    "\"\n#include <cstdlib>\nint x = std::system(\"true\");\n\"",
};

// Typed escape sequences, with the bytes they stand for: an escape stands
// for one byte; what follows it is never read into it.
const std::pair<std::string, std::string> kTypedEscapes[] = {
    {"\\x41\\102\\\\", "AB\\"},
    {"\\\"quoted\\\"", "\"quoted\""},
    {"line\\nbreak\r\n", "line\nbreak\n"},
    {"\\'\\?\\t\\a\\b\\f\\v\\r", "'?\t\a\b\f\v\r"},
    {"\\xe9\\351\\xfF", "\xe9\xe9\xff"},
    {"\\x41Bad", "ABad"},
    {"\\x041", "\x04"
               "1"},
    {"\\400\\777", "\\400\\777"},
    {"\\3777\\7\\78", "\xff"
                      "7\a\a"
                      "8"},
    {"\\x4\r1\\1\r2\\x4\xe9\\\r1", "A\n\x04\xe9\x01"},
    {"\\?\?=\\?\\?/", "?\?=?\?/"},
    {"\\0 ends the game's text", std::string("\0 ends the game's text", 22)},
};

// Bare file names, each giving a different object name.
const std::string kHostileNames[] = {
    "Evil\nint name_injected;.cpp",
    "x\"y*/z.cpp",
    "int.cpp",
    "main.cpp",
    "u16.cpp",
    "level_head.cpp",
    "trailing\\",
    "//.cpp",
    "\xc3\xa9t\xc3\xa9 \\\".cpp",
    "std.cpp",
    "linux.cpp",
    "Unix.cpp",
    "typeof.cpp",
    "i386.cpp",
    "__linux.cpp",
    "__amd64_.cpp",
    "__x86_64__.cpp",
    "end?\?/",
    "rich.cpp",
};

LevelData HostileLevel() {
    LevelData level = RichLevel();
    level.title = "\"\n};\nint title_injected;\n// ?\?/";
    level.description = "\\\"; int description_injected; \\";
    std::size_t slot = 0;
    for (const std::string& text : kPlainTexts)
        level.strings[slot++] = text;
    for (const auto& escape : kTypedEscapes)
        level.strings[slot++] = escape.first;
    level.strings[31] = std::string("before\0after", 12);
    return level;
}

// The bytes each text of HostileLevel must compile to: title, description,
// strings 0..31.
std::vector<std::string> HostileBytes() {
    auto withoutCr = [](std::string text) {
        std::erase(text, '\r');
        return text;
    };
    const LevelData level = HostileLevel();
    std::vector<std::string> bytes{level.title, "\"; int description_injected; \\"};
    for (const std::string& text : kPlainTexts)
        bytes.push_back(withoutCr(text));
    for (const auto& escape : kTypedEscapes)
        bytes.push_back(escape.second);
    bytes.resize(33);
    bytes.push_back("before");
    return bytes;
}

} // namespace

// Whatever a text or a file name holds, the export has the shape of a tame
// one: no text leaves its literal, no name leaves its declaration.
TEST(Exporter, HostileTextsAndNamesKeepTheShapeOfTheFile) {
    const LevelData level = HostileLevel();
    LevelData tame = level;
    tame.title = tame.description = "x";
    for (auto& text : tame.strings)
        text = "x";
    const Lines expectedShape = Shape(MustExport(tame, "tame.cpp"), "tame");
    for (const std::string& name : kHostileNames)
        EXPECT_EQ(Shape(MustExport(level, name), LevelIdentifier(name)), expectedShape) << name;
}

// Every hostile export in one translation unit, built by g++ and clang++ in
// every standard and dialect with warnings as errors; each build's program
// prints the bytes of every text as compiled, which must be the level's.
TEST(Exporter, HostileExportsCompileInEveryModeAndHoldTheTypedBytes) {
    if (GameTree::Compilers().empty())
        GTEST_SKIP() << "neither g++ nor clang++ is installed";
    if (!GameTree::Missing().empty())
        std::cout << "[   NOTE   ] not installed, not tried: " << GameTree::Missing() << "\n";
    GameTree tree;
    const LevelData level = HostileLevel();
    std::string all;
    for (const std::string& name : kHostileNames)
        all += MustExport(name == "rich.cpp" ? RichLevel() : level, name);
    tree.Place(all, "all.cpp");

    // The literals of the first export (its include aside), each compiled
    // into an array of its own so that bytes after a 00 count too, and
    // compared with the field of the object it initializes.
    const std::string identifier = LevelIdentifier(kHostileNames[0]);
    Lines literals = Tokens(MustExport(level, kHostileNames[0]), true);
    std::erase_if(literals, [](const std::string& token) { return token[0] != '"'; });
    ASSERT_EQ(literals.size(), 35u);
    std::string program = "#include \"levels/all.cpp\"\n#include <cstdio>\n#include <cstring>\n";
    for (std::size_t i = 1; i < literals.size(); ++i)
        program += "static const char text" + std::to_string(i) + "[] = " + literals[i] + ";\n";
    program +=
        "static void Print(const char* field, const char* text, std::size_t size) {\n"
        "    for (std::size_t i = 0; i < size; ++i)\n"
        "        std::printf(\"%02x\", unsigned(static_cast<unsigned char>(text[i])));\n"
        "    std::printf(std::strcmp(field, text) == 0 ? \"\\n\" : \" (field differs)\\n\");\n"
        "}\n"
        "int main() {\n";
    for (std::size_t i = 1; i < literals.size(); ++i) {
        const std::string field = i == 1   ? identifier + ".title"
                                  : i == 2 ? identifier + ".description"
                                           : identifier + ".strings[" + std::to_string(i - 3) + "]";
        const std::string text = "text" + std::to_string(i);
        program += "    Print(" + field + ", " + text + ", sizeof " + text + " - 1);\n";
    }
    program += "}\n";

    Lines expected;
    for (const std::string& bytes : HostileBytes())
        expected.push_back(Hex(bytes));
    for (const GameTree::Build& build : tree.BuildEverywhere(program)) {
        EXPECT_TRUE(build.ok) << build.mode << "\n" << build.diagnostics;
        if (!build.ok)
            continue;
        ASSERT_EQ(build.output.size(), expected.size()) << build.mode;
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(build.output[i], expected[i]) << build.mode << ", text " << i;
    }
}

TEST(Exporter, WritesTheFile) {
    TempFolder folder;
    const std::string path = folder.File("level.cpp");
    WriteAll(path, "older export");
    const LevelData level = RichLevel();
    ASSERT_TRUE(ExportLevel(level, path, "level.cpp"));
    EXPECT_EQ(ReadAll(path), MustExport(level, "level.cpp"));
    EXPECT_EQ(folder.Entries(), (Lines{"level.cpp"}));
}

TEST(Exporter, FailedWriteKeepsTheOldFile) {
    TempFolder folder;
    const std::string path = folder.File("level.cpp");
    const std::string old = "// the export of yesterday\n";
    const LevelData level = RichLevel();
    const std::size_t size = MustExport(level, "level.cpp").size();

    std::vector<FaultyFileOps> faults(8);
    const long cuts[] = {0, 1, 100, long(size / 2), long(size - 1)};
    for (std::size_t i = 0; i < std::size(cuts); ++i)
        faults[i].failWriteAfter = cuts[i];
    faults[5].failFlush = true;
    faults[6].failClose = true;
    faults[7].failRename = true;
    for (FaultyFileOps& ops : faults) {
        WriteAll(path, old);
        EXPECT_FALSE(ExportLevel(level, path, "level.cpp", ops)) << ops.failWriteAfter;
        EXPECT_EQ(ReadAll(path), old);
        EXPECT_EQ(folder.Entries(), (Lines{"level.cpp"}));
    }

    EXPECT_FALSE(ExportLevel(level, folder.File("missing/level.cpp"), "level.cpp"));
    EXPECT_EQ(folder.Entries(), (Lines{"level.cpp"}));
}

TEST(Exporter, LevelThatFailsValidationWritesNothing) {
    TempFolder folder;
    const std::string path = folder.File("level.cpp");
    const std::string old = "// older\n";

    LevelData badScript = RichLevel();
    badScript.scripts[9] = "#\nsetflag 40";
    LevelData badCell = RichLevel();
    Put(badCell, 4, 4, 9, 0);
    for (const LevelData* level : {&badScript, &badCell}) {
        EXPECT_FALSE(ExportSource(*level, "level.cpp").has_value());
        EXPECT_FALSE(ExportLevel(*level, folder.File("new.cpp"), "new.cpp"));
        WriteAll(path, old);
        EXPECT_FALSE(ExportLevel(*level, path, "level.cpp"));
        EXPECT_EQ(ReadAll(path), old);
        EXPECT_EQ(folder.Entries(), (Lines{"level.cpp"}));
    }
}
