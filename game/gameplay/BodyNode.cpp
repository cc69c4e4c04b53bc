#include "gameplay/BodyNode.h"

#include <cstdint>

void setBodyNode(b2BodyDef& def, tern::Node* node) { def.userData.pointer = reinterpret_cast<uintptr_t>(node); }

void setBodyNode(b2Body* body, tern::Node* node) { body->GetUserData().pointer = reinterpret_cast<uintptr_t>(node); }

tern::Node* bodyNode(const b2Body* body)
{
    if (!body) return nullptr;
    // GetUserData has no const form in 2.4; reading it changes nothing.
    return reinterpret_cast<tern::Node*>(const_cast<b2Body*>(body)->GetUserData().pointer);
}
