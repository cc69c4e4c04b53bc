// The step's contact buffer: only pointers and a number are copied here,
// inside the world step; nodes and bodies are touched later.
#include "gameplay/ContactListener.h"

#include "gameplay/BodyNode.h"
#include "tern/2d/Node.h"

void ContactListener::append(b2Fixture* a, b2Fixture* b, float impulse)
{
    if (count > kLastFillIndex) return;
    entries[count++] = ContactRecord{a, b, impulse};
}

void ContactListener::BeginContact(b2Contact* contact)
{
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    const tern::Node* nodeA = bodyNode(a->GetBody());
    const tern::Node* nodeB = bodyNode(b->GetBody());
    if (!nodeA || !nodeB) return;
    auto isPickup = [](const tern::Node* n) { return n->getTag() == 10 || n->getTag() == 11; };
    if (isPickup(nodeA) || isPickup(nodeB)) append(a, b, 0.0f);
}

void ContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse* impulse)
{
    append(contact->GetFixtureA(), contact->GetFixtureB(), impulse->normalImpulses[0]);
}
