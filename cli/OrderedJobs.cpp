#include "OrderedJobs.h"

#include "DisplayText.h"
#include "WorkerThreads.h"
#include "check/Validator.h"

#include <algorithm>
#include <atomic>
#include <ostream>

namespace {

// All the jobs together keep at most this much before they wait for their
// turn; each kept piece also counts for its bookkeeping.
constexpr std::size_t kKeptLimit = 8 * 1024 * 1024;
constexpr std::size_t kRecordCost = 64;
// Kept pieces of one stream are joined up to this size.
constexpr std::size_t kKeptPiece = 64 * 1024;

} // namespace

void JobOutput::Message(std::string_view message) {
    std::string line = "tesselc: ";
    line += message;
    line += '\n';
    Err(line);
}

class OrderedJobs::Slot : public JobOutput {
public:
    Slot(OrderedJobs& jobs, std::size_t position) : owner(jobs), index(position) {}
    void Out(std::string_view text) override { owner.Write(index, Stream::Out, text); }
    void Err(std::string_view text) override {
        // A piece for standard error is one line, escaped here while it is
        // still alone (see Console::Message); a line with nothing to escape
        // goes as it is.
        if (DisplayText::IsPlainLine(text)) {
            owner.Write(index, Stream::Err, text);
            return;
        }
        owner.Write(index, Stream::Err, DisplayText::MessageLine(text, owner.errIsTerminal));
    }
    void PlainErr(std::string_view lines) override { owner.Write(index, Stream::Err, lines); }
    void LogLine(std::string_view line) override {
        std::string ended(line);
        ended += '\n';
        owner.Write(index, Stream::Log, ended);
    }
    void LogLines(std::string_view lines) override { owner.Write(index, Stream::Log, lines); }

    OrderedJobs& owner;
    const std::size_t index;
    std::deque<Record> kept;
    bool finished = false;
};

OrderedJobs::OrderedJobs(std::ostream& output, std::ostream& errors, ValidationSink* logSink,
                         bool errorsIsTerminal)
    : out(output), err(errors), log(logSink), errIsTerminal(errorsIsTerminal) {}

OrderedJobs::~OrderedJobs() = default;

void OrderedJobs::Deliver(Stream stream, std::string_view text) try {
    switch (stream) {
    // Straight to the stream buffers, a line at a time: a failed write is
    // kept by the buffer and shows at the next flush.
    case Stream::Out:
        out.rdbuf()->sputn(text.data(), std::streamsize(text.size()));
        break;
    case Stream::Err:
        // Standard error is written in blocks of whole lines and flushed at
        // the end of every job (see Finish); Write has escaped the lines.
        err.rdbuf()->sputn(text.data(), std::streamsize(text.size()));
        break;
    case Stream::Log:
        if (log)
            log->Lines(text);
        break;
    }
} catch (const std::bad_alloc&) {
    // Passing the turn on must not throw; the loss fails the run instead.
    outputLost = true;
}

void OrderedJobs::FlushStreams() {
    out.flush();
    err.flush();
}

void OrderedJobs::DeliverKept(Slot& slot) {
    if (slot.kept.empty())
        return;
    for (const Record& record : slot.kept) {
        Deliver(record.stream, record.text);
        keptBytes -= record.text.size() + kRecordCost;
    }
    slot.kept.clear();
    turn.notify_all();
}

void OrderedJobs::Write(std::size_t index, Stream stream, std::string_view text) {
    // The job whose turn it is, with its kept output delivered, is the only
    // one that writes to the streams until it finishes: no lock a line.
    if (streaming.load(std::memory_order_acquire) == index) {
        Deliver(stream, text);
        return;
    }
    std::unique_lock<std::mutex> guard(lock);
    Slot& slot = *slots[index];
    const std::size_t cost = text.size() + kRecordCost;
    turn.wait(guard, [&] { return index == current || keptBytes + cost <= kKeptLimit; });
    if (index != current) {
        // Pieces of one stream in a row are kept together, up to a block.
        if (!slot.kept.empty() && slot.kept.back().stream == stream &&
            slot.kept.back().text.size() + text.size() <= kKeptPiece) {
            slot.kept.back().text += text;
            keptBytes += text.size();
        } else {
            slot.kept.push_back(Record{stream, std::string(text)});
            keptBytes += cost;
        }
        return;
    }
    DeliverKept(slot);
    Deliver(stream, text);
    streaming.store(index, std::memory_order_release);
}

void OrderedJobs::Finish(std::size_t index) {
    std::lock_guard<std::mutex> guard(lock);
    slots[index]->finished = true;
    // Passes the turn on: every job that already finished hands over what it
    // kept; the first one still running gets the turn with its kept output
    // delivered, and writes straight through from then on.
    while (current < slots.size() && slots[current]->finished) {
        DeliverKept(*slots[current]);
        // A finished job's output is out before the next one's starts.
        FlushStreams();
        ++current;
        if (current < slots.size()) {
            DeliverKept(*slots[current]);
            streaming.store(current, std::memory_order_release);
        }
    }
    turn.notify_all();
}

int OrderedJobs::RunOne(std::size_t index, const std::string& name, const Job& job) {
    Slot& slot = *slots[index];
    int status = 2;
    try {
        status = job(index, slot);
    } catch (const std::bad_alloc&) {
        try {
            slot.Message(name + ": out of memory");
        } catch (...) {
        }
    } catch (const std::exception& e) {
        try {
            slot.Message(name + ": " + e.what());
        } catch (...) {
        }
    }
    Finish(index);
    return status;
}

int OrderedJobs::Run(const std::vector<std::string>& names, unsigned workers, const Job& job) {
    slots.clear();
    for (std::size_t i = 0; i < names.size(); ++i)
        slots.push_back(std::make_unique<Slot>(*this, i));
    current = 0;
    streaming.store(names.empty() ? SIZE_MAX : 0, std::memory_order_release);
    keptBytes = 0;
    outputLost = false;

    std::vector<int> statuses(names.size(), 0);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next++) < names.size();)
            statuses[i] = RunOne(i, names[i], job);
    };
    // The jobs are taken in order, so the one whose turn it is always runs
    // on some thread and never waits: no job waits for ever.
    RunOnThreads(std::clamp<std::size_t>(workers, 1, std::max<std::size_t>(names.size(), 1)),
                 work);
    int status = statuses.empty() ? 0 : *std::max_element(statuses.begin(), statuses.end());
    if (outputLost) {
        err << "tesselc: out of memory; some output was lost\n";
        status = 2;
    }
    return status;
}
