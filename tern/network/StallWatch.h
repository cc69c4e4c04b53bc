// StallWatch: notices a transfer that has received nothing for too long.
//
//     StallWatch watch(hints.timeoutInSeconds);   // 0: the default limit
//     ... on every byte received:  watch.touch();
//     ... when polling:            if (watch.stalled()) give up;
//
// A transfer that is slow but moving is never stalled; one that has stopped
// is given up after the limit, however much it received before.
#pragma once

#include <chrono>

namespace tern::network {

class StallWatch {
public:
    using Clock = std::chrono::steady_clock;
    // The limit when none is given: a waiting network request is never endless.
    static constexpr unsigned kDefaultSeconds = 60;

    explicit StallWatch(unsigned seconds = 0, Clock::time_point now = Clock::now())
        : _limit(std::chrono::seconds(seconds > 0 ? seconds : kDefaultSeconds)), _last(now)
    {}

    unsigned seconds() const { return static_cast<unsigned>(_limit.count()); }
    // Something arrived: the wait starts again.
    void touch(Clock::time_point now = Clock::now()) { _last = now; }
    bool stalled(Clock::time_point now = Clock::now()) const { return now - _last >= _limit; }

private:
    std::chrono::seconds _limit;
    Clock::time_point _last;
};

} // namespace tern::network
