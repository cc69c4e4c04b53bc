// The renderer on a headless context: filing and sorting by global Z,
// batching of equal materials into one draw, splitting by other commands,
// the upload limits and the GL state it leaves behind.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/GLTestContext.h"
#include "tern/2d/Node.h"
#include "tern/base/Configuration.h"
#include "tern/base/Log.h"
#include "tern/renderer/CustomCommand.h"
#include "tern/renderer/GroupCommand.h"
#include "tern/renderer/GLProgramCache.h"
#include "tern/renderer/GLProgramState.h"
#include "tern/renderer/GLStateCache.h"
#include "tern/renderer/RenderState.h"
#include "tern/renderer/Renderer.h"
#include "tern/renderer/TrianglesCommand.h"

using namespace tern;

namespace {

// A square of side 2 * half centred on the origin, in one colour.
struct Square {
    V3F_C4B_T2F verts[4];
    unsigned short indices[6] = {0, 1, 2, 3, 2, 1};

    Square(float half, Color4B colour)
    {
        const float xs[4] = {-half, -half, half, half};
        const float ys[4] = {half, -half, half, -half};
        for (int i = 0; i < 4; ++i) {
            verts[i].vertices = Vec3(xs[i], ys[i], 0);
            verts[i].colors = colour;
            verts[i].texCoords = Tex2F(0.5f, 0.5f);
        }
    }
    TrianglesCommand::Triangles triangles() { return {verts, indices, 4, 6}; }
};

Mat4 translation(float x, float y)
{
    Mat4 m;
    m.m[12] = x;
    m.m[13] = y;
    return m;
}

// A group command naming a queue of the test's own renderer: group commands
// take their ids from the Director's renderer, which gets its id back.
struct OwnQueueGroup : GroupCommand {
    int issued = -1;
    void point(int queueID, float z)
    {
        if (issued >= 0) _renderQueueID = issued;
        init(z);
        issued = _renderQueueID;
        _renderQueueID = queueID;
    }
    ~OwnQueueGroup() override
    {
        if (issued >= 0) _renderQueueID = issued;
    }
};

class RendererTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RenderState::StateBlock::initialize();
        glGenTextures(1, &whiteTexture);
        GL::bindTexture2D(whiteTexture);
        const unsigned char white[4] = {255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        programState = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
        programState->retain();
    }
    static void TearDownTestSuite()
    {
        safeReleaseNull(programState);
        GL::deleteTexture(whiteTexture);
    }

    void SetUp() override
    {
        renderer = std::make_unique<Renderer>();
        renderer->initGLView();
        glViewport(0, 0, test::kGLContextWidth, test::kGLContextHeight);
    }

    // A triangles command over a square at (x, y) in clip space.
    void queueSquare(TrianglesCommand& cmd, Square& square, float z, float x, float y, GLuint texture = 0)
    {
        cmd.init(z, texture ? texture : whiteTexture, programState, BlendFunc{GL_ONE, GL_ZERO}, square.triangles(),
                 translation(x, y), 0);
        renderer->addCommand(&cmd);
    }

    static GLuint whiteTexture;
    static GLProgramState* programState;
    std::unique_ptr<Renderer> renderer;
};

GLuint RendererTest::whiteTexture = 0;
GLProgramState* RendererTest::programState = nullptr;

} // namespace

