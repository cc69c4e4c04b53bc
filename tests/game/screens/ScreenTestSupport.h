// Shared pieces of the screen tests: a fresh Director over a headless view of
// 1080 x 720 with the game's real art and font on the search paths, a new
// player's profile, recorded sounds and bridge calls, and synthetic touches
// and keys sent through the Director's dispatcher.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <cstdint>
#include <vector>

#include "2d/SceneTestSupport.h"
#include "game/GameTestSupport.h"
#include "tern/base/EventKeyboard.h"
#include "tern/base/EventTouch.h"

namespace tern {
class Node;
class Scene;
class Touch;
} // namespace tern

namespace screentest {

class ScreenTest : public tern::test::DirectorTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs n frames of dt seconds (drawing each).
    void frames(int n, float dt = 1.0f / 60.0f);
    // Runs frames until the fade to the next screen is over (0.5 s and a bit).
    void finishFade();
    // Starts the scene as the running one and lets it enter.
    void start(tern::Scene* scene);

    // Touches at window points (origin bottom left), one finger per id.
    void touch(tern::EventTouch::EventCode code, float x, float y, int id = 1);
    void tap(float x, float y, int id = 1);
    void tapNode(tern::Node* node); // at the centre of its bounding box on the screen
    void began(float x, float y, int id = 1) { touch(tern::EventTouch::EventCode::BEGAN, x, y, id); }
    void moved(float x, float y, int id = 1) { touch(tern::EventTouch::EventCode::MOVED, x, y, id); }
    void ended(float x, float y, int id = 1) { touch(tern::EventTouch::EventCode::ENDED, x, y, id); }
    void key(tern::EventKeyboard::KeyCode code, bool pressed);
    void backKey(); // pressed then released

    // The layer at the top of the running scene (after a fade: the screen's own).
    tern::Node* runningLayer() const;
    template <class T> T* running() const { return dynamic_cast<T*>(runningLayer()); }

    // Whether the ad layer has a rewarded video to offer (a fake network behind ADManager).
    void rewardVideo(bool available);

    // Draws the next frame into a 1080 x 720 offscreen target and returns its
    // RGBA pixels, bottom row first (so row y is window y).
    std::vector<uint8_t> renderFrame();
    // Draws the next frame into a 1080 x 720 offscreen target and compares it
    // with tests/data/game/screens/<name>.png: passes when at most 1 % of the
    // pixels differ by more than 40 in a channel. With TERN_UPDATE_SCREENSHOTS
    // set, writes the reference instead (look at it before committing it).
    ::testing::AssertionResult matchesScreenshot(const std::string& name);

    // The web pages the screens asked to open.
    std::vector<std::string> pagesOpened;
    gametest::SoundLog* sounds = nullptr;
    gametest::FakeBackend* backend = nullptr;
    bool viewEnded = false;

private:
    std::map<int, tern::Touch*> _touches;
    unsigned _fbo = 0, _colour = 0, _depth = 0;
    std::vector<std::string> _savedPaths;
};

} // namespace screentest
