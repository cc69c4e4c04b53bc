#include "screens/RunScreenExits.h"

#include "gameplay/mainSceneLayer.h"
#include "screens/ScreenSupport.h"
#include "screens/chapterLayer.h"
#include "screens/mainMenuLayer.h"

namespace runexits {

void toMainMenu() { screens::goToScene(mainMenuLayer::createScene()); }

void toChapters() { screens::goToScene(chapterLayer::createScene()); }

void toGarage()
{
    // The garage is reached the way the main menu reaches it.
    if (const auto& garage = mainMenuLayer::links().garageScene) screens::goToScene(garage());
}

void toLevel() { screens::goToScene(mainSceneLayer::createScene()); }

} // namespace runexits
