// Texture2D on the headless GL context: uploads (read back through a
// framebuffer), conversion on upload, size limits, failed uploads,
// filtering, alpha companions and cap insets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tern/2d/Scene.h"
#include "tern/base/Configuration.h"
#include "tern/base/Director.h"
#include "tern/renderer/Image.h"
#include "tern/renderer/Texture2D.h"

namespace {

using tern::Image;
using tern::Texture2D;
using PF = Texture2D::PixelFormat;
using Bytes = std::vector<unsigned char>;

// A file that can't be opened gives an empty vector instead of an error, because the stream
// iterator is then at its end from the start. A missing fixture therefore shows up in decode() as
// a failed image init.
Bytes readFixture(const std::string& name)
{
    const char* root = std::getenv("TERN_TEST_DATA");
    std::ifstream in(std::string(root ? root : "tests/data") + "/images/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Level 0 of a texture as RGBA bytes, rows in upload order.
Bytes readTexture(GLuint name, int width, int height)
{
    // OpenGL ES has no call that reads a texture back directly, so the texture is attached to a
    // temporary framebuffer and read from there.
    GLuint fbo = 0;
    GLint previous = 0;
    // The framebuffer bound on entry is put back at the end, so a readback in the middle of a test
    // doesn't redirect later drawing.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    Bytes pixels(size_t(width) * height * 4);
    // Tightly packed rows fill the vector exactly. With an alignment of 8, a 3-pixel row would be
    // padded from 12 to 16 bytes and a read of several rows would run past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    glDeleteFramebuffers(1, &fbo);
    return pixels;
}

// GPU limits, the default pixel format and the content scale factor outlive a single test, so the
// fixture restores them around each one. Tests may then change them freely without cleaning up.
class Texture2DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tern::Configuration::getInstance()->gatherGPUInfo();
        Texture2D::setDefaultAlphaPixelFormat(PF::AUTO);
    }
    void TearDown() override
    {
        // Drops whatever a test installed with applyGPUInfo() by asking the real device again.
        tern::Configuration::getInstance()->gatherGPUInfo();
        Texture2D::setDefaultAlphaPixelFormat(PF::AUTO);
        tern::Director::getInstance()->setContentScaleFactor(1.0f);
    }

    // The caller owns the one reference of the returned image and must release it. ASSERT macros
    // need a void function, so a failed decode is only recorded and the image is returned all the
    // same.
    static Image* decode(const std::string& name)
    {
        Bytes bytes = readFixture(name);
        auto* image = new Image();
        EXPECT_TRUE(image->initWithImageData(bytes.data(), ssize_t(bytes.size()))) << name;
        return image;
    }
};

TEST_F(Texture2DTest, Rgb888ImageUploadsAsRgba8888WithOpaqueAlpha)
{
    Image* image = decode("rgb.png");
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithImage(image, PF::RGBA8888));
    EXPECT_EQ(texture->getPixelFormat(), PF::RGBA8888);
    EXPECT_EQ(texture->getPixelsWide(), 2);
    EXPECT_EQ(texture->getMaxS(), 1.0f);
    EXPECT_FALSE(texture->hasPremultipliedAlpha());
    // Six source bytes become eight: (1, 2, 3) and (250, 128, 7) each gain an alpha of 255.
    EXPECT_EQ(readTexture(texture->getName(), 2, 1), (Bytes{1, 2, 3, 255, 250, 128, 7, 255}));
    texture->release();
    image->release();
}

TEST_F(Texture2DTest, PremultipliedFlagAndPixelsComeFromTheImage)
{
    Image* image = decode("rgba.png");
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithImage(image));
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    Bytes pixels = readTexture(texture->getName(), 2, 2);
    // Only the first of the four pixels is compared. Its colour bytes are all below the alpha of
    // 128, as premultiplied colours must be.
    EXPECT_EQ(Bytes(pixels.begin(), pixels.begin() + 4), (Bytes{100, 50, 25, 128}));
    texture->release();
    image->release();
}

TEST_F(Texture2DTest, UnpackAlignmentFollowsTheRowLength)
{
    // RGB888 rows take width * 3 bytes, and the expected alignment is the largest of 1, 2, 4 and 8
    // that divides the row: 9 bytes give 1, 12 give 4, 24 give 8.
    const struct {
        int width;
        GLint alignment;
    } cases[] = {{3, 1}, {4, 4}, {8, 8}};
    for (const auto& c : cases) {
        Bytes data(size_t(c.width) * 3, 9);
        auto* texture = new Texture2D();
        ASSERT_TRUE(texture->initWithData(data.data(), ssize_t(data.size()), PF::RGB888, c.width, 1, tern::Size()));
        GLint alignment = 0;
        // The alignment is context state left behind by the upload, so it has to be read before
        // anything else uploads.
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, c.alignment) << c.width << " pixels";
        texture->release();
    }
}

