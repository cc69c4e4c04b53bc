/*
 * Turns base64 text into sprites in stages: text to bytes, bytes to an image, image to a texture,
 * texture to a sprite. A stage that fails ends the call with null. One route asks the texture
 * cache first and decodes only on a miss; the other decodes on every call and builds a texture
 * outside the cache.
 */
#include "tern/2d/SpriteBase64.h"

#include <cstdlib>
#include <new>

#include "tern/2d/Scene.h"
#include "tern/2d/Sprite.h"
#include "tern/base/Base64.h"
#include "tern/base/Director.h"
#include "tern/renderer/Image.h"
#include "tern/renderer/Texture2D.h"
#include "tern/renderer/TextureCache.h"

namespace tern::utils {

namespace {

// The decoded image, or null (released) when the text holds no image.
Image* decodeImage(const std::string& base64String)
{
    unsigned char* bytes = nullptr;
    const int length = base64Decode(reinterpret_cast<const unsigned char*>(base64String.data()),
                                    static_cast<unsigned int>(base64String.size()), &bytes);
    auto* image = new (std::nothrow) Image();
    const bool ok = image && bytes && length > 0 && image->initWithImageData(bytes, length);
    // Runs on success and failure alike, since free accepts the null that bytes holds when no
    // buffer was made.
    std::free(bytes);
    if (!ok) {
        if (image) image->release();
        return nullptr;
    }
    return image;
}

} // namespace

Sprite* createSpriteFromBase64Cached(const std::string& base64String, const std::string& key)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (!cache) return nullptr;
    // A hit leaves base64String unread, so different text under a used key still shows the earlier
    // picture.
    Texture2D* texture = cache->getTextureForKey(key);
    if (!texture) {
        Image* image = decodeImage(base64String);
        if (!image) return nullptr;
        texture = cache->addImage(image, key);
        image->release();
    }
    return texture ? Sprite::createWithTexture(texture) : nullptr;
}

Sprite* createSpriteFromBase64(const std::string& base64String)
{
    Image* image = decodeImage(base64String);
    if (!image) return nullptr;
    auto* texture = new (std::nothrow) Texture2D();
    const bool ok = texture && texture->initWithImage(image);
    image->release();
    if (!ok) {
        if (texture) texture->release();
        return nullptr;
    }
    texture->setAliasTexParameters();
    Sprite* sprite = Sprite::createWithTexture(texture);
    texture->release(); // the sprite holds the only lasting reference
    return sprite;
}

} // namespace tern::utils
