// TransitionScene and TransitionFade: scenes that stand between the scene
// being left and the scene being entered.
//
//     auto* next = GameScene::create();
//     Director::getInstance()->replaceScene(TransitionFade::create(0.5f, next));
//
// While it runs a transition draws both scenes, keeps input switched off and
// calls the enter and exit operations of both; when its time is up it asks the
// Director to replace it with the new scene. A fade darkens the old scene to a
// colour, swaps the scenes behind the colour and lightens over the new one.
#pragma once

#include "tern/2d/Scene.h"

namespace tern {

class TransitionScene : public Scene {
public:
    ~TransitionScene() override;

    // Window-sized scene; takes the running scene (or a new empty one) as the out scene.
    bool initWithDuration(float duration, Scene* scene);

    // Shows the in scene, resets both and schedules the switch for the next frame.
    void finish();
    // Shows the in scene and hides the out scene.
    void hideOutShowIn();
    // Asks the Director to replace this transition with the in scene.
    void setNewScene(float dt);

    // The scene being entered.
    Scene* getInScene() const { return _inScene; }
    // The scene being left.
    Scene* getOutScene() const { return _outScene; }
    // The length of the transition, seconds.
    float getDuration() const { return _duration; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::draw;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;

protected:
    TransitionScene();

    // Chooses which scene is drawn on top; the in scene by default.
    virtual void sceneOrder();

    Scene* _inScene = nullptr;
    Scene* _outScene = nullptr;
    float _duration = 0.0f;
    bool _isInSceneOnTop = false;
    bool _isSendCleanupToScene = false;
};

// Fades the old scene out to a colour and the new scene in from it.
class TransitionFade : public TransitionScene {
public:
    // The tag of the fading layer.
    static constexpr int kSceneFade = static_cast<int>(0xFADEFADE);

    // A fade through the colour; null when the transition cannot be set up.
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color);
    // A fade through black.
    static TransitionFade* create(float duration, Scene* scene);

    TransitionFade() = default;
    ~TransitionFade() override;

    // initWithDuration, then the colour with alpha 0.
    bool initWithDuration(float duration, Scene* scene, const Color3B& color);

    void onEnter() override;
    void onExit() override;

protected:
    Color4B _color;
};

} // namespace tern
