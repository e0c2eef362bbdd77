#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <grp.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// The user and group that tests run as when they must not be privileged.
inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNoGroup = 65534;

inline bool RunningAsRoot() {
    return ::geteuid() == 0;
}

// How a child process ended.
struct ChildEnd {
    bool exited = false;
    int status = -1; // exit status, or the signal that ended it
    std::string report;
};

// Runs body in a child process; its text goes back to the parent as
// report. The child ends with status 0 unless body ends it otherwise (a
// signal, _exit).
inline ChildEnd InChild(const std::function<std::string()>& body) {
    int channel[2];
    if (::pipe(channel) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const std::string report = body();
        (void)!::write(channel[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    ChildEnd end;
    char buffer[512];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        end.report.append(buffer, std::size_t(n));
    ::close(channel[0]);
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child) {
        end.exited = WIFEXITED(status);
        end.status = end.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    }
    return end;
}

// Runs body without privileges: as root in a child that has become nobody,
// otherwise in a child as the user the tests run as. body returns "" when
// all went as expected, else what did not.
inline std::string Unprivileged(const std::function<std::string()>& body) {
    const ChildEnd end = InChild([&]() -> std::string {
        if (RunningAsRoot() && (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 ||
                                ::setuid(kNobody) != 0))
            return "could not become nobody";
        return body();
    });
    if (!end.exited || end.status != 0)
        return "the unprivileged child did not end normally";
    return end.report;
}