TEST_F(RendererTest, EqualMaterialsShareOneDrawAndEachSquareLandsWhereItsMatrixPutsIt)
{
    Square red(0.25f, Color4B(255, 0, 0, 255));
    Square green(0.25f, Color4B(0, 255, 0, 255));
    TrianglesCommand left, right;

    renderer->clear();
    queueSquare(left, red, 0, -0.5f, 0);
    queueSquare(right, green, 0, 0.5f, 0);
    renderer->render();

    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
    EXPECT_EQ(renderer->getDrawnVertices(), 12u);
    const auto l = test::readPixels(test::kGLContextWidth / 4, test::kGLContextHeight / 2, 1, 1);
    const auto r = test::readPixels(3 * test::kGLContextWidth / 4, test::kGLContextHeight / 2, 1, 1);
    const auto mid = test::readPixels(test::kGLContextWidth / 2, test::kGLContextHeight / 2, 1, 1);
    EXPECT_EQ(std::vector<int>(l.begin(), l.end()), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(std::vector<int>(r.begin(), r.end()), (std::vector<int>{0, 255, 0, 255}));
    EXPECT_EQ(std::vector<int>(mid.begin(), mid.end()), (std::vector<int>{0, 0, 0, 255}));
}

TEST_F(RendererTest, BatchesBreakOnMaterialSkipBatchingAndOtherCommands)
{
    GLuint otherTexture = 0;
    glGenTextures(1, &otherTexture);

    // Each letter is one command: a/b are triangles of two materials, s a
    // triangles command that refuses batching, c a custom command.
    struct Case {
        std::string sequence;
        size_t draws;
    };
    const std::vector<Case> cases = {
        {"", 0}, {"aa", 1}, {"aaa", 1}, {"ab", 2}, {"aba", 3}, {"aca", 2}, {"asa", 3}, {"sa", 2}, {"as", 2}, {"cc", 0},
    };
    for (const Case& c : cases) {
        std::vector<Square> squares(c.sequence.size(), Square(0.1f, Color4B(255, 255, 255, 255)));
        std::vector<TrianglesCommand> triangles(c.sequence.size());
        std::vector<CustomCommand> customs(c.sequence.size());
        int customCalls = 0;
        renderer->clearDrawStats();
        for (size_t i = 0; i < c.sequence.size(); ++i) {
            const char kind = c.sequence[i];
            if (kind == 'c') {
                customs[i].init(0);
                customs[i].func = [&customCalls] { ++customCalls; };
                renderer->addCommand(&customs[i]);
                continue;
            }
            triangles[i].setSkipBatching(kind == 's');
            queueSquare(triangles[i], squares[i], 0, 0, 0, kind == 'b' ? otherTexture : 0);
        }
        renderer->render();
        EXPECT_EQ(renderer->getDrawnBatches(), c.draws) << "\"" << c.sequence << "\"";
        EXPECT_EQ(customCalls, static_cast<int>(std::count(c.sequence.begin(), c.sequence.end(), 'c')));
    }
    glDeleteTextures(1, &otherTexture);
}

TEST_F(RendererTest, GlobalZSortsStablyAndZeroKeepsVisitOrder)
{
    std::vector<std::string> order;
    const std::vector<std::pair<std::string, float>> queued = {
        {"pos1", 1}, {"zero-a", 0}, {"neg1", -1}, {"pos1-later", 1}, {"neg5", -5}, {"zero-b", 0}, {"pos0.5", 0.5f},
    };
    std::vector<CustomCommand> commands(queued.size());
    for (size_t i = 0; i < queued.size(); ++i) {
        commands[i].init(queued[i].second);
        const std::string name = queued[i].first;
        commands[i].func = [&order, name] { order.push_back(name); };
        renderer->addCommand(&commands[i]);
    }
    renderer->render();
    EXPECT_EQ(order, (std::vector<std::string>{"neg5", "neg1", "zero-a", "zero-b", "pos0.5", "pos1", "pos1-later"}));

    // The queues are empty after a frame.
    order.clear();
    renderer->render();
    EXPECT_TRUE(order.empty());
}

TEST_F(RendererTest, QueuesThatNoGroupCommandNamesAreDiscarded)
{
    std::vector<std::string> order;
    const int groupQueue = renderer->createRenderQueue();
    CustomCommand before, inGroupLate, inGroupEarly, after;
    const auto record = [&order](CustomCommand& c, float z, const char* name) {
        c.init(z);
        c.func = [&order, name] { order.push_back(name); };
    };
    record(before, 0, "before");
    record(inGroupLate, 2, "group-late");
    record(inGroupEarly, -2, "group-early");
    record(after, 0, "after");

    renderer->addCommand(&before);
    renderer->pushGroup(groupQueue);
    renderer->addCommand(&inGroupLate);
    renderer->addCommand(&inGroupEarly);
    renderer->popGroup();
    renderer->addCommand(&after);
    renderer->render();
    // Without a group command naming it, the group's queue is discarded.
    EXPECT_EQ(order, (std::vector<std::string>{"before", "after"}));
    order.clear();
    renderer->render();
    EXPECT_TRUE(order.empty());
}

TEST_F(RendererTest, UploadLimitsFlushEarlyAndRefuseWhatCannotFit)
{
    // Two commands of 40,000 vertices exceed one upload: the first is drawn on its own.
    const int big = 40000;
    std::vector<V3F_C4B_T2F> verts(big);
    std::vector<unsigned short> indices(6, 0);
    TrianglesCommand first, second;
    const TrianglesCommand::Triangles tris{verts.data(), indices.data(), big, 6};
    first.init(0, whiteTexture, programState, BlendFunc{GL_ONE, GL_ZERO}, tris, Mat4::IDENTITY, 0);
    second.init(0, whiteTexture, programState, BlendFunc{GL_ONE, GL_ZERO}, tris, Mat4::IDENTITY, 0);
    renderer->addCommand(&first);
    renderer->addCommand(&second);
    renderer->render();
    EXPECT_EQ(renderer->getDrawnBatches(), 2u);

    // A single command larger than the client arrays is refused with a log line.
    static std::vector<std::string> lines;
    lines.clear();
    setLogSink([](const char* line) { lines.push_back(line); });
    std::vector<V3F_C4B_T2F> huge(Renderer::VBO_SIZE + 1);
    TrianglesCommand oversized;
    oversized.init(0, whiteTexture, programState, BlendFunc{GL_ONE, GL_ZERO},
                   TrianglesCommand::Triangles{huge.data(), indices.data(), Renderer::VBO_SIZE + 1, 6}, Mat4::IDENTITY,
                   0);
    renderer->clearDrawStats();
    renderer->addCommand(&oversized);
    renderer->render();
    setLogSink(nullptr);
    EXPECT_EQ(renderer->getDrawnBatches(), 0u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("exceeds"), std::string::npos);
}

TEST_F(RendererTest, StreamedVerticesArriveWhetherOrphanedOrRefilledInPlace)
{
    const auto pixel = [](int x, int y) {
        const auto p = test::readPixels(x, y, 1, 1);
        return std::vector<int>(p.begin(), p.end());
    };
    const int w = test::kGLContextWidth, h = test::kGLContextHeight;
    // Two fillers of 40,000 vertices (degenerate triangles) force a second
    // upload within the frame, after the first upload has been drawn.
    std::vector<V3F_C4B_T2F> fillerVerts(40000);
    std::vector<unsigned short> fillerIndices(6, 0);
    const TrianglesCommand::Triangles filler{fillerVerts.data(), fillerIndices.data(), 40000, 6};
    auto* config = Configuration::getInstance();
    for (const char* renderer : {"llvmpipe (LLVM 15.0.6, 256 bits)", "A GPU"}) {
        SCOPED_TRACE(renderer);
        test::applyRendererName(renderer);
        EXPECT_EQ(config->prefersBufferOrphaning(), std::string(renderer) == "A GPU");

        Square red(0.25f, Color4B(255, 0, 0, 255)), green(0.25f, Color4B(0, 255, 0, 255));
        TrianglesCommand left, fill1, fill2, right;
        this->renderer->clear();
        queueSquare(left, red, 0, -0.5f, 0);
        fill1.init(0, whiteTexture, programState, BlendFunc{GL_ONE, GL_ZERO}, filler, Mat4::IDENTITY, 0);
        fill2.init(0, whiteTexture, programState, BlendFunc{GL_ONE, GL_ZERO}, filler, Mat4::IDENTITY, 0);
        this->renderer->addCommand(&fill1);
        this->renderer->addCommand(&fill2);
        queueSquare(right, green, 0, 0.5f, 0);
        this->renderer->clearDrawStats();
        this->renderer->render();
        EXPECT_EQ(this->renderer->getDrawnBatches(), 2u);
        EXPECT_EQ(pixel(w / 4, h / 2), (std::vector<int>{255, 0, 0, 255}));
        EXPECT_EQ(pixel(3 * w / 4, h / 2), (std::vector<int>{0, 255, 0, 255}));

        // A smaller next frame replaces the contents.
        Square blue(0.25f, Color4B(0, 0, 255, 255));
        TrianglesCommand centre;
        this->renderer->clear();
        queueSquare(centre, blue, 0, 0, 0);
        this->renderer->render();
        EXPECT_EQ(pixel(w / 2, h / 2), (std::vector<int>{0, 0, 255, 255}));
        EXPECT_EQ(pixel(w / 4, h / 2), (std::vector<int>{0, 0, 0, 255}));
    }
    config->gatherGPUInfo();
}

TEST_F(RendererTest, FrameRestoresDepthWriteAndRenderBeforeInitDrawsNothing)
{
    auto* block = RenderState::StateBlock::_defaultState;
    ASSERT_NE(block, nullptr);
    for (GLboolean before : {GL_TRUE, GL_FALSE}) {
        glDepthMask(before);
        CustomCommand c;
        c.init(-1);
        renderer->addCommand(&c);
        renderer->render();
        GLboolean after = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &after);
        EXPECT_EQ(after, before);
        EXPECT_EQ(block->isDepthWrite(), before == GL_TRUE);
    }
    glDepthMask(GL_FALSE);

    Renderer fresh;
    int calls = 0;
    CustomCommand c;
    c.init(0);
    c.func = [&calls] { ++calls; };
    fresh.addCommand(&c);
    fresh.render();
    fresh.initGLView();
    fresh.render();
    EXPECT_EQ(calls, 0);
}

