/*
 * Merges two edits of a level and reports the outcome as an exit status. Execute first settles
 * names, formats and overwriting, then loads the three inputs, and only then opens the conflicts
 * file and merges. LevelMerge hands each conflict to a MergeConflictReport while it runs; the
 * level is saved next and the conflicts file committed last. Every early exit returns kFailure,
 * whereas conflicts do not stop the writing and only change the final status.
 */
#include "MergeCommand.h"

#include "CommandDefinition.h"
#include "Console.h"
#include "LevelInputs.h"
#include "MergeConflictReport.h"
#include "level/AtomicFile.h"
#include "level/LevelMerge.h"

#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <vector>

namespace {

// Equal names match without asking the file system, so this also works for a file that does not
// exist yet. Otherwise equivalent() sees through links and spellings such as "a.gvl" and
// "./a.gvl"; with an error code passed it does not throw, and a path that cannot be looked up
// counts as a different file.
bool SameFile(const std::string& a, const std::string& b) {
    if (a == b)
        return true;
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}

// An error of 0 means there is no system code to describe, hence the general words.
std::string Reason(const AtomicFile& file) {
    return file.error() != 0 ? std::strerror(file.error()) : "the file could not be written";
}

} // namespace

CLI::App* MergeCommand::Define(CLI::App& tesselc) {
    CommandDefinition command(tesselc, "merge", "merge two edits of one level (a git merge driver)",
                              R"(
Merges the changes from BASE to OURS and from BASE to THEIRS: cell by cell in
each layer, field by field for the title, the description, each player mode,
each string and each script. A change on one side is taken, the same change
on both sides once; different changes of one place are a conflict, and OUT
keeps our side there. When one side alone changed the size, the merge has the
new size and the other side's changes inside it; a change outside it is a
conflict. When both changed the size differently, the whole level is one
conflict and OUT is OURS as it is.

OUT (by default OURS, which it may replace once every input is read) is
written in its extension's form, else in OURS's. Each conflict goes to
standard error as one line under the level's name (OUT, or NAME where --name
gives one), the cells column by column:
  OUT: title: changed on both sides
  OUT: 2-player mode: ours 1, theirs 2, base 0
  OUT: size: ours 40 x 32, theirs 32 x 48, base 32 x 32
  OUT: string 0: changed on both sides
  OUT: script 2: changed on both sides
  OUT: 3, 5: background: ours 3, theirs 4, base 0
  OUT: 40, 3: foreground: ours none, theirs 7, base 0
Strings are numbered as Edit Strings shows them (0 to 31), scripts as Edit
Scripts does (1 to 15; 16 is the slot the dialog never shows); "none" is a
cell outside that side's map. --conflicts writes them as a JSON document:
  {"level": "OUT", "conflicts": [{"field": "background", "x": 3, "y": 5,
   "ours": 3, "theirs": 4, "base": 0, "message": "3, 5: background: ..."}]}
with "field" named as in the level's JSON document, "slot" for strings and
scripts (from 0), "mode" for player modes (1 to 4), sizes as {"width",
"height"}, and null for "none".

Status 0: merged without conflicts; 1: conflicts (git then marks the file
conflicted); 2: an input cannot be read or an output written, and nothing is
written. As git's merge driver, whose files are temporary ones, with the
level's path in the repository as its name:
  git config merge.tessel.driver "tesselc merge %O %A %B -o %A --name %P"
with "*.gvl merge=tessel diff=tessel" in .gitattributes.)");
    // The operands stand in the order of git's %O %A %B: ancestor, ours, theirs. Execute lists
    // them the same way.
    command.Operand("BASE", base, "the level both edits started from; - reads standard input");
    command.Operand("OURS", ours, "our edit of it; - reads standard input");
    command.Operand("THEIRS", theirs, "their edit of it; - reads standard input");
    command.Option("-o,--output", output,
                   "the merged level (default OURS); - writes standard output", "OUT");
    command.Option("--conflicts", conflicts, "also write the conflicts to FILE as JSON", "FILE");
    command.Option("--name", name,
                   "the level's name in the conflicts (default OUT); as git's driver, %P", "NAME");
    command.From(from);
    return command.App();
}

