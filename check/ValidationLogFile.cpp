#include "check/ValidationLogFile.h"

#include <utility>

ValidationLogFile::ValidationLogFile(std::string path, FileOps& ops, ValidationSink* forward)
    : file(std::move(path), ops, AtomicFile::Fallback::InPlace), next(forward) {}

bool ValidationLogFile::Open() {
    isOpen = file.Open();
    return isOpen;
}

void ValidationLogFile::Line(const ValidationLine& line) {
    if (isOpen) {
        file.Write(line.text);
        file.Put('\n');
    }
    if (next)
        next->Line(line);
}

bool ValidationLogFile::Commit() {
    return isOpen && file.Commit();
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
