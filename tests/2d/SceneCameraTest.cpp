// Scenes and cameras: the camera list, render order, rendering once per
// visible camera with the scene's own matrix applied once, and projections.
#include <gtest/gtest.h>

#include <vector>

#include "SceneTestSupport.h"
#include "tern/renderer/Renderer.h"

namespace tern::test {
namespace {

using SceneCameraTest = DirectorTest;

TEST_F(SceneCameraTest, CamerasAreListedWhileRunning)
{
    Scene* scene = Scene::create();
    // The default camera already exists, but a camera is listed from onEnter to onExit.
    EXPECT_TRUE(scene->getCameras().empty());
    // The size comes from the window the fixture set up before the scene was created.
    EXPECT_EQ(scene->getContentSize(), Size(1080, 720));

    scene->onEnter();
    ASSERT_EQ(scene->getCameras().size(), 1u);
    EXPECT_EQ(scene->getCameras()[0], scene->getDefaultCamera());
    EXPECT_EQ(scene->getDefaultCamera()->getRenderOrder(), 32512);

    // removeAllChildren keeps the default camera, re-entered and listed.
    scene->addChild(Node::create());
    scene->removeAllChildren();
    // The default camera is itself a child of the scene, so the count is 1 and not 0.
    ASSERT_EQ(scene->getChildrenCount(), 1);
    EXPECT_EQ(scene->getChildren().at(0), static_cast<Node*>(scene->getDefaultCamera()));
    EXPECT_TRUE(scene->getDefaultCamera()->isRunning());
    ASSERT_EQ(scene->getCameras().size(), 1u);

    // A deeper camera with a larger depth comes later; leaving unlists it.
    Node* holder = Node::create();
    // Both cameras hang from a plain node, one level below the scene, and are added in the reverse
    // of their depth order. The expected order -1, default, 1 therefore comes from sorting, and
    // from finding cameras at any depth of the tree that was added.
    Camera* second = Camera::create();
    second->setDepth(1);
    Camera* first = Camera::create();
    first->setDepth(-1);
    holder->addChild(second);
    holder->addChild(first);
    scene->addChild(holder);
    // The scene is already running, so adding the holder listed its cameras at once.
    const auto& cameras = scene->getCameras();
    ASSERT_EQ(cameras.size(), 3u);
    EXPECT_EQ(cameras[0], first);
    EXPECT_EQ(cameras[1], scene->getDefaultCamera());
    EXPECT_EQ(cameras[2], second);
    holder->removeFromParent();
    EXPECT_EQ(scene->getCameras().size(), 1u);
    scene->onExit();
    EXPECT_TRUE(scene->getCameras().empty());
}

TEST_F(SceneCameraTest, RendersOncePerVisibleCameraWithTheSceneMatrixOnce)
{
    std::vector<const Camera*> visits;
    Scene* scene = Scene::create();
    Probe* probe = Probe::make(nullptr, "probe");
    // The visiting camera is set just while a camera renders, so it has to be read during the
    // draw. Capturing visits by reference is fine because the renders happen inside this test.
    probe->onDraw = [&visits] { visits.push_back(Camera::getVisitingCamera()); };
    scene->addChild(probe);
    Camera* later = Camera::create();
    later->setDepth(1);
    scene->addChild(later);
    // Element 12 of the column-major matrix is the x translation. The probe sits at the origin, so
    // it must read 100 there; applying the scene's matrix twice would give 200.
    scene->setPosition(100, 0);
    scene->onEnter();

    scene->render(director->getRenderer(), Mat4::IDENTITY);
    ASSERT_EQ(visits.size(), 2u);
    EXPECT_EQ(visits[0], scene->getDefaultCamera());
    // Drawn second because its depth of 1 puts it after the default camera.
    EXPECT_EQ(visits[1], later);
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);
    // The scene's own translation applies once.
    EXPECT_EQ(probe->lastDrawTransform.m[12], 100.0f);

    visits.clear();
    later->setVisible(false);
    scene->render(director->getRenderer(), Mat4::IDENTITY);
    EXPECT_EQ(visits.size(), 1u);

