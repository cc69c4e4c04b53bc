// ContactListener: buffers the contacts of one world step so that the level
// layer can apply them outside the solver, where bodies may be destroyed.
//
//     world->SetContactListener(listener);
//     world->Step(...);                  // fills the buffer
//     for (int i = 0; i < listener->count; ++i) apply(listener->entries[i]);
//     listener->count = 0;
#pragma once

#include <box2d/box2d.h>

#include <cstdint>

struct ContactRecord {
    b2Fixture* fixtureA = nullptr;
    b2Fixture* fixtureB = nullptr;
    // Normal impulse of the contact's first manifold point; 0 when recorded at its beginning.
    float impulse = 0.0f;
};

class ContactListener : public b2ContactListener {
public:
    static constexpr int kCapacity = 2048;
    // A record is added only while count is at most this (2045 per step).
    static constexpr int kLastFillIndex = 2044;

    ~ContactListener() override = default;

    // Pick-up sensors (tags 10 and 11) arrive only here.
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact*) override {}
    void PreSolve(b2Contact*, const b2Manifold*) override {}
    // Every solid contact of the step, with its first normal impulse.
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

    ContactRecord entries[kCapacity];
    int32_t count = 0;

private:
    void append(b2Fixture* a, b2Fixture* b, float impulse);
};
