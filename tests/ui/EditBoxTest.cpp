// The edit box over the platform's text input: typed text through the IME
// dispatcher, masking, the maximum length, return keys and end actions, and
// typing through a real window's SDL event queue (under xvfb-run).
#include "WidgetTestSupport.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/GLTestContext.h"
#include "tern/platform/IMEDispatcher.h"
#include "tern/platform/linux/EGLHeadlessContext.h"
#include "tern/platform/linux/GLViewImpl.h"
#include "tern/renderer/GLStateCache.h"
#include "tern/text/Label.h"
#include "tern/ui/EditBoxImplLinux.h"

namespace tern::test {
namespace {

using Box = ui::EditBoxImplLinux;

class EditBoxTest : public WidgetSceneTest {
protected:
    void SetUp() override
    {
        WidgetSceneTest::SetUp();
        box = Box::create(Size(120, 30), 16);
        ASSERT_NE(box, nullptr);
        box->owner.editingDidBegin = [this] { trace.push_back("began"); };
        box->owner.textChanged = [this](const std::string& text) { trace.push_back("changed " + text); };
        box->owner.editingDidEndWithAction = [this](const std::string& text, Box::EndAction action) {
            trace.push_back("ended " + text + " " + std::to_string(static_cast<int>(action)));
        };
        scene->addChild(box);
    }
    void TearDown() override
    {
        box->closeKeyboard();
        WidgetSceneTest::TearDown();
    }

    static void type(const char* text)
    {
        IMEDispatcher::sharedDispatcher()->dispatchInsertText(text, std::strlen(text));
    }
    static void backspace() { IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward(); }

