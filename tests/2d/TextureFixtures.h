// Textures made from raw pixels for the sprite and atlas tests.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "tern/base/Types.h"
#include "tern/renderer/Image.h"
#include "tern/renderer/Texture2D.h"

namespace tern::test {

// A texture of width x height RGBA pixels of one colour; autoreleased.
inline Texture2D* makeTexture(int width, int height, bool premultiplied, Color4B fill = Color4B::WHITE)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = fill.r;
        pixels[i + 1] = fill.g;
        pixels[i + 2] = fill.b;
        pixels[i + 3] = fill.a;
    }
    auto* image = new Image();
    EXPECT_TRUE(
        image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), width, height, 8, premultiplied));
    auto* texture = new Texture2D();
    EXPECT_TRUE(texture->initWithImage(image, Texture2D::PixelFormat::RGBA8888));
    image->release();
    texture->autorelease();
    return texture;
}

} // namespace tern::test
