// Applying the buffered contacts of the last world step at the frame's safe
// point: chassis damage and the crash, wheel hit sounds, pits and pick-ups.
#include <algorithm>
#include <cmath>
#include <vector>

#include "gameplay/BodyNode.h"
#include "gameplay/Box2DSprite.h"
#include "gameplay/ContactListener.h"
#include "gameplay/GameParticles.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameState.h"
#include "gameplay/Truck.h"
#include "gameplay/mainSceneHud.h"
#include "gameplay/mainSceneLayer.h"
#include "gameplay/GameSound.h"
#include "tern/actions/ActionInterval.h"
#include "tern/actions/CallFunc.h"
#include "tern/base/Log.h"

namespace {

constexpr float kWheelHitImpulse = 56.0f;

bool isPickupTag(int tag) { return tag == mainSceneLayer::TAG_PICKUP || tag == mainSceneLayer::TAG_PICKUP_BIG; }

// Relies on the three truck tags being consecutive, 1 to 3; a new tag must not be placed between
// them.
bool isTruckTag(int tag) { return tag >= mainSceneLayer::TAG_CHASSIS && tag <= mainSceneLayer::TAG_FRONT_WHEEL; }

} // namespace

// Runs before the next step, outside Box2D's callbacks, where the world is unlocked and bodies may
// be destroyed. The records hold raw fixture pointers, so nothing may destroy a body between the
// step and this scan without clearing the buffer, as revive does.
void mainSceneLayer::processContacts()
{
    if (!contactListener) return;
    // Once the run is over, contacts are dropped: no more damage, sounds or coins.
    if (runOver) {
        contactListener->count = 0;
        return;
    }
    // Every pick-up the step reports is collected: a sensor reports its
    // contact only once, so a dropped record would leave the coin for good.
    std::vector<b2Body*>& pickups = pickupScratch;
    pickups.clear();
    auto isGround = [this](const b2Body* body) {
        return body == groundBody || body == terrainBody || body == moduleBody;
    };
    const int now = GameManager::getInstance()->getTime();
    for (int i = 0; i < contactListener->count; ++i) {
        const ContactRecord& record = contactListener->entries[i];
        b2Body* bodyA = record.fixtureA->GetBody();
        b2Body* bodyB = record.fixtureB->GetBody();
        tern::Node* nodeA = bodyNode(bodyA);
        tern::Node* nodeB = bodyNode(bodyB);
        // Either fixture of a contact may be the ground, so both sides are tested, here and for
        // the pick-ups below.
        if (isGround(bodyA) && nodeB) applyGroundContact(nodeB, record.impulse, now);
        if (isGround(bodyB) && nodeA) applyGroundContact(nodeA, record.impulse, now);
        if (!nodeA || !nodeB) continue;
        const bool crashed = !truck || truck->isCrashed();
        if (isTruckTag(nodeA->getTag()) && isPickupTag(nodeB->getTag()) && !crashed) pickups.push_back(bodyB);
        if (isTruckTag(nodeB->getTag()) && isPickupTag(nodeA->getTag()) && !crashed) pickups.push_back(bodyA);
    }
    // Bodies are destroyed only after the scan: later records may name them.
    std::sort(pickups.begin(), pickups.end());
    pickups.erase(std::unique(pickups.begin(), pickups.end()), pickups.end());
    for (b2Body* body : pickups)
        collectPickup(body);
    contactListener->count = 0;
}

void mainSceneLayer::applyGroundContact(tern::Node* node, float impulse, int now)
{
    switch (node->getTag()) {
    case TAG_CHASSIS:
        addDamage(impulse);
        playHitSound();
        // Damage keeps adding up during the grace time after a revive; only the crash is held
        // back, so the first chassis hit afterwards can trigger it. This only sets a request:
        // checkRunEnd acts once isCrashed turns true.
        if (truck && !truck->crashRequested && !truck->isCrashed() && !runOver &&
            damage >= GameManager::getInstance()->getCrashLimit() && graceTicks <= 0)
            truck->crashRequested = true;
        break;
    case TAG_REAR_WHEEL:
    case TAG_FRONT_WHEEL: {
        // Each wheel has its own last time, so one wheel's hit does not mute the other's.
        int32_t& lastHit = node->getTag() == TAG_REAR_WHEEL ? lastRearHitTime : lastFrontHitTime;
        if (impulse > kWheelHitImpulse && now > lastHit + 1) {
            GameSound::playEffect("audio/hit.mp3");
            lastHit = now;
        }
        // With a terrain scale of 2, a wheel touching ground while its centre is below y = 500
        // counts as in a pit.
        if (node->getPositionY() < terrainScale.y * 250.0f) fallIntoPit();
        break;
    }
    default:
        break;
    }
}

void mainSceneLayer::addDamage(float impulse)
{
    const float mass = truck ? truck->getMass() : 1.0f;
    // Adds 12 points per unit of impulse over mass: impulse 10, mass 4 and damage 20 give 50. The
    // cast truncates, so a touch worth less than one point adds nothing.
    damage = int(std::fmaf(impulse / mass, 12.0f, float(damage)));
    tern::log("impulse:%f, truckdamage:%d", impulse, damage);
}

void mainSceneLayer::playHitSound()
{
    const int now = GameManager::getInstance()->getTime();
    // At least two units of getTime between sounds: after one at 10, the next can play at 12.
    if (now > lastDropSoundTime + 1) {
        GameSound::playEffect("audio/drop.mp3");
        lastDropSoundTime = now;
    }
}

// runOver is set at once, so the other wheel landing in the same pit does not queue a second
// finishRun. Reason 0 keeps finishRun from offering a revive.
void mainSceneLayer::fallIntoPit()
{
    if (runOver) return;
    GameManager* game = GameManager::getInstance();
    game->result = 1;
    game->failReason = 0;
    runOver = true;
    runAction(tern::Sequence::create(tern::DelayTime::create(2.0f), tern::CallFunc::create([this] { finishRun(); }),
                                     nullptr));
}

void mainSceneLayer::collectPickup(b2Body* body)
{
    auto* sprite = static_cast<Box2DSprite*>(bodyNode(body));
    if (!sprite || !isPickupTag(sprite->getTag())) return;
    // The sprite was fetched beforehand because the body is gone after this line. The sprite
    // itself must last until the end, since its position and tag are still read.
    world->DestroyBody(body);
    GameSound::playEffect("audio/star.mp3");
    showSparkle(sprite->getPosition());
    const int amount = sprite->getTag() == TAG_PICKUP_BIG ? 5 : 2;
    GameState::getInstance()->addCoins(amount, false);
    GameManager::getInstance()->runCoins += amount;
    if (hud) {
        const tern::Vec2 at = sprite->getPosition() * getScale() + getPosition();
        hud->showCoinPopup(amount, at.x, at.y);
    }
    // The sprite must not keep a pointer to the destroyed body while it is being removed.
    sprite->body = nullptr;
    removeChild(sprite, true);
}

void mainSceneLayer::showSparkle(const tern::Vec2& at)
{
    if (flower) {
        flower->resetSystem();
    } else {
        flower = particleFlower::create(15);
        if (!flower) return;
        addChild(flower, -10);
    }
    // Set for a new and a reused system alike, so a reset sparkle moves to the latest pick-up.
    flower->setPosition(at);
}
