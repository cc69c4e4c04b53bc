// A test fixture that gives every test a fresh Director with a window of the
// headless context's size, and purges it afterwards without ending the process.
#pragma once

#include <gtest/gtest.h>

#include "support/GLTestContext.h"
#include "tern/2d/Camera.h"
#include "tern/2d/Node.h"
#include "tern/2d/Scene.h"
#include "tern/base/AutoreleasePool.h"
#include "tern/base/Configuration.h"
#include "tern/base/Director.h"
#include "tern/base/EventDispatcher.h"
#include "tern/renderer/GLStateCache.h"

namespace tern::test {

class FreshDirectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Director::setExitHandler([](int) {});
        director = Director::getInstance();
        director->setWinSize(Size(kGLContextWidth, kGLContextHeight));
        director->setProjection(Director::Projection::_3D);
        director->getEventDispatcher()->setEnabled(true);
        Node::resetGlobalOrderOfArrival();
    }

    void TearDown() override
    {
        PoolManager::getInstance()->getCurrentPool()->clear();
        director->end();
        director->mainLoop(0.0f);  // the purge
        Director::setExitHandler(nullptr);
        // The purge drops the configuration; read the driver's capabilities
        // again so later tests see the same GL as before.
        Configuration::getInstance()->gatherGPUInfo();
        GL::invalidateStateCache();
    }

    Director* director = nullptr;
};

} // namespace tern::test
