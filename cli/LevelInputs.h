#pragma once

#include "LevelIo.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

class Console;

// The levels one command reads, as given on its command line: file paths,
// and "-" for standard input, whose form --from names (a level file unless
// it says json). A path's extension decides its form; --from also covers
// paths whose extension names neither form, the level file by default.
class LevelInputs {
public:
    static constexpr const char* kStandardInput = "-";

    LevelInputs(std::vector<std::string> paths, LevelIo::Format from);

    // A usage problem with the operands (standard input named twice), or "".
    std::string Problem() const;

    std::size_t size() const { return paths.size(); }
    const std::string& Path(std::size_t i) const { return paths[i]; }
    bool IsStandardInput(std::size_t i) const { return paths[i] == kStandardInput; }
    // How messages name the level: its path as given, "<stdin>" for "-".
    std::string Name(std::size_t i) const;

    // Why output must not be written: it is the same file as one of the
    // inputs, whatever the spelling or links in between. "" when it is not;
    // "-" and a path that does not exist never are.
    std::string OverwriteProblem(const std::string& output) const;
    // The same for many outputs at once, the first of them in their order
    // that is an input: one stat per input and per output, shared out over
    // up to `jobs` threads, and a lookup of each output's file in a set of
    // the inputs' files.
    std::string OverwriteProblem(const std::vector<std::string>& outputs, unsigned jobs) const;

    // Reads level i; standard input from in. The observer, if any, is told
    // of a level file's cells as they are read from a file.
    LevelIo::LoadResult Load(std::size_t i, std::istream& in,
                             CellReadObserver* observer = nullptr) const;
    // Reads every level in order, standard input from the console's; each
    // that fails is named on its standard error with the reason, and the
    // rest are still read. Nothing when any failed.
    std::optional<std::vector<LevelIo::LoadResult>> LoadAll(Console& console) const;

    // The form level i is read in.
    LevelIo::Format FormatOf(std::size_t i) const;

private:
    std::vector<std::string> paths;
    LevelIo::Format from;
};

// The form a level is written in: by the path's extension, else by --to;
// standard output ("-") takes --to, or the JSON document by default. Unknown
// when neither decides or the two disagree; the message then says why.
LevelIo::Format OutputFormat(const std::string& path, LevelIo::Format to, std::string& problem);
