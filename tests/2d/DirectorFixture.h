// A fresh Director for each test of the sprite and atlas tests, purged
// afterwards, and textures made from raw pixels.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "tern/2d/Node.h"
#include "tern/2d/Scene.h"
#include "tern/base/AutoreleasePool.h"
#include "tern/base/Configuration.h"
#include "tern/base/Director.h"
#include "tern/renderer/Image.h"
#include "tern/renderer/Texture2D.h"

namespace tern::test {

class DirectorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Director::setExitHandler([](int) {});
        director = Director::getInstance();
        director->setWinSize(Size(256, 256));
        Node::resetGlobalOrderOfArrival();
    }

    void TearDown() override
    {
        PoolManager::getInstance()->getCurrentPool()->clear();
        Director* d = Director::getInstance();
        d->end();
        d->mainLoop(0.0f);  // the purge happens in the next pass
        Director::setExitHandler(nullptr);
        // The purge took the Configuration and its GL capabilities with it.
        Configuration::getInstance()->gatherGPUInfo();
    }

    Director* director = nullptr;
};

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
    EXPECT_TRUE(image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), width, height, 8,
                                       premultiplied));
    auto* texture = new Texture2D();
    EXPECT_TRUE(texture->initWithImage(image, Texture2D::PixelFormat::RGBA8888));
    image->release();
    texture->autorelease();
    return texture;
}

} // namespace tern::test
