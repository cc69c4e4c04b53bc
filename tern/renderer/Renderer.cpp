#include "tern/renderer/Renderer.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "tern/2d/Camera.h"
#include "tern/2d/Scene.h"
#include "tern/base/Configuration.h"
#include "tern/base/Director.h"
#include "tern/base/Log.h"
#include "tern/base/ParallelFor.h"
#include "tern/base/Prefetch.h"
#include "tern/renderer/BatchCommand.h"
#include "tern/renderer/CustomCommand.h"
#include "tern/renderer/GLExtensions.h"
#include "tern/renderer/GLStateCache.h"
#include "tern/renderer/GroupCommand.h"
#include "tern/renderer/MeshCommand.h"
#include "tern/renderer/PrimitiveCommand.h"
#include "tern/renderer/RenderState.h"
#include "tern/renderer/TrianglesCommand.h"

namespace tern {

namespace {

constexpr int INITIAL_BATCH_RECORDS = 500;

static_assert(offsetof(V3F_C4B_T2F, colors) == 12 && sizeof(V3F_C4B_T2F) >= 16);

// The index pattern of a quad's two triangles (tl bl tr, br tr bl).
constexpr unsigned short kQuadIndices[6] = {0, 1, 2, 3, 2, 1};

bool isQuad(const TrianglesCommand& command)
{
    return command.getVertexCount() == 4 && command.getIndexCount() == 6 &&
        std::memcmp(command.getIndices(), kQuadIndices, sizeof(kQuadIndices)) == 0;
}

RenderState::StateBlock* defaultBlock() { return RenderState::StateBlock::_defaultState; }

// Shareable vertex-array objects: the Configuration decides (a driver may
// export the entry points without the extension), and the state cache, which
// binds them, follows the same answer.
bool useVAO() { return Configuration::getInstance()->supportsShareableVAO() && glext::hasVertexArrayObjects(); }

// Vertex-array objects and buffer mapping together.
bool useVAOAndMapping()
{
    return useVAO() && Configuration::getInstance()->supportsMapBuffer() && glext::hasMapBuffer();
}

// The vertex attributes read the bound array buffer from `base` bytes on.
void setVertexPointers(uintptr_t base = 0)
{
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V3F_C4B_T2F),
                          reinterpret_cast<GLvoid*>(base + offsetof(V3F_C4B_T2F, vertices)));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V3F_C4B_T2F),
                          reinterpret_cast<GLvoid*>(base + offsetof(V3F_C4B_T2F, colors)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(V3F_C4B_T2F),
                          reinterpret_cast<GLvoid*>(base + offsetof(V3F_C4B_T2F, texCoords)));
}

// GL state of the 2D lists (negative, zero and positive global Z).
void apply2DState(bool depthTest)
{
    if (depthTest) {
        Renderer::enableDepthTest();
        glDepthMask(GL_TRUE);
    } else {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
    }
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    if (auto* block = defaultBlock()) {
        block->setDepthTest(depthTest);
        block->setDepthWrite(depthTest);
        block->setBlend(true);
        block->setCullFace(false);
    }
}

void apply3DState(bool transparent)
{
    Renderer::enableDepthTest();
    glDepthMask(transparent ? GL_FALSE : GL_TRUE);
    if (transparent) {
        glEnable(GL_BLEND);
    } else {
        glDisable(GL_BLEND);
    }
    glEnable(GL_CULL_FACE);
    if (auto* block = defaultBlock()) {
        block->setDepthTest(true);
        block->setDepthWrite(!transparent);
        block->setBlend(transparent);
        block->setCullFace(true);
    }
}

} // namespace

// RenderQueue

RenderQueue::RenderQueue() = default;

std::vector<RenderCommand*>& RenderQueue::listFor(const RenderCommand& command)
{
    const float z = command.getGlobalOrder();
    // A 3D command keeps to the 3D lists unless its order is non-zero.
    if (command.is3D() && !(z < 0) && !(z > 0)) return _commands[command.isTransparent() ? TRANSPARENT_3D : OPAQUE_3D];
    return listFor2D(z);
}

std::vector<RenderCommand*>& RenderQueue::listFor2D(float globalOrder)
{
    if (globalOrder < 0) return _commands[GLOBALZ_NEG];
    if (globalOrder > 0) return _commands[GLOBALZ_POS];
    // Zero, and a NaN order as well.
    return _commands[GLOBALZ_ZERO];
}

