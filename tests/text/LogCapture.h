// Collects the engine's log lines while alive.
#pragma once

#include <string>
#include <vector>

#include "tern/base/Log.h"

namespace tern::test {

// Sends log lines to one static list that each constructor empties and that outlives the object.
// Captures must not overlap: a second one clears the first's lines, and either destructor removes
// the sink.
class LogCapture {
public:
    LogCapture()
    {
        lines().clear();
        setLogSink([](const char* line) { lines().emplace_back(line); });
    }
    ~LogCapture() { setLogSink(nullptr); }

    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> captured;
        return captured;
    }

    bool contains(const std::string& text) const
    {
        for (const auto& line : lines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};

} // namespace tern::test
