/*
 * Finds the shared library that draws pictures and returns its drawing function, or the reason
 * there is none, and tells whether a picture's size can be drawn.
 */
#include "PictureModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

DrawPictureFunction LoadPictureModule(const std::string& programPath, std::string& whyNot) {
    const fs::path folder = fs::path(programPath).parent_path();
    // Tried in this order, so a module beside the program wins over one in the modules folder.
    const std::vector<fs::path> places{
        folder / kPictureModuleName,
        (folder / TESSEL_MODULES_FROM_PROGRAMS / kPictureModuleName).lexically_normal()};
    whyNot.clear();
    for (const fs::path& place : places) {
        std::error_code ec;
        if (!fs::exists(place, ec))
            continue;
        // Loaded for good: the process draws at most one picture and ends.
        void* module = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        // The first module that exists decides: if it cannot be loaded or lacks the symbol, the
        // search ends there and whyNot tells of that one.
        if (module == nullptr) {
            const char* error = ::dlerror();
            whyNot = error != nullptr ? error : place.string();
            return nullptr;
        }
        if (void* function = ::dlsym(module, kDrawPictureSymbol))
            return reinterpret_cast<DrawPictureFunction>(function);
        whyNot = place.string() + " has no " + kDrawPictureSymbol;
        return nullptr;
    }
    whyNot = std::string("no ") + kPictureModuleName + " beside the program or in " +
             places.back().parent_path().string();
    return nullptr;
}

std::string PictureSizeProblem(std::int64_t width, std::int64_t height, int zoom) {
    // The products are worked out in 64 bits, as width and height are 64-bit.
    return PicturePixelsProblem(width * kCellPixels * zoom, height * kCellPixels * zoom);
}

std::string PicturePixelsProblem(std::int64_t pixelsWide, std::int64_t pixelsHigh) {
    if (pixelsWide == 0 || pixelsHigh == 0)
        return "the map has no cells to draw";
    // A side of exactly kLongestPictureSide still passes; an empty string means no problem.
    if (pixelsWide <= kLongestPictureSide && pixelsHigh <= kLongestPictureSide)
        return {};
    return "the picture would be " + std::to_string(pixelsWide) + " x " +
           std::to_string(pixelsHigh) + " pixels; at most " + std::to_string(kLongestPictureSide) +
           " on a side are drawn";
}