ssize_t RenderQueue::size() const
{
    ssize_t result = 0;
    for (const auto& list : _commands)
        result += static_cast<ssize_t>(list.size());
    return result;
}

void RenderQueue::sort()
{
    // Stable: equal keys keep submission order.
    std::stable_sort(_commands[TRANSPARENT_3D].begin(), _commands[TRANSPARENT_3D].end(),
                     [](const RenderCommand* a, const RenderCommand* b) { return a->getDepth() > b->getDepth(); });
    const auto byZ = [](const RenderCommand* a, const RenderCommand* b) {
        return a->getGlobalOrder() < b->getGlobalOrder();
    };
    std::stable_sort(_commands[GLOBALZ_NEG].begin(), _commands[GLOBALZ_NEG].end(), byZ);
    std::stable_sort(_commands[GLOBALZ_POS].begin(), _commands[GLOBALZ_POS].end(), byZ);
}

RenderCommand* RenderQueue::operator[](ssize_t index) const
{
    for (const auto& list : _commands) {
        const auto count = static_cast<ssize_t>(list.size());
        if (index < count) return list[index];
        index -= count;
    }
    return nullptr;
}

void RenderQueue::clear()
{
    for (auto& list : _commands)
        list.clear();
}

void RenderQueue::realClear()
{
    for (auto& list : _commands)
        std::vector<RenderCommand*>().swap(list);
}

void RenderQueue::saveRenderState()
{
    _isDepthEnabled = glIsEnabled(GL_DEPTH_TEST) != GL_FALSE;
    _isCullEnabled = glIsEnabled(GL_CULL_FACE) != GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &_isDepthWrite);
}

