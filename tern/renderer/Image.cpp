// Image: unwrapping, format recognition, dispatch, raw pixels and premultiplication.
#include "tern/renderer/Image.h"

#include <cstdlib>
#include <cstring>

#include "tern/base/Data.h"
#include "tern/base/FileUtils.h"
#include "tern/base/Log.h"
#include "tern/base/ZipUtils.h"
#include "tern/renderer/ETC1Decoder.h"
#include "tern/renderer/ImageLimits.h"
#include "tern/renderer/TGALoader.h"

namespace tern {

bool Image::s_PVRHaveAlphaPremultiplied = false;

Image::Image()
    : _data(nullptr),
      _dataLen(0),
      _width(0),
      _height(0),
      _unpack(false),
      _fileType(Format::UNKNOWN),
      _renderFormat(Texture2D::PixelFormat::NONE),
      _numberOfMipmaps(0),
      _hasPremultipliedAlpha(false)
{}

Image::~Image() { releaseData(); }

// With _unpack set, each mipmap level owns a new[] array; otherwise the pixels are in _data and
// must come from malloc. The level count has to survive until the loop is done. Clearing the
// fields afterwards lets releaseData run again without freeing twice.
void Image::releaseData()
{
    if (_unpack) {
        for (int i = 0; i < _numberOfMipmaps; ++i)
            delete[] _mipmaps[i].address;
    } else {
        free(_data);
    }
    _data = nullptr;
    _dataLen = 0;
    _unpack = false;
    _numberOfMipmaps = 0;
    for (auto& level : _mipmaps)
        level = MipmapInfo();
}

bool Image::initWithImageFile(const std::string& path)
{
    _filePath = FileUtils::getInstance()->fullPathForFilename(path);
    Data data = FileUtils::getInstance()->getDataFromFile(_filePath);
    if (data.isNull()) return false;
    return initWithImageData(data.getBytes(), data.getSize());
}

bool Image::initWithImageFileThreadSafe(const std::string& fullpath)
{
    _filePath = fullpath;
    Data data = FileUtils::getInstance()->getDataFromFile(fullpath);
    if (data.isNull()) return false;
    return initWithImageData(data.getBytes(), data.getSize());
}

// Unwraps a TNZ or gzip container if there is one, then picks the decoder from the bytes of the
// result, not from a file name. Null or empty input fails at once.
bool Image::initWithImageData(const unsigned char* data, ssize_t dataLen)
{
    if (!data || dataLen <= 0) return false;

    unsigned char* unpacked = nullptr;
    ssize_t unpackedLen = 0;
    if (ZipUtils::isTNZBuffer(data, dataLen)) {
        unpackedLen = ZipUtils::inflateTNZBuffer(data, dataLen, &unpacked);
    } else if (ZipUtils::isGZipBuffer(data, dataLen)) {
        unpackedLen = ZipUtils::inflateMemoryWithLimit(data, dataLen, &unpacked, kMaxUnwrappedImageBytes);
        if (unpackedLen <= 0)
            log("Image: the gzip-wrapped data is damaged or unwraps past %lld bytes",
                static_cast<long long>(kMaxUnwrappedImageBytes));
    } else {
        // Plain input is used in place; the pointer then equals data, and the comparisons below
        // keep the caller's buffer from being freed.
        unpacked = const_cast<unsigned char*>(data);
        unpackedLen = dataLen;
    }
    if (!unpacked || unpackedLen <= 0) {
        if (unpacked != data) free(unpacked);
        return false;
    }

    _fileType = detectFormat(unpacked, unpackedLen);
    bool ok = false;
    switch (_fileType) {
    case Format::PNG:
        ok = initWithPngData(unpacked, unpackedLen);
        break;
    case Format::JPG:
        ok = initWithJpgData(unpacked, unpackedLen);
        break;
    case Format::TIFF:
        ok = initWithTiffData(unpacked, unpackedLen);
        break;
    case Format::WEBP:
        ok = initWithWebpData(unpacked, unpackedLen);
        break;
    case Format::PVR:
        ok = initWithPVRData(unpacked, unpackedLen);
        break;
    case Format::ETC:
        ok = initWithETCData(unpacked, unpackedLen);
        break;
    case Format::S3TC:
        ok = initWithS3TCData(unpacked, unpackedLen);
        break;
    case Format::ATITC:
        ok = initWithATITCData(unpacked, unpackedLen);
        break;
    // TGA has no leading signature to test, so it is tried when nothing else matched.
    // initWithTGAData clears imageData whether it succeeds or not, which leaves only the struct to
    // free; after a failed load the pixels are freed here.
    default: {
        tImageTGA* tga = tgaLoadBuffer(unpacked, unpackedLen);
        if (tga && tga->status == TGA_OK) {
            ok = initWithTGAData(tga); // takes the pixels
        } else if (tga) {
            free(tga->imageData);
        }
        free(tga);
        break;
    }
    }

    if (unpacked != data) free(unpacked);
    return ok;
}

bool Image::initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height, int bitsPerComponent,
                            bool preMulti)
{
    if (width <= 0 || height <= 0 || !data) return false;
    // Computed in 64 bits because the product can pass 32: 40000 x 40000 x 4 is 6,400,000,000.
    const uint64_t length = uint64_t(width) * uint64_t(height) * 4;
    // The caller's buffer must hold every pixel that is copied.
    if (dataLen < 0 || uint64_t(dataLen) < length) return false;
    auto* copy = static_cast<unsigned char*>(malloc(length));
    if (!copy) return false;
    memcpy(copy, data, length);
    // Released only after the copy, so a failed malloc leaves the old image whole, and data may
    // even point into the old pixels.
    releaseData();
    _width = width;
    _height = height;
    _hasPremultipliedAlpha = preMulti;
    _renderFormat = Texture2D::PixelFormat::RGBA8888;
    _fileType = Format::RAW_DATA;
    _data = copy;
    _dataLen = ssize_t(length);
    return true;
}

