// Application: the one object through which the engine and the game learn
// about the host and start the frames.
//
//     class AppDelegate : public tern::Application {
//         bool applicationDidFinishLaunching() override { /* GL view, first scene */ return true; }
//         void applicationDidEnterBackground() override {}
//         void applicationWillEnterForeground() override {}
//     };
//     int main() { AppDelegate app; return tern::Application::getInstance()->run(); }
//
// The game derives from it and makes the only instance. run() launches the
// game and then runs the frame driver until the frames stop (the Director
// ends or the window closes).
#pragma once

#include <string>

#include "tern/base/LanguageType.h"

namespace tern {

class ApplicationProtocol {
public:
    // The target platforms; this one answers OS_LINUX.
    enum class Platform {
        OS_WINDOWS = 0,
        OS_LINUX = 1,
        OS_MAC = 2,
        OS_ANDROID = 3,
        OS_IPHONE = 4,
        OS_IPAD = 5,
    };

    // Destroys the autorelease-pool manager: the pools live as long as the application.
    virtual ~ApplicationProtocol();

    // The game starts here; false skips the frame driver.
    virtual bool applicationDidFinishLaunching() = 0;
    // The window was minimised.
    virtual void applicationDidEnterBackground() = 0;
    // The window came back.
    virtual void applicationWillEnterForeground() = 0;
    // The time between frames, seconds.
    virtual void setAnimationInterval(float interval) = 0;
    // Sets the GL context attributes before the view is made (default: nothing).
    virtual void initGLContextAttrs() {}
    // The user's preferred language.
    virtual LanguageType getCurrentLanguage() = 0;
    // Its two-letter code.
    virtual const char* getCurrentLanguageCode() = 0;
    virtual Platform getTargetPlatform() = 0;
    // The application's version text.
    virtual std::string getVersion() = 0;
    // Opens an http or https address in the user's browser.
    virtual bool openURL(const std::string& url) = 0;
};

class Application : public ApplicationProtocol {
public:
    // Records this as the single instance.
    Application();
    // Clears the single instance.
    ~Application() override;

    // The single instance, or null.
    static Application* getInstance();

    // Launches, then runs frames until they stop; 0 in every case.
    int run();

    // Passes the interval to the frame driver ((int)(seconds x 60) refreshes).
    void setAnimationInterval(float interval) override;
    // From the first of LANGUAGE, LC_ALL, LC_MESSAGES, LANG; ENGLISH when unknown.
    LanguageType getCurrentLanguage() override;
    // The two-letter language code ("en" when none or longer than two letters);
    // the buffer is overwritten by the next call.
    const char* getCurrentLanguageCode() override;
    Platform getTargetPlatform() override { return Platform::OS_LINUX; }
    // The engine's version text.
    std::string getVersion() override;
    // Hands an http or https address to the desktop (SDL_OpenURL); false for anything else.
    bool openURL(const std::string& url) override;
    // Nothing.
    virtual void applicationScreenSizeChanged(int width, int height) {}

    // The language code of a locale text ("pt_BR.UTF-8" -> "pt"); empty for none, "C" or "POSIX".
    static std::string languageCodeFromLocale(const std::string& locale);
    // The language code of the user's preferred locale from the environment.
    static std::string preferredLanguageCode();
};

} // namespace tern
