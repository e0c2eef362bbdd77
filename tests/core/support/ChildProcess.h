#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/resource.h>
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
// signal, _exit); an exception out of body is reported as such.
inline ChildEnd InChild(const std::function<std::string()>& body) {
    int channel[2];
    if (::pipe(channel) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // Nothing may leave the child but its report: an exception would
        // run the rest of the tests a second time.
        std::string report;
        try {
            report = body();
        } catch (...) {
            report = "the child threw";
        }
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

// Whether an address-space limit can be set: AddressSanitizer reserves more
// address space than any such limit allows.
inline bool MemoryLimitsWork() {
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

// Runs body in a child process that may map only `bytes` more than it has
// mapped already; an allocation beyond fails there (std::bad_alloc).
inline ChildEnd WithinMemory(std::size_t bytes, const std::function<std::string()>& body) {
    return InChild([&]() -> std::string {
        std::size_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t mapped = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE));
        const rlimit limit{mapped + bytes, mapped + bytes};
        if (pages == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
            return "no memory limit set";
        return body();
    });
}
