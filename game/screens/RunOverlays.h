// The screens that the HUD opens over a run: pause (mode 1 with the ghost
// panel, mode 0 after a revive), the revive and reward offers and the result.
#pragma once

#include "gameplay/mainSceneHud.h"

HudOverlayFactories runOverlayFactories();