// A frame's depth clear waits until something tests depth: a frame that
// never does leaves it undone, and the next frame that does still starts from
// a cleared buffer.
TEST_F(RendererTest, ADepthClearPutOffUntilDepthIsTestedStillClearsTheFrame)
{
    const auto pixel = [](int x, int y) {
        const auto p = test::readPixels(x, y, 1, 1);
        return std::vector<int>(p.begin(), p.end());
    };
    const int w = test::kGLContextWidth, h = test::kGLContextHeight;
    // An opaque square drawn with depth testing, at depth z in clip space.
    Square near(1.0f, Color4B(255, 0, 0, 255)), far(1.0f, Color4B(0, 255, 0, 255));
    const auto frame3D = [&](Square& square, float z) {
        glDisable(GL_DEPTH_TEST);
        renderer->clear();
        TrianglesCommand cmd;
        Mat4 at = translation(0, 0);
        at.m[14] = z;
        cmd.init(0, whiteTexture, programState, BlendFunc{GL_ONE, GL_ZERO}, square.triangles(), at,
                 Node::FLAGS_RENDER_AS_3D);
        cmd.setTransparent(false);
        renderer->addCommand(&cmd);
        renderer->render();
        glDisable(GL_DEPTH_TEST);
    };
    frame3D(near, -0.5f);
    EXPECT_EQ(pixel(w / 2, h / 2), (std::vector<int>{255, 0, 0, 255}));
    // A 2D frame: its depth clear never runs.
    glDisable(GL_DEPTH_TEST);
    renderer->clear();
    TrianglesCommand flat;
    queueSquare(flat, near, 0, 0, 0);
    renderer->render();
    // Farther than the first square's depth: drawn only if depth was cleared.
    frame3D(far, 0.5f);
    EXPECT_EQ(pixel(w / 2, h / 2), (std::vector<int>{0, 255, 0, 255}));

    // A custom command that tests depth with GL calls of its own.
    frame3D(near, -0.5f);
    glDisable(GL_DEPTH_TEST);
    renderer->clear();
    Square blue(1.0f, Color4B(0, 0, 255, 255));
    for (auto& vertex : blue.verts)
        vertex.vertices.z = 0.5f;
    CustomCommand raw;
    raw.init(0);
    raw.func = [&] {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        programState->apply(Mat4::IDENTITY);
        GL::bindTexture2D(whiteTexture);
        GL::bindVAO(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        GL::enableVertexAttribs(7);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V3F_C4B_T2F), &blue.verts[0].vertices);
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V3F_C4B_T2F), &blue.verts[0].colors);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(V3F_C4B_T2F), &blue.verts[0].texCoords);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, blue.indices);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
    };
    renderer->addCommand(&raw);
    renderer->render();
    EXPECT_EQ(pixel(w / 2, h / 2), (std::vector<int>{0, 0, 255, 255}));
}

