// Prints where a colour shows in a window of the X display of the
// environment: "LEFT TOP RIGHT BOTTOM" of the pixels of that colour, in the
// window's coordinates, or "none".
//
//   tessel_xvfb_colour_box <window id> <RRGGBB>
//
// Exit status 0 when the window was read, 2 when it could not be.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The pixel's colour as 0xRRGGBB through the visual's masks.
unsigned long Rgb(const XImage& image, unsigned long pixel) {
    const auto channel = [pixel](unsigned long mask) {
        if (mask == 0)
            return 0ul;
        int shift = 0;
        while (((mask >> shift) & 1ul) == 0)
            ++shift;
        const unsigned long value = (pixel & mask) >> shift;
        const unsigned long top = mask >> shift;
        return value * 255ul / top;
    };
    return (channel(image.red_mask) << 16) | (channel(image.green_mask) << 8) |
           channel(image.blue_mask);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tessel_xvfb_colour_box WINDOW RRGGBB\n");
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const unsigned long colour = std::strtoul(argv[2], nullptr, 16);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "tessel_xvfb_colour_box: no X display\n");
        return 2;
    }
    XWindowAttributes attributes;
    XImage* image = nullptr;
    if (XGetWindowAttributes(display, window, &attributes))
        image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                          unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image) {
        std::fprintf(stderr, "tessel_xvfb_colour_box: window %s cannot be read\n", argv[1]);
        XCloseDisplay(display);
        return 2;
    }
    int left = attributes.width, top = attributes.height, right = -1, bottom = -1;
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
            if (Rgb(*image, XGetPixel(image, x, y)) == colour) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        std::printf("none\n");
    else
        std::printf("%d %d %d %d\n", left, top, right, bottom);
    XDestroyImage(image);
    XCloseDisplay(display);
    return 0;
}
