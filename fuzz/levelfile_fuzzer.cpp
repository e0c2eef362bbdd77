// Arbitrary bytes as a level file.
//
// Oracle: the reader either refuses the bytes, or hands over a level whose
// serialization reads back as the same level and serializes to the same
// bytes again. Texts longer than the reader keeps are cut on the first read,
// so the first serialization need not match the input; after that nothing
// may change.

#include "level/LevelFile.h"
#include "support/LevelCompare.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<LevelData> level = LevelFile::Parse(std::span(data, size));
    if (!level)
        return 0;
    if (level->width < 0 || level->height < 0 || level->width > LevelFile::kMaxDimension ||
        level->height > LevelFile::kMaxDimension)
        std::abort();

    const std::string bytes = LevelFile::Serialize(*level);
    if (bytes.empty())
        std::abort();
    const auto* first = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::optional<LevelData> again = LevelFile::Parse(std::span(first, bytes.size()));
    if (!again || !SameLevel(*level, *again))
        std::abort();
    if (LevelFile::Serialize(*again) != bytes)
        std::abort();
    return 0;
}
