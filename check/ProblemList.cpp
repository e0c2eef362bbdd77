/*
 * Runs the level check once and turns each error line into a Problem, while the same lines feed
 * the bitmap of invalid cells. The script place is parsed back out of the line's text, so the
 * patterns here must match the report's wording.
 */
#include "check/ProblemList.h"

#include <charconv>
#include <string_view>

namespace {

// The number at the start of text, and the text after it; false when there
// is none.
bool LeadingNumber(std::string_view& text, int& number) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // A number too large for int also fails here, and text then stays as it was.
    if (error != std::errc() || end == text.data())
        return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

// "Script n, line l: Error: ..." gives slot n - 1 and line l.
bool ScriptPlace(std::string_view text, int& slot, int& line) {
    constexpr std::string_view kScript = "Script ";
    constexpr std::string_view kLine = ", line ";
    if (!text.starts_with(kScript))
        return false;
    text.remove_prefix(kScript.size());
    int number = 0;
    if (!LeadingNumber(text, number) || !text.starts_with(kLine))
        return false;
    text.remove_prefix(kLine.size());
    if (!LeadingNumber(text, line) || !text.starts_with(": Error: "))
        return false;
    slot = number - 1;
    return true;
}

} // namespace

void ProblemCollector::Line(const ValidationLine& line) {
    if (!line.isError)
        return;
    cells.Line(line);
    Problem problem;
    problem.text = std::string(line.text);
    problem.cellX = line.cellX;
    problem.cellY = line.cellY;
    if (problem.cellX < 0 && !ScriptPlace(line.text, problem.scriptSlot, problem.scriptLine)) {
        // ScriptPlace may have stored a line number before a later part of the pattern failed, so
        // both fields go back to their defaults.
        problem.scriptSlot = -1;
        problem.scriptLine = 0;
    }
    problems.push_back(std::move(problem));
}

ProblemList ProblemList::Of(const LevelData& level) {
    ProblemCollector collector(level.width, level.height);
    ValidateLevel(level, collector);
    return {std::move(collector.problems), collector.cells.TakeCells()};
}
