/*
 * Runs the game's screens under the control of a test. SetUp puts a view, search paths, recorders
 * and settings in place; the test then starts a scene, and time passes in it only when frames or
 * renderFrame calls the Director's main loop. Touches and keys are dispatched at once, between
 * frames, so a test decides exactly how much screen time lies between two inputs. Screenshots are
 * read back from an offscreen framebuffer and compared with stored pictures. Much of what SetUp
 * and rewardVideo change is shared by the whole process, so TearDown has to undo it for the next
 * test.
 */
#include "game/screens/ScreenTestSupport.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdlib>
#include <memory>

#include "app/ads/ADManager.h"
#include "app/settings/Settings.h"
#include "support/PNGFile.h"
#include "screens/ScreenSupport.h"
#include "tern/2d/Scene.h"
#include "tern/2d/SpriteFrameCache.h"
#include "tern/base/FileUtils.h"
#include "tern/base/Touch.h"
#include "tern/renderer/GLStateCache.h"

namespace screentest {

namespace {

std::string resourcesDir()
{
    // Without the variable the path is relative, so the tests must then be started from the
    // directory that holds resources.
    const char* root = std::getenv("TERN_RESOURCES");
    return root ? root : "resources";
}

std::string referenceDir()
{
    const char* root = std::getenv("TERN_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/game/screens/";
}

// One ad network whose rewarded video is there or not.
class VideoNetwork final : public AdNetworkWrapper {
public:
    explicit VideoNetwork(bool reward) : _reward(reward) {}
    void initialize() override {}
    void setId(const std::string&, const std::string&, const std::string&, const std::string&,
               const std::string&) override
    {}
    bool showBanner(bool, int) override { return false; }
    bool havingInterstitial() override { return false; }
    bool showInterstital() override { return false; }
    bool havingRewardVideo() override { return _reward; }
    // Showing succeeds exactly when havingRewardVideo promised a video; no playback or reward is
    // simulated here.
    bool showRewardVideo() override { return _reward; }
    bool showOpenAd() override { return false; }
    void clearAll() override {}

private:
    bool _reward;
};

} // namespace

void ScreenTest::rewardVideo(bool available)
{
    // The old manager goes before the factory changes, so the next sharedADManager call works with
    // the new one. The lambda copies the flag because the factory outlives this call, until
    // TearDown clears it.
    ADManager::destroyInstance();
    ADManager::setWrapperFactory([available](int) { return std::make_unique<VideoNetwork>(available); });
    ADManager::sharedADManager()->setPara(0, "", "", "", "", 0, 0);
}

namespace {
constexpr int kWidth = 1080, kHeight = 720;
}

std::vector<uint8_t> ScreenTest::renderFrame()
{
    // Built on the first picture of a test and reused until TearDown deletes it and zeroes the
    // names.
    if (!_fbo) {
        glGenFramebuffers(1, &_fbo);
        glGenRenderbuffers(1, &_colour);
        glGenRenderbuffers(1, &_depth);
        glBindRenderbuffer(GL_RENDERBUFFER, _colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, kWidth, kHeight);
        glBindRenderbuffer(GL_RENDERBUFFER, _depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, kWidth, kHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _colour);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depth);
        // Depth and stencil share one packed renderbuffer. OpenGL ES 2 has no combined attachment
        // point, so it is attached twice.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depth);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    // The target is bound before the loop runs so that this frame lands in it. Taking a picture
    // also advances the scene by 1/60 s.
    director->mainLoop(1.0f / 60.0f);
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return pixels;
}

::testing::AssertionResult ScreenTest::matchesScreenshot(const std::string& name)
{
    // glReadPixels delivers the bottom row first, while a PNG starts with the top row.
    std::vector<uint8_t> pixels = tern::test::flipRows(renderFrame(), kWidth, kHeight);
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255; // what shows on a screen is opaque

    const std::string reference = referenceDir() + name + ".png";
    // The mere presence of the variable counts, even with an empty value. The check then passes
    // without comparing anything.
    if (std::getenv("TERN_UPDATE_SCREENSHOTS")) {
        tern::test::writePNG(reference, kWidth, kHeight, pixels);
        return ::testing::AssertionSuccess() << "wrote " << reference;
    }
    const tern::test::RGBAImage expected = tern::test::readPNG(reference);
    // A reference of another size is reported the same way; the loop below indexes both pictures
    // with one offset and needs equal sizes.
    if (expected.width != kWidth || expected.height != kHeight)
        return ::testing::AssertionFailure() << "no reference " << reference;
    size_t differing = 0;
    for (size_t p = 0; p < pixels.size(); p += 4) {
        // Alpha is not compared. A pixel counts once however many channels are off: a difference
        // of 40 still passes, 41 counts.
        for (size_t c = 0; c < 3; ++c) {
            if (std::abs(int(pixels[p + c]) - int(expected.pixels[p + c])) > 40) {
                ++differing;
                break;
            }
        }
    }
    // 1080 x 720 / 100 = 7776 pixels may differ; 7777 fail and leave the actual picture in the
    // temporary directory.
    const size_t allowed = size_t(kWidth) * kHeight / 100;
    if (differing > allowed) {
        const std::string actual = ::testing::TempDir() + name + "-actual.png";
        tern::test::writePNG(actual, kWidth, kHeight, pixels);
        return ::testing::AssertionFailure()
            << differing << " pixels differ from " << reference << " (see " << actual << ")";
    }
    return ::testing::AssertionSuccess();
}

void ScreenTest::SetUp()
{
    DirectorTest::SetUp();
    auto* view = new tern::test::HeadlessView(&viewEnded);
    director->setOpenGLView(view);
    // Gives up the creating reference. The view is still used below, which relies on the Director
    // holding its own.
    view->release();
    view->setFrameSize(1080, 720);
    // Frame and design have the same size, so one point is one pixel and touch points match
    // screenshot pixels.
    view->setDesignResolutionSize(1080, 720, tern::ResolutionPolicy::EXACT_FIT);
    _savedPaths = tern::FileUtils::getInstance()->getOriginalSearchPaths();
    tern::FileUtils::getInstance()->setSearchPaths({resourcesDir() + "/ipad", resourcesDir()});
    gametest::resetGameSingletons();
    sounds = new gametest::SoundLog();
    backend = new gametest::FakeBackend();
    // The privacy test of the splash expects the first two values, one for each language case.
    Settings::instance().load("{\"web.privacy_policy\": \"https://example.org/privacy\","
                              " \"web.privacy_policy_cn\": \"https://example.org/privacy-cn\","
                              " \"web.facebook\": \"https://example.org/facebook\","
                              " \"web.twitter\": \"https://example.org/twitter\"}",
                              "");
    // The opener captures this fixture, so TearDown must remove it before the fixture dies.
    screens::setWebPageOpener([this](const std::string& url) { pagesOpened.push_back(url); });
}

void ScreenTest::TearDown()
{
    // Fingers that began but never ended or were cancelled still hold a reference here.
    for (auto& entry : _touches)
        entry.second->release();
    _touches.clear();
    tern::FileUtils::getInstance()->setSearchPaths(_savedPaths);
    DirectorTest::TearDown();
    tern::SpriteFrameCache::getInstance()->removeSpriteFrames();
    tern::GL::invalidateStateCache();
    screens::setWebPageOpener(nullptr);
    Settings::instance().clear();
    ADManager::destroyInstance();
    ADManager::setWrapperFactory(nullptr);
    if (_fbo) {
        glDeleteFramebuffers(1, &_fbo);
        glDeleteRenderbuffers(1, &_colour);
        glDeleteRenderbuffers(1, &_depth);
        _fbo = _colour = _depth = 0;
    }
    delete backend;
    delete sounds;
    gametest::resetGameSingletons();
}

void ScreenTest::frames(int n, float dt)
{
    for (int i = 0; i < n; ++i)
        director->mainLoop(dt);
}

// 40 frames of 1/60 s make about 0.67 s, which leaves a margin over the fade.
void ScreenTest::finishFade() { frames(40); }

void ScreenTest::start(tern::Scene* scene)
{
    // A failed ASSERT returns from this function only; the calling test goes on unless it checks
    // for itself.
    ASSERT_NE(scene, nullptr);
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    frames(2);
}

void ScreenTest::touch(tern::EventTouch::EventCode code, float x, float y, int id)
{
    // A reference into the map: an unknown id inserts null, which the next line fills. The same
    // Touch then serves the finger from begin to end.
    tern::Touch*& t = _touches[id];
    if (!t) t = new tern::Touch();
    // Flips y from a bottom-left to a top-left origin: y = 600 is passed on as 120.
    t->setTouchInfo(id, x, 720.0f - y);
    tern::EventTouch event;
    event.setEventCode(code);
    event.setTouches({t});
    director->getEventDispatcher()->dispatchEvent(&event);
    // Done after the dispatch, since listeners still read the touch. The release comes before the
    // erase, which ends the life of t.
    if (code == tern::EventTouch::EventCode::ENDED || code == tern::EventTouch::EventCode::CANCELLED) {
        t->release();
        _touches.erase(id);
    }
}

void ScreenTest::tap(float x, float y, int id)
{
    // No frame runs between the two events, so a tap takes no screen time.
    began(x, y, id);
    ended(x, y, id);
}

void ScreenTest::tapNode(tern::Node* node)
{
    ASSERT_NE(node, nullptr);
    const tern::Size size = node->getContentSize();
    // Starts from the middle in the node's own coordinates, (100, 40) for a 200 x 80 node, so the
    // position and scale of its parents are accounted for.
    const tern::Vec2 centre = node->convertToWorldSpace(tern::Vec2(size.width / 2.0f, size.height / 2.0f));
    tap(centre.x, centre.y);
}

void ScreenTest::key(tern::EventKeyboard::KeyCode code, bool pressed)
{
    tern::EventKeyboard event(code, pressed);
    director->getEventDispatcher()->dispatchEvent(&event);
}

void ScreenTest::backKey()
{
    key(screens::kBackKey, true);
    key(screens::kBackKey, false);
}

tern::Node* ScreenTest::runningLayer() const
{
    tern::Scene* scene = director->getRunningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    tern::Node* top = nullptr;
    // With >= the later child wins a tie: of two children at order 0 the second is returned.
    for (tern::Node* child : scene->getChildren())
        if (!top || child->getLocalZOrder() >= top->getLocalZOrder()) top = child;
    return top;
}

} // namespace screentest
