/*
 * Buffers report lines into blocks on their way to a file, and hands each call on to an optional
 * second sink whether or not the file could be opened. Runs of invalid cells take the inherited
 * InvalidCells, so they arrive at Line, and at the second sink, cell by cell.
 */
#include "check/ValidationLogFile.h"

#include <utility>

ValidationLogFile::ValidationLogFile(std::string path, FileOps& ops, ValidationSink* forward)
    : file(std::move(path), ops, AtomicFile::Fallback::InPlace, AtomicFile::Lines::Text),
      next(forward) {}

bool ValidationLogFile::Open() {
    isOpen = file.Open();
    if (isOpen)
        block.reserve(kBlockSize);
    return isOpen;
}

void ValidationLogFile::Line(const ValidationLine& line) {
    if (isOpen) {
        // The extra 1 is the line feed: with 1048570 bytes held, a line of 5 fills the block
        // exactly and stays, while one of 6 writes the block out first.
        if (block.size() + line.text.size() + 1 > kBlockSize)
            WriteBlock();
        if (line.text.size() + 1 > kBlockSize) {
            file.Write(line.text); // a line longer than the block goes alone
            file.Put('\n');
        } else {
            block.insert(block.end(), line.text.begin(), line.text.end());
            block.push_back('\n');
        }
    }
    if (next)
        next->Line(line);
}

void ValidationLogFile::Lines(std::string_view text) {
    if (isOpen) {
        // After the lines before them, into the file's own buffer, which
        // writes a piece of its size or more straight through.
        if (!block.empty())
            WriteBlock();
        file.Write(text);
    }
    if (next)
        next->Lines(text);
}

void ValidationLogFile::WriteBlock() {
    file.Write(block.data(), block.size());
    block.clear();
}

bool ValidationLogFile::Commit() {
    if (!isOpen)
        return false;
    // The last block is usually only part full and would be missing from the file without this.
    WriteBlock();
    return file.Commit();
}

LoggedValidation ValidateWithLog(const LevelData& level, const std::string& path, FileOps& ops,
                                 ValidationSink* forward) {
    ValidationLogFile log(path, ops, forward);
    const bool opened = log.Open();
    LoggedValidation outcome;
    outcome.passed = ValidateLevel(level, log);
    outcome.logWritten = opened && log.Commit();
    return outcome;
}
