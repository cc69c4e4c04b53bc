#include "screens/RunScreenExits.h"

#include "gameplay/mainSceneLayer.h"
#include "screens/PurchaseLayer.h"
#include "screens/ScreenSupport.h"
#include "screens/chapterLayer.h"
#include "screens/mainMenuLayer.h"

namespace runexits {

void toMainMenu()
{
    screens::goToScene(mainMenuLayer::createScene());
}

void toChapters()
{
    screens::goToScene(chapterLayer::createScene());
}

void toGarage()
{
    screens::goToScene(PurchaseLayer::createScene());
}

void toLevel()
{
    screens::goToScene(mainSceneLayer::createScene());
}

} // namespace runexits
