// Where textures meet the GL layer: binding a texture with its ETC1 alpha
// companion, the program keys swapped for such textures, sampler uniforms
// that hold a texture, and the texture a render state binds.
#include <gtest/gtest.h>

#include <string>

#include "support/GLCallCounter.h"
#include "tern/math/Geometry.h"
#include "tern/renderer/GLProgram.h"
#include "tern/renderer/GLProgramCache.h"
#include "tern/renderer/GLProgramState.h"
#include "tern/renderer/GLStateCache.h"
#include "tern/renderer/RenderState.h"
#include "tern/renderer/Texture2D.h"

using namespace tern;
using tern::test::GLCallCounter;

namespace {

// A 1 x 1 RGBA texture (one reference, the caller's).
Texture2D* makeTexture()
{
    const unsigned char pixel[4] = {10, 20, 30, 255};
    auto* texture = new Texture2D();
    EXPECT_TRUE(texture->initWithData(pixel, 4, Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
    return texture;
}

// A texture with an alpha companion; the companion is held by the texture only.
Texture2D* makeTextureWithCompanion()
{
    Texture2D* texture = makeTexture();
    Texture2D* alpha = makeTexture();
    texture->setAlphaTexture(alpha);
    alpha->release();
    return texture;
}

// The texture bound to GL_TEXTURE_2D on unit, asked of GL itself.
GLuint boundOnUnit(GLuint unit)
{
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(GL_TEXTURE0 + unit);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glActiveTexture(static_cast<GLenum>(active)); // as the state cache left it
    return static_cast<GLuint>(bound);
}

class TextureBindingTest : public ::testing::Test {
protected:
    void SetUp() override { GL::invalidateStateCache(); }
    void TearDown() override { GL::invalidateStateCache(); }
};

} // namespace

TEST_F(TextureBindingTest, BindingATextureBindsItsAlphaCompanionOnUnitOne)
{
    Texture2D* plain = makeTexture();
    Texture2D* etc = makeTextureWithCompanion();
    const GLuint alphaName = etc->getAlphaTextureName();
    ASSERT_NE(alphaName, 0u);

    GL::bindTexture2D(etc);
    EXPECT_EQ(boundOnUnit(0), etc->getName());
    EXPECT_EQ(boundOnUnit(1), alphaName);

    // Without a companion unit 1 keeps what it had.
    GL::bindTexture2D(plain);
    EXPECT_EQ(boundOnUnit(0), plain->getName());
    EXPECT_EQ(boundOnUnit(1), alphaName);

    GLCallCounter calls;
    GL::bindTexture2D(static_cast<Texture2D*>(nullptr));
    GL::bindTexture2D(plain); // already bound: cached
    EXPECT_EQ(calls.count("glBindTexture"), 0);

    plain->release();
    etc->release();
}

TEST_F(TextureBindingTest, TexturesWithACompanionGetTheTwoTexturePrograms)
{
    Texture2D* plain = makeTexture();
    Texture2D* etc = makeTextureWithCompanion();
    GLProgramCache* cache = GLProgramCache::getInstance();
    const struct {
        const char* key;
        Texture2D* texture;
        const char* expected;
    } cases[] = {
        {"ShaderPositionTextureColor", etc, "#ShaderETC1ASPositionTextureColor"},
        {"ShaderPositionTextureColor_noMVP", etc, "#ShaderETC1ASPositionTextureColor_noMVP"},
        {"ShaderUIGrayScale", etc, "#ShaderETC1ASPositionTextureGray_noMVP"},
        {"ShaderPositionTexture", etc, "ShaderPositionTexture"},
        {"ShaderPositionTextureColor_noMVP", plain, "ShaderPositionTextureColor_noMVP"},
        {"ShaderUIGrayScale", nullptr, "ShaderUIGrayScale"},
    };
    for (const auto& c : cases) {
        GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName(c.key, c.texture);
        ASSERT_NE(state, nullptr) << c.key;
        EXPECT_EQ(state->getGLProgram(), cache->getGLProgram(c.expected)) << c.key << " -> " << c.expected;
        EXPECT_EQ(state, GLProgramState::getOrCreateWithGLProgramName(c.expected));
    }
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("NoSuchProgram", etc), nullptr);
    plain->release();
    etc->release();
}

TEST_F(TextureBindingTest, SamplerValuesHoldTheirTextureAndBindItOnTheirUnit)
{
    auto* program = new GLProgram();
    ASSERT_TRUE(program->initWithByteArrays(
        "attribute vec4 a_position;\nvoid main() { gl_Position = a_position; }\n",
        "uniform sampler2D u_tex;\nvoid main() { gl_FragColor = texture2D(u_tex, vec2(0.5)); }\n"));
    ASSERT_TRUE(program->link());
    program->updateUniforms();
    GLProgramState* state = GLProgramState::create(program);
    ASSERT_NE(state, nullptr);
    state->retain();
    program->release();

    Texture2D* first = makeTexture();
    Texture2D* second = makeTexture();
    UniformValue* value = state->getUniformValue("u_tex");
    ASSERT_NE(value, nullptr);

    value->setTexture(first, 3);
    EXPECT_EQ(first->getReferenceCount(), 2u);
    EXPECT_EQ(value->getTexture(), first);
    {
        UniformValue copy(*value);
        EXPECT_EQ(first->getReferenceCount(), 3u);
        UniformValue assigned;
        assigned = copy;
        EXPECT_EQ(first->getReferenceCount(), 4u);
    }
    EXPECT_EQ(first->getReferenceCount(), 2u);
    value->setTexture(first, 3); // the same texture again keeps one reference
    EXPECT_EQ(first->getReferenceCount(), 2u);

    // Replacing the texture, or the value, lets the old texture go.
    value->setTexture(second, 3);
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(second->getReferenceCount(), 2u);
    value->setInt(3);
    EXPECT_EQ(second->getReferenceCount(), 1u);
    EXPECT_EQ(value->getTexture(), nullptr);

    // The value keeps the texture alive after its creator lets go, and
    // applying binds it on the value's unit.
    value->setTexture(first, 3);
    const GLuint name = first->getName();
    first->release();
    state->apply(Mat4::IDENTITY);
    EXPECT_EQ(boundOnUnit(3), name);
    GLint unit = -1;
    glGetUniformiv(state->getGLProgram()->getProgram(), state->getGLProgram()->getUniform("u_tex")->location, &unit);
    EXPECT_EQ(unit, 3);

    // Releasing the state releases the texture with it (the sanitizer sees a leak otherwise).
    state->release();
    second->release();
    GL::useProgram(0);
}

TEST_F(TextureBindingTest, ARenderStateHoldsItsTextureAndBindsItOnUnitZero)
{
    RenderState::StateBlock::initialize();
    auto* state = new RenderState();
    Texture2D* first = makeTexture();
    Texture2D* second = makeTextureWithCompanion();

    state->setTexture(first);
    EXPECT_EQ(state->getTexture(), first);
    EXPECT_EQ(first->getReferenceCount(), 2u);
    state->setTexture(second);
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(second->getReferenceCount(), 2u);

    GL::bindTexture2D(first);
    GL::bindTexture2DN(1, 0);
    state->bind(nullptr);
    EXPECT_EQ(boundOnUnit(0), second->getName());
    EXPECT_EQ(boundOnUnit(1), 0u); // the state binds the texture's own name only

    state->setTexture(nullptr);
    EXPECT_EQ(second->getReferenceCount(), 1u);
    state->setTexture(second);
    state->release(); // lets its texture go
    EXPECT_EQ(second->getReferenceCount(), 1u);

    first->release();
    second->release();
    RenderState::StateBlock::finalize();
}
