/*
 * Runs Detour path finding and crowd movement for scene nodes. A NavMesh is built from one tile
 * and owns the mesh, the query, the crowd and the tile cache; agents and obstacles are components
 * that borrow those pointers from the moment they are added until they are removed. Each update()
 * first copies node positions into the crowd and the cache, then steps both, then copies results
 * back, with sync flags choosing the directions per component. Move requests are only recorded
 * when made and go to the crowd in that first phase. findPath() works apart from the crowd and
 * answers at once.
 */
#include "tern/navmesh/NavMesh.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <cmath>
#include <cstring>
#include <new>

#include <DetourDebugDraw.h>

#include "tern/2d/Node.h"
#include "tern/base/Log.h"
#include "tern/navmesh/NavMeshDebugDraw.h"

namespace tern {

namespace {

// Crowd capacity: addAgent() returns -1 once all 128 slots are taken, and the agent methods test
// for that.
constexpr int kMaxAgents = 128;
constexpr float kMaxAgentRadius = 2.0f;
constexpr int kMaxSearchNodes = 2048;
constexpr int kMaxObstacles = 128;
constexpr int kMaxPathPolys = 256;
// Half sizes of the box searched around a point: for (10, 0, 5) it spans 8 to 12 in x, -4 to 4 in
// y and 3 to 7 in z.
const float kSearchExtents[3] = {2.0f, 4.0f, 2.0f};

bool has(NavMeshSyncFlag flags, NavMeshSyncFlag bit) { return (static_cast<int>(flags) & static_cast<int>(bit)) != 0; }

// Tiles of this mesh are never compressed: stored as they are.
struct PlainCompressor : public dtTileCacheCompressor {
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override
    {
        if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(compressed, buffer, static_cast<size_t>(bufferSize));
        *compressedSize = bufferSize;
        return DT_SUCCESS;
    }
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override
    {
        if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(buffer, compressed, static_cast<size_t>(compressedSize));
        *bufferSize = compressedSize;
        return DT_SUCCESS;
    }
};

// Rebuilt tiles are walkable everywhere.
struct WalkableProcess : public dtTileCacheMeshProcess {
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override
    {
        for (int i = 0; i < params->polyCount; ++i) {
            polyAreas[i] = 0;
            // dtQueryFilter passes a polygon only if its flags share a bit with the include mask,
            // so 0 here would shut it out of searches.
            polyFlags[i] = 1;
        }
    }
};

Vec3 worldPosition(const Node* node)
{
    const Mat4 world = node->getNodeToWorldTransform();
    // The matrix is column-major, so elements 12 to 14 hold the translation.
    return Vec3(world.m[12], world.m[13], world.m[14]);
}

// Places the node at a world position, through its parent's inverse world matrix.
void setWorldPosition(Node* node, const Vec3& world)
{
    Vec3 local = world;
    if (const Node* parent = node->getParent()) {
        // The 1.0 is the w component, which makes the parent's translation count: under an
        // unrotated, unscaled parent at (10, 0, 0), world (12, 0, 0) becomes local (2, 0, 0).
        parent->getNodeToWorldTransform().getInversed().transformVector(world.x, world.y, world.z, 1.0f, &local);
    }
    node->setPosition3D(local);
}

dtCrowdAgentParams toDetour(const NavMeshAgentParam& p)
{
    dtCrowdAgentParams d{};
    d.radius = p.radius;
    d.height = p.height;
    d.maxAcceleration = p.maxAcceleration;
    d.maxSpeed = p.maxSpeed;
    d.collisionQueryRange = p.collisionQueryRange;
    d.pathOptimizationRange = p.pathOptimizationRange;
    d.separationWeight = p.separationWeight;
    d.updateFlags = p.updateFlags;
    d.obstacleAvoidanceType = p.obstacleAvoidanceType;
    d.queryFilterType = p.queryFilterType;
    return d;
}

} // namespace

// NavMeshAgent

NavMeshAgent* NavMeshAgent::create(const NavMeshAgentParam& param)
{
    auto* agent = new (std::nothrow) NavMeshAgent();
    if (agent && agent->initWithParam(param)) {
        agent->autorelease();
        return agent;
    }
    delete agent;
    return nullptr;
}

bool NavMeshAgent::initWithParam(const NavMeshAgentParam& param)
{
    _param = param;
    setName(getNavMeshAgentComponentName());
    return true;
}

void NavMeshAgent::onExit()
{
    removeFromCrowd();
    Component::onExit();
}

// Takes a crowd slot at the owner's world position, or at the origin without an owner. Both
// pointers are borrowed and must be dropped through removeFromCrowd() before the crowd is freed.
void NavMeshAgent::addTo(dtCrowd* crowd, dtNavMeshQuery* query)
{
    _crowd = crowd;
    _query = query;
    const Vec3 p = _owner ? worldPosition(_owner) : Vec3();
    const float pos[3] = {p.x, p.y, p.z};
    const dtCrowdAgentParams params = toDetour(_param);
    _agentID = _crowd->addAgent(pos, &params);
    // addAgent() has just received the current parameters, so no update is pending.
    _needUpdateAgent = false;
}

// Can be called repeatedly: the first call clears the pointers and the id, and later ones find
// nothing to remove. onExit(), removeNavMeshAgent() and the NavMesh destructor all rely on it.
void NavMeshAgent::removeFromCrowd()
{
    if (_crowd && _agentID != -1) _crowd->removeAgent(_agentID);
    _crowd = nullptr;
    _query = nullptr;
    _agentID = -1;
}

// Only records the request; preUpdate() passes it on. This lets a move be asked for before the
// agent joins a crowd, and a second call before then replaces the first.
void NavMeshAgent::move(const Vec3& destination, const MoveCallback& callback)
{
    _destination = destination;
    _moveCallback = callback;
    _needMove = true;
}

void NavMeshAgent::stop()
{
    if (_crowd && _agentID != -1) _crowd->resetMoveTarget(_agentID);
    _needMove = false;
}

Vec3 NavMeshAgent::getCurrentVelocity() const
{
    if (_crowd == nullptr || _agentID == -1) return Vec3();
    const dtCrowdAgent* agent = _crowd->getAgent(_agentID);
    return Vec3(agent->vel[0], agent->vel[1], agent->vel[2]);
}

bool NavMeshAgent::isOnOffMeshLink() const
{
    if (_crowd == nullptr || _agentID == -1) return false;
    return _crowd->getAgent(_agentID)->state == DT_CROWDAGENT_STATE_OFFMESH;
}

// Needs a valid crowd, id and owner, which preUpdate() checks. npos is overwritten directly, so
// the node's place wins over what the crowd last computed.
void NavMeshAgent::syncToAgent()
{
    dtCrowdAgent* agent = _crowd->getEditableAgent(_agentID);
    const Vec3 p = worldPosition(_owner);
    agent->npos[0] = p.x;
    agent->npos[1] = p.y;
    agent->npos[2] = p.z;
    if (_needUpdateAgent) {
        const dtCrowdAgentParams params = toDetour(_param);
        _crowd->updateAgentParameters(_agentID, &params);
        _needUpdateAgent = false;
    }
}

void NavMeshAgent::syncToNode()
{
    const dtCrowdAgent* agent = _crowd->getAgent(_agentID);
    setWorldPosition(_owner, Vec3(agent->npos[0], agent->npos[1], agent->npos[2]));

    const float speedSq = dtVlenSqr(agent->vel);
    // The threshold is on squared speed: a speed of 0.5 gives 0.25 and keeps the rotation, 0.6
    // gives 0.36 and can turn the node.
    if (_autoOrientation && speedSq > 0.3f) {
        Vec3 direction(agent->vel[0], agent->vel[1], agent->vel[2]);
        direction.normalize();
        Vec3 axis;
        // Finds the turn from _refAxes to the direction of travel as an axis and an angle. With
        // _refAxes (0, 0, 1) and velocity (2, 0, 0), the axis is (0, 1, 0), the dot product 0 and
        // the angle pi/2.
        Vec3::cross(_refAxes, direction, &axis);
        axis.normalize();
        // Rounding can push the dot product of unit vectors just past 1, where acos() gives NaN.
        const float cosine = std::fmax(-1.0f, std::fmin(1.0f, Vec3::dot(_refAxes, direction)));
        const float angle = std::acos(cosine);
        if (Vec3::dot(axis, axis) > 0.0f) _owner->setRotationQuat(Quaternion(axis, angle));
    }
}

void NavMeshAgent::preUpdate(float delta)
{
    if (_crowd == nullptr || _agentID == -1 || _owner == nullptr) return;
    _totalTimeAfterMove += delta;
    if (_moveCallback) _moveCallback(this, _totalTimeAfterMove);

    if (has(_syncFlag, NavMeshSyncFlag::NODE_TO_AGENT)) syncToAgent();

    // A request waits while the agent crosses an off-mesh link and is handled on the first
    // pre-update after it.
    if (_needMove && _query && !isOnOffMeshLink()) {
        const float target[3] = {_destination.x, _destination.y, _destination.z};
        const dtQueryFilter* filter = _crowd->getFilter(_param.queryFilterType);
        dtPolyRef ref = 0;
        float nearest[3];
        _query->findNearestPoly(target, kSearchExtents, filter, &ref, nearest);
        // ref is 0 when no polygon lies in the search box; the request is then dropped and any
        // earlier target stays.
        if (ref) _crowd->requestMoveTarget(_agentID, ref, nearest);
        _totalTimeAfterMove = 0.0f;
        _needMove = false;
    }
}

void NavMeshAgent::postUpdate(float)
{
    if (_crowd == nullptr || _agentID == -1 || _owner == nullptr) return;
    if (has(_syncFlag, NavMeshSyncFlag::AGENT_TO_NODE)) syncToNode();
}

// NavMeshObstacle

NavMeshObstacle* NavMeshObstacle::create(float radius, float height)
{
    auto* obstacle = new (std::nothrow) NavMeshObstacle();
    if (obstacle && obstacle->initWith(radius, height)) {
        obstacle->autorelease();
        return obstacle;
    }
    delete obstacle;
    return nullptr;
}

bool NavMeshObstacle::initWith(float radius, float height)
{
    _radius = radius;
    _height = height;
    setName(getNavMeshObstacleComponentName());
    return true;
}

void NavMeshObstacle::onExit()
{
    removeFromCache();
    Component::onExit();
}

void NavMeshObstacle::addTo(dtTileCache* tileCache)
{
    _tileCache = tileCache;
    _hasPosition = false; // added at the next pre-update
}

void NavMeshObstacle::removeFromCache()
{
    if (_tileCache && _obstacleID) _tileCache->removeObstacle(_obstacleID);
    _obstacleID = 0;
    _tileCache = nullptr;
}

void NavMeshObstacle::preUpdate(float)
{
    if (_tileCache == nullptr || _owner == nullptr || !has(_syncFlag, NavMeshSyncFlag::NODE_TO_AGENT)) return;
    const Vec3 p = worldPosition(_owner);
    // Compared exactly, so the smallest move counts; _hasPosition is false after addTo(), which
    // forces the first registration.
    const bool moved = !_hasPosition || p.x != _position.x || p.y != _position.y || p.z != _position.z;
    if (!moved && _radius == _lastRadius && _height == _lastHeight) return;
    // The obstacle is replaced rather than moved, since the tile cache has no call to change one.
    if (_obstacleID) _tileCache->removeObstacle(_obstacleID);
    // addObstacle() writes the reference only on success, so the removed one must not linger here.
    _obstacleID = 0;
    const float pos[3] = {p.x, p.y, p.z};
    _tileCache->addObstacle(pos, _radius, _height, &_obstacleID);
    _position = p;
    _hasPosition = true;
    _lastRadius = _radius;
    _lastHeight = _height;
}

void NavMeshObstacle::postUpdate(float)
{
    if (_tileCache == nullptr || _owner == nullptr || !has(_syncFlag, NavMeshSyncFlag::AGENT_TO_NODE)) return;
    if (const dtTileCacheObstacle* obstacle = _tileCache->getObstacleByRef(_obstacleID)) {
        setWorldPosition(_owner, Vec3(obstacle->cylinder.pos[0], obstacle->cylinder.pos[1], obstacle->cylinder.pos[2]));
    }
}

// NavMesh

NavMesh* NavMesh::create(const unsigned char* tileData, int tileDataSize)
{
    auto* mesh = new (std::nothrow) NavMesh();
    if (mesh && mesh->initWithTileData(tileData, tileDataSize)) {
        mesh->autorelease();
        return mesh;
    }
    delete mesh;
    return nullptr;
}

// On failure create() deletes the mesh, and the destructor frees the members allocated up to then.
bool NavMesh::initWithTileData(const unsigned char* tileData, int tileDataSize)
{
    // The header is read straight from this buffer further down, so at least its size must be
    // there.
    if (tileData == nullptr || tileDataSize < static_cast<int>(sizeof(dtMeshHeader))) {
        log("NavMesh::initWithTileData error: no tile data");
        return false;
    }
    // Detour gets its own dtAlloc copy because DT_TILE_FREE_DATA makes the mesh release it with
    // dtFree; the caller's buffer stays the caller's.
    auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(tileDataSize), DT_ALLOC_PERM));
    if (data == nullptr) return false;
    std::memcpy(data, tileData, static_cast<size_t>(tileDataSize));

    _navMesh = dtAllocNavMesh();
    if (_navMesh == nullptr || dtStatusFailed(_navMesh->init(data, tileDataSize, DT_TILE_FREE_DATA))) {
        // The mesh frees the data only once it owns it.
        if (_navMesh == nullptr || _navMesh->getMaxTiles() == 0) dtFree(data);
        log("NavMesh::initWithTileData error: not a valid tile");
        return false;
    }

    _navMeshQuery = dtAllocNavMeshQuery();
    if (_navMeshQuery == nullptr || dtStatusFailed(_navMeshQuery->init(_navMesh, kMaxSearchNodes))) return false;

    _crowd = dtAllocCrowd();
    if (_crowd == nullptr || !_crowd->init(kMaxAgents, kMaxAgentRadius, _navMesh)) return false;

    // Read after the mesh init, which has checked the header's magic number and version.
    const auto* header = reinterpret_cast<const dtMeshHeader*>(tileData);
    dtTileCacheParams params{};
    dtVcopy(params.orig, header->bmin);
    params.cs = 0.3f;
    params.ch = 0.2f;
    params.width = 48;
    params.height = 48;
    params.walkableHeight = header->walkableHeight;
    params.walkableRadius = header->walkableRadius;
    params.walkableClimb = header->walkableClimb;
    params.maxSimplificationError = 1.3f;
    params.maxTiles = 1;
    params.maxObstacles = kMaxObstacles;
    _allocator = new dtTileCacheAlloc();
    _compressor = new PlainCompressor();
    _meshProcess = new WalkableProcess();
    _tileCache = dtAllocTileCache();
    if (_tileCache == nullptr || dtStatusFailed(_tileCache->init(&params, _allocator, _compressor, _meshProcess))) {
        return false;
    }
    return true;
}

