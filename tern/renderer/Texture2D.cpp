// Texture2D: GL texture creation, parameters, companions and cap insets.
#include "tern/renderer/Texture2D.h"

#include <cstdlib>

#include "tern/base/Configuration.h"
#include "tern/2d/Scene.h"
#include "tern/base/Director.h"
#include "tern/base/Log.h"
#include "tern/base/StringUtils.h"
#include "tern/renderer/GLProgram.h"
#include "tern/renderer/GLProgramCache.h"
#include "tern/renderer/GLStateCache.h"
#include "tern/renderer/Image.h"
#include "tern/platform/Device.h"
#include "tern/text/FontDefinition.h"

namespace tern {

// Builds a GL texture from raw levels, a decoded image or drawn text, and keeps the size, format
// and filter state that goes with it. The init methods all end in initWithMipmaps, which checks
// the input, replaces the GL object, uploads the levels and resets the fields. That reset clears
// the premultiplied flag, so the image and text paths set it afterwards. The antialias flag is
// shared by the upload and the two filter setters, so filtering can be chosen before or after the
// pixels arrive.
Texture2D::Texture2D()
    : _pixelFormat(PixelFormat::AUTO),
      _pixelsWide(0),
      _pixelsHigh(0),
      _name(0),
      _maxS(0.0f),
      _maxT(0.0f),
      _hasPremultipliedAlpha(false),
      _hasMipmaps(false),
      _shaderProgram(nullptr),
      _antialiasEnabled(true),
      _ninePatchInfo(nullptr),
      _alphaTexture(nullptr)
{}

Texture2D::~Texture2D()
{
    // Gives back the references taken by setAlphaTexture and setGLProgram.
    safeReleaseNull(_alphaTexture);
    safeReleaseNull(_shaderProgram);
    delete _ninePatchInfo;
    if (_name) GL::deleteTexture(_name);
}

bool Texture2D::initWithData(const void* data, ssize_t dataLen, PixelFormat format, int pixelsWide, int pixelsHigh,
                             const Size& /*contentSize*/)
{
    MipmapInfo level;
    // The const is cast away only because MipmapInfo holds a plain pointer; the upload reads the
    // bytes and does not write them.
    level.address = static_cast<unsigned char*>(const_cast<void*>(data));
    level.len = static_cast<int>(dataLen);
    return initWithMipmaps(&level, 1, format, pixelsWide, pixelsHigh);
}

bool Texture2D::initWithMipmaps(MipmapInfo* mipmaps, int count, PixelFormat format, int pixelsWide, int pixelsHigh)
{
    // The checks from here to the pixel store call return before GL is touched, so a refused call
    // leaves an existing texture and its fields as they were.
    if (count < 1 || !mipmaps || pixelsWide <= 0 || pixelsHigh <= 0) return false;
    const auto& table = getPixelFormatInfoMap();
    auto row = table.find(format);
    if (row == table.end()) return false;
    const PixelFormatInfo& info = row->second;

    auto* config = Configuration::getInstance();
    if (info.compressed && !config->supportsPVRTC() && !config->supportsETC() && !config->supportsS3TC() &&
        !config->supportsATITC())
        return false;

    // Uncompressed levels are read by GL as w x h pixels: each must hold that many.
    if (!info.compressed) {
        int w = pixelsWide, h = pixelsHigh;
        for (int i = 0; i < count; ++i) {
            // The product is taken in 64 bits: 8192 x 8192 at 32 bits per pixel is 2^31 bits, one
            // more than an int holds. A 5 x 3 RGBA8888 level needs 60 bytes, its 2 x 1 successor
            // 8. A null address passes, as GL then reserves storage without reading pixels.
            const int64_t need = int64_t(w) * h * info.bpp / 8;
            if (mipmaps[i].address && mipmaps[i].len < need) return false;
            w = w / 2 > 0 ? w / 2 : 1;
            h = h / 2 > 0 ? h / 2 : 1;
        }
    }

    GLint alignment = 1;
    // Rows are tightly packed, while GL rounds each row up to the alignment, so the largest of 8,
    // 4, 2 and 1 that divides the row length is used. Three RGB888 pixels make 9 bytes and need 1;
    // with 4, GL would step 12 bytes per row. Mipmap chains stay at 1 because their row lengths
    // differ from level to level.
    if (count == 1 && !info.compressed) {
        const int64_t bytesPerRow = int64_t(pixelsWide) * info.bpp / 8;
        alignment = bytesPerRow % 8 == 0 ? 8 : bytesPerRow % 4 == 0 ? 4 : bytesPerRow % 2 == 0 ? 2 : 1;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);

    // Initialising again replaces the old GL object, so the name may change.
    if (_name) {
        GL::deleteTexture(_name);
        _name = 0;
    }
    glGenTextures(1, &_name);
    GL::bindTexture2D(_name);

    // A single level must not get a mipmap filter: GL would treat the texture as incomplete and
    // not sample its pixels.
    if (count == 1) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _antialiasEnabled ? GL_LINEAR : GL_NEAREST);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        _antialiasEnabled ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, _antialiasEnabled ? GL_LINEAR : GL_NEAREST);
    // OpenGL ES 2 requires clamping for sizes that are not powers of two; with GL's default repeat
    // mode such a texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // Reading the error also clears it, so an earlier one is logged here and not mistaken for a
    // failed upload in the loop below.
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) log("OpenGL error 0x%04X in %s %s %d\n", err, __FILE__, "initWithMipmaps", __LINE__);

    int width = pixelsWide, height = pixelsHigh;
    for (int i = 0; i < count; ++i) {
        const MipmapInfo& level = mipmaps[i];
        if (info.compressed) {
            glCompressedTexImage2D(GL_TEXTURE_2D, i, info.internalFormat, width, height, 0, level.len, level.address);
        } else {
            glTexImage2D(GL_TEXTURE_2D, i, GLint(info.internalFormat), width, height, 0, info.format, info.type,
                         level.address);
        }
        // The new name is already stored, so after a failed level the destructor or the next init
        // still deletes the object.
        if (glGetError() != GL_NO_ERROR) return false;
        // Each side halves but stops at 1, as GL expects of a chain: 8 x 2, 4 x 1, 2 x 1, 1 x 1.
        width = width / 2 > 0 ? width / 2 : 1;
        height = height / 2 > 0 ? height / 2 : 1;
    }

    _contentSize = Size(float(pixelsWide), float(pixelsHigh));
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _pixelFormat = format;
    _maxS = 1.0f;
    _maxT = 1.0f;
    // Callers that know better must set this after the upload, not before.
    _hasPremultipliedAlpha = false;
    _hasMipmaps = count > 1;
    // Replaces any program set before the init.
    setGLProgram(GLProgramCache::getInstance()->getGLProgram("ShaderPositionTexture"));
    return true;
}

