#pragma once

#include <span>

// The built-in element bitmap's file bytes (res/elements.bmp), compiled
// into tesselc, so that render reads the elements' colours without Qt.
std::span<const unsigned char> ElementBitmapBytes();