TEST_F(Texture2DTest, RefusesImagesLargerThanTheDevice)
{
    tern::Configuration::GPUInfo info;
    // The fixture image is 2049 pixels wide, one more than this limit, so the test sits right at
    // the boundary.
    info.maxTextureSize = 2048;
    tern::Configuration::getInstance()->applyGPUInfo(info);
    Image* image = decode("wide_2049x1.png");
    auto* texture = new Texture2D();
    EXPECT_FALSE(texture->initWithImage(image));
    EXPECT_EQ(texture->getName(), 0u);
    texture->release();
    image->release();
}

TEST_F(Texture2DTest, FailedUploadFailsTheInit)
{
    // The device claims PVRTC but the driver refuses the format.
    tern::Configuration::GPUInfo info;
    info.maxTextureSize = 4096;
    info.extensions = "GL_IMG_texture_compression_pvrtc";
    // This has to precede the decode: with the extension reported the image stays compressed,
    // while without it the same file is decoded to RGBA, as in MipmapsAndFiltering.
    tern::Configuration::getInstance()->applyGPUInfo(info);
    Image* image = decode("pvrtc4_8x8.pvr");
    // If the image had been decoded in software, the upload would succeed and the refused format
    // would never be reached, so the test stops here.
    ASSERT_EQ(image->getRenderFormat(), PF::PVRTC4A);
    auto* texture = new Texture2D();
    EXPECT_FALSE(texture->initWithImage(image));
    texture->release();
    image->release();
}

TEST_F(Texture2DTest, ShortOrUnknownDataIsRefusedBeforeUpload)
{
    Bytes data(15);
    auto* texture = new Texture2D();
    EXPECT_FALSE(texture->initWithData(data.data(), 15, PF::RGBA8888, 2, 2, tern::Size())); // needs 16
    EXPECT_FALSE(texture->initWithData(data.data(), 15, PF::ETC, 4, 4, tern::Size()));      // no table row
    texture->release();
}

TEST_F(Texture2DTest, MipmapsAndFiltering)
{
    Image* image = decode("pvrtc4_8x8.pvr"); // decoded in software: four RGBA levels
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithImage(image));
    EXPECT_TRUE(texture->hasMipmaps());
    GLint filter = 0;
    // The query reads the texture bound on the active unit, so it relies on the init and the
    // setters leaving this texture bound.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR_MIPMAP_NEAREST);

    texture->setAliasTexParameters();
    EXPECT_FALSE(texture->isAntialiased());
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    // Only the filter within a level changes from linear to nearest; the choice of level still
    // uses the mipmaps.
    EXPECT_EQ(filter, GL_NEAREST_MIPMAP_NEAREST);

    texture->setAntiAliasTexParameters();
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR);
    texture->release();
    image->release();
}

TEST_F(Texture2DTest, ContentSizeIsInPoints)
{
    unsigned char pixels[16] = {};
    auto* image = new Image();
    ASSERT_TRUE(image->initWithRawData(pixels, 16, 2, 2, 8));
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithImage(image));
    // The factor changes after the upload, which shows that the size is converted when asked for:
    // 2 pixels / 2 = 1 point, while the pixel size stays 2 x 2.
    tern::Director::getInstance()->setContentScaleFactor(2.0f);
    EXPECT_EQ(texture->getContentSize(), tern::Size(1, 1));
    EXPECT_EQ(texture->getContentSizeInPixels(), tern::Size(2, 2));
    texture->release();
    image->release();
}

TEST_F(Texture2DTest, AlphaCompanionAndCapInsets)
{
    // Neither texture here is ever initialised, since companions and insets are plain bookkeeping
    // that needs no upload.
    auto* texture = new Texture2D();
    texture->setAlphaTexture(nullptr);
    EXPECT_FALSE(texture->hasPremultipliedAlpha());
    auto* alpha = new Texture2D();
    texture->setAlphaTexture(alpha);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    // One reference belongs to this test and one to the texture that took the companion.
    EXPECT_EQ(alpha->getReferenceCount(), 2u);

    EXPECT_FALSE(texture->isContain9PatchInfo());
    auto* frame = reinterpret_cast<tern::SpriteFrame*>(0x10); // only used as a key
    texture->addSpriteFrameCapInset(nullptr, tern::Rect(1, 2, 3, 4));
    texture->addSpriteFrameCapInset(frame, tern::Rect(5, 6, 7, 8));
    EXPECT_TRUE(texture->isContain9PatchInfo());
    EXPECT_EQ(texture->getSpriteFrameCapInset(frame), tern::Rect(5, 6, 7, 8));
    // A frame without an entry of its own falls back to the inset stored under nullptr.
    EXPECT_EQ(texture->getSpriteFrameCapInset(reinterpret_cast<tern::SpriteFrame*>(0x20)), tern::Rect(1, 2, 3, 4));
    EXPECT_EQ(texture->getSpriteFrameCapInset(nullptr), tern::Rect(1, 2, 3, 4));
    texture->release();
    // Destroying the texture gives up its hold on the companion, leaving the test's own reference
    // to release.
    EXPECT_EQ(alpha->getReferenceCount(), 1u);
    alpha->release();
}

} // namespace
