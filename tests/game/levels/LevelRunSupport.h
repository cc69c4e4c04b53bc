// The level tests' fixture for whole runs of a level class: the level scene
// fixture's headless Director with the level tools' runner (tools/levels).
#pragma once

#include "LevelRunner.h"
#include "game/support/LevelSceneFixture.h"

namespace levelscene {

using namespace levelrun;

class LevelRunTest : public LevelSceneTest, public LevelRunner {};

} // namespace levelscene
