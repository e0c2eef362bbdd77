/*
 * Runs the map check and then the script check over a level and streams the findings to a sink.
 * ReportWriter stands between the checks and the sink: the first error turns its passed flag off
 * for good, and ValidateLevel returns that flag. The report kept whole comes from the same run,
 * with a sink that stores the lines.
 */
#include "check/Validator.h"

#include "check/MapCodes.h"
#include "level/AtomicFile.h"
#include "script/ScriptParser.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <utility>

namespace {

class ReportWriter {
public:
    explicit ReportWriter(ValidationSink& target) : sink(target) {}

    void Line(std::string_view text) { sink.Line(ValidationLine{text}); }
    void Error(std::string_view text) {
        sink.Line(ValidationLine{text, true});
        passed = false;
    }
    void InvalidCells(int x, int first, int last) {
        sink.InvalidCells(x, first, last);
        passed = false;
    }
    bool Passed() const { return passed; }

private:
    ValidationSink& sink;
    bool passed = true;
};

// Collects the lines of a report kept whole.
class ReportCollector : public ValidationSink {
public:
    explicit ReportCollector(ValidationReport& target) : report(target) {}
    // The text is copied because the view may point into a buffer that the check overwrites for
    // its next line.
    void Line(const ValidationLine& line) override { report.lines.emplace_back(line.text); }

private:
    ValidationReport& report;
};

void CheckMap(const LevelData& level, ReportWriter& out) {
    if (level.width != 32 || level.height != 32)
        out.Error("Unsupported map size: use 32x32");

    // A map can hold millions of invalid cells: they go to the sink as runs
    // of one column, which a sink may write without a call a line.
    int runX = -1;
    int runFirst = 0;
    int runLast = 0;
    StartTable table;
    // A cell joins the open run only as the next y of the same column; anything else closes that
    // run and starts a new one. Invalid cells (3,5), (3,6), (3,9) give the runs 5..6 and 9..9.
    ClassifyPass(level, table, [&](int x, int y, int code) {
        if (code != kInvalidCell)
            return;
        if (x == runX && y == runLast + 1) {
            runLast = y;
            return;
        }
        if (runX >= 0)
            out.InvalidCells(runX, runFirst, runLast);
        runX = x;
        runFirst = runLast = y;
    });
    // The pass closes a run only when another begins, so the last one is still open here; runX is
    // -1 when no cell was invalid.
    if (runX >= 0)
        out.InvalidCells(runX, runFirst, runLast);

    // Players count from 1 in the messages, from 0 in the table and in playersAllowed. With starts
    // for players 1 and 3 only, p = 2 is an error if its mode is allowed, and p = 3 reports the
    // gap at Player 2 in either case.
    for (int p = 1; p <= StartTable::kPlayerSlots; ++p) {
        const std::string player = std::to_string(p);
        if (!table.HasPlayerStart(p - 1)) {
            if (level.playersAllowed[p - 1] != 0)
                out.Error("Player " + player + " start location must exist for " + player +
                          "-player mode");
            continue;
        }
        for (int q = 1; q < p; ++q)
            if (!table.HasPlayerStart(q - 1))
                out.Error("Player " + player + " has a start location but Player " +
                          std::to_string(q) + " does not");
    }
}

void CheckScripts(const LevelData& level, ReportWriter& out) {
    std::string scratch;
    for (int slot = 0; slot < LevelData::kEditableScriptCount; ++slot) {
        ScriptParser parser(level.scripts[slot].c_str());
        // The translated text is dropped; only the exception matters. It ends the loop for this
        // slot, so a script reports its first error alone and the next slot is still checked.
        try {
            while (parser.TranslateLine(scratch)) {
            }
        } catch (const ScriptParser::ParseException& e) {
            out.Error("Script " + std::to_string(slot + 1) + ", line " + std::to_string(e.line) +
                      ": Error: " + e.message);
        }
    }
}

} // namespace

void ValidationSink::Lines(std::string_view text) {
    while (!text.empty()) {
        // Without a line feed, find gives npos and min takes the rest of the text. "a\nb" and
        // "a\nb\n" both give two lines, while "a\n\n" gives "a" and an empty one.
        const std::size_t end = std::min(text.find('\n'), text.size());
        Line(ValidationLine{text.substr(0, end)});
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

void ValidationSink::InvalidCells(int x, int first, int last) {
    // The lines are made in one buffer, without a string each, and the
    // column's part of it ("x, ") once.
    char line[64];
    std::copy(kInvalidMapDataAt.begin(), kInvalidMapDataAt.end(), line);
    char* const end = line + sizeof line;
    // Two numbers of at most ten digits and the ", " always fit.
    char* row = std::to_chars(line + kInvalidMapDataAt.size(), end - 2, x).ptr;
    std::memcpy(row, ", ", 2);
    row += 2;
    for (int y = first; y <= last; ++y) {
        // Each row number overwrites the one before it, and the view's length hides digits left
        // behind. The view is good only during the call to Line, so a sink that keeps the text has
        // to copy it.
        const char* const ends = std::to_chars(row, end, y).ptr;
        Line(ValidationLine{std::string_view(line, std::size_t(ends - line)), true, x, y});
    }
}

bool ValidateLevel(const LevelData& level, ValidationSink& sink) {
    ReportWriter out(sink);
    out.Line("Validation of \"" + level.title + "\":");
    out.Line("");
    out.Line("Validating map data...");
    // The scripts are checked even after map errors, so one report holds the findings of both.
    CheckMap(level, out);
    out.Line("");
    out.Line("Validating scripts...");
    CheckScripts(level, out);
    return out.Passed();
}

ValidationReport ValidateLevelData(const LevelData& level) {
    ValidationReport report;
    ReportCollector collector(report);
    report.passed = ValidateLevel(level, collector);
    return report;
}

std::string ValidationLogText(const ValidationReport& report) {
    std::string text;
    for (const std::string& line : report.lines) {
        text += line;
        text += '\n';
    }
    return text;
}

bool WriteValidationLog(const ValidationReport& report, const std::string& path, FileOps& ops) {
    return AtomicFile::WriteWhole(path, ValidationLogText(report), ops,
                                  AtomicFile::Fallback::InPlace, AtomicFile::Lines::Text);
}