    // A node hidden from the camera by its mask is not drawn.
    visits.clear();
    // The second camera is still hidden, so the default one alone could draw the probe, and mask 2
    // does not include it.
    probe->setCameraMask(2);
    scene->render(director->getRenderer(), Mat4::IDENTITY);
    EXPECT_TRUE(visits.empty());
    scene->onExit();
}

TEST_F(SceneCameraTest, DefaultCameraFollowsTheProjection)
{
    Scene* scene = Scene::create();
    Camera* camera = scene->getDefaultCamera();
    EXPECT_EQ(camera->getType(), Camera::Type::PERSPECTIVE);
    // A point of the plane z = 0 must land on the window point with the same x and y, at the
    // centre and at the corner, so nodes can be placed in points under the perspective camera.
    Vec2 centre = camera->projectGL(Vec3(540, 360, 0));
    EXPECT_NEAR(centre.x, 540, 0.01f);
    EXPECT_NEAR(centre.y, 360, 0.01f);
    Vec2 corner = camera->projectGL(Vec3(1080, 720, 0));
    EXPECT_NEAR(corner.x, 1080, 0.01f);
    EXPECT_NEAR(corner.y, 720, 0.01f);

    // The scene never entered, yet its default camera has to change with the Director's
    // projection.
    director->setProjection(Director::Projection::_2D);
    EXPECT_EQ(camera->getType(), Camera::Type::ORTHOGRAPHIC);
    EXPECT_EQ(camera->getPosition3D().z, 0.0f);
    corner = camera->projectGL(Vec3(1080, 720, 0));
    EXPECT_NEAR(corner.x, 1080, 0.01f);
    EXPECT_NEAR(corner.y, 720, 0.01f);

    // Unprojecting a window point at two depths gives one line of sight
    // through the same point of the plane z = 0.
    director->setProjection(Director::Projection::_3D);
    Vec3 nearPoint = camera->unprojectGL(Vec3(270, 180, 0));
    Vec3 farPoint = camera->unprojectGL(Vec3(270, 180, 1));
    // Solves near.z + t x (far.z - near.z) = 0 for t. With near.z = 100 and far.z = -300, for
    // example, t is 100 / 400 = 0.25, a quarter of the way from near to far.
    float t = nearPoint.z / (nearPoint.z - farPoint.z);
    EXPECT_NEAR(nearPoint.x + t * (farPoint.x - nearPoint.x), 270, 0.05f);
    EXPECT_NEAR(nearPoint.y + t * (farPoint.y - nearPoint.y), 180, 0.05f);
}

TEST_F(SceneCameraTest, ScreenPointHitTestThroughTheCamera)
{
    Scene* scene = Scene::create();
    Node* button = Node::create();
    button->setContentSize(Size(100, 50));
    button->setPosition(200, 300);
    scene->addChild(button);
    const Camera* camera = scene->getDefaultCamera();
    // Takes world points into the button's space, where the rect is given.
    Mat4 w2l = button->getWorldToNodeTransform();
    Rect local(0, 0, 100, 50);
    Vec3 hit;
    EXPECT_TRUE(isScreenPointInRect(Vec2(250, 320), camera, w2l, local, &hit));
    // The button's lower-left corner is at (200, 300), so the screen point (250, 320) is (50, 20)
    // inside it. The point (150, 320) below gives x = -50 and misses.
    EXPECT_NEAR(hit.x, 50, 0.05f);
    EXPECT_NEAR(hit.y, 20, 0.05f);
    EXPECT_FALSE(isScreenPointInRect(Vec2(150, 320), camera, w2l, local, nullptr));
    // Without a camera there is no line of sight to test, and a rect of zero width cannot be hit:
    // both answer false.
    EXPECT_FALSE(isScreenPointInRect(Vec2(250, 320), nullptr, w2l, local, nullptr));
    EXPECT_FALSE(isScreenPointInRect(Vec2(250, 320), camera, w2l, Rect(0, 0, 0, 50), nullptr));
}

} // namespace
} // namespace tern::test
