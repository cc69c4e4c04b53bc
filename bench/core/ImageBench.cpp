// Image decoding and pixel conversion on a 2048 x 2048 picture.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdlib>
#include <vector>

#include "tern/renderer/Image.h"
#include "tern/renderer/Texture2D.h"

namespace {

// Times two stages of picture loading on the CPU: decoding a PNG through tern::Image, and
// repacking raw pixels through Texture2D::convertDataToFormat. The decoder's input comes from
// pngFile(), which is called before the timed loop so that encoding is not measured. The converter
// fills its own buffer and takes its source and target formats from the registered argument pairs.
// Throughput counts the RGBA output for the decoder but the input bytes for the converter, so the
// two rates are not directly comparable.
constexpr int kSize = 2048;

// A 2048 x 2048 RGBA PNG with varied alpha, encoded in memory once.
const std::vector<unsigned char>& pngFile()
{
    static const std::vector<unsigned char> file = [] {
        std::vector<unsigned char> out;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // A lambda without captures is needed to convert to libpng's function pointer, so the
        // vector travels as the I/O pointer and must outlive the writing. libpng calls this
        // repeatedly, and each call appends its piece.
        png_set_write_fn(
            png, &out,
            [](png_structp p, png_bytep bytes, png_size_t length) {
                auto* sink = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(p));
                sink->insert(sink->end(), bytes, bytes + length);
            },
            nullptr);
        png_set_IHDR(png, info, kSize, kSize, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, 1);
        png_write_info(png, info);
        std::vector<unsigned char> row(kSize * 4);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                // The casts keep the low eight bits, so the pattern repeats every 256 pixels: x =
                // 300, y = 10 gives 44, 10, 38 and alpha 54.
                row[x * 4 + 0] = static_cast<unsigned char>(x);
                row[x * 4 + 1] = static_cast<unsigned char>(y);
                row[x * 4 + 2] = static_cast<unsigned char>(x ^ y);
                row[x * 4 + 3] = static_cast<unsigned char>(x + y);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        return out;
    }();
    return file;
}

void BM_DecodePng2048Premultiplied(benchmark::State& state)
{
    const auto& file = pngFile();
    for (auto _ : state) {
        auto* image = new tern::Image();
        bool ok = image->initWithImageData(file.data(), ssize_t(file.size()));
        benchmark::DoNotOptimize(ok);
        // Creating and releasing the image happens inside the loop, so that cost is part of the
        // measured time.
        image->release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize * kSize * 4);
}
BENCHMARK(BM_DecodePng2048Premultiplied)->Unit(benchmark::kMillisecond);

void BM_ConvertDataToFormat(benchmark::State& state)
{
    using PF = tern::Texture2D::PixelFormat;
    const PF origin = static_cast<PF>(state.range(0));
    const PF target = static_cast<PF>(state.range(1));
    // Three bytes is right only for RGB888, the one other origin registered below; an origin of
    // another size needs its own case here.
    const int bytesPerPixel = origin == PF::RGBA8888 ? 4 : 3;
    std::vector<unsigned char> pixels(size_t(kSize) * kSize * bytesPerPixel);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>(i * 31);
    for (auto _ : state) {
        unsigned char* out = nullptr;
        ssize_t outLen = 0;
        tern::Texture2D::convertDataToFormat(pixels.data(), ssize_t(pixels.size()), origin, target, &out, &outLen);
        benchmark::DoNotOptimize(out);
        // The converter may hand back the input pointer itself, which the vector owns. Only a
        // separate block is freed here, otherwise the vector's memory would be freed twice.
        if (out != pixels.data()) free(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
}
BENCHMARK(BM_ConvertDataToFormat)
    ->Args({int(tern::Texture2D::PixelFormat::RGBA8888), int(tern::Texture2D::PixelFormat::RGBA4444)})
    ->Args({int(tern::Texture2D::PixelFormat::RGBA8888), int(tern::Texture2D::PixelFormat::RGB565)})
    ->Args({int(tern::Texture2D::PixelFormat::RGB888), int(tern::Texture2D::PixelFormat::RGBA8888)})
    ->Args({int(tern::Texture2D::PixelFormat::RGBA8888), int(tern::Texture2D::PixelFormat::AI88)})
    ->Unit(benchmark::kMillisecond);

} // namespace
