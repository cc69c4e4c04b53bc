// A resized window shows every screen whole: the resize comes through the
// Linux view's SDL entry, the view applies the 1080 x 720 design with its
// fixed-height policy again (960 points wide at 800 x 600, 1440 at 1440 x 720)
// and the screen on show follows: nothing leaves the window, what was placed
// by an edge keeps to that edge, what was centred stays centred, and the
// pictures behind cover the new width.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/screens/RunScreenFixture.h"
#include "game/support/LevelSceneFixture.h"
#include "gameplay/GameManager.h"
#include "gameplay/SneakyButton.h"
#include "gameplay/numberBoard.h"
#include "screens/PassLevelLayer.h"
#include "screens/PauseLayer.h"
#include "screens/WindowFit.h"
#include "screens/ZoomButton.h"
#include "screens/mainMenuLayer.h"
#include "tern/2d/Layer.h"
#include "tern/2d/Sprite.h"
#include "tern/menus/Menu.h"
#include "tern/menus/MenuItem.h"
#include "tern/platform/linux/GLViewImpl.h"
#include "tern/renderer/Texture2D.h"
#include "tern/text/Label.h"

namespace runscreens {
namespace {

// The Linux view without a surface of its own: the tests' context draws, the
// view takes SDL's window events.
class ResizableView : public tern::GLViewImpl {
public:
    bool isOpenGLReady() override { return true; }
};

struct WindowSize {
    int width, height; // pixels
    float points;      // the window's width in points that follows
};
// Narrowed, widened, and back.
constexpr WindowSize kSizes[] = {{800, 600, 960.0f}, {1440, 720, 1440.0f}, {1080, 720, 1080.0f}};

std::string describe(tern::Node* node)
{
    if (auto* label = dynamic_cast<tern::Label*>(node)) return "label \"" + label->getString() + "\"";
    if (auto* sprite = dynamic_cast<tern::Sprite*>(node); sprite && sprite->getTexture())
        return "picture " + sprite->getTexture()->getPath();
    return "node tagged " + std::to_string(node->getTag());
}

class WindowResizeTest : public RunScreenTest {
protected:
    void SetUp() override
    {
        RunScreenTest::SetUp();
        view = new ResizableView();
        director->setOpenGLView(view);
        view->release();
        view->setFrameSize(1080, 720);
        view->setDesignResolutionSize(1080, 720, tern::ResolutionPolicy::FIXED_HEIGHT);
        screens::keepScreensWhole();
    }

    void resize(const WindowSize& size)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        event.window.data1 = size.width;
        event.window.data2 = size.height;
        view->handleEvent(event);
        frames(2);
    }

