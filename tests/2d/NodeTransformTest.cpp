// Node transforms against hand-computed values, drawing order, model-view
// propagation, normalized positions, space conversion and colour cascading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "SceneTestSupport.h"

namespace tern::test {
namespace {

using NodeTransformTest = DirectorTest;

// Setter calls go in and matrices, positions, colours or draw logs come out, and each test
// compares them with values worked out separately. The two table-driven tests build a fresh node
// per row and check it against a hand-mapped point or against a product of simple matrices. The
// visit tests pass a parent transform and flags into a small tree, then read what the Probe nodes
// logged or the transform they were last drawn with. Some results settle only during a visit, so
// the order of setter, visit and expectation matters. Points are mapped with w = 1, so translation
// counts, and the resulting z is dropped.
Vec2 apply(const Mat4& m, float x, float y)
{
    Vec3 out;
    m.transformVector(x, y, 0.0f, 1.0f, &out);
    return Vec2(out.x, out.y);
}

// One row of the hand-computed table. Angles are in degrees, the anchor is a fraction of the size,
// local is a point in the node's own space and expected is the same point in its parent's space.
struct TransformCase {
    const char* what;
    Vec2 position;
    Vec2 anchor;
    Size size;
    bool ignoreAnchor;
    float rotation;
    float rotationSkewX;
    float rotationSkewY;
    Vec2 scale;
    Vec2 skew;
    Vec2 local;
    Vec2 expected;
};

TEST_F(NodeTransformTest, LocalMatrixMapsPointsAsComputedByHand)
{
    // Cosine of 30 degrees, about 0.866, for the two rows that turn a single axis; the matching
    // sine is written there as 0.5.
    const float c30 = std::cos(30.0f * 3.14159265f / 180.0f);
    const TransformCase cases[] = {
        {"anchor centre lands on the position",
         {10, 20},
         {0.5f, 0.5f},
         {100, 50},
         false,
         0,
         0,
         0,
         {1, 1},
         {0, 0},
         {50, 25},
         {10, 20}},
        {"origin sits half the size down-left",
         {10, 20},
         {0.5f, 0.5f},
         {100, 50},
         false,
         0,
         0,
         0,
         {1, 1},
         {0, 0},
         {0, 0},
         {-40, -5}},
        {"ignored anchor places the origin",
         {10, 20},
         {0.5f, 0.5f},
         {100, 50},
         true,
         0,
         0,
         0,
         {1, 1},
         {0, 0},
         {0, 0},
         {10, 20}},
        {"positive rotation turns clockwise", {0, 0}, {0, 0}, {0, 0}, false, 90, 0, 0, {1, 1}, {0, 0}, {1, 0}, {0, -1}},
        {"rotation about the anchor",
         {100, 100},
         {0.5f, 0.5f},
         {10, 10},
         false,
         90,
         0,
         0,
         {1, 1},
         {0, 0},
         {10, 5},
         {100, 95}},
        {"scale then translate", {5, 5}, {0, 0}, {0, 0}, false, 0, 0, 0, {2, 3}, {0, 0}, {1, 1}, {7, 8}},
        {"scale about the anchor", {0, 0}, {0.5f, 0.5f}, {10, 10}, false, 0, 0, 0, {2, 2}, {0, 0}, {10, 10}, {10, 10}},
        {"skew x shears x by y", {0, 0}, {0, 0}, {0, 0}, false, 0, 0, 0, {1, 1}, {45, 0}, {0, 1}, {1, 1}},
        {"skew y shears y by x", {0, 0}, {0, 0}, {0, 0}, false, 0, 0, 0, {1, 1}, {0, 45}, {1, 0}, {1, 1}},
        {"rotation skew x leans the y axis",
         {0, 0},
         {0, 0},
         {0, 0},
         false,
         0,
         30,
         0,
         {1, 1},
         {0, 0},
         {0, 1},
         {0.5f, c30}},
        {"rotation skew x keeps the x axis", {0, 0}, {0, 0}, {0, 0}, false, 0, 30, 0, {1, 1}, {0, 0}, {1, 0}, {1, 0}},
        {"rotation skew y turns the x axis",
         {0, 0},
         {0, 0},
         {0, 0},
         false,
         0,
         0,
         30,
         {1, 1},
         {0, 0},
         {1, 0},
         {c30, -0.5f}},
        {"rotation skew y keeps the y axis", {0, 0}, {0, 0}, {0, 0}, false, 0, 0, 30, {1, 1}, {0, 0}, {0, 1}, {0, 1}},
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.what);
        Node* node = Node::create();
        node->setContentSize(c.size);
        node->setAnchorPoint(c.anchor);
        node->setPosition(c.position);
        node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        // The rotation setters share state: setRotation also sets the skew angles, and a later
        // setRotationSkewX replaces its half. Calling them all with zeros would wipe out a 90
        // degree setRotation, so a row calls only the ones it uses.
        if (c.rotation != 0) node->setRotation(c.rotation);
        if (c.rotationSkewX != 0) node->setRotationSkewX(c.rotationSkewX);
        if (c.rotationSkewY != 0) node->setRotationSkewY(c.rotationSkewY);
        node->setScale(c.scale.x, c.scale.y);
        node->setSkewX(c.skew.x);
        node->setSkewY(c.skew.y);

        // Take the row "rotation about the anchor": local (10, 5) less the anchor (5, 5) is (5,
        // 0), a clockwise quarter turn makes it (0, -5), and adding the position (100, 100) gives
        // (100, 95).
        Vec2 p = apply(node->getNodeToParentTransform(), c.local.x, c.local.y);
        EXPECT_NEAR(p.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-4f);
        // The inverse maps back.
        Vec2 back = apply(node->getParentToNodeTransform(), p.x, p.y);
        // The inverse is fed the computed point, not the expected one, so this checks that the two
        // matrices undo each other, separately from the hand-worked values.
        EXPECT_NEAR(back.x, c.local.x, 1e-4f);
        EXPECT_NEAR(back.y, c.local.y, 1e-4f);
    }
}

// One row for the matrix product comparison, with angles in degrees. When either skew angle is
// set, rotation3D is not applied to the node at all.
struct CombinedCase {
    const char* what;
    Vec3 position;
    Vec2 anchor;
    bool ignoreAnchor;
    Vec3 rotation3D;
    Vec2 rotationSkew; // used instead of rotation3D when not zero
    Vec3 scale;
    Vec2 skew;
};

// The local matrix built as the product of its parts:
// T(position [+ anchor when ignored]) x Lean x R x S x K x T(-anchor).
Mat4 composedLocalMatrix(const Node* node, const CombinedCase& c)
{
    // The anchor in points depends on the content size, so the node must be set up before this
    // runs: anchor (0.25, 0.75) on a 30 x 20 node is (7.5, 15).
    const Vec2 anchor = node->getAnchorPointInPoints();
    // Further down only the entries that differ from the identity are written, and lean may stay
    // untouched, so this relies on a default Mat4 being the identity.
    Mat4 translate, rotate, scale, toAnchor;
    Vec3 origin = c.position;
    // Adding the anchor here cancels the final shift by -anchor for the translation, yet rotation
    // and scale still pivot on the anchor. With position (7, 9) and anchor (15, 10) in points the
    // origin becomes (22, 19).
    if (c.ignoreAnchor) origin = Vec3(origin.x + anchor.x, origin.y + anchor.y, origin.z);
    Mat4::createTranslation(origin.x, origin.y, origin.z, &translate);
    // The turn comes from the node's own quaternion, so the comparison is about how it combines
    // with the other parts.
    Mat4::createRotation(node->getRotationQuat(), &rotate);
    Mat4 lean;
    // Two equal angles are a plain rotation, which the quaternion already covers; only unequal
    // ones need a separate matrix.
    if (c.rotationSkew.x != c.rotationSkew.y) {
        // Node angles run clockwise, hence the minus signs. For the row (15, -40), ax is -15
        // degrees and ay is 40 degrees, in radians.
        const float ax = -c.rotationSkew.x * 3.14159265f / 180.0f, ay = -c.rotationSkew.y * 3.14159265f / 180.0f;
        // Storage is by columns: m[0] and m[1] are where the x axis lands, turned by the y angle,
        // and m[4] and m[5] are where the y axis lands, turned by the x angle. For (15, -40) that
        // is about (0.766, 0.643) and (0.259, 0.966).
        lean.m[0] = std::cos(ay), lean.m[1] = std::sin(ay);
        lean.m[4] = -std::sin(ax), lean.m[5] = std::cos(ax);
    }
    scale.m[0] = c.scale.x, scale.m[5] = c.scale.y, scale.m[10] = c.scale.z;
    Mat4 skew;
    // Skew y adds x times its tangent to y, and the next line does the reverse for skew x. The row
    // (10, -20) gives m[1] of about -0.364 and m[4] of about 0.176.
    skew.m[1] = std::tan(c.skew.y * 3.14159265f / 180.0f);
    skew.m[4] = std::tan(c.skew.x * 3.14159265f / 180.0f);
    Mat4::createTranslation(-anchor.x, -anchor.y, 0, &toAnchor);
    // Points are transformed from the right: the anchor moves to the origin first and the
    // translation comes last. Swapping scale and skew would change the rows that use both with
    // unequal scales.
    return translate * lean * rotate * scale * skew * toAnchor;
}

TEST_F(NodeTransformTest, CombinedPropertiesMatchTheProductOfTheirMatrices)
{
    const CombinedCase cases[] = {
        {"everything 2D at once", {40, -25, 0}, {0.25f, 0.75f}, false, {0, 0, 33}, {0, 0}, {1.5f, -0.5f, 1}, {10, -20}},
        {"ignored anchor with rotation and scale",
         {7, 9, 0},
         {0.5f, 0.5f},
         true,
         {0, 0, -120},
         {0, 0},
         {2, 3, 1},
         {0, 0}},
        {"3D rotation with depth and z scale",
         {1, 2, 3},
         {0.5f, 0.5f},
         false,
         {20, -35, 50},
         {0, 0},
         {1, 2, 4},
         {0, 0}},
        {"rotational skew with scale, skew and anchor",
         {-8, 4, 0},
         {1, 0},
         false,
         {0, 0, 0},
         {15, -40},
         {0.5f, 2, 1},
         {5, 0}},
        {"negative scale mirrors", {3, 3, 0}, {0.5f, 0.5f}, false, {0, 0, 90}, {0, 0}, {-1, 1, 1}, {0, 0}},
    };
    for (const CombinedCase& c : cases) {
        SCOPED_TRACE(c.what);
        Node* node = Node::create();
        // A size with unequal, nonzero sides gives the anchors a real offset in points, so a
        // mix-up of width and height would show.
        node->setContentSize(Size(30, 20));
        node->setAnchorPoint(c.anchor);
        node->setPosition3D(c.position);
        node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        if (c.rotationSkew.x != 0 || c.rotationSkew.y != 0) {
            node->setRotationSkewX(c.rotationSkew.x);
            node->setRotationSkewY(c.rotationSkew.y);
        } else {
            node->setRotation3D(c.rotation3D);
        }
        node->setScaleX(c.scale.x);
        node->setScaleY(c.scale.y);
        node->setScaleZ(c.scale.z);
        node->setSkewX(c.skew.x);
        node->setSkewY(c.skew.y);

        // Built after all the setters, because it reads the anchor in points and the quaternion
        // back from the node.
        const Mat4 expected = composedLocalMatrix(node, c);
        const Mat4& actual = node->getNodeToParentTransform();
        // The tolerance is absolute up to 1 and relative above it: an entry of 40 may be off by
        // 0.004, one of 0.5 by 0.0001.
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(actual.m[i], expected.m[i], 1e-4f * std::max(1.0f, std::fabs(expected.m[i])))
                << "m[" << i << "]";
    }
}

TEST_F(NodeTransformTest, RotationPropertiesAndQuaternion)
{
    Node* node = Node::create();
    node->setRotation(30);
    EXPECT_EQ(node->getRotation3D().z, 30.0f);
    EXPECT_EQ(node->getRotationSkewY(), 30.0f);

    // Changing the x half alone must leave the y half at the 30 degrees that setRotation gave it.
    node->setRotationSkewX(10);
    EXPECT_EQ(node->getRotationSkewX(), 10.0f);
    EXPECT_EQ(node->getRotationSkewY(), 30.0f);

    // A mathematical 30 degree turn about Z is -30 in the node's clockwise angles.
    Node* q = Node::create();
    q->setRotationQuat(Quaternion(Vec3(0, 0, 1), 30.0f * 3.14159265f / 180.0f));
    // A pure turn about Z has to come back as two equal angles. The tolerance is there because the
    // angle has passed through a quaternion.
    EXPECT_NEAR(q->getRotationSkewX(), -30.0f, 1e-3f);
    EXPECT_NEAR(q->getRotationSkewY(), -30.0f, 1e-3f);

    Node* s = Node::create();
    s->setScaleZ(3);
    // The two-argument form leaves z at 3, while the one-argument form below sets all three axes.
    s->setScale(2, 2);
    EXPECT_EQ(s->getScaleZ(), 3.0f);
    s->setScale(2);
    EXPECT_EQ(s->getScaleZ(), 2.0f);
}

TEST_F(NodeTransformTest, FuzzyAndExactSetters)
{
    Node* node = Node::create();
    node->setContentSize(Size(10, 10));
    node->getNodeToParentTransform();
    node->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    // A content size within the float epsilon changes nothing...
    node->setContentSize(Size(10 + 5e-8f, 10));
    EXPECT_EQ(node->getContentSize().width, 10.0f);
    // ...while a position is compared exactly.
    node->setPosition(5e-8f, 0);
    // The value is nonzero but smaller than the float epsilon, so a tolerant comparison with the
    // old 0 would have dropped it.
    EXPECT_EQ(node->getPosition().x, 5e-8f);
}

TEST_F(NodeTransformTest, ChildrenDrawNegativeZBeforeAndOthersAfterTheParent)
{
    std::vector<std::string> log;
    Probe* parent = Probe::make(&log, "parent");
    // Children are added out of z order and never sorted by hand, so the visit itself has to sort
    // them. "0" and "0b" share a z and must keep the order they were added in.
    parent->addChild(Probe::make(&log, "3"), 3);
    parent->addChild(Probe::make(&log, "0"), 0);
    parent->addChild(Probe::make(&log, "-1"), -1);
    parent->addChild(Probe::make(&log, "-2"), -2);
    parent->addChild(Probe::make(&log, "0b"), 0);

    parent->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"-2", "-1", "parent", "0", "0b", "3"}));

    log.clear();
    // Hiding the parent silences its whole subtree, including the children with negative z that
    // would draw before it.
    parent->setVisible(false);
    parent->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(NodeTransformTest, VisitComposesModelViewsAndFollowsChanges)
{
    Probe* parent = Probe::make(nullptr, "p");
    Probe* child = Probe::make(nullptr, "c");
    parent->addChild(child);
    parent->setPosition(100, 0);
    child->setPosition(0, 10);

    Mat4 base;
    Mat4::createTranslation(1, 2, 0, &base);
    parent->visit(director->getRenderer(), base, 0);
    // Translations add up along the path: base (1, 2), parent (100, 0) and child (0, 10) give
    // (101, 12).
    EXPECT_EQ(apply(child->lastDrawTransform, 0, 0), Vec2(101, 12));

    // A change at the parent recomputes the subtree's model-views.
    parent->setPosition(200, 0);
    parent->visit(director->getRenderer(), base, 0);
    EXPECT_EQ(apply(child->lastDrawTransform, 0, 0), Vec2(201, 12));

    // Unchanged nodes keep their cached model-view even if the parent
    // transform passed in differs but carries no dirty flag.
    Mat4 moved;
    Mat4::createTranslation(50, 50, 0, &moved);
    parent->visit(director->getRenderer(), moved, 0);
    EXPECT_EQ(apply(child->lastDrawTransform, 0, 0), Vec2(201, 12));
    // The flag tells the node that the transform passed in has changed; a caller that moves it has
    // to say so. Only now does (50, 50) reach the child: 50 + 200 + 0 and 50 + 0 + 10.
    parent->visit(director->getRenderer(), moved, Node::FLAGS_TRANSFORM_DIRTY);
    EXPECT_EQ(apply(child->lastDrawTransform, 0, 0), Vec2(250, 60));

    // The model-view stack is balanced after a visit.
    EXPECT_EQ(std::memcmp(director->getMatrix(Director::MatrixStackType::MODELVIEW).m, Mat4::IDENTITY.m, sizeof(Mat4)),
              0);

    // Visited while it keeps no local matrix, then given a name (and so a
    // place to keep one): the matrix it reports follows its last moves.
    Probe* plain = Probe::make(nullptr, "plain");
    plain->setPosition(30, 0);
    plain->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    EXPECT_EQ(apply(plain->lastDrawTransform, 0, 0), Vec2(30, 0));
    plain->setPosition(40, 0);
    plain->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    plain->setName("named later");
    // No setter runs between the last visit and this read, so the matrix must be built from the
    // current position 40 and not left over from the visit at 30.
    EXPECT_EQ(apply(plain->getNodeToParentTransform(), 0, 0), Vec2(40, 0));
    plain->setPosition(50, 0);
    plain->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    EXPECT_EQ(apply(plain->lastDrawTransform, 0, 0), Vec2(50, 0));
    EXPECT_EQ(apply(plain->getNodeToParentTransform(), 0, 0), Vec2(50, 0));

    // A matrix given outright is what visits draw with, until a setter
    // has the node work its own out again.
    Probe* given = Probe::make(nullptr, "given");
    given->setPosition(5, 5);
    Mat4 custom;
    Mat4::createTranslation(7, 8, 0, &custom);
    // The given matrix replaces the one from the position (5, 5) and is not combined with it, so
    // the draw lands on (7, 8).
    given->setNodeToParentTransform(custom);
    given->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    EXPECT_EQ(apply(given->lastDrawTransform, 0, 0), Vec2(7, 8));
    // Setting the position drops the given matrix entirely: the result is (6, 6), not the sum (13,
    // 14).
    given->setPosition(6, 6);
    given->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    EXPECT_EQ(apply(given->lastDrawTransform, 0, 0), Vec2(6, 6));
}

