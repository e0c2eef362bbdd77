/*
 * Checks the conversion between a level and its JSON document in both directions, and the messages
 * that refuse a faulty document. The round trips take levels through LevelFile and LevelJson and
 * compare the resulting bytes. The refusal tests mostly start from a document that
 * LevelJson::Write made, break it at a chosen place and compare the text in the result's error.
 * The last two tests run the reader under a memory limit and compare what it reports back.
 */
#include "LevelJson.h"
#include "../core/support/ChildProcess.h"
#include "CliSupport.h"
#include "level/LevelFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <sys/mman.h>

using nlohmann::json;

namespace {

// The span points into the string and copies nothing, so the string must outlive it. A temporary
// passed within one expression, as in Parse(Bytes(Serialize(level))), lives until Parse has
// returned.
std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Sets nothing but the layers, so the texts keep their defaults and the tests can count on cells
// of 0.
LevelData Sized(int width, int height) {
    LevelData level;
    level.AllocateLayers(width, height);
    return level;
}

// The sizes with a zero side matter because rows alone cannot tell them apart: 5 x 0 and 0 x 0
// both have no rows, while 0 x 5 has five empty ones. Width and height must therefore survive on
// their own.
std::vector<LevelData> RoundTripLevels() {
    std::vector<LevelData> levels{CliSupport::AwkwardLevel(), CliSupport::ValidLevel(), Sized(0, 5),
                                  Sized(5, 0), Sized(0, 0)};
    return levels;
}

} // namespace

// The comparison is between serialized files, not fields, so a difference in anything the level
// file stores shows up without a list of fields here.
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

// Starts from the document instead of the file: a value that the level file could not hold as the
// document gives it would change the second document.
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

// The layers are indexed [x][y], but the document lists rows, so this pins down the transposition.
// A cell holds 10 * x + y: row 0 reads 0, 10, 20 and row 1 reads 1, 11, 21.
TEST(LevelJson, RowsHoldCellsLeftToRightOneRowPerLine) {
    LevelData level = Sized(3, 2);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
            level.background[x][y] = std::uint8_t(10 * x + y);
    // Column 2 of row 1, so the 255 must come last in the second row of the foreground.
    level.foreground[2][1] = 255;
    // In windows-1252 the byte 80 is the euro sign, U+20AC, which is written as itself. The byte
    // 9D has no printable character and becomes the control U+009D, which is written as an escape.
    level.title = "\x80\x9D";
    const std::string document = LevelJson::Write(level);
    EXPECT_NE(document.find("\n  \"background\": [\n    [0, 10, 20],\n    [1, 11, 21]\n  ],\n"),
              std::string::npos)
        << document;
    EXPECT_NE(document.find("\n    [0, 0, 255]\n"), std::string::npos) << document;
    // Texts are windows-1252 decoded; invisible controls are escaped.
    EXPECT_NE(document.find("\"title\": \"\u20AC\\u009d\",\n"), std::string::npos) << document;
    // The parsed document is indexed [row][column], the reverse of the level: row 1, column 2 is
    // 10 * 2 + 1 = 21.
    EXPECT_EQ(json::parse(document)["background"][1][2], 21);
}

// Parsing into json and dumping again gives the other layout: the library keeps object keys sorted
// by name, and dump() without an indent puts everything on one line.
TEST(LevelJson, AcceptsAnyLayoutAndKeyOrder) {
    const LevelData level = CliSupport::AwkwardLevel();
    json document = json::parse(LevelJson::Write(level));
    const LevelJson::ReadResult read = LevelJson::Read(document.dump());
    ASSERT_TRUE(read.level) << read.error;
    EXPECT_EQ(LevelFile::Serialize(*read.level), LevelFile::Serialize(level));
}

// Each case makes one edit to a valid 2 x 2 document and expects the exact message. Positions
// inside a text count characters from 1, not bytes: in the description the euro sign takes three
// bytes, yet the character after it is number 2. Indexes of arrays count from 0.
TEST(LevelJson, RefusesDocumentsNotOfTheForm) {
    LevelData small = Sized(2, 2);
    const std::string valid = LevelJson::Write(small);
    using Edit = std::function<void(json&)>;
    // Several values are chosen to slip through a careless conversion: 2.0 is whole but not an
    // integer, true could pass for 1, and 18446744073709551615 would become 255 if it were cut
    // down to a byte. A width of 3 is valid in itself, so that fault shows up at the first row,
    // which still has 2 cells.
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
         "title: more than 99 characters, but a level keeps at most 99"},
        {[](json& d) { d["scripts"][0] = std::string(2048, 'x'); },
         "scripts[0]: more than 2047 characters, but a level keeps at most 2047"},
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
        // Parsed anew for each case, so that no edit carries over into the next one.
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
        // Compares the beginning only, because the parser's own explanation follows the position.
        EXPECT_EQ(read.error.rfind(c.error, 0), 0u) << read.error;
    }
}

