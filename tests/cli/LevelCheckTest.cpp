// The check's report reaches the report file, standard output and standard
// error exactly as the check makes its lines, whether they come one by one
// or as runs of invalid cells that are made straight into blocks.
#include "DisplayText.h"
#include "LevelCheck.h"
#include "OrderedJobs.h"
#include "check/Validator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What a job wrote, each stream's pieces joined.
class Recorded : public JobOutput {
public:
    void Out(std::string_view text) override { out += text; }
    void Err(std::string_view text) override { err += text; }
    void PlainErr(std::string_view lines) override { err += lines; }
    void LogLine(std::string_view line) override {
        log += line;
        log += '\n';
    }
    void LogLines(std::string_view lines) override { log += lines; }

    std::string out;
    std::string err;
    std::string log;
};

LevelData Level(int width, int height) {
    LevelData level;
    level.ApplyNewLevel(NewLevelParameters{width, height, "tilemap.bmp"});
    level.title = "Caf\xE9 \"runs\"";
    return level;
}

} // namespace

TEST(LevelCheck, ReportLinesAreTheChecksWhicheverWayTheyCome) {
    std::vector<std::pair<const char*, LevelData>> levels;
    // Runs across a column's end, single cells, a whole column, the last
    // cell, and starts among them.
    LevelData scattered = Level(32, 32);
    for (int y : {30, 31})
        scattered.background[3][y] = 200;
    for (int y : {0, 1, 5, 7, 8})
        scattered.background[4][y] = 201;
    for (int y = 0; y < 32; ++y)
        scattered.background[9][y] = 99;
    scattered.background[31][31] = 250;
    scattered.foreground[10][4] = 1;
    scattered.foreground[10][5] = 1;
    scattered.playersAllowed = {1, 1, 0, 0};
    scattered.scripts[3] = "nonsense";
    levels.emplace_back("scattered", std::move(scattered));
    LevelData everyCell = Level(300, 120);
    std::fill_n(everyCell.background.data(), everyCell.background.cellCount(), std::uint8_t(77));
    levels.emplace_back("every cell of 300 x 120", std::move(everyCell));
    levels.emplace_back("none", Level(32, 32));
    // Runs whose row numbers gain a digit after their start.
    LevelData tall = Level(3, 1200);
    for (int y = 995; y < 1007; ++y)
        tall.background[1][y] = 222;
    for (int y = 8; y < 12; ++y)
        tall.background[2][y] = 222;
    levels.emplace_back("runs from 995 and 8", std::move(tall));

    for (const auto& [what, level] : levels) {
        const ValidationReport whole = ValidateLevelData(level);
        for (const std::string name : {"plain.gvl", "odd\x01name\xE9.gvl"}) {
            for (const bool terminal : {false, true}) {
                SCOPED_TRACE(std::string(what) + ", " + name + (terminal ? ", terminal" : ""));
                ReportRoute route = RouteOf("valid.log", true, terminal);
                route.header = ReportHeader(name);
                std::string out = (terminal ? DisplayText::ForTerminal(route.header) : route.header) + '\n';
                std::string log = route.header + '\n';
                std::string err;
                for (const std::string& line : whole.lines) {
                    out += (terminal ? DisplayText::BytesForTerminal(line) : line) + '\n';
                    log += line + '\n';
                }
                for (std::size_t i = 3; i < whole.lines.size(); ++i) {
                    const std::string& line = whole.lines[i];
                    if (!line.empty() && line.rfind("Validating", 0) != 0)
                        err += name + ": " + line + '\n';
                }
                Recorded recorded;
                EXPECT_EQ(CheckLevel(level, name, route, recorded), whole.passed);
                EXPECT_TRUE(recorded.out == out);
                EXPECT_TRUE(recorded.log == log);
                EXPECT_TRUE(recorded.err == err) << recorded.err.substr(0, 400);
            }
        }
    }
}
