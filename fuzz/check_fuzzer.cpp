// Arbitrary levels through the validator and the source exporter.
//
// The input builds a level: mostly 32 x 32, sometimes a small odd size;
// cells drawn mostly from the pairs that classify, with player and bot
// starts and raw cell bytes laid over them; any title, description, strings,
// scripts and bare file name.
//
// Oracle: neither validation nor export changes the level. A level that
// validates exports. Every source the exporter produces is sound by the
// scanner in support/SourceScanner (every literal terminated, only the
// format's own tokens, every script array closed) and matches the level: its
// identifier, one array per script slot holding text, the script table, 32
// strings, one map code per cell. Writing through ExportLevel stores exactly
// that source, or refuses cleanly: false, and no file left behind. The
// validation log is written as the report says.

#include "check/Exporter.h"
#include "check/MapCodes.h"
#include "check/SourceText.h"
#include "check/Validator.h"
#include "support/LevelCompare.h"
#include "support/MemoryFileOps.h"
#include "support/SourceScanner.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Cell {
    std::uint8_t background;
    std::uint8_t foreground;
};

// Every pair of a known tile and element that classifies on its own, that
// is, without taking a start.
std::vector<Cell> ValidPairs() {
    std::vector<Cell> pairs;
    LevelData probe;
    probe.AllocateLayers(1, 1);
    for (int t = 0; t <= 6; ++t)
        for (int f = 0; f <= 46; ++f) {
            probe.background[0][0] = std::uint8_t(t);
            probe.foreground[0][0] = std::uint8_t(f);
            StartTable table;
            if (ClassifyCell(probe, 0, 0, table) >= 0 && !table.HasPlayerStart(0) &&
                !table.HasPlayerStart(1) && !table.HasPlayerStart(2) && !table.HasPlayerStart(3) &&
                table.botCount == 0)
                pairs.push_back({std::uint8_t(t), std::uint8_t(f)});
        }
    return pairs;
}

[[noreturn]] void Fault(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "check_fuzzer: %s %s\n", what, detail.c_str());
    std::abort();
}

LevelData BuildLevel(FuzzedDataProvider& in, std::string& fileName) {
    static const std::vector<Cell> pairs = ValidPairs();
    LevelData level;
    const bool standard = in.ConsumeBool();
    const int width = standard ? 32 : in.ConsumeIntegralInRange(0, 40);
    const int height = standard ? 32 : in.ConsumeIntegralInRange(0, 40);
    level.AllocateLayers(width, height);
    const auto modes = in.ConsumeIntegral<std::uint8_t>();
    for (int i = 0; i < 4; ++i)
        level.playersAllowed[i] = (modes >> i) & 1 ? std::uint8_t(1 + (modes >> 4)) : 0;

    level.title = in.ConsumeRandomLengthString(120);
    level.description = in.ConsumeRandomLengthString(200);
    for (auto& text : level.strings)
        text = in.ConsumeRandomLengthString(80);
    for (auto& script : level.scripts)
        script = in.ConsumeRandomLengthString(300);
    fileName = in.ConsumeRandomLengthString(40);
    std::erase_if(fileName, [](char c) { return c == '/' || c == '\0'; });

    const int cells = width * height;
    if (cells == 0)
        return level;
    const std::vector<std::uint8_t> bytes = in.ConsumeBytes<std::uint8_t>(std::size_t(cells));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const Cell cell = pairs[bytes[i] % pairs.size()];
        level.background[int(i) / height][int(i) % height] = cell.background;
        level.foreground[int(i) / height][int(i) % height] = cell.foreground;
    }
    auto place = [&](std::uint8_t background, std::uint8_t foreground) {
        const int at = in.ConsumeIntegralInRange(0, cells - 1);
        level.background[at / height][at % height] = background;
        level.foreground[at / height][at % height] = foreground;
    };
    const int players = in.ConsumeIntegralInRange(0, 5);
    for (int p = 0; p < players; ++p)
        place(in.ConsumeBool() ? 1 : 0, std::uint8_t(1 + p % 4));
    const int bots = in.ConsumeIntegralInRange(0, 34);
    for (int b = 0; b < bots; ++b)
        place(in.ConsumeBool() ? 1 : 0, in.ConsumeIntegralInRange<std::uint8_t>(16, 31));
    const int raw = in.ConsumeIntegralInRange(0, 4);
    for (int r = 0; r < raw; ++r)
        place(in.ConsumeIntegral<std::uint8_t>(), in.ConsumeIntegral<std::uint8_t>());
    return level;
}

void CheckSource(const LevelData& level, const std::string& fileName, const std::string& source) {
    const ScannedSource scanned = ScanSource(source);
    if (!scanned.error.empty())
        Fault("unsound source:", scanned.error);
    if (scanned.identifier != LevelIdentifier(fileName))
        Fault("identifier differs:", scanned.identifier);
    std::vector<std::string> expected;
    for (int slot = 0; slot < LevelData::kEditableScriptCount; ++slot)
        if (level.scripts[slot].c_str()[0] != '\0') // a text ends at its first NUL
            expected.push_back(scanned.identifier + "_script_" + std::to_string(slot + 1));
    if (scanned.scriptArrays != expected)
        Fault("script arrays differ from the slots that hold text");
    if (scanned.scriptTable.size() != std::size_t(LevelData::kEditableScriptCount))
        Fault("script table size");
    for (const std::string& entry : scanned.scriptTable)
        if (entry != "0" && std::find(expected.begin(), expected.end(), entry) == expected.end())
            Fault("script table names an undeclared array:", entry);
    if (scanned.stringCount != std::size_t(LevelData::kStringCount))
        Fault("string count");
    if (scanned.mapEntries != std::size_t(level.width) * std::size_t(level.height))
        Fault("map entry count");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    std::string fileName;
    LevelData level = BuildLevel(in, fileName);
    const LevelData before = level;

    const ValidationReport report = ValidateLevelData(level);
    if (!SameLevel(level, before))
        Fault("validation changed the level");
    MemoryFileOps logOps;
    if (!WriteValidationLog(report, "/nonexistent-tessel-fuzz/valid.log", logOps) ||
        logOps.files.size() != 1 || logOps.files.begin()->second != ValidationLogText(report))
        Fault("validation log not written as reported");

    const std::optional<std::string> source = ExportSource(level, fileName);
    if (!SameLevel(level, before))
        Fault("export changed the level");
    if (report.passed && !source)
        Fault("a level that validates does not export");
    if (source)
        CheckSource(level, fileName, *source);

    const std::string target = "/nonexistent-tessel-fuzz/level.cpp";
    MemoryFileOps ops;
    const bool written = ExportLevel(level, target, fileName, ops);
    if (written != source.has_value())
        Fault("ExportLevel and ExportSource disagree");
    if (written &&
        (ops.files.size() != 1 || ops.files.count(target) != 1 || ops.files[target] != *source))
        Fault("the written file is not the source");
    if (!written && !ops.files.empty())
        Fault("a refused export left a file");
    return 0;
}
