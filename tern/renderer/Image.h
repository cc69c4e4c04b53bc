// Image: the pixels of an image file in memory.
//
//     auto* image = new tern::Image();
//     if (image->initWithImageFile("hero.png"))
//         upload(image->getData(), image->getWidth(), image->getHeight(), image->getRenderFormat());
//     image->release();
//
// gzip and TNZ wrappers are removed first; the format is recognised by its
// first bytes (PNG, JPEG, TIFF, WebP, PVR, PKM, DDS, KTX, else TGA). Files are
// outside input: every reader checks its sizes against the bytes it has.
#pragma once

#include <sys/types.h>

#include <string>

#include "tern/base/Ref.h"
#include "tern/renderer/Texture2D.h"

namespace tern {

struct tImageTGA;

class Image : public Ref {
public:
    enum class Format : int32_t {
        JPG = 0,
        PNG = 1,
        TIFF = 2,
        WEBP = 3,
        PVR = 4,
        ETC = 5,
        S3TC = 6,
        ATITC = 7,
        TGA = 8,
        RAW_DATA = 9,
        UNKNOWN = 10,
    };

    // Number of mipmap slots.
    static constexpr int MIPMAP_MAX = 16;

    Image();
    ~Image() override;

    // Reads and decodes a file found through the search paths.
    bool initWithImageFile(const std::string& path);
    // The same for a full path, without the path lookup (loader thread).
    bool initWithImageFileThreadSafe(const std::string& fullpath);
    // Decodes the bytes of an image file; true when decoded.
    bool initWithImageData(const unsigned char* data, ssize_t dataLen);
    // Copies width x height RGBA8888 pixels; false when the size is 0 or the data is shorter.
    bool initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height, int bitsPerComponent,
                         bool preMulti = false);

    unsigned char* getData() const { return _data; }
    ssize_t getDataLen() const { return _dataLen; }
    Format getFileType() const { return _fileType; }
    Texture2D::PixelFormat getRenderFormat() const { return _renderFormat; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    int getNumberOfMipmaps() const { return _numberOfMipmaps; }
    MipmapInfo* getMipmaps() { return _mipmaps; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    const std::string& getFilePath() const { return _filePath; }
    // Whether the render format is a compressed one.
    bool isCompressed() const;

    // Multiplies the colour channels of RGBA8888 pixels by alpha: c * (a + 1) >> 8.
    void premultipliedAlpha();

    // Whether PVR version 2 files carry premultiplied alpha (process-wide).
    static void setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);
    static bool getPVRImagesHavePremultipliedAlpha();

    // Recognisers, each given the whole (unwrapped) file.
    static bool isPng(const unsigned char* data, ssize_t dataLen);
    static bool isJpg(const unsigned char* data, ssize_t dataLen);
    static bool isTiff(const unsigned char* data, ssize_t dataLen);
    static bool isWebp(const unsigned char* data, ssize_t dataLen);
    static bool isPvr(const unsigned char* data, ssize_t dataLen);
    static bool isEtc(const unsigned char* data, ssize_t dataLen);
    static bool isS3TC(const unsigned char* data, ssize_t dataLen);
    static bool isATITC(const unsigned char* data, ssize_t dataLen);
    // The format of the file's bytes, in the order of the checks above.
    static Format detectFormat(const unsigned char* data, ssize_t dataLen);

    // The readers behind initWithImageData.
    bool initWithJpgData(const unsigned char* data, ssize_t dataLen);
    bool initWithPngData(const unsigned char* data, ssize_t dataLen);
    bool initWithTiffData(const unsigned char* data, ssize_t dataLen);
    bool initWithWebpData(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRData(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRv2Data(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRv3Data(const unsigned char* data, ssize_t dataLen);
    bool initWithETCData(const unsigned char* data, ssize_t dataLen);
    bool initWithS3TCData(const unsigned char* data, ssize_t dataLen);
    bool initWithATITCData(const unsigned char* data, ssize_t dataLen);
    // Takes over the pixels of a loaded TGA record.
    bool initWithTGAData(tImageTGA* tgaData);

private:
    // Frees the pixels and every level buffer; back to an empty image.
    void releaseData();
    // Copies a PVR payload and fills the slots as the level reader (internal) says.
    bool takePVRLevels(const unsigned char* source, uint64_t length, const void* levelReader);
    // Takes planned block levels (internal) of a DDS or KTX file: copied as they are when the
    // device reads the compressed format, else decoded into one RGBA8888 buffer.
    bool takeBlockLevels(const unsigned char* data, uint64_t firstLevel, const void* levels, int count,
                         bool deviceReads, Texture2D::PixelFormat compressed,
                         void (*decode)(const uint8_t*, uint8_t*, int, int, int), int kind, uint32_t width,
                         uint32_t height);

    unsigned char* _data;
    ssize_t _dataLen;
    int _width;
    int _height;
    bool _unpack;
    Format _fileType;
    Texture2D::PixelFormat _renderFormat;
    MipmapInfo _mipmaps[MIPMAP_MAX];
    int _numberOfMipmaps;
    bool _hasPremultipliedAlpha;
    std::string _filePath;

    static bool s_PVRHaveAlphaPremultiplied;
};

// The format a device uploads: PVRTC without device support and ETC become
// RGBA8888 and RGB888; the rest stay.
Texture2D::PixelFormat getDevicePixelFormat(Texture2D::PixelFormat format);

} // namespace tern
