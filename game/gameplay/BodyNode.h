// The node that a Box2D body belongs to: every body of the game carries its
// node as user data, so contacts and queries can find the node and its tag.
//
//     b2BodyDef def;
//     setBodyNode(def, sprite);
//     ...
//     if (tern::Node* node = bodyNode(contact->GetFixtureA()->GetBody())) node->getTag();
#pragma once

#include <box2d/box2d.h>

namespace tern {
class Node;
}

// Stores the node (may be null) in a body definition or on a body.
void setBodyNode(b2BodyDef& def, tern::Node* node);
void setBodyNode(b2Body* body, tern::Node* node);
// The node stored on a body, or null (also for a null body).
tern::Node* bodyNode(const b2Body* body);
