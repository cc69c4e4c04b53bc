/*
 * Runs the application and answers questions about its surroundings: the user's language, the
 * engine version and the opening of web addresses. Control passes from run to the DirectorCaller's
 * main loop once launching succeeds. Language queries read environment variables, reduce the
 * locale to a language code and fall back to English.
 */
#include "tern/platform/Application.h"

#include <SDL2/SDL.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "tern/base/AutoreleasePool.h"
#include "tern/base/Log.h"
#include "tern/base/Utils.h"
#include "tern/base/Version.h"
#include "tern/platform/linux/DirectorCaller.h"

namespace tern {

namespace {

Application* sharedApplication = nullptr;

} // namespace

ApplicationProtocol::~ApplicationProtocol() { PoolManager::destroyInstance(); }

Application::Application()
{
    if (sharedApplication) {
        log("Application: a second application object replaces the first");
    }
    sharedApplication = this;
}

Application::~Application()
{
    // When a second object has taken over, destroying the first must leave the pointer to the
    // second alone.
    if (sharedApplication == this) {
        sharedApplication = nullptr;
    }
}

Application* Application::getInstance() { return sharedApplication; }

int Application::run()
{
    // A false result skips the loop, and run still returns 0.
    if (applicationDidFinishLaunching()) {
        DirectorCaller* caller = DirectorCaller::getInstance();
        caller->startMainLoop();
        caller->runMainLoop();
    }
    return 0;
}

void Application::setAnimationInterval(float interval)
{
    DirectorCaller::getInstance()->setAnimationInterval(interval);
}

std::string Application::languageCodeFromLocale(const std::string& locale)
{
    size_t end = 0;
    // Stops at the first non-letter: "pt_BR.UTF-8" gives "pt". The cast matters because isalpha is
    // undefined for negative char values.
    while (end < locale.size() && std::isalpha(static_cast<unsigned char>(locale[end]))) {
        ++end;
    }
    std::string code = locale.substr(0, end);
    for (char& c : code)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // These locales name no language, so "C.UTF-8" yields an empty string and the caller tries its
    // next variable.
    if (code == "c" || code == "posix") return std::string();
    return code;
}

std::string Application::preferredLanguageCode()
{
    // LANGUAGE lists preferences separated by ':'; the first counts.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string text(value);
        // "de:fr" becomes "de"; without a colon, find returns npos and substr keeps the whole
        // text.
        text = text.substr(0, text.find(':'));
        const std::string code = languageCodeFromLocale(text);
        if (!code.empty()) return code;
    }
    return std::string();
}

LanguageType Application::getCurrentLanguage()
{
    const std::string code = preferredLanguageCode();
    // The engine's table knows two-letter codes only.
    if (code.size() != 2) return LanguageType::ENGLISH;
    return utils::getLanguageTypeByISO2(code.c_str());
}

const char* Application::getCurrentLanguageCode()
{
    // Static so the returned pointer stays valid after the call; the next call overwrites the same
    // buffer.
    static char code[3];
    const std::string preferred = preferredLanguageCode();
    const std::string chosen = preferred.size() == 2 ? preferred : std::string("en");
    std::memcpy(code, chosen.c_str(), 2);
    code[2] = '\0';
    return code;
}

std::string Application::getVersion() { return engineVersion(); }

bool Application::openURL(const std::string& url)
{
    // Only web addresses; nothing else reaches the desktop's opener.
    auto startsWith = [&](const char* prefix) { return url.compare(0, std::strlen(prefix), prefix) == 0; };
    if (!(startsWith("http://") || startsWith("https://"))) {
        log("Application::openURL: refused \"%s\" (only http and https)", url.c_str());
        return false;
    }
    for (char c : url) {
        // The cast lets UTF-8 bytes such as 0xC3 pass; as a negative char they would compare below
        // 0x20 and be refused.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) {
            log("Application::openURL: refused an address with spaces or control characters");
            return false;
        }
    }
    // SDL returns 0 on success, hence the comparison.
    return SDL_OpenURL(url.c_str()) == 0;
}

} // namespace tern
