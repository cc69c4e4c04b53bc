// TextFieldTTF: typing through the input-method dispatcher, deleting whole
// UTF-8 characters, the placeholder and its colour, secure entry, line feeds
// that end the input, delegates, and the optional cursor keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"
#include "TextTestSupport.h"
#include "tern/platform/IMEDispatcher.h"
#include "tern/text/TextFieldTTF.h"

namespace tern::test {
namespace {

// A view that records the keyboard state it is asked for.
class KeyboardView : public TextPixelView {
public:
    void setIMEKeyboardState(bool open) override { states.push_back(open); }
    std::vector<bool> states;
};

// Fields are made on request through makeField, so one test can use several; they stay in the list
// until TearDown releases them.
class TextFieldTest : public TextTest {
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        // This view takes the place of the one the base SetUp installed. The frame size and design
        // resolution were set on that earlier view, so they have to be set again on this one.
        view = new KeyboardView();
        director->setOpenGLView(view);
        view->release();
        view->setFrameSize(kGLContextWidth, kGLContextHeight);
        view->setDesignResolutionSize(kGLContextWidth, kGLContextHeight, ResolutionPolicy::EXACT_FIT);
    }

    TextFieldTTF* makeField()
    {
        TextFieldTTF* field = TextFieldTTF::textFieldWithPlaceHolder("enter name", kDejaVuBold, 36);
        // The list holds a counted reference for each field, matched by one release in TearDown. A
        // field put in the list without this retain would be released once too often.
        field->retain();
        fields.push_back(field);
        return field;
    }

    void TearDown() override
    {
        for (TextFieldTTF* field : fields) field->release();
        TextTest::TearDown();
    }

    // The qualified call reaches the label's own text. The field's getString would return the
    // entered text, which differs from what is drawn while the placeholder, password marks or
    // cursor are shown.
    static const std::string& shown(TextFieldTTF* field) { return field->Label::getString(); }
    static void type(const std::string& text)
    {
        IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.data(), text.size());
    }

    KeyboardView* view = nullptr;
    std::vector<TextFieldTTF*> fields;
};

TEST_F(TextFieldTest, StartsAsATrueTypeLabelShowingItsPlaceholder)
{
    TextFieldTTF* field = makeField();
    EXPECT_EQ(field->getLabelType(), Label::LabelType::TTF);
    EXPECT_EQ(shown(field), "enter name");
    EXPECT_EQ(field->getString(), "");
    EXPECT_EQ(field->getTextColor(), Color4B(127, 127, 127, 255));
    // Being registered is not the same as being attached: the dispatcher knows the field from
    // creation on, but typed text goes nowhere until attachWithIME succeeds.
    EXPECT_TRUE(IMEDispatcher::sharedDispatcher()->isRegistered(field));

    // A font file that does not exist gives a system-font field of that name and size.
    TextFieldTTF* system = TextFieldTTF::textFieldWithPlaceHolder("x", "Helvetica", 20);
    EXPECT_EQ(system->getLabelType(), Label::LabelType::STRING_TEXTURE);
    EXPECT_EQ(system->getSystemFontName(), "Helvetica");
    EXPECT_EQ(system->getSystemFontSize(), 20);
}

TEST_F(TextFieldTest, TypedTextArrivesOnlyWhileAttached)
{
    TextFieldTTF* field = makeField();
    // Text typed before the attach is dropped and not queued: after attaching and typing "ab" the
    // field holds just "ab".
    type("lost");
    EXPECT_EQ(field->getString(), "");

    ASSERT_TRUE(field->attachWithIME());
    EXPECT_TRUE(field->isAttachedWithIME());
    EXPECT_EQ(view->states, std::vector<bool>{true});
    type("ab");
    EXPECT_EQ(field->getString(), "ab");
    EXPECT_EQ(shown(field), "ab");
    // No text colour was set in this test, so white is the default that replaces the placeholder's
    // grey once there is text.
    EXPECT_EQ(field->getTextColor(), Color4B(255, 255, 255, 255));
    EXPECT_EQ(IMEDispatcher::sharedDispatcher()->getContentText(), "ab");

    // Deleting twice leaves the placeholder in the placeholder colour.
    IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
    EXPECT_EQ(field->getString(), "a");
    IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
    EXPECT_EQ(field->getString(), "");
    EXPECT_EQ(shown(field), "enter name");
    EXPECT_EQ(field->getTextColor(), Color4B(127, 127, 127, 255));
    IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();   // nothing left: nothing happens
    EXPECT_EQ(field->getCharCount(), 0u);

    ASSERT_TRUE(field->detachWithIME());
    EXPECT_EQ(view->states, (std::vector<bool>{true, false}));
}

