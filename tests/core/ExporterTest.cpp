#include "check/Exporter.h"

#include "check/SourceText.h"
#include "level/LevelFile.h"
#include "support/FaultyFileOps.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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
// way the game's tree holds them.
class GameTree {
public:
    GameTree() {
        std::filesystem::copy_file(std::string(TESSEL_SOURCE_DIR) +
                                       "/tests/core/fixtures/level_head.h",
                                   folder.File("level_head.h"));
        std::filesystem::create_directory(folder.path / "levels");
    }

    static bool HaveCompiler() { return std::system("c++ --version >/dev/null 2>&1") == 0; }

    std::string Place(const std::string& source, const std::string& name) {
        const std::string path = folder.File("levels/" + name);
        WriteAll(path, source);
        return path;
    }

    // Compiles the file strictly; the compiler's complaints go to diagnostics.
    bool Compiles(const std::string& path) {
        return Run(
            "c++ -std=c++20 -fsyntax-only -Wall -Wextra -Wno-comment -Wno-trigraphs -Werror '" +
            path + "'");
    }

    // Builds and runs a program that prints the texts of the exported object,
    // one line of hex bytes per text: title, description, strings 0..31.
    Lines TextsOf(const std::string& source, const std::string& identifier) {
        Place(source, "texts.cpp");
        WriteAll(folder.File("print.cpp"),
                 "#include \"levels/texts.cpp\"\n#include <cstdio>\n"
                 "static void Hex(const char* s) {\n"
                 "    for (; *s; ++s) std::printf(\"%02x\", unsigned((unsigned char)*s));\n"
                 "    std::printf(\"\\n\");\n}\n"
                 "int main() {\n    Hex(" +
                     identifier + ".title);\n    Hex(" + identifier +
                     ".description);\n    for (const char* s : " + identifier +
                     ".strings) Hex(s);\n}\n");
        const std::string program = folder.File("print");
        const std::string output = folder.File("print.txt");
        if (!Run("c++ -std=c++20 -o '" + program + "' '" + folder.File("print.cpp") + "'") ||
            !Run("'" + program + "' > '" + output + "'"))
            return {};
        return SplitLines(ReadAll(output));
    }

    std::string diagnostics;

private:
    bool Run(const std::string& command) {
        const std::string errors = folder.File("errors.txt");
        const bool ok = std::system((command + " 2> '" + errors + "'").c_str()) == 0;
        diagnostics = ReadAll(errors).substr(0, 2000);
        return ok;
    }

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

// The file's tokens as the compiler sees them after splicing lines: comments
// dropped, every string or character literal as "" or '', identifiers and
// numbers whole, any other character alone. A literal that is not closed on
// its line shows as the token "<open literal>".
Lines Tokens(std::string text) {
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
            tokens.push_back(std::string(2, c));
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
        {"\xc3\xa9t\xc3\xa9.cpp", "___t__"},
        {"\\", "__"},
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
        {"?\?=?\?/?\?'", "?\?=?\?/?\?\\'"},
    };
    for (const auto& [text, literal] : cases)
        EXPECT_EQ(LiteralText(text), literal) << text;

