// Renderer: turns the commands queued during a visit into GL draw calls.
//
//     Renderer* renderer = Director::getInstance()->getRenderer();
//     renderer->clear();
//     scene->visit(renderer, Mat4::IDENTITY, 0);   // nodes call addCommand()
//     renderer->render();                           // file, sort, draw, empty
//
// Commands are filed by global Z order into five lists per render queue and
// drawn in the order: negative Z, opaque 3D, transparent 3D, Z zero (in visit
// order), positive Z. Consecutive triangles commands with equal material ids
// are transformed to world space on the CPU and drawn with one glDrawElements.
// Every other kind of command flushes the pending triangles first.
//
// A quad offered through addQuadCommand is transformed during the visit, while
// its node is at hand, into a run of quads that stands in the queue for all of
// them; the render pass then reads the run, not every quad's command again.
#pragma once

#include <GLES2/gl2.h>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "tern/base/Types.h"
#include "tern/math/Geometry.h"
#include "tern/math/Lanes.h"
#include "tern/math/Mat4.h"
#include "tern/renderer/QuadRunCommand.h"
#include "tern/renderer/RenderCommand.h"
#include "tern/renderer/VertexTypes.h"

namespace tern {

class Camera;
class TrianglesCommand;
class MeshCommand;
class GroupCommandManager;

// The commands of one render queue, filed by global Z order.
class RenderQueue {
public:
    enum QUEUE_GROUP {
        GLOBALZ_NEG = 0,
        OPAQUE_3D = 1,
        TRANSPARENT_3D = 2,
        GLOBALZ_ZERO = 3,
        GLOBALZ_POS = 4,
        QUEUE_COUNT = 5,
    };

    RenderQueue();
    // Files a command into the list its global Z order and 3D flags select.
    void push_back(RenderCommand* command) { listFor(*command).push_back(command); }
    // The list a command's global Z order and 3D flags select.
    std::vector<RenderCommand*>& listFor(const RenderCommand& command);
    // The list a 2D command of this global Z order goes to.
    std::vector<RenderCommand*>& listFor2D(float globalOrder);
    // Number of commands in all five lists.
    ssize_t size() const;
    // Stable-sorts the transparent 3D list by depth and the non-zero Z lists by Z.
    void sort();
    // The command at an index counted over the five lists in drawing order.
    RenderCommand* operator[](ssize_t index) const;
    // Empties the five lists (they keep their capacity).
    void clear();
    // Empties the lists without keeping capacity.
    void realClear();
    // One of the five lists.
    std::vector<RenderCommand*>& getSubQueue(QUEUE_GROUP group) { return _commands[group]; }
    // Number of commands in one list.
    ssize_t getSubQueueSize(QUEUE_GROUP group) const { return static_cast<ssize_t>(_commands[group].size()); }

    // Remembers cull face, depth test and depth write mask as GL has them now.
    void saveRenderState();
    // Puts back what saveRenderState remembered, in GL and in the default state block.
    void restoreRenderState();

protected:
    std::vector<RenderCommand*> _commands[QUEUE_COUNT];
    bool _isCullEnabled = false;
    bool _isDepthEnabled = false;
    GLboolean _isDepthWrite = GL_FALSE;
};

class Renderer {
public:
    // Vertices and indices one upload can hold.
    static constexpr int VBO_SIZE = 65536;
    static constexpr int INDEX_VBO_SIZE = VBO_SIZE * 6 / 4;
    static constexpr int BATCH_TRIAGCOMMAND_RESERVED_SIZE = 64;

    Renderer();
    ~Renderer();

    // Creates the GL buffers; called once the GL view exists.
    void initGLView();

