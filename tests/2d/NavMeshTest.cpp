// The navigation mesh over one hand-made Detour tile: path queries, an agent
// that moves its node while the scene steps the mesh, and an obstacle.
#include <gtest/gtest.h>

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>

#include <vector>

#include "DirectorFixture.h"
#include "tern/navmesh/NavMesh.h"
#include "tern/renderer/Renderer.h"

namespace tern::test {
namespace {

// A 10 x 10 walkable square on y = 0, one quad polygon, cells of 0.5.
std::vector<unsigned char> squareTile()
{
    // Corner positions as x, y, z in cells, not world units: 20 cells of 0.5 make the 10-unit
    // side.
    unsigned short verts[] = {0, 0, 0, 0, 0, 20, 20, 0, 20, 20, 0, 0};
    const unsigned short none = 0xffff;
    // The first six entries, as many as nvp, are vertex indices padded with none. The next six
    // describe the neighbour across each edge, and here every edge is a border.
    unsigned short polys[] = {0, 1, 2, 3, none, none, none, none, none, none, none, none};
    // Path queries filter polygons by flag bits, so a polygon with no bit set could never be
    // walked on.
    unsigned short flags[] = {1};
    unsigned char areas[] = {0};
    dtNavMeshCreateParams params{};
    params.verts = verts;
    params.vertCount = 4;
    params.polys = polys;
    params.polyFlags = flags;
    params.polyAreas = areas;
    params.polyCount = 1;
    params.nvp = 6;
    params.walkableHeight = 2.0f;
    params.walkableRadius = 0.6f;
    params.walkableClimb = 0.9f;
    params.bmin[0] = params.bmin[1] = params.bmin[2] = 0.0f;
    params.bmax[0] = 10.0f;
    params.bmax[1] = 1.0f;
    params.bmax[2] = 10.0f;
    params.cs = 0.5f;
    params.ch = 0.2f;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) return {};
    // Detour allocated the block, so it is copied into the vector and handed back through dtFree.
    std::vector<unsigned char> tile(data, data + size);
    dtFree(data);
    return tile;
}

using NavMeshTest = FreshDirectorTest;

TEST_F(NavMeshTest, PathsAgentsAndObstaclesOnOneTile)
{
    EXPECT_EQ(NavMesh::create(nullptr, 0), nullptr);
    // Only the first three bytes are set and the rest are zero, so this is no valid tile and must
    // be refused.
    const unsigned char junk[128] = {1, 2, 3};
    EXPECT_EQ(NavMesh::create(junk, sizeof(junk)), nullptr);

    const std::vector<unsigned char> tile = squareTile();
    ASSERT_FALSE(tile.empty());
    NavMesh* mesh = NavMesh::create(tile.data(), static_cast<int>(tile.size()));
    ASSERT_NE(mesh, nullptr);

    const std::vector<Vec3> path = mesh->findPath(Vec3(1, 0, 1), Vec3(9, 0, 9));
    // Nothing lies between the two points on a single convex polygon, so the path is just its
    // start and end.
    ASSERT_EQ(path.size(), 2u);
    EXPECT_NEAR(path.back().x, 9.0f, 0.01f);
    EXPECT_NEAR(path.back().z, 9.0f, 0.01f);
    EXPECT_TRUE(mesh->findPath(Vec3(1, 0, 1), Vec3(50, 0, 50)).empty()); // off the mesh

    Scene* scene = Scene::create();
    Node* walker = Node::create();
    walker->setPosition3D(Vec3(1, 0, 1));
    scene->addChild(walker);
    auto* agent = NavMeshAgent::create(NavMeshAgentParam());
    walker->addComponent(agent);
    mesh->addNavMeshAgent(agent);
    // -1 marks an agent without a place in the mesh; joining works even before the scene has the
    // mesh.
    EXPECT_NE(agent->getId(), -1);

    Node* rock = Node::create();
    // The rock stands at z = 8 while the agent walks along z = 1, so it does not disturb the
    // route.
    rock->setPosition3D(Vec3(5, 0, 8));
    scene->addChild(rock);
    auto* obstacle = NavMeshObstacle::create(1.0f, 2.0f);
    rock->addComponent(obstacle);
    mesh->addNavMeshObstacle(obstacle);

    scene->setNavMesh(mesh);
    int callbacks = 0;
    agent->move(Vec3(8, 0, 1), [&](NavMeshAgent*, float) { ++callbacks; });
    // 120 steps of 1/30 second give the agent 4 seconds to cover 7 units.
    for (int i = 0; i < 120; ++i)
        scene->stepPhysicsAndNavigation(1.0f / 30);
    EXPECT_NEAR(walker->getPositionX(), 8.0f, 0.3f);
    EXPECT_NEAR(walker->getPositionZ(), 1.0f, 0.3f);
    EXPECT_GT(callbacks, 0);
    EXPECT_FLOAT_EQ(rock->getPositionX(), 5.0f); // obstacles only follow their node here

    // Debug drawing follows the debug camera's visit and counts its draw calls.
    director->getRenderer()->initGLView();
    scene->setNavMeshDebugCamera(scene->getDefaultCamera());
    scene->onEnter();
    // The counters are not reset between the two renders, and the plain nodes draw nothing, so any
    // batch after the second one comes from the debug drawing.
    director->getRenderer()->clearDrawStats();
    scene->render(director->getRenderer(), Mat4::IDENTITY);
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 0u); // off by default
    mesh->setDebugDrawEnable(true);
    scene->render(director->getRenderer(), Mat4::IDENTITY);
    EXPECT_GT(director->getRenderer()->getDrawnBatches(), 0u);
    scene->onExit();

    // Detaching the mesh must leave the walker where it stopped.
    scene->setNavMesh(nullptr);
    scene->stepPhysicsAndNavigation(1.0f / 30); // nothing attached: nothing moves
    EXPECT_NEAR(walker->getPositionX(), 8.0f, 0.3f);
}

} // namespace
} // namespace tern::test
