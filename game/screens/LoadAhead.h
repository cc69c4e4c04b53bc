// Loading ahead: the pictures of the screen a player is likely to open next
// are decoded on the texture cache's loader thread while the current screen
// shows, so that the next screen's first frame only draws.
//
//     screens::loadAhead(screens::mainMenuPictures());   // while the splash shows
//
// Pictures go in two chains of one request each: a chain asks for its next
// picture when the previous one has arrived, so the main thread uploads at
// most two pictures in a frame and the screen on show keeps its pace. A
// picture already cached is skipped; a screen that opens before its pictures
// have arrived decodes the rest itself, as it always could.
#pragma once

#include <string>
#include <vector>

namespace screens {

// The callback key of the load-ahead requests (TextureCache::unbindImageAsync).
constexpr const char* kLoadAheadKey = "screens.loadAhead";

// Requests the pictures (names as the screens pass them to Sprite::create)
// through TextureCache::addImageAsync of the Director's cache.
void loadAhead(const std::vector<std::string>& pictures);

// What each screen shows at once (sprite sheets by their pictures).
std::vector<std::string> mainMenuPictures();
std::vector<std::string> chapterPictures();
std::vector<std::string> levelSelectionPictures();
std::vector<std::string> steeringChoicePictures();
// The level scene: ground, truck, pick-ups, effects and the HUD.
std::vector<std::string> levelPictures();

} // namespace screens