    // Files a command into the render queue on top of the group stack.
    void addCommand(RenderCommand* command);
    // The same for a filled triangles command whose geometry is one quad
    // (indices 0 1 2 3 2 1): it is transformed now and joins the run of quads
    // filed just before it when the material and queue list are the same. It
    // draws exactly as addCommand would; commands that need more (3D, no
    // batching, other geometry, a render in progress) go through addCommand.
    // The command itself must stay valid until the frame is rendered, as with
    // addCommand: the run's draw takes its material from it.
    void addQuadCommand(TrianglesCommand* command);
    // Whether addQuadCommand would stage this command now (else it files it with addCommand).
    bool stagesQuad(const TrianglesCommand& command) const;
    // Moves a quad command's four vertices to world space by its matrix, into `dst`.
    static void transformQuad(V3F_C4B_T2F* dst, const TrianglesCommand& command);
    // Staging from several threads at once: room for `count` quads past those
    // staged so far, which workers fill with transformQuad while nothing else
    // is staged. Valid until the next staging call.
    V3F_C4B_T2F* reserveStagedQuads(int count);
    // Then, in drawing order on the rendering thread: files `count` commands in
    // a row that stagesQuad accepted and that share material and order, whose
    // world-space vertices follow one another from `verts` in that room, as
    // addQuadCommand would have (material and order passed in, so the commands
    // themselves are not read again).
    void addStagedQuads(TrianglesCommand* const* commands, int count, uint32_t materialID, float globalOrder,
                        const V3F_C4B_T2F* verts);
    // Later addCommand calls go to the given render queue.
    void pushGroup(int renderQueueID);
    // Returns to the previous render queue.
    void popGroup();
    // Appends an empty render queue and returns its index.
    int createRenderQueue();

    // Sorts and draws everything queued, then empties the queues.
    void render();
    // Empties every queue and forgets pending triangles.
    void clean();
    // Clears the colour now. The depth buffer is cleared now when depth
    // testing is on, else just before the first thing of the frame that
    // switches it on: a frame that never tests depth never pays for the clear
    // (on a software renderer, a pass over the whole buffer).
    void clear();
    // Carries out a depth clear that clear() put off, into the framebuffer
    // and scissor box it was asked for; anything about to switch depth
    // testing on calls this first. Does nothing when none is pending.
    static void clearDeferredDepth();
    // Switches depth testing on, after the depth clear a frame put off.
    static void enableDepthTest();
    // Switches depth testing for the 2D lists.
    void setDepthTest(bool enable);

    // Whether a node of the given transform and size can be seen by the default camera.
    bool checkVisibility(const Mat4& transform, const Size& size);
    // Whether checkVisibility has culled for this camera in the current pass
    // (then it is the running scene's default camera): a cheaper test than
    // asking the Director for the running scene, once per node.
    bool isCullingFor(const Camera* camera) const { return camera != nullptr && camera == _culling.camera; }
    // checkVisibility's answer while isCullingFor(the visiting camera) holds:
    // its test without the camera look-ups (what a sprite asks once per frame).
    bool isVisibleForCulling(const Mat4& transform, const Size& size) const;

    // Draw calls counted since the last clearDrawStats.
    size_t getDrawnBatches() const { return _drawnBatches; }
    // Adds draw calls made outside the Renderer.
    void addDrawnBatches(size_t number) { _drawnBatches += number; }
    // Vertices counted since the last clearDrawStats.
    size_t getDrawnVertices() const { return _drawnVertices; }
    // Adds vertices drawn outside the Renderer.
    void addDrawnVertices(size_t number) { _drawnVertices += number; }
    // Zeroes both counters.
    void clearDrawStats() { _drawnBatches = _drawnVertices = 0; }

    // The manager of render-queue ids.
    GroupCommandManager* getGroupCommandManager() const { return _groupCommandManager; }

    // The clear colour (opaque black).
    const Color4F& getClearColor() const { return _clearColor; }

protected:
    struct TriBatchToDraw {
        TrianglesCommand* cmd;
        int indicesToDraw;
        int offset;
    };

    void setupBuffer();
    void setupVBOAndVAO();
    void setupVBO();

