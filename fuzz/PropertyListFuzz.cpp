// libFuzzer target: property lists (XML or binary) from arbitrary bytes to a
// Value tree, and what was read written back in both forms.
//
// Build as fuzz/ImageFuzz.cpp says, then:
//   cmake --build build/fuzz --target plist_fuzz
//   build/fuzz/fuzz/plist_fuzz -max_total_time=300 -max_len=65536 tests/data/plists
#include <cstdint>
#include <string>

#include "DrainAutoreleasePool.h"
#include "tern/base/Log.h"
#include "tern/base/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const DrainAutoreleasePool drain;
    static const bool quiet = [] {
        tern::setLogSink([](const char*) {});
        return true;
    }();
    (void)quiet;
    tern::Value value;
    if (tern::propertyListToValue(reinterpret_cast<const char*>(data), size, value)) {
        std::string out;
        tern::valueToPropertyList(value, out);
        tern::valueToBinaryPropertyList(value, out);
    }
    return 0;
}
