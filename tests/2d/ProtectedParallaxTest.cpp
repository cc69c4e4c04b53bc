// Protected children (drawing order, lifecycle, lists kept apart from the
// ordinary children) and parallax positioning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DirectorFixture.h"
#include "tern/2d/ParallaxNode.h"
#include "tern/2d/ProtectedNode.h"
#include "tern/base/AutoreleasePool.h"

using namespace tern;

namespace {

using Trace = std::vector<std::string>;

// A node that records its draws and lifecycle calls.
template <typename Base> class Probe : public Base {
public:
    // The trace pointer is dereferenced unchecked by the overrides below, so it must be non-null
    // and outlive the probe. It is set after init and setName, which therefore must not reach a
    // recording override. After autorelease the caller owns no reference: a probe that must
    // survive a clearing of the pool needs a parent or a retain.
    static Probe* create(const std::string& name, Trace* trace)
    {
        auto* p = new Probe();
        p->init();
        p->setName(name);
        p->_trace = trace;
        p->autorelease();
        return p;
    }
    // Base is a template parameter, so getName needs the explicit this-> to be looked up in it.
    // Base::draw is not called, which is why the renderer may be null.
    void draw(Renderer*, const Mat4&, uint32_t) override { _trace->push_back(this->getName()); }
    void onEnter() override
    {
        // Recorded before the base call, so a node's own entry stands ahead of any that the base
        // call brings about. The exit and cleanup overrides keep the same order.
        _trace->push_back(this->getName() + ":enter");
        Base::onEnter();
    }
    void onExit() override
    {
        _trace->push_back(this->getName() + ":exit");
        Base::onExit();
    }
    void cleanup() override
    {
        _trace->push_back(this->getName() + ":cleanup");
        Base::cleanup();
    }

private:
    Trace* _trace = nullptr;
};

// Visits a tree as a root, under the identity matrix. The null renderer limits this helper to
// trees whose nodes do not draw through it.
void visitRoot(Node* root) { root->visit(nullptr, Mat4::IDENTITY, 0); }

class ProtectedParallaxTest : public test::FreshDirectorTest {
protected:
    // Shared by the probes of one test. GoogleTest builds a new fixture object per test, so it
    // starts empty.
    Trace trace;
};

TEST_F(ProtectedParallaxTest, ProtectedChildrenDrawAroundTheNodeInsideTheOrdinaryOnes)
{
    auto* widget = Probe<ProtectedNode>::create("self", &trace);
    widget->addChild(Probe<Node>::create("ordinary+1", &trace), 1);
    widget->addProtectedChild(Probe<Node>::create("protected+1", &trace), 1);
    widget->addChild(Probe<Node>::create("ordinary-1", &trace), -1);
    widget->addProtectedChild(Probe<Node>::create("protected-1", &trace), -1);
    widget->addProtectedChild(Probe<Node>::create("protected0", &trace), 0);
    visitRoot(widget);
    // Negative z draws before the node and z 0 or more after it, with the protected children
    // nearer to the node on both sides. The children were added out of z order, so insertion order
    // would not give this trace.
    EXPECT_EQ(trace, (Trace{"ordinary-1", "protected-1", "self", "protected0", "protected+1", "ordinary+1"}));

    // Reordering a protected child takes effect at the next visit.
    widget->reorderProtectedChild(widget->getProtectedChildren().at(1), -5);
    trace.clear();
    visitRoot(widget);
    // The first visit had sorted the protected list to -1, 0, 1, so index 1 was protected0. At z
    // -5 it now precedes protected-1, yet still follows ordinary-1, because z is compared within
    // one list and not across the two.
    EXPECT_EQ(trace, (Trace{"ordinary-1", "protected0", "protected-1", "self", "protected+1", "ordinary+1"}));

    // The ordinary operations do not see protected children.
    widget->removeAllChildren();
    EXPECT_EQ(widget->getChildrenCount(), 0);
    EXPECT_EQ(widget->getProtectedChildren().size(), 3u);
    EXPECT_EQ(widget->getChildByName("protected0"), nullptr);
}

TEST_F(ProtectedParallaxTest, ProtectedChildrenFollowTheLifecycleAndTheGlobalZ)
{
    auto* widget = ProtectedNode::create();
    auto* ordinary = Node::create();
    widget->addChild(ordinary);
    // Entered by hand, as no scene runs here. The widget must be running for the child added below
    // to be entered at once.
    widget->onEnter();

    auto* part = Probe<Node>::create("part", &trace);
    part->setTag(7);
    widget->addProtectedChild(part);
    EXPECT_EQ(trace, (Trace{"part:enter"}));
    EXPECT_EQ(part->getParent(), widget);
    EXPECT_EQ(widget->getProtectedChildByTag(7), part);

    widget->setGlobalZOrder(5.0f);
    // Setting the global z passes it on to protected children, while the ordinary child keeps its
    // own 0.
    EXPECT_EQ(part->getGlobalZOrder(), 5.0f);
    EXPECT_EQ(ordinary->getGlobalZOrder(), 0.0f);

    // Opacity reaches protected children even without cascading.
    widget->setOpacity(128);
    EXPECT_EQ(part->getDisplayedOpacity(), 128);
    EXPECT_EQ(ordinary->getDisplayedOpacity(), 255);

    widget->removeProtectedChild(Node::create()); // not one: nothing
    widget->removeProtectedChildByTag(7, true);
    // The stray removal above left no entry. Removal by tag with cleanup set to true exits the
    // part first and cleans it up second.
    EXPECT_EQ(trace, (Trace{"part:enter", "part:exit", "part:cleanup"}));
    // The part can still be read after its removal because the pool, not yet cleared, holds a
    // reference.
    EXPECT_EQ(part->getParent(), nullptr);
    EXPECT_TRUE(widget->getProtectedChildren().empty());
    widget->onExit();
}

TEST_F(ProtectedParallaxTest, ParallaxChildrenSitAtRatioTimesAbsolutePositionPlusOffset)
{
    // The expected value is the child's position in the parallax node's own space, so the node's
    // absolute position has been subtracted again.
    struct Case {
        Vec2 parent, node, ratio, offset, expected;
    };
    // With absolute = parent + node, each axis expects absolute x ratio + offset - absolute. In
    // the last row absolute is (40, -40): x is 40 x 0.25 - 40 = -30 and y is -40 x 2 + 40 = -40.
    const Case cases[] = {
        {{50, 0}, {100, 0}, {0.5f, 1}, {10, 20}, {-65, 20}}, // shown at 150 x 0.5 + 10 = 85
        {{0, 0}, {-200, 40}, {1, 1}, {0, 0}, {0, 0}},        // follows the node
        {{0, 0}, {-200, 40}, {0, 0}, {5, 6}, {205, -34}},    // stays where the offset puts it
        {{10, 10}, {30, -50}, {0.25f, 2}, {0, 0}, {-30, -40}},
    };
    for (const Case& c : cases) {
        auto* parent = Node::create();
        parent->setPosition(c.parent);
        auto* parallax = ParallaxNode::create();
        parent->addChild(parallax);
        auto* child = Node::create();
        parallax->addChild(child, 0, c.ratio, c.offset);
        parallax->setPosition(c.node);
        // The visit does the placing, so the child's position means nothing for this check until
        // it has run.
        visitRoot(parent);
        EXPECT_NEAR(child->getPositionX(), c.expected.x, 1e-4f) << c.node.x;
        EXPECT_NEAR(child->getPositionY(), c.expected.y, 1e-4f) << c.node.y;
    }
}

TEST_F(ProtectedParallaxTest, ParallaxRepositionsOnlyWhenMovedAndForgetsRemovedChildren)
{
    auto* parallax = ParallaxNode::create();
    // This test clears the pool while still using the node, so it needs a reference of its own,
    // released on the last line.
    parallax->retain();
    auto* child = Node::create();
    parallax->addChild(child, 0, Vec2(0.5f, 0.5f), Vec2::ZERO);
    parallax->addChild(Node::create(), 0, 1); // the plain forms add nothing
    parallax->addChild(Node::create());
    EXPECT_EQ(parallax->getChildrenCount(), 1);

    parallax->setPosition(100, 0);
    visitRoot(parallax);
    // 100 x 0.5 - 100 = -50.
    EXPECT_FLOAT_EQ(child->getPositionX(), -50.0f);
    // A value the node would not compute itself, so a needless repositioning would show.
    child->setPositionX(3.0f);
    visitRoot(parallax); // not moved: left alone
    EXPECT_FLOAT_EQ(child->getPositionX(), 3.0f);

    child->retain();
    parallax->removeChild(child);
    EXPECT_EQ(parallax->getParallaxArray()->count, 0);
    parallax->setPosition(200, 0);
    visitRoot(parallax);
    // With its record still in place the child would now be at 200 x 0.5 - 200 = -100.
    EXPECT_FLOAT_EQ(child->getPositionX(), 3.0f);
    child->release();

    // Removing all children empties the records too, so later visits touch no freed child.
    parallax->addChild(Node::create(), 0, Vec2(1, 1), Vec2::ZERO);
    parallax->addChild(Node::create(), 1, Vec2(2, 2), Vec2::ZERO);
    parallax->removeAllChildren();
    // Drops the references that kept the two removed children alive. The move to 300 below then
    // makes the visit reposition instead of skipping as unmoved.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(parallax->getParallaxArray()->count, 0);
    parallax->setPosition(300, 0);
    visitRoot(parallax);
    parallax->release();
}

} // namespace

