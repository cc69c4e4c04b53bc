// A test fixture that gives every test a fresh Director with a window of the
// headless context's size, and purges it afterwards without ending the process.
#pragma once

#include <gtest/gtest.h>

#include "SceneTestSupport.h"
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

// DirectorTest on a window the size of the GL test context, leaving the GL
// state cache forgotten after the purge.
class FreshDirectorTest : public DirectorTest {
protected:
    FreshDirectorTest() { winSize = Size(kGLContextWidth, kGLContextHeight); }

    void TearDown() override
    {
        DirectorTest::TearDown();
        GL::invalidateStateCache();
    }
};

} // namespace tern::test
