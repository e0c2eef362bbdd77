#include "LevelCheck.h"

#include "DisplayText.h"
#include "OrderedJobs.h"
#include "check/Validator.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

namespace {

// The lines of each stream are gathered into blocks of whole lines and
// handed on a block at a time, so that a report of millions of lines costs
// a call a block and not a few a line. A stream's block goes on before
// anything else the job writes to that stream, and all of them once the
// check is over, so every stream keeps the order of its lines.
class ReportRouter : public ValidationSink {
public:
    ReportRouter(const std::string& levelName, const ReportRoute& reportRoute, JobOutput& target)
        : prefix(levelName + ": "), prefixIsPlain(DisplayText::IsPlainLine(prefix)),
          route(reportRoute), output(target) {}

    void Line(const ValidationLine& line) override {
        if (route.toLog)
            Add(logBlock, line.text);
        if (route.toOut) {
            // The report's lines hold the level's title as its bytes.
            if (route.outIsTerminal)
                Add(outBlock, DisplayText::BytesForTerminal(line.text));
            else
                Add(outBlock, line.text);
        }
        if (!line.isError)
            return;
        if (prefixIsPlain && DisplayText::IsPlainLine(line.text)) {
            Add(errBlock, prefix, line.text);
            return;
        }
        // A line to escape goes alone, after the plain ones before it.
        Hand(errBlock);
        scratch = prefix;
        scratch += line.text;
        scratch += '\n';
        output.Err(scratch);
    }

    // The lines of a run of invalid cells, made here straight into the
    // blocks: the column's part once, then each row's number. Their text is
    // plain, so a plain name needs no look at a line.
    void InvalidCells(int x, int first, int last) override {
        if (!prefixIsPlain) {
            ValidationSink::InvalidCells(x, first, last);
            return;
        }
        column = kInvalidMapDataAt;
        column += std::to_string(x);
        column += ", ";
        named = prefix;
        named += column;
        // The row's digits, counted up in place from the first.
        std::size_t length =
            std::size_t(std::to_chars(number.data(), number.data() + number.size(), first).ptr -
                        number.data());
        for (int y = first; y <= last; ++y) {
            const std::string_view row(number.data(), length);
            if (route.toLog)
                Add(logBlock, column, row);
            if (route.toOut)
                Add(outBlock, column, row);
            Add(errBlock, named, row);
            length = CountUp(number, length);
        }
    }

    // A line of tesselc's own, in UTF-8.
    void Header(const std::string& text) {
        if (route.toLog)
            Add(logBlock, text);
        if (route.toOut)
            Add(outBlock, route.outIsTerminal ? DisplayText::ForTerminal(text) : text);
    }

    // Hands on every line still gathered.
    void Flush() {
        Hand(outBlock);
        Hand(logBlock);
        Hand(errBlock);
    }

private:
    // A block goes on once it holds this much: as much as the stream
    // buffers write at once, which a report file then writes without a copy.
    static constexpr std::size_t kBlock = 64 * 1024;

    // Lines gathered for one stream, and where they go.
    struct Block {
        void (JobOutput::*to)(std::string_view);
        std::vector<char> bytes;
        std::size_t size = 0;
    };

    // Adds a line made of the pieces and its line end.
    void Add(Block& block, std::string_view line, std::string_view more = {}) {
        const std::size_t need = block.size + line.size() + more.size() + 1;
        if (need > block.bytes.size())
            block.bytes.resize(std::max(need, kBlock + 256));
        char* at = block.bytes.data() + block.size;
        at = CopyPiece(at, line);
        at = CopyPiece(at, more);
        *at++ = '\n';
        block.size = std::size_t(at - block.bytes.data());
        if (block.size >= kBlock)
            Hand(block);
    }

    // Adds one to the decimal number in the first length bytes of digits,
    // which have room for one more; its new length.
    static std::size_t CountUp(std::string& digits, std::size_t length) {
        for (std::size_t i = length; i > 0; --i) {
            if (digits[i - 1] != '9') {
                ++digits[i - 1];
                return length;
            }
            digits[i - 1] = '0';
        }
        // All nines: a one and as many zeros and one more.
        digits[0] = '1';
        digits[length] = '0';
        return length + 1;
    }

    void Hand(Block& block) {
        if (block.size == 0)
            return;
        (output.*block.to)(std::string_view(block.bytes.data(), block.size));
        block.size = 0;
    }

    // Copies a piece and returns its end. A report line's pieces are a few
    // dozen bytes, which copies of a fixed size move faster than a call:
    // sixteen bytes at a time with the last sixteen overlapping, or two
    // overlapping halves of a shorter piece.
    static char* CopyPiece(char* to, std::string_view piece) {
        const char* from = piece.data();
        const std::size_t n = piece.size();
        if (n > 128) {
            std::memcpy(to, from, n);
        } else if (n >= 16) {
            for (std::size_t i = 0; i + 16 < n; i += 16)
                std::memcpy(to + i, from + i, 16);
            std::memcpy(to + n - 16, from + n - 16, 16);
        } else if (n >= 8) {
            std::memcpy(to, from, 8);
            std::memcpy(to + n - 8, from + n - 8, 8);
        } else if (n >= 4) {
            std::memcpy(to, from, 4);
            std::memcpy(to + n - 4, from + n - 4, 4);
        } else {
            for (std::size_t i = 0; i < n; ++i)
                to[i] = from[i];
        }
        return to + n;
    }

    const std::string prefix; // "NAME: "
    const bool prefixIsPlain;
    const ReportRoute& route;
    JobOutput& output;
    Block logBlock{&JobOutput::LogLines, {}, 0};
    Block outBlock{&JobOutput::Out, {}, 0};
    Block errBlock{&JobOutput::PlainErr, {}, 0};
    std::string scratch;
    std::string column; // "Invalid map data at location x, "
    std::string named;  // "NAME: " and that
    std::string number = std::string(16, '\0'); // a row's digits
};

} // namespace

ReportRoute RouteOf(const std::string& logPath, bool printed, bool outIsTerminal) {
    ReportRoute route;
    route.toLog = !logPath.empty();
    route.toOut = printed;
    route.outIsTerminal = outIsTerminal;
    return route;
}

std::string LevelErrorsMessage(const std::string& name, const std::string& logPath) {
    return name + ": There are errors in the level" +
           (logPath.empty() ? std::string(".") : ". See '" + logPath + "' for more information.");
}

std::string ReportHeader(const std::string& name) {
    return "==> " + name + " <==";
}

bool CheckLevel(const LevelData& level, const std::string& name, const ReportRoute& route,
                JobOutput& output) {
    ReportRouter router(name, route, output);
    if (!route.header.empty())
        router.Header(route.header);
    bool passed = false;
    try {
        passed = ValidateLevel(level, router);
    } catch (...) {
        router.Flush(); // the lines made before the failure
        throw;
    }
    router.Flush();
    return passed;
}
