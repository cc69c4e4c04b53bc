// The actions that change a node: stackable moves, the short-way rotation,
// scaling, fades with their reverse link and byte truncation, tints, eases and
// callbacks. Actions are driven by hand (start, then steps) on real nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "2d/DirectorFixture.h"
#include "tern/2d/Node.h"
#include "tern/actions/ActionEase.h"
#include "tern/actions/ActionInterval.h"
#include "tern/actions/CallFunc.h"
#include "tern/actions/FadeTo.h"
#include "tern/actions/MoveBy.h"
#include "tern/actions/RotateTo.h"
#include "tern/actions/ScaleTo.h"
#include "tern/actions/TintTo.h"
#include "tern/actions/TweenFunction.h"
#include "tern/base/AutoreleasePool.h"

using namespace tern;

namespace {

// Starts the action and gives it its uncounted first tick.
void begin(Action* action, Node* node)
{
    action->startWithTarget(node);
    action->step(0.0f);
}

// Steps until the action is done (at most 1000 steps of dt).
void finish(Action* action, float dt)
{
    for (int i = 0; i < 1000 && !action->isDone(); ++i)
        action->step(dt);
}

class NodeActionsTest : public test::FreshDirectorTest {
protected:
    void SetUp() override
    {
        FreshDirectorTest::SetUp();
        node = Node::create();
    }
    Node* node = nullptr;
};

TEST_F(NodeActionsTest, MovesStackWithEachOtherAndWithOutsideMoves)
{
    node->setPosition(10, 20);
    auto* right = MoveBy::create(1.0f, Vec3(100, 0, 0));
    auto* up = MoveBy::create(1.0f, Vec3(0, 50, 0));
    begin(right, node);
    begin(up, node);
    for (int i = 0; i < 4; ++i) {
        right->step(0.25f);
        up->step(0.25f);
    }
    EXPECT_TRUE(right->isDone() && up->isDone());
    EXPECT_FLOAT_EQ(node->getPositionX(), 110.0f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 70.0f);

    // A MoveTo whose node is pushed during the move ends off by the push.
    auto* to = MoveTo::create(1.0f, Vec2(200, 0));
    begin(to, node);
    to->step(0.5f);
    node->setPositionX(node->getPositionX() + 10.0f);
    finish(to, 0.25f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 210.0f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 0.0f);

    // The reverse of a MoveBy undoes it.
    auto* back = right->reverse();
    begin(back, node);
    finish(back, 0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 110.0f);
}

TEST_F(NodeActionsTest, RotateToTakesTheShortWayWithOneCorrection)
{
    struct Case {
        float start, dst, half, end;
    };
    const Case cases[] = {
        {350.0f, 90.0f, 400.0f, 450.0f},   // forward through 360
        {-190.0f, 0.0f, -275.0f, -360.0f}, // diff 190 becomes -170
        {0.0f, 720.0f, 180.0f, 360.0f},    // one correction only: a full turn
        {730.0f, 20.0f, 15.0f, 20.0f},     // start wrapped into [0, 360)
        {-30.0f, 30.0f, 0.0f, 30.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " dst " << c.dst);
        node->setRotation(c.start);
        auto* rotate = RotateTo::create(1.0f, c.dst);
        begin(rotate, node);
        rotate->update(0.5f);
        EXPECT_FLOAT_EQ(node->getRotation(), c.half);
        rotate->update(1.0f);
        EXPECT_FLOAT_EQ(node->getRotation(), c.end);
        EXPECT_FLOAT_EQ(node->getRotationSkewY(), c.end);
    }

    // Different skews are driven separately.
    node->setRotationSkewX(10.0f);
    node->setRotationSkewY(100.0f);
    auto* rotate = RotateTo::create(1.0f, 0.0f);
    begin(rotate, node);
    rotate->update(1.0f);
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 0.0f);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), 0.0f);

    auto* by = RotateBy::create(1.0f, 30.0f, 60.0f);
    begin(by, node);
    by->update(1.0f);
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 30.0f);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), 60.0f);
    auto* byBack = by->reverse();
    begin(byBack, node);
    byBack->update(1.0f);
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 0.0f);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), 0.0f);
}

TEST_F(NodeActionsTest, ScaleToAndScaleBy)
{
    node->setScaleZ(3.0f);
    auto* to = ScaleTo::create(1.0f, 2.0f, 4.0f);
    begin(to, node);
    to->update(0.5f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 2.5f);
    to->update(1.0f);
    EXPECT_FLOAT_EQ(node->getScaleZ(), 1.0f); // the two-factor form takes Z to 1

    auto* by = ScaleBy::create(1.0f, 2.0f);
    begin(by, node);
    by->update(1.0f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 4.0f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 8.0f);
    auto* half = by->reverse();
    begin(half, node);
    half->update(1.0f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 4.0f);
    EXPECT_EQ(to->reverse(), nullptr);
}

