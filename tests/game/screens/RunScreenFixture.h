// The screens over a run: a running level scene (flat ground, the real HUD)
// on the screen tests' fixture, a fake ad network whose rewarded videos and
// interstitials the test makes available, and short ways to end the run.
//
//     mainSceneHud* hud = startRun(15);
//     ads.reward = true;
//     pass(700);                        // the level's finish step runs
//     auto* result = overlay<PassLevelLayer>();
#pragma once

#include "game/screens/ScreenTestSupport.h"
#include "gameplay/mainSceneHud.h"
#include "tern/menus/MenuItem.h"

namespace levelscene {
class ScriptedLevel;
}

namespace runscreens {

// What the fake ad network offers and what it was asked to show.
struct FakeAds {
    bool reward = false;
    bool interstitial = false;
    int rewardShows = 0;
    int interstitialShows = 0;
};

class RunScreenTest : public screentest::ScreenTest {
public:
    // How many interstitial notices were made.
    static int noticesMade;

protected:
    void SetUp() override;
    void TearDown() override;

    // A running game scene of the level (flat ground), its run started.
    mainSceneHud* startRun(int level);
    levelscene::ScriptedLevel* level() const { return _level; }
    mainSceneHud* hud() const { return _hud; }

    // Ends the run as passed in timeValue tenths of a second (the finish step records it).
    void pass(int timeValue);
    // Ends the run as failed for the reason (0 pit, 1 crash, 2 time out, 3 replay over).
    void fail(int reason);

    // The HUD's overlay of that class (the last one added), or null.
    template <class T> T* overlay() const
    {
        T* found = nullptr;
        if (_hud)
            for (tern::Node* child : _hud->getChildren())
                if (auto* t = dynamic_cast<T*>(child); t && t->getParent()) found = t;
        return found;
    }
    // Number of children of that class on the HUD.
    template <class T> int overlayCount() const
    {
        int n = 0;
        if (_hud)
            for (tern::Node* child : _hud->getChildren())
                n += dynamic_cast<T*>(child) != nullptr;
        return n;
    }
    // The item's normal image's texture file name ("" without one).
    static std::string imageOf(tern::MenuItem* item);
    // Whether the running screen is the garage (reached through the main menu's link).
    bool inGarage() const;
    // Frames of 1/60 s for that many seconds.
    void seconds(float s) { frames(int(s * 60.0f + 0.5f)); }

    FakeAds ads;

private:
    levelscene::ScriptedLevel* _level = nullptr;
    mainSceneHud* _hud = nullptr;
};

} // namespace runscreens
