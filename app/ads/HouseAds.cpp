/*
 * Imitates ad clients over one shared Service that holds the clock, the queue of pending answers,
 * the banner list and the slot for the ad on screen. A load decides at once, by a random draw,
 * whether it gets an ad, then queues its answer with Service::after; Service::tick delivers it
 * once the latency has passed. A full-screen ad then goes through present, which takes the slot,
 * and close, which may pay the reward before finish frees the slot. Settings are read on each use,
 * so a change affects the next load.
 */
#include "app/ads/HouseAds.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>

#include "app/ads/AdOverlay.h"
#include "app/settings/Settings.h"
#include "tern/base/Director.h"

namespace houseads {
namespace {

std::function<void()> gPauseMusic, gResumeMusic;
Service* gService = nullptr;
// Full-screen ads may be shown for an hour after they loaded.
constexpr double kShelfLife = 3600.0;

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The whole text must parse: "0.5" gives 0.5, while "0.5x" or an empty setting gives the fallback.
double number(const std::string& text, double fallback)
{
    if (text.empty()) return fallback;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end && *end == '\0' ? value : fallback;
}

} // namespace

NetworkBehaviour behaviourFor(const std::string& network)
{
    const Settings& settings = Settings::instance();
    NetworkBehaviour behaviour;
    behaviour.fill = std::clamp(number(settings.get("ads." + network + ".fill"), 1.0), 0.0, 1.0);
    // The fraction is cut off before the clamp: "250.9" gives 250 ms and "-5" gives 0.
    behaviour.latencyMs =
        std::clamp(static_cast<int>(number(settings.get("ads." + network + ".latency_ms"), 300)), 0, 600000);
    behaviour.startFails = settings.get("ads." + network + ".start_fails") == "1";
    return behaviour;
}

void setMusicHooks(std::function<void()> pause, std::function<void()> resume)
{
    gPauseMusic = std::move(pause);
    gResumeMusic = std::move(resume);
}
void pauseMusic()
{
    if (gPauseMusic) gPauseMusic();
}
void resumeMusic()
{
    if (gResumeMusic) gResumeMusic();
}

// --- banner views -----------------------------------------------------------------------------

tern::Size servedBannerSize(const tern::Size& requested, const tern::Size& window)
{
    // In a 1024 x 768 window the limits are 409.6 x 96, so a requested 728 x 90 is served as 320 x
    // 50.
    const float maxWidth = 0.4f * window.width, maxHeight = window.height / 8;
    auto fits = [&](const tern::Size& size) { return size.width <= maxWidth && size.height <= maxHeight; };
    if (fits(requested)) return requested;
    // The order matters: the first size that fits is returned, so the sizes must run from largest
    // to smallest.
    static const tern::Size kStandard[] = {tern::Size(728, 90), tern::Size(468, 60), tern::Size(320, 50)};
    for (const tern::Size& size : kStandard)
        if (fits(size)) return size;
    // Returned even when it exceeds the limits, so a tiny window still gets a banner.
    return kStandard[std::size(kStandard) - 1];
}

tern::Rect servedBannerFrame(const tern::Rect& requested, const tern::Size& window)
{
    const tern::Size size = servedBannerSize(requested.size, window);
    const float centreX = requested.origin.x + requested.size.width / 2;
    const bool atBottom = requested.origin.y + requested.size.height / 2 > window.height / 2;
    // At the bottom the lower edge stays put. In a 1024 x 768 window, (148, 678, 728, 90) becomes
    // (352, 718, 320, 50): the centre stays at 512 and the lower edge at 768.
    const float y = atBottom ? requested.origin.y + requested.size.height - size.height : requested.origin.y;
    return tern::Rect(centreX - size.width / 2, y, size.width, size.height);
}

BannerView::BannerView(std::string network, std::string unit, const tern::Rect& viewFrame)
    : frame(viewFrame), _network(std::move(network)), _unit(std::move(unit))
{}

std::shared_ptr<BannerView> BannerView::create(std::string network, std::string unit, const tern::Rect& frame)
{
    auto* director = tern::Director::getInstance();
    const tern::Size window = director ? director->getWinSize() : tern::Size::ZERO;
    const tern::Rect served = window.width > 0 && window.height > 0 ? servedBannerFrame(frame, window) : frame;
    auto view = std::make_shared<BannerView>(std::move(network), std::move(unit), served);
    // The list holds only a weak reference, so the view lives as long as the caller keeps the
    // returned pointer.
    Service::instance().banners.push_back(view);
    return view;
}

void BannerView::load(std::function<void(bool, const std::string&)> done)
{
    Service& service = Service::instance();
    service.ensureOverlay();
    const NetworkBehaviour behaviour = behaviourFor(_network);
    const bool fills = service.fills(_network);
    // The view may be gone when the answer comes.
    std::weak_ptr<BannerView> alive;
    // Finds the view's own owner through the list. A view not made by create is absent from it, so
    // its answer is dropped and done is not called.
    for (const auto& view : service.banners)
        if (auto live = view.lock(); live.get() == this) alive = live;
    service.after(behaviour.latencyMs, [this, alive, fills, done = std::move(done)] {
        if (alive.expired()) return;
        _loaded = fills;
        if (done) done(fills, fills ? std::string() : std::string("no fill"));
    });
}

// --- full-screen ads --------------------------------------------------------------------------

FullScreenAd::FullScreenAd(std::string network, Kind kind, std::string unit, double expiresAt)
    : _network(std::move(network)), _kind(kind), _unit(std::move(unit)), _expiresAt(expiresAt)
{}

void FullScreenAd::load(const std::string& network, Kind kind, const std::string& unit, Loaded done)
{
    Service& service = Service::instance();
    service.ensureOverlay();
    const NetworkBehaviour behaviour = behaviourFor(network);
    const bool fills = service.fills(network);
    service.after(behaviour.latencyMs, [network, kind, unit, fills, done = std::move(done)] {
        if (!fills) {
            done(nullptr, "no fill");
            return;
        }
        // The shelf life counts from delivery, not from the request: an ad delivered at 100 s
        // expires at 3700 s. done is called unchecked, so it must not be empty.
        done(std::make_shared<FullScreenAd>(network, kind, unit, Service::instance().now() + kShelfLife), "");
    });
}

bool FullScreenAd::canPresent() const
{
    return !_presented && Service::instance().now() < _expiresAt && !Service::instance().presented;
}

bool FullScreenAd::present(Delegate delegate)
{
    // Stored before the check, so that a refusal reaches the delegate just passed in.
    _delegate = std::move(delegate);
    if (!canPresent()) {
        if (_delegate.failedToPresent)
            _delegate.failedToPresent(_presented ? "already shown" : "expired or another ad is showing");
        return false;
    }
    Service& service = Service::instance();
    service.ensureOverlay();
    _presented = true;
    _shownAt = service.now();
    // The slot shares ownership, so the ad survives on screen even if its loader lets go of it.
    // The ad must therefore be held by a shared_ptr already.
    service.presented = shared_from_this();
    if (_delegate.willPresent) _delegate.willPresent();
    return true;
}

double FullScreenAd::secondsLeft() const
{
    if (_kind != Kind::REWARDED || !_presented) return 0;
    // With a 5 s video shown at 100 s, this gives 2 at 103 s and 0 from 105 s on.
    return std::max(0.0, Service::instance().rewardSeconds() - (Service::instance().now() - _shownAt));
}

void FullScreenAd::close()
{
    if (!isPresented()) return;
    // A rewarded video pays only when it ran to its end.
    if (_kind == Kind::REWARDED && secondsLeft() <= 0 && !_rewardGiven) {
        // Set before the callback, so a close made from inside it cannot pay twice.
        _rewardGiven = true;
        if (_delegate.rewarded) _delegate.rewarded();
    }
    finish();
}

void FullScreenAd::finish()
{
    _dismissed = true;
    auto self = shared_from_this(); // the delegate may drop the last holder
    Service& service = Service::instance();
    // Freed before the dismissed callback, so that the callback can present another ad straight
    // away.
    if (service.presented.get() == this) service.presented.reset();
    if (_delegate.dismissed) _delegate.dismissed();
}

// --- the service ------------------------------------------------------------------------------

Service& Service::instance()
{
    if (!gService) gService = new Service();
    return *gService;
}

void Service::reset()
{
    // After a reset the next instance() builds a new service with an empty queue, the steady clock
    // and the random sequence from its start. References taken earlier are no longer valid.
    if (!gService) return;
    if (auto* director = tern::Director::getInstance();
        director && director->getNotificationNode() && dynamic_cast<AdOverlay*>(director->getNotificationNode()))
        director->setNotificationNode(nullptr);
    delete gService;
    gService = nullptr;
}

void Service::after(int ms, std::function<void()> work) { _pending.push_back({now() + ms / 1000.0, std::move(work)}); }

void Service::tick()
{
    const double time = now();
    // Work may queue more work: take what is due first.
    std::vector<Pending> due;
    // Items not yet due stay in front, and due ones keep their queued order, not the order of
    // their due times. Work queued while these run waits for the next tick, even with 0 ms.
    auto it =
        std::stable_partition(_pending.begin(), _pending.end(), [time](const Pending& p) { return p.due > time; });
    std::move(it, _pending.end(), std::back_inserter(due));
    _pending.erase(it, _pending.end());
    for (auto& item : due)
        item.work();
}

double Service::now() const { return _clock ? _clock() : steadySeconds(); }
// Due times already queued are absolute seconds of the previous clock and are not converted. An
// empty function brings back the steady clock.
void Service::setClock(std::function<double()> clock) { _clock = std::move(clock); }

bool Service::fills(const std::string& network)
{
    const double fill = behaviourFor(network).fill;
    // The draw lies in [0, 1), so a fill of 1 always succeeds and 0 never does. Each call uses up
    // a draw, so call it once per load.
    return std::uniform_real_distribution<double>(0.0, 1.0)(_random) < fill;
}

double Service::rewardSeconds() const
{
    return std::clamp(number(Settings::instance().get("ads.reward_seconds"), 5.0), 0.0, 120.0);
}

void Service::ensureOverlay()
{
    auto* director = tern::Director::getInstance();
    // A notification node already in place is left alone, whatever its type, which makes repeated
    // calls harmless.
    if (!director || director->getNotificationNode()) return;
    if (AdOverlay* overlay = AdOverlay::create()) director->setNotificationNode(overlay);
}

} // namespace houseads
