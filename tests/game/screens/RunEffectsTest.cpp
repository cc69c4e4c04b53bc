// What a run shows besides the truck: its exhaust on screen, the crash
// explosion and the dirt spray, and the physics bodies drawn in debug mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "game/screens/RunScreenFixture.h"
#include "game/support/LevelSceneFixture.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameParticles.h"
#include "gameplay/GLESDebugDraw.h"
#include "gameplay/Truck.h"
#include "tern/renderer/Texture2D.h"

namespace runscreens {
namespace {

// The tests start a real run, find the effect nodes under the truck and check both their settings
// and what reaches the screen. For the screen they draw a frame with the effect and one without
// it, then count the changed pixels in a box, so no reference picture is needed.
class RunEffectsTest : public RunScreenTest {
protected:
    // Pixels of the window box (x, y, w, h) that differ by more than 30 in a channel.
    static int differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x, int y, int w, int h)
    {
        int count = 0;
        // The box is clamped to the 1080 x 720 window, so a box that hangs over an edge counts
        // only its visible part and never indexes outside the buffers.
        for (int row = std::max(0, y); row < std::min(720, y + h); ++row)
            for (int col = std::max(0, x); col < std::min(1080, x + w); ++col) {
                // Pixels are four bytes each in rows of 1080: row 2, column 3 starts at (2 * 1080
                // + 3) * 4 = 8652.
                const size_t p = (size_t(row) * 1080 + size_t(col)) * 4;
                for (size_t c = 0; c < 3; ++c)
                    if (std::abs(int(a[p + c]) - int(b[p + c])) > 30) {
                        // Leaving the channel loop here counts a pixel once, however many of its
                        // channels differ. Alpha is not compared.
                        ++count;
                        break;
                    }
            }
        return count;
    }
    template <class T> static T* childOf(tern::Node* parent)
    {
        // Only direct children are searched and the first match wins; null means that no child has
        // the class, which the crash test uses to show that the smoke is gone.
        for (tern::Node* child : parent->getChildren())
            if (auto* found = dynamic_cast<T*>(child)) return found;
        return nullptr;
    }
};

TEST_F(RunEffectsTest, TheEffectsKeepTheirSettings)
{
    ASSERT_NE(startRun(1), nullptr);
    const struct {
        const char* name;
        tern::ParticleSystemQuad* system;
        int count;
        float duration, life, angle;
        bool additive;
        const char* texture;
    } table[] = {
        {"explosion", littleExplosion::create(50), 50, 0.2f, 0.592f, 90, true, "fire.png"},
        {"smoke", tailSmoke::create(30), 30, -1.0f, 0.5f, 180, false, "fire.png"},
        {"sparkle", particleFlower::create(15), 15, 0.5f, 1.0f, 90, true, "stars.png"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.system, nullptr);
        EXPECT_EQ(row.system->getTotalParticles(), row.count);
        EXPECT_FLOAT_EQ(row.system->getDuration(), row.duration);
        // The rate is the particle count over the life, which keeps the system full: 30 / 0.5 = 60
        // a second for the smoke and 15 / 1.0 = 15 for the sparkle.
        EXPECT_FLOAT_EQ(row.system->getEmissionRate(), float(row.count) / row.life); // 84.5 a second for the explosion
        EXPECT_FLOAT_EQ(row.system->getAngle(), row.angle);
        EXPECT_EQ(row.system->isBlendAdditive(), row.additive);
        ASSERT_NE(row.system->getTexture(), nullptr);
        const std::string& path = row.system->getTexture()->getPath();
        // Only the file name is compared, so the folder may change. Without a slash, npos + 1
        // wraps to 0 and the whole path is taken.
        EXPECT_EQ(path.substr(path.find_last_of('/') + 1), row.texture);
        EXPECT_EQ(row.system->getEmitterMode(), tern::ParticleSystem::Mode::GRAVITY);
    }
}

TEST_F(RunEffectsTest, TheLevelShowsTheTrucksExhaust)
{
    ASSERT_NE(startRun(1), nullptr);
    Truck* truck = level()->getTruck();
    ASSERT_NE(truck, nullptr);
    tailSmoke* smoke = childOf<tailSmoke>(truck);
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->getPosition(), tern::Vec2(0, 92)); // truck 0's outlet
    seconds(1.0f);
    // At 60 particles a second that live about half a second, some 30 are alive by now; the bound
    // of 20 leaves room for variation.
    EXPECT_GT(smoke->getParticleCount(), 20);