// A few hundred bytes that declare the largest size but hold no cells are
// refused from their shape alone; the fuzz target of the JSON converter
// replays this document under a malloc limit that the cells of that size
// would break.
TEST(LevelJson, RefusesADeclaredSizeItsRowsDoNotHold) {
    // At 16384 x 16384 one layer would have 268435456 cells, while this document brings two empty
    // rows.
    json document = json::parse(LevelJson::Write(Sized(1, 1)));
    document["width"] = 16384;
    document["height"] = 16384;
    document["background"] = json::array({json::array(), json::array()});
    LevelJson::ReadResult read = LevelJson::Read(document.dump());
    EXPECT_FALSE(read.level);
    EXPECT_EQ(read.error, "background: expected 16384 rows, found 2");

    // Now the number of rows agrees, so the check goes on to the first row and finds it empty.
    document["height"] = 2;
    read = LevelJson::Read(document.dump());
    EXPECT_EQ(read.error, "background[0]: expected 16384 cells, found 0");
}

// A 00 byte ends nothing: the parser would take it for the end of the input,
// so what follows it, even only the byte itself, is refused.
TEST(LevelJson, RefusesAnythingAfterTheDocumentA00ByteIncluded) {
    const std::string valid = LevelJson::Write(Sized(1, 1));
    // Built from a count, since a literal "\0" would be taken as an empty string.
    const std::string nul(1, '\0');
    const std::string inside = valid.substr(0, valid.size() - 2) + nul + "}\n";
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {valid + nul, "parse error at line 68, column 1: syntax error while parsing value - "
                      "unexpected 00 byte; expected end of input"},
        {valid + nul + "{\"more\": 1}",
         "parse error at line 68, column 1: syntax error while "
         "parsing value - unexpected 00 byte; expected end of input"},
        {valid + "  " + nul, "parse error at line 68, column 3: syntax error while parsing value - "
                             "unexpected 00 byte; expected end of input"},
        {inside, "parse error at line 67, column 1: syntax error while parsing object - "
                 "unexpected 00 byte; expected '}'"},
        {"{\"title\": \"a" + nul + "\"}", "parse error at line 1, column 13: syntax error while "
                                          "parsing value - invalid string: control character "
                                          "U+0000 (NUL) must be escaped to \\u0000"},
    };
    for (const auto& c : cases) {
        const LevelJson::ReadResult read = LevelJson::Read(c.text);
        EXPECT_FALSE(read.level) << c.error;
        EXPECT_EQ(read.error.substr(0, c.error.size()), c.error);
    }
}

// The bound on a document's size holds the longest document the writer
// gives for a level, and the reader refuses a longer one without reading it.
TEST(LevelJson, RefusesADocumentLongerThanAnyLevelsBeforeReadingIt) {
    for (const auto& [width, height] : {std::pair{0, 0}, {1, 1}, {3, 2}, {40, 17}}) {
        // Cells of 255 take three digits, the most a cell can need, and the texts below are filled
        // to their limits with characters that have to be escaped.
        LevelData level = Sized(width, height);
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                level.background[x][y] = level.foreground[x][y] = 255;
        // Controls are the longest characters: six bytes each, as \u0001.
        level.title = std::string(LevelJson::kTitleLimit, '\x01');
        level.description = std::string(LevelJson::kTextLimit, '\x7f');
        for (auto& text : level.strings)
            text = std::string(LevelJson::kTextLimit, '\x81');
        for (auto& text : level.scripts)
            text = std::string(LevelJson::kTextLimit, '\x1f');
        const std::size_t written = LevelJson::Write(level).size();
        const std::size_t longest = LevelJson::LongestDocument(width, height);
        // Checked from both sides: a bound below the written size would refuse a real level, and
        // one more than 1024 bytes above it would be too loose.
        EXPECT_LE(written, longest) << width << "x" << height;
        EXPECT_GE(written + 1024, longest) << width << "x" << height;
    }

    // One byte over the limit of 3 GiB. The mapping is read-only and reserves no memory, so the
    // test needs address space but not 3 GiB of storage. Its pages read as 00 bytes, so a reader
    // that looked inside would not arrive at the message about the size.
    const std::size_t size = LevelJson::kMaxDocumentSize + 1;
    void* pages =
        ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    const LevelJson::ReadResult read =
        LevelJson::Read(std::string_view(static_cast<const char*>(pages), size));
    ::munmap(pages, size);
    EXPECT_FALSE(read.level);
    EXPECT_EQ(read.error,
              "document: 3221225473 bytes, but the document of a level is at most 3221225472");
}