    void visitRenderQueue(RenderQueue& queue);
    void processRenderCommand(RenderCommand* command);
    // Starts loading the commands a few places after the index, and their vertices.
    void prefetchCommands(const std::vector<RenderCommand*>& list, size_t index);
    void flush();
    void drawBatchedTriangles();
    // Empties the client arrays and batch records for a new batch.
    void beginBatch();
    // Writes the batch's indices so far into _indices, which holds them from now on.
    void leaveIndexPattern();
    // Appends a command's geometry to the client arrays and to the batch records.
    void queueTriangles(TrianglesCommand* cmd);
    // Adds indexCount indices drawn with cmd's material to the batch records:
    // to the last batch when both may batch and share the material (or when
    // first in the batch), else to a new one; cmd then supplies the material.
    void recordBatchPiece(TrianglesCommand* cmd, uint32_t materialID, bool batchable, int indexCount, bool first);
    // Keeps room for the next batch record.
    void growBatchRecords();
    void fillVerticesAndIndices(const TrianglesCommand* cmd);
    void endMeshBatch();
    // Points _currentQueue at the queue on top of the group stack.
    void updateCurrentQueue();
    // Reads the default camera's projection and the visible rectangle for checkVisibility.
    void prepareCulling(const Camera* camera);
    // Starts a quad run at the end of a queue list.
    QuadRunCommand* openQuadRun(std::vector<RenderCommand*>& list, float globalOrder, uint32_t materialID);
    // Makes room for at least `needed` staged quads.
    void growStagedQuads(int needed);
    // Records the `count` quads just written from the next staged slot on, in a run of their material.
    void appendStagedQuads(TrianglesCommand* const* commands, int count, uint32_t materialID, float globalOrder);
    // Appends a run's staged quads to the client arrays and batch records,
    // drawing whenever the arrays are full, as the run's commands one by one would.
    void queueQuadRun(const QuadRunCommand* run);
    // Copies the batch's vertices to `dst`: the client array's and the staged runs'.
    void copyBatchVertices(V3F_C4B_T2F* dst) const;
    // Copies the staged runs' vertices of the batch into the client array.
    void placeStagedVertices();

    Color4F _clearColor = {0.0f, 0.0f, 0.0f, 1.0f};
    std::vector<int> _commandGroupStack;
    std::deque<RenderQueue> _renderGroups; // a deque: references stay valid when a queue is added mid-render
    // The queue addCommand files into (null when the top names no queue yet).
    RenderQueue* _currentQueue = nullptr;

    MeshCommand* _lastBatchedMeshCommand = nullptr;
    // Triangles commands in the client arrays, not drawn yet.
    int _queuedTriangleCount = 0;

    V3F_C4B_T2F* _verts = nullptr;
    GLushort* _indices = nullptr;
    // Every quad's indices in turn (0 1 2 3 2 1, 4 5 6 7 6 5, ...). While a
    // batch holds only quads its indices are this pattern's start: _indices is
    // not written, and the element buffer, once given the whole pattern, is
    // not uploaded again.
    GLushort* _quadIndexPattern = nullptr;
    bool _indicesFollowPattern = true;
    bool _elementBufferHoldsPattern = false;
    GLuint _buffersVAO = 0;
    GLuint _buffersVBO[2] = {0, 0};
    // Bytes of storage buffer 0 has now (it is refilled in place when not orphaned).
    GLsizeiptr _vertexBufferBytes = 0;
    // Bytes of it the batches drawn in this pass filled (the next batch goes
    // after them when not orphaned), and where the vertex-array object's
    // attribute pointers start in it.
    GLsizeiptr _vertexBufferUsed = 0;
    GLsizeiptr _vertexPointersBase = 0;
    // The vertex buffer already feeds a draw of this render pass: refilling it
    // in place would make the driver finish that draw first.
    bool _vertexBufferDrawn = false;

    TriBatchToDraw* _triBatchesToDraw = nullptr;
    int _triBatchesToDrawCapacity = -1;

