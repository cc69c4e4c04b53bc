// Connects the screens that the main menu opens without knowing them (the
// garage, the about screen and the account overlay) and the notice that
// GameManager puts up before an interstitial. Called once at start, before
// the first main menu is built.
//
//     linkMenuScreens();
//     screens::goToScene(splashLayer::createScene());
#pragma once

void linkMenuScreens();
