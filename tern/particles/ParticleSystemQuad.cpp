/*
 * Simulated particles become coloured, textured squares here: the base class moves the particles,
 * updateParticleQuads turns each live one into four vertices, and draw hands the finished array to
 * the renderer as one command. Positions and colours are rewritten on each update, while texture
 * coordinates and indices stay in place until the texture, its rectangle or the capacity changes.
 * The quad and index arrays are therefore sized together with the base class's particle data, and
 * any new allocation must be followed by initIndices and, where a texture is set, by fresh texture
 * coordinates.
 */
#include "tern/particles/ParticleSystemQuad.h"

#include <cmath>
#include <new>

#include "tern/base/Director.h"
#include "tern/base/Log.h"
#include "tern/base/StringUtils.h"
#include "tern/renderer/GLProgramState.h"
#include "tern/renderer/Renderer.h"
#include "tern/renderer/Texture2D.h"

namespace tern {

namespace {

// A 0..255 channel value truncated toward zero; out-of-range and undefined values are held to the ends.
GLubyte toByte(float v)
{
    // Written as a negated comparison because NaN fails every comparison: it lands here instead of
    // reaching the cast, where it would be undefined behaviour.
    if (!(v > 0.0f)) return 0;
    return v < 255.0f ? static_cast<GLubyte>(v) : 255;
}

} // namespace

ParticleSystemQuad* ParticleSystemQuad::create() { return createWithTotalParticles(150); }

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile)
{
    // A new object belongs to this function until autorelease passes it to the pool, so the
    // failure path can delete it directly.
    auto* system = new ParticleSystemQuad();
    if (system->initWithFile(plistFile)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int numberOfParticles)
{
    auto* system = new ParticleSystemQuad();
    if (system->initWithTotalParticles(numberOfParticles)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

ParticleSystemQuad::~ParticleSystemQuad() = default;

std::string ParticleSystemQuad::getDescription() const
{
    return StringUtils::format("<ParticleSystemQuad | Tag = %d, Total Particles = %d>", _tag, _totalParticles);
}

void ParticleSystemQuad::logTooManyParticles(int numberOfParticles)
{
    // Quads are drawn through 16-bit vertex indices: 65536 vertices, four a particle.
    log("ParticleSystemQuad: %d particles asked for, but at most %d can be drawn (16-bit vertex indices)",
        numberOfParticles, MAX_PARTICLES);
}

bool ParticleSystemQuad::initWithTotalParticles(int numberOfParticles)
{
    // Checked before the base class allocates anything, so a refused count costs only the log
    // line.
    if (numberOfParticles > MAX_PARTICLES) {
        logTooManyParticles(numberOfParticles);
        return false;
    }
    if (!ParticleSystem::initWithTotalParticles(numberOfParticles)) return false;
    if (!allocMemory(numberOfParticles)) return false;
    initIndices();
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"));
    return true;
}

// Both arrays are built as locals and moved into the members only once the second has succeeded,
// so running out of memory halfway leaves the old pair matched.
bool ParticleSystemQuad::allocMemory(int n)
{
    try {
        std::vector<V3F_C4B_T2F_Quad> quads(static_cast<size_t>(n), V3F_C4B_T2F_Quad{});
        std::vector<GLushort> indices(static_cast<size_t>(n) * 6, 0);
        _quads = std::move(quads);
        _indices = std::move(indices);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Writes two triangles per quad, (0, 1, 2) and (3, 2, 1), which share the edge between vertices 1
// and 2. Particle 2 has base 8 and gets 8, 9, 10, 11, 10, 9. The largest system ends at base 16383
// * 4 = 65532, whose last vertex, 65535, still fits a GLushort.
void ParticleSystemQuad::initIndices()
{
    for (size_t i = 0; i < _quads.size(); ++i) {
        const auto base = static_cast<GLushort>(i * 4);
        GLushort* out = &_indices[i * 6];
        out[0] = base;
        out[1] = static_cast<GLushort>(base + 1);
        out[2] = static_cast<GLushort>(base + 2);
        out[3] = static_cast<GLushort>(base + 3);
        out[4] = static_cast<GLushort>(base + 2);
        out[5] = static_cast<GLushort>(base + 1);
    }
}

// Capacity only grows: with 200 allocated, going to 50 and then 150 changes just the count. A
// negative or too large total returns before emission is touched.
void ParticleSystemQuad::setTotalParticles(int total)
{
    if (total > MAX_PARTICLES) logTooManyParticles(total);
    if (total < 0 || total > MAX_PARTICLES) return;
    if (total > _allocatedParticles) {
        // Growth is prepared on a copy, so a failed alloc leaves the running system as it was.
        ParticleData grown = _particleData;
        if (!grown.alloc(total)) return;
        std::vector<V3F_C4B_T2F_Quad> oldQuads;
        std::vector<GLushort> oldIndices;
        // The old arrays are set aside until the new ones exist; on failure they are swapped back,
        // and only after success are the particle data and both counts replaced.
        oldQuads.swap(_quads);
        oldIndices.swap(_indices);
        if (!allocMemory(total)) {
            _quads.swap(oldQuads);
            _indices.swap(oldIndices);
            return;
        }
        _particleData = std::move(grown);
        _allocatedParticles = total;
        _totalParticles = total;
        // allocMemory delivers zeroed arrays, so indices and texture coordinates have to be
        // written again before the next draw.
        initIndices();
        updateTexCoords();
    } else {
        _totalParticles = total;
    }
    // Recomputed after the count has changed and before the restart, so emission begins with the
    // rate for the new total.
    _emissionRate = rateForLife();
    resetSystem();
}

void ParticleSystemQuad::setTexture(Texture2D* texture)
{
    if (!texture) return;
    setTextureWithRect(texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

void ParticleSystemQuad::setTextureWithRect(Texture2D* texture, const Rect& rect)
{
    // Compared by GL name, so picking another rectangle of the same texture skips the base setter.
    // The qualified call matters: an unqualified one would come back through the override above
    // and recurse. It also has to precede the coordinates, which are divided by the size of the
    // current texture.
    if (!_texture || texture->getName() != _texture->getName()) ParticleSystem::setTexture(texture);
    initTexCoordsWithRect(rect);
}

void ParticleSystemQuad::updateTexCoords()
{
    if (_texture) initTexCoordsWithRect(Rect(Vec2::ZERO, _texture->getContentSize()));
}

// Scales the rectangle from points to pixels, then divides by the texture's pixel size. With a
// scale factor of 2 and a texture 100 pixels wide, x = 10 and width = 20 become 20 and 40 pixels,
// giving left 0.2 and right 0.6.
void ParticleSystemQuad::initTexCoordsWithRect(const Rect& pointRect)
{
    const float scale = Director::getInstance()->getContentScaleFactor();
    const Rect rect(pointRect.origin.x * scale, pointRect.origin.y * scale, pointRect.size.width * scale,
                    pointRect.size.height * scale);
    float wide = pointRect.size.width;
    float high = pointRect.size.height;
    if (_texture) {
        wide = static_cast<float>(_texture->getPixelsWide());
        high = static_cast<float>(_texture->getPixelsHigh());
    }
    const float left = rect.origin.x / wide;
    const float bottom = rect.origin.y / high;
    const float right = left + rect.size.width / wide;
    const float top = bottom + rect.size.height / high;
    // Texture rows run downwards: the quad's top takes the rectangle's first row.
    for (V3F_C4B_T2F_Quad& quad : _quads) {
        quad.bl.texCoords = Tex2F(left, top);
        quad.br.texCoords = Tex2F(right, top);
        quad.tl.texCoords = Tex2F(left, bottom);
        quad.tr.texCoords = Tex2F(right, bottom);
    }
}

void ParticleSystemQuad::updateParticleQuads()
{
    if (_particleCount <= 0) return;
    const ParticleData& d = _particleData;

    // Each particle's offset from where it is drawn, by position type.
    Vec2 reference = emitterReferencePoint();
    Mat4 worldToNode;
    if (_positionType == PositionType::FREE) {
        worldToNode = getWorldToNodeTransform();
        Vec3 p1;
        worldToNode.transformVector(reference.x, reference.y, 0.0f, 1.0f, &p1);
        reference = Vec2(p1.x, p1.y);
    }

    for (int i = 0; i < _particleCount; ++i) {
        float x = d.posx[i], y = d.posy[i];
        if (_positionType == PositionType::FREE) {
            Vec3 p2;
            worldToNode.transformVector(d.startPosX[i], d.startPosY[i], 0.0f, 1.0f, &p2);
            x -= reference.x - p2.x;
            y -= reference.y - p2.y;
        } else if (_positionType == PositionType::RELATIVE) {
            x -= reference.x - d.startPosX[i];
            y -= reference.y - d.startPosY[i];
        }

        const float half = d.size[i] / 2.0f;
        // Degrees to radians, negated so that positive rotation turns clockwise. At 90 degrees c
        // is about 0 and s about -1, which takes the top right corner of a size 10 particle from
        // (5, 5) to (5, -5).
        const float r = -d.rotation[i] * 0.017453292f;
        const float c = std::cos(r), s = std::sin(r);
        V3F_C4B_T2F_Quad& quad = _quads[static_cast<size_t>(i)];
        auto corner = [&](V3F_C4B_T2F& v, float ox, float oy) {
            v.vertices = Vec3(ox * c - oy * s + x, ox * s + oy * c + y, 0.0f);
        };
        corner(quad.bl, -half, -half);
        corner(quad.br, half, -half);
        corner(quad.tl, -half, half);
        corner(quad.tr, half, half);

        const float a = d.colorA[i];
        // Premultiplies the colour when opacity is meant to change RGB: red 1.0 at alpha 0.5 is
        // stored as 127 with alpha 127, otherwise as 255 with alpha 127.
        const float k = _opacityModifyRGB ? a : 1.0f;
        const Color4B color(toByte(d.colorR[i] * k * 255.0f), toByte(d.colorG[i] * k * 255.0f),
                            toByte(d.colorB[i] * k * 255.0f), toByte(a * 255.0f));
        quad.bl.colors = quad.br.colors = quad.tl.colors = quad.tr.colors = color;
    }
}

void ParticleSystemQuad::postStep()
{
    // Nothing to upload: the quads are drawn from memory through the quad
    // command (the renderer copies them into its own batch), so the system's
    // vertex buffer is never read. Refilling it after every step cost a driver
    // allocation per system and frame, even for idle systems.
}

void ParticleSystemQuad::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    // The quad command needs a texture to bind; without one the system draws nothing.
    if (_particleCount <= 0 || !_texture) return;
    // The command is a member passed by address, and it is given a pointer into _quads, so both
    // have to outlive this call.
    _quadCommand.init(_globalZOrder, _texture, getGLProgramState(), _blendFunc, _quads.data(), _particleCount,
                      transform, flags);
    renderer->addCommand(&_quadCommand);
}

} // namespace tern
