// libFuzzer target: bitmap-font descriptions (.fnt, text and binary forms)
// parsed from arbitrary bytes, then the kerning of a short text.
//
// Build (clang, off by default):
//   CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DTERN_FUZZ=ON \
//       -DTERN_SANITIZE=address -DTERN_BUILD_TESTS=OFF -DTERN_BUILD_BENCH=OFF
//   cmake --build build/fuzz --target fnt_fuzz
//   build/fuzz/fuzz/fnt_fuzz -max_total_time=300 tests/data/text
#include <cstdint>
#include <string>

#include "DrainAutoreleasePool.h"
#include "tern/text/FontFNT.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const DrainAutoreleasePool drain;
    const std::string contents(reinterpret_cast<const char*>(data), size);
    tern::BMFontConfiguration* config = tern::BMFontConfiguration::createWithContents(contents, "/fuzz/font.fnt");
    if (config) {
        config->retain();
        volatile size_t sink =
            config->_fontDefDictionary.size() + config->_kerningDictionary.size() + config->getAtlasName().size();
        (void)sink;
        config->release();
    }
    return 0;
}
