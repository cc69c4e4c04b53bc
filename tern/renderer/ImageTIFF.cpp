// TIFF decoding through libtiff, read from memory.
#include <tiffio.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "tern/renderer/Image.h"
#include "tern/renderer/ImageLimits.h"

namespace tern {

namespace {

// Read cursor over the caller's bytes, which are borrowed and not copied. tiffRead and tiffSeek
// keep offset at or below size, so the unsigned size - offset in tiffRead cannot wrap.
struct TiffSource {
    const unsigned char* data;
    toff_t size;
    toff_t offset;
};

tmsize_t tiffRead(thandle_t handle, void* out, tmsize_t size)
{
    auto* source = static_cast<TiffSource*>(handle);
    // A read is all or nothing: 10 bytes asked for with 6 left gives 0 and leaves the offset where
    // it was.
    if (size < 0 || toff_t(size) > source->size - source->offset) return 0;
    tmsize_t done = 0;
    while (done < size) { // pieces of at most 2^31 bytes
        tmsize_t piece = size - done;
        if (piece > (tmsize_t(1) << 31)) piece = tmsize_t(1) << 31;
        memcpy(static_cast<unsigned char*>(out) + done, source->data + source->offset, size_t(piece));
        source->offset += toff_t(piece);
        done += piece;
    }
    return done;
}

// The file is opened with mode "r", so a write just reports that no bytes were stored.
tmsize_t tiffWrite(thandle_t, void*, tmsize_t) { return 0; }

toff_t tiffSeek(thandle_t handle, toff_t offset, int whence)
{
    auto* source = static_cast<TiffSource*>(handle);
    toff_t target;
    if (whence == SEEK_SET)
        target = offset;
    else if (whence == SEEK_CUR)
        target = source->offset + offset;
    else if (whence == SEEK_END)
        target = source->size + offset;
    else
        return toff_t(-1);
    // toff_t is unsigned, so a step back past the start wraps to a huge value and is refused here
    // as well: from offset 10, a SEEK_CUR of -20 fails. In 100 bytes, 99 is the last position
    // accepted. A refused seek leaves the offset unchanged.
    if (target >= source->size) return toff_t(-1);
    source->offset = target;
    return target;
}

// Nothing to release: the bytes belong to the caller and the TiffSource is a local of
// initWithTiffData.
int tiffClose(thandle_t) { return 0; }

toff_t tiffSize(thandle_t handle) { return static_cast<TiffSource*>(handle)->size; }

// Returning 0 tells libtiff that the source cannot be mapped, so it goes through tiffRead and
// tiffSeek.
int tiffMap(thandle_t, void**, toff_t*) { return 0; }

void tiffUnmap(thandle_t, void*, toff_t) {}

} // namespace

bool Image::initWithTiffData(const unsigned char* data, ssize_t dataLen)
{
    // libtiff reports through process-wide handlers that print; a bad file is
    // reported by the result alone.
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });

    // libtiff keeps the address of this local, so each path that has opened tif closes it before
    // returning.
    TiffSource source{data, toff_t(dataLen), 0};
    TIFF* tif = TIFFClientOpen("file.tif", "r", &source, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize, tiffMap,
                               tiffUnmap);
    if (!tif) return false;

    // TIFFGetField leaves its output alone when a tag is absent, so these zeros are what the later
    // checks see for a missing tag.
    uint32_t width = 0, height = 0;
    uint16_t bitsPerSample = 0, samplesPerPixel = 0, planarConfig = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planarConfig);
    // libtiff premultiplies unassociated alpha on its colour paths only; a
    // grey picture with unassociated alpha comes back straight.
    uint16_t photometric = 0, extraCount = 0;
    uint16_t* extraTypes = nullptr;
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    // Worked out before TIFFClose, because extraTypes points into memory owned by tif.
    const bool straightGreyAlpha = grey && extraCount > 0 && extraTypes && extraTypes[0] == EXTRASAMPLE_UNASSALPHA;

    if (!imageSizeAllowed(width, height)) {
        TIFFClose(tif);
        return false;
    }
    const size_t pixelCount = size_t(width) * height;
    auto* raster = static_cast<uint32_t*>(_TIFFmalloc(tmsize_t(pixelCount * sizeof(uint32_t))));
    if (!raster) {
        TIFFClose(tif);
        return false;
    }
    // A file that opens but whose pixels cannot be read is not an image.
    const bool read = TIFFReadRGBAImageOriented(tif, width, height, raster, ORIENTATION_TOPLEFT, 0) != 0;
    // The raster holds all that is needed by now, so one close serves both the success and the
    // failure path.
    TIFFClose(tif);
    if (!read) {
        _TIFFfree(raster);
        return false;
    }
    auto* pixels = static_cast<unsigned char*>(malloc(pixelCount * 4));
    if (!pixels) {
        _TIFFfree(raster);
        return false;
    }
    // libtiff packs red into the lowest byte of each uint32_t, so on a little-endian machine the
    // bytes already lie in R, G, B, A order and a plain copy is enough.
    memcpy(pixels, raster, pixelCount * 4);
    _TIFFfree(raster);

    // The old picture is dropped only once nothing before this point can fail, so a bad file
    // leaves the image as it was.
    releaseData();
    _width = int(width);
    _height = int(height);
    _renderFormat = Texture2D::PixelFormat::RGBA8888;
    _data = pixels;
    _dataLen = ssize_t(pixelCount * 4);
    // libtiff hands back associated (premultiplied) alpha, except on its grey path.
    _hasPremultipliedAlpha = true;
    // It takes no arguments, so the pixels, size and format must be stored in the image first.
    if (straightGreyAlpha) premultipliedAlpha();
    return true;
}

} // namespace tern
