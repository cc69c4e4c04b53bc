#include "screens/PurchaseLayer.h"

#include <box2d/box2d.h>

#include <cstdio>
#include <string>

#include "gameplay/BodyNode.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameState.h"
#include "platform/Platform.h"
#include "screens/ScreenSupport.h"
#include "screens/ZoomButton.h"
#include "screens/mainMenuLayer.h"
#include "tern/2d/Scene.h"
#include "tern/2d/Sprite.h"
#include "tern/actions/ActionInterval.h"
#include "tern/actions/CallFunc.h"
#include "tern/actions/MoveBy.h"
#include "tern/base/EventListenerKeyboard.h"
#include "tern/base/EventListenerTouch.h"
#include "tern/base/Touch.h"
#include "tern/menus/Menu.h"
#include "tern/text/Label.h"

namespace {

constexpr float kPointsPerMetre = 64.0f;
constexpr float kSlideSeconds = 0.5f;
constexpr int kFreeCoins = 1000;
constexpr int kTruckItems = 14;
constexpr int kWheelItems = 16;
constexpr int kCoinItems = 6;

std::string number(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

// The truck index a product selects, or -1.
int truckOf(int product)
{
    if (product >= 1 && product <= 10) return product - 1;
    if (product >= 23 && product <= 26) return product - 13;
    return -1;
}

// The wheel-set index a product selects, or -1.
int wheelOf(int product)
{
    if (product >= 11 && product <= 20) return product - 11;
    if (product >= 27 && product <= 30) return product - 17;
    return -1;
}

bool isDamageUpgrade(int product) { return product == 21 || product == 22; }

// "name.png" for the first picture of a series, then "name2.png", "name3.png" ...
std::string seriesPicture(const char* name, int number)
{
    return number == 1 ? std::string(name) + ".png" : std::string(name) + std::to_string(number) + ".png";
}

std::string pictureOf(int tab, int position)
{
    if (tab == PurchaseLayer::kTrucksTab) return seriesPicture("truck", position);
    if (tab == PurchaseLayer::kWheelsTab) {
        if (position == 1) return "vipcard.png";
        if (position == 2) return "vipcard2.png";
        return seriesPicture("wheel", position - 2);
    }
    return "coins" + std::to_string(position) + ".png";
}

} // namespace

const int32_t PurchaseLayer::kCatalogue[30] = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 23, 24, 25, 26,         // trucks 0..13
    21, 22, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 27, 28, 29, 30, // upgrades, wheel sets 0..13
};
const int32_t PurchaseLayer::kCoinAmounts[6] = {1000, 2000, 5000, 10000, 20000, 50000};

tern::Scene* PurchaseLayer::createScene() { return screens::sceneWith(create()); }

