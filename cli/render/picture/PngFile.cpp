#include "PngFile.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <system_error>
#include <thread>
#include <vector>

namespace PngFile {
namespace {

constexpr std::size_t kChunkLimit = std::size_t(1) << 20; // bytes of one IDAT chunk
constexpr int kRowsABand = 128;
constexpr unsigned kMaxThreads = 8;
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

// One band of rows, deflated on its own: a raw deflate stream that ends
// the stream when last, else flushes to a byte boundary so that the next
// band's stream can follow it.
struct Band {
    int first = 0;
    int end = 0;
    bool last = false;
    std::string deflated;
    std::uint32_t adler = 1;
    bool ok = false;
};

void Deflate(const std::uint32_t* pixels, int width, std::ptrdiff_t stride, Band& band) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    const std::size_t rowBytes = 1 + std::size_t(width) * 3;
    std::vector<unsigned char> row(rowBytes);
    std::vector<unsigned char> above(rowBytes, 0), here(rowBytes);
    auto bytesOf = [&](int y, std::vector<unsigned char>& rgb) {
        const std::uint32_t* line = pixels + y * stride;
        for (int x = 0; x < width; ++x) {
            rgb[std::size_t(3 * x)] = static_cast<unsigned char>(line[x] >> 16);
            rgb[std::size_t(3 * x + 1)] = static_cast<unsigned char>(line[x] >> 8);
            rgb[std::size_t(3 * x + 2)] = static_cast<unsigned char>(line[x]);
        }
    };
    if (band.first > 0)
        bytesOf(band.first - 1, above);
    // Deflates what stream holds with flush, appending the output to the
    // band's; false when zlib fails.
    std::array<unsigned char, 64 * 1024> out;
    auto run = [&](int flush) {
        do {
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            const int status = deflate(&stream, flush);
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                return false;
            band.deflated.append(reinterpret_cast<const char*>(out.data()),
                                 out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
        return stream.avail_in == 0;
    };
    bool ok = true;
    try {
        for (int y = band.first; y < band.end && ok; ++y) {
            bytesOf(y, here);
            row[0] = kFilterUp;
            for (std::size_t i = 0; i + 1 < rowBytes; ++i)
                row[i + 1] = static_cast<unsigned char>(here[i] - above[i]);
            band.adler = std::uint32_t(adler32_z(band.adler, row.data(), rowBytes));
            stream.next_in = row.data();
            stream.avail_in = uInt(rowBytes);
            ok = run(Z_NO_FLUSH);
            std::swap(above, here);
        }
        ok = ok && run(band.last ? Z_FINISH : Z_SYNC_FLUSH);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    deflateEnd(&stream);
    band.ok = ok;
}

unsigned ThreadsFor(int height) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<unsigned>(unsigned(height / kRowsABand), 1u, std::min(cores, kMaxThreads));
}

} // namespace

std::optional<std::string> Encode(const std::uint32_t* pixels, int width, int height,
                                  std::ptrdiff_t stride) {
    if (width < 1 || height < 1)
        return std::nullopt;
    const unsigned threads = ThreadsFor(height);
    std::vector<Band> bands(threads);
    for (unsigned t = 0; t < threads; ++t) {
        bands[t].first = int(std::int64_t(height) * t / threads);
        bands[t].end = int(std::int64_t(height) * (t + 1) / threads);
        bands[t].last = t + 1 == threads;
    }
    std::vector<std::thread> workers;
    try {
        for (unsigned t = 1; t < threads; ++t)
            workers.emplace_back(Deflate, pixels, width, stride, std::ref(bands[t]));
    } catch (const std::system_error&) {
        // The bands without a thread are deflated here below.
    }
    Deflate(pixels, width, stride, bands[0]);
    for (std::thread& worker : workers)
        worker.join();
    for (std::size_t t = workers.size() + 1; t < bands.size(); ++t)
        Deflate(pixels, width, stride, bands[t]);

    const std::size_t rowBytes = 1 + std::size_t(width) * 3;
    std::uint32_t adler = 1;
    std::size_t deflatedSize = 0;
    for (const Band& band : bands) {
        if (!band.ok)
            return std::nullopt;
        const auto length = z_off_t(rowBytes * std::size_t(band.end - band.first));
        adler = std::uint32_t(adler32_combine(adler, band.adler, length));
        deflatedSize += band.deflated.size();
    }
    try {
        // The zlib stream: its header (deflate, 32 KiB window, fastest),
        // the bands, the Adler-32 of all the filtered rows.
        std::string zlib;
        zlib.reserve(deflatedSize + 6);
        zlib += char(0x78);
        zlib += char(0x01);
        for (Band& band : bands) {
            zlib += band.deflated;
            std::string().swap(band.deflated);
        }
        Put32(zlib, adler);

        std::string png("\x89PNG\r\n\x1a\n", 8);
        png.reserve(zlib.size() + zlib.size() / kChunkLimit * 12 + 64);
        std::string header;
        Put32(header, std::uint32_t(width));
        Put32(header, std::uint32_t(height));
        header += char(8); // bits a channel
        header += char(2); // RGB
        header += std::string(3, '\0'); // deflate, adaptive filtering, no interlace
        Chunk(png, "IHDR", header.data(), header.size());
        for (std::size_t at = 0; at < zlib.size(); at += kChunkLimit)
            Chunk(png, "IDAT", zlib.data() + at, std::min(kChunkLimit, zlib.size() - at));
        Chunk(png, "IEND", nullptr, 0);
        return png;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

} // namespace PngFile