void RenderQueue::restoreRenderState()
{
    if (_isCullEnabled) {
        glEnable(GL_CULL_FACE);
    } else {
        glDisable(GL_CULL_FACE);
    }
    if (_isDepthEnabled) {
        Renderer::enableDepthTest();
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(_isDepthWrite);
    if (auto* block = defaultBlock()) {
        block->setCullFace(_isCullEnabled);
        block->setDepthTest(_isDepthEnabled);
        block->setDepthWrite(_isDepthWrite != GL_FALSE);
    }
}

// Renderer

Renderer::Renderer()
{
    _commandGroupStack.push_back(0);
    _renderGroups.emplace_back();
    updateCurrentQueue();

    _verts = new V3F_C4B_T2F[VBO_SIZE]();
    _indices = new GLushort[INDEX_VBO_SIZE]();
    _quadIndexPattern = new GLushort[INDEX_VBO_SIZE];
    for (int i = 0; i < INDEX_VBO_SIZE; ++i)
        _quadIndexPattern[i] = static_cast<GLushort>(i / 6 * 4 + kQuadIndices[i % 6]);

    _triBatchesToDrawCapacity = INITIAL_BATCH_RECORDS;
    _triBatchesToDraw = static_cast<TriBatchToDraw*>(std::malloc(sizeof(TriBatchToDraw) * _triBatchesToDrawCapacity));

    _groupCommandManager = new (std::nothrow) GroupCommandManager(this);
}

Renderer::~Renderer()
{
    if (s_deferredDepthOwner == this) s_deferredDepthOwner = nullptr;
    for (auto& queue : _renderGroups)
        queue.realClear();
    _renderGroups.clear();
    _currentQueue = nullptr;
    safeRelease(_groupCommandManager);

    // GL objects exist only once the GL view was assigned.
    if (_glViewAssigned) {
        glDeleteBuffers(2, _buffersVBO);
        if (_buffersVAO != 0) {
            glext::deleteVertexArraysOES(1, &_buffersVAO);
            GL::bindVAO(0);
        }
    }
    std::free(_triBatchesToDraw);
    std::free(_stagedVerts);
    std::free(_stagedCommands);
    delete[] _verts;
    delete[] _indices;
    delete[] _quadIndexPattern;
}

void Renderer::initGLView()
{
    setupBuffer();
    _glViewAssigned = true;
}

void Renderer::setupBuffer()
{
    if (useVAO()) {
        setupVBOAndVAO();
    } else {
        setupVBO();
    }
}

void Renderer::setupVBOAndVAO()
{
    glext::genVertexArraysOES(1, &_buffersVAO);
    GL::bindVAO(_buffersVAO);

    glGenBuffers(2, _buffersVBO);
    _vertexBufferBytes = 0;
    _vertexBufferUsed = 0;
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    setVertexPointers();
    _vertexPointersBase = 0;

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(_indices[0]) * INDEX_VBO_SIZE, _indices, GL_STATIC_DRAW);
    _elementBufferHoldsPattern = false;

    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void Renderer::setupVBO()
{
    _elementBufferHoldsPattern = false;
    glGenBuffers(2, _buffersVBO);
    _vertexBufferBytes = 0;
}

void Renderer::addCommand(RenderCommand* command)
{
    if (_currentQueue) {
        _currentQueue->push_back(command);
    } else {
        _renderGroups[_commandGroupStack.back()].push_back(command);
    }
}

void Renderer::pushGroup(int renderQueueID)
{
    _commandGroupStack.push_back(renderQueueID);
    updateCurrentQueue();
}

void Renderer::popGroup()
{
    _commandGroupStack.pop_back();
    updateCurrentQueue();
}

void Renderer::updateCurrentQueue()
{
    // Queues live in a deque: the address stays good while queues are added.
    const int id = _commandGroupStack.empty() ? -1 : _commandGroupStack.back();
    _currentQueue = id >= 0 && id < static_cast<int>(_renderGroups.size()) ? &_renderGroups[id] : nullptr;
}

int Renderer::createRenderQueue()
{
    _renderGroups.emplace_back();
    // The group on top may have named this queue before it existed.
    updateCurrentQueue();
    return static_cast<int>(_renderGroups.size()) - 1;
}

void Renderer::render()
{
    _isRendering = true;
    if (_glViewAssigned) {
        // Queues that only group commands reach are sorted too.
        for (auto& queue : _renderGroups)
            queue.sort();
        visitRenderQueue(_renderGroups[0]);
    }
    clean();
    _isRendering = false;
}

void Renderer::clean()
{
    for (auto& queue : _renderGroups)
        queue.clear();
    _queuedTriangleCount = 0;
    _filledVertex = 0;
    _filledIndex = 0;
    _lastBatchedMeshCommand = nullptr;
    _vertexBufferDrawn = false;
    _stagedSegments.clear();
    _stagedQuads = 0;
    _quadRunsUsed = 0;
    _openQuadRun = nullptr;
    // The next pass may come from another camera, moved or resized meanwhile.
    _culling.camera = nullptr;
}

Renderer* Renderer::s_deferredDepthOwner = nullptr;

void Renderer::clear()
{
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    if (glIsEnabled(GL_DEPTH_TEST)) {
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (s_deferredDepthOwner == this) s_deferredDepthOwner = nullptr;
    } else {
        // Until depth is tested, its contents make no difference to a pixel.
        glClear(GL_COLOR_BUFFER_BIT);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_deferredDepth.framebuffer);
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &_deferredDepth.depth);
        _deferredDepth.scissor = glIsEnabled(GL_SCISSOR_TEST);
        if (_deferredDepth.scissor) glGetIntegerv(GL_SCISSOR_BOX, _deferredDepth.scissorBox);
        s_deferredDepthOwner = this;
    }
    glDepthMask(GL_FALSE);
    if (auto* block = defaultBlock()) block->setDepthWrite(false);
}

void Renderer::clearDeferredDepth()
{
    if (s_deferredDepthOwner != nullptr) s_deferredDepthOwner->runDeferredDepthClear();
}

void Renderer::enableDepthTest()
{
    clearDeferredDepth();
    glEnable(GL_DEPTH_TEST);
}

void Renderer::runDeferredDepthClear()
{
    s_deferredDepthOwner = nullptr;
    // As it was when the clear was asked for, then back as it is now.
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    GLfloat depth = 1.0f;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    GLboolean depthWrite = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLint scissorBox[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox);

    const DeferredDepthClear& asked = _deferredDepth;
    if (framebuffer != asked.framebuffer) glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(asked.framebuffer));
    if (asked.scissor) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(asked.scissorBox[0], asked.scissorBox[1], asked.scissorBox[2], asked.scissorBox[3]);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glClearDepthf(asked.depth);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);

    glDepthMask(depthWrite);
    glClearDepthf(depth);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    else
        glDisable(GL_SCISSOR_TEST);
    glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    if (framebuffer != asked.framebuffer) glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
}

void Renderer::setDepthTest(bool enable)
{
    if (enable) {
        glClearDepthf(1.0f);
        enableDepthTest();
        glDepthFunc(GL_LEQUAL);
        if (auto* block = defaultBlock()) {
            block->setDepthTest(true);
            block->setDepthFunction(GL_LEQUAL);
        }
    } else {
        glDisable(GL_DEPTH_TEST);
        if (auto* block = defaultBlock()) block->setDepthTest(false);
    }
    _isDepthTestFor2D = enable;
}

