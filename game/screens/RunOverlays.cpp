/*
 * Supplies the HUD with functions that build the screens laid over a run, each handed back as a
 * plain Node. A call makes a new layer, or gives null when the layer's create() does.
 */
#include "screens/RunOverlays.h"

#include "screens/PassLevelLayer.h"
#include "screens/PauseLayer.h"
#include "screens/ReviveLayer.h"
#include "screens/RewardLayer.h"

HudOverlayFactories runOverlayFactories()
{
    HudOverlayFactories factories;
    factories.pauseLayer = [](int mode, mainSceneLayer* level) -> tern::Node* {
        PauseLayer* pause = PauseLayer::create(mode);
        if (pause) {
            pause->gameLayer = level;
            if (mode == 1) pause->addWatchPanel();
        }
        return pause;
    };
    // The revive and reward offers ignore the level: they work through the HUD, found as their
    // parent.
    factories.reviveLayer = [](mainSceneLayer*) -> tern::Node* { return ReviveLayer::create(); };
    factories.rewardLayer = [](mainSceneLayer*) -> tern::Node* { return RewardLayer::create(); };
    factories.passLevelLayer = [](bool adNotice, mainSceneLayer* level) -> tern::Node* {
        PassLevelLayer* result = PassLevelLayer::create(adNotice);
        if (result) result->gameLayer = level;
        return result;
    };
    return factories;
}
