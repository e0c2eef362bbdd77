#pragma once

#include "level/CellBlock.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// A cell block as clipboard data, in two forms:
//  - the block's own type (kMimeType): a 16-byte header ("TSLC", version 1
//    and 0 as 16-bit little-endian numbers, width and height as 32-bit
//    little-endian numbers), then the background's cells and the
//    foreground's, column by column;
//  - plain text a person can read and edit: one JSON object with exactly
//    the keys "width", "height", "background" and "foreground", the layers
//    as rows as in the level document.
// Decoding refuses anything else with a reason, and allocates no more than
// the input's own size: hostile input costs nothing beyond being read.
namespace CellBlockCodec {

inline constexpr const char* kMimeType = "application/x-tessel-cells";
// The largest block given as text too; larger blocks go as kMimeType only.
inline constexpr std::size_t kMaxTextCells = 1'000'000;
// A block is at most this many cells on a side (a level's largest side).
int MaxSide();

struct Decoded {
    std::optional<CellBlock> block; // set on success only
    std::string reason;             // on failure: why the data is no cell block
};

// The block's own form. Throws std::bad_alloc.
std::string EncodeBinary(const CellBlock& block);
Decoded DecodeBinary(std::string_view data);

// The text form, ending with a line feed; none for an empty block or one of
// more than kMaxTextCells cells. Throws std::bad_alloc.
std::optional<std::string> EncodeText(const CellBlock& block);
Decoded DecodeText(std::string_view text);

} // namespace CellBlockCodec
