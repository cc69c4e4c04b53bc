// The input-method dispatcher: registration, attaching and detaching with
// refusals, text routing, keyboard news to every delegate, and SDL's text
// events reaching the attached delegate through the window layer.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/GLTestContext.h"
#include "tern/base/AutoreleasePool.h"
#include "tern/platform/IMEDispatcher.h"
#include "tern/platform/linux/EGLHeadlessContext.h"
#include "tern/platform/linux/GLViewImpl.h"
#include "tern/renderer/GLStateCache.h"

using namespace tern;

namespace {

using Trace = std::vector<std::string>;

// Writes each callback into a trace as "name:event", so fields sharing one trace show the order of
// calls across delegates. The trace is borrowed and must outlive the field. The two flags let a
// test make the field refuse to attach or to let go.
class Field : public IMEDelegate {
public:
    Field(Trace* trace, std::string name) : _trace(trace), _name(std::move(name)) {}
    bool canAttachWithIME() override { return acceptsAttach; }
    bool canDetachWithIME() override { return acceptsDetach; }
    void didAttachWithIME() override { _trace->push_back(_name + ":attached"); }
    void didDetachWithIME() override { _trace->push_back(_name + ":detached"); }
    void insertText(const char* text, size_t length) override
    {
        _trace->push_back(_name + ":insert " + std::string(text, length));
    }
    void deleteBackward() override { _trace->push_back(_name + ":delete"); }
    void keyboardDidShow(IMEKeyboardNotificationInfo&) override { _trace->push_back(_name + ":shown"); }
    void keyboardDidHide(IMEKeyboardNotificationInfo&) override { _trace->push_back(_name + ":hidden"); }

    bool acceptsAttach = true;
    bool acceptsDetach = true;

private:
    Trace* _trace;
    std::string _name;
};

TEST(IMEDispatcherTest, AttachesOneDelegateAtATime)
{
    IMEDispatcher* ime = IMEDispatcher::sharedDispatcher();
    Trace trace;
    Field a(&trace, "a"), b(&trace, "b");
    // A second entry would show up below as a doubled "a:shown", since keyboard news goes to each
    // registered delegate.
    ime->addDelegate(&a); // already registered by its constructor: still one entry
    ime->dispatchInsertText("lost", 4);
    EXPECT_TRUE(trace.empty()) << "no attached delegate: dropped";

    EXPECT_TRUE(a.attachWithIME());
    EXPECT_TRUE(a.attachWithIME()) << "already attached: true, no callbacks";
    a.acceptsDetach = false;
    // Attaching b first needs the consent of the delegate that holds the input, so a refusal from
    // either side makes the call fail.
    EXPECT_FALSE(b.attachWithIME()) << "a refuses to let go";
    a.acceptsDetach = true;
    b.acceptsAttach = false;
    EXPECT_FALSE(b.attachWithIME()) << "b refuses";
    b.acceptsAttach = true;
    EXPECT_TRUE(b.attachWithIME());
    EXPECT_EQ(ime->getAttachedDelegate(), &b);
    EXPECT_FALSE(a.detachWithIME()) << "not the attached one";

    // Lengths are in bytes: this single character takes two. The empty and null texts after it
    // must not reach the delegate, so the trace holds one insert only.
    ime->dispatchInsertText("\xC3\xA9", 2);
    ime->dispatchInsertText("", 0);
    ime->dispatchInsertText(nullptr, 3);
    ime->dispatchDeleteBackward();
    IMEKeyboardNotificationInfo info;
    // Unlike text and deletes, which go to b alone, this reaches a as well, although a is no
    // longer attached.
    ime->dispatchKeyboardDidShow(info);
    EXPECT_EQ(trace,
              (Trace{"a:attached", "a:detached", "b:attached", "b:insert \xC3\xA9", "b:delete", "a:shown", "b:shown"}));

    trace.clear();
    {
        // Attaching c detaches b, which gets its callback as usual. Once c's own destructor part
        // has finished, virtual calls no longer reach Field, so no "c:detached" can be recorded.
        Field c(&trace, "c");
        EXPECT_TRUE(c.attachWithIME());
    } // destroyed while attached: unregistered, none attached, no callback
    EXPECT_EQ(ime->getAttachedDelegate(), nullptr);
    EXPECT_EQ(trace, (Trace{"b:detached", "c:attached"}));
}

TEST(IMEDispatcherTest, SDLTextEventsReachTheAttachedDelegate)
{
    GLViewImpl* view = GLViewImpl::createHeadless("ime", 64, 64);
    ASSERT_NE(view, nullptr);
    // The new view is held by the autorelease pool. Retaining it before the pool is cleared keeps
    // it alive and leaves the test to release it.
    view->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();

    Trace trace;
    Field field(&trace, "f");
    ASSERT_TRUE(field.attachWithIME());
    SDL_StartTextInput();

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof(text.text.text), "%s", "h\xC3\xA9");
    // Hands the event straight to the view, bypassing SDL's queue; the last test covers the queue.
    view->handleEvent(text);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_BACKSPACE;
    view->handleEvent(key);
    key.key.repeat = 1;
    view->handleEvent(key); // held: deletes again
    // Return arrives as a key press and not as text, yet the field must receive it as an inserted
    // newline.
    key.key.keysym.sym = SDLK_RETURN;
    key.key.repeat = 0;
    view->handleEvent(key);
    EXPECT_EQ(trace, (Trace{"f:attached", "f:insert h\xC3\xA9", "f:delete", "f:delete", "f:insert \n"}));