void Renderer::visitRenderQueue(RenderQueue& queue)
{
    queue.saveRenderState();

    struct Pass {
        RenderQueue::QUEUE_GROUP group;
        void (*applyState)(bool);
        bool argument;
    };
    const Pass passes[] = {
        {RenderQueue::GLOBALZ_NEG, apply2DState, _isDepthTestFor2D},
        {RenderQueue::OPAQUE_3D, apply3DState, false},
        {RenderQueue::TRANSPARENT_3D, apply3DState, true},
        {RenderQueue::GLOBALZ_ZERO, apply2DState, _isDepthTestFor2D},
        {RenderQueue::GLOBALZ_POS, apply2DState, _isDepthTestFor2D},
    };
    for (const Pass& pass : passes) {
        std::vector<RenderCommand*>& list = queue.getSubQueue(pass.group);
        if (list.empty()) continue;
        pass.applyState(pass.argument);
        // By index: a command may queue further commands while it executes.
        for (size_t i = 0; i < list.size(); ++i) {
            prefetchCommands(list, i);
            processRenderCommand(list[i]);
        }
        flush();
    }

    queue.restoreRenderState();
}

void Renderer::prefetchCommands(const std::vector<RenderCommand*>& list, size_t index)
{
    // Commands live inside their nodes, all over the heap, and a triangles
    // command's vertices elsewhere again: the command is asked for first, its
    // vertices once the command itself has arrived.
    constexpr size_t commandAhead = 8;
    constexpr size_t geometryAhead = 4;
    if (index + commandAhead < list.size()) prefetchBytes(list[index + commandAhead], sizeof(TrianglesCommand));
    if (index + geometryAhead < list.size()) {
        const RenderCommand* next = list[index + geometryAhead];
        if (next->getType() == RenderCommand::Type::TRIANGLES_COMMAND) {
            const auto* triangles = static_cast<const TrianglesCommand*>(next);
            if (triangles->getVertexCount() > 0)
                prefetchBytes(triangles->getVertices(),
                              std::min<size_t>(sizeof(V3F_C4B_T2F) * triangles->getVertexCount(), 512));
        }
    }
}

void Renderer::processRenderCommand(RenderCommand* command)
{
    switch (command->getType()) {
    case RenderCommand::Type::TRIANGLES_COMMAND: {
        endMeshBatch();
        auto* cmd = static_cast<TrianglesCommand*>(command);
        const int vertexCount = cmd->getVertexCount();
        const int indexCount = cmd->getIndexCount();
        if (vertexCount < 0 || indexCount < 0 || vertexCount > VBO_SIZE || indexCount > INDEX_VBO_SIZE) {
            // It would not fit the client arrays even alone; drawing it would write past them.
            log("Renderer::processRenderCommand error: triangles command of %d vertices and %d indices exceeds "
                "%d vertices or %d indices, not drawn",
                vertexCount, indexCount, VBO_SIZE, INDEX_VBO_SIZE);
            break;
        }
        if (_filledVertex + vertexCount > VBO_SIZE || _filledIndex + indexCount > INDEX_VBO_SIZE) {
            drawBatchedTriangles();
        }
        queueTriangles(cmd);
        break;
    }
    case RenderCommand::Type::QUAD_COMMAND:
        endMeshBatch();
        queueQuadRun(static_cast<QuadRunCommand*>(command));
        break;
    case RenderCommand::Type::CUSTOM_COMMAND:
        flush();
        // Its own GL calls may test depth.
        if (static_cast<CustomCommand*>(command)->mayTestDepth()) clearDeferredDepth();
        static_cast<CustomCommand*>(command)->execute();
        break;
    case RenderCommand::Type::GROUP_COMMAND: {
        flush();
        const int queueID = static_cast<GroupCommand*>(command)->getRenderQueueID();
        if (queueID >= 0 && queueID < static_cast<int>(_renderGroups.size())) {
            visitRenderQueue(_renderGroups[queueID]);
        }
        break;
    }
    case RenderCommand::Type::BATCH_COMMAND:
        flush();
        static_cast<BatchCommand*>(command)->execute();
        break;
    case RenderCommand::Type::PRIMITIVE_COMMAND:
        flush();
        static_cast<PrimitiveCommand*>(command)->execute();
        break;
    case RenderCommand::Type::MESH_COMMAND: {
        drawBatchedTriangles();
        auto* cmd = static_cast<MeshCommand*>(command);
        if (!cmd->isSkipBatching() && _lastBatchedMeshCommand &&
            _lastBatchedMeshCommand->getMaterialID() == cmd->getMaterialID()) {
            cmd->batchDraw();
            break;
        }
        endMeshBatch();
        if (cmd->isSkipBatching()) {
            cmd->execute();
        } else {
            cmd->preBatchDraw();
            cmd->batchDraw();
            _lastBatchedMeshCommand = cmd;
        }
        break;
    }
    default:
        break;
    }
}

