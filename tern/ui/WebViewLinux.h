// WebViewLinux: the platform half of a web view on Linux. A WebKitGTK view in
// a window of its own, placed over the game window's rectangle, reports page
// events to its owner through function objects. A page calls the program by
// navigating to an address of the script scheme; such calls are taken only
// from the page the program loaded (same scheme and origin), and never load.
//
//     auto* web = tern::ui::WebViewLinux::create();
//     web->setJavascriptInterfaceScheme("tern");
//     web->onJsCallback = [](const std::string& address) { ... };
//     web->setFrame(0, 0, 480, 320);
//     web->loadFile("/path/page.html");
//     // each frame: tern::ui::WebViewLinux::pumpEvents();
#pragma once

#include <functional>
#include <string>

#include "tern/base/Ref.h"

namespace tern::ui {

class WebViewLinux : public Ref {
public:
    // A new web view (its window made on first need), autoreleased.
    static WebViewLinux* create();
    // Whether this build has WebKitGTK and a display to show it on.
    static bool isAvailable();
    // Runs the toolkit's pending work (page loading, script calls); call once a frame.
    static void pumpEvents();
    // The base address of data and HTML loads: an absolute base as it is, a
    // relative one inside the resource directory; spaces escaped, a final slash.
    // A base whose ".." would leave the folder it names gives that folder.
    static std::string fixedBaseAddress(const std::string& base, const std::string& resourceDirectory);

    WebViewLinux() = default;
    ~WebViewLinux() override;

    // Shows or hides the view's window (making it on first need).
    void setVisible(bool visible);
    // Moves and sizes the view's window: pixels, top-left origin, at least 1 x 1.
    void setFrame(int x, int y, int width, int height);
    // The whole window's opacity, 0-1 (1 before the window exists).
    void setOpacityWebView(float opacity);
    float getOpacityWebView() const;
    // Pages without a background of their own show what lies behind the view.
    void setBackgroundTransparent();
    // Zooms each loaded page out so that its whole width fits the view; off: no zoom.
    void setScalesPageToFit(bool scalesPageToFit);
    bool getScalesPageToFit() const { return _scalesPageToFit; }
    // The scheme ("tern" for tern:...) of the addresses a page calls the program with.
    void setJavascriptInterfaceScheme(const std::string& scheme) { _jsScheme = scheme; }
    // Shows the bytes as a document of the MIME type and text encoding; only
    // in a web view that exists already (one made by an earlier call).
    void loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                  const std::string& baseURL);
    // Shows the HTML with relative links resolved against the base (fixedBaseAddress).
    void loadHTMLString(const std::string& html, const std::string& baseURL);
    // Loads an address, after emptying the web cache when asked.
    void loadUrl(const std::string& url, bool cleanCachedData);
    // Loads a local file by its path.
    void loadFile(const std::string& path);
    // Navigation of the page shown; nothing before the view exists.
    void stopLoading();
    void reload();
    bool canGoBack() const;
    bool canGoForward() const;
    void goBack();
    void goForward();
    // Runs the script in the page; its result is not returned (a page can
    // answer by calling the program through the script scheme).
    void evaluateJS(const std::string& script);
    // The page's title (for owners that read results the page leaves there).
    std::string getTitle() const;

    // Asked before each navigation; false keeps the page. Empty: every load goes.
    std::function<bool(const std::string&)> shouldStartLoading;
    // Told the address of each page that loaded, or failed to.
    std::function<void(const std::string&)> didFinishLoading;
    std::function<void(const std::string&)> didFailLoading;
    // Told the whole address of each script-scheme call from the loaded page.
    std::function<void(const std::string&)> onJsCallback;

    // Used by the toolkit's callbacks.
    struct Native;
    Native* native() const { return _native; }
    // Whether the address may load; script-scheme calls go to onJsCallback instead.
    bool decideNavigation(const std::string& address, const std::string& currentPage);
    void finished(const std::string& address);
    void failed(const std::string& address);

private:
    bool setupWebView();
    void rememberOrigin(const std::string& address);

    Native* _native = nullptr;
    void fitPage();

    std::string _jsScheme;
    std::string _loadedOrigin;
    bool _scalesPageToFit = false;
};

// The scheme and authority of an address ("https://example.org:8080", "file://").
std::string originOf(const std::string& address);

} // namespace tern::ui
