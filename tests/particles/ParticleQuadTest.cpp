// Particles turned into quads: corners, rotation, colours, texture coordinates,
// position types, capacity changes, and drawing: a headless picture of a few
// particles, one draw call per system, nothing without particles or texture.
#include <gtest/gtest.h>

#include "ParticleTestSupport.h"
#include "2d/SceneTestSupport.h"
#include "support/GLTestContext.h"
#include "tern/platform/GLView.h"
#include "tern/renderer/Renderer.h"

using namespace tern;
using namespace tern::test;

namespace {

using ParticleQuadTest = FreshDirectorTest;

// Places particle i at (x, y) with the given size, rotation and colour.
void place(OpenParticleSystem* system, int i, Vec2 at, float size, float rotation, Color4F color)
{
    // Writes straight into the system's arrays, bypassing emission, so no random variance enters.
    // Slot i must lie within the capacity given to make, and setCount decides separately how many
    // slots are live.
    ParticleData& d = system->data();
    d.posx[i] = at.x, d.posy[i] = at.y;
    d.size[i] = size, d.rotation[i] = rotation;
    d.colorR[i] = color.r, d.colorG[i] = color.g, d.colorB[i] = color.b, d.colorA[i] = color.a;
    // Long enough that no particle expires during a test.
    d.timeToLive[i] = 10.0f;
}

// Drops z so that corners compare as plain 2D points.
Vec2 xy(const V3F_C4B_T2F& v) { return Vec2(v.vertices.x, v.vertices.y); }

// Two particles differ only in rotation, so any difference between their quads comes from the
// turn.
TEST_F(ParticleQuadTest, CornersRotationAndColour)
{
    OpenParticleSystem* system = OpenParticleSystem::make(2);
    // Grouped quads stay in the emitter's own space, so the expected corners follow from centre
    // and size alone: 100 and 50, plus or minus half of 10.
    system->setPositionType(ParticleSystem::PositionType::GROUPED);
    system->setCount(2);
    place(system, 0, Vec2(100, 50), 10, 0, Color4F(1, 0.5f, 0, 0.5f));
    place(system, 1, Vec2(100, 50), 10, 90, Color4F(1, 0.5f, 0, 0.5f));
    system->updateParticleQuads();
    const V3F_C4B_T2F_Quad& q = system->getQuads()[0];
    EXPECT_EQ(xy(q.bl), Vec2(95, 45));
    EXPECT_EQ(xy(q.br), Vec2(105, 45));
    EXPECT_EQ(xy(q.tl), Vec2(95, 55));
    EXPECT_EQ(xy(q.tr), Vec2(105, 55));
    // Channels are cut off, not rounded: 0.5 * 255 = 127.5 gives 127.
    EXPECT_EQ(q.bl.colors, Color4B(255, 127, 0, 127));

    // Positive rotations turn clockwise: the bottom-left corner goes to the top left.
    const V3F_C4B_T2F_Quad& r = system->getQuads()[1];
    // The corner's offset from the centre is (-5, -5); a quarter turn clockwise makes it (-5, 5),
    // hence (95, 55). A tolerance is needed because the float cosine of 90 degrees is not exactly
    // zero.
    EXPECT_NEAR(r.bl.vertices.x, 95.0f, 1e-4f);
    EXPECT_NEAR(r.bl.vertices.y, 55.0f, 1e-4f);

    system->setOpacityModifyRGB(true);
    system->updateParticleQuads();
    // Red is 1 * 0.5 * 255 = 127.5, cut to 127; green is 0.5 * 0.5 * 255 = 63.75, cut to 63. Alpha
    // itself is not multiplied.
    EXPECT_EQ(system->getQuads()[0].tr.colors, Color4B(127, 63, 0, 127));

    // Indices: two triangles per quad over top-left, bottom-left, top-right, bottom-right.
    const GLushort expected[] = {4, 5, 6, 7, 6, 5};
    // Skipping six indices looks at the second quad, whose vertices start at 4. The first quad
    // would not show a missing vertex offset.
    EXPECT_TRUE(std::equal(expected, expected + 6, system->getIndices() + 6));
}

TEST_F(ParticleQuadTest, TextureCoordinatesSurviveACapacityChange)
{
    Texture2D* texture = whiteTexture(64, 64);
    OpenParticleSystem* system = OpenParticleSystem::make(2);
    system->setTexture(texture);
    // Drops the test's own reference; the system keeps the texture alive from here on.
    texture->release();
    auto check = [&](const char* when) {
        // The bound is read anew on each call, so after growing the loop also covers the two added
        // quads.
        for (int i = 0; i < system->getTotalParticles(); ++i) {
            const V3F_C4B_T2F_Quad& q = system->getQuads()[i];
            EXPECT_EQ(q.tl.texCoords.u, 0.0f) << when;
            EXPECT_EQ(q.tr.texCoords.u, 1.0f) << when;
            EXPECT_EQ(q.tl.texCoords.v, 0.0f) << when << ": texture rows run downwards";
            EXPECT_EQ(q.bl.texCoords.v, 1.0f) << when;
        }
    };
    check("set");

    // Life comes first because the new capacity derives the rate from it: 4 particles / 1 s = 4
    // per second.
    system->setLife(1.0f);
    system->setTotalParticles(4);
    EXPECT_EQ(system->getAllocatedParticles(), 4);
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 4.0f);
    check("grown");

