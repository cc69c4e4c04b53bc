// The about screen in both languages: its buttons and captions, the version
// with the channel letter, the links to the web pages, the way back, the
// banner, and screenshots.
#include <gtest/gtest.h>

#include <functional>

#include "app/ads/ADManager.h"
#include "app/settings/Settings.h"
#include "game/screens/FakeAdNetwork.h"
#include "game/screens/ScreenTestSupport.h"
#include "gameplay/GameManager.h"
#include "screens/AboutLayer.h"
#include "screens/ZoomButton.h"
#include "screens/mainMenuLayer.h"
#include "tern/text/Label.h"

namespace screentest {
namespace {

// Every node of a kind under root, in drawing order of the tree.
template <class T> std::vector<T*> collect(tern::Node* root)
{
    // Sorting the children before the walk makes the result follow drawing order, and the tests
    // rely on that when they pick buttons by index. A node is added before its own descendants,
    // and the root itself is not tested.
    std::vector<T*> found;
    // The lambda is held in a std::function so that it can call itself by name.
    std::function<void(tern::Node*)> walk = [&](tern::Node* node) {
        node->sortAllChildren();
        for (tern::Node* child : node->getChildren()) {
            if (auto* hit = dynamic_cast<T*>(child)) found.push_back(hit);
            walk(child);
        }
    };
    walk(root);
    return found;
}

class AboutTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        ads = new FakeAdNetwork();
        Settings::instance().set(AboutLayer::kUserAgreementPage, "https://example.org/agreement");
    }
    void TearDown() override
    {
        // The language source outlives the fixture, so it is cleared here or the next test would
        // start in this one's language.
        GameManager::setLanguageSource(nullptr);
        ScreenTest::TearDown();
        // The fake network goes last, after the base class has finished its teardown.
        delete ads;
    }
    AboutLayer* open(bool chinese)
    {
        // Both lambdas must stay without captures: the conditional finds a common type only
        // because each converts to a plain function pointer. The source is set before the scene is
        // created, so the layer is built in the chosen language.
        GameManager::setLanguageSource(chinese ? [] { return tern::LanguageType::CHINESE; }
                                               : [] { return tern::LanguageType::ENGLISH; });
        start(AboutLayer::createScene());
        about = running<AboutLayer>();
        return about;
    }
    // The tree is walked again on each call, so the pointers belong to the layer that about names
    // at that moment.
    std::vector<ZoomButton*> buttons() const { return collect<ZoomButton>(about); }

    FakeAdNetwork* ads = nullptr;
    AboutLayer* about = nullptr;
};

TEST_F(AboutTest, InEnglishThreeCaptionedBoardsAndThePrivacyLink)
{
    ASSERT_NE(open(false), nullptr);
    const auto items = buttons();
    ASSERT_EQ(items.size(), 4u); // share, more games, menu, privacy policy
    const char* captions[] = {"Share", "More games", "Menu"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(items[i]->getCaptionLabel()->getString(), captions[i]);
    // The buttons may hang under different parents, so their positions are compared in world
    // space.
    EXPECT_GT(items[0]->getParent()->convertToWorldSpace(items[0]->getPosition()).y,
              items[2]->getParent()->convertToWorldSpace(items[2]->getPosition()).y); // share on top

    tapNode(items[3]);
    EXPECT_EQ(pagesOpened, std::vector<std::string>{"https://example.org/privacy"});
    EXPECT_TRUE(ads->bannerVisible);
    EXPECT_TRUE(matchesScreenshot("about_en"));
}

TEST_F(AboutTest, InChineseCaptionlessPicturesAndBothLinks)
{
    ASSERT_NE(open(true), nullptr);
    const auto items = buttons();
    ASSERT_EQ(items.size(), 5u); // share, more games, menu, user agreement, privacy policy
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(items[i]->getCaptionLabel()->getString(), "");
    // The English screen has the privacy link at index 3. Here the agreement takes that index and
    // privacy moves to 4; the list of pages keeps the order of the taps.
    tapNode(items[3]);
    tapNode(items[4]);
    EXPECT_EQ(pagesOpened,
              (std::vector<std::string>{"https://example.org/agreement", "https://example.org/privacy-cn"}));
    EXPECT_TRUE(matchesScreenshot("about_cn"));
}

TEST_F(AboutTest, TheVersionCarriesTheChannelLetter)
{
    open(false);
    bool found = false;
    for (tern::Label* label : collect<tern::Label>(about))
        found = found || label->getString() == "Version 5.53-B";
    EXPECT_TRUE(found);
    struct Case {
        int channel;
        char letter;
    };
    // Channels 1, 2 and 12 have letters of their own, while 0, 13, 64 and 65 all give X, so a
    // number without a letter falls back to X.
    for (const Case& c :
         {Case{1, 'B'}, Case{2, 'T'}, Case{12, 'V'}, Case{13, 'X'}, Case{64, 'X'}, Case{0, 'X'}, Case{65, 'X'}})
        EXPECT_EQ(AboutLayer::letterForChannel(c.channel), c.letter) << c.channel;
}

TEST_F(AboutTest, ShareChangesNothingOnScreen)
{
    open(false);
    // The tap is made with the ad manager's instance already destroyed.
    ADManager::destroyInstance();
    tapNode(buttons()[0]);
    finishFade();
    // Comparing pointers shows that the same layer still runs, not a fresh about screen.
    EXPECT_EQ(running<AboutLayer>(), about);
    EXPECT_TRUE(pagesOpened.empty());
    EXPECT_TRUE(sounds->effects.empty());
}

TEST_F(AboutTest, MenuButtonAndBackKeyOpenTheMainMenu)
{
    for (bool useKey : {false, true}) {
        // The first pass leaves the main menu running, so the second replaces that scene instead
        // of starting one. The two frames let the replacement take effect before the new layer is
        // looked up.
        if (director->getRunningScene()) {
            director->replaceScene(AboutLayer::createScene());
            frames(2);
            about = running<AboutLayer>();
        } else {
            open(false);
        }
        if (useKey)
            backKey();
        else
            tapNode(buttons()[2]);
        finishFade();
        EXPECT_NE(running<mainMenuLayer>(), nullptr) << (useKey ? "back key" : "menu button");
    }
}

} // namespace
} // namespace screentest