void Renderer::flush()
{
    drawBatchedTriangles();
    endMeshBatch();
}

void Renderer::endMeshBatch()
{
    if (_lastBatchedMeshCommand) _lastBatchedMeshCommand->postBatchDraw();
    _lastBatchedMeshCommand = nullptr;
}

namespace {

// Writes `count` vertices moved to world space by the matrix's columns, four
// lanes at a time; each lane adds in the same order as the scalar product would.
template <int Fixed>
inline void transformVertices(V3F_C4B_T2F* dst, const V3F_C4B_T2F* src, const Lanes* column, int count)
{
    const int n = Fixed > 0 ? Fixed : count;
    for (int i = 0; i < n; ++i) {
        const Lanes p =
            column[0] * src[i].vertices.x + column[1] * src[i].vertices.y + column[2] * src[i].vertices.z + column[3];
        // Sixteen bytes: the fourth lane lands on the colour, written next.
        std::memcpy(static_cast<void*>(&dst[i]), &p, sizeof(p));
        dst[i].colors = src[i].colors;
        dst[i].texCoords = src[i].texCoords;
    }
}

template <int Fixed> inline void offsetIndices(GLushort* dst, const unsigned short* src, int count, int base)
{
    const int n = Fixed > 0 ? Fixed : count;
    for (int i = 0; i < n; ++i)
        dst[i] = static_cast<GLushort>(src[i] + base);
}

} // namespace

void Renderer::fillVerticesAndIndices(const TrianglesCommand* cmd)
{
    const int vertexCount = cmd->getVertexCount();
    const int indexCount = cmd->getIndexCount();

    // To world space on the CPU, so that commands with different matrices share
    // one draw; each vertex is written once, already transformed (a copy and a
    // second pass cost a library call and another trip through memory per command).
    V3F_C4B_T2F* dst = _verts + _filledVertex;
    const V3F_C4B_T2F* src = cmd->getVertices();
    Lanes column[4];
    std::memcpy(column, cmd->getModelView().m, sizeof(column));
    if (vertexCount == 4 && indexCount == 6) {
        // A quad, nearly every command: loops of known length unroll.
        transformVertices<4>(dst, src, column, 4);
        if (!_indicesFollowPattern || !isQuad(*cmd)) {
            leaveIndexPattern();
            offsetIndices<6>(_indices + _filledIndex, cmd->getIndices(), 6, _filledVertex);
        }
    } else {
        transformVertices<0>(dst, src, column, vertexCount);
        leaveIndexPattern();
        offsetIndices<0>(_indices + _filledIndex, cmd->getIndices(), indexCount, _filledVertex);
    }

    _filledVertex += vertexCount;
    _filledIndex += indexCount;
}

void Renderer::beginBatch()
{
    _filledVertex = 0;
    _filledIndex = 0;
    _triBatchesToDraw[0] = {nullptr, 0, 0};
    _lastBatch = 0;
    _stagedSegments.clear();
    _indicesFollowPattern = true;
}

void Renderer::leaveIndexPattern()
{
    if (!_indicesFollowPattern) return;
    std::memcpy(_indices, _quadIndexPattern, sizeof(_indices[0]) * _filledIndex);
    _indicesFollowPattern = false;
}

void Renderer::queueTriangles(TrianglesCommand* cmd)
{
    // Filled while the command is at hand, rather than in a second pass over
    // every queued command when the batch is drawn.
    const bool first = _queuedTriangleCount == 0;
    if (first) beginBatch();
    fillVerticesAndIndices(cmd);
    recordBatchPiece(cmd, cmd->getMaterialID(), !cmd->isSkipBatching(), cmd->getIndexCount(), first);
    ++_queuedTriangleCount;
}

