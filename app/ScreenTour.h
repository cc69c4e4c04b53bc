// The screen tour: plays the game's way in headless, as a player would, and
// keeps a picture of each screen on the way.
//
//     // the Director has its GL view (1080 x 720 design) and the resources on its search paths
//     int status = runScreenTour("shots/");
//
// From the splash (started here when nothing runs yet) it goes to the main
// menu, single play, chapter 1, level 1 and button steering, pauses and
// resumes the level, then drives level 1 with the scripted plan on the on-screen pedals (the level started
// again at once after its picture: the plan was recorded on a level driven
// from its third frame, and the fade has let this one stand for half a
// second; rand is seeded with 1 for the same scenery), prints the run's
// result (time value, stars, coins), opens the garage and saves a PNG of every screen it passed
// into screenshotDir. In challenge mode it takes the challenge button
// instead, so level 1 races the backend's ghost, and it waits (at most 10 s)
// for the run's upload after a pass. Answers 0 when level 1 was passed, 1
// when the run failed, 2 when a screen could not be reached.
#pragma once

#include <string>

// With resizeWidth and resizeHeight (pixels) the window is also resized to
// that size on the main menu and in the level, each shot again (as
// "02b_main_menu_resized" and "06b_level_resized") and then set back.
int runScreenTour(const std::string& screenshotDir, bool challenge = false, int resizeWidth = 0, int resizeHeight = 0);