namespace {

// A child that already has a parent is refused before anything records it: no
// parallax record or protected entry outlives it, and later visits touch no
// freed memory (AddressSanitizer would say so).
TEST_F(ProtectedParallaxTest, ChildrenOfAnotherParentAreRefusedBeforeAnyRecord)
{
    auto* parallax = ParallaxNode::create();
    auto* widget = ProtectedNode::create();
    // Both nodes must outlive the clearing of the pool further down, which is meant to free just
    // the owner and its child.
    parallax->retain();
    widget->retain();
    {
        auto* owner = Node::create();
        auto* child = Node::create();
        owner->addChild(child);
        parallax->addChild(child, 0, Vec2(0.5f, 0.5f), Vec2::ZERO);
        widget->addProtectedChild(child);
        EXPECT_EQ(child->getParent(), owner);
        EXPECT_EQ(parallax->getParallaxArray()->count, 0);
        EXPECT_EQ(parallax->getChildrenCount(), 0);
        EXPECT_TRUE(widget->getProtectedChildren().empty());
        parallax->addChild(parallax, 0, Vec2(1, 1), Vec2::ZERO); // itself
        EXPECT_EQ(parallax->getParallaxArray()->count, 0);
    }
    PoolManager::getInstance()->getCurrentPool()->clear(); // owner and child die
    // Moved so that the visit goes through the parallax records, where a leftover one would point
    // at the freed child.
    parallax->setPosition(50, 0);
    visitRoot(parallax);
    visitRoot(widget);
    widget->release();
    parallax->release();
}

} // namespace