    // The smoke blows backwards from the outlet: hiding it changes what shows there.
    const tern::Vec2 outlet = smoke->convertToWorldSpace(tern::Vec2::ZERO);
    const auto withSmoke = renderFrame();
    smoke->setVisible(false);
    const auto without = renderFrame();
    // The box reaches from 70 pixels left of the outlet to 10 right of it, and 25 to either side
    // vertically. More than 300 of its 4000 pixels must change.
    EXPECT_GT(differing(withSmoke, without, int(outlet.x) - 70, int(outlet.y) - 25, 80, 50), 300);
}

TEST_F(RunEffectsTest, ACrashExplodesOnceAndEndsTheSmoke)
{
    ASSERT_NE(startRun(1), nullptr);
    Truck* truck = level()->getTruck();
    ASSERT_NE(truck, nullptr);
    // The crash is only requested here; the next frame acts on it, so the explosion must be looked
    // up after that frame.
    truck->crashRequested = true;
    frames(1);
    littleExplosion* explosion = childOf<littleExplosion>(truck);
    ASSERT_NE(explosion, nullptr);
    const tern::Size size = truck->getContentSize();
    EXPECT_EQ(explosion->getPosition(), tern::Vec2(size.width / 2, size.height / 2));
    frames(2);
    // The smoke may take these two further frames to go, which is why it is not checked together
    // with the explosion.
    EXPECT_EQ(childOf<tailSmoke>(truck), nullptr);
    EXPECT_GT(explosion->getParticleCount(), 0);
    // After its 0.2 s it stops emitting and stays as an idle node.
    seconds(2.0f);
    EXPECT_FALSE(explosion->isActive());
    EXPECT_EQ(explosion->getParticleCount(), 0);
    EXPECT_EQ(explosion->getParent(), truck);
}

TEST_F(RunEffectsTest, TheDirtSprayIsMadeOnceAndResetAfter)
{
    ASSERT_NE(startRun(1), nullptr);
    Truck* truck = level()->getTruck();
    ASSERT_NE(truck, nullptr);
    truck->showDirt();
    tern::ParticleSystemQuad* dirt = truck->dirt;
    ASSERT_NE(dirt, nullptr);
    EXPECT_EQ(dirt->getPosition(), tern::Vec2(16, 0));
    EXPECT_FLOAT_EQ(dirt->getStartSize(), 6.0f * 2.5f); // the file's 6, enlarged
    EXPECT_FLOAT_EQ(dirt->getStartSizeVar(), 3.0f * 2.5f);
    EXPECT_EQ(dirt->getStartColor().a, 0.0f);
    seconds(0.2f);
    EXPECT_GT(dirt->getParticleCount(), 0);
    // 1.2 s after the call the spray must have run dry by itself, which makes the second call
    // below a true restart.
    seconds(1.0f);
    EXPECT_EQ(dirt->getParticleCount(), 0);

    truck->showDirt();
    // The second call must reuse the node. Enlarging the size again would give 6 * 2.5 * 2.5 =
    // 37.5 instead of 15.
    EXPECT_EQ(truck->dirt, dirt);
    EXPECT_FLOAT_EQ(dirt->getStartSize(), 6.0f * 2.5f); // enlarged only once
    seconds(0.2f);
    EXPECT_GT(dirt->getParticleCount(), 0);
}

TEST_F(RunEffectsTest, DebugModeDrawsTheBodiesInPlaceOfTheTruck)
{
    // Set before the run starts, so that the level and the truck are built in debug mode, with the
    // drawer present and the pictures hidden.
    GameManager::getInstance()->debugMode = true;
    ASSERT_NE(startRun(1), nullptr);
    Truck* truck = level()->getTruck();
    ASSERT_NE(truck, nullptr);
    ASSERT_NE(level()->debugDraw, nullptr);
    EXPECT_EQ(level()->debugDraw->GetFlags(),
              uint32_t(b2Draw::e_shapeBit | b2Draw::e_jointBit | b2Draw::e_centerOfMassBit));
    EXPECT_FALSE(truck->isVisible());
    EXPECT_FALSE(truck->rearWheel->isVisible());
    frames(10);

    // Where the truck stands, the bodies are drawn; without the drawing the spot is empty.
    const tern::Vec2 centre = truck->getParent()->convertToWorldSpace(truck->getPosition());
    const auto drawn = renderFrame();
    // The truck's pictures stay hidden when the flag is cleared, so the second frame differs from
    // the first by the debug drawing alone.
    GameManager::getInstance()->debugMode = false;
    const auto plain = renderFrame();
    EXPECT_GT(differing(drawn, plain, int(centre.x) - 60, int(centre.y) - 60, 120, 120), 500);
}

} // namespace
} // namespace runscreens
