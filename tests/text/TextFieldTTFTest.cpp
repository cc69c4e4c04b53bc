// The text field: typing through the input-method dispatcher, deleting whole
// UTF-8 characters, the placeholder and its colour, secure mode, line feeds,
// delegates and the keyboard requests to the GL view.
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "tern/platform/IMEDispatcher.h"
#include "tern/text/TextFieldTTF.h"

namespace tern::test {
namespace {

// Drives a text field through the shared input-method dispatcher and checks both what it stores
// and what its label draws. The fixture installs a view that records keyboard requests, so
// attaching and detaching show up as true and false entries in order. Typing goes to the
// dispatcher and not to the field, so a test has to attach the field before text can arrive.
// getString gives the entered text, while shown reads the base label, which may hold the
// placeholder or password marks instead.
class KeyboardView : public HeadlessView {
public:
    void setIMEKeyboardState(bool open) override { requests.push_back(open); }
    std::vector<bool> requests;
};

class TextFieldTest : public FreshDirectorTest {
protected:
    void SetUp() override
    {
        FreshDirectorTest::SetUp();
        view = new KeyboardView();
        director->setOpenGLView(view);
        // The Director holds its own reference by now, so the one from new is given up; the plain
        // pointer stays usable while the Director keeps the view.
        view->release();
        field = TextFieldTTF::textFieldWithPlaceHolder("enter name", kDejaVuSans, 24);
        field->retain();
    }
    void TearDown() override
    {
        field->release();
        FreshDirectorTest::TearDown();
    }
    // The length is passed in bytes, so the euro sign counts as three here, while getCharCount
    // counts it as one.
    void type(const std::string& text)
    {
        IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.data(), text.size());
    }
    void backspace() { IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward(); }
    // What the label shows, whatever the field holds.
    std::string shown() const { return field->Label::getString(); }

    KeyboardView* view = nullptr;
    TextFieldTTF* field = nullptr;
};

TEST_F(TextFieldTest, TypedTextReplacesThePlaceholderUntilDeletedAgain)
{
    field->setTextColor(Color4B(0, 0, 0, 255));
    EXPECT_EQ(shown(), "enter name");
    EXPECT_EQ(field->getTextColor(), Color4B(127, 127, 127, 255)); // still the placeholder's colour

    type("ab"); // not attached: dropped
    EXPECT_EQ(field->getString(), "");
    ASSERT_TRUE(field->attachWithIME());
    EXPECT_EQ(view->requests, std::vector<bool>{true});
    type("ab");
    EXPECT_EQ(field->getString(), "ab");
    EXPECT_EQ(shown(), "ab");
    EXPECT_EQ(field->getTextColor(), Color4B(0, 0, 0, 255));
    // One character goes per call: "ab" becomes "a", then empty, and the emptied field returns to
    // the placeholder and its grey although it is still attached.
    backspace();
    backspace();
    backspace(); // nothing left: nothing happens
    EXPECT_EQ(field->getString(), "");
    EXPECT_EQ(shown(), "enter name");
    EXPECT_EQ(field->getTextColor(), Color4B(127, 127, 127, 255));
    EXPECT_EQ(field->getCharCount(), 0u);

    EXPECT_TRUE(field->detachWithIME());
    EXPECT_EQ(view->requests, (std::vector<bool>{true, false}));
}

TEST_F(TextFieldTest, DeletingRemovesAWholeMultiByteCharacter)
{
    field->attachWithIME();
    type("a\xE2\x82\xAC"); // "a€": the euro sign is three bytes
    EXPECT_EQ(field->getCharCount(), 2u);
    backspace();
    EXPECT_EQ(field->getString(), "a");
    EXPECT_EQ(field->getCharCount(), 1u);
}

TEST_F(TextFieldTest, ALineFeedEndsTheInputAfterWhatCameBeforeIt)
{
    struct Case {
        const char* typed;
        const char* kept;
    };
    for (const Case& c : {Case{"abc\ndef", "abc"}, Case{"\nxyz", ""}}) {
        // Both cases share one field. The first leaves "abc" in it and detaches it, so each round
        // empties it and attaches again.
        field->setString("");
        ASSERT_TRUE(field->attachWithIME());
        type(c.typed);
        EXPECT_EQ(field->getString(), c.kept) << c.typed;
        EXPECT_FALSE(field->isAttachedWithIME()) << c.typed;
        EXPECT_EQ(IMEDispatcher::sharedDispatcher()->getAttachedDelegate(), nullptr);
    }
}

TEST_F(TextFieldTest, SecureModeShowsOneStyleStringPerCharacter)
{
    field->setSecureTextEntry(true);
    field->attachWithIME();
    type("ab\xC3\xA9");                                         // three characters, four bytes
    EXPECT_EQ(shown(), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2"); // the default bullet
    // A new style masks the text already entered at once; no further typing is needed.
    field->setPasswordTextStyle("*");
    EXPECT_EQ(shown(), "***");
    field->setPasswordTextStyle(""); // ignored
    EXPECT_EQ(shown(), "***");
    EXPECT_EQ(field->getString(), "ab\xC3\xA9");
    field->setSecureTextEntry(false);
    EXPECT_EQ(shown(), "ab\xC3\xA9");
}

TEST_F(TextFieldTest, PlaceholderChangesShowOnlyWhileDetachedAndEmpty)
{
    field->attachWithIME();
    field->setPlaceHolder("other");
    EXPECT_EQ(shown(), "enter name");
    field->detachWithIME();
    field->setPlaceHolder("again");
    EXPECT_EQ(shown(), "again");
    EXPECT_EQ(field->getPlaceHolder(), "again");
}

TEST_F(TextFieldTest, ADelegateMayRefuseAttachingAndSwallowTyping)
{
    struct Refusing : TextFieldDelegate {
        bool refuseAttach = true;
        bool swallowInsert = false;
        // True refuses the attach, the opposite sense of attachWithIME, which returns false for a
        // refusal.
        bool onTextFieldAttachWithIME(TextFieldTTF*) override { return refuseAttach; }
        bool onTextFieldInsertText(TextFieldTTF*, const char*, size_t) override { return swallowInsert; }
    } delegate;
    field->setDelegate(&delegate);
    EXPECT_FALSE(field->attachWithIME());
    EXPECT_TRUE(view->requests.empty());
    delegate.refuseAttach = false;
    ASSERT_TRUE(field->attachWithIME());
    delegate.swallowInsert = true;
    type("x");
    EXPECT_EQ(field->getString(), "");
    // The delegate is a local of this test while the field lives until TearDown, so the field must
    // let go of it before it goes out of scope.
    field->setDelegate(nullptr);
    field->detachWithIME();
}

TEST_F(TextFieldTest, AFontFileThatIsMissingFallsBackToASystemFont)
{
    auto* other = TextFieldTTF::textFieldWithPlaceHolder("p", "no-such-font.ttf", 18);
    EXPECT_EQ(other->getSystemFontName(), "no-such-font.ttf");
    EXPECT_FLOAT_EQ(other->getSystemFontSize(), 18.0f);
    EXPECT_EQ(field->getLabelType(), Label::LabelType::TTF);
}

} // namespace
} // namespace tern::test