// Documents with several faults are refused for the first of them in one
// order, whatever the order of their keys: a repeated key, then anything but
// an object, an unknown key, a missing one, then the fields in their order.
TEST(LevelJson, SeveralFaultsAreRefusedForTheFirstInOneOrder) {
    const json valid = json::parse(LevelJson::Write(Sized(2, 2)));
    // Edits a copy, so valid stays as it was. The dump has its keys sorted, which puts background
    // before title; a reader that reported faults as it met them would name the wrong one.
    auto with = [&](const std::function<void(json&)>& edit) {
        json document = valid;
        edit(document);
        return document.dump();
    };
    // The first two cases are written as text, to repeat a key and to put "b" before "a": the
    // message names "a" all the same. A missing width outranks a wrong format, and a title of the
    // wrong type outranks the faults in strings and background. Within the background, row 0 is
    // refused before the bad cell of row 1.
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"{\"zz\": 1, \"zz\": 2, " + valid.dump().substr(1), "\"zz\": given twice"},
        {"{\"b\": 1, \"a\": 1, " + valid.dump().substr(1), "\"a\": unknown key"},
        {with([](json& d) {
             d["format"] = 1;
             d.erase("width");
         }),
         "\"width\": missing"},
        {with([](json& d) {
             d["background"][1][1] = "x";
             d["strings"] = 1;
             d["title"] = 1;
         }),
         "title: expected a text"},
        {with([](json& d) {
             d["background"][1][1] = "x";
             d["foreground"][0] = 1;
         }),
         "background[1][1]: expected an integer 0..255"},
        {with([](json& d) {
             d["background"][1][1] = "x";
             d["background"][0] = {1, 2, 3};
         }),
         "background[0]: expected 2 cells, found 3"},
    };
    for (const auto& c : cases) {
        const LevelJson::ReadResult read = LevelJson::Read(c.text);
        EXPECT_FALSE(read.level) << c.error;
        EXPECT_EQ(read.error, c.error);
    }
}

// Many values, or values nested deep, anywhere in a document, cost no more
// than a few bytes of memory per byte: the reader keeps no tree of the
// document (the parser keeps a run of brackets until the next value, which
// its growth may make three times as long). Within four times the
// document's size they are refused for what they are.
TEST(LevelJson, ManyAndDeepValuesAreRefusedWithinLittleMemory) {
    if (!MemoryLimitsWork())
        GTEST_SKIP() << "memory limits do not work under AddressSanitizer";
    // 16777216 brackets of each kind, so nested is 32 MiB long.
    const std::size_t deep = 16 << 20;
    std::string objects = "[";
    for (int i = 0; i < 200000; ++i)
        objects += i == 0 ? "{}" : ",{}";
    objects += "]";
    const std::string nested = std::string(deep, '[') + std::string(deep, ']');
    const std::string document = LevelJson::Write(Sized(2, 2));
    // Replaces the first 0 of the first "[0, 0]", which is cell 0 of background row 0, by an array
    // holding the nested brackets. The + 2 skips the bracket and the 0 that were replaced.
    const std::string inCell = document.substr(0, document.find("[0, 0]")) + "[" + nested +
                               document.substr(document.find("[0, 0]") + 2);
    const std::string inUnknown = "{\"comment\": " + nested + ", " + document.substr(1);
    const struct {
        // A reference, so that the large strings are not copied into the table; they are locals of
        // the test and outlive it.
        const std::string& text;
        std::string error;
    } cases[] = {
        {objects, "document: expected an object"},
        {nested, "document: expected an object"},
        {inCell, "background[0][0]: expected an integer 0..255"},
        {inUnknown, "\"comment\": unknown key"},
    };
    for (const auto& c : cases) {
        // Four times the text plus a fixed 8 MiB. For the 600001 bytes of objects that fixed part
        // is the larger share; for the 32 MiB of nested the limit comes to 136 MiB.
        const ChildEnd end = WithinMemory(4 * c.text.size() + (8 << 20),
                                          [&] { return LevelJson::Read(c.text).error; });
        EXPECT_TRUE(end.exited && end.status == 0) << c.error;
        EXPECT_EQ(end.report, c.error);
    }
}

// Running out of memory while reading a level is a refused document, with
// the reason, and never an abort.
TEST(LevelJson, OutOfMemoryIsARefusal) {
    if (!MemoryLimitsWork())
        GTEST_SKIP() << "memory limits do not work under AddressSanitizer";
    // Written before the limit applies, so the reading alone has to cope with it. One layer of
    // 2048 x 2048 one-byte cells takes 4 MiB, more than the 1 MiB allowed.
    const std::string document = LevelJson::Write(Sized(2048, 2048));
    const ChildEnd end = WithinMemory(1 << 20, [&] {
        const LevelJson::ReadResult read = LevelJson::Read(document);
        // A read that succeeds reports "read", so it cannot be mistaken for a refusal with an
        // empty reason.
        return read.level ? std::string("read") : read.error;
    });
    EXPECT_TRUE(end.exited && end.status == 0);
    EXPECT_EQ(end.report, "out of memory");
    // The same document is read without the limit, which shows that memory was the reason for the
    // refusal and not the document.
    EXPECT_TRUE(LevelJson::Read(document).level);
}
