/*
 * Shows a WebKitGTK page in a popup window of its own and passes its events to the owner's
 * callbacks. setupWebView makes the window and view on first need and connects WebKit's signals
 * with this object as their data; the handlers forward them to decideNavigation, finished and
 * failed. The loading methods record the origin of the page the program asked for, and
 * decideNavigation compares it with the page that makes a script call. The signals arrive while
 * GLib's main context is iterated, as pumpEvents does. Without TERN_HAVE_WEBKIT no window is made.
 */
#include "tern/ui/WebViewLinux.h"

#include <cstdlib>
#include <filesystem>

#include "tern/base/FileUtils.h"

#ifdef TERN_HAVE_WEBKIT
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#endif

namespace tern::ui {

namespace {
// The application's resource directory: the first search path, else the working directory.
std::string resourceDirectory()
{
    const std::vector<std::string> paths = FileUtils::getInstance()->getSearchPaths();
    return paths.empty() ? std::filesystem::current_path().string() : paths.front();
}
} // namespace

std::string originOf(const std::string& address)
{
    const size_t scheme = address.find("://");
    if (scheme == std::string::npos) return address.substr(0, address.find(':') + 1);
    const size_t end = address.find('/', scheme + 3);
    return address.substr(0, end);
}

// Builds the directory path that relative links in a page are resolved against. With the resource
// directory "/res", the base "a/../web" gives "/res/web/", while "../x" would leave the directory
// and gives "/res/". An absolute base keeps its own text, apart from the escaping and the closing
// slash.
std::string WebViewLinux::fixedBaseAddress(const std::string& base, const std::string& resourceDirectory)
{
    namespace fs = std::filesystem;
    const bool absolute = !base.empty() && base[0] == '/';
    const fs::path root = fs::path(absolute ? "/" : resourceDirectory).lexically_normal();
    fs::path joined = absolute ? fs::path(base) : fs::path(resourceDirectory) / base;
    joined = joined.lexically_normal();
    // A relative base stays inside the resource directory.
    const auto relative = joined.lexically_relative(root);
    // Both paths are normalized first, so a leading ".." in the relative path is what shows that
    // the base climbed out.
    if (!absolute && (relative.empty() || *relative.begin() == "..")) joined = root;
    std::string text = absolute ? base : joined.string();
    if (!absolute && !base.empty() && base.back() == '/' && text.back() != '/') text += '/';
    std::string escaped;
    for (char c : text)
        escaped += c == ' ' ? std::string("%20") : std::string(1, c);
    // Without the closing slash a browser would take the last part for a file name and resolve
    // links beside the directory instead of inside it.
    if (escaped.empty() || escaped.back() != '/') escaped += '/';
    return escaped;
}

#ifdef TERN_HAVE_WEBKIT
// The window's container holds the view, so destroying the window ends both.
struct WebViewLinux::Native {
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
};

namespace {
bool toolkitReady()
{
    static const bool ready = [] {
        // Pages reach the window through shared memory: WebKit's GPU path probes
        // EGL in this process and terminates the display it finds, which can be
        // the very display the game draws with.
        ::setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
        return gtk_init_check(nullptr, nullptr) == TRUE;
    }();
    return ready;
}

gboolean onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer data)
{
    // FALSE leaves other decisions, such as those about responses, to WebKit's default handling.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitURIRequest* request =
        webkit_navigation_action_get_request(webkit_navigation_policy_decision_get_navigation_action(navigation));
    const char* uri = webkit_uri_request_get_uri(request);
    const char* current = webkit_web_view_get_uri(view);
    auto* owner = static_cast<WebViewLinux*>(data);
    // A missing address is passed as an empty string, which decideNavigation lets through without
    // asking the owner.
    if (owner->decideNavigation(uri ? uri : "", current ? current : ""))
        webkit_policy_decision_use(decision);
    else
        webkit_policy_decision_ignore(decision);
    return TRUE;
}

void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data)
{
    // WebKit reports several stages of a load; the owner hears of the last one.
    if (event != WEBKIT_LOAD_FINISHED) return;
    const char* uri = webkit_web_view_get_uri(view);
    static_cast<WebViewLinux*>(data)->finished(uri ? uri : "");
}