// Components go first, as they hold pointers to the crowd and the cache. The crowd and query refer
// to the mesh and are freed before it; the process, compressor and allocator outlive the cache
// that was given them.
NavMesh::~NavMesh()
{
    for (NavMeshAgent* agent : _agents)
        agent->removeFromCrowd();
    for (NavMeshObstacle* obstacle : _obstacles)
        obstacle->removeFromCache();
    _agents.clear();
    _obstacles.clear();
    dtFreeTileCache(_tileCache);
    dtFreeCrowd(_crowd);
    dtFreeNavMeshQuery(_navMeshQuery);
    dtFreeNavMesh(_navMesh);
    delete _meshProcess;
    delete _compressor;
    delete _allocator;
    delete _debugDraw;
}

void NavMesh::debugDraw(Renderer* renderer)
{
    if (!_isDebugDrawEnabled) return;
    if (_debugDraw == nullptr) _debugDraw = new NavMeshDebugDraw();
    _debugDraw->clear();

    // Obstacles and the mesh do not write depth, so the agents show through them.
    _debugDraw->depthMask(false);
    for (NavMeshObstacle* obstacle : _obstacles) {
        const dtTileCacheObstacle* ob = _tileCache->getObstacleByRef(obstacle->_obstacleID);
        if (ob == nullptr || ob->state == DT_OBSTACLE_EMPTY) continue;
        float bmin[3], bmax[3];
        _tileCache->getObstacleBounds(ob, bmin, bmax);
        // Red once processed, amber in the other states that get this far.
        const unsigned int color =
            ob->state == DT_OBSTACLE_PROCESSED ? duRGBA(255, 0, 0, 160) : duRGBA(255, 192, 0, 160);
        duDebugDrawBoxWire(_debugDraw, bmin[0], bmin[1], bmin[2], bmax[0], bmax[1], bmax[2], color, 2.0f);
    }
    duDebugDrawNavMesh(_debugDraw, *_navMesh, DU_DRAWNAVMESH_OFFMESHCONS);
    _debugDraw->depthMask(true);

    for (NavMeshAgent* agent : _agents) {
        if (agent->_agentID == -1) continue;
        const dtCrowdAgent* ag = _crowd->getAgent(agent->_agentID);
        if (ag == nullptr || !ag->active) continue;
        const float* p = ag->npos;
        const float r = ag->params.radius;
        const float h = ag->params.height;
        const unsigned int color =
            ag->state == DT_CROWDAGENT_STATE_WALKING ? duRGBA(0, 192, 255, 220) : duRGBA(255, 64, 64, 220);
        // With radius 0.5 and height 2 at (3, 0, 4), the cylinder fills the box from (2.5, 0.02,
        // 3.5) to (3.5, 2, 4.5).
        duDebugDrawCylinderWire(_debugDraw, p[0] - r, p[1] + 0.02f, p[2] - r, p[0] + r, p[1] + h, p[2] + r, color,
                                2.0f);
        // Starts at the top of the cylinder and extends by the velocity, so its length equals the
        // speed.
        duDebugDrawArrow(_debugDraw, p[0], p[1] + h, p[2], p[0] + ag->vel[0], p[1] + h + ag->vel[1], p[2] + ag->vel[2],
                         0.0f, 0.4f, duRGBA(0, 192, 255, 192), 2.0f);
    }
    _debugDraw->draw(renderer);
}