PurchaseLayer* PurchaseLayer::create()
{
    auto* layer = new PurchaseLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

PurchaseLayer::~PurchaseLayer()
{
    screens::stopListening(touchListener);
    screens::stopListening(keyListener);
    delete world;
}

int PurchaseLayer::productAt(int tab, int position)
{
    if (tab == kTrucksTab && position >= 1 && position <= kTruckItems) return kCatalogue[position - 1];
    if (tab == kWheelsTab && position >= 1 && position <= kWheelItems) return kCatalogue[kTruckItems + position - 1];
    return 0;
}

PurchaseLayer::ProductState PurchaseLayer::productState(int product)
{
    GameState* state = GameState::getInstance();
    if (!state->isProductOwned(product)) return kForSale;
    const bool inUse = isDamageUpgrade(product) ||
        (truckOf(product) >= 0 && state->selectedTruck == truckOf(product)) ||
        (wheelOf(product) >= 0 && state->selectedWheel == wheelOf(product));
    return inUse ? kSelected : kOwned;
}

tern::Sprite* PurchaseLayer::getItemSprite(int tab, int position) const
{
    if (tab < 0 || tab >= kTabs || position < 1 || position > tabCounts[tab]) return nullptr;
    return tabSprites[tab][position - 1];
}

bool PurchaseLayer::init()
{
    if (!tern::Layer::init()) return false;
    GameManager::getInstance()->playMusic(true);
    adCall(AdCode::CHECK_REWARD_VIDEO);
    carouselY = 0.38f;

    createWorld();

    auto* wall = tern::Sprite::create("background_wall.png");
    if (wall) {
        wall->setPosition(screens::at(0.5f, 0.38f));
        addChild(wall, 0);
    }
    auto* front = tern::Sprite::create("background_shop.png");
    if (front) {
        front->setPosition(screens::at(0.5f, 0.5f));
        addChild(front, 10);
    }

    const int largeFont = GameManager::getInstance()->getLargeFontSize();
    coinButton = ZoomButton::createWithLabel("shop_current.png", number(GameState::getInstance()->getCoins()),
                                             largeFont, [](tern::Ref*) {});
    if (coinButton) {
        tern::Menu* signMenu = screens::menuWith(coinButton, screens::at(0.5f, 0.92f));
        signMenu->setEnabled(false); // the sign only shows the coins
        addChild(signMenu, 20);
        createSignBody();
    }

    buildMenus();
    buildCarousel();

    priceLabel = tern::Label::createWithTTF("", screens::kFont, static_cast<float>(largeFont));
    priceLabel->setTextColor(tern::Color4B(255, 226, 4, 255));
    priceLabel->setPosition(screens::at(0.5f, 0.22f));
    addChild(priceLabel, 100);
    lockSprite = tern::Sprite::create("lock.png");
    if (!lockSprite) lockSprite = tern::Sprite::create(); // keeps the screen whole without its picture
    const tern::Size lockSize = lockSprite->getContentSize();
    lockSprite->setPosition(priceLabel->getPositionX() + 4.0f * lockSize.width,
                            priceLabel->getPositionY() + 3.25f * lockSize.height);
    lockSprite->setScale(0.6f);
    addChild(lockSprite, 100);

    showNext(nullptr);

    if (adCall(AdCode::HAS_REWARD_VIDEO) == 1) {
        freeCoinsButton = ZoomButton::createWithLabel(
            "free_coins.png", "", largeFont, screens::keepingAlive(this, [this](tern::Ref* s) { onFreeCoins(s); }));
        if (freeCoinsButton) {
            const tern::Size size = freeCoinsButton->getContentSize();
            addChild(
                screens::menuWith(freeCoinsButton,
                                  tern::Vec2(screens::winSize().width * 0.01f + 0.6f * size.width, 0.6f * size.height)),
                20);
        }
    }

    schedule(static_cast<tern::ScheduleSelector>(&PurchaseLayer::updateSign));
    adCall(AdCode::HIDE_BANNER);
    touchListener = screens::listenToTouches(this, 9);
    keyListener = screens::listenToKeys(this, 10);
    return true;
}

void PurchaseLayer::buildMenus()
{
    const int largeFont = GameManager::getInstance()->getLargeFontSize();
    const tern::Size win = screens::winSize();

    auto* back = ZoomButton::createWithLabel(screens::localized("garage_menu.png"), "", largeFont,
                                             screens::keepingAlive(this, [this](tern::Ref* s) { onBack(s); }));
    if (back)
        addChild(screens::menuWith(
                     back, tern::Vec2(0.99f * win.width - 0.6f * back->getContentSize().width, 0.05f * win.height)),
                 20);

    auto* left =
        ZoomButton::create("shop_left.png", "", screens::keepingAlive(this, [this](tern::Ref* s) { showPrevious(s); }));
    auto* right =
        ZoomButton::create("shop_right.png", "", screens::keepingAlive(this, [this](tern::Ref* s) { showNext(s); }));
    if (left && right) {
        auto* arrows = tern::Menu::create(left, right, nullptr);
        arrows->alignItemsHorizontallyWithPadding(1.08f * win.height);
        arrows->setPosition(screens::at(0.5f, 0.35f));
        addChild(arrows, 20);
    }

    tern::Vector<tern::MenuItem*> states;
    for (const char* picture : {"garage_buy.png", "garage_choose.png", "garage_selected.png"})
        if (auto* item = ZoomButton::createWithLabel(screens::localized(picture), "", largeFont, [](tern::Ref*) {}))
            states.pushBack(item);
    actionToggle = tern::MenuItemToggle::createWithCallback(
        screens::keepingAlive(this, [this](tern::Ref* s) { onAction(s); }), states);
    addChild(screens::menuWith(actionToggle, screens::at(0.5f, 0.12f)), 20);

    auto* trucks =
        ZoomButton::create("shop_truck.png", "", screens::keepingAlive(this, [this](tern::Ref* s) { onTrucksTab(s); }));
    auto* wheels =
        ZoomButton::create("shop_wheel.png", "", screens::keepingAlive(this, [this](tern::Ref* s) { onWheelsTab(s); }));
    // The coins tab button exists but is never put on screen: the coins tab cannot be opened.
    ZoomButton::create("shop_coins.png", "", [this](tern::Ref* s) { onCoinsTab(s); });
    if (trucks && wheels) {
        auto* tabs = tern::Menu::create(trucks, wheels, nullptr);
        tabs->alignItemsHorizontallyWithPadding(20.0f);
        tabs->setPosition(screens::at(0.5f, 0.75f));
        addChild(tabs, 20);
    }
}

void PurchaseLayer::buildCarousel()
{
    const int counts[kTabs] = {kTruckItems, kWheelItems, kCoinItems};
    const tern::Size win = screens::winSize();
    itemY[kTrucksTab] = carouselY * win.height;
    itemY[kWheelsTab] = carouselY * win.height;
    itemY[kCoinsTab] = 1.1f * carouselY * win.height;
    for (int tab = 0; tab < kTabs; ++tab) {
        tabCounts[tab] = 0;
        for (int position = 1; position <= counts[tab]; ++position) {
            auto* item = tern::Sprite::create(pictureOf(tab, position));
            if (!item) item = tern::Sprite::create(); // a missing picture leaves an empty place, not a gap in the order
            item->setPosition(1.5f * win.width, itemY[tab]);
            addChild(item, 5);
            tabSprites[tab][tabCounts[tab]++] = item;
        }
    }
}

void PurchaseLayer::createWorld()
{
    world = new b2World(b2Vec2(0.0f, -10.0f));
    world->SetAllowSleeping(true);
    world->SetContinuousPhysics(true);

    b2BodyDef groundDef;
    groundDef.position.Set(0.0f, 0.0f);
    groundBody = world->CreateBody(&groundDef);
    b2EdgeShape edge;
    edge.SetTwoSided(b2Vec2(0.0f, 0.0f), b2Vec2(screens::winSize().width / kPointsPerMetre, 0.0f));
    groundBody->CreateFixture(&edge, 0.0f);
}

void PurchaseLayer::createSignBody()
{
    // In the sign menu's coordinates: its origin is where the sign hangs at rest.
    const tern::Vec2 position = coinButton->getPosition();
    const tern::Size size = coinButton->getContentSize();

    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(position.x / kPointsPerMetre, position.y / kPointsPerMetre);
    def.angle = 0.0f;
    def.awake = true;
    def.allowSleep = true;
    def.gravityScale = 1.0f;
    setBodyNode(def, coinButton);
    signBody = world->CreateBody(&def);

    b2PolygonShape box;
    box.SetAsBox(size.width / 128.0f, size.height / 128.0f);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.density = 0.01f;
    fixture.friction = 0.2f;
    fixture.restitution = 0.8f;
    fixture.filter.categoryBits = 1;
    fixture.filter.maskBits = 0xFFFF;
    signBody->CreateFixture(&fixture);

    b2RevoluteJointDef hinge;
    hinge.Initialize(groundBody, signBody,
                     b2Vec2(position.x / kPointsPerMetre, (position.y + 0.5f * size.height) / kPointsPerMetre));
    hinge.enableLimit = false;
    hinge.enableMotor = false;
    world->CreateJoint(&hinge);

    signBody->ApplyLinearImpulse(b2Vec2(0.5f * signBody->GetMass(), 0.0f), signBody->GetWorldCenter(), false);
}

void PurchaseLayer::updateSign(float dt)
{
    if (!world) return;
    world->Step(dt, 8, 1);
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        tern::Node* node = bodyNode(body);
        if (!node) continue;
        const b2Vec2 p = body->GetPosition();
        node->setPosition(p.x * kPointsPerMetre, p.y * kPointsPerMetre);
        node->setRotation(body->GetAngle() * -57.29578f);
    }
}

