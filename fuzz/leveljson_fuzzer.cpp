// Arbitrary documents through tesselc's JSON converter.
//
// Oracle: the reader refuses with a message, or hands over a level that
// converts back to the same JSON value (the canonical document holds the
// same data as the input, however that was spelt), and whose canonical
// document reads back as the same level and is written out identically.

#include "LevelJson.h"
#include "support/LevelCompare.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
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
