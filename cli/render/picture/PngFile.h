#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// The same picture deflated band by band, each band as soon as its rows
// are made and on the thread that made them, then joined into one PNG
// file. A band's first row is stored unfiltered and every other one by the
// row above, so that no band needs a row of another.
class Bands {
public:
    // Band t holds rows bounds[t] .. bounds[t + 1] - 1, from 0 to height.
    Bands(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride,
          const std::vector<int>& bounds, Effort effort = Effort::Fast);
    ~Bands();
    Bands(const Bands&) = delete;
    Bands& operator=(const Bands&) = delete;

    // Makes every band's deflater; false without memory.
    bool Open();
    // Deflates band t once its rows are made; each band once, from any
    // thread, after Open.
    void Deflate(std::size_t t);
    // The PNG file once every band is deflated; nothing when one failed.
    std::optional<std::string> Finish();

private:
    struct State;
    std::unique_ptr<State> state;
};

} // namespace PngFile
