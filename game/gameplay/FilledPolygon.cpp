/*
 * Turns an outline into two triangle lists, a fill and a band along the edge, and draws them from
 * client memory. setPoints rebuilds both lists, so a frame only decides whether to draw and queues
 * a command whose callback, onDraw, submits the arrays. The fill's coordinates depend on the fill
 * texture's size, so a texture has to be set before points are given. Both textures are retained
 * by the node and released in its destructor.
 */
#include "gameplay/FilledPolygon.h"

#include <GLES2/gl2.h>

#include <cfloat>
#include <cmath>

#include "gameplay/Triangulator.h"
#include "tern/base/Director.h"
#include "tern/base/Utils.h"
#include "tern/renderer/GLProgramCache.h"
#include "tern/renderer/GLProgramState.h"
#include "tern/renderer/GLStateCache.h"
#include "tern/renderer/Renderer.h"
#include "tern/renderer/Texture2D.h"
#include "tern/renderer/TextureCache.h"

using tern::Vec2;

namespace {

constexpr double kPi = 3.14159265358979323846;

bool isPowerOfTwo(int n) { return n == tern::tnNextPOT(n); }

// Retains the new texture before releasing the old one, and does nothing when they are the same.
// Passing null just empties the slot, as the destructor does.
void holdTexture(tern::Texture2D*& slot, tern::Texture2D* texture)
{
    if (texture == slot) return;
    if (texture) texture->retain();
    if (slot) slot->release();
    slot = texture;
}

} // namespace

FilledPolygon* FilledPolygon::create(tern::Texture2D* texture, const std::vector<Vec2>& points, bool outlineOnly)
{
    auto* polygon = new FilledPolygon();
    if (!polygon->initWithTexture(texture, points, outlineOnly)) {
        delete polygon;
        return nullptr;
    }
    polygon->autorelease();
    return polygon;
}

FilledPolygon::~FilledPolygon()
{
    holdTexture(fillTexture, nullptr);
    holdTexture(edgeTexture, nullptr);
}

bool FilledPolygon::initWithTexture(tern::Texture2D* texture, const std::vector<Vec2>& points, bool outlineOnly)
{
    if (!texture) return false;
    // Flat drawing: it never tests depth.
    customCommand.setMayTestDepth(false);
    tern::GLProgram* program = tern::GLProgramCache::getInstance()->getGLProgram("ShaderPositionTexture_uColor");
    if (!program) return false;
    setGLProgramState(tern::GLProgramState::create(program));
    // This has to come before setPoints, which divides by the size of fillTexture; until here that
    // pointer is null.
    setTexture(texture);
    setPoints(points, outlineOnly);
    updateColor();
    return true;
}

void FilledPolygon::setTexture(tern::Texture2D* texture)
{
    if (!texture || texture == fillTexture) return;
    holdTexture(fillTexture, texture);
    // OpenGL ES 2 allows GL_REPEAT only on power-of-two textures; with any other size the texture
    // would be incomplete and sample as black.
    if (isPowerOfTwo(texture->getPixelsWide()) && isPowerOfTwo(texture->getPixelsHigh())) {
        tern::Texture2D::TexParams repeat{GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT};
        texture->setTexParameters(repeat);
    }
    // Premultiplied colours already contain their alpha, so the source factor is GL_ONE; otherwise
    // the blend multiplies by alpha itself.
    blendFunc = {static_cast<GLenum>(texture->hasPremultipliedAlpha() ? GL_ONE : GL_SRC_ALPHA), GL_ONE_MINUS_SRC_ALPHA};
    // A new texture may differ in size, so existing coordinates are recomputed. During init there
    // are none yet and setPoints makes them.
    if (!fillTexCoords.empty()) calculateTextureCoordinates();
}

