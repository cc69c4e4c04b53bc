// The Linux view draws, reads back and turns SDL input into engine events.
// The automatic view opens a window when a display is there; by hand:
//     xvfb-run -a build/test/tests/tern_gl_tests --gtest_filter='GLViewImplTest.*'
#include <gtest/gtest.h>

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/GLTestContext.h"
#include "support/PNGFile.h"
#include "tern/base/AutoreleasePool.h"
#include "tern/base/Configuration.h"
#include "tern/base/EventKeyboard.h"
#include "tern/base/EventTouch.h"
#include "tern/base/Touch.h"
#include "tern/math/Mat4.h"
#include "tern/platform/DirectorBridge.h"
#include "tern/platform/linux/DirectorCaller.h"
#include "tern/platform/linux/EGLHeadlessContext.h"
#include "tern/platform/linux/GLViewImpl.h"
#include "tern/renderer/GLProgram.h"
#include "tern/renderer/GLProgramCache.h"
#include "tern/renderer/GLExtensions.h"
#include "tern/renderer/GLStateCache.h"
#include "tern/renderer/Texture2D.h"

using namespace tern;

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// Owns a view for one test and gives the test process its own context back afterwards.
struct ViewScope {
    GLViewImpl* view;
    explicit ViewScope(GLViewImpl* v) : view(v)
    {
        if (view) {
            view->retain();
            PoolManager::getInstance()->getCurrentPool()->clear();
        }
        GL::invalidateStateCache(); // the cache describes the other context
    }
    ~ViewScope()
    {
        if (view) view->release();
        test::glContext().makeCurrent();
        GL::invalidateStateCache();
    }
};

// Clears to blue, draws a green square over the middle with the built-in
// "ShaderPosition_uColor" program, saves the frame as a PNG and checks the file.
void drawReadBackAndCheck(GLViewImpl* view, const std::string& pngName)
{
    ASSERT_TRUE(view->makeContextCurrent());
    const int w = static_cast<int>(view->getFrameSize().width);
    const int h = static_cast<int>(view->getFrameSize().height);
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    // Programs belong to a context: build this one here from the built-in sources.
    auto* program = new GLProgram();
    GLProgramCache sources;
    sources.loadDefaultGLProgram(program, GLProgramCache::kShaderType_Position_uColor);
    ASSERT_NE(program->getProgram(), 0u);
    program->use();
    program->setUniformsForBuiltins(Mat4::IDENTITY); // identity projection without a Director
    program->setUniformLocationWith4f(program->getUniform("u_color")->location, 0, 1, 0, 1);
    const GLfloat square[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, square);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    GL::enableVertexAttribs(0);

    const auto pixels = test::flipRows(test::readPixels(0, 0, w, h), w, h);
    view->swapBuffers();
    program->release();

    const std::string path = (std::filesystem::temp_directory_path() / pngName).string();
    ASSERT_TRUE(test::writePNG(path, w, h, pixels));
    const test::RGBAImage image = test::readPNG(path);
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    auto at = [&](int x, int y) { return &image.pixels[(static_cast<size_t>(y) * w + x) * 4]; };
    EXPECT_EQ(at(2, 2)[2], 255); // corner: blue
    EXPECT_EQ(at(2, 2)[1], 0);
    EXPECT_EQ(at(w / 2, h / 2)[1], 255); // middle: green
    EXPECT_EQ(at(w / 2, h / 2)[2], 0);
    EXPECT_EQ(at(w / 4 + 2, h / 4 + 2)[1], 255);
    EXPECT_EQ(at(w / 4 - 2, h / 4 - 2)[1], 0);
}

SDL_Event mouseButton(Uint32 type, int x, int y)
{
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

} // namespace

TEST(GLViewImplTest, AHeadlessViewDrawsAndReadsBack)
{
    ViewScope scope(GLViewImpl::createHeadless("headless", kWidth, kHeight));
    ASSERT_NE(scope.view, nullptr);
    EXPECT_TRUE(scope.view->isHeadless());
    EXPECT_TRUE(scope.view->isOpenGLReady());
    EXPECT_EQ(scope.view->getFrameSize().width, kWidth);
    EXPECT_EQ(scope.view->getDesignResolutionSize().height, kHeight);
    drawReadBackAndCheck(scope.view, "tern_glview_headless.png");
}