    // A node's box in window points.
    static tern::Rect box(tern::Node* node)
    {
        const tern::Size size = node->getContentSize();
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        for (const tern::Vec2& corner : {tern::Vec2(0, 0), tern::Vec2(size.width, 0), tern::Vec2(0, size.height),
                                         tern::Vec2(size.width, size.height)}) {
            const tern::Vec2 p = node->convertToWorldSpace(corner);
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        return tern::Rect(minX, minY, maxX - minX, maxY - minY);
    }

    static float midX(tern::Node* node)
    {
        const tern::Rect r = box(node);
        return r.origin.x + r.size.width / 2;
    }

    // Every picture, label and button shown under root lies inside the window.
    void expectInside(tern::Node* root, const std::function<bool(tern::Node*)>& skip = nullptr)
    {
        const tern::Size win = director->getWinSize();
        std::function<void(tern::Node*)> walk = [&](tern::Node* node) {
            if (!node->isVisible() || (skip && skip(node))) return;
            const bool shown = dynamic_cast<tern::Sprite*>(node) || dynamic_cast<tern::Label*>(node) ||
                dynamic_cast<tern::MenuItem*>(node);
            if (shown && node->getContentSize().width > 0) {
                const tern::Rect r = box(node);
                EXPECT_TRUE(r.getMinX() >= -0.5f && r.getMaxX() <= win.width + 0.5f && r.getMinY() >= -0.5f &&
                            r.getMaxY() <= win.height + 0.5f)
                    << describe(node) << " at (" << r.getMinX() << ", " << r.getMinY() << ")-(" << r.getMaxX() << ", "
                    << r.getMaxY() << ") in a window of " << win.width << " x " << win.height;
            }
            for (tern::Node* child : node->getChildren())
                walk(child);
        };
        walk(root);
    }

    // The picture covers the window's width.
    void expectCovers(tern::Node* picture, const char* what)
    {
        ASSERT_NE(picture, nullptr) << what;
        const tern::Rect r = box(picture);
        EXPECT_LE(r.getMinX(), 0.5f) << what;
        EXPECT_GE(r.getMaxX(), director->getWinSize().width - 0.5f) << what;
    }

    ResizableView* view = nullptr;
};

TEST_F(WindowResizeTest, TheLevelsHudAndPauseScreenFollowTheWindow)
{
    GameManager::getInstance()->steeringMode = 1; // the four on-screen buttons too
    mainSceneHud* hud = startRun(1);
    ASSERT_NE(hud, nullptr);
    frames(10);
    tern::Node* pause = hud->pauseButton->getChildren().at(0);
    tern::Node* clockwise = hud->clockwiseButton->getParent(); // its skin, centred on its position
    auto centreX = [](tern::Node* n) { return n->getParent()->convertToWorldSpace(n->getPosition()).x; };
    const float pauseToRight = 1080.0f - box(pause).getMaxX();
    const float clockwiseToRight = 1080.0f - centreX(clockwise);
    const float coinsDigitToCentre = midX(hud->coinsBoard->getDigit(0)) - hud->coinsBoard->x;
    ASSERT_GT(pauseToRight, 0.0f);

    for (const WindowSize& size : kSizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        resize(size);
        const float w = director->getWinSize().width;
        ASSERT_FLOAT_EQ(w, size.points);
        EXPECT_FLOAT_EQ(director->getWinSize().height, 720.0f);
        expectInside(hud, [](tern::Node* n) { return n->getOpacity() == 0; });
        EXPECT_NEAR(w - box(pause).getMaxX(), pauseToRight, 0.5f) << "the pause button keeps to the right edge";
        EXPECT_NEAR(w - centreX(clockwise), clockwiseToRight, 0.5f);
        EXPECT_NEAR(midX(hud->progressBoard), w / 2, 0.5f) << "the progress bar stays centred";
        EXPECT_NEAR(midX(hud->coinsBoard->getDigit(0)) - hud->coinsBoard->x, coinsDigitToCentre, 0.5f)
            << "a board grown later is built where the board is";
        expectCovers(level()->backgroundPicture, "the level's background");
    }

    // The pause screen over the level, resized while it shows.
    hud->onPause();
    ASSERT_NE(hud->pauseLayer, nullptr);
    frames(5);
    for (const WindowSize& size : kSizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        resize(size);
        expectInside(hud->pauseLayer);
        if (auto* shade = dynamic_cast<tern::LayerColor*>(hud->pauseLayer))
            EXPECT_FLOAT_EQ(shade->getContentSize().width, size.points) << "the shade spans the window";
    }
}

TEST_F(WindowResizeTest, TheMainMenuFollowsTheWindow)
{
    start(mainMenuLayer::createScene());
    frames(5);
    auto* menu = running<mainMenuLayer>();
    ASSERT_NE(menu, nullptr);
    std::vector<tern::Node*> buttons;
    for (tern::Node* item :
         {static_cast<tern::Node*>(menu->getSingleItem()), static_cast<tern::Node*>(menu->getChallengeItem())})
        if (item) buttons.push_back(item);
    ASSERT_FALSE(buttons.empty());
    const float singleToRight = 1080.0f - box(buttons[0]).getMaxX();

    for (const WindowSize& size : kSizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        resize(size);
        const float w = director->getWinSize().width;
        EXPECT_NEAR(midX(menu->getTitle()), w / 2, 0.5f) << "the title stays centred";
        EXPECT_NEAR(w - box(buttons[0]).getMaxX(), singleToRight, 0.5f) << "the play buttons keep to the right";
        // The buttons, the title and the menus on the left; the clouds and the
        // attract truck travel past the edges by design.
        for (tern::Node* child : menu->getChildren())
            if (dynamic_cast<tern::Menu*>(child) || child == menu->getTitle()) expectInside(child);
        expectCovers(menu->getSky(), "the sky");
        expectCovers(menu->getGroundStrip(), "the ground strip");
    }
}

TEST_F(WindowResizeTest, TheResultScreenFollowsTheWindow)
{
    ASSERT_NE(startRun(15), nullptr);
    pass(1499);
    PassLevelLayer* result = overlay<PassLevelLayer>();
    ASSERT_NE(result, nullptr);
    seconds(4.0f); // the buttons have risen, the stars are shown
    for (const WindowSize& size : kSizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        resize(size);
        expectInside(result);
        EXPECT_FLOAT_EQ(result->getContentSize().width, size.points) << "the shade spans the window";
        EXPECT_NEAR(midX(result->getButtonMenu()->getChildren().at(0)), size.points / 2, 0.5f);
    }
    // Resized while the buttons still rise: they end their rise in the new width.
    ASSERT_NE(startRun(15), nullptr);
    pass(1499);
    result = overlay<PassLevelLayer>();
    ASSERT_NE(result, nullptr);
    resize(kSizes[0]);
    seconds(2.0f);
    expectInside(result);
    EXPECT_NEAR(midX(result->getButtonMenu()->getChildren().at(0)), kSizes[0].points / 2, 0.5f);
}

} // namespace
} // namespace runscreens
