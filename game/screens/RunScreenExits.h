// Where the screens over a run (pause, revive, reward, result) lead: each
// replaces the running scene through the screens' 0.5 s fade.
//
//     runexits::toLevel();      // a new run of GameManager's current level
//     runexits::toMainMenu();
#pragma once

namespace runexits {

void toMainMenu();
void toChapters();
// The garage, through the main menu's link to it (nothing without one).
void toGarage();
// A new level scene for GameManager::level.
void toLevel();

} // namespace runexits