// The put-off clear goes to the framebuffer and scissor box of the frame it
// was asked for, and leaves the GL state as it finds it.
TEST_F(RendererTest, APutOffDepthClearKeepsToItsFramebufferAndRestoresState)
{
    GLuint fbo = 0, colour = 0, depth = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &colour);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, 8, 8);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 8, 8);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    renderer->clear();
    // Meanwhile another framebuffer, a scissor box, another clear value.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glEnable(GL_SCISSOR_TEST);
    glScissor(1, 2, 3, 4);
    glClearDepthf(0.25f);
    glDepthMask(GL_FALSE);
    Renderer::clearDeferredDepth();

    GLint bound = 0, box[4] = {};
    GLfloat clearDepth = 0;
    GLboolean depthWrite = GL_TRUE;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glGetIntegerv(GL_SCISSOR_BOX, box);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_EQ(bound, static_cast<GLint>(fbo));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{1, 2, 3, 4}));
    EXPECT_EQ(clearDepth, 0.25f);
    EXPECT_EQ(depthWrite, GL_FALSE);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glClearDepthf(1.0f);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &colour);
    glDeleteRenderbuffers(1, &depth);
}

// The renderer switches blending on for every 2D list by itself; an opaque
// material drawn in a frame after a blended one must still overwrite.
TEST_F(RendererTest, OpaqueMaterialAfterABlendedFrameStaysOpaque)
{
    Square translucent(0.5f, Color4B(255, 0, 0, 128));
    Square opaque(0.5f, Color4B(0, 0, 255, 128));
    TrianglesCommand first, second;

    first.init(0, whiteTexture, programState, BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, translucent.triangles(),
               Mat4::IDENTITY, 0);
    renderer->addCommand(&first);
    renderer->render();

    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    second.init(0, whiteTexture, programState, BlendFunc{GL_ONE, GL_ZERO}, opaque.triangles(), Mat4::IDENTITY, 0);
    renderer->addCommand(&second);
    renderer->render();

    const auto px = test::readPixels(test::kGLContextWidth / 2, test::kGLContextHeight / 2, 1, 1);
    EXPECT_EQ(std::vector<int>(px.begin(), px.end()), (std::vector<int>{0, 0, 255, 128}));
    glClearColor(0, 0, 0, 1);
}

