// The web view on Linux: the base address rules, the script-call decision
// (never loaded, only from the loaded page's origin), and, with WebKitGTK and a
// display (xvfb-run), a local page that calls the program and gets its answer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <unistd.h>

#include "tern/ui/WebViewLinux.h"

namespace tern::test {
namespace {

using ui::WebViewLinux;

// Covers the web view at two levels. The first two tests call the address rules and the navigation
// decision directly, so they have no display check, while the last two load real pages and skip
// when there is no display or no WebKitGTK. Those two drive the toolkit themselves, pumping events
// and sleeping in short turns until a result or a deadline arrives. The page's title carries
// results back: a script sets it and the test reads it with getTitle. Each test retains the view
// it creates and releases it at the end.
TEST(WebViewTest, BaseAddressesStayInsideTheFolderTheyName)
{
    struct Case {
        const char* base;
        const char* expected;
    };
    // Relative bases are joined to the second argument, absolute ones keep their own root, and
    // each result ends in a slash. In "pages/../../etc" the first ".." cancels "pages" and the
    // second has nothing left to remove, so the answer is "/res/" itself, not "/res/etc/".
    const Case cases[] = {
        {"my page", "/res/my%20page/"},
        {"/abs/dir/", "/abs/dir/"},
        {"/abs/my dir", "/abs/my%20dir/"},
        {"pages/../other", "/res/other/"},
        {"../../etc", "/res/"},
        {"pages/../../etc", "/res/"},
        {"", "/res/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WebViewLinux::fixedBaseAddress(c.base, "/res"), c.expected) << c.base;
}

TEST(WebViewTest, ScriptCallsNeverLoadAndComeOnlyFromTheLoadedPage)
{
    WebViewLinux* web = WebViewLinux::create();
    web->retain();
    std::vector<std::string> calls;
    web->setJavascriptInterfaceScheme("ternbridge");
    web->onJsCallback = [&](const std::string& address) { calls.push_back(address); };
    // Accepts everything, so a refusal of a ternbridge address below cannot come from this hook.
    web->shouldStartLoading = [](const std::string&) { return true; };
    // The program loads a local page: its origin is the file scheme.
    web->loadHTMLString("<html></html>", "/tmp");

    // The second argument is the page that asks. A false result means no load; the address still
    // reaches onJsCallback because the origins match.
    EXPECT_FALSE(web->decideNavigation("ternbridge://ping?x=1", "file:///tmp/index.html"));
    // Same scheme but a foreign origin: refused and also not reported, which is why calls holds a
    // single entry below.
    EXPECT_FALSE(web->decideNavigation("ternbridge://evil", "https://evil.example/page"));
    EXPECT_TRUE(web->decideNavigation("https://example.org/next", "file:///tmp/index.html"));
    web->shouldStartLoading = [](const std::string&) { return false; };
    EXPECT_FALSE(web->decideNavigation("https://example.org/next", "file:///tmp/index.html"));
    EXPECT_EQ(calls, (std::vector<std::string>{"ternbridge://ping?x=1"}));
    EXPECT_EQ(ui::originOf("https://example.org:8080/a/b"), "https://example.org:8080");
    // A file address has no host, so its origin is the bare scheme.
    EXPECT_EQ(ui::originOf("file:///tmp/x.html"), "file://");
    web->release();
}

TEST(WebViewTest, ALocalPageRoundTripsOneBridgeCall)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display: run under xvfb-run to show a web page";
    if (!WebViewLinux::isAvailable()) GTEST_SKIP() << "built without WebKitGTK: no web view";
    // The process id keeps parallel runs apart, and the space puts a character that needs escaping
    // into the page's path.
    const auto dir = std::filesystem::temp_directory_path() / ("tern web " + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto page = dir / "bridge.html";
    // The temporary stream closes at the end of this statement, so the page is completely written
    // before loadFile reads it.
    std::ofstream(page) << "<html><head><title>loaded</title></head><body><script>\n"
                           "function reply(v) { document.title = 'reply ' + v; }\n"
                           "window.onload = function() { window.location.href = 'ternbridge://ping?value=41'; };\n"
                           "</script></body></html>\n";

    // Taken before the view exists, to compare once the page has been drawn.
    const EGLContext gameContext = eglGetCurrentContext();
    WebViewLinux* web = WebViewLinux::create();
    web->retain();
    std::vector<std::string> calls, finished;
    web->setJavascriptInterfaceScheme("ternbridge");
    web->didFinishLoading = [&](const std::string& address) { finished.push_back(address); };
    // Answers from inside the callback: reply(42) sets the title to "reply 42", which ends the
    // wait loop.
    web->onJsCallback = [&](const std::string& address) {
        calls.push_back(address);
        web->evaluateJS("reply(42)");
    };
    web->setFrame(0, 0, 200, 150);
    web->loadFile(page.string());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (web->getTitle() != "reply 42" && std::chrono::steady_clock::now() < deadline) {
        WebViewLinux::pumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(web->getTitle(), "reply 42");
    EXPECT_EQ(eglGetCurrentContext(), gameContext) << "the page's drawing took the game's GL context";
    // glGetString returns null when no context is current.
    EXPECT_NE(glGetString(GL_VERSION), nullptr) << "the page's drawing took the game's GL context";
    EXPECT_EQ(calls, (std::vector<std::string>{"ternbridge://ping?value=41"}));
    // Stops here when empty, since front() on an empty vector is undefined.
    ASSERT_FALSE(finished.empty());
    EXPECT_NE(finished.front().find("bridge.html"), std::string::npos);
    web->release();
    WebViewLinux::pumpEvents();
    std::filesystem::remove_all(dir);
}

// Pumps the toolkit until the title is what wanted() accepts or 30 s pass;
// each round first runs the script (when given).
std::string waitForTitle(WebViewLinux* web, const std::function<bool(const std::string&)>& wanted,
                         const std::string& script = "")
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!wanted(web->getTitle()) && std::chrono::steady_clock::now() < deadline) {
        // Repeated each round because an early run may meet a page that is not loaded or laid out
        // yet.
        if (!script.empty()) web->evaluateJS(script);
        for (int i = 0; i < 10; ++i) {
            WebViewLinux::pumpEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // On a timeout this is simply the last title, so callers must check it themselves.
    return web->getTitle();
}

TEST(WebViewTest, DataLoadsAndAWidePageIsZoomedToFit)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display: run under xvfb-run to show a web page";
    if (!WebViewLinux::isAvailable()) GTEST_SKIP() << "built without WebKitGTK: no web view";
    WebViewLinux* web = WebViewLinux::create();
    web->retain();
    // Data goes only into a view that exists already.
    web->loadData("<html><head><title>early</title></head></html>", "text/html", "UTF-8", "/tmp");
    EXPECT_EQ(web->getTitle(), "");
    web->setFrame(0, 0, 200, 150);
    web->loadData("<html><head><title>data</title></head></html>", "text/html", "UTF-8", "/tmp");
    EXPECT_EQ(waitForTitle(web, [](const std::string& t) { return t == "data"; }), "data");

    // An 800-pixel page in a 200-pixel view: zoomed to a quarter, the page
    // sees a window about 800 wide.
    web->setScalesPageToFit(true);
    web->loadHTMLString("<html><body style='margin:0'><div style='width:800px;height:10px'></div></body></html>",
                        "/tmp");
    // Accepts titles such as "w800": the prefix must match and the number after it may fall up to
    // 40 short of 800.
    auto wide = [](const std::string& t) { return t.rfind("w", 0) == 0 && std::atoi(t.c_str() + 1) >= 760; };
    const std::string title = waitForTitle(web, wide, "document.title = 'w' + window.innerWidth");
    EXPECT_TRUE(wide(title)) << title;

    // Off again: no zoom, the window is the view's width.
    web->setScalesPageToFit(false);
    // The title left from the wide check, at least "w760", fails this test, so the script has to
    // run again before the wait can end.
    auto narrow = [](const std::string& t) { return t.rfind("w", 0) == 0 && std::atoi(t.c_str() + 1) <= 200; };
    EXPECT_TRUE(narrow(waitForTitle(web, narrow, "document.title = 'w' + window.innerWidth")));
    web->release();
    WebViewLinux::pumpEvents();
}

} // namespace
} // namespace tern::test
