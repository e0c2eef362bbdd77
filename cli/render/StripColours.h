#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The average colour of each tile of a tile strip, read without Qt for the
// bitmaps whose pixels this reads exactly as the image reader does:
// uncompressed 4-, 8- and 24-bit Windows bitmaps with the common 40-byte
// header, stored bottom-up. Any other file, and any bitmap in doubt, gives
// nothing; the caller then reads it with Qt, which also says what is wrong
// with it.
namespace StripColours {

// A tile's average colour, 0xffRRGGBB: the rounded mean of each channel
// over its 16 x 16 pixels. Tile i of the strip's whole tiles (at most 256,
// from the left of its top 16 rows) is at [i].
using Averages = std::vector<std::uint32_t>;

// The average colour of the marker drawn for an index beyond the strip: a
// checker of magenta and black halves.
inline constexpr std::uint32_t kMissingTile = 0xff800080u;

// From a whole bitmap file's bytes.
std::optional<Averages> OfBytes(std::span<const unsigned char> bytes);

// From the file at path: a regular file, read without blocking.
std::optional<Averages> OfFile(const std::string& path);

} // namespace StripColours
