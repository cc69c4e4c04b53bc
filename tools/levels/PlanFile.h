// Plans of the scripted driver as the plan files in game/levels/plans/ keep
// them: one step a line, 'frame pedal [spin]' (pedal A, N or B; spin auto, up,
// down or -), or 'frame H spin speed' for a held speed; '#' starts a comment.
#pragma once

#include <string>

#include "LevelRunner.h"

namespace levelrun {

Plan readPlan(const std::string& path);
char pedalLetter(Pedal pedal);
const char* spinWord(Spin spin);
Spin spinOf(const std::string& word);

} // namespace levelrun