void Renderer::recordBatchPiece(TrianglesCommand* cmd, uint32_t materialID, bool batchable, int indexCount, bool first)
{
    int& batch = _lastBatch;
    if (batchable && (first || (_lastJoinable && materialID == _lastMaterialID))) {
        // The last command of a batch supplies the material.
        _triBatchesToDraw[batch].indicesToDraw += indexCount;
        _triBatchesToDraw[batch].cmd = cmd;
    } else {
        if (!first) {
            ++batch;
            _triBatchesToDraw[batch].offset =
                _triBatchesToDraw[batch - 1].offset + _triBatchesToDraw[batch - 1].indicesToDraw;
        }
        _triBatchesToDraw[batch].cmd = cmd;
        _triBatchesToDraw[batch].indicesToDraw = indexCount;
    }

    growBatchRecords();

    _lastMaterialID = materialID;
    _lastJoinable = batchable;
}

void Renderer::growBatchRecords()
{
    if (_lastBatch + 1 >= _triBatchesToDrawCapacity) {
        _triBatchesToDrawCapacity = static_cast<int>(_triBatchesToDrawCapacity * 1.4);
        _triBatchesToDraw = static_cast<TriBatchToDraw*>(
            std::realloc(_triBatchesToDraw, sizeof(TriBatchToDraw) * _triBatchesToDrawCapacity));
    }
}

bool Renderer::stagesQuad(const TrianglesCommand& command) const
{
    const float z = command.getGlobalOrder();
    // A NaN order never equals a run's, so it would open a run per quad.
    return _currentQueue != nullptr && !_isRendering && !command.is3D() && !command.isSkipBatching() && z == z &&
        isQuad(command);
}

void Renderer::transformQuad(V3F_C4B_T2F* dst, const TrianglesCommand& command)
{
    Lanes column[4];
    std::memcpy(column, command.getModelView().m, sizeof(column));
    transformVertices<4>(dst, command.getVertices(), column, 4);
}

void Renderer::addQuadCommand(TrianglesCommand* command)
{
    if (!stagesQuad(*command)) {
        addCommand(command);
        return;
    }
    if (_stagedQuads == _stagedCapacity) growStagedQuads(_stagedQuads + 1);
    transformQuad(_stagedVerts + 4 * static_cast<size_t>(_stagedQuads), *command);
    appendStagedQuads(&command, 1, command->getMaterialID(), command->getGlobalOrder());
}

V3F_C4B_T2F* Renderer::reserveStagedQuads(int count)
{
    if (_stagedQuads + count > _stagedCapacity) growStagedQuads(_stagedQuads + count);
    return _stagedVerts + 4 * static_cast<size_t>(_stagedQuads);
}

void Renderer::addStagedQuads(TrianglesCommand* const* commands, int count, uint32_t materialID, float globalOrder,
                              const V3F_C4B_T2F* verts)
{
    V3F_C4B_T2F* slot = _stagedVerts + 4 * static_cast<size_t>(_stagedQuads);
    // Quads culled or filed otherwise left holes in the reserved room: close them.
    if (verts != slot) std::memmove(static_cast<void*>(slot), verts, sizeof(V3F_C4B_T2F) * 4 * count);
    appendStagedQuads(commands, count, materialID, globalOrder);
}

void Renderer::appendStagedQuads(TrianglesCommand* const* commands, int count, uint32_t materialID, float z)
{
    // Every staged quad is 2D: its list follows from the order alone.
    std::vector<RenderCommand*>& list = _currentQueue->listFor2D(z);
    QuadRunCommand* run = _openQuadRun;
    // Equal orders keep their places in the stable sort by order, so a run of
    // them stays where its quads' commands would have been.
    if (run == nullptr || list.empty() || list.back() != run || run->getMaterialID() != materialID ||
        run->getGlobalOrder() != z) {
        run = openQuadRun(list, z, materialID);
    }
    std::memcpy(_stagedCommands + _stagedQuads, commands, sizeof(TrianglesCommand*) * count);
    _stagedQuads += count;
    run->addQuads(count);
}

QuadRunCommand* Renderer::openQuadRun(std::vector<RenderCommand*>& list, float globalOrder, uint32_t materialID)
{
    if (_quadRunsUsed == _quadRuns.size()) _quadRuns.emplace_back();
    QuadRunCommand* run = &_quadRuns[_quadRunsUsed++];
    run->start(globalOrder, materialID, _stagedQuads);
    list.push_back(run);
    _openQuadRun = run;
    return run;
}

