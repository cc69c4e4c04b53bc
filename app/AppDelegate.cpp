/*
 * Fits the view and the Director to the game at launch, then stops and restarts the frames and
 * music as the application leaves and returns. The context attributes have to be set before a view
 * is created, and the design size, image scale and search path before the splash scene is built,
 * so that it starts with them in force.
 */
#include "app/AppDelegate.h"

#include <algorithm>

#include "app/settings/Settings.h"
#include "game/gameplay/GameManager.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/WindowFit.h"
#include "game/screens/splashLayer.h"
#include "tern/audio/SimpleAudioEngine.h"
#include "tern/base/Director.h"
#include "tern/base/FileUtils.h"
#include "tern/platform/GLContextAttrs.h"
#include "tern/platform/linux/GLViewImpl.h"

const ResourceSet smallResource = {tern::Size(540, 360), "iphone"};
const ResourceSet mediumResource = {tern::Size(1080, 720), "ipad"};
const ResourceSet largeResource = {tern::Size(2048, 1536), "ipadhd"};
const tern::Size designResolutionSize(1080, 720);

void AppDelegate::initGLContextAttrs()
{
    tern::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    attrs.multisamplingCount = 0;
    tern::GLView::setGLContextAttrs(attrs);
}

const ResourceSet& AppDelegate::resourceSetForFrameHeight(float height)
{
    // A height of exactly 360 still gets the small set, 361 the medium one.
    return height > smallResource.size.height ? mediumResource : smallResource;
}

bool AppDelegate::applicationDidFinishLaunching()
{
    auto* director = tern::Director::getInstance();
    tern::GLView* view = director->getOpenGLView();
    // A view set before launch is kept; one is made only when the Director has none.
    if (!view) {
        view = tern::GLViewImpl::create("MainView");
        director->setOpenGLView(view);
    }
    view->setIcon("icons/Icon-60@3x.png");
    director->setOpenGLView(view);

    // The design height stays 720 and the width follows the window's shape: a 1440 x 720 frame
    // gives 1440, a 960 x 720 frame 960.
    view->setDesignResolutionSize(designResolutionSize.width, designResolutionSize.height,
                                  tern::ResolutionPolicy::FIXED_HEIGHT);
    // A resized window applies the policy again; the screens follow its new width.
    screens::keepScreensWhole();

    const ResourceSet& chosen = resourceSetForFrameHeight(view->getFrameSize().height);
    // The small set gives min(360 / 720, 540 / 1080) = 0.5 and the medium set 1, so half-size
    // images cover the same design area.
    director->setContentScaleFactor(
        std::min(chosen.size.height / designResolutionSize.height, chosen.size.width / designResolutionSize.width));
    tern::FileUtils::getInstance()->setSearchPaths({chosen.directory});

    director->setDisplayStats(false);
    director->setAnimationInterval(1.0f / 60);

    // The screens the main menu opens, and the web page behind "More games".
    linkMenuScreens();
    GameManager::setMoreGamesURL(Settings::instance().get("web.developer_page"));
    director->runWithScene(splashLayer::createScene());
    return true;
}

void AppDelegate::applicationDidEnterBackground()
{
    tern::Director::getInstance()->stopAnimation();
    TernSound::SimpleAudioEngine::getInstance()->pauseBackgroundMusic();
}

void AppDelegate::applicationWillEnterForeground()
{
    tern::Director::getInstance()->startAnimation();
    TernSound::SimpleAudioEngine::getInstance()->resumeBackgroundMusic();
    // Set on every return to the foreground; nothing here clears it.
    GameManager::getInstance()->fromBackground = true;
}
