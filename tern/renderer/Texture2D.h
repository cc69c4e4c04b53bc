// Texture2D: one GL texture and what the engine knows about it (pixel format,
// size, premultiplied alpha, mipmaps, filtering, ETC1 alpha companion and
// nine-patch cap insets).
//
//     auto* image = new Image();
//     if (image->initWithImageFile("hero.png")) {
//         auto* texture = new Texture2D();
//         texture->initWithImage(image);   // converted to the default alpha format
//         texture->setAliasTexParameters();
//     }
//     image->release();
//
// Uncompressed pixels are converted before upload with convertDataToFormat.
// Main thread only (GL context).
#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <sys/types.h>

#include <map>
#include <string>
#include <unordered_map>

#include "tern/base/Ref.h"
#include "tern/math/Geometry.h"

namespace tern {

class GLProgram;
class Image;
class SpriteFrame;
struct FontDefinition;

// One mipmap level: its bytes and their count.
struct MipmapInfo {
    unsigned char* address = nullptr;
    int len = 0;
};

class Texture2D : public Ref {
public:
    enum class PixelFormat : int32_t {
        NONE = -1,
        AUTO = 0,
        BGRA8888 = 1,
        RGBA8888 = 2,
        RGB888 = 3,
        RGB565 = 4,
        A8 = 5,
        I8 = 6,
        AI88 = 7,
        RGBA4444 = 8,
        RGB5A1 = 9,
        PVRTC4 = 10,
        PVRTC4A = 11,
        PVRTC2 = 12,
        PVRTC2A = 13,
        ETC = 14,
        S3TC_DXT1 = 15,
        S3TC_DXT3 = 16,
        S3TC_DXT5 = 17,
        ATC_RGB = 18,
        ATC_EXPLICIT_ALPHA = 19,
        ATC_INTERPOLATED_ALPHA = 20,
        DEFAULT = AUTO,
    };

    // One row of the pixel-format table.
    struct PixelFormatInfo {
        GLenum internalFormat;
        GLenum format;
        GLenum type;
        int bpp;
        bool compressed;
        bool alpha;
    };
    using PixelFormatInfoMap = std::map<PixelFormat, const PixelFormatInfo>;

    // Filtering and wrapping set by setTexParameters.
    struct TexParams {
        GLuint minFilter;
        GLuint magFilter;
        GLuint wrapS;
        GLuint wrapT;
    };

    Texture2D();
    ~Texture2D() override;

    // One level of data; the content size is not used.
    bool initWithData(const void* data, ssize_t dataLen, PixelFormat format, int pixelsWide, int pixelsHigh,
                      const Size& contentSize);
    // Uploads count levels in format; false on failure.
    bool initWithMipmaps(MipmapInfo* mipmaps, int count, PixelFormat format, int pixelsWide, int pixelsHigh);
    // initWithImage in the default alpha pixel format.
    bool initWithImage(Image* image);
    // Makes the texture from a decoded image, converting its pixels to format.
    bool initWithImage(Image* image, PixelFormat format);
    // The text drawn by the device's system-font renderer; false for no text
    // or when nothing could be drawn.
    bool initWithString(const char* text, const FontDefinition& definition);

    // Replaces a rectangle of level 0; false without a GL texture.
    bool updateWithData(const void* data, int offsetX, int offsetY, int width, int height);

    // Sets min/mag filters and wrap modes.
    void setTexParameters(const TexParams& params);
    // Nearest filtering.
    void setAliasTexParameters();
    // Linear filtering.
    void setAntiAliasTexParameters();

    // The ETC1 alpha companion; null is ignored. Marks the texture premultiplied.
    void setAlphaTexture(Texture2D* alphaTexture);
    // The companion's GL name, 0 without one.
    GLuint getAlphaTextureName() const;
    Texture2D* getAlphaTexture() const { return _alphaTexture; }

    GLuint getName() const { return _name; }
    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    const Size& getContentSizeInPixels() const { return _contentSize; }
    // The size in points (pixels over the content scale factor).
    Size getContentSize() const;
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    PixelFormat getPixelFormat() const { return _pixelFormat; }
    bool hasMipmaps() const { return _hasMipmaps; }
    float getMaxS() const { return _maxS; }
    float getMaxT() const { return _maxT; }
    bool isAntialiased() const { return _antialiasEnabled; }
    const std::string& getPath() const { return _filePath; }

    // Retains the new program and releases the old one.
    void setGLProgram(GLProgram* program);
    GLProgram* getGLProgram() const { return _shaderProgram; }

    // Bits per pixel of this texture's format (0 for NONE and AUTO).
    unsigned int getBitsPerPixelForFormat() const;
    // Bits per pixel of a format (0 without a table row).
    static unsigned int getBitsPerPixelForFormat(PixelFormat format);

    // The format that images without an explicit one are converted to.
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();

    // The process-wide pixel-format table.
    static const PixelFormatInfoMap& getPixelFormatInfoMap();

    // Converts pixels from originFormat to format; returns the output format.
    // *outData is data itself when nothing converts, else a malloc'd buffer.
    static PixelFormat convertDataToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat originFormat,
                                           PixelFormat format, unsigned char** outData, ssize_t* outDataLen);

    // Stores cap insets for a sprite frame, or for the whole texture when frame is null.
    void addSpriteFrameCapInset(SpriteFrame* frame, const Rect& capInsets);
    // Whether any cap insets were stored.
    bool isContain9PatchInfo() const { return _ninePatchInfo != nullptr; }
    // The frame's insets, or the whole-texture insets.
    Rect getSpriteFrameCapInset(SpriteFrame* frame) const;

    // "<Texture2D | Name = ... | Dimensions = w x h | Coordinates = (s, t)>".
    virtual std::string getDescription() const;

private:
    struct NinePatchInfo {
        Rect capInsetSize;
        std::unordered_map<SpriteFrame*, Rect> capInsetMap;
    };

    PixelFormat _pixelFormat;
    int _pixelsWide;
    int _pixelsHigh;
    GLuint _name;
    float _maxS;
    float _maxT;
    Size _contentSize;
    bool _hasPremultipliedAlpha;
    bool _hasMipmaps;
    GLProgram* _shaderProgram;
    bool _antialiasEnabled;
    NinePatchInfo* _ninePatchInfo;
    std::string _filePath;
    Texture2D* _alphaTexture;

    static PixelFormat s_defaultAlphaPixelFormat;
};

} // namespace tern
