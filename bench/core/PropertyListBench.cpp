// Reading a 100,000-element array from a binary property list, against the
// same data as XML. The binary reader walks the array in order; indexing each
// item from the front made it quadratic.
#include <benchmark/benchmark.h>

#include <string>

#include "tern/base/PropertyList.h"

namespace {

tern::Value hundredThousandIntegers()
{
    tern::ValueVector items;
    items.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        items.emplace_back(i);
    return tern::Value(std::move(items));
}

void readArray(benchmark::State& state, bool binary)
{
    std::string bytes;
    const tern::Value value = hundredThousandIntegers();
    const bool written =
        binary ? tern::valueToBinaryPropertyList(value, bytes) : tern::valueToPropertyList(value, bytes);
    if (!written) {
        state.SkipWithError("could not write the list");
        return;
    }
    for (auto _ : state) {
        tern::Value read;
        benchmark::DoNotOptimize(tern::propertyListToValue(bytes.data(), bytes.size(), read));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}

void BM_PropertyListBinaryArray100k(benchmark::State& state) { readArray(state, true); }
void BM_PropertyListXMLArray100k(benchmark::State& state) { readArray(state, false); }

BENCHMARK(BM_PropertyListBinaryArray100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PropertyListXMLArray100k)->Unit(benchmark::kMillisecond);

} // namespace
