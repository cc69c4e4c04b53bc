// TGA picture loading (uncompressed true-colour and grey, run-length true-colour).
//
//     tern::tImageTGA* tga = tern::tgaLoadBuffer(bytes, length);
//     if (tga && tga->status == tern::TGA_OK) use(tga->imageData, tga->width, tga->height);
//     if (tga) { free(tga->imageData); free(tga); }
//
// Every size comes from the file, so each read is checked against the bytes given.
#pragma once

#include <cstdint>
#include <sys/types.h>

namespace tern {

enum {
    TGA_OK = 0,
    TGA_ERROR_FILE_OPEN = 1,
    TGA_ERROR_READING_FILE = 2,
    TGA_ERROR_INDEXED_COLOR = 3,
    TGA_ERROR_MEMORY = 4,
    TGA_ERROR_COMPRESSED_FILE = 5,
};

// The load record.
struct tImageTGA {
    int status;
    unsigned char type;
    unsigned char pixelDepth;
    int16_t width;
    int16_t height;
    unsigned char* imageData; // malloc'd
    int flipped;              // rows stored bottom up (origin at the bottom left): reversed after loading
    // Where the pixels start: after the header, the identification field and
    // any colour map.
    ssize_t dataOffset;
    // Alpha (attribute) bits per pixel that the descriptor declares.
    unsigned char attributeBits;
};

// Reads type, size, depth, the row-order flag and where the pixels start;
// false (status set) when short or unusable.
bool tgaLoadHeader(const unsigned char* buffer, ssize_t bufSize, tImageTGA* info);
// Copies the pixels of types 2 and 3, swapping BGR to RGB; false on short data.
bool tgaLoadImageData(const unsigned char* buffer, ssize_t bufSize, tImageTGA* info);
// Decodes the run-length pixels of type 10; stops where the data ends.
bool tgaLoadRLEImageData(const unsigned char* buffer, ssize_t bufSize, tImageTGA* info);
// Reverses the rows in place.
void tgaFlipImage(tImageTGA* info);
// Turns 16-bit pixels from the file's A1R5G5B5 words into RGB5A1 words
// (red in the top bits, alpha in bit 0); opaque when no alpha bit is declared.
void tgaConvert16BitPixels(tImageTGA* info);
// Loads a whole TGA; a malloc'd record (null only for null bytes) that the caller frees.
tImageTGA* tgaLoadBuffer(const unsigned char* buffer, ssize_t size);
// Frees the pixels and the record.
void tgaDestroy(tImageTGA* info);

} // namespace tern
