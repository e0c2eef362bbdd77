// Arbitrary documents through tesselc's JSON converter.
//
// Oracle: the reader refuses with a message, or hands over a level that
// converts back to the same JSON value (the canonical document holds the
// same data as the input, however that was spelt), and whose canonical
// document reads back as the same level and is written out identically.
//
// The reader's time is linear in the document's size: reading the input,
// and documents stretched from it to over a hundred kilobytes (the input
// repeated as the elements of an array, as the values of distinct keys, as
// the rows of a level's layer, and nested in itself), may take no longer
// than a fixed allowance plus a fixed time per byte. A reader that goes
// back over what it has read (as rescanning a parent array after every
// element did) passes that bound on the stretched documents. They are read
// for the first input of a run and every 32nd after it, so that a finding
// replays on its own and the fuzzer keeps most of its pace.

#include "LevelJson.h"
#include "support/LevelCompare.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;

// Generous for the sanitized, instrumented build on a loaded machine: the
// reader needs well under half a microsecond per byte there.
constexpr std::chrono::microseconds kAllowance{20000};
constexpr double kMicrosecondsPerByte = 3.0;
constexpr std::size_t kStretchedSize = 128 * 1024;
constexpr unsigned kStretchEvery = 32;

// A read that goes over the bound is timed again: a reader that is slow
// on the document is slow every time, while a stall of the machine (other
// jobs, the host) passes. Only the fastest of the tries counts.
constexpr int kTries = 3;

void ReadInTime(const std::string_view text, const char* what) {
    const double bound = double(kAllowance.count()) + kMicrosecondsPerByte * double(text.size());
    std::chrono::microseconds elapsed = std::chrono::microseconds::max();
    for (int attempt = 0; attempt < kTries && double(elapsed.count()) > bound; ++attempt) {
        const Clock::time_point start = Clock::now();
        (void)LevelJson::Read(text);
        elapsed = std::min(elapsed, std::chrono::duration_cast<std::chrono::microseconds>(
                                        Clock::now() - start));
    }
    if (double(elapsed.count()) > bound) {
        std::fprintf(stderr, "leveljson_fuzzer: %s of %zu bytes read in %lld us, over %.0f us\n",
                     what, text.size(), static_cast<long long>(elapsed.count()), bound);
        std::abort();
    }
}

// The input, repeated with separators between prefix and suffix, until the
// document is about kStretchedSize bytes long.
std::string Stretched(std::string_view prefix, std::string_view piece, std::string_view suffix,
                      bool numberedKeys) {
    std::string out(prefix);
    const std::size_t count = kStretchedSize / (piece.size() + (numberedKeys ? 10 : 1)) + 1;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            out += ',';
        if (numberedKeys)
            out += "\"k" + std::to_string(i) + "\":";
        out += piece;
    }
    out += suffix;
    return out;
}

std::string Nested(std::string_view piece) {
    const std::size_t depth = kStretchedSize / (piece.size() + 2) + 1;
    std::string out(depth, '[');
    out += piece;
    out.append(depth, ']');
    return out;
}

void CheckTime(std::string_view text) {
    static unsigned calls = 0;
    ReadInTime(text, "the input");
    if (calls++ % kStretchEvery != 0 || text.size() > 4096)
        return;
    ReadInTime(Stretched("[", text, "]", false), "an array of the input");
    ReadInTime(Stretched("{", text, "}", true), "an object of the input");
    ReadInTime(Nested(text), "the input nested");
    static const std::string layerStart =
        "{\"format\": \"tessel-level\", \"version\": 1, \"title\": \"\", \"description\": \"\", "
        "\"playersAllowed\": [1, 0, 0, 0], \"width\": 2, \"height\": 2, \"background\": [";
    ReadInTime(Stretched(layerStart, text, "]}", false), "a layer of the input");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckTime(text);
    LevelJson::ReadResult read = LevelJson::Read(text);
    if (!read.level) {
        if (read.error.empty())
            std::abort();
        return 0;
    }
    if (!read.error.empty())
        std::abort();

    const std::string canonical = LevelJson::Write(*read.level);
    // The input parsed once already, so neither parse may throw.
    const auto input = nlohmann::json::parse(text);
    const auto output = nlohmann::json::parse(canonical);
    if (input != output)
        std::abort();

    LevelJson::ReadResult again = LevelJson::Read(canonical);
    if (!again.level || !again.error.empty() || !SameLevel(*read.level, *again.level))
        std::abort();
    if (LevelJson::Write(*again.level) != canonical)
        std::abort();
    return 0;
}