void PurchaseLayer::slide(tern::Sprite* item, float fromX, float toX, bool last)
{
    const tern::Size win = screens::winSize();
    const float y = item->getPositionY();
    item->stopAllActions();
    item->setPosition(fromX * win.width, y);
    auto* move = tern::MoveTo::create(kSlideSeconds, tern::Vec2(toX * win.width, y));
    if (last)
        item->runAction(tern::Sequence::create(move, tern::CallFunc::create([this] { animating = false; }), nullptr));
    else
        item->runAction(move);
}

void PurchaseLayer::showNext(tern::Ref*)
{
    const int i = shownIndex[currentTab];
    if (i == tabCounts[currentTab] || animating) return;
    animating = true;
    if (i >= 1) slide(tabSprites[currentTab][i - 1], 0.5f, -0.5f, false);
    shownIndex[currentTab] = i + 1;
    slide(tabSprites[currentTab][i], 1.5f, 0.5f, true);
    refreshAction();
}

void PurchaseLayer::showPrevious(tern::Ref*)
{
    const int i = shownIndex[currentTab];
    if (i == 1 || animating) return;
    animating = true;
    if (i >= 2) {
        shownIndex[currentTab] = i - 1;
        slide(tabSprites[currentTab][i - 1], 0.5f, 1.5f, false);
        slide(tabSprites[currentTab][i - 2], -0.5f, 0.5f, true);
    } else {
        animating = false; // nothing on show: nothing moves, nothing would clear the flag
    }
    refreshAction();
}