bool Image::isCompressed() const
{
    const auto& table = Texture2D::getPixelFormatInfoMap();
    auto it = table.find(_renderFormat);
    return it != table.end() && it->second.compressed;
}

// Scales the colours in place and keeps the alpha bytes. Other pixel formats return with the flag
// untouched. The flag is not tested first, so a second call scales the colours again.
void Image::premultipliedAlpha()
{
    if (_renderFormat != Texture2D::PixelFormat::RGBA8888 || !_data) return;
    unsigned char* p = _data;
    for (ssize_t i = 0; i + 4 <= _dataLen; i += 4, p += 4) {
        // Adding 1 lets a shift stand in for a division by 255: alpha 255 gives 256, which leaves
        // colours unchanged, alpha 0 gives black, and colour 200 with alpha 128 gives 200 * 129 >>
        // 8 = 100.
        const unsigned a = p[3] + 1u;
        p[0] = static_cast<unsigned char>((p[0] * a) >> 8);
        p[1] = static_cast<unsigned char>((p[1] * a) >> 8);
        p[2] = static_cast<unsigned char>((p[2] * a) >> 8);
    }
    _hasPremultipliedAlpha = true;
}

void Image::setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied)
{
    s_PVRHaveAlphaPremultiplied = haveAlphaPremultiplied;
}

bool Image::getPVRImagesHavePremultipliedAlpha() { return s_PVRHaveAlphaPremultiplied; }

bool Image::isPng(const unsigned char* data, ssize_t dataLen)
{
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return dataLen > 8 && memcmp(data, signature, 8) == 0;
}

bool Image::isJpg(const unsigned char* data, ssize_t dataLen)
{
    return dataLen >= 5 && data[0] == 0xFF && data[1] == 0xD8;
}

