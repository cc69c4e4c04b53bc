// GLESDebugDraw: Box2D's debug drawing with the engine's plain-colour GL
// program, at a scale of pixels per metre. It draws at once with its own GL
// calls, so run the world's DebugDraw inside a custom render command with the
// layer's model-view matrix current.
//
//     debugDraw = std::make_unique<GLESDebugDraw>(64.0f);
//     debugDraw->SetFlags(b2Draw::e_shapeBit | b2Draw::e_jointBit | b2Draw::e_centerOfMassBit);
//     world->SetDebugDraw(debugDraw.get());
//     ...in the command: world->DebugDraw();
#pragma once

#include <box2d/box2d.h>

#include <GLES2/gl2.h>

#include <vector>

namespace tern {
class GLProgram;
}

class GLESDebugDraw : public b2Draw {
public:
    explicit GLESDebugDraw(float ratio);
    ~GLESDebugDraw() override;

    void DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawCircle(const b2Vec2& center, float radius, const b2Color& color) override;
    void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
    void DrawTransform(const b2Transform& xf) override;
    void DrawPoint(const b2Vec2& p, float size, const b2Color& color) override;
    virtual void DrawString(int x, int y, const char* format, ...) {}
    virtual void DrawAABB(b2AABB* box, const b2Color& color);

private:
    void initShader();
    // Scales the points into the vertex array.
    void load(const b2Vec2* points, int count);
    // Draws the loaded vertices in one colour and counts the draw.
    void draw(GLenum mode, int count, float r, float g, float b, float a);

    float ratio;
    tern::GLProgram* program = nullptr;
    GLint colorLocation = -1;
    std::vector<GLfloat> vertices; // reused: no allocation per shape once grown
};
