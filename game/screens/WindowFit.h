// Keeps every screen whole when the window changes shape. On a resize the view
// applies the design resolution and its fixed-height policy again: the window
// stays 720 points high and its width in points follows the window's shape
// (960 at 4:3, 1440 at 2:1). Screens are laid out in fractions of the width
// when they are built; a screen already on show is moved to the new width:
// each node keeps its distance to the edge or the centre it was placed by.
//
//     screens::keepScreensWhole();          // once per Director, after its view is set
//     class myLayer : public tern::Layer, public screens::WidthFollower {
//         void followWidth(float from, float to) override
//         {
//             screens::followWidth(this, from, to);   // the default rule for the children
//             ...                                     // then what the rule cannot know
//         }
//     };
#pragma once

namespace tern {
class Node;
class Scene;
} // namespace tern

namespace screens {

// A node that moves its own children when the window's width changes;
// nodes that are not followers get the default rule (followWidth).
class WidthFollower {
public:
    virtual ~WidthFollower() = default;
    virtual void followWidth(float from, float to) = 0;
};

// Watches the window's width on the current Director's dispatcher and moves
// the running scene (both scenes of a transition) when it changes.
void keepScreensWhole();

// The part of a width change that a node at x (of a window from wide) moves
// by: 0 in the left third (it keeps its distance to the left edge), 0.5 in the
// middle third (to the centre), 1 in the right third (to the right edge).
float widthShare(float x, float from);

// The default rule for parent's children: a follower moves its own; a layer
// (a screen or an overlay, placed at the origin) is stretched to the new width
// when it spanned the old one, and its children follow; any other node moves
// by its width share.
void followWidth(tern::Node* parent, float from, float to);

// Moves a scene's layers from one width to the other (a transition: both scenes).
void fitScene(tern::Scene* scene, float from, float to);

// Makes a picture at least as wide as the window (scaled about its anchor
// along x only), so that a wide window shows no band past its edge.
void coverWidth(tern::Node* picture, float windowWidth);

} // namespace screens
