#pragma once

#include "check/ValidationLogFile.h"

#include <string>

// The report file of a command ("valid.log", or --log PATH). It is created
// with its first line, so that a command whose levels could not be read
// leaves an older file alone, and replaces the older file only on Commit.
class ReportFile : public ValidationSink {
public:
    explicit ReportFile(std::string path);

    void Line(const ValidationLine& line) override;
    void Lines(std::string_view text) override;

    // Whether any report went in.
    bool started() const { return isStarted; }
    // True when the whole report is in place. Otherwise an older report at
    // the path is emptied, so that nobody takes it for this one (a disk that
    // filled up while the new one was written), and Problem says so.
    bool Commit();

    // After a failed Commit: "PATH: The report could not be written. (the
    // system's reason)", and whether an older report was removed.
    std::string Problem() const;

    const std::string& path() const { return filePath; }

private:
    void Start();

    std::string filePath;
    ValidationLogFile file;
    bool isStarted = false;
    bool olderEmptied = false;
};
