#include "ReportFile.h"

#include "level/FileOps.h"

#include <cstring>

namespace {

// Empties the regular file at path, where there is one; true when it was.
// A device or FIFO is left alone, and nothing is created.
bool EmptyRegularFile(const std::string& path) {
    FileOps& files = FileOps::Default();
    const int fd = files.Open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY, 0);
    if (fd < 0)
        return false;
    FileStat info;
    const bool emptied = files.Stat(fd, info) && S_ISREG(info.st_mode) &&
                         (info.st_size == 0 || files.Truncate(fd));
    (void)files.Close(fd);
    return emptied && info.st_size > 0;
}

} // namespace

ReportFile::ReportFile(std::string path) : filePath(path), file(std::move(path)) {}

void ReportFile::Start() {
    if (!isStarted) {
        isStarted = true;
        file.Open(); // a failure shows in Commit
    }
}

void ReportFile::Line(const ValidationLine& line) {
    Start();
    file.Line(line);
}

void ReportFile::Lines(std::string_view text) {
    Start();
    file.Lines(text);
}

bool ReportFile::Commit() {
    if (file.Commit())
        return true;
    olderEmptied = EmptyRegularFile(filePath);
    return false;
}

std::string ReportFile::Problem() const {
    std::string problem = filePath + ": The report could not be written. (" +
                          (file.error() != 0 ? std::strerror(file.error()) : "unknown reason") +
                          ")";
    if (olderEmptied)
        problem += " The older report in it was removed.";
    return problem;
}