// The page's width has been measured: zoom out so that it fits the view. The
// view is the call's source object and stays alive until the answer.
void onPageWidth(GObject* source, GAsyncResult* result, gpointer)
{
    auto* view = WEBKIT_WEB_VIEW(source);
    WebKitJavascriptResult* answer = webkit_web_view_run_javascript_finish(view, result, nullptr);
    // If the script failed there is no answer, and the zoom stays at the 1.0 set by fitPage.
    if (!answer) return;
    JSCValue* value = webkit_javascript_result_get_js_value(answer);
    const double pageWidth = jsc_value_is_number(value) ? jsc_value_to_double(value) : 0.0;
    webkit_javascript_result_unref(answer);
    const int viewWidth = gtk_widget_get_allocated_width(GTK_WIDGET(view));
    // A page 1000 wide in a view 400 wide gets zoom 0.4. Narrower pages stay at 1.0, as does a
    // result that is not a number, which counts as width 0; a view without a width yet is left
    // alone.
    if (pageWidth > viewWidth && viewWidth > 0) webkit_web_view_set_zoom_level(view, viewWidth / pageWidth);
}

gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* failingUri, GError*, gpointer data)
{
    static_cast<WebViewLinux*>(data)->failed(failingUri ? failingUri : "");
    // FALSE lets WebKit go on with its own handling of the failure.
    return FALSE;
}
} // namespace

bool WebViewLinux::isAvailable()
{
    // Looked at first, so that GTK is not started at all without an X display.
    const char* display = std::getenv("DISPLAY");
    return display && *display && toolkitReady();
}

void WebViewLinux::pumpEvents()
{
    if (!toolkitReady()) return;
    // Handles whatever is pending without waiting for more. WebKit's signals are delivered in
    // here, so the owner's callbacks run inside this call.
    while (g_main_context_iteration(nullptr, FALSE)) {}
}

// Methods that need the window call this first. It does its work once, and a false result, as
// without a display, makes them return with nothing done.
bool WebViewLinux::setupWebView()
{
    if (_native) return true;
    if (!isAvailable()) return false;
    _native = new Native();
    // A popup window has no decorations and is not placed by the window manager, so setFrame
    // decides where it stands.
    _native->window = gtk_window_new(GTK_WINDOW_POPUP);
    _native->view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    gtk_container_add(GTK_CONTAINER(_native->window), GTK_WIDGET(_native->view));
    // The signals hold a bare pointer to this object, which is why the destructor has to
    // disconnect them.
    g_signal_connect(_native->view, "decide-policy", G_CALLBACK(onDecidePolicy), this);
    g_signal_connect(_native->view, "load-changed", G_CALLBACK(onLoadChanged), this);
    g_signal_connect(_native->view, "load-failed", G_CALLBACK(onLoadFailed), this);
    gtk_widget_show_all(_native->window);
    return true;
}

WebViewLinux::~WebViewLinux()
{
    if (!_native) return;
    // Disconnected before the window goes, so that nothing WebKit emits while closing reaches an
    // object being destroyed.
    g_signal_handlers_disconnect_by_data(_native->view, this);
    gtk_widget_destroy(_native->window);
    delete _native;
}

void WebViewLinux::setVisible(bool visible)
{
    if (!setupWebView()) return;
    gtk_widget_set_visible(_native->window, visible);
}

void WebViewLinux::setFrame(int x, int y, int width, int height)
{
    if (!setupWebView()) return;
    gtk_window_move(GTK_WINDOW(_native->window), x, y);
    // GTK accepts no size below 1, so an empty frame becomes a single point.
    gtk_window_resize(GTK_WINDOW(_native->window), std::max(width, 1), std::max(height, 1));
}

