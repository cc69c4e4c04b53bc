/*
 * Checks how state blocks mark changes, how binding and restoring them alters GL, and how a
 * parent's and a child's render states combine. A static default block mirrors what GL currently
 * holds, and its bits mark where that differs from the defaults, which tells bind and restore what
 * to undo. The mirror works only while it agrees with GL, so the fixture creates the block and
 * sets GL to match before each test, then finalizes it and resets GL afterwards.
 */
#include <gtest/gtest.h>

#include "support/GLCallCounter.h"
#include "tern/renderer/GLStateCache.h"
#include "tern/renderer/RenderState.h"

using namespace tern;
using Block = RenderState::StateBlock;

namespace {

class RenderStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GL::invalidateStateCache();
        Block::initialize();
        // These match the values of an unchanged block: culling off, depth test on, depth writes
        // off. Only differences are sent to GL, so a wrong starting point would never be
        // corrected.
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
    }
    void TearDown() override
    {
        Block::finalize();
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_CULL_FACE);
        GL::invalidateStateCache();
    }
};

} // namespace

TEST_F(RenderStateTest, SettersSetABitExactlyWhileTheValueDiffersFromTheDefault)
{
    // One setting per row: change moves it away from its default, back returns it, and bit is the
    // mark expected in between. Blend source and destination share one bit.
    struct Case {
        const char* name;
        void (*change)(Block*);
        void (*back)(Block*);
        long bit;
    };
    const Case cases[] = {
        {"blend", [](Block* b) { b->setBlend(false); }, [](Block* b) { b->setBlend(true); }, Block::RS_BLEND},
        {"blend src", [](Block* b) { b->setBlendSrc(GL_SRC_ALPHA); }, [](Block* b) { b->setBlendSrc(GL_ONE); },
         Block::RS_BLEND_FUNC},
        {"blend dst", [](Block* b) { b->setBlendDst(GL_ONE); }, [](Block* b) { b->setBlendDst(GL_ZERO); },
         Block::RS_BLEND_FUNC},
        {"cull", [](Block* b) { b->setCullFace(true); }, [](Block* b) { b->setCullFace(false); }, Block::RS_CULL_FACE},
        {"depth test", [](Block* b) { b->setDepthTest(false); }, [](Block* b) { b->setDepthTest(true); },
         Block::RS_DEPTH_TEST},
        {"depth write", [](Block* b) { b->setDepthWrite(true); }, [](Block* b) { b->setDepthWrite(false); },
         Block::RS_DEPTH_WRITE},
        {"depth func", [](Block* b) { b->setDepthFunction(GL_LEQUAL); }, [](Block* b) { b->setDepthFunction(GL_LESS); },
         Block::RS_DEPTH_FUNC},
    };
    for (const Case& c : cases) {
        Block* block = Block::create();
        EXPECT_EQ(block->getBits(), 0) << c.name;
        c.change(block);
        // The whole mask is compared, so a setter that also marked some other bit would fail.
        EXPECT_EQ(block->getBits(), c.bit) << c.name;
        c.back(block);
        EXPECT_EQ(block->getBits(), 0) << c.name;
    }
}

TEST_F(RenderStateTest, RestoreResetsOnlyWhatTheDefaultBlockMarksChanged)
{
    Block* d = Block::_defaultState;
    // GL and the default block are given the same non-default value, as if a block with culling on
    // had been bound.
    glEnable(GL_CULL_FACE);
    d->setCullFace(true);
    // The argument lists the bits that are about to be set anyway, so restoring them would be
    // wasted work.
    Block::restore(Block::RS_CULL_FACE); // overridden: nothing
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));

    Block::restore(0);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(d->getBits(), 0);
    EXPECT_FALSE(d->isCullFace());
}

TEST_F(RenderStateTest, BindAppliesDifferencesAndUndoesTheLastBlocksChanges)
{
    Block* first = Block::create();
    first->setDepthTest(false);
    first->setDepthWrite(true);
    first->bind();
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_TRUE(mask);
    EXPECT_EQ(Block::_defaultState->getBits(), Block::RS_DEPTH_TEST | Block::RS_DEPTH_WRITE);

    // The default block marks depth test and depth write at this point. The second block overrides
    // only depth write, so binding it restores the depth test and leaves a single bit marked.
    Block* second = Block::create();
    second->setDepthWrite(true);
    second->bind(); // depth test back on; depth write kept (already so)
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_TRUE(mask);
    EXPECT_EQ(Block::_defaultState->getBits(), Block::RS_DEPTH_WRITE);
}

TEST_F(RenderStateTest, ARenderStateBindsItsChainFromTheRootDown)
{
    auto* parent = new RenderState();
    auto* child = new RenderState();
    child->setParent(parent);
    parent->getStateBlock()->setDepthFunction(GL_GREATER);
    parent->getStateBlock()->setCullFace(true);
    child->getStateBlock()->setDepthFunction(GL_LEQUAL); // the child wins

    // Only the child is bound. The parent's block goes first, setting GL_GREATER and culling, and
    // then the child's replaces the function with GL_LEQUAL. Culling stays on, because the child
    // does not set it and must not undo what its parent asked for.
    child->bind(nullptr);
    GLint func = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    EXPECT_EQ(func, GL_LEQUAL);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));

    // The child refers to the parent, so it is released first.
    child->release();
    parent->release();
}
