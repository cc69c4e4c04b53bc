// PurchaseLayer: the garage. A carousel shows one truck or wheel set at a time
// (the wheel tab also sells the two damage upgrades); arrows and swipes move
// through it, and one button buys, chooses or reads selected. The coins hang
// on a sign that swings in a small physics world of its own.
//
//     screens::goToScene(PurchaseLayer::createScene());
//
// Prices come from GameManager; coins, owned products and the selection are
// GameState's and saved by it.
#pragma once

#include <cstdint>

#include "tern/2d/Layer.h"

class b2Body;
class b2World;
class ZoomButton;
namespace tern {
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class Label;
class MenuItemToggle;
class Scene;
class Sprite;
} // namespace tern

class PurchaseLayer : public tern::Layer {
public:
    static constexpr int kTabs = 3;
    static constexpr int kMaxItems = 64;
    enum Tab { kTrucksTab = 0, kWheelsTab = 1, kCoinsTab = 2 };
    // The products of the trucks tab (14) then of the wheels tab (16), in carousel order.
    static const int32_t kCatalogue[30];
    static const int32_t kCoinAmounts[6];
    // What the action button reads for a product (its toggle index).
    enum ProductState { kForSale = 0, kOwned = 1, kSelected = 2 };

    static tern::Scene* createScene();
    static PurchaseLayer* create();

    PurchaseLayer() = default;
    ~PurchaseLayer() override;

    bool init() override;

    void showNext(tern::Ref* sender);
    void showPrevious(tern::Ref* sender);
    void onAction(tern::Ref* sender);
    void onTrucksTab(tern::Ref* sender);
    void onWheelsTab(tern::Ref* sender);
    void onCoinsTab(tern::Ref* sender);
    void onFreeCoins(tern::Ref* sender);
    void onBack(tern::Ref* sender);
    void refreshAction();
    void updateSign(float dt);

    bool onTouchBegan(tern::Touch* touch, tern::Event* event) override;
    void onTouchMoved(tern::Touch* touch, tern::Event* event) override;
    void onTouchEnded(tern::Touch* touch, tern::Event* event) override;
    void onTouchCancelled(tern::Touch* touch, tern::Event* event) override;
    void onKeyPressed(tern::EventKeyboard::KeyCode code, tern::Event* event) override;
    void onKeyReleased(tern::EventKeyboard::KeyCode code, tern::Event* event) override;

    // The product at a 1-based carousel position of the trucks or wheels tab; 0 otherwise.
    static int productAt(int tab, int position);
    static ProductState productState(int product);

    // Read by tests and the tour.
    int getCurrentTab() const { return currentTab; }
    int getShownIndex(int tab) const { return shownIndex[tab]; }
    int getShownProduct() const { return productAt(currentTab, shownIndex[currentTab]); }
    bool isAnimating() const { return animating; }
    tern::MenuItemToggle* getActionToggle() const { return actionToggle; }
    tern::Label* getPriceLabel() const { return priceLabel; }
    tern::Sprite* getLockSprite() const { return lockSprite; }
    ZoomButton* getCoinButton() const { return coinButton; }
    ZoomButton* getFreeCoinsButton() const { return freeCoinsButton; }
    tern::Sprite* getItemSprite(int tab, int position) const;
    b2Body* getSignBody() const { return signBody; }

private:
    void createWorld();
    void createSignBody();
    void buildMenus();
    void buildCarousel();
    void setCoinCaption();
    void resetTab(int tab);
    void openTab(int tab);
    // Moves the picture from one x (in window widths) to another over 0.5 s.
    void slide(tern::Sprite* item, float fromX, float toX, bool last);

    int currentTab = kTrucksTab;
    tern::Sprite* tabSprites[kTabs][kMaxItems] = {};
    int tabCounts[kTabs] = {};
    int shownIndex[kTabs] = {};
    tern::MenuItemToggle* actionToggle = nullptr;
    b2World* world = nullptr;
    b2Body* groundBody = nullptr;
    b2Body* signBody = nullptr;
    ZoomButton* coinButton = nullptr;
    ZoomButton* freeCoinsButton = nullptr;
    tern::Label* priceLabel = nullptr;
    tern::Sprite* lockSprite = nullptr;
    float carouselY = 0.38f;
    float itemY[kTabs] = {};
    bool animating = false;
    float touchStartX = 0.0f;
    float touchStartY = 0.0f;
    int trackedTouch = -1;
    tern::EventListenerTouchOneByOne* touchListener = nullptr;
    tern::EventListenerKeyboard* keyListener = nullptr;
};