void Renderer::growStagedQuads(int needed)
{
    // Only between renders: no drawn piece points into the old arrays.
    int capacity = std::max(1024, _stagedCapacity * 2);
    while (capacity < needed)
        capacity *= 2;
    auto* verts =
        static_cast<V3F_C4B_T2F*>(std::realloc(_stagedVerts, sizeof(V3F_C4B_T2F) * 4 * static_cast<size_t>(capacity)));
    if (verts == nullptr) throw std::bad_alloc();
    _stagedVerts = verts;
    auto* commands =
        static_cast<TrianglesCommand**>(std::realloc(_stagedCommands, sizeof(TrianglesCommand*) * capacity));
    if (commands == nullptr) throw std::bad_alloc();
    _stagedCommands = commands;
    _stagedCapacity = capacity;
}

void Renderer::queueQuadRun(const QuadRunCommand* run)
{
    const uint32_t materialID = run->getMaterialID();
    const int quadCount = run->getQuadCount();
    int done = 0;
    while (done < quadCount) {
        // Where the run's commands one by one would have drawn the batch: at
        // the first quad that does not fit.
        const bool first = _queuedTriangleCount == 0;
        if (first) beginBatch();
        const int room = std::min((VBO_SIZE - _filledVertex) / 4, (INDEX_VBO_SIZE - _filledIndex) / 6);
        if (room == 0) {
            drawBatchedTriangles();
            continue;
        }
        const int count = std::min(room, quadCount - done);
        const int quad = run->getFirstQuad() + done;

        // The vertices stay staged until the upload copies them.
        const V3F_C4B_T2F* source = _stagedVerts + 4 * static_cast<size_t>(quad);
        if (!_stagedSegments.empty() && _stagedSegments.back().start + _stagedSegments.back().count == _filledVertex &&
            _stagedSegments.back().source + _stagedSegments.back().count == source) {
            _stagedSegments.back().count += 4 * count;
        } else {
            _stagedSegments.push_back({_filledVertex, 4 * count, source});
        }
        if (!_indicesFollowPattern) {
            GLushort* indices = _indices + _filledIndex;
            for (int i = 0; i < count; ++i)
                offsetIndices<6>(indices + 6 * i, kQuadIndices, 6, _filledVertex + 4 * i);
        }

        // The piece's last quad supplies the material, as the last command would.
        recordBatchPiece(_stagedCommands[quad + count - 1], materialID, true, 6 * count, first);
        _queuedTriangleCount += count;
        _filledVertex += 4 * count;
        _filledIndex += 6 * count;
        done += count;
    }
}

void Renderer::copyBatchVertices(V3F_C4B_T2F* dst) const
{
    int at = 0;
    for (const StagedSegment& segment : _stagedSegments) {
        if (segment.start > at)
            std::memcpy(static_cast<void*>(dst + at), _verts + at, sizeof(V3F_C4B_T2F) * (segment.start - at));
        std::memcpy(static_cast<void*>(dst + segment.start), segment.source, sizeof(V3F_C4B_T2F) * segment.count);
        at = segment.start + segment.count;
    }
    if (_filledVertex > at)
        std::memcpy(static_cast<void*>(dst + at), _verts + at, sizeof(V3F_C4B_T2F) * (_filledVertex - at));
}

void Renderer::placeStagedVertices()
{
    for (const StagedSegment& segment : _stagedSegments)
        std::memcpy(static_cast<void*>(_verts + segment.start), segment.source, sizeof(V3F_C4B_T2F) * segment.count);
    _stagedSegments.clear();
}