    // On a 64 by 64 texture the rectangle spans u from 16/64 = 0.25 to 48/64 = 0.75, and v from 0
    // to 16/64 = 0.25.
    system->setTextureWithRect(system->getTexture(), Rect(16, 0, 32, 16));
    EXPECT_EQ(system->getQuads()[0].tl.texCoords.u, 0.25f);
    EXPECT_EQ(system->getQuads()[0].tr.texCoords.u, 0.75f);
    EXPECT_EQ(system->getQuads()[0].bl.texCoords.v, 0.25f);
}

TEST_F(ParticleQuadTest, FreeParticlesStayBehindAMovingEmitter)
{
    struct Case {
        ParticleSystem::PositionType type;
        Vec2 shift; // of the drawn quad, in the node's space, after the node moved by (30, 0)
    };
    // Quads are stored in the node's space. When the node moves 30 to the right, a particle that
    // stays behind shifts by -30 there, while a grouped one travels along and shifts by 0.
    for (const Case& c : {Case{ParticleSystem::PositionType::FREE, Vec2(-30, 0)},
                          Case{ParticleSystem::PositionType::RELATIVE, Vec2(-30, 0)},
                          Case{ParticleSystem::PositionType::GROUPED, Vec2(0, 0)}}) {
        Node* parent = Node::create();
        parent->setPosition(10, 20);
        OpenParticleSystem* system = OpenParticleSystem::make(1);
        parent->addChild(system);
        system->setPosition(50, 50);
        system->setPositionType(c.type);
        system->setLife(10.0f);
        system->setStartSize(2.0f);
        system->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
        // The particle has to be born before the node moves. No time is stepped afterwards, so its
        // own motion and size cannot add to the measured shift.
        system->addParticles(1);
        system->updateParticleQuads();
        const Vec2 before = xy(system->getQuads()[0].bl);
        system->setPosition(80, 50);
        system->updateParticleQuads();
        const Vec2 after = xy(system->getQuads()[0].bl);
        EXPECT_NEAR(after.x - before.x, c.shift.x, 1e-3f) << static_cast<int>(c.type);
        EXPECT_NEAR(after.y - before.y, c.shift.y, 1e-3f) << static_cast<int>(c.type);
    }
}

TEST_F(ParticleQuadTest, DrawsItsParticlesInOneCallEach)
{
    auto* view = new HeadlessView();
    director->setOpenGLView(view);
    view->release();
    view->setFrameSize(kGLContextWidth, kGLContextHeight);
    // Frame and design sizes are equal, so one point is one pixel and particle positions serve
    // directly as pixel coordinates below.
    view->setDesignResolutionSize(kGLContextWidth, kGLContextHeight, ResolutionPolicy::EXACT_FIT);

    // Two textures, so the renderer cannot merge the two systems' commands.
    Texture2D* texture = whiteTexture(8, 8);
    Texture2D* other = whiteTexture(4, 4);
    Scene* scene = Scene::create();
    auto addSystem = [&](Texture2D* texture, Color4F color, std::vector<Vec2> where) {
        OpenParticleSystem* system = OpenParticleSystem::make(static_cast<int>(where.size()));
        system->setPositionType(ParticleSystem::PositionType::GROUPED);
        system->setTexture(texture);
        system->setBlendFunc(BlendFunc::ALPHA_NON_PREMULTIPLIED);
        system->setCount(static_cast<int>(where.size()));
        for (size_t i = 0; i < where.size(); ++i)
            place(system, static_cast<int>(i), where[i], 20, 0, color);
        // Quads are built by hand because the frame is drawn before the systems' first update.
        system->updateParticleQuads();
        scene->addChild(system);
        return system;
    };
    addSystem(texture, Color4F(1, 0, 0, 1), {Vec2(40, 40), Vec2(200, 60)});
    addSystem(other, Color4F(0, 0, 1, 1), {Vec2(120, 180)});
    // This system has a live particle but no texture, and the next one a texture but no particles;
    // either lack must be enough to skip the draw call.
    OpenParticleSystem* untextured = OpenParticleSystem::make(1);
    untextured->setCount(1);
    place(untextured, 0, Vec2(128, 128), 40, 0, Color4F(0, 1, 0, 1));
    untextured->updateParticleQuads();
    scene->addChild(untextured);
    ParticleSystemQuad* empty = ParticleSystemQuad::createWithTotalParticles(10);
    empty->setTexture(texture);
    scene->addChild(empty);
    texture->release();
    other->release();

    Renderer* renderer = director->getRenderer();
    director->runWithScene(scene);
    // Cleared right before the frame, so the count covers this frame alone.
    renderer->clearDrawStats();
    // The scene enters during this frame: the systems' first update comes with the next one.
    director->mainLoop(0.0f);
    EXPECT_EQ(renderer->getDrawnBatches(), 2u) << "one call per system with particles and a texture";

    const auto pixels = readPixels(0, 0, kGLContextWidth, kGLContextHeight);
    auto at = [&pixels](int x, int y) {
        // Four bytes per pixel, row after row; the alpha byte is left out of the comparison.
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * kGLContextWidth + x) * 4];
        return Color3B(p[0], p[1], p[2]);
    };
    EXPECT_EQ(at(40, 40), Color3B::RED);
    // The square around (40, 40) reaches from 30 to 50, so 31 is just inside and 28 just outside.
    EXPECT_EQ(at(31, 31), Color3B::RED); // inside the 20-point square
    EXPECT_EQ(at(28, 28), Color3B::BLACK);
    EXPECT_EQ(at(200, 60), Color3B::RED);
    EXPECT_EQ(at(120, 180), Color3B::BLUE);
    // The untextured particle is green and centred here, so any drawing of it would show.
    EXPECT_EQ(at(128, 128), Color3B::BLACK) << "a system without a texture draws nothing";
}

} // namespace