    Box* box = nullptr;
    Trace trace;
};

TEST_F(EditBoxTest, TypedTextIsKeptShownAndReported)
{
    box->setPlaceHolder("name");
    EXPECT_EQ(box->getDisplayedText(), "name");
    box->openKeyboard();
    EXPECT_TRUE(box->isEditing());
    type("h\xC3\xA9");
    type("llo");
    backspace(); // one character, even of several bytes
    backspace();
    EXPECT_EQ(box->getText(), "h\xC3\xA9l");
    EXPECT_EQ(box->getDisplayedText(), "h\xC3\xA9l");
    type("\n"); // single line: the return key ends editing and inserts nothing
    EXPECT_FALSE(box->isEditing());
    type("late"); // no longer attached
    EXPECT_EQ(trace,
              (Trace{"began", "changed h\xC3\xA9", "changed h\xC3\xA9llo", "changed h\xC3\xA9ll", "changed h\xC3\xA9l",
                     "ended h\xC3\xA9l 0"}));
}

TEST_F(EditBoxTest, FontsAlignmentKeyboardKindAndFrame)
{
    auto* label = dynamic_cast<Label*>(box->getProtectedChildren().at(0));
    ASSERT_NE(label, nullptr);

    // The placeholder takes its own font while shown; typed text the box's font.
    box->setFont("DejaVu Serif", 20);
    box->setPlaceholderFont("DejaVu Sans Mono", 12);
    box->setPlaceHolder("name");
    EXPECT_EQ(label->getSystemFontName(), "DejaVu Sans Mono");
    EXPECT_EQ(label->getSystemFontSize(), 12);
    box->setText("abc");
    EXPECT_EQ(label->getSystemFontName(), "DejaVu Serif");
    EXPECT_EQ(label->getSystemFontSize(), 20);
    EXPECT_EQ(box->getDefaultFontName(), "DejaVu Serif");

    // The text sits inside the 5-point padding at the side the alignment names.
    const struct {
        TextHAlignment alignment;
        float x, anchorX;
    } places[] = {{TextHAlignment::LEFT, 5, 0}, {TextHAlignment::CENTER, 60, 0.5f}, {TextHAlignment::RIGHT, 115, 1}};
    for (const auto& p : places) {
        box->setTextHorizontalAlignment(p.alignment);
        EXPECT_EQ(label->getPosition(), Vec2(p.x, 15)) << static_cast<int>(p.alignment);
        EXPECT_EQ(label->getAnchorPoint().x, p.anchorX);
    }

    const struct {
        Box::InputMode mode;
        Box::KeyboardType keyboard;
    } kinds[] = {{Box::InputMode::ANY, Box::KeyboardType::DEFAULT},
                 {Box::InputMode::EMAIL_ADDRESS, Box::KeyboardType::EMAIL_ADDRESS},
                 {Box::InputMode::NUMERIC, Box::KeyboardType::DECIMAL_PAD},
                 {Box::InputMode::PHONE_NUMBER, Box::KeyboardType::PHONE_PAD},
                 {Box::InputMode::URL, Box::KeyboardType::URL},
                 {Box::InputMode::DECIMAL, Box::KeyboardType::DECIMAL_PAD},
                 {Box::InputMode::SINGLE_LINE, Box::KeyboardType::DEFAULT}};
    for (const auto& k : kinds) {
        box->setInputMode(k.mode);
        EXPECT_EQ(box->getKeyboardType(), k.keyboard) << static_cast<int>(k.mode);
    }

    // A new frame moves and sizes the box; the text follows the new right edge.
    box->updateFrame(Rect(30, 40, 200, 50));
    EXPECT_EQ(box->getBoundingBox().origin, Vec2(30, 40));
    EXPECT_EQ(box->getContentSize(), Size(200, 50));
    EXPECT_EQ(label->getPosition(), Vec2(195, 25));
}

TEST_F(EditBoxTest, PasswordsAreMaskedCharacterByCharacter)
{
    box->setInputFlag(Box::InputFlag::PASSWORD);
    box->openKeyboard();
    type("s3\xC3\xA9"
         "cret");
    EXPECT_EQ(box->getText(),
              "s3\xC3\xA9"
              "cret");
    EXPECT_EQ(box->getDisplayedText(), "*******");
    box->setInputFlag(Box::InputFlag::SENSITIVE);
    EXPECT_EQ(box->getDisplayedText(),
              "s3\xC3\xA9"
              "cret");
}

TEST_F(EditBoxTest, TheMaximumLengthRefusesRunsThatWouldPassIt)
{
    box->setMaxLength(5);
    box->openKeyboard();
    type("abc");
    type("\xC3\xA9\xC3\xA9"); // 3 + 2 = 5 characters: allowed
    type("x");                // 6: refused
    EXPECT_EQ(box->getText(), "abc\xC3\xA9\xC3\xA9");
    backspace();
    type("xy"); // 4 + 2 = 6: refused whole
    EXPECT_EQ(box->getText(), "abc\xC3\xA9");
    box->setMaxLength(-1); // no limit
    type("0123456789");
    EXPECT_EQ(box->getText(),
              "abc\xC3\xA9"
              "0123456789");
}

TEST_F(EditBoxTest, ReturnTypesGiveTheirEndActions)
{
    struct Case {
        Box::KeyboardReturnType type;
        Box::EndAction expected;
    };
    const Case cases[] = {
        {Box::KeyboardReturnType::DEFAULT, Box::EndAction::UNKNOWN},
        {Box::KeyboardReturnType::DONE, Box::EndAction::UNKNOWN},
        {Box::KeyboardReturnType::SEND, Box::EndAction::RETURN},
        {Box::KeyboardReturnType::SEARCH, Box::EndAction::RETURN},
        {Box::KeyboardReturnType::GO, Box::EndAction::RETURN},
        {Box::KeyboardReturnType::NEXT, Box::EndAction::TAB_TO_NEXT},
    };
    for (const Case& c : cases) {
        box->setReturnType(c.type);
        Box::EndAction ended = Box::EndAction::TAB_TO_PREVIOUS;
        box->owner.editingDidEndWithAction = [&](const std::string&, Box::EndAction action) { ended = action; };
        box->openKeyboard();
        type("\n");
        EXPECT_EQ(ended, c.expected) << static_cast<int>(c.type);
        // Closed without the return key: no particular action.
        box->openKeyboard();
        box->closeKeyboard();
        EXPECT_EQ(ended, Box::EndAction::UNKNOWN);
    }
}

TEST_F(EditBoxTest, AnyModeIsMultiLine)
{
    box->setInputMode(Box::InputMode::ANY);
    box->openKeyboard();
    type("one");
    type("\n");
    type("two");
    EXPECT_TRUE(box->isEditing());
    EXPECT_EQ(box->getText(), "one\ntwo");
}

// Typing in a real window: SDL's event queue, the window's event pump, the
// dispatcher and the box. Needs a display (xvfb-run).
TEST_F(EditBoxTest, TextTypedInAWindowReachesTheBox)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display: run under xvfb-run to type through a window";
    GLViewImpl* view = GLViewImpl::createWithRect("edit box", Rect(0, 0, 64, 64));
    ASSERT_NE(view, nullptr);
    view->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();
    box->setMaxLength(4);
    box->setInputFlag(Box::InputFlag::PASSWORD);
    box->openKeyboard();
    view->setIMEKeyboardState(true); // the Director's view would be told by the box; this window is not its view
    for (const char* text : {"ab", "\xC3\xA9", "cd"}) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        std::snprintf(event.text.text, sizeof(event.text.text), "%s", text);
        SDL_PushEvent(&event);
    }
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_RETURN;
    SDL_PushEvent(&key);
    view->pollEvents();
    EXPECT_EQ(box->getText(), "ab\xC3\xA9"); // "cd" would pass 4 characters
    EXPECT_EQ(box->getDisplayedText(), "***");
    EXPECT_FALSE(box->isEditing()); // the return key ended editing
    view->setIMEKeyboardState(false);
    view->release();
    test::glContext().makeCurrent();
    GL::invalidateStateCache();
}

} // namespace
} // namespace tern::test
