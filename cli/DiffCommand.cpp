/*
 * Compares two levels and prints the lines in which they differ. Define binds the operands and
 * --from to the members that Execute reads, so it has to run first; Execute loads both levels,
 * prints what DiffLevels hands it and turns the answer into the exit status.
 */
#include "DiffCommand.h"

#include "CommandDefinition.h"
#include "Console.h"
#include "DisplayText.h"
#include "LevelDiff.h"
#include "LevelInputs.h"

#include <optional>
#include <ostream>
#include <vector>

CLI::App* DiffCommand::Define(CLI::App& tesselc) {
    CommandDefinition command(tesselc, "diff", "compare two levels", R"(
Prints the changed header fields, each changed text by name and slot, and the
changed cells, a run of cells in a row with the same change on one line:
  title: "Old" -> "New"
  scripts[2]: "" -> "#\r\ntext 1\r\n"
  background (3, 5): 3 -> 5
  foreground (4..9, 5): 0 -> 7
Nothing, and status 0, when the levels are equal; status 1 when they differ.)");
    command.Operand("A", before, "the level before; - reads standard input");
    command.Operand("B", after, "the level after; - reads standard input");
    command.From(from);
    return command.App();
}

int DiffCommand::Execute(Console& console) {
    const LevelInputs inputs({before, after}, LevelIo::FormatNamed(from));
    if (std::string problem = inputs.Problem(); !problem.empty()) {
        console.Usage(problem, "diff");
        return kFailure;
    }
    const std::optional<std::vector<LevelIo::LoadResult>> loaded = inputs.LoadAll(console);
    if (!loaded)
        return kFailure;
    // Index 0 is A and 1 is B, the order given to inputs; swapped, the old and new values would
    // trade places.
    const std::vector<LevelIo::LoadResult>& levels = *loaded;
    // Every text is quoted with its control characters escaped, so the lines
    // are safe on a terminal; one whose character set is not UTF-8 gets the
    // other characters escaped too.
    const bool differ =
        DiffLevels(*levels[0].level, *levels[1].level, [&](const std::string& line) {
            console.out << (console.outIsTerminal ? DisplayText::ForTerminal(line) : line) << '\n';
        });
    return differ ? kLevelsDiffer : kSuccess;
}
