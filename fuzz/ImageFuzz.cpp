// libFuzzer target: Image decoding of arbitrary bytes, then a pixel-format
// conversion of whatever decoded.
//
// Build (clang, off by default):
//   CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DTERN_FUZZ=ON \
//       -DTERN_SANITIZE=address -DTERN_BUILD_TESTS=OFF -DTERN_BUILD_BENCH=OFF
//   cmake --build build/fuzz --target image_fuzz
//   build/fuzz/fuzz/image_fuzz -max_total_time=300 tests/data/images
//
// The first byte picks the device: odd values report PVRTC, ATC and BGRA
// support, so both the pass-through and the software paths are reached.
#include <cstdint>
#include <cstdlib>

#include "DrainAutoreleasePool.h"
#include "tern/base/Configuration.h"
#include "tern/renderer/Image.h"
#include "tern/renderer/Texture2D.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const DrainAutoreleasePool drain;
    if (size < 1) return 0;
    tern::Configuration::GPUInfo info;
    if (data[0] & 1)
        info.extensions =
            "GL_IMG_texture_compression_pvrtc GL_AMD_compressed_ATC_texture GL_EXT_texture_format_BGRA8888";
    tern::Configuration::getInstance()->applyGPUInfo(info);

    auto* image = new tern::Image();
    if (image->initWithImageData(data + 1, ssize_t(size - 1)) && !image->isCompressed()) {
        unsigned char* out = nullptr;
        ssize_t outLen = 0;
        using PF = tern::Texture2D::PixelFormat;
        for (PF target : {PF::RGBA4444, PF::AI88}) {
            tern::Texture2D::convertDataToFormat(image->getData(), image->getDataLen(), image->getRenderFormat(),
                                                 target, &out, &outLen);
            if (out != image->getData()) free(out);
        }
    }
    image->release();
    return 0;
}
