/*
 * Builds and runs the player's truck, and makes its ghost from the same pictures. init loads the
 * pictures first, because the wheel radius comes from the wheel sprite, then builds bodies and
 * joints, then adds the smoke. The rear joint doubles as the life flag: while it exists update
 * watches for a crash, and once it is gone update clears the smoke. Truck2 takes the picture step
 * alone, so its body and joint pointers stay null.
 */
#include "gameplay/Truck.h"

#include <box2d/box2d.h>

#include "gameplay/BodyNode.h"
#include "gameplay/GameSound.h"
#include "gameplay/GameState.h"
#include "gameplay/TruckEffects.h"
#include "gameplay/TruckShapes.h"
#include "gameplay/WheelSpring.h"
#include "tern/actions/ActionInstant.h"
#include "tern/actions/ActionInterval.h"
#include "tern/actions/CallFunc.h"
#include "tern/actions/TintTo.h"

namespace {

// The exhaust's height on each truck picture.
constexpr float kSmokeHeight[Truck::kTypes] = {92, 90, 86, 84, 92, 94, 88, 92, 92, 90, 90, 90, 90, 98};

// The definition keeps a pointer to the shape, which must therefore live until CreateFixture has
// copied it.
void setTruckFixture(b2FixtureDef& def, const b2Shape* shape, float density)
{
    def.shape = shape;
    def.density = density;
    def.friction = 1.0f;
    def.restitution = 0.1f;
    def.isSensor = false;
    def.filter.categoryBits = 0x0002; // truck parts never touch one another
    // The mask is 0x0002 inverted, so two fixtures made here refuse each other. Group 0 leaves the
    // decision to category and mask.
    def.filter.maskBits = 0xFFFD;
    def.filter.groupIndex = 0;
}

int validOrZero(int index, int count) { return index >= 0 && index < count ? index : 0; }

} // namespace

std::string Truck::truckImage(int type)
{
    type = validOrZero(type, kTypes);
    return type == 0 ? "truck.png" : "truck" + std::to_string(type + 1) + ".png";
}

std::string Truck::wheelImage(int wheelSet)
{
    wheelSet = validOrZero(wheelSet, kWheelSets);
    return wheelSet == 0 ? "wheel.png" : "wheel" + std::to_string(wheelSet + 1) + ".png";
}

Truck* Truck::create(b2World* world, float x, float y)
{
    auto* truck = new Truck();
    if (!truck->init(world, x, y)) {
        delete truck;
        return nullptr;
    }
    truck->autorelease();
    return truck;
}

Truck::~Truck()
{
    // Answers the retain in initPictures; the pointers are null when that step failed.
    if (rearWheel) rearWheel->release();
    if (frontWheel) frontWheel->release();
}

bool Truck::initPictures(b2World* world, int type, int wheelSet)
{
    // Corrected before it is stored, since buildBodies later picks the chassis outline by
    // truckType.
    truckType = validOrZero(type, kTypes);
    if (!initWithFile(truckImage(truckType))) return false;
    this->world = world;
    springFrequency = 4.0f;
    springDamping = 0.7f;
    dirt = nullptr;
    smoke = nullptr;
    rearWheel = Box2DSprite::create(wheelImage(wheelSet));
    frontWheel = Box2DSprite::create(wheelImage(wheelSet));
    if (!rearWheel || !frontWheel) {
        // Nothing has been retained yet, so both pointers are cleared to keep the destructor from
        // releasing them.
        rearWheel = frontWheel = nullptr;
        return false;
    }
    // The wheels are not children of the truck, so it holds its own reference to keep these
    // pointers valid whatever the layer does.
    rearWheel->retain();
    frontWheel->retain();
    rearLight = tern::Sprite::create("rearlight.png");
    if (rearLight) {
        rearLight->setPosition(0, 80);
        rearLight->setVisible(false);
        addChild(rearLight);
    }
    return true;
}