void PurchaseLayer::resetTab(int tab)
{
    const tern::Size win = screens::winSize();
    for (int k = 0; k < tabCounts[tab]; ++k) {
        tabSprites[tab][k]->stopAllActions();
        tabSprites[tab][k]->setPosition(1.5f * win.width, itemY[tab]);
    }
}

void PurchaseLayer::openTab(int tab)
{
    if (animating) return;
    resetTab(currentTab);
    currentTab = tab;
    shownIndex[tab] = 0;
    showNext(nullptr);
}

void PurchaseLayer::onTrucksTab(tern::Ref*) { openTab(kTrucksTab); }
void PurchaseLayer::onWheelsTab(tern::Ref*) { openTab(kWheelsTab); }
void PurchaseLayer::onCoinsTab(tern::Ref*) {}

void PurchaseLayer::refreshAction()
{
    lockSprite->setVisible(false);
    const int shown = shownIndex[currentTab];
    if (currentTab == kCoinsTab) {
        priceLabel->setString(shown >= 1 && shown <= kCoinItems ? number(kCoinAmounts[shown - 1]) : "");
        return;
    }
    const int product = productAt(currentTab, shown);
    const int price = GameManager::getInstance()->getPrice(product);
    switch (productState(product)) {
    case kSelected:
        actionToggle->setSelectedIndex(kSelected);
        actionToggle->setEnabled(false);
        break;
    case kOwned:
        actionToggle->setSelectedIndex(kOwned);
        actionToggle->setEnabled(true);
        break;
    case kForSale: {
        actionToggle->setSelectedIndex(kForSale);
        const bool affordable = GameState::getInstance()->getCoins() >= price;
        lockSprite->setVisible(!affordable);
        actionToggle->setEnabled(affordable);
        break;
    }
    }
    priceLabel->setString(price > 0 ? number(price) : "");
}

void PurchaseLayer::setCoinCaption()
{
    if (coinButton && coinButton->getCaptionLabel())
        coinButton->getCaptionLabel()->setString(number(GameState::getInstance()->getCoins()));
}

void PurchaseLayer::onAction(tern::Ref*)
{
    const int product = productAt(currentTab, shownIndex[currentTab]);
    if (currentTab == kCoinsTab || product == 0) return;
    GameState* state = GameState::getInstance();
    switch (productState(product)) {
    case kOwned:
        if (truckOf(product) >= 0 || wheelOf(product) >= 0) GameManager::getInstance()->selectProduct(product);
        break;
    case kForSale:
        if (state->spendCoins(GameManager::getInstance()->getPrice(product)) >= 0) state->setProductOwned(product);
        break;
    case kSelected:
        break;
    }
    refreshAction();
    setCoinCaption();
}

void PurchaseLayer::onFreeCoins(tern::Ref* sender)
{
    adCall(AdCode::SHOW_REWARD_VIDEO);
    if (auto* button = dynamic_cast<tern::Node*>(sender)) button->setVisible(false);
    GameState::getInstance()->addCoins(kFreeCoins, true);
    setCoinCaption();
}

void PurchaseLayer::onBack(tern::Ref*) { screens::goToScene(mainMenuLayer::createScene()); }

bool PurchaseLayer::onTouchBegan(tern::Touch* touch, tern::Event*)
{
    if (trackedTouch == -1) {
        const tern::Vec2 where = touch->getLocation();
        touchStartX = where.x;
        touchStartY = where.y;
        trackedTouch = touch->getId();
    }
    return true;
}

void PurchaseLayer::onTouchMoved(tern::Touch*, tern::Event*) {}

void PurchaseLayer::onTouchCancelled(tern::Touch* touch, tern::Event*)
{
    // A cancelled swipe moves nothing, but must not keep later touches from being followed.
    if (touch->getId() == trackedTouch) trackedTouch = -1;
}

void PurchaseLayer::onTouchEnded(tern::Touch* touch, tern::Event*)
{
    if (touch->getId() != trackedTouch) return;
    const float d = touch->getLocation().x - touchStartX;
    const float quarter = 0.25f * screens::winSize().width;
    if (d > quarter)
        showPrevious(nullptr);
    else if (-d > quarter)
        showNext(nullptr);
    trackedTouch = -1;
}

void PurchaseLayer::onKeyPressed(tern::EventKeyboard::KeyCode, tern::Event*) {}

void PurchaseLayer::onKeyReleased(tern::EventKeyboard::KeyCode code, tern::Event*)
{
    if (screens::isBackKey(code)) onBack(nullptr);
}
