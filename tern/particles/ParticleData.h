// The live particles of a system, one array per attribute (internal to the particle system).
#pragma once

#include <vector>

namespace tern {

struct ParticleData {
    // Sizes every array for n particles, keeping the first entries (like realloc);
    // false (arrays untouched) when memory runs out.
    bool alloc(int n);
    // Copies particle from into slot to.
    void copy(int to, int from);

    std::vector<float> posx, posy;
    std::vector<float> startPosX, startPosY;
    std::vector<float> colorR, colorG, colorB, colorA;
    std::vector<float> deltaColorR, deltaColorG, deltaColorB, deltaColorA;
    std::vector<float> size, deltaSize;
    std::vector<float> rotation, deltaRotation;
    std::vector<float> timeToLive;
    std::vector<int> atlasIndex;
    // Gravity mode.
    std::vector<float> dirX, dirY, radialAccel, tangentialAccel;
    // Radius mode.
    std::vector<float> angle, degreesPerSecond, radius, deltaRadius;
};

} // namespace tern
