#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstddef>
#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class ValidationSink;

// What one job writes: to standard output, to standard error, and lines of
// the report file the jobs share.
class JobOutput {
public:
    virtual ~JobOutput() = default;
    virtual void Out(std::string_view text) = 0;
    // One line for standard error, escaped where it needs it.
    virtual void Err(std::string_view text) = 0;
    // Whole lines for standard error, each ended by a line feed, none with
    // anything to escape (DisplayText::IsPlainLine): they go as they are.
    virtual void PlainErr(std::string_view lines) = 0;
    // One line of the report file, without its line end.
    virtual void LogLine(std::string_view line) = 0;
    // Whole lines of the report file, each ended by a line feed.
    virtual void LogLines(std::string_view lines) = 0;

    // "tesselc: message" on standard error.
    void Message(std::string_view message);
};

// Runs jobs at once on a pool of threads and passes their output on in the
// jobs' order, exactly as if they had run one after another. The job whose
// turn it is writes straight through; the others keep what they write until
// their turn and wait for it once all that is kept reaches a bound, so that
// a huge report is never held whole.
class OrderedJobs {
public:
    // The job's exit status.
    using Job = std::function<int(std::size_t index, JobOutput& output)>;

    // Log lines go to log's Lines; without one they are dropped. Lines
    // given to Err are escaped for a terminal when errIsTerminal.
    OrderedJobs(std::ostream& out, std::ostream& err, ValidationSink* log = nullptr,
                bool errIsTerminal = false);
    ~OrderedJobs();

    // Runs jobs 0 .. names.size() - 1 on up to `workers` threads, the calling
    // thread among them, and returns the worst status. A job that runs out of
    // memory or throws is reported under its name, with status 2.
    int Run(const std::vector<std::string>& names, unsigned workers, const Job& job);

private:
    enum class Stream { Out, Err, Log };
    struct Record {
        Stream stream;
        std::string text;
    };
    class Slot;

    void Write(std::size_t index, Stream stream, std::string_view text);
    void Finish(std::size_t index);
    int RunOne(std::size_t index, const std::string& name, const Job& job);
    // The calls below expect the lock to be held.
    void Deliver(Stream stream, std::string_view text);
    void DeliverKept(Slot& slot);
    void FlushStreams();

    std::ostream& out;
    std::ostream& err;
    ValidationSink* log;
    const bool errIsTerminal;

    std::mutex lock;
    std::condition_variable turn;
    std::vector<std::unique_ptr<Slot>> slots;
    std::size_t current = 0; // the job whose turn it is
    // current once its kept output is delivered: that job writes without
    // the lock. SIZE_MAX while none does.
    std::atomic<std::size_t> streaming{SIZE_MAX};
    std::size_t keptBytes = 0;
    std::atomic<bool> outputLost{false};
};
