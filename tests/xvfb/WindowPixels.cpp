// Prints how many pixels of a shown window's middle area are black, and how
// many there are, so that a test can tell a window that was never painted.
//
//   tessel_xvfb_pixels TITLE

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>

namespace {

Window Find(Display* display, Window root, const char* title) {
    Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(display, children[i], &name) && name && std::strcmp(name, title) == 0 &&
            XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable)
            found = children[i];
        if (name)
            XFree(name);
        if (!found)
            found = Find(display, children[i], title);
    }
    if (children)
        XFree(children);
    return found;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s TITLE\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    const Window window = Find(display, DefaultRootWindow(display), argv[1]);
    XWindowAttributes attributes;
    if (!window || !XGetWindowAttributes(display, window, &attributes))
        return 1;
    // The middle half of the window: the map, clear of bars and edges.
    const int x = attributes.width / 4, y = attributes.height / 4;
    const int width = attributes.width / 2, height = attributes.height / 2;
    XImage* image =
        XGetImage(display, window, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image)
        return 1;
    long black = 0;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            if ((XGetPixel(image, column, row) & 0xffffff) == 0)
                ++black;
    std::printf("%ld %ld\n", black, long(width) * height);
    XDestroyImage(image);
    XCloseDisplay(display);
    return 0;
}
