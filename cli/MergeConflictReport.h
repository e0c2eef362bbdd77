#pragma once

#include "level/LevelMerge.h"

#include <iosfwd>
#include <string>

class AtomicFile;

// Tells the conflicts of one merge: each as a line on standard error,
// "LEVEL: 3, 5: background: ours 3, theirs 4, base 0", and, when a file is
// given, as one entry of a JSON document:
//   {"level": "LEVEL", "conflicts": [{"field": "background", "x": 3, "y": 5,
//    "ours": 3, "theirs": 4, "base": 0, "message": "3, 5: background: ..."}]}
// Lines go out in blocks of whole lines, so a merge with millions of
// conflicting cells writes them in few system calls.
class MergeConflictReport : public MergeSink {
public:
    // json, when not null, is open; Finish ends its document.
    MergeConflictReport(std::string levelName, std::ostream& errors, AtomicFile* json);

    void Conflict(const MergeConflict& conflict) override;
    // Writes out what is buffered and closes the JSON document.
    void Finish();

    // The line of one conflict after "LEVEL: ": strings are numbered as the
    // Edit Strings dialog numbers them (from 0), scripts as Edit Scripts
    // does (slot + 1); a side whose map lacks the cell shows "none".
    static std::string Text(const MergeConflict& conflict);

private:
    static constexpr std::size_t kBlock = 64 * 1024;

    void Entry(const MergeConflict& conflict, const std::string& text);
    void FlushErrors();

    std::string name;
    std::ostream& err;
    AtomicFile* json;
    std::string errorLines;
    bool first = true;
};