bool Truck::init(b2World* world, float x, float y)
{
    const GameState* state = GameState::getInstance();
    if (!world || !initPictures(world, state->selectedTruck, state->selectedWheel)) return false;
    buildBodies(x, y);

    const int selected = state->selectedTruck;
    const tern::Vec2 smokeAt(0, selected >= 0 && selected < kTypes ? kSmokeHeight[selected] : 0);
    smoke = resetOrAddTailSmoke(this, smoke, smokeAt);
    return true;
}

void Truck::buildBodies(float x, float y)
{
    // The order matters: the wheels are placed relative to the chassis body, and the joints need
    // both of their bodies.
    b2BodyDef chassisDef;
    chassisDef.type = b2_dynamicBody;
    chassisDef.position.Set(x / kPixelsPerMetre, y / kPixelsPerMetre);
    setBodyNode(chassisDef, this);
    body = world->CreateBody(&chassisDef);
    for (int i = 0; i < 3; ++i) {
        const TruckPolygon& outline = truckChassis(productOfTruck(truckType))[i];
        b2PolygonShape shape;
        shape.Set(outline.vertices, outline.count);
        b2FixtureDef fixture;
        setTruckFixture(fixture, &shape, 1.0f);
        body->CreateFixture(&fixture);
    }

    // The rear picture sets the radius of both wheels: half its width, converted from pixels to
    // metres.
    const float radius = rearWheel->getContentSize().width / 2 / kPixelsPerMetre;
    auto makeWheel = [&](Box2DSprite* sprite, float side) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        // Side -1 puts the rear wheel 1.25 m to the left of the chassis origin, side 1 the front
        // wheel as far to the right, both 0.5 m below it.
        def.position = body->GetWorldPoint(b2Vec2(side * kWheelX, kWheelY));
        setBodyNode(def, sprite);
        b2Body* wheel = world->CreateBody(&def);
        // Lets the sprite find its body; destroyBodies must clear this pointer again.
        sprite->body = wheel;
        b2CircleShape circle;
        circle.m_radius = radius;
        b2FixtureDef fixture;
        setTruckFixture(fixture, &circle, 4.0f);
        wheel->CreateFixture(&fixture);
        return wheel;
    };
    rearWheelBody = makeWheel(rearWheel, -1.0f);
    frontWheelBody = makeWheel(frontWheel, 1.0f);

    auto makeJoint = [&](b2Body* wheel) {
        b2WheelJointDef def;
        // The anchor is the wheel's centre, so the wheel turns about its own axle. The vertical
        // axis is the line along which the spring lets it travel.
        def.Initialize(body, wheel, wheel->GetPosition(), b2Vec2(0.0f, 1.0f));
        def.enableMotor = true;
        def.maxMotorTorque = 1000.0f;
        // An enabled motor at speed 0 brakes the wheel, with up to 1000 N·m, until setMotorSpeed
        // gives it a speed.
        def.motorSpeed = 0.0f;
        def.collideConnected = false;
        auto* joint = static_cast<b2WheelJoint*>(world->CreateJoint(&def));
        applyWheelSpring(joint, springFrequency, springDamping);
        return joint;
    };
    rearJoint = makeJoint(rearWheelBody);
    frontJoint = makeJoint(frontWheelBody);
}

void Truck::setMotorSpeed(float speed)
{
    // After a crash both joints are null and the call does nothing.
    if (rearJoint) rearJoint->SetMotorSpeed(speed);
    if (frontJoint) frontJoint->SetMotorSpeed(speed);
}

void Truck::updateSprings()
{
    // Reads both spring fields afresh, so a change to them reaches the joints here.
    applyWheelSpring(rearJoint, springFrequency, springDamping);
    applyWheelSpring(frontJoint, springFrequency, springDamping);
}

void Truck::stop()
{
    // Angular velocity is left alone, so a turning wheel keeps its spin.
    for (b2Body* part : {body, rearWheelBody, frontWheelBody})
        if (part && part->GetType() != b2_staticBody) part->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
}

