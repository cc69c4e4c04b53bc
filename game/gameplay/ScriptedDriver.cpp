#include "gameplay/ScriptedDriver.h"

#include <algorithm>
#include <cstdint>

#include "gameplay/GameManager.h"
#include "gameplay/mainSceneLayer.h"
#include "tern/base/AutoreleasePool.h"
#include "tern/base/Director.h"
#include "tern/base/Scheduler.h"
#include "tern/base/EventDispatcher.h"
#include "tern/base/EventTouch.h"
#include "tern/base/Touch.h"
#include "tern/platform/GLView.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Touch ids of the driver: far from any the platform layer hands out.
constexpr intptr_t kFirstTouchId = 0x5c0000;

} // namespace

ScriptedDriver::ScriptedDriver(std::vector<PedalStep> plan) : _plan(std::move(plan))
{
    std::stable_sort(_plan.begin(), _plan.end(), [](const PedalStep& a, const PedalStep& b) { return a.frame < b.frame; });
}

Pedal ScriptedDriver::pedalAt(int frame) const
{
    Pedal pedal = Pedal::NONE;
    for (const PedalStep& step : _plan) {
        if (step.frame > frame)
            break;
        pedal = step.pedal;
    }
    return pedal;
}

void PedalTouches::press(Pedal pedal)
{
    if (pedal == _held)
        return;
    tern::GLView* view = tern::Director::getInstance()->getOpenGLView();
    if (!view)
        return;
    const tern::Size frame = view->getFrameSize();
    const float y = frame.height * 0.5f;
    if (_held != Pedal::NONE) {
        intptr_t id = kFirstTouchId + _touchId;
        float x = _held == Pedal::ACCELERATE ? frame.width * 0.75f : frame.width * 0.25f;
        float yy = y;
        view->handleTouchesEnd(1, &id, &x, &yy);
    }
    _held = pedal;
    if (pedal != Pedal::NONE) {
        intptr_t id = kFirstTouchId + ++_touchId;
        float x = pedal == Pedal::ACCELERATE ? frame.width * 0.75f : frame.width * 0.25f;
        float yy = y;
        view->handleTouchesBegin(1, &id, &x, &yy);
    }
}

ScriptedDriver::Outcome ScriptedDriver::run(mainSceneLayer* level, int maxFrames,
                                            const std::function<void(int frame)>& onFrame)
{
    Outcome out;
    auto* director = tern::Director::getInstance();
    GameManager* game = GameManager::getInstance();
    // The end of a run reaches finishRun at once (a pass) or 2 s later.
    int overFor = 0;
    for (int frame = 0; frame < maxFrames; ++frame) {
        _pedals.press(pedalAt(frame));
        if (_drawing) {
            director->mainLoop(kFrame);
        } else {
            director->getScheduler()->update(kFrame);
            tern::PoolManager::getInstance()->getCurrentPool()->clear();
        }
        ++out.frames;
        if (onFrame)
            onFrame(frame);
        if (!level->isRunOver())
            continue;
        const bool passed = game->result != 1;
        if (passed || ++overFor > 2 * 60 + 2) {
            out.ended = true;
            break;
        }
    }
    _pedals.press(Pedal::NONE);
    out.result = game->result;
    out.failReason = game->failReason;
    out.timeValue = level->getTimeValue();
    out.runCoins = game->runCoins;
    if (out.ended && out.result != 1)
        out.stars = game->getStars(game->runTime, game->level);
    return out;
}

std::vector<PedalStep> levelOnePlan()
{
    // Full throttle crashes on the first jump; lifting off before each crest
    // keeps the truck on its wheels (found by a random search over such plans).
    constexpr Pedal A = Pedal::ACCELERATE, N = Pedal::NONE, B = Pedal::BRAKE;
    return {{0, A},     {180, N},  {226, A},  {455, N},  {469, A},  {729, N},  {769, A},
            {1118, N},  {1151, A}, {1419, N}, {1469, A}, {1747, B}, {1804, A}, {1929, N}};
}
