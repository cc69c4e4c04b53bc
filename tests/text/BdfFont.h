// A one-glyph BDF bitmap font written for a test: 'A', 10 x 5 pixels at 16
// pixels a em, `bits` bits a pixel (1, 2 or 4); the level of pixel (x, y) is
// (3x + y) mod the number of levels. FreeType hands its glyph out in the
// strike's own pixel mode (1-bit mono, 2- or 4-bit grey).
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tern::test {

constexpr int kBdfGlyphWidth = 10;
constexpr int kBdfGlyphRows = 5;

inline int bdfLevel(int x, int y, int bits) { return (3 * x + y) % (1 << bits); }

// Writes the font into the temporary folder; the caller removes the file.
inline std::string writeBdfFont(int bits)
{
    std::string hex;
    for (int y = 0; y < kBdfGlyphRows; ++y) {
        std::vector<unsigned char> row(static_cast<size_t>((kBdfGlyphWidth * bits + 7) / 8), 0);
        for (int x = 0; x < kBdfGlyphWidth; ++x) {
            const int bit = x * bits;
            row[static_cast<size_t>(bit / 8)] |=
                static_cast<unsigned char>(bdfLevel(x, y, bits) << (8 - bits - bit % 8));
        }
        static const char* digits = "0123456789ABCDEF";
        for (unsigned char b : row) {
            hex += digits[b >> 4];
            hex += digits[b & 15];
        }
        hex += '\n';
    }
    const auto path = std::filesystem::temp_directory_path() /
        ("tern-bitmap-" + std::to_string(bits) + "-" + std::to_string(::getpid()) + ".bdf");
    std::ofstream(path) << "STARTFONT 2.1\n"
                        << "FONT -tern-test-medium-r-normal--16-160-75-75-c-100-iso10646-1\n"
                        << "SIZE 16 75 75 " << bits << "\n"
                        << "FONTBOUNDINGBOX 10 5 0 0\n"
                        << "STARTPROPERTIES 5\nPIXEL_SIZE 16\nFONT_ASCENT 12\nFONT_DESCENT 4\n"
                        << "CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\n"
                        << "CHARS 1\nSTARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 11 0\nBBX 10 5 0 0\nBITMAP\n"
                        << hex << "ENDCHAR\nENDFONT\n";
    return path.string();
}

} // namespace tern::test
