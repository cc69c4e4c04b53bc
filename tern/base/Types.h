// Types: colour value types (Color3B, Color4B, Color4F) and BlendFunc.
//
//     tern::Color4F tint(1.0f, 0.5f, 0.0f, 1.0f);
//     tern::Color4B bytes(tint);                  // (255, 127, 0, 255): truncated
//     bool same = (bytes == tern::Color4B::ORANGE);
//     glBlendFunc(tern::BlendFunc::ALPHA_PREMULTIPLIED.src, tern::BlendFunc::ALPHA_PREMULTIPLIED.dst);
//
// Float-to-byte conversion truncates (0.5 gives 127), so a round trip may lose
// a step. Byte colours are tightly packed: arrays of them go to GL as attributes.
#pragma once

#include <cstdint>
#include <string>

namespace tern {

// A float channel as a byte: channel x 255 truncated toward zero, clamped to
// 0..255 (NaN gives 0) so out-of-range floats cannot wrap around.
constexpr uint8_t colorFloatToByte(float channel)
{
    float scaled = channel * 255.0f;
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 255.0f) return 255;
    return static_cast<uint8_t>(static_cast<int>(scaled));
}

// A byte channel as a float: byte / 255.
constexpr float colorByteToFloat(uint8_t channel) { return channel / 255.0f; }

struct Color4B;
struct Color4F;

// Three 8-bit channels.
struct Color3B {
    uint8_t r;
    uint8_t g;
    uint8_t b;

    // (0, 0, 0).
    constexpr Color3B() : r(0), g(0), b(0) {}
    // (r, g, b).
    constexpr Color3B(uint8_t rr, uint8_t gg, uint8_t bb) : r(rr), g(gg), b(bb) {}
    // r, g, b of a Color4B; alpha dropped.
    constexpr explicit Color3B(const Color4B& color);
    // r, g, b of a Color4F, each converted to a byte.
    constexpr explicit Color3B(const Color4F& color);

    // r, g and b equal.
    constexpr bool operator==(const Color3B& other) const { return r == other.r && g == other.g && b == other.b; }

    static const Color3B WHITE;
    static const Color3B YELLOW;
    static const Color3B GREEN;
    static const Color3B BLUE;
    static const Color3B RED;
    static const Color3B MAGENTA;
    static const Color3B BLACK;
    static const Color3B ORANGE;
    static const Color3B GRAY;
};

// Four 8-bit channels.
struct Color4B {
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;

    // (0, 0, 0, 0).
    constexpr Color4B() : r(0), g(0), b(0), a(0) {}
    // (r, g, b, a).
    constexpr Color4B(uint8_t rr, uint8_t gg, uint8_t bb, uint8_t aa) : r(rr), g(gg), b(bb), a(aa) {}
    // A Color3B with an alpha byte.
    constexpr Color4B(const Color3B& color, uint8_t alpha) : r(color.r), g(color.g), b(color.b), a(alpha) {}
    // All four channels of a Color4F converted to bytes.
    constexpr explicit Color4B(const Color4F& color);

    // All four channels equal.
    constexpr bool operator==(const Color4B& other) const
    {
        return r == other.r && g == other.g && b == other.b && a == other.a;
    }
    // The float colour converted to bytes, then all four bytes equal.
    constexpr bool operator==(const Color4F& other) const;

    static const Color4B WHITE;
    static const Color4B YELLOW;
    static const Color4B GREEN;
    static const Color4B BLUE;
    static const Color4B RED;
    static const Color4B MAGENTA;
    static const Color4B BLACK;
    static const Color4B ORANGE;
    static const Color4B GRAY;
};

// Four float channels, nominally 0 to 1.
struct Color4F {
    float r;
    float g;
    float b;
    float a;

    // (0, 0, 0, 0).
    constexpr Color4F() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
    // (r, g, b, a).
    constexpr Color4F(float rr, float gg, float bb, float aa) : r(rr), g(gg), b(bb), a(aa) {}
    // A Color3B (each channel byte / 255) with a float alpha.
    constexpr Color4F(const Color3B& color, float alpha)
        : r(colorByteToFloat(color.r)), g(colorByteToFloat(color.g)), b(colorByteToFloat(color.b)), a(alpha)
    {}

    // Each channel exactly byte / 255 of the byte colour's.
    constexpr bool operator==(const Color4B& other) const
    {
        return r == colorByteToFloat(other.r) && g == colorByteToFloat(other.g) && b == colorByteToFloat(other.b) &&
            a == colorByteToFloat(other.a);
    }

