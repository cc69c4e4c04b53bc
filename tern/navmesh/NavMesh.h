// NavMesh, NavMeshAgent and NavMeshObstacle: path finding and crowd movement
// over a Detour navigation mesh, bound to nodes through components.
//
//     auto* mesh = NavMesh::create(tileData, tileDataSize);   // one Detour tile
//     scene->setNavMesh(mesh);                                 // stepped every frame
//     auto* agent = NavMeshAgent::create(NavMeshAgentParam());
//     character->addComponent(agent);
//     mesh->addNavMeshAgent(agent);
//     agent->move(Vec3(10, 0, 4));
//     mesh->setDebugDrawEnable(true);                          // drawn after the debug camera's visit
//
// Each frame the scene calls update: agents and obstacles copy their nodes'
// positions in, the crowd and the tile cache advance, and the results are
// copied back to the nodes.
#pragma once

#include <functional>
#include <vector>

#include "tern/base/Component.h"
#include "tern/base/Vector.h"
#include "tern/math/Math.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtCrowd;
class dtTileCache;
struct dtTileCacheAlloc;
struct dtTileCacheCompressor;
struct dtTileCacheMeshProcess;

namespace tern {

class NavMesh;
class NavMeshDebugDraw;
class Renderer;

// Movement limits of an agent, in world units and seconds.
struct NavMeshAgentParam {
    float radius = 0.6f;
    float height = 2.0f;
    float maxAcceleration = 8.0f;
    float maxSpeed = 3.5f;
    float collisionQueryRange = 0.6f * 12.0f;
    float pathOptimizationRange = 0.6f * 30.0f;
    float separationWeight = 2.0f;
    unsigned char updateFlags = 0x1f; // anticipate turns, avoidance, topology and visibility optimisation, separation
    unsigned char obstacleAvoidanceType = 3;
    unsigned char queryFilterType = 0;
};

// Which way positions are copied between a component's node and the mesh.
enum class NavMeshSyncFlag {
    NONE = 0,
    NODE_TO_AGENT = 1,
    AGENT_TO_NODE = 2,
    NODE_AND_NODE = 3,
};

// Moves its owner node over the mesh as one crowd agent.
class NavMeshAgent : public Component {
public:
    // Called while moving with the agent and the time since the move began.
    using MoveCallback = std::function<void(NavMeshAgent* agent, float totalTimeAfterMove)>;

    // The component name of every agent.
    static const char* getNavMeshAgentComponentName() { return "___NavMeshAgentComponent___"; }

    // A new agent with the parameters.
    static NavMeshAgent* create(const NavMeshAgentParam& param);

    // Asks the crowd to move to the destination (world space); the callback runs every frame until replaced.
    void move(const Vec3& destination, const MoveCallback& callback = nullptr);
    // Stops at the current position.
    void stop();
    // Turns the owner toward its velocity while it moves.
    void setAutoOrientation(bool isAuto) { _autoOrientation = isAuto; }
    // The owner's axis that faces the direction of travel.
    void setOrientationRefAxes(const Vec3& axes) { _refAxes = axes; }
    void setSyncFlag(NavMeshSyncFlag flag) { _syncFlag = flag; }
    NavMeshSyncFlag getSyncFlag() const { return _syncFlag; }
    // The crowd agent's velocity, or zero when not on a mesh.
    Vec3 getCurrentVelocity() const;
    // Whether the agent is traversing an off-mesh connection.
    bool isOnOffMeshLink() const;
    // The crowd agent's index, -1 when not on a mesh.
    int getId() const { return _agentID; }

    // Node to agent and move requests (before the crowd steps).
    void preUpdate(float delta);
    // Agent to node (after the crowd steps).
    void postUpdate(float delta);

    bool initWithParam(const NavMeshAgentParam& param);
    void onExit() override;

private:
    friend class NavMesh;
    void addTo(dtCrowd* crowd, dtNavMeshQuery* query);
    void removeFromCrowd();
    void syncToAgent();
    void syncToNode();

