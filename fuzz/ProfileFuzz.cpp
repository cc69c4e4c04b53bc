// libFuzzer target: the saved-progress reader and the run-recording reader on
// arbitrary bytes. Whatever a damaged or foreign file holds, the profile keeps
// every value in range and a recording is either refused untouched or taken
// whole with a count of at most 2047 and finite poses.
//
// Build as fuzz/ImageFuzz.cpp says, target profile_fuzz; run:
//   build/fuzz/fuzz/profile_fuzz -max_total_time=300
// The first byte picks the reader (even: profile, odd: recording).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "DrainAutoreleasePool.h"
#include "gameplay/GameState.h"
#include "gameplay/TruckInfo.h"

namespace {

void check(bool ok)
{
    if (!ok) std::abort();
}

void fuzzProfile(const uint8_t* data, size_t size)
{
    GameState state;
    state.decode(data, size);
    for (int32_t flag : state.productOwned)
        check(flag == 0 || flag == 1);
    check(state.selectedTruck >= 0 && state.selectedTruck < GameState::kTrucks);
    check(state.selectedWheel >= 0 && state.selectedWheel < GameState::kWheels);
    check(state.coins >= 0 && state.coins <= GameState::kMaxCoins);
    for (int32_t record : state.levelRecords)
        check(record >= 0 && record <= GameState::kUnplayed);
    check(state.misc[GameState::kSoundSetting] >= -1 && state.misc[GameState::kSoundSetting] <= 1);
    check(state.getRunCount() >= -1);
    state.addCoins(INT32_MAX, false);
    check(state.coins <= GameState::kMaxCoins);

    // The same bytes as a cloud backup.
    int32_t values[GameState::kBackupValues] = {};
    for (size_t i = 0; i < GameState::kBackupValues && 4 * i + 4 <= size; ++i)
        values[i] = static_cast<int32_t>(data[4 * i] | data[4 * i + 1] << 8 | data[4 * i + 2] << 16 |
                                         static_cast<uint32_t>(data[4 * i + 3]) << 24);
    state.applyBackupValues(values);
    check(state.coins >= 0 && state.coins <= GameState::kMaxCoins);
}

void fuzzRecording(const uint8_t* data, size_t size)
{
    static auto info = std::make_unique<TruckInfo>();
    info->count = 0;
    info->timeValue = TruckInfo::kNoTime;
    if (!info->decode(data, size)) {
        check(info->count == 0 && info->timeValue == TruckInfo::kNoTime);
        return;
    }
    check(info->count >= 0 && info->count <= TruckInfo::kMaxSamples);
    check(info->timeValue == TruckInfo::timeValueOf(info->count));
    for (int i = 0; i < info->count; ++i) {
        const TruckInfoSample& s = info->samples[i];
        check(std::isfinite(s.chassisPosition.x) && std::isfinite(s.frontAngle));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const DrainAutoreleasePool drain;
    if (size < 1) return 0;
    if (data[0] & 1)
        fuzzRecording(data + 1, size - 1);
    else
        fuzzProfile(data + 1, size - 1);
    return 0;
}