TEST_F(NodeTransformTest, NormalizedPositionFollowsTheParentSize)
{
    Node* parent = Node::create();
    parent->setContentSize(Size(200, 100));
    Node* child = Node::create();
    parent->addChild(child);
    child->setPositionNormalized(Vec2(0.5f, 0.5f));
    // The fraction becomes a position during the visit: 0.5 x 200 and 0.5 x 100 give (100, 50), so
    // getPosition is read only afterwards.
    parent->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    EXPECT_EQ(child->getPosition(), Vec2(100, 50));

    // Nothing is called on the child here; the parent's new size alone must make the next visit
    // place it again.
    parent->setContentSize(Size(400, 300));
    parent->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    EXPECT_EQ(child->getPosition(), Vec2(200, 150));
}

TEST_F(NodeTransformTest, ConversionsRoundTripAndBoundingBox)
{
    Node* parent = Node::create();
    parent->setPosition(30, 40);
    parent->setRotation(45);
    Node* child = Node::create();
    child->setScale(2);
    child->setPosition(5, -7);
    parent->addChild(child);

    Vec2 p(12.5f, -3.25f);
    // Going to node space and back passes through the child's scale and the parent's 45 degree
    // turn in both directions, so rounding gets a wider tolerance than below.
    Vec2 back = child->convertToWorldSpace(child->convertToNodeSpace(p));
    EXPECT_NEAR(back.x, p.x, 1e-3f);
    EXPECT_NEAR(back.y, p.y, 1e-3f);
    // The child's origin is its position mapped through the parent.
    Vec2 origin = child->convertToWorldSpace(Vec2(0, 0));
    Vec2 expected = parent->convertToWorldSpace(Vec2(5, -7));
    EXPECT_NEAR(origin.x, expected.x, 1e-4f);
    EXPECT_NEAR(origin.y, expected.y, 1e-4f);

    Node* box = Node::create();
    box->setContentSize(Size(10, 20));
    box->setAnchorPoint(Vec2(0.5f, 0.5f));
    box->setPosition(100, 100);
    box->setRotation(90);
    // The box is 10 x 20 around (100, 100). A quarter turn makes it 20 wide and 10 high, so its
    // lower left corner is (100 - 10, 100 - 5).
    Rect r = box->getBoundingBox();
    EXPECT_NEAR(r.origin.x, 90, 1e-4f);
    EXPECT_NEAR(r.origin.y, 95, 1e-4f);
    EXPECT_NEAR(r.size.width, 20, 1e-4f);
    EXPECT_NEAR(r.size.height, 10, 1e-4f);
}