void Truck::destroyBodies()
{
    if (!world) return;
    // Joints go before bodies: DestroyBody would destroy the attached joints itself and leave
    // these pointers dangling. Pointers are cleared on the way, so a second call finds nothing to
    // destroy.
    if (rearJoint) world->DestroyJoint(rearJoint), rearJoint = nullptr;
    if (frontJoint) world->DestroyJoint(frontJoint), frontJoint = nullptr;
    for (b2Body** part : {&rearWheelBody, &frontWheelBody, &body})
        if (*part) world->DestroyBody(*part), *part = nullptr;
    if (rearWheel) rearWheel->body = nullptr;
    if (frontWheel) frontWheel->body = nullptr;
}

// Also true before buildBodies and after destroyBodies, when there is no rear joint either.
bool Truck::isCrashed() const { return rearJoint == nullptr; }

float Truck::getMass() const
{
    float mass = 0.0f;
    for (const b2Body* part : {body, rearWheelBody, frontWheelBody})
        if (part) mass += part->GetMass();
    return mass;
}

void Truck::update(float)
{
    if (rearJoint) {
        // Box2D forbids destroying a joint during a world step. crashRequested lets a crash wait
        // for this call, which comes after the step.
        if (getPositionY() < 0.0f || crashRequested) crash();
        return;
    }
    // Reached from the first update after the crash. Clearing the pointer makes the removal happen
    // once and turns later setSmokeDirection calls into no-ops.
    if (smoke) {
        removeTailSmoke(this, smoke);
        smoke = nullptr;
    }
}

// Needs a live rear joint, which update has checked. The bodies stay in the world, so chassis and
// wheels move on separately once both joints are gone.
void Truck::crash()
{
    crashRequested = false;
    world->DestroyJoint(rearJoint);
    rearJoint = nullptr;
    const tern::Size& size = getContentSize();
    // Centred on the chassis picture.
    explosion = resetOrAddExplosion(this, explosion, tern::Vec2(size.width / 2, size.height / 2));
    GameSound::playEffect("audio/expose.mp3");
    runAction(tern::TintTo::create(1.0f, 64, 64, 64));
    if (frontJoint) {
        world->DestroyJoint(frontJoint);
        frontJoint = nullptr;
    }
}

void Truck::showDirt() { dirt = resetOrAddDirt(this, dirt, tern::Vec2(16, 0)); }

void Truck::flashRearLight()
{
    if (!rearLight) return;
    rearLight->setVisible(true);
    rearLight->runAction(tern::Sequence::create(tern::DelayTime::create(0.5f),
                                                tern::CallFunc::create([this] { hideRearLight(); }), nullptr));
}

void Truck::hideRearLight()
{
    if (rearLight) rearLight->setVisible(false);
}

void Truck::setSmokeDirection(bool forward)
{
    // Forward puts the outlet at the picture's right edge, blowing at 0 degrees; otherwise it sits
    // at x 0 and blows at 180.
    if (smoke) pointTailSmoke(smoke, forward ? getContentSize().width : 0.0f, forward ? 0.0f : 180.0f);
}

Truck2* Truck2::create(b2World* world, int truckType, int wheelType)
{
    auto* ghost = new Truck2();
    if (!ghost->init(world, truckType, wheelType)) {
        delete ghost;
        return nullptr;
    }
    ghost->autorelease();
    return ghost;
}

// Stands in for Truck::init and builds no bodies. Without a rear joint the inherited isCrashed
// would answer true, hence the overrides in Truck2.
bool Truck2::init(b2World* world, int truckType, int wheelType)
{
    this->wheelType = wheelType;
    if (!initPictures(world, truckType, wheelType)) return false;
    setTag(4);
    rearWheel->setTag(5);
    frontWheel->setTag(6);
    // Opacity runs to 255, so the wheels show at about 31 percent and the chassis at 25. The
    // wheels are set separately because they are not the truck's children.
    rearWheel->setOpacity(80);
    frontWheel->setOpacity(80);
    setOpacity(64);
    return true;
}
