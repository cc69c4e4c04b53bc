// A well-formed recorded run for the backend tests: samples standing at one
// spot, as many as wanted (their count gives the run's time).
#pragma once

#include <string>

#include "gameplay/TruckInfo.h"

namespace backendtest {

inline std::string runFile(int samples, float x = 200.0f)
{
    TruckInfo run;
    TruckInfoSample sample;
    sample.chassisPosition = tern::Vec2(x, 200.0f);
    sample.rearPosition = tern::Vec2(x - 40.0f, 170.0f);
    sample.frontPosition = tern::Vec2(x + 40.0f, 170.0f);
    for (int i = 0; i < samples; ++i)
        run.addSample(sample);
    const auto bytes = run.encode(TruckInfo::timeValueOf(samples));
    return std::string(bytes.begin(), bytes.end());
}

} // namespace backendtest