void WebViewLinux::setOpacityWebView(float opacity)
{
    if (!setupWebView()) return;
    gtk_widget_set_opacity(_native->window, opacity);
}

float WebViewLinux::getOpacityWebView() const
{
    // A const getter cannot make the window; 1.0 is the opacity a new one has.
    return _native ? static_cast<float>(gtk_widget_get_opacity(_native->window)) : 1.0f;
}

void WebViewLinux::setBackgroundTransparent()
{
    if (!setupWebView()) return;
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(_native->view, &clear);
}

void WebViewLinux::setScalesPageToFit(bool scalesPageToFit)
{
    // Stored even when no window can be made, since finished reads it after each load.
    _scalesPageToFit = scalesPageToFit;
    if (!setupWebView()) return;
    fitPage();
}

// Measures the page in its own units at zoom 1, then zooms out when it is wider than the view.
void WebViewLinux::fitPage()
{
    if (!_native) return;
    // Going back to 1.0 first undoes an earlier fit, which is all that is needed when scaling is
    // switched off, and lets the page be measured unzoomed.
    webkit_web_view_set_zoom_level(_native->view, 1.0);
    if (!_scalesPageToFit || !webkit_web_view_get_uri(_native->view)) return;
    // The answer comes later, in onPageWidth. This object is not passed along, so the answer does
    // not depend on its lifetime.
    webkit_web_view_run_javascript(_native->view, "document.documentElement.scrollWidth", nullptr, onPageWidth,
                                   nullptr);
}

void WebViewLinux::loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                            const std::string& baseURL)
{
    if (!_native) return;
    const std::string base = "file://" + fixedBaseAddress(baseURL, resourceDirectory());
    // Set before the load starts, because the policy signal for the new page may compare against
    // it.
    rememberOrigin(base);
    // GBytes takes a copy with an explicit length, so zero bytes in the data survive and the
    // caller's string need not.
    GBytes* bytes = g_bytes_new(data.data(), data.size());
    // A null encoding leaves the choice to WebKit.
    webkit_web_view_load_bytes(_native->view, bytes, mimeType.c_str(), encoding.empty() ? nullptr : encoding.c_str(),
                               base.c_str());
    g_bytes_unref(bytes);
}

void WebViewLinux::loadHTMLString(const std::string& html, const std::string& baseURL)
{
    const std::string base = "file://" + fixedBaseAddress(baseURL, resourceDirectory());
    rememberOrigin(base);
    if (!setupWebView()) return;
    webkit_web_view_load_html(_native->view, html.c_str(), base.c_str());
}

void WebViewLinux::loadUrl(const std::string& url, bool cleanCachedData)
{
    rememberOrigin(url);
    if (!setupWebView()) return;
    // The cache belongs to the web context, so clearing it also affects other views that share the
    // context. It happens before the load so that the page is fetched anew.
    if (cleanCachedData) webkit_web_context_clear_cache(webkit_web_view_get_context(_native->view));
    webkit_web_view_load_uri(_native->view, url.c_str());
}

void WebViewLinux::loadFile(const std::string& path)
{
    if (!setupWebView()) return;
    // GLib converts absolute paths only; for a relative one the result is null, nothing is loaded
    // and the remembered origin stays.
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (!uri) return;
    rememberOrigin(uri);
    webkit_web_view_load_uri(_native->view, uri);
    g_free(uri);
}

void WebViewLinux::stopLoading()
{
    // Without a window there is nothing to stop, so none is made for it; reload and the history
    // calls do the same.
    if (_native) webkit_web_view_stop_loading(_native->view);
}
void WebViewLinux::reload()
{
    if (_native) webkit_web_view_reload(_native->view);
}
bool WebViewLinux::canGoBack() const { return _native && webkit_web_view_can_go_back(_native->view); }
bool WebViewLinux::canGoForward() const { return _native && webkit_web_view_can_go_forward(_native->view); }
void WebViewLinux::goBack()
{
    if (_native) webkit_web_view_go_back(_native->view);
}
void WebViewLinux::goForward()
{
    if (_native) webkit_web_view_go_forward(_native->view);
}

