// Run files the backend takes for the benchmarks: a drive of level 1 (all
// levels start and finish alike) from the start to just past the finish at
// an even pace, the wheels at their anchors; the variant shifts it a little,
// so that no two variants have the same bytes (a server takes a content from
// one player only).
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "gameplay/TruckInfo.h"

namespace benchdrive {

inline std::vector<uint8_t> driveFile(int samples, int variant)
{
    static const nlohmann::json level = [] {
        std::ifstream file(std::string(TERN_SOURCE_DIR) + "/server/cloud/runLimits.json");
        return nlohmann::json::parse(file)["levels"]["1"];
    }();
    const float startX = 300.0f, endX = level["finishX"].get<float>() + 20.0f;
    const float y = level["start"]["y"].get<float>() - 60.0f + 0.0005f * static_cast<float>(variant % 600000);
    auto recorder = std::make_unique<TruckInfo>();
    for (int i = 0; i < samples; ++i) {
        const float x = startX + (endX - startX) * static_cast<float>(i) / static_cast<float>(samples - 1);
        TruckInfoSample sample;
        sample.chassisPosition = tern::Vec2(x, y);
        sample.rearPosition = tern::Vec2(x - 80.0f, y - 32.0f);
        sample.frontPosition = tern::Vec2(x + 80.0f, y - 32.0f);
        sample.rearAngle = sample.frontAngle = -50.0f * static_cast<float>(i);
        recorder->addSample(sample);
    }
    return recorder->encode(TruckInfo::timeValueOf(samples));
}

} // namespace benchdrive
