// The challenge mode without a network: the ghost's loading failure is said
// where it can be read, clear of the start flag.
#include <gtest/gtest.h>

#include "app/bridge/CommandBridge.h"
#include "game/screens/RunScreenFixture.h"
#include "game/support/LevelSceneFixture.h"
#include "gameplay/GameManager.h"
#include "tern/2d/Sprite.h"
#include "tern/text/Label.h"

namespace runscreens {
namespace {

using ChallengeNoticeTest = RunScreenTest;

// A node's box in window points.
tern::Rect windowBox(tern::Node* node)
{
    const tern::Rect local = node->getBoundingBox();
    const tern::Vec2 a = node->getParent()->convertToWorldSpace(local.origin);
    const tern::Vec2 b =
        node->getParent()->convertToWorldSpace(local.origin + tern::Vec2(local.size.width, local.size.height));
    return tern::Rect(a.x, a.y, b.x - a.x, b.y - a.y);
}

// Above the flag or beside it.
void expectClear(tern::Node* text, tern::Node* flag)
{
    const tern::Rect n = windowBox(text), f = windowBox(flag);
    EXPECT_TRUE(n.getMinY() > f.getMaxY() || n.getMaxX() < f.getMinX() || n.getMinX() > f.getMaxX())
        << "text " << n.getMinX() << ".." << n.getMaxX() << " x " << n.getMinY() << ".." << n.getMaxY() << ", flag "
        << f.getMinX() << ".." << f.getMaxX() << " x " << f.getMinY() << ".." << f.getMaxY();
}

TEST_F(ChallengeNoticeTest, TheGhostsLoadingNoticesStayClearOfTheStartFlag)
{
    GameManager::getInstance()->challengeMode = 1;
    ASSERT_NE(startRun(3), nullptr);
    level()->runStarted = false; // waiting for the ghost
    seconds(0.5f);
    mainSceneHud* hud = level()->getHud();
    tern::Node* flag = nullptr; // the start flag: anchored at its foot, 0.43 of the width in
    for (tern::Node* child : level()->getChildren())
        if (dynamic_cast<tern::Sprite*>(child) && child->getAnchorPoint() == tern::Vec2::ZERO &&
            child->getPositionX() == 0.43f * 1080.0f)
            flag = child;
    ASSERT_NE(flag, nullptr);
    ASSERT_NE(hud->loadingLabel, nullptr);
    EXPECT_TRUE(hud->loadingLabel->isVisible());
    expectClear(hud->loadingLabel, flag);

    bridgeState().downloadStatus = -1; // the download failed: offline
    seconds(0.5f);
    EXPECT_FALSE(hud->loadingLabel->isVisible());
    tern::Node* notice = nullptr;
    for (tern::Node* child : hud->getChildren())
        if (auto* label = dynamic_cast<tern::Label*>(child);
            label && label->getString().rfind("Loading failed.", 0) == 0)
            notice = label;
    ASSERT_NE(notice, nullptr);
    expectClear(notice, flag);
}

} // namespace
} // namespace runscreens
