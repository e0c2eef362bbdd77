#include "PngFile.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace PngFile {
namespace {

constexpr std::size_t kChunkLimit = std::size_t(1) << 20; // bytes of one IDAT chunk
constexpr int kRowsABand = 128;
constexpr unsigned kMaxThreads = 8;
// Pictures of more filtered bytes are deflated on this thread alone, their
// output grown as it comes instead of reserved for the worst case.
constexpr std::size_t kMostBytesInBands = std::size_t(64) << 20;
constexpr unsigned char kFilterNone = 0;
constexpr unsigned char kFilterUp = 2;

void Put32(std::string& out, std::uint32_t value) {
    out += char(value >> 24);
    out += char(value >> 16 & 0xff);
    out += char(value >> 8 & 0xff);
    out += char(value & 0xff);
}

void Chunk(std::string& out, const char* type, const char* data, std::size_t size) {
    Put32(out, std::uint32_t(size));
    const std::size_t start = out.size();
    out.append(type, 4);
    out.append(data, size);
    const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + start);
    Put32(out, std::uint32_t(crc32_z(crc32(0, nullptr, 0), bytes, size + 4)));
}

struct Picture {
    const std::uint32_t* pixels;
    int width;
    std::ptrdiff_t stride;

    std::size_t RowBytes() const { return 1 + std::size_t(width) * 3; }

    // Row y's bytes, R, G, B a pixel.
    void BytesOf(int y, unsigned char* __restrict rgb) const {
        const std::uint32_t* __restrict line = pixels + y * stride;
        const int count = width;
        for (int x = 0; x < count; ++x) {
            const std::uint32_t pixel = line[x];
            rgb[3 * x] = static_cast<unsigned char>(pixel >> 16);
            rgb[3 * x + 1] = static_cast<unsigned char>(pixel >> 8);
            rgb[3 * x + 2] = static_cast<unsigned char>(pixel);
        }
    }
};

// Each byte less the byte above it, in plain pointers so that the
// compiler does it many bytes at a time.
void FilterUp(const unsigned char* __restrict here, const unsigned char* __restrict above,
              unsigned char* __restrict out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<unsigned char>(here[i] - above[i]);
}

// One band of rows, deflated on its own into a raw deflate stream that
// ends the whole stream when last, else flushes to a byte boundary so
// that the next band's stream can follow it. Everything it needs is made
// by Open on the thread that opens it, so that deflating allocates only
// when the output outgrows what was reserved; it stays where it was
// opened (zlib's state points back at the stream).
class Band {
public:
    int first = 0;
    int end = 0;
    bool last = false;
    // The first row stored unfiltered rather than by the row above, so
    // that the band needs no row of another.
    bool alone = false;

    Band() = default;
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;
    ~Band() {
        if (open)
            deflateEnd(&stream);
    }

    // False without memory; reserve says whether to make room for the
    // band's worst-case output now.
    bool Open(const Picture& picture, int level, bool reserve) {
        if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            return false;
        open = true;
        const std::size_t rowBytes = picture.RowBytes();
        row.resize(rowBytes);
        above.assign(rowBytes, 0);
        here.resize(rowBytes);
        out.resize(64 * 1024);
        if (reserve) {
            const std::size_t raw = rowBytes * std::size_t(end - first);
            deflated.reserve(deflateBound(&stream, uLong(raw)) + raw / 256 + 1024);
        }
        return true;
    }

    void Deflate(const Picture& picture) {
        ok = false;
        try {
            ok = DeflateRows(picture);
        } catch (const std::bad_alloc&) {
        }
    }

    bool ok = false;
    std::uint32_t adler = 1;
    std::string deflated;

private:
    bool DeflateRows(const Picture& picture) {
        const std::size_t rowBytes = picture.RowBytes();
        if (first > 0 && !alone)
            picture.BytesOf(first - 1, above.data());
        for (int y = first; y < end; ++y) {
            picture.BytesOf(y, here.data());
            if (y == first && alone) {
                row[0] = kFilterNone;
                std::copy(here.begin(), here.end() - 1, row.begin() + 1);
            } else {
                row[0] = kFilterUp;
                FilterUp(here.data(), above.data(), row.data() + 1, rowBytes - 1);
            }
            adler = std::uint32_t(adler32_z(adler, row.data(), rowBytes));
            stream.next_in = row.data();
            stream.avail_in = uInt(rowBytes);
            if (!Run(Z_NO_FLUSH))
                return false;
            std::swap(above, here);
        }
        return Run(last ? Z_FINISH : Z_SYNC_FLUSH);
    }