    static const Color4F WHITE;
    static const Color4F YELLOW;
    static const Color4F GREEN;
    static const Color4F BLUE;
    static const Color4F RED;
    static const Color4F MAGENTA;
    static const Color4F BLACK;
    static const Color4F ORANGE;
    static const Color4F GRAY;
};

constexpr Color3B::Color3B(const Color4B& color) : r(color.r), g(color.g), b(color.b) {}
constexpr Color3B::Color3B(const Color4F& color)
    : r(colorFloatToByte(color.r)), g(colorFloatToByte(color.g)), b(colorFloatToByte(color.b))
{}
constexpr Color4B::Color4B(const Color4F& color)
    : r(colorFloatToByte(color.r)),
      g(colorFloatToByte(color.g)),
      b(colorFloatToByte(color.b)),
      a(colorFloatToByte(color.a))
{}
constexpr bool Color4B::operator==(const Color4F& other) const { return *this == Color4B(other); }

static_assert(sizeof(Color3B) == 3, "Color3B must pack into 3 bytes");
static_assert(sizeof(Color4B) == 4, "Color4B must pack into 4 bytes");

inline constexpr Color3B Color3B::WHITE(255, 255, 255);
inline constexpr Color3B Color3B::YELLOW(255, 255, 0);
inline constexpr Color3B Color3B::GREEN(0, 255, 0);
inline constexpr Color3B Color3B::BLUE(0, 0, 255);
inline constexpr Color3B Color3B::RED(255, 0, 0);
inline constexpr Color3B Color3B::MAGENTA(255, 0, 255);
inline constexpr Color3B Color3B::BLACK(0, 0, 0);
inline constexpr Color3B Color3B::ORANGE(255, 127, 0);
inline constexpr Color3B Color3B::GRAY(166, 166, 166);

inline constexpr Color4B Color4B::WHITE(255, 255, 255, 255);
inline constexpr Color4B Color4B::YELLOW(255, 255, 0, 255);
inline constexpr Color4B Color4B::GREEN(0, 255, 0, 255);
inline constexpr Color4B Color4B::BLUE(0, 0, 255, 255);
inline constexpr Color4B Color4B::RED(255, 0, 0, 255);
inline constexpr Color4B Color4B::MAGENTA(255, 0, 255, 255);
inline constexpr Color4B Color4B::BLACK(0, 0, 0, 255);
inline constexpr Color4B Color4B::ORANGE(255, 127, 0, 255);
inline constexpr Color4B Color4B::GRAY(166, 166, 166, 255);

inline constexpr Color4F Color4F::WHITE(1.0f, 1.0f, 1.0f, 1.0f);
inline constexpr Color4F Color4F::YELLOW(1.0f, 1.0f, 0.0f, 1.0f);
inline constexpr Color4F Color4F::GREEN(0.0f, 1.0f, 0.0f, 1.0f);
inline constexpr Color4F Color4F::BLUE(0.0f, 0.0f, 1.0f, 1.0f);
inline constexpr Color4F Color4F::RED(1.0f, 0.0f, 0.0f, 1.0f);
inline constexpr Color4F Color4F::MAGENTA(1.0f, 0.0f, 1.0f, 1.0f);
inline constexpr Color4F Color4F::BLACK(0.0f, 0.0f, 0.0f, 1.0f);
inline constexpr Color4F Color4F::ORANGE(1.0f, 0.5f, 0.0f, 1.0f);
// The float nearest 0.65, not 166 / 255.
inline constexpr Color4F Color4F::GRAY(0.65f, 0.65f, 0.65f, 1.0f);

// The GL blend factors a node's pixels are combined with the frame by.
struct BlendFunc {
    uint32_t src; // source factor (GLenum)
    uint32_t dst; // destination factor (GLenum)

    // (GL_ONE, GL_ZERO): blending off.
    static const BlendFunc DISABLE;
    // (GL_ONE, GL_ONE_MINUS_SRC_ALPHA): for premultiplied alpha.
    static const BlendFunc ALPHA_PREMULTIPLIED;
    // (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA): for straight alpha.
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    // (GL_SRC_ALPHA, GL_ONE): additive.
    static const BlendFunc ADDITIVE;
};

inline constexpr BlendFunc BlendFunc::DISABLE{1, 0};
inline constexpr BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{1, 0x0303};
inline constexpr BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{0x0302, 0x0303};
inline constexpr BlendFunc BlendFunc::ADDITIVE{0x0302, 1};

// The shared empty byte string, returned by reference where there is no text.
inline const std::string STD_STRING_EMPTY;

} // namespace tern