TEST(GLViewImplTest, TheAutomaticViewIsAWindowOnADisplayAndHeadlessOtherwise)
{
    ViewScope scope(GLViewImpl::createWithRect("tern test", Rect(0, 0, kWidth, kHeight)));
    ASSERT_NE(scope.view, nullptr);
    const bool display = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
    EXPECT_EQ(scope.view->isHeadless(), !display);
    drawReadBackAndCheck(scope.view, display ? "tern_glview_window.png" : "tern_glview_auto.png");
}

TEST(GLViewImplTest, TheMouseIsOneTouchAndEscapeIsTheBackKey)
{
    ViewScope scope(GLViewImpl::createHeadless("input", kWidth, kHeight));
    ASSERT_NE(scope.view, nullptr);
    std::vector<std::pair<EventTouch::EventCode, Vec2>> touches;
    std::vector<std::pair<EventKeyboard::KeyCode, bool>> keys;
    directorBridge().dispatchEvent = [&](Event* event) {
        if (event->getType() == Event::Type::TOUCH) {
            auto* t = static_cast<EventTouch*>(event);
            touches.emplace_back(t->getEventCode(), t->getTouches()[0]->getLocationInView());
        } else if (event->getType() == Event::Type::KEYBOARD) {
            auto* k = static_cast<EventKeyboard*>(event);
            keys.emplace_back(k->getKeyCode(), k->isPressed());
        }
    };

    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 5;
    scope.view->handleEvent(motion); // no button held: nothing
    scope.view->handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20));
    motion.motion.x = 30;
    motion.motion.y = 40;
    scope.view->handleEvent(motion);
    scope.view->handleEvent(mouseButton(SDL_MOUSEBUTTONUP, 31, 41));
    scope.view->handleEvent(mouseButton(SDL_MOUSEBUTTONUP, 31, 41)); // no second end

    ASSERT_EQ(touches.size(), 3u);
    EXPECT_EQ(touches[0].first, EventTouch::EventCode::BEGAN);
    EXPECT_FLOAT_EQ(touches[0].second.y, 20);
    EXPECT_EQ(touches[1].first, EventTouch::EventCode::MOVED);
    EXPECT_FLOAT_EQ(touches[1].second.x, 30);
    EXPECT_EQ(touches[2].first, EventTouch::EventCode::ENDED);

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    scope.view->handleEvent(key);
    key.key.repeat = 1;
    scope.view->handleEvent(key); // auto-repeat: ignored
    key.type = SDL_KEYUP;
    key.key.repeat = 0;
    scope.view->handleEvent(key);
    key.key.keysym.sym = SDLK_a;
    scope.view->handleEvent(key);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0], std::make_pair(EventKeyboard::KeyCode::KEY_BACK, true));
    EXPECT_EQ(keys[1], std::make_pair(EventKeyboard::KeyCode::KEY_BACK, false));
    EXPECT_EQ(keys[2].first, EventKeyboard::KeyCode::KEY_A);
    directorBridge().dispatchEvent = nullptr;
}

TEST(GLViewImplTest, AWindowWithoutTheFocusOrMinimisedRunsNoFrames)
{
    ViewScope scope(GLViewImpl::createHeadless("focus", kWidth, kHeight));
    ASSERT_NE(scope.view, nullptr);
    DirectorCaller* caller = DirectorCaller::getInstance();
    auto windowEvent = [&](Uint8 which) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = which;
        scope.view->handleEvent(e);
    };
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_FALSE(caller->isAppActive());
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_TRUE(caller->isAppActive());
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_FALSE(caller->isAppActive());
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST); // minimising takes the focus as well
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    EXPECT_TRUE(caller->isAppActive());
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_TRUE(caller->isAppActive());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    caller->startMainLoop();
    scope.view->handleEvent(quit); // without a Director the frames just stop
    EXPECT_TRUE(scope.view->windowShouldClose());
    EXPECT_FALSE(caller->isRunning());
}