bool Texture2D::initWithImage(Image* image) { return initWithImage(image, s_defaultAlphaPixelFormat); }

bool Texture2D::initWithImage(Image* image, PixelFormat format)
{
    if (!image) return false;
    _filePath = image->getFilePath();
    const int maxSize = Configuration::getInstance()->getMaxTextureSize();
    if (image->getWidth() > maxSize || image->getHeight() > maxSize) {
        log("Texture2D: image (%d x %d) is bigger than the supported %d x %d", image->getWidth(), image->getHeight(),
            maxSize, maxSize);
        return false;
    }

    bool uploaded;
    const PixelFormat imageFormat = image->getRenderFormat();
    // Mipmapped and compressed images go up in their own format; the requested one matters only in
    // the last branch.
    if (image->getNumberOfMipmaps() > 1) {
        uploaded = initWithMipmaps(image->getMipmaps(), image->getNumberOfMipmaps(), imageFormat, image->getWidth(),
                                   image->getHeight());
    } else if (image->isCompressed()) {
        uploaded = initWithData(image->getData(), image->getDataLen(), imageFormat, image->getWidth(),
                                image->getHeight(), Size());
    } else {
        const PixelFormat target = (format == PixelFormat::NONE || format == PixelFormat::AUTO) ? imageFormat : format;
        unsigned char* converted = nullptr;
        ssize_t convertedLen = 0;
        // The converter may keep the original format when it has no route to the target, so the
        // upload must use the returned format.
        const PixelFormat result =
            convertDataToFormat(image->getData(), image->getDataLen(), imageFormat, target, &converted, &convertedLen);
        uploaded = initWithData(converted, convertedLen, result, image->getWidth(), image->getHeight(), Size());
        // An unchanged pointer means the pixels still belong to the image. A converted buffer can
        // go now because GL copied it during the upload.
        if (converted != image->getData()) free(converted);
    }
    // A texture whose upload failed is no texture: the caller must not cache it.
    if (!uploaded) return false;
    _hasPremultipliedAlpha = image->hasPremultipliedAlpha();
    return true;
}