void FilledPolygon::calculateTextureCoordinates()
{
    const tern::Size size = fillTexture->getContentSize();
    fillTexCoords.resize(fillVertices.size());
    // With a 256 x 256 texture, vertex (512, 64) gets (2, 0.75): the image repeats every 256
    // pixels, and v is flipped because y grows upwards here.
    for (size_t i = 0; i < fillVertices.size(); ++i)
        fillTexCoords[i] = Vec2(fillVertices[i].x / size.width, 1.0f - fillVertices[i].y / size.height);
}

void FilledPolygon::setPoints(const std::vector<Vec2>& points, bool outlineOnly)
{
    this->outlineOnly = outlineOnly;
    // Only wouldDraw reads this x range, and only for outline-only polygons, so a filled one
    // leaves it alone.
    if (outlineOnly) {
        // maxX starts at the smallest positive float: a chain wholly left of x 0 keeps a maximum of about 0.
        minX = FLT_MAX;
        maxX = FLT_MIN;
        for (const Vec2& p : points) {
            if (p.x < minX) minX = p.x;
            if (p.x > maxX) maxX = p.x;
        }
    }

    fillVertices.clear();
    Triangulator::process(points, fillVertices); // a contour it gives up on keeps its triangles so far
    fillVertexCount = static_cast<int32_t>(fillVertices.size());
    fillTexCoords.clear();
    calculateTextureCoordinates();

    // The band's texture is looked up once (the window is rebuilt as it scrolls).
    if (!edgeTexture) {
        tern::Texture2D* edge = tern::Director::getInstance()->getTextureCache()->addImage("terrain1.png");
        if (edge) {
            // The band repeats along the outline but is clamped across it, so its two edges do not
            // bleed into each other.
            tern::Texture2D::TexParams band{GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_CLAMP_TO_EDGE};
            edge->setTexParameters(band);
        }
        // If the image failed to load the slot stays null: buildBand then makes no band, and the
        // next setPoints asks for the image again.
        holdTexture(edgeTexture, edge);
    }
    buildBand(points);
}

// Builds one quad per segment by moving both ends along the segment's normal. For (0, 0) to (100,
// 0) the angle is 0, so the inner edge lies at y 4 and the outer edge at y -28.
void FilledPolygon::buildBand(const std::vector<Vec2>& points)
{
    const size_t n = points.size();
    bandVertices.clear();
    bandTexCoords.clear();
    // Each segment takes 6 vertices and each knee 3, which is 9n - 12 for n points, so the reserve
    // is never outgrown.
    bandVertices.reserve(10 * n);
    bandTexCoords.reserve(10 * n);
    bandVertexCount = 0;
    if (!edgeTexture || n < 2) return;
    const float tw = edgeTexture->getContentSize().width;
    // The band is 4 + 28 = 32 pixels deep; for a texture 128 wide, v runs from 0 on the inner edge
    // to 0.25 on the outer.
    const float V = 32.0f / tw;
    auto corner = [&](const Vec2& p, float u, float v) {
        bandVertices.push_back(p);
        bandTexCoords.emplace_back(u, v);
    };
    Vec2 previousOb;
    for (size_t i = 0; i + 1 < n; ++i) {
        const Vec2& a = points[i];
        const Vec2& b = points[i + 1];
        float t;
        // A vertical segment has no finite slope, so its angle is set directly, by whether it goes
        // up or down.
        if (b.x == a.x) {
            t = static_cast<float>(b.y > a.y ? kPi / 2 : -kPi / 2);
        } else {
            t = static_cast<float>(std::atan(static_cast<double>((b.y - a.y) / (b.x - a.x))));
            // atan covers only rightward directions, so a leftward segment is turned by pi: (10,
            // 0) to (0, 10) has slope -1, and -pi/4 becomes 3 pi/4.
            if (a.x > b.x) t = static_cast<float>(static_cast<double>(t) + kPi);
        }
        // Turning by half a circle flips the normal, which puts the outer edge on the opposite
        // side from the inner one.
        const float t2 = static_cast<float>(static_cast<double>(t) + kPi);
        const float s = std::sin(t), c = std::cos(t);
        const float s2 = std::sin(t2), c2 = std::cos(t2);
        const Vec2 Ia(a.x - kBandInner * s, a.y + kBandInner * c);
        const Vec2 Ib(b.x - kBandInner * s, b.y + kBandInner * c);
        const Vec2 Oa(a.x - kBandOuter * s2, a.y + kBandOuter * c2);
        const Vec2 Ob(b.x - kBandOuter * s2, b.y + kBandOuter * c2);
        const float L = (b - a).length();
        if (i > 0) {
            // Closes the gap on the outer side of the knee.
            corner(Oa, Oa.x / tw, V);
            corner(previousOb, previousOb.x / tw, V);
            corner(Ia, Ia.x / tw, 0.0f);
        }
        corner(Oa, Oa.x / tw, V);
        // At the far end u grows by the segment's length, not its x extent, so the texture is not
        // stretched on steep slopes.
        corner(Ob, (Oa.x + L) / tw, V);
        corner(Ia, Ia.x / tw, 0.0f);
        corner(Ob, (Oa.x + L) / tw, V);
        corner(Ib, (Ia.x + L) / tw, 0.0f);
        corner(Ia, Ia.x / tw, 0.0f);
        previousOb = Ob;
    }
    bandVertexCount = static_cast<int32_t>(bandVertices.size());
}