void WebViewLinux::evaluateJS(const std::string& script)
{
    if (!setupWebView()) return;
    // No callback is given, so the script's result is dropped.
    webkit_web_view_run_javascript(_native->view, script.c_str(), nullptr, nullptr, nullptr);
}

std::string WebViewLinux::getTitle() const
{
    // WebKit has no title until a page supplies one; both that and a missing view give an empty
    // string.
    const char* title = _native ? webkit_web_view_get_title(_native->view) : nullptr;
    return title ? title : "";
}
#else
struct WebViewLinux::Native {};
bool WebViewLinux::isAvailable() { return false; }
void WebViewLinux::pumpEvents() {}
bool WebViewLinux::setupWebView() { return false; }
WebViewLinux::~WebViewLinux() = default;
void WebViewLinux::setVisible(bool) {}
void WebViewLinux::setFrame(int, int, int, int) {}
void WebViewLinux::setOpacityWebView(float) {}
float WebViewLinux::getOpacityWebView() const { return 1.0f; }
void WebViewLinux::setBackgroundTransparent() {}
void WebViewLinux::setScalesPageToFit(bool scalesPageToFit) { _scalesPageToFit = scalesPageToFit; }
void WebViewLinux::fitPage() {}
void WebViewLinux::loadData(const std::string&, const std::string&, const std::string&, const std::string&) {}
void WebViewLinux::loadHTMLString(const std::string&, const std::string& baseURL)
{
    // The origin is still recorded, so decideNavigation judges script calls the same way in a
    // build without WebKit.
    rememberOrigin("file://" + fixedBaseAddress(baseURL, resourceDirectory()));
}
void WebViewLinux::loadUrl(const std::string& url, bool) { rememberOrigin(url); }
void WebViewLinux::loadFile(const std::string&) {}
void WebViewLinux::stopLoading() {}
void WebViewLinux::reload() {}
bool WebViewLinux::canGoBack() const { return false; }
bool WebViewLinux::canGoForward() const { return false; }
void WebViewLinux::goBack() {}
void WebViewLinux::goForward() {}
void WebViewLinux::evaluateJS(const std::string&) {}
std::string WebViewLinux::getTitle() const { return ""; }
#endif

// No window is made here; that waits for the first method that needs one.
WebViewLinux* WebViewLinux::create()
{
    auto* web = new (std::nothrow) WebViewLinux();
    if (web) web->autorelease();
    return web;
}

void WebViewLinux::rememberOrigin(const std::string& address) { _loadedOrigin = originOf(address); }

// Script calls never load, and count only from the page the program loaded.
bool WebViewLinux::decideNavigation(const std::string& address, const std::string& currentPage)
{
    // For "app:call" this is "app"; an address without a colon is taken whole.
    const std::string scheme = address.substr(0, address.find(':'));
    if (!_jsScheme.empty() && scheme == _jsScheme) {
        // The owner receives the whole address. If the view has moved on to a page of another
        // origin, the call is dropped, and the navigation is refused either way.
        if (onJsCallback && originOf(currentPage) == _loadedOrigin) onJsCallback(address);
        return false;
    }
    // Everything else loads unless the owner's callback refuses it; without a callback it is
    // allowed.
    if (shouldStartLoading && !address.empty()) return shouldStartLoading(address);
    return true;
}

void WebViewLinux::finished(const std::string& address)
{
    // The fit merely starts its measurement here, so didFinishLoading can run before the zoom
    // changes.
    if (_scalesPageToFit) fitPage();
    if (didFinishLoading) didFinishLoading(address);
}

void WebViewLinux::failed(const std::string& address)
{
    // A failure without an address is not passed on.
    if (didFailLoading && !address.empty()) didFailLoading(address);
}

} // namespace tern::ui