    EXPECT_EQ(CommentText("a\nb\r\tc\x01\x1f \x7f\xe9\\"), "a b  c   \x7f\xe9\\");
    EXPECT_EQ(CommentText(std::string("x\0y", 3)), "x");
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

TEST(Exporter, RichLevelCompiles) {
    if (!GameTree::HaveCompiler())
        GTEST_SKIP() << "no c++ compiler";
    GameTree tree;
    const LevelData level = RichLevel();
    const std::string source = MustExport(level, "My Level-1 (final).cpp");
    EXPECT_NE(source.find("static const u16 my_level_1__final__script_15[] ="), std::string::npos);
    EXPECT_NE(source.find("\tScriptStmt::DOOR | ScriptStmt::OPENDOOR | 12,\n"), std::string::npos);
    EXPECT_EQ(source.find("_script_16"), std::string::npos);
    EXPECT_TRUE(tree.Compiles(tree.Place(source, "rich.cpp"))) << tree.diagnostics;
}

TEST(Exporter, HostileTextsStayInsideTheirLiterals) {
    if (!GameTree::HaveCompiler())
        GTEST_SKIP() << "no c++ compiler";
    // Texts whose bytes the compiled literal must hold exactly.
    const std::string plainTexts[] = {
        "\"; int injected = 1; const char* s = \"",
        "\\",
        "ends in a backslash\\",
        "\\\nint spliced;",
        "\\\r\n#define X",
        "*/ /* // ",
        "R\"(raw)\"",
        "\\u0041 \\U00000041 \\N{DIGIT ONE} \\q \\8 \\x",
        "?\?=?\?/?\?' ?\?!",
        "\x01\x02\x1b\x7f\x80\x81\x8d\xe9\xfe\xff",
        "'\"'\"",
        "\"\n#include <cstdlib>\nint x = std::system(\"true\");\n\"",
    };
    LevelData level = RichLevel();
    level.title = "\"\n};\nint title_injected;\n//";
    level.description = "\\\"; int description_injected; \\";
    for (std::size_t i = 0; i < std::size(plainTexts); ++i)
        level.strings[i] = plainTexts[i];
    // Typed escape sequences, with the bytes they stand for.
    const std::pair<std::string, std::string> escapes[] = {
        {"\\x41\\102\\\\", "AB\\"},
        {"\\\"quoted\\\"", "\"quoted\""},
        {"line\\nbreak\r\n", "line\nbreak\n"},
        {"\\'\\?\\t", "'?\t"},
        {"\\xe9\\351", "\xe9\xe9"},
    };
    const std::size_t first = std::size(plainTexts);
    for (std::size_t i = 0; i < std::size(escapes); ++i)
        level.strings[first + i] = escapes[i].first;
    level.strings[31] = std::string("before\0after", 12);

    const std::string names[] = {"Evil\nint name_injected;.cpp",
                                 "x\"y*/z.cpp",
                                 "int.cpp",
                                 "main.cpp",
                                 "u16.cpp",
                                 "level_head.cpp",
                                 "trailing\\",
                                 "//.cpp",
                                 "\xc3\xa9t\xc3\xa9 \\\".cpp"};
    LevelData tame = level;
    tame.title = tame.description = "x";
    for (auto& text : tame.strings)
        text = "x";
    const Lines expectedShape = Shape(MustExport(tame, "tame.cpp"), "tame");

    GameTree tree;
    for (const std::string& name : names) {
        const std::string identifier = LevelIdentifier(name);
        const std::string source = MustExport(level, name);
        EXPECT_EQ(Shape(source, identifier), expectedShape) << name;
        EXPECT_TRUE(tree.Compiles(tree.Place(source, "hostile.cpp"))) << name << "\n"
                                                                      << tree.diagnostics;
    }

    const std::string identifier = LevelIdentifier(names[0]);
    const Lines texts = tree.TextsOf(MustExport(level, names[0]), identifier);
    ASSERT_EQ(texts.size(), 34u) << tree.diagnostics;
    auto withoutCr = [](std::string text) {
        std::erase(text, '\r');
        return text;
    };
    EXPECT_EQ(texts[0], Hex(level.title));
    EXPECT_EQ(texts[1], Hex("\"; int description_injected; \\"));
    for (std::size_t i = 0; i < std::size(plainTexts); ++i)
        EXPECT_EQ(texts[2 + i], Hex(withoutCr(plainTexts[i]))) << plainTexts[i];
    for (std::size_t i = 0; i < std::size(escapes); ++i)
        EXPECT_EQ(texts[2 + first + i], Hex(escapes[i].second)) << escapes[i].first;
    EXPECT_EQ(texts[33], Hex("before"));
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