    field.detachWithIME();
    view->release();
    // The view made its own context current, so the test process's context is put back. The state
    // cache still describes the view's context and must be dropped before other tests draw.
    test::glContext().makeCurrent();
    GL::invalidateStateCache();
}

// Typing in a real window: SDL's queue, the window's event pump, the
// dispatcher and the field; the keyboard news when the field opens and closes
// it. Needs a display (xvfb-run).
TEST(IMEDispatcherTest, TypedTextReachesAFieldThroughAWindowsEventQueue)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    GLViewImpl* view = GLViewImpl::createWithRect("typing", Rect(0, 0, 64, 64));
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->isHeadless());
    view->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();

    Trace trace;
    Field field(&trace, "f");
    // SDL copies the event into its queue, so the local one may go out of scope; nothing reaches
    // the field until pump runs.
    auto type = [&](const char* text) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        std::snprintf(event.text.text, sizeof(event.text.text), "%s", text);
        SDL_PushEvent(&event);
    };
    auto press = [&](SDL_Keycode sym) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.type = SDL_KEYDOWN;
        event.key.keysym.sym = sym;
        SDL_PushEvent(&event);
    };
    // Delivers the queued events, then strips trace entries the test does not compare. A result of
    // 0 from rfind(prefix, 0) means the entry starts with that prefix.
    auto pump = [&] {
        view->pollEvents();
        trace.erase(std::remove_if(trace.begin(), trace.end(),
                                   [](const std::string& s) {
                                       return s.rfind("f:insert", 0) != 0 && s.rfind("f:delete", 0) != 0 &&
                                           s != "f:shown" && s != "f:hidden" && s != "f:attached";
                                   }),
                    trace.end());
    };

    ASSERT_TRUE(field.attachWithIME());
    type("closed"); // attached, but the keyboard is not open yet
    pump();
    view->setIMEKeyboardState(true);
    type("h");
    type("\xC3\xA9");                 // é: one character, two bytes
    type("\xE6\x97\xA5\xE6\x9C\xAC"); // two characters of three bytes each
    // The field gets one delete call per key press, whatever the byte length of the text before
    // it; how much to remove is left to the delegate.
    press(SDLK_BACKSPACE);
    pump();
    view->setIMEKeyboardState(false);
    type("after");
    pump();
    // Neither "closed" nor "after" appears: text counts only between opening and closing the
    // keyboard, even though the field stays attached throughout.
    EXPECT_EQ(trace,
              (Trace{"f:attached", "f:shown", "f:insert h", "f:insert \xC3\xA9", "f:insert \xE6\x97\xA5\xE6\x9C\xAC",
                     "f:delete", "f:hidden"}));

    // Detached while the trace still exists, because the callback writes one more entry to it.
    field.detachWithIME();
    view->release();
    test::glContext().makeCurrent();
    GL::invalidateStateCache();
}

} // namespace