TEST_F(NodeActionsTest, FadesAndTintsTruncateToBytes)
{
    struct Case {
        uint8_t from, to;
        float t;
        uint8_t expected;
    };
    const Case cases[] = {
        {0, 255, 0.5f, 127},   // 127.5
        {255, 0, 0.5f, 127},   // 127.5
        {0, 255, 0.999f, 254}, // 254.745
        {40, 255, 1.0f, 255},  {200, 100, 0.25f, 175},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.from) << " -> " << int(c.to) << " at " << c.t);
        node->setOpacity(c.from);
        auto* fade = FadeTo::create(1.0f, c.to);
        begin(fade, node);
        fade->update(c.t);
        EXPECT_EQ(node->getOpacity(), c.expected);

        node->setColor(Color3B(c.from, 7, c.to));
        auto* tint = TintTo::create(1.0f, c.to, 7, c.from);
        begin(tint, node);
        tint->update(c.t);
        const Color3B color = node->getColor();
        EXPECT_EQ(color.r, c.expected) << "tint";
        EXPECT_EQ(color.g, 7) << "tint";
    }
}

TEST_F(NodeActionsTest, ReversedFadeReturnsToTheOpacityItsLinkFound)
{
    node->setOpacity(40);
    auto* in = FadeIn::create(1.0f);
    auto* sequence = Sequence::create(in, in->reverse(), nullptr);
    begin(sequence, node);
    sequence->step(0.5f);
    EXPECT_EQ(node->getOpacity(), 147); // 40 + 215 * 0.5, truncated
    sequence->step(0.5f);
    EXPECT_GE(node->getOpacity(), 254); // the fade-out has just begun
    finish(sequence, 0.25f);
    EXPECT_EQ(node->getOpacity(), 40);

    // The converse: a fade-out and its reverse come back to 200.
    node->setOpacity(200);
    auto* out = FadeOut::create(1.0f);
    auto* outAndBack = Sequence::create(out, out->reverse(), nullptr);
    begin(outAndBack, node);
    outAndBack->step(1.0f);
    EXPECT_EQ(node->getOpacity(), 0);
    finish(outAndBack, 0.5f);
    EXPECT_EQ(node->getOpacity(), 200);

    // A clone drops the link; a reverse whose link never ran uses the plain target.
    node->setOpacity(100);
    auto* cloned = static_cast<FadeTo*>(out->reverse()->clone());
    begin(cloned, node);
    cloned->update(1.0f);
    EXPECT_EQ(node->getOpacity(), 255);
    auto* unrun = FadeIn::create(1.0f)->reverse();
    begin(unrun, node);
    unrun->update(1.0f);
    EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(NodeActionsTest, EasesBendTimeAtFixedSteps)
{
    struct Curve {
        float t, rate, easeIn, quintOut;
    };
    const Curve curves[] = {
        {0.0f, 2.0f, 0.0f, 0.0f},
        {0.25f, 2.0f, 0.0625f, 0.76269531f},
        {0.5f, 3.0f, 0.125f, 0.96875f},
        {1.0f, 0.5f, 1.0f, 1.0f},
    };
    for (const Curve& c : curves) {
        EXPECT_FLOAT_EQ(tweenfunc::easeIn(c.t, c.rate), c.easeIn) << c.t;
        EXPECT_FLOAT_EQ(tweenfunc::quintEaseOut(c.t), c.quintOut) << c.t;
    }

    // EaseIn drives the inner move by its own steps; the inner one is only updated.
    node->setPosition(0, 0);
    auto* ease = EaseIn::create(MoveBy::create(1.0f, Vec3(100, 0, 0)), 2.0f);
    begin(ease, node);
    const float expected[] = {6.25f, 25.0f, 56.25f, 100.0f};
    for (float x : expected) {
        ease->step(0.25f);
        EXPECT_NEAR(node->getPositionX(), x, 1e-3f);
    }
    EXPECT_TRUE(ease->isDone());

    // The reverse eases the reversed move with the reciprocal rate.
    auto* back = ease->reverse();
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->getRate(), 0.5f);
    begin(back, node);
    back->step(0.25f);
    EXPECT_NEAR(node->getPositionX(), 50.0f, 1e-3f); // 100 - 100 * 0.25^0.5

    EXPECT_EQ(EaseIn::create(nullptr, 2.0f), nullptr);
    EXPECT_EQ(EaseIn::create(MoveTo::create(1.0f, Vec2(1, 1)), 2.0f)->reverse(), nullptr);
}

TEST_F(NodeActionsTest, CallbacksRunOncePerRunWithTheCurrentNode)
{
    int calls = 0;
    auto* call = CallFunc::create([&] { ++calls; });
    begin(call, node);
    EXPECT_TRUE(call->isDone());
    EXPECT_EQ(calls, 1);
    auto* copy = call->reverse();
    begin(copy, node);
    EXPECT_EQ(calls, 2);

    std::vector<Node*> seen;
    auto* callN = CallFuncN::create([&](Node* n) { seen.push_back(n); });
    Node* other = Node::create();
    begin(callN, node);
    begin(callN->clone(), other);
    EXPECT_EQ(seen, (std::vector<Node*>{node, other}));

    // Inside a sequence the call happens when its turn comes, once.
    calls = 0;
    auto* sequence = Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { ++calls; }), nullptr);
    begin(sequence, node);
    EXPECT_EQ(calls, 0);
    finish(sequence, 0.25f);
    EXPECT_EQ(calls, 1);
}

} // namespace