void FilledPolygon::updateColor()
{
    if (tern::GLProgramState* state = getGLProgramState()) {
        const tern::Color3B& color = getDisplayedColor();
        state->setUniformVec4(
            "u_color",
            tern::Vec4(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, getDisplayedOpacity() / 255.0f));
    }
}

bool FilledPolygon::wouldDraw() const
{
    // A fill without triangles queues nothing at all, so its band is not drawn either.
    if (!outlineOnly) return fillVertexCount >= 2;
    const tern::Node* parent = getParent();
    const float scale = parent && parent->getScale() != 0.0f ? parent->getScale() : 1.0f;
    // Finds the view's left edge in the parent's pixels. With the parent at x -2000 and scale 0.5,
    // s is 4000; for a window 1000 wide the chain is skipped when it starts beyond 5500 or ends
    // before 3500.
    const float s = parent ? -parent->getPositionX() / scale : 0.0f;
    const float W = tern::Director::getInstance()->getWinSize().width;
    return !(minX > s + 1.5f * W || maxX < s - 0.5f * W);
}

void FilledPolygon::draw(tern::Renderer* renderer, const tern::Mat4& transform, uint32_t flags)
{
    if (!wouldDraw()) return;
    // The command's function captures only the node (no allocation per frame).
    drawTransform = transform;
    // The queued function reads these members when it runs, so they must still hold this draw's
    // values by then.
    drawFlags = flags;
    customCommand.init(getGlobalZOrder(), transform, flags);
    customCommand.func = [this] { onDraw(drawTransform, drawFlags); };
    renderer->addCommand(&customCommand);
}

void FilledPolygon::onDraw(const tern::Mat4& transform, uint32_t)
{
    tern::GLProgramState* state = getGLProgramState();
    // The arrays live in client memory: no buffer or vertex array may be bound.
    tern::GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    auto pass = [&](tern::Texture2D* texture, std::vector<Vec2>& vertices, std::vector<Vec2>& coords, int count) {
        if (!texture || count <= 0) return;
        tern::GL::blendFunc(blendFunc.src, blendFunc.dst);
        state->setVertexAttribPointer("a_position", 2, GL_FLOAT, GL_FALSE, 0, vertices.data());
        state->setVertexAttribPointer("a_texCoord", 2, GL_FLOAT, GL_FALSE, 0, coords.data());
        state->apply(transform);
        tern::GL::bindTexture2D(texture->getName());
        glDrawArrays(GL_TRIANGLES, 0, count);
    };
    // The fill goes first so that the band covers its edge.
    if (!outlineOnly) pass(fillTexture, fillVertices, fillTexCoords, fillVertexCount);
    pass(edgeTexture, bandVertices, bandTexCoords, bandVertexCount);
    tern::Renderer* renderer = tern::Director::getInstance()->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(bandVertexCount);
}
