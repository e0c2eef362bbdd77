// Arbitrary clipboard data through the cell block decoders, as both the
// block's own type and as text.
//
// Oracle: each decoder refuses with a reason or hands over a block whose
// encoding decodes to the same block again (the binary form byte for byte
// as the input). The run's 64 MiB allocation limit catches a size taken
// from the input before it was checked against the input's length.

#include "level/CellBlockCodec.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto binary = CellBlockCodec::DecodeBinary(input);
    Require(binary.block.has_value() != !binary.reason.empty());
    if (binary.block)
        Require(CellBlockCodec::EncodeBinary(*binary.block) == input);
    const auto text = CellBlockCodec::DecodeText(input);
    Require(text.block.has_value() != !text.reason.empty());
    if (text.block) {
        const auto again = CellBlockCodec::EncodeText(*text.block);
        Require(again.has_value());
        const auto decoded = CellBlockCodec::DecodeText(*again);
        Require(decoded.block && *decoded.block == *text.block);
    }
    return 0;
}
