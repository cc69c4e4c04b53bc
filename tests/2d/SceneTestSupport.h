// Shared helpers of the scene-graph tests: a fixture that gives every test a
// fresh Director (purged afterwards through a test exit handler), and a node
// kind that records its lifecycle calls and draws into a shared log.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tern/2d/Camera.h"
#include "tern/2d/Node.h"
#include "tern/2d/Scene.h"
#include "tern/base/AutoreleasePool.h"
#include "tern/base/Configuration.h"
#include "tern/base/Director.h"
#include "tern/base/EventDispatcher.h"
#include "tern/platform/GLView.h"

namespace tern::test {

// A fresh Director per test with a window of winSize points; TearDown
// drains the pool and purges the Director without ending the process.
class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        exitStatuses().clear();
        Director::setExitHandler([](int status) { exitStatuses().push_back(status); });
        director = Director::getInstance();
        director->setWinSize(winSize);
        director->setProjection(Director::Projection::_3D);
        director->getEventDispatcher()->setEnabled(true);
        Node::resetGlobalOrderOfArrival();
    }

    void TearDown() override
    {
        PoolManager::getInstance()->getCurrentPool()->clear();
        purge();
        Director::setExitHandler(nullptr);
        // The purge destroyed the Configuration with the GL capabilities that
        // the test main gathered; gather them again for the tests that follow.
        Configuration::getInstance()->gatherGPUInfo();
    }

    // Ends the current Director now (the next main-loop pass purges it).
    static void purge()
    {
        Director* d = Director::getInstance();
        d->end();
        d->mainLoop(0.0f);
    }

    static std::vector<int>& exitStatuses()
    {
        static std::vector<int> statuses;
        return statuses;
    }

    Director* director = nullptr;
    // The window in points; set it in a derived fixture's constructor.
    Size winSize{1080, 720};
};

// A scene that appends "<label>:<call>" to a log for each lifecycle call, with
// "<frame> " in front when it is given a frame counter.
class LoggedScene : public Scene {
public:
    static LoggedScene* make(std::vector<std::string>* log, const std::string& label, bool transition = false,
                             const int* frame = nullptr)
    {
        auto* scene = new LoggedScene();
        scene->init();
        scene->_log = log;
        scene->_label = label;
        scene->_frame = frame;
        scene->_isTransitionScene = transition;
        scene->autorelease();
        return scene;
    }
    void onEnter() override { record("enter"), Scene::onEnter(); }
    void onEnterTransitionDidFinish() override { record("enterDone"), Scene::onEnterTransitionDidFinish(); }
    void onExitTransitionDidStart() override { record("exitStart"), Scene::onExitTransitionDidStart(); }
    void onExit() override { record("exit"), Scene::onExit(); }
    void cleanup() override { record("cleanup"), Scene::cleanup(); }

private:
    void record(const char* what)
    {
        std::string line = _label + ":" + what;
        _log->push_back(_frame ? std::to_string(*_frame) + " " + line : line);
    }
    std::vector<std::string>* _log = nullptr;
    const int* _frame = nullptr;
    std::string _label;
};

// A node that appends "<name>:<call>" to a log for each lifecycle call and
// "<name>" for each draw.
class Probe : public Node {
public:
    static Probe* make(std::vector<std::string>* log, const std::string& label, int z = 0)
    {
        auto* probe = new Probe();
        probe->_log = log;
        probe->_label = label;
        probe->setLocalZOrder(z);
        probe->autorelease();
        return probe;
    }

    void onEnter() override
    {
        record("enter");
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        record("enterDone");
        Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override
    {
        record("exitStart");
        Node::onExitTransitionDidStart();
    }
    void onExit() override
    {
        record("exit");
        Node::onExit();
    }
    void cleanup() override
    {
        record("cleanup");
        Node::cleanup();
    }
    void draw(Renderer*, const Mat4& transform, uint32_t) override
    {
        lastDrawTransform = transform;
        if (_log) _log->push_back(_label);
        if (onDraw) onDraw();
    }

    Mat4 lastDrawTransform;
    std::function<void()> onDraw;

private:
    void record(const char* what)
    {
        if (_log) _log->push_back(_label + ":" + what);
    }

    std::vector<std::string>* _log = nullptr;
    std::string _label;
};

// A GL view over the test's headless context: the Director draws into it,
// nothing is shown; end() records that it ran when given where to.
class HeadlessView : public GLView {
public:
    HeadlessView() = default;
    explicit HeadlessView(bool* ended) : _ended(ended) {}
    void end() override
    {
        if (_ended) *_ended = true;
        release();
    }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override { ++swaps; }
    void setIMEKeyboardState(bool) override {}
    int swaps = 0;

private:
    bool* _ended = nullptr;
};

} // namespace tern::test