void NavMesh::update(float dt)
{
    for (NavMeshAgent* agent : _agents)
        agent->preUpdate(dt);
    for (NavMeshObstacle* obstacle : _obstacles)
        obstacle->preUpdate(dt);
    _crowd->update(dt, nullptr);
    _tileCache->update(dt, _navMesh);
    for (NavMeshAgent* agent : _agents)
        agent->postUpdate(dt);
    for (NavMeshObstacle* obstacle : _obstacles)
        obstacle->postUpdate(dt);
}

void NavMesh::addNavMeshAgent(NavMeshAgent* agent)
{
    // A second add would take another crowd slot and lose the id of the first.
    if (agent == nullptr || _agents.contains(agent)) return;
    _agents.pushBack(agent);
    agent->addTo(_crowd, _navMeshQuery);
}

void NavMesh::removeNavMeshAgent(NavMeshAgent* agent)
{
    if (!_agents.contains(agent)) return;
    // Done while the list still holds the agent, since erasing it may drop the last reference.
    agent->removeFromCrowd();
    _agents.eraseObject(agent);
}

void NavMesh::addNavMeshObstacle(NavMeshObstacle* obstacle)
{
    if (obstacle == nullptr || _obstacles.contains(obstacle)) return;
    _obstacles.pushBack(obstacle);
    obstacle->addTo(_tileCache);
}

