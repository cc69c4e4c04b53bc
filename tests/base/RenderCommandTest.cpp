// Render commands without GL: material ids, index trimming, the shared quad
// index array and the custom command's one-argument init.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tern/2d/Node.h"
#include "tern/base/Log.h"
#include "tern/renderer/CustomCommand.h"
#include "tern/renderer/QuadCommand.h"
#include "tern/renderer/TrianglesCommand.h"

using namespace tern;

namespace {

std::vector<std::string>* capturedLines = nullptr;
void captureLine(const char* line)
{
    if (capturedLines) capturedLines->push_back(line);
}

GLProgramState* fakeProgramState(uintptr_t value)
{
    // Only the pointer value takes part in the material id; it is never dereferenced here.
    return reinterpret_cast<GLProgramState*>(value);
}

} // namespace

TEST(TrianglesCommand, MaterialIdFollowsTextureProgramAndBlendOnly)
{
    V3F_C4B_T2F verts[3] = {};
    unsigned short indices[7] = {0, 1, 2, 0, 1, 2, 0};
    const TrianglesCommand::Triangles tris{verts, indices, 3, 7};
    const BlendFunc alpha{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};

    TrianglesCommand untouched;
    untouched.init(0, 0u, nullptr, BlendFunc{GL_ONE, GL_ZERO}, tris, Mat4::IDENTITY, 0);
    EXPECT_EQ(untouched.getMaterialID(), 0u) << "the constructor's material keeps id 0";
    EXPECT_EQ(untouched.getIndexCount(), 6) << "7 indices are cut to whole triangles";

    TrianglesCommand a, b, otherTexture, otherBlend, otherProgram;
    a.init(0, 7u, fakeProgramState(0x1000), alpha, tris, Mat4::IDENTITY, 0);
    b.init(5, 7u, fakeProgramState(0x1000), alpha, tris, Mat4::IDENTITY, 0);
    otherTexture.init(0, 8u, fakeProgramState(0x1000), alpha, tris, Mat4::IDENTITY, 0);
    otherBlend.init(0, 7u, fakeProgramState(0x1000), BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}, tris, Mat4::IDENTITY,
                    0);
    otherProgram.init(0, 7u, fakeProgramState(0x2000), alpha, tris, Mat4::IDENTITY, 0);

    EXPECT_NE(a.getMaterialID(), 0u);
    EXPECT_EQ(a.getMaterialID(), b.getMaterialID());
    EXPECT_NE(a.getMaterialID(), otherTexture.getMaterialID());
    EXPECT_NE(a.getMaterialID(), otherBlend.getMaterialID());
    EXPECT_NE(a.getMaterialID(), otherProgram.getMaterialID());

    // Re-initialising with another material and back restores the id.
    const uint32_t id = a.getMaterialID();
    a.init(0, 9u, fakeProgramState(0x1000), alpha, tris, Mat4::IDENTITY, 0);
    a.init(0, 7u, fakeProgramState(0x1000), alpha, tris, Mat4::IDENTITY, 0);
    EXPECT_EQ(a.getMaterialID(), id);
}

// The shared index array is process-wide; this is the only test in this
// executable that fills quad commands, so it sees the array from its first use.
TEST(QuadCommand, SharedIndexArrayGrowsByQuarterStepsAndKeepsOldArraysAlive)
{
    std::vector<V3F_C4B_T2F_Quad> quads(QuadCommand::MAX_QUADS + 10);
    ASSERT_EQ(QuadCommand::getSharedIndexCapacity(), -1);

    QuadCommand first;
    first.init(0, 1u, nullptr, BlendFunc{GL_ONE, GL_ZERO}, quads.data(), 3, Mat4::IDENTITY, 0);
    EXPECT_EQ(QuadCommand::getSharedIndexCapacity(), 2560);
    EXPECT_EQ(first.getIndexSize(), 2560);
    EXPECT_EQ(first.getIndexCount(), 18);
    EXPECT_EQ(first.getVertexCount(), 12);
    const unsigned short expected[12] = {0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(first.getIndices()[i], expected[i]) << i;

    {
        QuadCommand second;
        second.init(0, 1u, nullptr, BlendFunc{GL_ONE, GL_ZERO}, quads.data(), 500, Mat4::IDENTITY, 0);
        EXPECT_EQ(QuadCommand::getSharedIndexCapacity(), 3750);
        // The first command's array now belongs to the second and is still readable.
        EXPECT_EQ(first.getIndices()[17], 9);

        QuadCommand big;
        big.init(0, 1u, nullptr, BlendFunc{GL_ONE, GL_ZERO}, quads.data(), 9000, Mat4::IDENTITY, 0);
        EXPECT_EQ(QuadCommand::getSharedIndexCapacity(), 65536) << "54,000 x 1.25 is capped";
        EXPECT_EQ(big.getIndices()[6 * 8999 + 5], 4 * 8999 + 1);
    }

    // More quads than the largest array can address are cut off with a log line.
    std::vector<std::string> lines;
    capturedLines = &lines;
    setLogSink(captureLine);
    QuadCommand tooMany;
    tooMany.init(0, 1u, nullptr, BlendFunc{GL_ONE, GL_ZERO}, quads.data(), QuadCommand::MAX_QUADS + 10, Mat4::IDENTITY,
                 0);
    setLogSink(nullptr);
    capturedLines = nullptr;
    EXPECT_EQ(tooMany.getIndexCount(), QuadCommand::MAX_QUADS * 6);
    EXPECT_EQ(tooMany.getVertexCount(), QuadCommand::MAX_QUADS * 4);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("QuadCommand::init"), std::string::npos);
    // Every index the command hands out lies inside the shared array.
    EXPECT_LE(tooMany.getIndexCount(), QuadCommand::getSharedIndexCapacity());
}

TEST(CustomCommand, OneArgumentInitKeepsThe3DFlagAndDepth)
{
    CustomCommand command;
    EXPECT_EQ(command.getType(), RenderCommand::Type::CUSTOM_COMMAND);
    command.init(2.0f, Mat4::IDENTITY, Node::FLAGS_RENDER_AS_3D);
    EXPECT_TRUE(command.is3D());
    command.init(-3.0f);
    EXPECT_TRUE(command.is3D());
    EXPECT_FLOAT_EQ(command.getGlobalOrder(), -3.0f);
    command.init(1.0f, Mat4::IDENTITY, 0);
    EXPECT_FALSE(command.is3D());
    EXPECT_FLOAT_EQ(command.getDepth(), 0.0f);

    bool called = false;
    command.execute(); // no function: nothing
    command.func = [&called] { called = true; };
    command.execute();
    EXPECT_TRUE(called);
}