// With multiple touch off (the default) only the first finger down is a touch
// until it lifts; the others never reach the game. With it on, each finger is one.
TEST(GLViewImplTest, OneFingerAtATimeUnlessMultipleTouchIsOn)
{
    ViewScope scope(GLViewImpl::createHeadless("fingers", kWidth, kHeight));
    ASSERT_NE(scope.view, nullptr);
    EXPECT_FALSE(scope.view->isMultipleTouchEnabled());
    std::vector<std::pair<EventTouch::EventCode, int>> touches;
    directorBridge().dispatchEvent = [&](Event* event) {
        if (event->getType() != Event::Type::TOUCH) return;
        auto* t = static_cast<EventTouch*>(event);
        for (Touch* touch : t->getTouches())
            touches.emplace_back(t->getEventCode(), touch->getId());
    };
    // Two fingers: both down, both move, the first lifts, the second moves and
    // lifts, then the second goes down alone.
    const std::pair<Uint32, SDL_FingerID> script[] = {
        {SDL_FINGERDOWN, 1},   {SDL_FINGERDOWN, 2}, {SDL_FINGERMOTION, 1}, {SDL_FINGERMOTION, 2}, {SDL_FINGERUP, 1},
        {SDL_FINGERMOTION, 2}, {SDL_FINGERUP, 2},   {SDL_FINGERDOWN, 2},   {SDL_FINGERUP, 2},
    };
    auto play = [&] {
        touches.clear();
        for (const auto& [type, finger] : script) {
            SDL_Event e{};
            e.type = type;
            e.tfinger.fingerId = finger;
            e.tfinger.x = e.tfinger.y = 0.5f;
            scope.view->handleEvent(e);
        }
    };
    using C = EventTouch::EventCode;
    play();
    const std::vector<C> single = {C::BEGAN, C::MOVED, C::ENDED, C::BEGAN, C::ENDED};
    ASSERT_EQ(touches.size(), single.size());
    for (size_t i = 0; i < single.size(); ++i)
        EXPECT_EQ(touches[i].first, single[i]) << i;

    scope.view->setMultipleTouchEnabled(true);
    play();
    ASSERT_EQ(touches.size(), 9u);
    // The second finger's began came while the first was down: two touches at once.
    EXPECT_EQ(touches[1].first, C::BEGAN);
    EXPECT_NE(touches[0].second, touches[1].second);
    directorBridge().dispatchEvent = nullptr;
}

// SDL can make the ES context through GLX (SDL_OPENGL_ES_DRIVER=0): the
// engine then gathers the GPU facts from that context and its textures draw.
// Needs a display (xvfb-run).
TEST(GLViewImplTest, AContextMadeThroughGLXGathersItsLimitsAndDrawsTextures)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    setenv("SDL_OPENGL_ES_DRIVER", "0", 1);
    GLViewImpl* made = GLViewImpl::createWithRect("glx", Rect(0, 0, kWidth, kHeight));
    unsetenv("SDL_OPENGL_ES_DRIVER");
    Configuration* config = Configuration::getInstance();
    {
        ViewScope scope(made);
        ASSERT_NE(scope.view, nullptr);
        ASSERT_FALSE(scope.view->isHeadless());
        ASSERT_TRUE(scope.view->makeContextCurrent());
        EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT) << "the context is not EGL's";
        config->gatherGPUInfo();
        EXPECT_GT(config->getMaxTextureSize(), 0);

        const uint8_t red[4 * 4 * 4] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255,
                                        255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255,
                                        255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255,
                                        255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
        auto* texture = new Texture2D();
        ASSERT_TRUE(texture->initWithData(red, sizeof(red), Texture2D::PixelFormat::RGBA8888, 4, 4, Size(4, 4)));

        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        auto* program = new GLProgram();
        GLProgramCache sources;
        sources.loadDefaultGLProgram(program, GLProgramCache::kShaderType_PositionTexture);
        ASSERT_NE(program->getProgram(), 0u);
        program->use();
        program->setUniformsForBuiltins(Mat4::IDENTITY);
        GL::bindTexture2D(texture->getName());
        // Through a vertex array object and a buffer, as the renderer draws
        // (the OES entry points must reach this context too).
        ASSERT_TRUE(glext::hasVertexArrayObjects());
        GLuint vao = 0, vbo = 0;
        glext::genVertexArraysOES(1, &vao);
        glext::bindVertexArrayOES(vao);
        const GLfloat quad[] = {-0.5f, -0.5f, 0, 0, 0.5f, -0.5f, 1, 0, -0.5f, 0.5f, 0, 1, 0.5f, 0.5f, 1, 1};
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 16,
                              reinterpret_cast<void*>(8));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glext::bindVertexArrayOES(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glext::deleteVertexArraysOES(1, &vao);
        glDeleteBuffers(1, &vbo);
        const auto pixels = test::readPixels(0, 0, kWidth, kHeight);
        auto at = [&](int x, int y) { return &pixels[(static_cast<size_t>(y) * kWidth + x) * 4]; };
        EXPECT_EQ(at(kWidth / 2, kHeight / 2)[0], 255); // the texture
        EXPECT_EQ(at(kWidth / 2, kHeight / 2)[2], 0);
        EXPECT_EQ(at(2, 2)[2], 255); // the clear colour
        scope.view->swapBuffers();
        program->release();
        texture->release();
    }
    config->gatherGPUInfo(); // the test context's facts again
}