    NavMeshAgentParam _param;
    NavMeshSyncFlag _syncFlag = NavMeshSyncFlag::NODE_AND_NODE;
    dtCrowd* _crowd = nullptr;
    dtNavMeshQuery* _query = nullptr;
    int _agentID = -1;
    bool _needMove = false;
    bool _needUpdateAgent = true;
    bool _autoOrientation = true;
    Vec3 _refAxes{0.0f, 0.0f, 1.0f};
    Vec3 _destination;
    float _totalTimeAfterMove = 0.0f;
    MoveCallback _moveCallback;
};

// A cylinder that blocks the mesh where its owner node stands.
class NavMeshObstacle : public Component {
public:
    // The component name of every obstacle.
    static const char* getNavMeshObstacleComponentName() { return "___NavMeshObstacleComponent___"; }

    // A new obstacle of the radius and height.
    static NavMeshObstacle* create(float radius, float height);

    // Changes the cylinder (applied at the next update).
    void setRadius(float radius) { _radius = radius; }
    void setHeight(float height) { _height = height; }
    float getRadius() const { return _radius; }
    float getHeight() const { return _height; }
    void setSyncFlag(NavMeshSyncFlag flag) { _syncFlag = flag; }
    NavMeshSyncFlag getSyncFlag() const { return _syncFlag; }

    // Re-adds the tile-cache obstacle when the owner moved or the cylinder changed.
    void preUpdate(float delta);
    // Places the owner at the obstacle.
    void postUpdate(float delta);

    bool initWith(float radius, float height);
    void onExit() override;

private:
    friend class NavMesh;
    void addTo(dtTileCache* tileCache);
    void removeFromCache();

    float _radius = 0.0f;
    float _height = 0.0f;
    float _lastRadius = -1.0f;
    float _lastHeight = -1.0f;
    Vec3 _position;
    bool _hasPosition = false;
    NavMeshSyncFlag _syncFlag = NavMeshSyncFlag::NODE_TO_AGENT;
    dtTileCache* _tileCache = nullptr;
    unsigned int _obstacleID = 0;
};

class NavMesh : public Ref {
public:
    // A mesh of one Detour tile (dtCreateNavMeshData output, copied); null when the data is not a valid tile.
    static NavMesh* create(const unsigned char* tileData, int tileDataSize);
    ~NavMesh() override;

    // Steps agents, obstacles, the crowd and the tile cache in that order.
    void update(float dt);
    // Adds an agent (retained) to the crowd.
    void addNavMeshAgent(NavMeshAgent* agent);
    void removeNavMeshAgent(NavMeshAgent* agent);
    // Adds an obstacle (retained) to the tile cache.
    void addNavMeshObstacle(NavMeshObstacle* obstacle);
    void removeNavMeshObstacle(NavMeshObstacle* obstacle);
    // The straight path between two world points over the mesh; empty when none.
    std::vector<Vec3> findPath(const Vec3& start, const Vec3& end);

    // Turns debug drawing (mesh, obstacles, agents) on or off.
    void setDebugDrawEnable(bool enable) { _isDebugDrawEnabled = enable; }
    bool isDebugDrawEnabled() const { return _isDebugDrawEnabled; }

    // Queues the debug drawing when it is on (the scene calls it after its debug camera's visit).
    void debugDraw(Renderer* renderer);

    dtNavMesh* getDetourNavMesh() const { return _navMesh; }
    dtCrowd* getCrowd() const { return _crowd; }
    dtTileCache* getTileCache() const { return _tileCache; }

    bool initWithTileData(const unsigned char* tileData, int tileDataSize);

private:
    dtNavMesh* _navMesh = nullptr;
    dtNavMeshQuery* _navMeshQuery = nullptr;
    dtCrowd* _crowd = nullptr;
    dtTileCache* _tileCache = nullptr;
    dtTileCacheAlloc* _allocator = nullptr;
    dtTileCacheCompressor* _compressor = nullptr;
    dtTileCacheMeshProcess* _meshProcess = nullptr;
    Vector<NavMeshAgent*> _agents;
    Vector<NavMeshObstacle*> _obstacles;
    bool _isDebugDrawEnabled = false;
    NavMeshDebugDraw* _debugDraw = nullptr;
};

} // namespace tern