void Renderer::drawBatchedTriangles()
{
    if (_queuedTriangleCount == 0) return;

    // The client arrays were filled and the batches grouped as the commands arrived.
    const int batch = _lastBatch;

    // Upload.
    const bool vaoPath = _buffersVAO != 0 && useVAOAndMapping();
    const GLsizeiptr vertexBytes = static_cast<GLsizeiptr>(sizeof(_verts[0])) * _filledVertex;
    if (vaoPath) {
        GL::bindVAO(_buffersVAO);
        glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        if (Configuration::getInstance()->prefersBufferOrphaning()) {
            // Orphan the old storage so the driver need not wait for the previous draw.
            glBufferData(GL_ARRAY_BUFFER, vertexBytes, nullptr, GL_STATIC_DRAW);
            _vertexBufferBytes = vertexBytes;
            _vertexBufferUsed = 0;
        } else if (!_vertexBufferDrawn && _vertexBufferBytes >= vertexBytes) {
            // Refilled in place from the start.
            _vertexBufferUsed = 0;
        } else if (!_vertexBufferDrawn || _vertexBufferUsed + vertexBytes > _vertexBufferBytes) {
            // Sized once for two whole client arrays. Storage a draw of this
            // pass reads is never refilled (the driver would finish that draw
            // first): a later batch of the pass goes after the vertices drawn
            // so far, and gets fresh storage only when it does not fit there.
            _vertexBufferBytes = static_cast<GLsizeiptr>(sizeof(_verts[0])) * VBO_SIZE * 2;
            glBufferData(GL_ARRAY_BUFFER, _vertexBufferBytes, nullptr, GL_STATIC_DRAW);
            _vertexBufferUsed = 0;
        }
        void* buffer = glext::mapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
        if (buffer) {
            copyBatchVertices(reinterpret_cast<V3F_C4B_T2F*>(static_cast<char*>(buffer) + _vertexBufferUsed));
            glext::unmapBufferOES(GL_ARRAY_BUFFER);
        } else if (vertexBytes > 0) {
            placeStagedVertices();
            glBufferSubData(GL_ARRAY_BUFFER, _vertexBufferUsed, vertexBytes, _verts);
        }
        // The vertex-array object keeps where the attributes start.
        if (_vertexPointersBase != _vertexBufferUsed) {
            setVertexPointers(static_cast<uintptr_t>(_vertexBufferUsed));
            _vertexPointersBase = _vertexBufferUsed;
        }
        _vertexBufferUsed += vertexBytes;
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    } else {
        placeStagedVertices();
        glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        glBufferData(GL_ARRAY_BUFFER, vertexBytes, _verts, GL_DYNAMIC_DRAW);
        GL::enableVertexAttribs(7);
        setVertexPointers();
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    if (!_indicesFollowPattern) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(_indices[0])) * _filledIndex, _indices,
                     GL_STATIC_DRAW);
        _elementBufferHoldsPattern = false;
    } else if (!_elementBufferHoldsPattern) {
        // Quads only: the whole pattern is uploaded once and serves every such batch after.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(_indices[0])) * INDEX_VBO_SIZE,
                     _quadIndexPattern, GL_STATIC_DRAW);
        _elementBufferHoldsPattern = true;
    }

    // Draw.
    for (int i = 0; i <= batch; ++i) {
        const TriBatchToDraw& record = _triBatchesToDraw[i];
        record.cmd->useMaterial();
        glDrawElements(GL_TRIANGLES, record.indicesToDraw, GL_UNSIGNED_SHORT,
                       reinterpret_cast<GLvoid*>(static_cast<uintptr_t>(record.offset) * sizeof(_indices[0])));
        _drawnBatches++;
        _drawnVertices += record.indicesToDraw;
    }

    _vertexBufferDrawn = true;

    // Clean up.
    if (vaoPath) {
        GL::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    _queuedTriangleCount = 0;
    _filledVertex = 0;
    _filledIndex = 0;
}

void Renderer::prepareCulling(const Camera* camera)
{
    // Sprite runs test culling from several threads at once: they only read
    // what is set here, so it must be set before a run is shared out.
    assert(!ParallelFor::insideBody() && "culling set up inside a shared run");
    Director* director = Director::getInstance();
    _culling.camera = camera;
    // While the camera visits, the scene has just refreshed its view-projection.
    std::memcpy(_culling.projection, camera->getViewProjectionMatrix().m, sizeof(_culling.projection));
    const Size window = director->getWinSize();
    const Vec2 origin = director->getVisibleOrigin();
    const Size visible = director->getVisibleSize();
    _culling.window = Lanes{window.width, window.height, 0.0f, 0.0f};
    _culling.visibleOrigin = Lanes{origin.x, origin.y, 0.0f, 0.0f};
    _culling.visibleSize = Lanes{visible.width, visible.height, 0.0f, 0.0f};
}

bool Renderer::checkVisibility(const Mat4& transform, const Size& size)
{
    const Camera* visiting = Camera::getVisitingCamera();
    if (visiting == nullptr) return true;
    if (visiting != _culling.camera) {
        // Only the default camera culls.
        Scene* scene = Director::getInstance()->getRunningScene();
        if (scene == nullptr || scene->getDefaultCamera() != visiting) return true;
        prepareCulling(visiting);
    }
    return isVisibleForCulling(transform, size);
}

} // namespace tern
