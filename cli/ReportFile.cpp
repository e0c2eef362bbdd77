#include "ReportFile.h"

ReportFile::ReportFile(std::string path) : filePath(path), file(std::move(path)) {}

void ReportFile::Line(const ValidationLine& line) {
    if (!isStarted) {
        isStarted = true;
        file.Open(); // a failure shows in Commit
    }
    file.Line(line);
}

bool ReportFile::Commit() {
    return file.Commit();
}
