/*
 * Checks an Application subclass on four points: how long the single instance lives, what run
 * returns, which language the locale variables give, and which addresses openURL turns down. Each
 * test builds its TestApp on the stack, so the instance is gone again at the end of the scope. The
 * run test also works on the shared director bridge and DirectorCaller, so it has to put both back
 * before it ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tern/platform/Application.h"
#include "tern/platform/DirectorBridge.h"
#include "tern/platform/linux/DirectorCaller.h"

using namespace tern;

namespace {

class TestApp : public Application {
public:
    // Handed back by the launch callback, so a test can choose whether run sees a successful or a
    // failed launch.
    bool launchResult = true;
    int launches = 0;
    bool applicationDidFinishLaunching() override
    {
        ++launches;
        return launchResult;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// Sets the locale variables for one test and restores them.
class LocaleEnv {
public:
    LocaleEnv()
    {
        for (const char* name : kNames) {
            const char* v = std::getenv(name);
            // An unset variable is kept as nullopt, apart from an empty one, so the destructor can
            // unset it again. The text is copied before unsetenv, which may invalidate getenv's
            // pointer.
            saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
            unsetenv(name);
        }
    }
    ~LocaleEnv()
    {
        // saved_ runs parallel to kNames: entry i holds the old value of name i.
        for (size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i])
                setenv(kNames[i], saved_[i]->c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
    }

private:
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> saved_;
};

} // namespace

TEST(ApplicationTest, TheSingleInstanceExistsOnlyWhileTheObjectDoes)
{
    EXPECT_EQ(Application::getInstance(), nullptr);
    {
        TestApp app;
        EXPECT_EQ(Application::getInstance(), &app);
        EXPECT_EQ(app.getTargetPlatform(), ApplicationProtocol::Platform::OS_LINUX);
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
}

TEST(ApplicationTest, RunReturnsZeroWhetherLaunchingSucceedsOrNot)
{
    TestApp app;
    app.launchResult = false;
    EXPECT_EQ(app.run(), 0);

    app.launchResult = true;
    int frames = 0;
    directorBridge().mainLoop = [&](float) {
        // Stopping on the second frame is what lets run return.
        if (++frames == 2) DirectorCaller::getInstance()->stopMainLoop();
    };
    EXPECT_EQ(app.run(), 0);
    // The callback captures locals by reference, so it must not outlive this test.
    directorBridge().mainLoop = nullptr;
    EXPECT_EQ(app.launches, 2);
    EXPECT_EQ(frames, 2);

    app.setAnimationInterval(0.25f);
    // Counted in sixtieths of a second: 0.25 * 60 = 15.
    EXPECT_EQ(DirectorCaller::getInstance()->getInterval(), 15);
    DirectorCaller::destroy();
}

TEST(ApplicationTest, LanguageComesFromThePreferredLocale)
{
    const struct {
        const char* variable;
        const char* value;
        const char* code;
        LanguageType language;
    } cases[] = {
        {"LANG", "pt_BR.UTF-8", "pt", LanguageType::PORTUGUESE}, {"LANGUAGE", "de_AT:fr", "de", LanguageType::GERMAN},
        {"LC_ALL", "fr_FR@euro", "fr", LanguageType::FRENCH},    {"LC_MESSAGES", "zh_CN", "zh", LanguageType::CHINESE},
        {"LANG", "sv_SE.UTF-8", "sv", LanguageType::ENGLISH}, // not in the engine's table
        {"LANG", "fil_PH", "en", LanguageType::ENGLISH},      // three letters
        {"LANG", "C.UTF-8", "en", LanguageType::ENGLISH},
    };
    TestApp app;
    for (const auto& c : cases) {
        // A fresh LocaleEnv for each row removes the variable set by the row before.
        LocaleEnv env;
        setenv(c.variable, c.value, 1);
        EXPECT_STREQ(app.getCurrentLanguageCode(), c.code) << c.value;
        EXPECT_EQ(app.getCurrentLanguage(), c.language) << c.value;
    }
    LocaleEnv env;
    setenv("LANG", "ja_JP", 1);
    setenv("LC_ALL", "it_IT", 1); // LC_ALL comes before LANG
    EXPECT_STREQ(app.getCurrentLanguageCode(), "it");
}

TEST(ApplicationTest, OpenURLRefusesAnythingButWebAddresses)
{
    TestApp app;
    // The last two have a web scheme but hold a space or a line break.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/", "",
                            "https://example.com/a b", "http://example.com/\n"}) {
        EXPECT_FALSE(app.openURL(url)) << url;
    }
}