TEST_F(NodeTransformTest, AdditionalTransformDoesNotAccumulate)
{
    Node* node = Node::create();
    node->setPosition(10, 0);
    Mat4 extra;
    Mat4::createTranslation(0, 5, 0, &extra);
    for (int i = 0; i < 3; ++i) {
        // Setting the same extra transform again, with a visit in between, must replace the
        // earlier one. If it piled up, three rounds would end at (10, 15) instead of (10, 5).
        node->setAdditionalTransform(&extra);
        node->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    }
    EXPECT_EQ(apply(node->getNodeToParentTransform(), 0, 0), Vec2(10, 5));
    // Null takes the extra transform away and brings back the node's own matrix.
    node->setAdditionalTransform(nullptr);
    EXPECT_EQ(apply(node->getNodeToParentTransform(), 0, 0), Vec2(10, 0));
}

TEST_F(NodeTransformTest, OpacityAndColourCascade)
{
    Node* parent = Node::create();
    Node* full = Node::create();
    Node* faint = Node::create();
    faint->setOpacity(100);
    parent->addChild(full);
    parent->addChild(faint);
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    EXPECT_EQ(full->getDisplayedOpacity(), 128);
    EXPECT_EQ(faint->getDisplayedOpacity(), 50); // 100 x 128 / 255, truncated

    // The children keep their own opacity apart from the displayed one, so switching the cascade
    // off restores 255 without setting it again.
    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(full->getDisplayedOpacity(), 255);

    Node* grand = Node::create();
    Node* tinted = Node::create();
    Node* leaf = Node::create();
    grand->addChild(tinted);
    tinted->addChild(leaf);
    grand->setCascadeColorEnabled(true);
    tinted->setCascadeColorEnabled(true);
    grand->setColor(Color3B(255, 0, 0));
    tinted->setColor(Color3B(128, 128, 128));
    // Channels multiply and divide by 255: 128 x 255 / 255 is 128 for red, and green and blue are
    // multiplied by 0. The white leaf then takes on the same colour from its parent.
    EXPECT_EQ(tinted->getDisplayedColor(), Color3B(128, 0, 0));
    EXPECT_EQ(leaf->getDisplayedColor(), Color3B(128, 0, 0));
    // Off: the children go back to their own colours, the node stays tinted.
    tinted->setCascadeColorEnabled(false);
    EXPECT_EQ(leaf->getDisplayedColor(), Color3B::WHITE);
    // The flag governs what a node passes down, not what it receives, so the tint from grand still
    // applies here.
    EXPECT_EQ(tinted->getDisplayedColor(), Color3B(128, 0, 0));

    // Adding a child to a cascading node cascades at once.
    Node* late = Node::create();
    grand->addChild(late);
    EXPECT_EQ(late->getDisplayedColor(), Color3B(255, 0, 0));
}

} // namespace
} // namespace tern::test