int MergeCommand::Execute(Console& console) {
    // The positions matter below: 0 is BASE, 1 is OURS, 2 is THEIRS, both for FormatOf(1) and for
    // the loaded levels.
    const LevelInputs inputs({base, ours, theirs}, LevelIo::FormatNamed(from));
    std::string problem = inputs.Problem();
    // With OURS read from standard input and no --output, out becomes "-" as well, so the merged
    // level goes to standard output.
    const std::string out = output.empty() ? ours : output;
    const bool printed = out == LevelInputs::kStandardInput;
    // Only the first problem is told; one with the inputs goes before this one.
    if (problem.empty() && conflicts == LevelInputs::kStandardInput)
        problem = "--conflicts writes a file; the conflicts go to standard error as lines";
    if (!problem.empty()) {
        console.Usage(problem, "merge");
        return kFailure;
    }
    // Standard output has no extension, so a printed level takes the form of OURS. So does a file
    // whose extension says nothing.
    LevelIo::Format format = printed ? LevelIo::Format::Unknown : LevelIo::FormatOf(out);
    if (format == LevelIo::Format::Unknown)
        format = inputs.FormatOf(1);
    // Only the level file form is kept off a terminal; a redirected output or another form goes
    // on.
    if (printed && format == LevelIo::Format::LevelFile && console.outIsTerminal) {
        console.Message("standard output is a terminal; a level file is not written to it");
        return kFailure;
    }
    // OUT may replace OURS, and nothing else that is read.
    const bool overOurs = !printed && ours != LevelInputs::kStandardInput && SameFile(out, ours);
    if (std::string refused = overOurs ? std::string() : inputs.OverwriteProblem(out);
        !refused.empty()) {
        console.Message(refused);
        return kFailure;
    }
    // The conflicts file gets no exception for OURS: it may replace no input. It must also differ
    // from OUT, or the later of the two writes would replace the earlier.
    if (!conflicts.empty()) {
        std::string refused = inputs.OverwriteProblem(conflicts);
        if (refused.empty() && !printed && SameFile(conflicts, out))
            refused = conflicts + ": is the same file as the merged level; nothing was written";
        if (!refused.empty()) {
            console.Message(refused);
            return kFailure;
        }
    }

    // LoadAll is given the console, so a failure is not told a second time here.
    const std::optional<std::vector<LevelIo::LoadResult>> loaded = inputs.LoadAll(console);
    if (!loaded)
        return kFailure;
    const std::vector<LevelIo::LoadResult>& levels = *loaded;

    // Opened before the merge because the report writes to it as conflicts come, and a file that
    // cannot be opened then ends the run before the level is saved. Declared before the report,
    // which keeps a pointer to it.
    std::optional<AtomicFile> json;
    if (!conflicts.empty()) {
        json.emplace(conflicts);
        if (!json->Open()) {
            console.Message(conflicts + ": The conflicts could not be written (" + Reason(*json) +
                            ")");
            return kFailure;
        }
    }
    // Under git OUT is a temporary file, whose name would tell the user nothing; --name therefore
    // goes first.
    const std::string label = !name.empty() ? name : printed ? std::string("<stdout>") : out;
    MergeConflictReport report(label, console.err, json ? &*json : nullptr);
    // Conflicts reach the report during this call. Finish has to come after it and before Commit,
    // since it writes the remaining lines and the end of the JSON document.
    const LevelMerge::Result merged =
        LevelMerge::Merge(*levels[0].level, *levels[1].level, *levels[2].level, report);
    report.Finish();

    // Save returns an empty reason on success. A failed save leaves before the Commit below, so
    // the conflicts file is never committed without its level.
    if (printed) {
        LevelIo::Print(merged.level, format, console.out);
    } else if (std::string reason = LevelIo::Save(merged.level, out, format); !reason.empty()) {
        console.Message(out + ": There was an error saving the level! (" + reason + ")");
        return kFailure;
    }
    if (json && !json->Commit()) {
        console.Message(conflicts + ": The conflicts could not be written (" + Reason(*json) + ")");
        return kFailure;
    }
    return merged.conflicts == 0 ? kSuccess : kConflicts;
}
