#include "app/demo/SoundDemo.h"

#include "tern/audio/SimpleAudioEngine.h"
#include "tern/base/EventDispatcher.h"
#include "tern/base/EventListenerTouch.h"

namespace demo {

namespace {

const char* const kMusic = "audio/menubgaudio.mp3";
const char* const kClick = "audio/click.mp3";

class SoundDemo : public tern::Node {
public:
    void onEnter() override
    {
        tern::Node::onEnter();
        auto* audio = TernSound::SimpleAudioEngine::getInstance();
        audio->preloadEffect(kClick);
        // Each demo scene has one of these: the music plays on across the change.
        if (!audio->isBackgroundMusicPlaying()) audio->playBackgroundMusic(kMusic, true);
        auto* listener = tern::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [](tern::Touch*, tern::Event*) {
            TernSound::SimpleAudioEngine::getInstance()->playEffect(kClick);
            return false; // other demo parts still see the touch
        };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    }
};

} // namespace

tern::Node* createSoundDemo()
{
    auto* node = new SoundDemo();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

} // namespace demo
