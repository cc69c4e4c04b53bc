// TextureCache: synchronous and asynchronous loading, keys and removal.
#include "tern/renderer/TextureCache.h"

#include <cstdio>
#include <cstring>

#include "tern/2d/Scene.h"
#include "tern/base/Director.h"
#include "tern/base/FileUtils.h"
#include "tern/base/Scheduler.h"
#include "tern/renderer/Image.h"
#include "tern/renderer/NinePatchImageParser.h"

namespace tern {

// Takes the default pixel format at the time of the request, so a later change of the default does
// not affect it. The request owns both images until its destructor releases them.
TextureCache::AsyncStruct::AsyncStruct(const std::string& path, std::function<void(Texture2D*)> cb,
                                       const std::string& key)
    : filename(path),
      callback(std::move(cb)),
      callbackKey(key),
      image(new Image()),
      imageAlpha(new Image()),
      pixelFormat(Texture2D::getDefaultAlphaPixelFormat()),
      loadSuccess(false)
{}

TextureCache::AsyncStruct::~AsyncStruct()
{
    image->release();
    imageAlpha->release();
}

TextureCache::TextureCache() : TextureCache(nullptr) {}

TextureCache::TextureCache(Scheduler* scheduler)
    : _loadingThread(nullptr), _needQuit(false), _asyncRefCount(0), _scheduler(scheduler)
{
    _textures.max_load_factor(1.0f);
}

// Order matters: the completion step is unscheduled before the object goes away, and the loader is
// joined before the thread object and the requests are deleted. The loader may still be decoding
// into a request, and destroying a joinable std::thread ends the program.
TextureCache::~TextureCache()
{
    for (auto& entry : _textures)
        entry.second->release();
    if (_asyncRefCount > 0 && _scheduler)
        _scheduler->unschedule(static_cast<ScheduleSelector>(&TextureCache::addImageAsyncCallBack), this);
    if (_loadingThread && _loadingThread->joinable()) waitForQuit();
    delete _loadingThread;
    // Requests the loader never finished; the loader has stopped.
    for (AsyncStruct* request : _asyncStructQueue)
        delete request;
}

Scheduler* TextureCache::scheduler()
{
    if (!_scheduler) _scheduler = Director::getInstance()->getScheduler();
    return _scheduler;
}

std::string TextureCache::getDescription() const
{
    char text[64];
    snprintf(text, sizeof text, "<TextureCache | Number of textures = %d>", int(_textures.size()));
    return text;
}

// The map owns the returned texture, so callers that keep it past its removal have to retain it.
// The full path is the key: different spellings that resolve to one file share one texture.
Texture2D* TextureCache::addImage(const std::string& path)
{
    const std::string fullpath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullpath.empty()) return nullptr;
    auto found = _textures.find(fullpath);
    if (found != _textures.end()) return found->second;

    Image* image = new Image();
    Texture2D* texture = nullptr;
    if (image->initWithImageFile(fullpath)) {
        texture = new Texture2D();
        if (texture->initWithImage(image)) {
            _textures.emplace(fullpath, texture); // the map keeps the first reference

            const std::string alphaPath = path + ETC1_ALPHA_FILE_SUFFIX;
            if (image->getFileType() == Image::Format::ETC && FileUtils::getInstance()->isFileExist(alphaPath)) {
                Image* alphaImage = new Image();
                if (alphaImage->initWithImageFile(alphaPath)) {
                    Texture2D* alphaTexture = new Texture2D();
                    if (alphaTexture->initWithImage(alphaImage)) texture->setAlphaTexture(alphaTexture);
                    alphaTexture->release();
                }
                alphaImage->release();
            }
            parseNinePatchImage(image, texture, path);
        } else {
            texture->release();
            texture = nullptr;
        }
    }
    image->release();
    return texture;
}

// The lookup comes before the null check, so a null image still returns a texture already stored
// under key. A new image under a used key is ignored.
Texture2D* TextureCache::addImage(Image* image, const std::string& key)
{
    auto found = _textures.find(key);
    if (found != _textures.end()) return found->second;
    if (!image) return nullptr;
    Texture2D* texture = new Texture2D();
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    _textures.emplace(key, texture);
    return texture;
}

