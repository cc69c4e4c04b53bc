// applyWheelSpring: gives a wheel joint the spring of a frequency and a
// damping ratio, as stiffness and damping for the coming world step.
//
//     applyWheelSpring(joint, 4.0f, 0.7f);   // before every b2World::Step
//
// The spring's mass is the joint's effective mass along its axis at the
// bodies' present positions, so the values change as the truck moves; set
// them each step to keep a soft suspension of that frequency. (Box2D's own
// b2LinearStiffness takes a simpler mass and gives springs 1.5-1.8x stiffer.)
#pragma once

class b2WheelJoint;

void applyWheelSpring(b2WheelJoint* joint, float frequencyHz, float dampingRatio);