    int _filledVertex = 0;
    int _filledIndex = 0;
    // Staged vertices in the batch being filled, not copied into _verts: `count`
    // vertices at `start` come from `source` (in order of start).
    struct StagedSegment {
        int start;
        int count;
        const V3F_C4B_T2F* source;
    };
    std::vector<StagedSegment> _stagedSegments;

    // Quads transformed during the visit, four vertices each, with the command
    // each came from (the last of a drawn piece supplies the material).
    V3F_C4B_T2F* _stagedVerts = nullptr;
    TrianglesCommand** _stagedCommands = nullptr;
    int _stagedQuads = 0;
    int _stagedCapacity = 0;
    // Run records, reused from frame to frame; the first _quadRunsUsed are queued.
    std::deque<QuadRunCommand> _quadRuns;
    size_t _quadRunsUsed = 0;
    // The run the last quad joined (it takes more only while last in its list).
    QuadRunCommand* _openQuadRun = nullptr;

    // The batch record being grown, and the material and batching flag of the last queued command.
    int _lastBatch = 0;
    uint32_t _lastMaterialID = 0;
    bool _lastJoinable = false;

    bool _glViewAssigned = false;

    size_t _drawnBatches = 0;
    size_t _drawnVertices = 0;
    bool _isRendering = false;
    bool _isDepthTestFor2D = false;

    GroupCommandManager* _groupCommandManager = nullptr;

    // What the culling test needs, read once per render pass rather than once
    // per node: which camera it belongs to (none until read), its
    // view-projection's columns, the window and the visible rectangle, as
    // lanes (x, y, ...).
    struct Culling {
        const Camera* camera = nullptr;
        Lanes projection[4] = {};
        Lanes window = {};
        Lanes visibleOrigin = {};
        Lanes visibleSize = {};
    };
    Culling _culling;

    // What the depth clear that clear() put off needs, read when it was asked for.
    struct DeferredDepthClear {
        GLint framebuffer = 0;
        GLfloat depth = 1.0f;
        GLboolean scissor = GL_FALSE;
        GLint scissorBox[4] = {};
    };
    DeferredDepthClear _deferredDepth;
    void runDeferredDepthClear();
    // The renderer whose depth clear is pending, if any.
    static Renderer* s_deferredDepthOwner;
};

inline bool Renderer::isVisibleForCulling(const Mat4& transform, const Size& size) const
{
    // The box's centre, taken to the window, against the visible rectangle
    // grown by the box's half extents: x in the first lane, y in the second.
    const float hx = size.width / 2;
    const float hy = size.height / 2;
    Lanes column0, column1, column3;
    __builtin_memcpy(&column0, transform.m, sizeof(Lanes));
    __builtin_memcpy(&column1, transform.m + 4, sizeof(Lanes));
    __builtin_memcpy(&column3, transform.m + 12, sizeof(Lanes));
    const Lanes along = column0 * hx;
    const Lanes across = column1 * hy;
    // The box's centre, as the transform places it.
    const Lanes centre = along + across + column3;
    // On the window, as the camera projects it.
    const Lanes* p = _culling.projection;
    const Lanes clip = p[0] * centre[0] + p[1] * centre[1] + p[2] * centre[2] + p[3];
    const Lanes onWindow = (clip / clip[3] + 1.0f) * 0.5f * _culling.window;
    // The box's half extents, by which the visible rectangle grows.
    const Lanes sum = along + across;
    const Lanes difference = along - across;
    using Bits = unsigned __attribute__((vector_size(16)));
    const Lanes absSum = reinterpret_cast<Lanes>(reinterpret_cast<Bits>(sum) & 0x7fffffffu);
    const Lanes absDifference = reinterpret_cast<Lanes>(reinterpret_cast<Bits>(difference) & 0x7fffffffu);
    const Lanes extent = absSum < absDifference ? absDifference : absSum;
    const Lanes low = _culling.visibleOrigin - extent;
    const Lanes high = low + (_culling.visibleSize + 2.0f * extent);
    const auto inside = (onWindow >= low) & (onWindow <= high);
    return inside[0] != 0 && inside[1] != 0;
}

} // namespace tern