// Quads offered with addQuadCommand are moved to world space during the visit
// and stand in the queue as runs; every sequence must draw as the same
// commands filed one by one with addCommand: the same pixels (overlaps show the
// order), draw calls and vertices.
TEST_F(RendererTest, QuadsTakenDuringTheVisitDrawAsTheirCommandsWould)
{
    GLuint otherTexture = 0;
    glGenTextures(1, &otherTexture);
    GL::bindTexture2D(otherTexture);
    const unsigned char grey[4] = {90, 90, 90, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, grey);

    // One token per command: a/b quads of two textures, s a quad refusing
    // batching, t a lone triangle, c a custom command, { and } a group of its
    // own queue; a trailing number is the global Z order. Each quad overlaps
    // the one before in its own colour.
    struct Case {
        std::string sequence;
        int repeat = 1; // the sequence this many times in one frame
    };
    const std::vector<Case> cases = {
        {"a a a"},
        {"a b a b b a"},
        {"a s a a t a"},
        {"a c a a c"},
        {"a1 a0 a1 a-1 b1 a1 a0.5 a-1 a0"},
        {"a { a a2 b } a a"},
        {"a b", 2},
        // As many quads as one upload holds, one more, and more after lone
        // triangles: the runs split where the commands would have flushed.
        {"a", Renderer::VBO_SIZE / 4},
        {"a", Renderer::VBO_SIZE / 4 + 1},
        {"t a a", 8200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sequence + " x" + std::to_string(c.repeat));
        std::vector<std::string> tokens;
        for (int r = 0; r < c.repeat; ++r) {
            size_t start = 0;
            while (start < c.sequence.size()) {
                const size_t end = std::min(c.sequence.find(' ', start), c.sequence.size());
                tokens.push_back(c.sequence.substr(start, end - start));
                start = end + 1;
            }
        }
        const size_t n = tokens.size();
        std::vector<Square> squares;
        squares.reserve(n);
        for (size_t i = 0; i < n; ++i)
            squares.emplace_back(0.2f,
                                 Color4B(static_cast<GLubyte>(40 + 53 * i % 200),
                                         static_cast<GLubyte>(200 - 31 * i % 180),
                                         static_cast<GLubyte>(90 + 17 * i % 160), 255));
        std::vector<TrianglesCommand> commands(n);
        std::vector<CustomCommand> customs(n);
        std::vector<OwnQueueGroup> groups(n);
        const int groupQueue = renderer->createRenderQueue();

        struct Frame {
            std::vector<uint8_t> pixels;
            size_t draws, vertices;
            int customCalls;
        };
        const auto draw = [&](bool asQuads) {
            Frame frame{{}, 0, 0, 0};
            renderer->clear();
            renderer->clearDrawStats();
            for (size_t i = 0; i < n; ++i) {
                const std::string& token = tokens[i];
                const char kind = token[0];
                const float z = token.size() > 1 ? std::stof(token.substr(1)) : 0.0f;
                if (kind == '{') {
                    groups[i].point(groupQueue, z);
                    renderer->addCommand(&groups[i]);
                    renderer->pushGroup(groupQueue);
                    continue;
                }
                if (kind == '}') {
                    renderer->popGroup();
                    continue;
                }
                if (kind == 'c') {
                    customs[i].init(z);
                    customs[i].func = [&frame] { ++frame.customCalls; };
                    renderer->addCommand(&customs[i]);
                    continue;
                }
                TrianglesCommand::Triangles triangles = squares[i].triangles();
                if (kind == 't') triangles.vertCount = triangles.indexCount = 3;
                const float x = -0.7f + 1.4f * static_cast<float>(i % 29) / 29;
                const float y = -0.7f + 1.4f * static_cast<float>(i / 29 % 23) / 23;
                commands[i].setSkipBatching(kind == 's');
                commands[i].init(z, kind == 'b' ? otherTexture : whiteTexture, programState, BlendFunc{GL_ONE, GL_ZERO},
                                 triangles, translation(x, y), 0);
                if (asQuads)
                    renderer->addQuadCommand(&commands[i]);
                else
                    renderer->addCommand(&commands[i]);
            }
            renderer->render();
            frame.draws = renderer->getDrawnBatches();
            frame.vertices = renderer->getDrawnVertices();
            frame.pixels = test::readPixels(0, 0, test::kGLContextWidth, test::kGLContextHeight);
            return frame;
        };
        const Frame expected = draw(false);
        const Frame actual = draw(true);
        EXPECT_EQ(actual.draws, expected.draws);
        EXPECT_EQ(actual.vertices, expected.vertices);
        EXPECT_EQ(actual.customCalls, expected.customCalls);
        EXPECT_TRUE(actual.pixels == expected.pixels);
        EXPECT_GT(expected.draws, 0u);
    }
    GL::deleteTexture(otherTexture);
}