    // Deflates what the stream holds with flush, appending the output.
    bool Run(int flush) {
        do {
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            const int status = deflate(&stream, flush);
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                return false;
            deflated.append(reinterpret_cast<const char*>(out.data()),
                            out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
        return stream.avail_in == 0;
    }

    z_stream stream{};
    bool open = false;
    std::vector<unsigned char> row, above, here, out;
};

unsigned BandsFor(const Picture& picture, int height) {
    if (picture.RowBytes() * std::size_t(height) > kMostBytesInBands)
        return 1;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<unsigned>(unsigned(height / kRowsABand), 1u, std::min(cores, kMaxThreads));
}

// The PNG file of the bands deflated; nothing when a band failed.
std::optional<std::string> Join(Band* bands, std::size_t count, int width, int height,
                                Effort effort) {
    const std::size_t rowBytes = 1 + std::size_t(width) * 3;
    std::uint32_t adler = 1;
    std::size_t deflatedSize = 0;
    for (std::size_t t = 0; t < count; ++t) {
        if (!bands[t].ok)
            return std::nullopt;
        const auto length = z_off_t(rowBytes * std::size_t(bands[t].end - bands[t].first));
        adler = std::uint32_t(adler32_combine(adler, bands[t].adler, length));
        deflatedSize += bands[t].deflated.size();
    }
    // The zlib stream: its header (deflate, 32 KiB window, the level
    // as its hint), the bands, the Adler-32 of all the filtered rows.
    std::string zlib;
    zlib.reserve(deflatedSize + 6);
    zlib += char(0x78);
    zlib += char(effort == Effort::Fast ? 0x01 : 0x9c);
    for (std::size_t t = 0; t < count; ++t) {
        zlib += bands[t].deflated;
        std::string().swap(bands[t].deflated);
    }
    Put32(zlib, adler);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    png.reserve(zlib.size() + zlib.size() / kChunkLimit * 12 + 64);
    std::string header;
    Put32(header, std::uint32_t(width));
    Put32(header, std::uint32_t(height));
    header += char(8);              // bits a channel
    header += char(2);              // RGB
    header += std::string(3, '\0'); // deflate, adaptive filtering, no interlace
    Chunk(png, "IHDR", header.data(), header.size());
    for (std::size_t at = 0; at < zlib.size(); at += kChunkLimit)
        Chunk(png, "IDAT", zlib.data() + at, std::min(kChunkLimit, zlib.size() - at));
    Chunk(png, "IEND", nullptr, 0);
    return png;
}

} // namespace

std::optional<std::string> Encode(const std::uint32_t* pixels, int width, int height,
                                  std::ptrdiff_t stride, Effort effort) {
    if (width < 1 || height < 1)
        return std::nullopt;
    const Picture picture{pixels, width, stride};
    const int level = effort == Effort::Fast ? Z_BEST_SPEED : Z_DEFAULT_COMPRESSION;
    const unsigned count = BandsFor(picture, height);
    try {
        std::unique_ptr<Band[]> bands(new Band[count]);
        for (unsigned t = 0; t < count; ++t) {
            bands[t].first = int(std::int64_t(height) * t / count);
            bands[t].end = int(std::int64_t(height) * (t + 1) / count);
            bands[t].last = t + 1 == count;
            if (!bands[t].Open(picture, level, count > 1))
                return std::nullopt;
        }
        std::vector<std::thread> workers;
        workers.reserve(count);
        try {
            for (unsigned t = 1; t < count; ++t)
                workers.emplace_back(&Band::Deflate, &bands[t], std::cref(picture));
        } catch (const std::system_error&) {
            // The bands without a thread are deflated here below.
        }
        bands[0].Deflate(picture);
        for (std::thread& worker : workers)
            worker.join();
        for (std::size_t t = workers.size() + 1; t < count; ++t)
            bands[t].Deflate(picture);

        return Join(bands.get(), count, width, height, effort);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

struct Bands::State {
    Picture picture;
    int height;
    Effort effort;
    std::vector<int> bounds;
    std::unique_ptr<Band[]> bands;
};

Bands::Bands(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride,
             const std::vector<int>& bounds, Effort effort)
    : state(new State{{pixels, width, stride}, height, effort, bounds, {}}) {}

Bands::~Bands() = default;

bool Bands::Open() {
    const std::size_t count = state->bounds.size() - 1;
    if (state->picture.width < 1 || state->height < 1 || state->bounds.size() < 2)
        return false;
    const int level = state->effort == Effort::Fast ? Z_BEST_SPEED : Z_DEFAULT_COMPRESSION;
    try {
        state->bands.reset(new Band[count]);
        for (std::size_t t = 0; t < count; ++t) {
            Band& band = state->bands[t];
            band.first = state->bounds[t];
            band.end = state->bounds[t + 1];
            band.last = t + 1 == count;
            band.alone = true;
            if (!band.Open(state->picture, level, count > 1))
                return false;
        }
        return true;
    } catch (const std::bad_alloc&) {
        state->bands.reset();
        return false;
    }
}

void Bands::Deflate(std::size_t t) {
    state->bands[t].Deflate(state->picture);
}

std::optional<std::string> Bands::Finish() {
    try {
        return Join(state->bands.get(), state->bounds.size() - 1, state->picture.width,
                    state->height, state->effort);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

} // namespace PngFile