void TextureCache::addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback)
{
    // The unbind key is the path as the caller wrote it, not the resolved full path.
    addImageAsync(path, callback, path);
}

// Call it on the main thread: _textures, _asyncStructQueue and _asyncRefCount have no lock. A
// cached texture or a missing file calls back before this returns. A file requested again while
// pending is decoded again, but the later completion finds the first texture in the map and hands
// that out.
void TextureCache::addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback,
                                 const std::string& callbackKey)
{
    const std::string fullpath = FileUtils::getInstance()->fullPathForFilename(path);
    auto found = _textures.find(fullpath);
    if (!fullpath.empty() && found != _textures.end()) {
        if (callback) callback(found->second);
        return;
    }
    if (fullpath.empty() || !FileUtils::getInstance()->isFileExist(fullpath)) {
        if (callback) callback(nullptr);
        return;
    }

    if (!_loadingThread) {
        _needQuit = false; // no loader runs yet
        _loadingThread = new std::thread(&TextureCache::loadImage, this);
    }
    // One scheduled step serves all requests, so it is added just when the count leaves 0.
    if (_asyncRefCount == 0) {
        scheduler()->schedule(static_cast<ScheduleSelector>(&TextureCache::addImageAsyncCallBack), this, 0.0f, false);
    }
    ++_asyncRefCount;

    auto* request = new AsyncStruct(fullpath, callback, callbackKey);
    // This queue tracks each unfinished request for unbinding and for cleanup in the destructor;
    // _requestQueue hands the work to the loader.
    _asyncStructQueue.push_back(request);
    {
        std::lock_guard<std::mutex> lock(_requestMutex);
        _requestQueue.push_back(request);
    }
    _sleepCondition.notify_one();
}

// Body of the loader thread. Quit is tested before the queue, so requests still waiting are left
// for the destructor to delete. The lock covers testing and taking, not decoding, so a slow file
// does not hold up addImageAsync.
void TextureCache::loadImage()
{
    for (;;) {
        AsyncStruct* request;
        {
            std::unique_lock<std::mutex> lock(_requestMutex);
            if (_needQuit) break;
            if (_requestQueue.empty()) {
                // wait gives up the lock while asleep; the loop then tests both conditions again,
                // which covers spurious wake-ups.
                _sleepCondition.wait(lock);
                continue;
            }
            request = _requestQueue.front();
            _requestQueue.pop_front();
        }

        request->loadSuccess = request->image->initWithImageFileThreadSafe(request->filename);
        if (request->loadSuccess && request->image->getFileType() == Image::Format::ETC) {
            const std::string alphaPath = request->filename + ETC1_ALPHA_FILE_SUFFIX;
            if (FileUtils::getInstance()->isFileExist(alphaPath))
                request->imageAlpha->initWithImageFileThreadSafe(alphaPath);
        }

        std::lock_guard<std::mutex> lock(_responseMutex);
        // After this push the main thread may delete the request, so the loader must not touch it
        // again.
        _responseQueue.push_back(request);
    }
}

void TextureCache::addImageAsyncCallBack(float /*dt*/)
{
    for (;;) {
        AsyncStruct* request = nullptr;
        {
            std::lock_guard<std::mutex> lock(_responseMutex);
            if (_responseQueue.empty()) break;
            request = _responseQueue.front();
            _responseQueue.pop_front();
        }
        // Responses come back in request order, so the pending front is this one.
        _asyncStructQueue.pop_front();

        Texture2D* texture = nullptr;
        auto found = _textures.find(request->filename);
        if (found != _textures.end()) {
            texture = found->second;
        } else if (request->loadSuccess) {
            texture = new Texture2D();
            if (texture->initWithImage(request->image, request->pixelFormat)) {
                parseNinePatchImage(request->image, texture, request->filename);
                _textures.emplace(request->filename, texture);
                // A new texture has one reference. retain makes two and autorelease gives one back
                // later, so the map ends up with one, and the texture outlives a callback that
                // removes it from the cache.
                texture->retain(); // for the map
                texture->autorelease();
                if (request->imageAlpha->getFileType() == Image::Format::ETC) {
                    Texture2D* alphaTexture = new Texture2D();
                    if (alphaTexture->initWithImage(request->imageAlpha, request->pixelFormat))
                        texture->setAlphaTexture(alphaTexture);
                    alphaTexture->release();
                }
            } else {
                texture->release();
                texture = nullptr;
            }
        }

        // The request has already left the pending queue, so a callback that unbinds its own key
        // does not clear the function being run. The count drops after the call: if the last
        // request's callback starts another load, it goes 1, 2, 1 and the step stays scheduled.
        if (request->callback) request->callback(texture);
        delete request;
        --_asyncRefCount;
    }

    if (_asyncRefCount == 0) {
        scheduler()->unschedule(static_cast<ScheduleSelector>(&TextureCache::addImageAsyncCallBack), this);
    }
}