TEST_F(TextFieldTest, MultibyteCharactersAreCountedAndDeletedWhole)
{
    TextFieldTTF* field = makeField();
    field->attachWithIME();
    type("a\xC3\xA9\xE4\xB8\xAD");   // a, é (2 bytes), 中 (3 bytes)
    EXPECT_EQ(field->getCharCount(), 3u);
    // The six bytes shrink by whole characters: the first call takes three bytes and leaves three,
    // the second takes two and leaves the single byte of "a".
    field->deleteBackward();
    EXPECT_EQ(field->getString(), "a\xC3\xA9");
    EXPECT_EQ(field->getCharCount(), 2u);
    field->deleteBackward();
    EXPECT_EQ(field->getString(), "a");
    EXPECT_EQ(shown(field), "a");

    // Broken UTF-8 is refused whole, so the field and its label never disagree.
    LogCapture log;
    // The run is "b" followed by the first two bytes of a three-byte character. The valid "b" is
    // refused along with the cut-off rest, so "a" stays as it was.
    type(std::string("b\xE4\xB8", 3));
    EXPECT_EQ(field->getString(), "a");
    EXPECT_TRUE(log.contains("not valid UTF-8"));
}

TEST_F(TextFieldTest, ALineFeedEndsTheInput)
{
    struct Case {
        const char* typed;
        const char* kept;
    } cases[] = {{"ab\ncd", "ab"}, {"\nxyz", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case gets a fresh field, because the line feed detaches the field and may leave
        // text in it.
        TextFieldTTF* field = makeField();
        ASSERT_TRUE(field->attachWithIME());
        type(c.typed);
        EXPECT_EQ(field->getString(), c.kept);
        EXPECT_FALSE(field->isAttachedWithIME());
        EXPECT_EQ(IMEDispatcher::sharedDispatcher()->getAttachedDelegate(), nullptr);
    }
}

TEST_F(TextFieldTest, SecureEntryShowsTheStyleOncePerCharacter)
{
    TextFieldTTF* field = makeField();
    field->setSecureTextEntry(true);
    // appendString goes straight to the field, so no attach is needed. The four bytes make three
    // characters, hence three bullets.
    field->appendString("ab\xC3\xA9");
    EXPECT_EQ(shown(field), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
    field->setPasswordTextStyle("*");
    EXPECT_EQ(shown(field), "***");
    field->setPasswordTextStyle("");
    EXPECT_EQ(field->getPasswordTextStyle(), "*");
    EXPECT_EQ(field->getString(), "ab\xC3\xA9");
    field->setSecureTextEntry(false);
    EXPECT_EQ(shown(field), "ab\xC3\xA9");
}

TEST_F(TextFieldTest, PlaceholderAndColoursFollowTheInput)
{
    TextFieldTTF* field = makeField();
    // The text colour waits until text is entered.
    field->setTextColor(Color4B(255, 0, 0, 255));
    EXPECT_EQ(field->getTextColor(), Color4B(127, 127, 127, 255));
    // The placeholder is showing, so its new colour is visible at once. The red set above stays
    // stored until "x" arrives.
    field->setColorSpaceHolder(Color3B(0, 0, 255));
    EXPECT_EQ(field->getTextColor(), Color4B(0, 0, 255, 255));
    field->appendString("x");
    EXPECT_EQ(field->getTextColor(), Color4B(255, 0, 0, 255));
    field->deleteBackward();

    // A new placeholder is shown only while the field is detached.
    field->attachWithIME();
    field->setPlaceHolder("while typing");
    EXPECT_EQ(shown(field), "enter name");
    field->detachWithIME();
    field->setPlaceHolder("later");
    EXPECT_EQ(shown(field), "later");
}

TEST_F(TextFieldTest, ADelegateTakesOverTheStepsItAnswers)
{
    // A true answer means the delegate has dealt with the step and the field leaves it alone. Here
    // that holds for attaching while refuseAttach is set, for the texts "no" and a lone line feed,
    // and for each deletion.
    struct Refusing : TextFieldDelegate {
        bool onTextFieldAttachWithIME(TextFieldTTF*) override { return refuseAttach; }
        bool onTextFieldInsertText(TextFieldTTF*, const char* text, size_t length) override
        {
            inserted.emplace_back(text, length);
            return std::string(text, length) == "no" || std::string(text, length) == "\n";
        }
        bool onTextFieldDeleteBackward(TextFieldTTF*, const char* text, size_t length) override
        {
            deleted.emplace_back(text, length);
            return true;
        }
        bool refuseAttach = true;
        std::vector<std::string> inserted, deleted;
    } delegate;

    TextFieldTTF* field = makeField();
    field->setDelegate(&delegate);
    EXPECT_FALSE(field->attachWithIME());
    EXPECT_TRUE(view->states.empty());
    delegate.refuseAttach = false;
    ASSERT_TRUE(field->attachWithIME());

    type("no");
    EXPECT_EQ(field->getString(), "");
    type("ok\xC3\xA9\n");   // the line feed is offered alone and kept: the field stays attached
    EXPECT_EQ(field->getString(), "ok\xC3\xA9");
    EXPECT_TRUE(field->isAttachedWithIME());
    EXPECT_EQ(delegate.inserted, (std::vector<std::string>{"no", "ok\xC3\xA9", "\n"}));

    // The delegate is handed both bytes of the last character, and its true answer keeps that
    // character in the field.
    field->deleteBackward();
    EXPECT_EQ(delegate.deleted, std::vector<std::string>{"\xC3\xA9"});
    EXPECT_EQ(field->getString(), "ok\xC3\xA9");
    // The field is still attached and lives until TearDown, while the delegate ends with this
    // test, so the pointer is cleared first.
    field->setDelegate(nullptr);
}

TEST_F(TextFieldTest, CursorKeysMoveAndEditAtTheCursor)
{
    TextFieldTTF* field = makeField();
    field->controlKey(EventKeyboard::KeyCode::KEY_HOME);   // without the cursor, keys do nothing
    field->setCursorEnabled(true);
    field->attachWithIME();
    EXPECT_EQ(shown(field), "\b|");   // an empty attached field shows just the cursor
    type("abc");
    EXPECT_EQ(field->getCursorPosition(), 3u);
    // The cursor counts characters: it steps from 3 to 2, so the next text lands between "b" and
    // "c" and the cursor ends up behind it.
    field->controlKey(EventKeyboard::KeyCode::KEY_LEFT_ARROW);
    type("\xC3\xA9");
    // The literal is split because a hex escape takes as many hex digits as follow; joined up, the
    // "c" would be read as part of the escape.
    EXPECT_EQ(field->getString(), "ab\xC3\xA9" "c");
    EXPECT_EQ(shown(field), "ab\xC3\xA9\b|c");
    field->controlKey(EventKeyboard::KeyCode::KEY_HOME);
    // Delete removes the character after the cursor, here the "a" at position 0, while
    // deleteBackward below removes the one before it, the "c" at the end.
    field->controlKey(EventKeyboard::KeyCode::KEY_DELETE);
    EXPECT_EQ(field->getString(), "b\xC3\xA9" "c");
    field->controlKey(EventKeyboard::KeyCode::KEY_END);
    field->deleteBackward();
    EXPECT_EQ(field->getString(), "b\xC3\xA9");
    EXPECT_EQ(field->getCharCount(), 2u);
    // Escape detaches the field, and the cursor mark leaves the label with it.
    field->controlKey(EventKeyboard::KeyCode::KEY_ESCAPE);
    EXPECT_FALSE(field->isAttachedWithIME());
    EXPECT_EQ(shown(field), "b\xC3\xA9");
}

} // namespace
} // namespace tern::test