bool Image::isTiff(const unsigned char* data, ssize_t dataLen)
{
    if (dataLen <= 4) return false;
    // The number 42, written '*', is stored in the file's own byte order: low byte first after II,
    // high byte first after MM.
    return (memcmp(data, "II", 2) == 0 && data[2] == '*' && data[3] == 0) ||
        (memcmp(data, "MM", 2) == 0 && data[2] == 0 && data[3] == '*');
}

bool Image::isWebp(const unsigned char* data, ssize_t dataLen)
{
    // Bytes 4 to 7 hold the RIFF size, which varies from file to file and is not compared.
    return dataLen > 12 && memcmp(data, "RIFF", 4) == 0 && memcmp(data + 8, "WEBP", 4) == 0;
}

bool Image::isPvr(const unsigned char* data, ssize_t dataLen)
{
    // Requiring 52 bytes keeps the read of the tag at offsets 44 to 47 inside the buffer.
    if (dataLen <= 51) return false;
    return memcmp(data + 44, "PVR!", 4) == 0 || (data[0] == 'P' && data[1] == 'V' && data[2] == 'R' && data[3] == 3);
}

bool Image::isEtc(const unsigned char* data, ssize_t dataLen)
{
    return dataLen >= ETC_PKM_HEADER_SIZE && etc1PkmIsValid(data);
}

bool Image::isS3TC(const unsigned char* data, ssize_t dataLen) { return dataLen >= 3 && memcmp(data, "DDS", 3) == 0; }

bool Image::isATITC(const unsigned char* data, ssize_t dataLen)
{
    return dataLen >= 4 && memcmp(data + 1, "KTX", 3) == 0;
}

// The first match wins. The PVR test can match on bytes 44 to 47 alone, so PNG, JPG, TIFF and
// WebP, known by their opening bytes, are asked before it.
Image::Format Image::detectFormat(const unsigned char* data, ssize_t dataLen)
{
    if (isPng(data, dataLen)) return Format::PNG;
    if (isJpg(data, dataLen)) return Format::JPG;
    if (isTiff(data, dataLen)) return Format::TIFF;
    if (isWebp(data, dataLen)) return Format::WEBP;
    if (isPvr(data, dataLen)) return Format::PVR;
    if (isEtc(data, dataLen)) return Format::ETC;
    if (isS3TC(data, dataLen)) return Format::S3TC;
    if (isATITC(data, dataLen)) return Format::ATITC;
    return Format::UNKNOWN;
}

// Takes over tgaData->imageData: on success it becomes _data, so it must come from malloc; with an
// unsupported type or depth it is freed. Either way the field is null on return, and a rejected
// file leaves the current pixels in place.
bool Image::initWithTGAData(tImageTGA* tgaData)
{
    using PF = Texture2D::PixelFormat;
    PF format = PF::NONE;
    // Types 2 and 10 are true colour, plain and run-length encoded; type 3 is greyscale.
    if (tgaData->type == 2 || tgaData->type == 10) {
        if (tgaData->pixelDepth == 32)
            format = PF::RGBA8888;
        else if (tgaData->pixelDepth == 24)
            format = PF::RGB888;
        else if (tgaData->pixelDepth == 16)
            format = PF::RGB5A1;
    } else if (tgaData->type == 3 && tgaData->pixelDepth == 8) {
        format = PF::I8;
    }
    if (format == PF::NONE) {
        free(tgaData->imageData);
        tgaData->imageData = nullptr;
        return false;
    }
    releaseData();
    _renderFormat = format;
    _width = tgaData->width;
    _height = tgaData->height;
    _data = tgaData->imageData;
    // The depth is in bits, hence the division: 64 x 32 at 16 bits is 64 * 32 * 16 / 8 = 4096
    // bytes.
    _dataLen = ssize_t(_width) * _height * tgaData->pixelDepth / 8;
    _fileType = Format::TGA;
    tgaData->imageData = nullptr;
    return true;
}

} // namespace tern
