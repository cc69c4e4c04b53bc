/*
 * Draws Box2D's debug shapes immediately with OpenGL. Each callback has load scale its points into
 * the shared vertices array, then calls draw one or more times to submit that array in one colour.
 * Because the array is shared, a shape must finish its draws before the next load.
 */
#include "gameplay/GLESDebugDraw.h"

#include <cmath>

#include "tern/base/Director.h"
#include "tern/renderer/GLProgram.h"
#include "tern/renderer/GLProgramCache.h"
#include "tern/renderer/GLStateCache.h"
#include "tern/renderer/Renderer.h"

namespace {

constexpr int kCircleSegments = 16;

// The 16 points of a circle, a = 0, pi/8, ... 15 pi/8.
void circlePoints(const b2Vec2& center, float radius, b2Vec2 out[kCircleSegments])
{
    // The step is pi/8, so with radius 1 point 4 lies at the top, (0, 1) from the centre.
    const float step = b2_pi * 2.0f / kCircleSegments;
    for (int i = 0; i < kCircleSegments; ++i) {
        const float a = step * i;
        out[i] = center + radius * b2Vec2(std::cos(a), std::sin(a));
    }
}

} // namespace

GLESDebugDraw::GLESDebugDraw(float ratio) : ratio(ratio) { initShader(); }

GLESDebugDraw::~GLESDebugDraw() = default;

// The program must already be in the cache and a GL context current. If the lookup gives null,
// draw returns early and no shape appears.
void GLESDebugDraw::initShader()
{
    program = tern::GLProgramCache::getInstance()->getGLProgram("ShaderPosition_uColor");
    if (program) colorLocation = glGetUniformLocation(program->getProgram(), "u_color");
}

void GLESDebugDraw::load(const b2Vec2* points, int count)
{
    vertices.resize(static_cast<size_t>(count) * 2);
    for (int i = 0; i < count; ++i) {
        // At a ratio of 64, the point (1.5, 2) is stored as 96, 128.
        vertices[2 * i] = points[i].x * ratio;
        vertices[2 * i + 1] = points[i].y * ratio;
    }
}

// Submits the points loaded last, so count must not exceed what load stored.
void GLESDebugDraw::draw(GLenum mode, int count, float r, float g, float b, float a)
{
    if (!program || count <= 0) return;
    program->use();
    program->setUniformsForBuiltins();
    program->setUniformLocationWith4f(colorLocation, r, g, b, a);
    // Client-side arrays: nothing may be bound in their place.
    tern::GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Only positions are supplied, so just that attribute is enabled.
    tern::GL::enableVertexAttribs(tern::GL::VERTEX_ATTRIB_FLAG_POSITION);
    glVertexAttribPointer(tern::GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, vertices.data());
    glDrawArrays(mode, 0, count);
    if (tern::Renderer* renderer = tern::Director::getInstance()->getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(static_cast<size_t>(count));
    }
}

void GLESDebugDraw::DrawPolygon(const b2Vec2* points, int32 count, const b2Color& color)
{
    load(points, count);
    draw(GL_LINE_LOOP, count, color.r, color.g, color.b, 1.0f);
}

void GLESDebugDraw::DrawSolidPolygon(const b2Vec2* points, int32 count, const b2Color& color)
{
    load(points, count);
    // Colour is halved along with alpha, the premultiplied form of half transparency: (1, 0.5, 0)
    // becomes (0.5, 0.25, 0, 0.5). A fan from the first point fills the shape because Box2D
    // polygons are convex.
    draw(GL_TRIANGLE_FAN, count, color.r * 0.5f, color.g * 0.5f, color.b * 0.5f, 0.5f);
    draw(GL_LINE_LOOP, count, color.r, color.g, color.b, 1.0f);
}

void GLESDebugDraw::DrawCircle(const b2Vec2& center, float radius, const b2Color& color)
{
    b2Vec2 points[kCircleSegments];
    circlePoints(center, radius, points);
    load(points, kCircleSegments);
    draw(GL_LINE_LOOP, kCircleSegments, color.r, color.g, color.b, 1.0f);
}

void GLESDebugDraw::DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color)
{
    b2Vec2 points[kCircleSegments];
    circlePoints(center, radius, points);
    load(points, kCircleSegments);
    draw(GL_TRIANGLE_FAN, kCircleSegments, color.r * 0.5f, color.g * 0.5f, color.b * 0.5f, 0.5f);
    draw(GL_LINE_LOOP, kCircleSegments, color.r, color.g, color.b, 1.0f);
    // The radius line shows the body's rotation. It comes last because DrawSegment overwrites the
    // circle's points.
    DrawSegment(center, center + radius * axis, color);
}

void GLESDebugDraw::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color)
{
    const b2Vec2 points[2] = {p1, p2};
    load(points, 2);
    draw(GL_LINES, 2, color.r, color.g, color.b, 1.0f);
}

// Shows a frame as a red x axis and a green y axis, each 0.4 world units long, or 25.6 after
// scaling at a ratio of 64.
void GLESDebugDraw::DrawTransform(const b2Transform& xf)
{
    const float axisScale = 0.4f;
    DrawSegment(xf.p, xf.p + axisScale * xf.q.GetXAxis(), b2Color(1, 0, 0));
    DrawSegment(xf.p, xf.p + axisScale * xf.q.GetYAxis(), b2Color(0, 1, 0));
}

// The size passed by the caller is ignored.
void GLESDebugDraw::DrawPoint(const b2Vec2& p, float, const b2Color& color)
{
    load(&p, 1);
    draw(GL_POINTS, 1, color.r, color.g, color.b, 1.0f);
}

void GLESDebugDraw::DrawAABB(b2AABB* box, const b2Color& color)
{
    // The corners run counter-clockwise from the lower bound, so the line loop traces the
    // rectangle without crossing itself.
    const b2Vec2 points[4] = {box->lowerBound, b2Vec2(box->upperBound.x, box->lowerBound.y), box->upperBound,
                              b2Vec2(box->lowerBound.x, box->upperBound.y)};
    load(points, 4);
    draw(GL_LINE_LOOP, 4, color.r, color.g, color.b, 1.0f);
}
