// ParticleSystemQuad: a particle system drawn as one textured, coloured,
// rotated square per particle, all in a single quad command per frame.
//
//     auto* fire = tern::ParticleSystemQuad::create("effects/fire.plist");   // null when unreadable
//     layer->addChild(fire);
//
//     // Or built in code (what the game's own effects do):
//     auto* sparks = new tern::ParticleSystemQuad();
//     sparks->initWithTotalParticles(200);
//     sparks->setTexture(tern::Director::getInstance()->getTextureCache()->addImage("spark.png"));
//     sparks->setLife(0.5f), sparks->setEmissionRate(400), sparks->setSpeed(120);
//     sparks->autorelease();
//
// A system without a texture simulates but draws nothing.
#pragma once

#include <vector>

#include "tern/particles/ParticleSystem.h"
#include "tern/renderer/QuadCommand.h"
#include "tern/renderer/VertexTypes.h"

namespace tern {

class ParticleSystemQuad : public ParticleSystem {
public:
    // The most particles one system holds: its 16-bit indices address 65,536 vertices.
    static constexpr int MAX_PARTICLES = 65536 / 4;

    // A system of 150 particles with the defaults.
    static ParticleSystemQuad* create();
    // A system read from a particle property list; null when it cannot be read.
    static ParticleSystemQuad* create(const std::string& plistFile);
    // An empty system with room for the given number of particles.
    static ParticleSystemQuad* createWithTotalParticles(int numberOfParticles);

    ParticleSystemQuad() = default;
    ~ParticleSystemQuad() override;

    // "<ParticleSystemQuad | Tag = %d, Total Particles = %d>".
    std::string getDescription() const override;

    // The base initialisation, then quads, indices and the program; false (and a log line saying why)
    // above MAX_PARTICLES. The quads are drawn through the renderer's batch: the system keeps no GL
    // buffers of its own.
    bool initWithTotalParticles(int numberOfParticles) override;
    // Grows the arrays when needed (keeping everything on failure); restarts emission.
    void setTotalParticles(int total) override;
    // The whole texture (must not be null).
    void setTexture(Texture2D* texture) override;
    // A rectangle (points) of a texture.
    void setTextureWithRect(Texture2D* texture, const Rect& rect);
    // Texture coordinates of every quad from a rectangle in points.
    void initTexCoordsWithRect(const Rect& rect);
    // Re-applies the whole current texture (nothing without a texture).
    void updateTexCoords();

    void updateParticleQuads() override;
    void postStep() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::draw;

    // The quads of the live particles come first.
    const V3F_C4B_T2F_Quad* getQuads() const { return _quads.data(); }
    const GLushort* getIndices() const { return _indices.data(); }

protected:
    // Zeroed quads and indices for n particles; false (nothing changed) when memory runs out.
    bool allocMemory(int n);
    static void logTooManyParticles(int numberOfParticles);
    void initIndices();

    std::vector<V3F_C4B_T2F_Quad> _quads;
    std::vector<GLushort> _indices;
    QuadCommand _quadCommand;
};

} // namespace tern
