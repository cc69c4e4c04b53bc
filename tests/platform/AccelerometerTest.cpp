#include <gtest/gtest.h>

#include <vector>

#include "2d/DirectorFixture.h"
#include "tern/2d/Layer.h"
#include "tern/platform/Device.h"
#include "tern/platform/DirectorBridge.h"
#include "tern/platform/linux/TNAccelerometerDispatcher.h"
#include "text/LogCapture.h"

using namespace tern;

namespace {

using Dispatcher = TNAccelerometerDispatcher;

// Collects what the dispatcher sends, in place of the Director.
struct SentSamples {
    std::vector<Acceleration> samples;
    std::function<void(Event*)> saved = directorBridge().dispatchEvent;
    SentSamples()
    {
        directorBridge().dispatchEvent = [this](Event* e) {
            ASSERT_EQ(e->getType(), Event::Type::ACCELERATION);
            samples.push_back(*static_cast<EventAcceleration*>(e)->getAcc());
        };
    }
    ~SentSamples() { directorBridge().dispatchEvent = saved; }
};

// The shared dispatcher switched on for one test (from the test's own source:
// this machine may have no sensor) and back to its defaults afterwards.
struct EnabledDispatcher {
    Dispatcher* d = Dispatcher::sharedAccelerometerDispatcher();
    EnabledDispatcher() { d->setAccelerometerEnabled(true); }
    ~EnabledDispatcher()
    {
        d->setAccelerometerEnabled(false);
        d->setAccelerometerInterval(0.02f);
        d->setInterfaceOrientation(Dispatcher::kFollowDisplay);
    }
};

} // namespace

TEST(AccelerometerTest, SamplesAreTurnedByTheInterfaceOrientation)
{
    const struct {
        int orientation;
        double x, y;
    } rows[] = {
        {Dispatcher::kPortrait, 0.5, -0.2},
        {Dispatcher::kPortraitUpsideDown, -0.5, 0.2},
        {Dispatcher::kLandscapeRight, 0.2, 0.5},
        {Dispatcher::kLandscapeLeft, -0.2, -0.5},
        {7, 0.5, -0.2}, // unknown: logged, left as read
    };
    EnabledDispatcher on;
    SentSamples sent;
    test::LogCapture log;
    for (const auto& row : rows) {
        on.d->setInterfaceOrientation(row.orientation);
        on.d->accelerometer(0.5, -0.2, -0.9, 12.5);
        ASSERT_FALSE(sent.samples.empty());
        const Acceleration& a = sent.samples.back();
        EXPECT_DOUBLE_EQ(a.x, row.x) << "orientation " << row.orientation;
        EXPECT_DOUBLE_EQ(a.y, row.y) << "orientation " << row.orientation;
        EXPECT_DOUBLE_EQ(a.z, -0.9) << "orientation " << row.orientation;
        EXPECT_DOUBLE_EQ(a.timestamp, 12.5);
    }
    EXPECT_TRUE(log.contains("unknown orientation"));
    // A desktop display reports no orientation: the game's landscape.
    on.d->setInterfaceOrientation(Dispatcher::kFollowDisplay);
    EXPECT_EQ(on.d->interfaceOrientation(), Dispatcher::kLandscapeRight);
}

// Sensor readings come in m/s² with gravity read upwards; they leave in g
// with gravity read downwards, at most one per interval.
TEST(AccelerometerTest, SensorReadingsAreConvertedAndSentAtTheInterval)
{
    EnabledDispatcher on;
    on.d->setInterfaceOrientation(Dispatcher::kPortrait);
    SentSamples sent;
    const float upright[3] = {0.0f, SDL_STANDARD_GRAVITY, 0.0f}; // held upright in portrait
    for (int i = 0; i < 100; ++i)
        on.d->sensorSample(upright, 1.0 + i * 0.01); // 100 Hz for a second
    ASSERT_EQ(sent.samples.size(), 50u);             // every 0.02 s
    EXPECT_NEAR(sent.samples[0].y, -1.0, 1e-6);
    EXPECT_NEAR(sent.samples[0].x, 0.0, 1e-9);
    EXPECT_NEAR(sent.samples[1].timestamp - sent.samples[0].timestamp, 0.02, 1e-9);

    sent.samples.clear();
    on.d->setAccelerometerInterval(0.1f);
    for (int i = 0; i < 100; ++i)
        on.d->sensorSample(upright, 3.0 + i * 0.01);
    EXPECT_EQ(sent.samples.size(), 10u);

    // Switched off: nothing more is sent.
    on.d->setAccelerometerEnabled(false);
    sent.samples.clear();
    on.d->sensorSample(upright, 10.0);
    EXPECT_TRUE(sent.samples.empty());
}

TEST(AccelerometerTest, WithoutASensorEnablingSaysSoOnceAndSendsNothing)
{
    test::LogCapture log;
    SentSamples sent;
    EnabledDispatcher on;
    if (on.d->hasSensor()) GTEST_SKIP() << "this machine has an accelerometer";
    SDL_Event added{};
    added.type = SDL_CONTROLLERDEVICEADDED; // a look for sensors again, said no more
    on.d->handleEvent(added);
    size_t lines = 0;
    for (const auto& line : log.lines())
        lines += line.find("no accelerometer") != std::string::npos;
    EXPECT_EQ(lines, 1u);
    EXPECT_TRUE(sent.samples.empty());
}

// Through the engine: a layer's switch turns the device's accelerometer on,
// and a sample reaches the layer's callback through the Director's dispatcher.
class AccelerometerLayerTest : public test::FreshDirectorTest {};

namespace {

class TiltLayer : public Layer {
public:
    std::vector<Acceleration> received;
    void onAcceleration(Acceleration* a, Event*) override { received.push_back(*a); }
};

} // namespace

TEST_F(AccelerometerLayerTest, ALayersSwitchReachesTheDeviceAndItsCallback)
{
    Scene* scene = Scene::create();
    auto* layer = new TiltLayer();
    ASSERT_TRUE(layer->init());
    layer->autorelease();
    scene->addChild(layer);
    director->runWithScene(scene);
    director->mainLoop(0.0f);

    Dispatcher* d = Dispatcher::sharedAccelerometerDispatcher();
    layer->setAccelerometerEnabled(true);
    EXPECT_TRUE(d->isAccelerometerEnabled());
    layer->setAccelerometerInterval(0.05);
    EXPECT_FLOAT_EQ(d->accelerometerInterval(), 0.05f);

    d->setInterfaceOrientation(Dispatcher::kLandscapeRight);
    d->accelerometer(0.5, -0.2, -1.0, 3.0);
    ASSERT_EQ(layer->received.size(), 1u);
    EXPECT_DOUBLE_EQ(layer->received[0].x, 0.2);
    EXPECT_DOUBLE_EQ(layer->received[0].y, 0.5);

    layer->setAccelerometerEnabled(false);
    EXPECT_FALSE(d->isAccelerometerEnabled());
    d->setAccelerometerInterval(0.02f);
    d->setInterfaceOrientation(Dispatcher::kFollowDisplay);
}

TEST(DeviceTest, DensityIsTheDisplaysOrTheDefault)
{
    const int dpi = Device::getDPI();
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) EXPECT_EQ(dpi, 160);
    EXPECT_GT(dpi, 0);
    EXPECT_EQ(Device::getDPI(), dpi);
}
