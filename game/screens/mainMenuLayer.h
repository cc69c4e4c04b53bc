// The main menu: the play buttons (single, challenge, shop, more games), the
// side column (account, social pages, about), the sound switch and the exit
// dialog on the back key, over an attract scene in which a truck drives back
// and forth on a small physics world of its own under drifting clouds.
//
//     screens::goToScene(mainMenuLayer::createScene());
//
// The scene holds mainMenuGround (the scrolling background) at z 2 and the
// menu layer at z 5.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "screens/WindowFit.h"
#include "tern/2d/Layer.h"
#include "tern/math/Mat4.h"
#include "tern/renderer/CustomCommand.h"

class b2Body;
class b2World;
class GLESDebugDraw;
class Truck;
class ZoomButton;

namespace tern {
class EventListenerKeyboard;
class Menu;
class MenuItem;
class MenuItemToggle;
class ParallaxNode;
class Sprite;
} // namespace tern

// Frame time not yet spent on attract-world steps, across all main menus.
extern double menuStepAccumulator;

class mainMenuGround : public tern::Layer {
public:
    static mainMenuGround* create();
};

class mainMenuLayer : public tern::Layer, public screens::WidthFollower {
public:
    // The attract ground: 15 points (metres) before doubling and the shift.
    static constexpr int kGroundPoints = 15;
    static const float kGroundTable[kGroundPoints][2];

    // The screens and overlay that other parts of the game build; the main
    // menu reaches them through these so that it does not depend on them.
    struct Links {
        std::function<tern::Scene*()> garageScene;
        std::function<tern::Scene*()> aboutScene;
        // Makes the account overlay (autoreleased) told to call back this layer.
        std::function<tern::Node*(mainMenuLayer*)> openAccount;
        std::function<void(tern::Node*)> closeAccount;
        std::function<tern::Rect(tern::Node*)> accountBoard;
    };
    static Links& links();

    static tern::Scene* createScene();
    static mainMenuLayer* create();
    ~mainMenuLayer() override;

    bool initWithGround(mainMenuGround* ground);
    void update(float dt) override;
    void draw(tern::Renderer* renderer, const tern::Mat4& transform, uint32_t flags) override;
    using tern::Layer::draw;

    bool onTouchBegan(tern::Touch* touch, tern::Event* event) override;
    void onTouchMoved(tern::Touch* touch, tern::Event* event) override;
    void onTouchEnded(tern::Touch* touch, tern::Event* event) override;
    void onKeyPressed(tern::EventKeyboard::KeyCode code, tern::Event* event) override;
    void onKeyReleased(tern::EventKeyboard::KeyCode code, tern::Event* event) override;
    // Once the screen stands, the pictures of the screens it opens are loaded ahead.
    void onEnterTransitionDidFinish() override;
    void onBackKey();
    // The account overlay closed (enable true) or wants the menus off (false).
    void onAccountClosed(bool enable);

    void onChallenge(tern::Ref* sender);
    void onSingle(tern::Ref* sender);
    void onMoreGames(tern::Ref* sender);
    void onShop(tern::Ref* sender);
    void onAccount(tern::Ref* sender);
    void onFacebook(tern::Ref* sender);
    void onTwitter(tern::Ref* sender);
    void onAbout(tern::Ref* sender);
    void onSoundToggle(tern::Ref* sender);
    void onExitYes(tern::Ref* sender);
    void onExitNo(tern::Ref* sender);

    void recycleClouds(float dt);
    void slideMenu(bool in);

    // What tests and the tour look at.
    Truck* getTruck() const { return truck; }
    b2World* getWorld() const { return world; }
    GLESDebugDraw* getDebugDraw() const { return debugDraw.get(); }
    tern::Menu* getPlayMenu() const { return playMenu; }
    tern::Menu* getSideMenu() const { return sideMenu; }
    tern::Menu* getSoundMenu() const { return soundMenu; }
    tern::MenuItemToggle* getSoundToggle() const { return soundToggle; }
    ZoomButton* getSingleItem() const { return singleItem; }
    ZoomButton* getChallengeItem() const { return challengeItem; }
    ZoomButton* getShopItem() const { return shopItem; }
    ZoomButton* getMoreGamesItem() const { return moreGamesItem; }
    ZoomButton* getSideButton(int i) const { return sideButtons[i]; }
    ZoomButton* getExitYesItem() const { return exitYesItem; }
    ZoomButton* getExitNoItem() const { return exitNoItem; }
    tern::Sprite* getExitNotice() const { return exitNotice; }
    tern::Sprite* getTitle() const { return titleSprite; }
    tern::Sprite* getSky() const { return skyPicture; }
    tern::Sprite* getGroundStrip() const { return groundStrip; }
    // A resized window: the buttons keep to their edges, the title to the
    // centre; the sky and the ground strip are widened to cover the window.
    void followWidth(float from, float to) override;
    tern::Node* getAccountLayer() const { return accountLayer; }
    mainMenuGround* getGround() const { return ground; }
    const std::vector<tern::Sprite*>& getClouds() const { return clouds; }

private:
    void createBackground();
    void createWorld();
    void createTruck();
    void createPlayMenu();
    void createSoundToggle();
    void createSideMenu();
    void createClouds();
    void createExitDialog();
    void stepWorld();
    void drawDebug();
    bool exitDialogShowing() const;
    // A random cloud look: scale and opacity, then a drift to the right edge.
    void styleCloud(tern::Sprite* cloud);
    void driftCloud(tern::Sprite* cloud);

    tern::Menu* soundMenu = nullptr;
    tern::Menu* playMenu = nullptr;
    tern::Menu* sideMenu = nullptr;
    b2World* world = nullptr;
    b2Body* groundBody = nullptr;
    Truck* truck = nullptr;
    ZoomButton* exitYesItem = nullptr;
    ZoomButton* exitNoItem = nullptr;
    tern::Sprite* exitNotice = nullptr;
    ZoomButton* challengeItem = nullptr;
    ZoomButton* singleItem = nullptr;
    ZoomButton* moreGamesItem = nullptr;
    ZoomButton* shopItem = nullptr;
    tern::Sprite* titleSprite = nullptr;
    tern::Node* accountLayer = nullptr;
    mainMenuGround* ground = nullptr;
    tern::Sprite* foreground0 = nullptr;
    tern::Sprite* foreground1 = nullptr;
    tern::Sprite* skyPicture = nullptr;
    tern::Sprite* groundStrip = nullptr;
    std::vector<tern::Sprite*> clouds;
    tern::EventListenerKeyboard* keyListener = nullptr;
    tern::EventListener* touchListener = nullptr;
    tern::Mat4 debugModelView;
    tern::CustomCommand debugDrawCommand;
    std::unique_ptr<GLESDebugDraw> debugDraw;
    tern::MenuItemToggle* soundToggle = nullptr;
    ZoomButton* sideButtons[4] = {};
};
