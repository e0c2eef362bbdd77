#include "ElementBitmap.h"

#include <cstddef>

// Made at build time from res/elements.bmp (cmake/EmbedBytes.cmake).
extern const unsigned char kElementBitmap[];
extern const std::size_t kElementBitmapSize;

std::span<const unsigned char> ElementBitmapBytes() {
    return {kElementBitmap, kElementBitmapSize};
}
