// Visiting a tree of 10,000 nodes: unchanged (no matrix is multiplied) and
// with every node dirty (every local and model-view matrix is rebuilt).
#include <benchmark/benchmark.h>

#include <vector>

#include "tern/2d/Node.h"
#include "tern/base/AutoreleasePool.h"
#include "tern/base/Director.h"

namespace {

// 100 branches of 99 leaves under one root: 10,000 nodes.
tern::Node* buildTree(std::vector<tern::Node*>* all)
{
    // The retain gives the caller its own reference, which must be in place before the pool is
    // cleared below; each benchmark ends by releasing it.
    auto* root = tern::Node::create();
    root->retain();
    all->push_back(root);
    for (int i = 0; i < 100; ++i) {
        auto* branch = tern::Node::create();
        branch->setPosition(static_cast<float>(i), 1.0f);
        // Branches cycle through the orders -1, 0, 1 and leaves through -2 to 2, so siblings are
        // not added in sorted order.
        root->addChild(branch, i % 3 - 1);
        all->push_back(branch);
        for (int j = 0; j < 99; ++j) {
            auto* leaf = tern::Node::create();
            leaf->setPosition(static_cast<float>(j), 2.0f);
            leaf->setRotation(static_cast<float>(j));
            branch->addChild(leaf, j % 5 - 2);
            all->push_back(leaf);
        }
    }
    // Drops the pool's references now, leaving the tree held through the root. Otherwise the final
    // release() would not be enough to free the nodes.
    tern::PoolManager::getInstance()->getCurrentPool()->clear();
    return root;
}

void BM_VisitStatic(benchmark::State& state)
{
    std::vector<tern::Node*> all;
    tern::Node* root = buildTree(&all);
    auto* renderer = tern::Director::getInstance()->getRenderer();
    // This untimed visit does the work of a newly built tree, so the loop measures unchanged nodes
    // only.
    root->visit(renderer, tern::Mat4::IDENTITY, 0);
    for (auto _ : state)
        root->visit(renderer, tern::Mat4::IDENTITY, 0);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(all.size()));
    root->release();
}
BENCHMARK(BM_VisitStatic);

void BM_VisitAllDirty(benchmark::State& state)
{
    std::vector<tern::Node*> all;
    tern::Node* root = buildTree(&all);
    auto* renderer = tern::Director::getInstance()->getRenderer();
    float x = 0.0f;
    for (auto _ : state) {
        // A new value for each pass makes every setPositionZ a real change. The 10,000 setter
        // calls are timed along with the visit.
        x += 1.0f;
        for (tern::Node* node : all)
            node->setPositionZ(x);
        root->visit(renderer, tern::Mat4::IDENTITY, 0);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(all.size()));
    root->release();
}
BENCHMARK(BM_VisitAllDirty);

} // namespace