void NavMesh::removeNavMeshObstacle(NavMeshObstacle* obstacle)
{
    if (!_obstacles.contains(obstacle)) return;
    obstacle->removeFromCache();
    _obstacles.eraseObject(obstacle);
}

// Gives the corner points from start to end, or an empty list when either end has no polygon
// within the search box.
std::vector<Vec3> NavMesh::findPath(const Vec3& start, const Vec3& end)
{
    std::vector<Vec3> result;
    dtQueryFilter filter;
    const float s[3] = {start.x, start.y, start.z};
    const float e[3] = {end.x, end.y, end.z};
    dtPolyRef startRef = 0, endRef = 0;
    float startPos[3], endPos[3];
    _navMeshQuery->findNearestPoly(s, kSearchExtents, &filter, &startRef, startPos);
    _navMeshQuery->findNearestPoly(e, kSearchExtents, &filter, &endRef, endPos);
    if (!startRef || !endRef) return result;

    dtPolyRef polys[kMaxPathPolys];
    int polyCount = 0;
    _navMeshQuery->findPath(startRef, endRef, startPos, endPos, &filter, polys, &polyCount, kMaxPathPolys);
    if (polyCount == 0) return result;
    // A last polygon other than endRef means that the route is partial: the end is unreachable or
    // the route did not fit. The end point is then moved onto that polygon, so that the path stops
    // at the nearest place reached.
    if (polys[polyCount - 1] != endRef) {
        _navMeshQuery->closestPointOnPoly(polys[polyCount - 1], endPos, endPos, nullptr);
    }
    float straight[kMaxPathPolys * 3];
    int straightCount = 0;
    _navMeshQuery->findStraightPath(startPos, endPos, polys, polyCount, straight, nullptr, nullptr, &straightCount,
                                    kMaxPathPolys);
    for (int i = 0; i < straightCount; ++i)
        result.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    return result;
}

} // namespace tern
