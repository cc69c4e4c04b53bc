/*
 * Fills the main menu's links with functions that build the garage, about and account screens or
 * act on the open account overlay, then installs the ad notice.
 */
#include "screens/ScreenLinks.h"

#include "screens/AboutLayer.h"
#include "screens/AccountLayer.h"
#include "screens/PurchaseLayer.h"
#include "screens/adTimeLayer.h"
#include "screens/mainMenuLayer.h"

void linkMenuScreens()
{
    mainMenuLayer::Links& links = mainMenuLayer::links();
    links.garageScene = [] { return PurchaseLayer::createScene(); };
    links.aboutScene = [] { return AboutLayer::createScene(); };
    links.openAccount = [](mainMenuLayer* menu) -> tern::Node* {
        AccountLayer* account = AccountLayer::create();
        if (account) account->mainLayer = menu;
        return account;
    };
    // The overlay comes as a plain Node; null or another kind of node is ignored here, and gives a
    // default rectangle below.
    links.closeAccount = [](tern::Node* overlay) {
        if (auto* account = dynamic_cast<AccountLayer*>(overlay)) account->close();
    };
    links.accountBoard = [](tern::Node* overlay) {
        auto* account = dynamic_cast<AccountLayer*>(overlay);
        return account ? account->getBoardRect() : tern::Rect();
    };
    adTimeLayer::install();
}