bool Texture2D::initWithString(const char* text, const FontDefinition& definition)
{
    if (!text || !*text) return false;

    // The device's alignment byte: high nibble vertical, low nibble horizontal.
    int align = 0;
    // Each base value has 3, centred, in its low nibble. The step below takes off 2 for left and 1
    // for any other alignment that is not centred, so TOP gives 0x11, 0x13 or 0x12.
    switch (definition._vertAlignment) {
    case TextVAlignment::TOP:
        align = 0x13;
        break;
    case TextVAlignment::CENTER:
        align = 0x33;
        break;
    case TextVAlignment::BOTTOM:
        align = 0x23;
        break;
    default:
        return false;
    }
    if (definition._alignment == TextHAlignment::LEFT)
        align -= 2;
    else if (definition._alignment != TextHAlignment::CENTER)
        align -= 1;

    const float scale = Director::getInstance()->getContentScaleFactor();
    // Sizes are scaled from points to pixels in a copy, leaving the caller's definition alone. The
    // font size is cut to a whole number: 15 at a scale of 1.5 becomes 22.
    FontDefinition scaled = definition;
    scaled._fontSize = static_cast<int>(static_cast<float>(scaled._fontSize) * scale);
    scaled._lineSpacing *= scale;
    scaled._dimensions.width *= scale;
    scaled._dimensions.height *= scale;
    scaled._stroke._strokeSize *= scale;
    scaled._shadow._shadowEnabled = false;

    int width = 0, height = 0;
    bool premultiplied = false;
    Data pixels = Device::getTextureDataForText(text, scaled, static_cast<Device::TextAlign>(align), width, height,
                                                premultiplied);
    if (pixels.isNull()) return false;

    PixelFormat format = PixelFormat::RGBA8888;
    unsigned char* outData = pixels.getBytes();
    ssize_t outLength = static_cast<ssize_t>(width) * height * 4;
    // If no conversion happens, outData still points into pixels and format stays RGBA8888, which
    // is what the free below tests for.
    if (s_defaultAlphaPixelFormat != PixelFormat::AUTO && s_defaultAlphaPixelFormat != PixelFormat::RGBA8888)
        format = convertDataToFormat(pixels.getBytes(), outLength, PixelFormat::RGBA8888, s_defaultAlphaPixelFormat,
                                     &outData, &outLength);
    MipmapInfo level;
    level.address = outData;
    level.len = static_cast<int>(outLength);
    const bool ok = initWithMipmaps(&level, 1, format, width, height);
    if (outData != pixels.getBytes()) free(outData);
    // Has to follow initWithMipmaps, which clears the flag.
    _hasPremultipliedAlpha = premultiplied;
    return ok;
}

bool Texture2D::updateWithData(const void* data, int offsetX, int offsetY, int width, int height)
{
    if (!_name) return false;
    const auto& table = getPixelFormatInfoMap();
    // The rectangle goes to GL as it is, so data must already be in the format the texture was
    // created with.
    auto row = table.find(_pixelFormat);
    if (row == table.end()) return false;
    GL::bindTexture2D(_name);
    glTexSubImage2D(GL_TEXTURE_2D, 0, offsetX, offsetY, width, height, row->second.format, row->second.type, data);
    return true;
}

void Texture2D::setTexParameters(const TexParams& params)
{
    // These values are not recorded; a later init sets filters from the antialias flag and clamps
    // again.
    GL::bindTexture2D(_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(params.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(params.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(params.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(params.wrapT));
}

void Texture2D::setAliasTexParameters()
{
    if (!_antialiasEnabled) return;
    _antialiasEnabled = false;
    // Without a GL object only the flag changes, and initWithMipmaps applies it when the texture
    // is created.
    if (!_name) return;
    GL::bindTexture2D(_name);
    // A texture with mipmaps keeps a mipmap filter, so its smaller levels stay in use.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _hasMipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void Texture2D::setAntiAliasTexParameters()
{
    if (_antialiasEnabled) return;
    _antialiasEnabled = true;
    if (!_name) return;
    GL::bindTexture2D(_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _hasMipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void Texture2D::setAlphaTexture(Texture2D* alphaTexture)
{
    if (!alphaTexture) return;
    // Retained before the old one is released, so setting the same companion again cannot destroy
    // it. Call this after the init, which would clear the premultiplied flag set below.
    alphaTexture->retain();
    safeRelease(_alphaTexture);
    _alphaTexture = alphaTexture;
    _hasPremultipliedAlpha = true;
}

GLuint Texture2D::getAlphaTextureName() const { return _alphaTexture ? _alphaTexture->getName() : 0; }

Size Texture2D::getContentSize() const
{
    const float scale = Director::getInstance()->getContentScaleFactor();
    // 200 pixels at a scale of 2 are 100 points.
    return Size(_contentSize.width / scale, _contentSize.height / scale);
}

void Texture2D::setGLProgram(GLProgram* program)
{
    // The same order as in setAlphaTexture, for the case where the program is already the current
    // one.
    safeRetain(program);
    safeRelease(_shaderProgram);
    _shaderProgram = program;
}

unsigned int Texture2D::getBitsPerPixelForFormat() const { return getBitsPerPixelForFormat(_pixelFormat); }

void Texture2D::addSpriteFrameCapInset(SpriteFrame* frame, const Rect& capInsets)
{
    // Created on first use; isContain9PatchInfo reports its mere existence.
    if (!_ninePatchInfo) _ninePatchInfo = new NinePatchInfo();
    if (!frame)
        _ninePatchInfo->capInsetSize = capInsets;
    else
        _ninePatchInfo->capInsetMap[frame] = capInsets;
}

Rect Texture2D::getSpriteFrameCapInset(SpriteFrame* frame) const
{
    if (!_ninePatchInfo) return Rect();
    // A frame without its own entry falls through to the whole-texture insets, which are a default
    // Rect if only frame insets were stored.
    if (frame) {
        auto it = _ninePatchInfo->capInsetMap.find(frame);
        if (it != _ninePatchInfo->capInsetMap.end()) return it->second;
    }
    return _ninePatchInfo->capInsetSize;
}

std::string Texture2D::getDescription() const
{
    return StringUtils::format("<Texture2D | Name = %u | Dimensions = %ld x %ld | Coordinates = (%.2f, %.2f)>", _name,
                               long(_pixelsWide), long(_pixelsHigh), double(_maxS), double(_maxT));
}

} // namespace tern
