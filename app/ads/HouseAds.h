// The ad networks' stand-in client: serves our own house ads (images in
// resources/ads/) through the same kinds of objects the network clients give:
// a banner view that can be framed, hidden and moved and reports loaded or
// failed, and full-screen ads (interstitial, rewarded video, splash) that load,
// say whether they are ready, present over the game and report presentation,
// failure, reward and dismissal. Each network's behaviour comes from the
// settings, so that mediation, failures and rewards really happen:
//
//   "ads.<network>.fill"        share of loads that get an ad, 0..1 (default 1)
//   "ads.<network>.latency_ms"  time a load takes (default 300)
//   "ads.<network>.start_fails" "1": the client never starts (default "0")
//   "ads.reward_seconds"        length of a rewarded video (default 5)
//
// <network> is "gad", "gdt", "tt" or "cb". Completions run on the main thread
// on a later frame, driven by the overlay node, which the Director draws over
// every scene and which keeps animating while the Director is paused.
#pragma once

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tern/math/Geometry.h"

class AdOverlay;

namespace houseads {

struct NetworkBehaviour {
    double fill = 1.0;
    int latencyMs = 300;
    bool startFails = false;
};
// The behaviour the settings give a network.
NetworkBehaviour behaviourFor(const std::string& network);

// Pauses and resumes the music around full-screen ads (the shell installs them).
void setMusicHooks(std::function<void()> pause, std::function<void()> resume);
void pauseMusic();
void resumeMusic();

// The banner our service serves for a requested size in a window: the
// requested one when it fits the middle of the window's edge, else the largest
// standard banner (728 x 90, 468 x 60, 320 x 50) that does, else the smallest.
// The middle is at most 40 % of the width and an eighth of the height: the
// game keeps its boards and counters at the corners, so a banner there hides
// none of its text.
tern::Size servedBannerSize(const tern::Size& requested, const tern::Size& window);
// The requested frame (window points, y down) with the served size, keeping its
// horizontal centre and the edge it was placed at (top, or bottom in the lower half).
tern::Rect servedBannerFrame(const tern::Rect& requested, const tern::Size& window);

class BannerView {
public:
    // A view the overlay draws (once loaded and not hidden), framed as served
    // for the Director's window.
    static std::shared_ptr<BannerView> create(std::string network, std::string unit, const tern::Rect& frame);
    BannerView(std::string network, std::string unit, const tern::Rect& frame);
    // Frame in window points, origin at the top-left corner, y down.
    tern::Rect frame;
    bool hidden = false;
    bool loaded() const { return _loaded; }
    const std::string& unit() const { return _unit; }
    // Loads an ad into the view; done(ok, error) on a later frame.
    void load(std::function<void(bool ok, const std::string& error)> done);

private:
    std::string _network;
    std::string _unit;
    bool _loaded = false;
};

class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
public:
    enum class Kind { INTERSTITIAL, REWARDED, SPLASH };
    struct Delegate {
        std::function<void()> willPresent;
        std::function<void(const std::string& error)> failedToPresent;
        std::function<void()> rewarded;
        std::function<void()> dismissed;
    };
    using Loaded = std::function<void(std::shared_ptr<FullScreenAd> ad, const std::string& error)>;

    // Loads an ad of a kind for a unit; done(ad, "") or done(null, error) on a later frame.
    static void load(const std::string& network, Kind kind, const std::string& unit, Loaded done);

    FullScreenAd(std::string network, Kind kind, std::string unit, double expiresAt);
    Kind kind() const { return _kind; }
    const std::string& unit() const { return _unit; }
    // Seconds (on the service's clock) at which the ad may no longer be shown.
    double expiresAt() const { return _expiresAt; }
    // Ready to present: loaded, not shown yet, not expired.
    bool canPresent() const;
    // Presents over the game; false (with failedToPresent) when it cannot.
    bool present(Delegate delegate);
    // The player closed it (before a rewarded video ends: no reward).
    void close();
    // Seconds left of a rewarded video (0 once it may be closed).
    double secondsLeft() const;
    bool isPresented() const { return _presented && !_dismissed; }

private:
    friend class ::AdOverlay;
    void finish();
    std::string _network;
    Kind _kind;
    std::string _unit;
    double _expiresAt;
    double _shownAt = 0;
    bool _presented = false;
    bool _dismissed = false;
    bool _rewardGiven = false;
    Delegate _delegate;
};

// Owns time, pending completions, the random fill and the overlay.
class Service {
public:
    static Service& instance();
    // Drops pending work and the overlay (tests, shutdown).
    static void reset();

    // Runs work after ms on the frame clock.
    void after(int ms, std::function<void()> work);
    // Runs the work that is due; the overlay calls it each frame.
    void tick();
    // Seconds of a monotonic clock; tests install their own.
    double now() const;
    void setClock(std::function<double()> clock);
    // Whether a load of this network gets an ad (by its fill).
    bool fills(const std::string& network);
    // The length of a rewarded video.
    double rewardSeconds() const;

    // The views and the presented ad the overlay draws.
    std::vector<std::weak_ptr<BannerView>> banners;
    std::shared_ptr<FullScreenAd> presented;
    // Installs the overlay as the Director's notification node when a Director runs.
    void ensureOverlay();

private:
    struct Pending {
        double due;
        std::function<void()> work;
    };
    std::vector<Pending> _pending;
    std::function<double()> _clock;
    std::mt19937 _random{20261217};
};

} // namespace houseads
