// The levels' bounds the level tests hold, in one place: the level author
// sets them as the levels change (tern_levels report and population print the
// figures they bound).
#pragma once

#include <array>

namespace levelscene {

// Levels whose kept plans may lose three stars with their inputs moved by 6
// frames or given 0.1 s late (they still must take them on every pick-up
// draw as kept); every other level's plan keeps them. None today: a level
// re-laid out whose plan is not yet robust goes here (std::array{12, 40}).
inline constexpr std::array<int, 0> kPlansNotYetRobust{};
// Levels whose kept plans keep three stars moved or late on the first
// pick-up draw but not yet on every one; every other level's plan keeps them
// on all five draws.
inline constexpr std::array kPlansRobustOnTheFirstDrawOnly{47};

// The population sample of a chapter: players (drawn from seed 1) on each of
// its sample levels, and the share of those runs that must finish, at least
// and at most. A chapter's sample levels are its first, middle and last.
struct ChapterBound {
    int chapter;
    double leastFinish;
    double mostFinish;
};
inline constexpr int kSamplePlayers = 6;
// Set around the levels as they are (the sample finished 13, 12, 10, 6, 15,
// 14 and 15 of 18 runs); the aim is about 0.85-0.9 in chapter 1 falling to
// 0.3-0.4 in chapter 7.
inline constexpr ChapterBound kChapterBounds[] = {
    {1, 0.7, 1.0}, {2, 0.55, 1.0}, {3, 0.45, 0.9}, {4, 0.15, 0.6}, {5, 0.5, 0.95}, {6, 0.55, 1.0}, {7, 0.4, 0.85},
};

} // namespace levelscene
