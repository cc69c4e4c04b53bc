/*
 * Turns a frequency and a damping ratio into joint stiffness and damping, using the effective mass
 * that both bodies present along the joint axis in their current pose.
 */
#include "gameplay/WheelSpring.h"

#include <box2d/box2d.h>

namespace {

// Inverse mass and inverse rotational inertia about the centre of mass.
void inverseMass(const b2Body* body, float* invMass, float* invInertia)
{
    *invMass = 0.0f;
    *invInertia = 0.0f;
    // Static and kinematic bodies keep zero inverses, so they add nothing to the effective mass
    // sum.
    if (body->GetType() != b2_dynamicBody) return;
    const float mass = body->GetMass();
    if (mass > 0.0f) *invMass = 1.0f / mass;
    const b2Vec2 lc = body->GetLocalCenter();
    // GetInertia is taken about the body's origin; subtracting mass times the squared centre
    // offset moves it to the centre of mass.
    const float centralInertia = body->GetInertia() - mass * b2Dot(lc, lc);
    if (centralInertia > 0.0f && !body->IsFixedRotation()) *invInertia = 1.0f / centralInertia;
}

} // namespace

void applyWheelSpring(b2WheelJoint* joint, float frequencyHz, float dampingRatio)
{
    if (!joint) return;
    const b2Body* a = joint->GetBodyA();
    const b2Body* b = joint->GetBodyB();
    float mA, iA, mB, iB;
    inverseMass(a, &mA, &iA);
    inverseMass(b, &mB, &iB);

    const b2Rot qA(a->GetAngle()), qB(b->GetAngle());
    const b2Vec2 rA = b2Mul(qA, joint->GetLocalAnchorA() - a->GetLocalCenter());
    const b2Vec2 rB = b2Mul(qB, joint->GetLocalAnchorB() - b->GetLocalCenter());
    const b2Vec2 d = b->GetWorldCenter() + rB - a->GetWorldCenter() - rA;
    const b2Vec2 ax = b2Mul(qA, joint->GetLocalAxisA());
    const float sAx = b2Cross(d + rA, ax);
    const float sBx = b2Cross(rB, ax);
    const float invMass = mA + mB + iA * sAx * sAx + iB * sBx * sBx;

    float stiffness = 0.0f, damping = 0.0f;
    // Two immovable bodies give invMass 0, which must not be divided by; then, or without a
    // positive frequency, both values stay 0.
    if (frequencyHz > 0.0f && invMass > 0.0f) {
        const float mass = 1.0f / invMass;
        const float omega = 2.0f * b2_pi * frequencyHz;
        damping = 2.0f * mass * dampingRatio * omega;
        stiffness = mass * omega * omega;
    }
    joint->SetStiffness(stiffness);
    joint->SetDamping(damping);
}
