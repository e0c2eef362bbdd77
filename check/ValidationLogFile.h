#pragma once

#include "check/Validator.h"
#include "level/AtomicFile.h"
#include "level/FileOps.h"

#include <string>
#include <vector>

// A report file written while the check runs: the lines are gathered in a
// buffer of kBlockSize bytes and go into an AtomicFile block by block, so
// the report is never held whole, and the file replaces an older one only
// on Commit. Where the folder takes no temporary file, a log that may be
// written is emptied and written in place, so that it never goes on holding
// an older report. Lines may also be handed on to a second sink (the
// editor's cell marks, a tool's diagnostics).
class ValidationLogFile : public ValidationSink {
public:
    explicit ValidationLogFile(std::string path, FileOps& ops = FileOps::Default(),
                               ValidationSink* forward = nullptr);

    // Creates the temporary file. False when it cannot be created; lines are
    // still handed on then.
    bool Open();
    void Line(const ValidationLine& line) override;
    // Whole lines go to the file as they are, without the block, and to the
    // second sink's Lines.
    void Lines(std::string_view text) override;
    // True when the whole report is in place.
    bool Commit();
    // The errno of the first failure, 0 while there was none.
    int error() const { return file.error(); }

    static constexpr std::size_t kBlockSize = std::size_t(1) << 20;

private:
    void WriteBlock();

    AtomicFile file;
    ValidationSink* next;
    std::vector<char> block;
    bool isOpen = false;
};

struct LoggedValidation {
    bool passed = false;
    bool logWritten = false;
};

// Checks the level and writes its report to path as it goes. logWritten is
// false only when the log could not be written at all; that leaves the
// outcome of the check as it is.
LoggedValidation ValidateWithLog(const LevelData& level, const std::string& path,
                                 FileOps& ops = FileOps::Default(),
                                 ValidationSink* forward = nullptr);
