#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// Opaque pictures as PNG files: 8-bit RGB, every row filtered by its upper
// neighbour, deflated at the level asked for. A tall picture is deflated
// in bands on several threads; the bands' streams join into one (each band
// but the last ends on a byte boundary without closing the stream), which
// every PNG reader decodes as usual.
namespace PngFile {

enum class Effort {
    // zlib's fastest level: for overviews, drawn to be seen at once.
    Fast,
    // zlib's usual level: about half the bytes of Fast for a picture of
    // tiles, in twice the time.
    Small,
};

// The PNG file of width x height pixels 0xffRRGGBB (the alpha byte is not
// stored), each row stride pixels after the one above. Nothing when memory
// runs out or zlib refuses.
std::optional<std::string> Encode(const std::uint32_t* pixels, int width, int height,
                                  std::ptrdiff_t stride, Effort effort = Effort::Fast);

} // namespace PngFile
