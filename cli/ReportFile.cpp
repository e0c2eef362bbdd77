#include "ReportFile.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Empties the regular file at path, where there is one; true when it was.
// A device or FIFO is left alone, and nothing is created.
bool EmptyRegularFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat info;
    const bool emptied = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                         (info.st_size == 0 || ::ftruncate(fd, 0) == 0);
    ::close(fd);
    return emptied && info.st_size > 0;
}

} // namespace

ReportFile::ReportFile(std::string path) : filePath(path), file(std::move(path)) {}

void ReportFile::Line(const ValidationLine& line) {
    if (!isStarted) {
        isStarted = true;
        file.Open(); // a failure shows in Commit
    }
    file.Line(line);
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