// No lock is needed, because the loader never reads callback or this queue.
void TextureCache::unbindImageAsync(const std::string& callbackKey)
{
    for (AsyncStruct* request : _asyncStructQueue)
        if (request->callbackKey == callbackKey) request->callback = nullptr;
}

void TextureCache::unbindAllImageAsync()
{
    for (AsyncStruct* request : _asyncStructQueue)
        request->callback = nullptr;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const
{
    // Keys given with an Image are stored as they are, so the plain key is tried before the
    // resolved path.
    auto found = _textures.find(key);
    if (found == _textures.end()) found = _textures.find(FileUtils::getInstance()->fullPathForFilename(key));
    return found == _textures.end() ? nullptr : found->second;
}

void TextureCache::removeTextureForKey(const std::string& key)
{
    auto found = _textures.find(key);
    if (found == _textures.end()) found = _textures.find(FileUtils::getInstance()->fullPathForFilename(key));
    if (found == _textures.end()) return;
    // Gives up the cache's reference; the texture lives on while others retain it.
    found->second->release();
    _textures.erase(found);
}

// Loads still pending are not cancelled and can add their textures when they complete.
void TextureCache::removeAllTextures()
{
    for (auto& entry : _textures)
        entry.second->release();
    _textures.clear();
}

std::string TextureCache::getTextureFilePath(Texture2D* texture) const
{
    for (const auto& entry : _textures)
        if (entry.second == texture) return entry.first;
    return "";
}

void TextureCache::waitForQuit()
{
    {
        // Setting the flag under the lock keeps it from falling between the loader's test and its
        // wait, where the notification would be lost. A decode already running finishes before
        // join returns.
        std::lock_guard<std::mutex> lock(_requestMutex);
        _needQuit = true;
    }
    _sleepCondition.notify_one();
    if (_loadingThread && _loadingThread->joinable()) _loadingThread->join();
}

std::string TextureCache::getCachedTextureInfo() const
{
    std::string info;
    char line[4096];
    uint32_t count = 0;
    uint32_t totalBytes = 0;
    for (const auto& entry : _textures) {
        Texture2D* texture = entry.second;
        const uint32_t bpp = texture->getBitsPerPixelForFormat();
        // 1024 x 1024 pixels at 32 bits give 4,194,304 bytes, shown as 4096 KB. An attached alpha
        // texture is not added to its owner's size.
        const uint32_t bytes = uint32_t(texture->getPixelsWide()) * uint32_t(texture->getPixelsHigh()) * bpp / 8;
        totalBytes += bytes;
        ++count;
        snprintf(line, sizeof line, "\"%s\" rc=%lu id=%lu %lu x %lu @ %ld bpp => %lu KB\n", entry.first.c_str(),
                 (unsigned long)texture->getReferenceCount(), (unsigned long)texture->getName(),
                 (unsigned long)texture->getPixelsWide(), (unsigned long)texture->getPixelsHigh(), (long)bpp,
                 (unsigned long)(bytes / 1024));
        info += line;
    }
    snprintf(line, sizeof line, "TextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)\n", (long)count,
             (unsigned long)(totalBytes / 1024), totalBytes / (1024.0f * 1024.0f));
    info += line;
    return info;
}

// Needs the decoded image, so callers run it before they release that image.
void TextureCache::parseNinePatchImage(Image* image, Texture2D* texture, const std::string& path)
{
    if (!image || !texture || !NinePatchImageParser::isNinePatchImage(path)) return;
    NinePatchImageParser parser(image, Rect(0, 0, float(image->getWidth()), float(image->getHeight())), false);
    texture->addSpriteFrameCapInset(nullptr, parser.parseCapInset());
}

} // namespace tern
