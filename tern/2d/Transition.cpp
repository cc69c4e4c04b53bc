/*
 * Keeps two scenes alive while one replaces the other, and spreads their enter and exit calls over
 * the transition's own life. initWithDuration retains both scenes, onEnter starts the overlap, and
 * finish leads through the scheduled setNewScene to the Director's replaceScene; onExit then
 * completes the pair of calls for each scene. The fade drives this with an action sequence on a
 * colour layer, whose callbacks call hideOutShowIn at half time and finish at the end.
 */
#include "tern/2d/Transition.h"

#include <new>

#include "tern/2d/Layer.h"
#include "tern/actions/CallFunc.h"
#include "tern/actions/FadeTo.h"
#include "tern/base/Director.h"
#include "tern/base/EventDispatcher.h"

namespace tern {

// TransitionScene

TransitionScene::TransitionScene() { _isTransitionScene = true; }

TransitionScene::~TransitionScene()
{
    safeRelease(_inScene);
    safeRelease(_outScene);
}

bool TransitionScene::initWithDuration(float duration, Scene* scene)
{
    if (scene == nullptr || !Scene::init()) return false;
    _duration = duration;
    _inScene = scene;
    _inScene->retain();
    _outScene = _services->director->getRunningScene();
    if (_outScene == nullptr) {
        // Nothing runs yet: leave an empty scene.
        _outScene = Scene::create();
        // Entered by hand because no Director did it, so that the onExit sent later by the
        // transition has a matching onEnter.
        _outScene->onEnter();
    }
    _outScene->retain();
    // Runs after both scenes are set, and from init rather than the constructor, so a subclass's
    // override is reached.
    sceneOrder();
    return true;
}

void TransitionScene::sceneOrder() { _isInSceneOnTop = true; }

// The two scenes are not added as children, so they are visited here with the transition's own
// transform; the one visited last lands on top.
void TransitionScene::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    Scene::draw(renderer, transform, flags);
    if (_isInSceneOnTop) {
        _outScene->visit(renderer, transform, flags);
        _inScene->visit(renderer, transform, flags);
    } else {
        _inScene->visit(renderer, transform, flags);
        _outScene->visit(renderer, transform, flags);
    }
}

void TransitionScene::finish()
{
    for (Scene* scene : {_inScene, _outScene}) {
        scene->setVisible(scene == _inScene);
        scene->setPosition(0, 0);
        scene->setScale(1.0f);
        scene->setRotation(0.0f);
        scene->setAdditionalTransform(nullptr);
    }
    schedule(static_cast<ScheduleSelector>(&TransitionScene::setNewScene), 0.0f);
}

void TransitionScene::setNewScene(float)
{
    // An interval of 0 repeats every frame, so the callback removes itself first and the
    // replacement is requested once.
    unschedule(static_cast<ScheduleSelector>(&TransitionScene::setNewScene));
    // Stored before replaceScene is called; cleanup() later relies on this copy to decide whether
    // the old scene is cleaned up too.
    _isSendCleanupToScene = _services->director->isSendCleanupToScene();
    _services->director->replaceScene(_inScene);
    // Undoes the hiding done by finish(), so an old scene that is kept and shown again is not left
    // invisible.
    _outScene->setVisible(true);
}

void TransitionScene::hideOutShowIn()
{
    _inScene->setVisible(true);
    _outScene->setVisible(false);
}

void TransitionScene::onEnter()
{
    Scene::onEnter();
    _services->eventDispatcher->setEnabled(false);
    // The old scene only hears that its exit has begun; its onExit, like the new scene's
    // onEnterTransitionDidFinish, waits for this transition's onExit.
    _outScene->onExitTransitionDidStart();
    _inScene->onEnter();
}

void TransitionScene::onExit()
{
    Scene::onExit();
    _services->eventDispatcher->setEnabled(true);
    _outScene->onExit();
    _inScene->onEnterTransitionDidFinish();
}

void TransitionScene::cleanup()
{
    Scene::cleanup();
    if (_isSendCleanupToScene) _outScene->cleanup();
}

// TransitionFade

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color)
{
    auto* transition = new (std::nothrow) TransitionFade();
    if (transition && transition->initWithDuration(duration, scene, color)) {
        transition->autorelease();
        return transition;
    }
    // A half-built transition has no scenes to switch: report the failure.
    delete transition;
    return nullptr;
}

TransitionFade* TransitionFade::create(float duration, Scene* scene) { return create(duration, scene, Color3B::BLACK); }

TransitionFade::~TransitionFade() = default;

bool TransitionFade::initWithDuration(float duration, Scene* scene, const Color3B& color)
{
    if (!TransitionScene::initWithDuration(duration, scene)) return false;
    _color = Color4B(color.r, color.g, color.b, 0);
    return true;
}

void TransitionFade::onEnter()
{
    TransitionScene::onEnter();

    LayerColor* layer = LayerColor::create(_color);
    _inScene->setVisible(false);
    addChild(layer, 2, kSceneFade);
    Node* fading = getChildByTag(kSceneFade);

    // With a duration of 0.5 the colour covers the old scene in 0.25 s, the scenes swap behind it,
    // and it clears in another 0.25 s before finish() runs.
    auto* sequence = Sequence::create(FadeIn::create(_duration / 2), CallFunc::create([this] { hideOutShowIn(); }),
                                      FadeOut::create(_duration / 2), CallFunc::create([this] { finish(); }), nullptr);
    fading->runAction(sequence);
}

void TransitionFade::onExit()
{
    TransitionScene::onExit();
    removeChildByTag(kSceneFade, false);
}

} // namespace tern
