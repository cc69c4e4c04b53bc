// The game's level scene without a window, for the level tools: a headless GL
// view of 1080 x 720 (the design size), the level pictures on the search path
// (the level tests' fixtures, then the game's art), a scratch writable folder
// (no saved records, no ghost) and no sound.
//
//     HeadlessGame game(paths);     // once per process
//     levelrun::LevelRunner runner;
//     runner.runLevel(...);
#pragma once

#include <string>

namespace levelrun {

struct GamePaths {
    std::string testData;  // tests/data
    std::string resources; // resources (its ipad/ folder holds the game's art)
    bool artFirst = false; // the game's art ahead of the fixtures (trial wheel pictures)
    // From TERN_TEST_DATA and TERN_RESOURCES, else the source tree's.
    static GamePaths fromEnvironment();
};

class HeadlessGame {
public:
    explicit HeadlessGame(const GamePaths& paths);
    ~HeadlessGame();
    bool ok() const { return _ok; }

private:
    bool _ok = false;
    std::string _writable;
};

} // namespace levelrun
