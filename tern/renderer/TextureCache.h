// TextureCache: decodes and uploads each image file once and hands the same
// Texture2D to everyone who asks for it; optionally loads on a worker thread.
//
//     auto* cache = Director::getInstance()->getTextureCache();
//     Texture2D* hero = cache->addImage("hero.png");     // cached under the full path
//     cache->addImageAsync("map.png", [](Texture2D* t) { /* main thread; t may be null */ });
//
// Decoding may run on the loader thread; GL uploads and callbacks happen on the
// main thread in a completion step the Scheduler runs every frame while
// requests are outstanding.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "tern/base/Ref.h"
#include "tern/renderer/Texture2D.h"

namespace tern {

class Image;
class Scheduler;

class TextureCache : public Ref {
public:
    // One pending asynchronous load.
    struct AsyncStruct {
        AsyncStruct(const std::string& path, std::function<void(Texture2D*)> cb, const std::string& key);
        ~AsyncStruct();

        std::string filename;
        std::function<void(Texture2D*)> callback;
        std::string callbackKey;
        Image* image;
        Image* imageAlpha;
        Texture2D::PixelFormat pixelFormat;
        bool loadSuccess;
    };

    // Uses the Director's Scheduler for asynchronous completion.
    TextureCache();
    // Uses the given Scheduler (not retained) for asynchronous completion.
    explicit TextureCache(Scheduler* scheduler);
    ~TextureCache() override;

    // "<TextureCache | Number of textures = N>".
    virtual std::string getDescription() const;

    // The texture of a file, decoded and uploaded on first use; null on failure.
    Texture2D* addImage(const std::string& path);
    // The texture under key, made from image when absent; null on failure.
    Texture2D* addImage(Image* image, const std::string& key);

    // Loads path on the loader thread; callback gets the texture (or null) on the main thread.
    virtual void addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback);
    // The same with a key for unbindImageAsync.
    void addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback,
                       const std::string& callbackKey);
    // Drops the callbacks of pending requests with that key (the loads still complete).
    virtual void unbindImageAsync(const std::string& callbackKey);
    // Drops every pending callback.
    virtual void unbindAllImageAsync();

    // The texture under key, or under its full path; null when absent.
    Texture2D* getTextureForKey(const std::string& key) const;
    // Releases and forgets the texture under key (or its full path).
    void removeTextureForKey(const std::string& key);
    // Releases every texture.
    void removeAllTextures();
    // The key the texture is stored under, or "".
    std::string getTextureFilePath(Texture2D* texture) const;

    // Stops the loader thread and waits for it.
    void waitForQuit();
    // One line per texture plus a total, for the debug console.
    std::string getCachedTextureInfo() const;

    // Stores whole-texture cap insets when path names a nine-patch image.
    void parseNinePatchImage(Image* image, Texture2D* texture, const std::string& path);

    // The suffix of an ETC1 image's alpha companion file.
    static constexpr const char* ETC1_ALPHA_FILE_SUFFIX = "@alpha";

    // The completion step (main thread): makes textures from decoded images.
    void addImageAsyncCallBack(float dt);

private:
    void loadImage();
    // The Scheduler given at construction, else the Director's (remembered).
    Scheduler* scheduler();

    std::thread* _loadingThread;
    std::deque<AsyncStruct*> _asyncStructQueue;
    std::deque<AsyncStruct*> _requestQueue;
    std::deque<AsyncStruct*> _responseQueue;
    std::mutex _requestMutex;
    std::mutex _responseMutex;
    std::condition_variable _sleepCondition;
    bool _needQuit;
    int _asyncRefCount;
    std::unordered_map<std::string, Texture2D*> _textures;
    Scheduler* _scheduler;
};

} // namespace tern
