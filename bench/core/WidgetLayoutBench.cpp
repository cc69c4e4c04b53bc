// Layout passes: 1,000 widgets in nested layouts (a vertical column of 40
// horizontal rows of 24 widgets with margins and gravities), and a relative
// chain of 100 widgets listed in its worst order. CPU time of placing them again.
#include <benchmark/benchmark.h>

#include <vector>

#include "tern/base/AutoreleasePool.h"
#include "tern/ui/Layout.h"

namespace {

using tern::Size;
using tern::ui::Layout;
using tern::ui::LinearLayoutParameter;
using tern::ui::RelativeLayoutParameter;

struct Tree {
    Layout* root = nullptr;
    std::vector<Layout*> layouts; // every layout, outer first
};

// 40 rows + 960 widgets in them: 1,000 widgets below the root.
Tree buildTree()
{
    Tree tree;
    tree.root = Layout::create();
    tree.root->retain();
    tree.root->setLayoutType(Layout::Type::VERTICAL);
    tree.root->setContentSize(Size(2000, 2000));
    tree.layouts.push_back(tree.root);
    for (int r = 0; r < 40; ++r) {
        Layout* row = Layout::create();
        row->setContentSize(Size(2000, 40));
        row->setLayoutType(Layout::Type::HORIZONTAL);
        tree.root->addChild(row);
        tree.layouts.push_back(row);
        for (int i = 0; i < 24; ++i) {
            auto* w = tern::ui::Widget::create();
            w->setContentSize(Size(20.0f + i % 5, 30.0f));
            auto* lp = LinearLayoutParameter::create();
            lp->setGravity(static_cast<LinearLayoutParameter::LinearGravity>(i % 7));
            lp->setMargin({1, 2, 3, 4});
            w->setLayoutParameter(lp);
            row->addChild(w);
        }
    }
    tern::PoolManager::getInstance()->getCurrentPool()->clear();
    return tree;
}

void BM_LayoutPassOfAThousandWidgets(benchmark::State& state)
{
    Tree tree = buildTree();
    for (auto _ : state) {
        for (Layout* layout : tree.layouts)
            layout->forceDoLayout();
    }
    state.counters["widgets"] = 40 + 40 * 24;
    tree.root->release();
}
BENCHMARK(BM_LayoutPassOfAThousandWidgets)->Unit(benchmark::kMicrosecond);

// A relative layout of 100 widgets, each placed right of the previous one,
// listed in reverse: the worst order, one more widget placed per pass.
void BM_RelativeChainOfAHundred(benchmark::State& state)
{
    Layout* layout = Layout::create();
    layout->retain();
    layout->setLayoutType(Layout::Type::RELATIVE);
    layout->setContentSize(Size(4000, 100));
    for (int i = 99; i >= 0; --i) {
        auto* w = tern::ui::Widget::create();
        w->setContentSize(Size(30, 30));
        auto* lp = RelativeLayoutParameter::create();
        lp->setRelativeName(std::to_string(i));
        if (i > 0) {
            lp->setRelativeToWidgetName(std::to_string(i - 1));
            lp->setAlign(RelativeLayoutParameter::RelativeAlign::LOCATION_RIGHT_OF_CENTER);
        }
        w->setLayoutParameter(lp);
        layout->addChild(w);
    }
    tern::PoolManager::getInstance()->getCurrentPool()->clear();
    for (auto _ : state)
        layout->forceDoLayout();
    layout->release();
}
BENCHMARK(BM_RelativeChainOfAHundred)->Unit(benchmark::kMicrosecond);

} // namespace
