// Director: the engine's single controller.
//
// It owns the scheduler, the action manager, the event dispatcher and the
// renderer, holds the GL view, keeps the running scene and the scene stack,
// and runs the frame: the platform's frame driver calls mainLoop(dt) once per
// display refresh, which updates, switches scenes, draws, swaps and drains the
// autorelease pool.
//
//     auto* director = tern::Director::getInstance();
//     director->setOpenGLView(glview);
//     director->runWithScene(tern::Scene::create());
//     // ... the frame driver calls director->mainLoop(dt) ...
//     director->end();   // purged in the next main-loop pass
//
// The same class keeps the projection and the three matrix stacks
// (DirectorMatrixStack.cpp).
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tern/2d/Scene.h"
#include "tern/base/Ref.h"
#include "tern/base/Vector.h"
#include "tern/math/Math.h"

namespace tern {

class ActionManager;
class Console;
class EventCustom;
class EventDispatcher;
class GLView;
class Node;
class Renderer;
class Scheduler;
class TextureCache;

class Director : public Ref {
public:
    // Projection kinds.
    enum class Projection {
        _2D = 0,
        _3D = 1,
        CUSTOM = 2,
        DEFAULT = _3D,
    };

    // The three matrix stacks.
    enum class MatrixStackType {
        MODELVIEW = 0,
        PROJECTION = 1,
        TEXTURE = 2,
    };

    // Names of the Director's custom events.
    static const char* EVENT_PROJECTION_CHANGED;
    static const char* EVENT_BEFORE_DRAW;
    static const char* EVENT_AFTER_DRAW;
    static const char* EVENT_AFTER_VISIT;
    static const char* EVENT_BEFORE_UPDATE;
    static const char* EVENT_AFTER_UPDATE;
    static const char* EVENT_RESET;
    static const char* EVENT_BEFORE_SET_NEXT_SCENE;
    static const char* EVENT_AFTER_SET_NEXT_SCENE;

    // The single Director, created and initialised on first use.
    static Director* getInstance();

    // What ends the process once the Director is purged; the default leaves
    // with status 0 through the platform layer. Tests install their own.
    using ExitHandler = std::function<void(int status)>;
    // Replaces the exit handler (null restores the default).
    static void setExitHandler(ExitHandler handler);

    Director();
    ~Director() override;

    // Reads the settings and creates the owned services; true.
    bool init();

    // --- Accessors ---
    Scene* getRunningScene() const { return _runningScene; }
    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    Renderer* getRenderer() const { return _renderer; }
    TextureCache* getTextureCache() const { return _textureCache; }
    GLView* getOpenGLView() const { return _openGLView; }
    Console* getConsole() const { return _console; }
    bool isPaused() const { return _paused; }
    bool isSendCleanupToScene() const { return _sendCleanupToScene; }
    float getAnimationInterval() const { return _animationInterval; }
    float getDeltaTime() const { return _deltaTime; }
    unsigned int getTotalFrames() const { return _totalFrames; }
    float getFrameRate() const { return _frameRate; }
    float getSecondsPerFrame() const { return _secondsPerFrame; }
    bool isValid() const { return !_invalid; }
    bool isDisplayStats() const { return _displayStats; }
    void setDisplayStats(bool displayStats) { _displayStats = displayStats; }
    // The thread that last started the animation.
    std::thread::id getEngineThreadId() const { return _engineThreadId; }
    // A node drawn after the running scene (nothing sets it by default).
    Node* getNotificationNode() const { return _notificationNode; }
    // Sets (retains) the notification node.
    void setNotificationNode(Node* node);

    // --- Frame ---
    // One main-loop pass with the frame time given by the frame driver.
    void mainLoop(float dt);
    // One main-loop pass: purge, restart, or draw and drain the pool.
    void mainLoop();
    // Draws one frame.
    void drawScene();

    // --- Animation ---
    // Resumes frames at the animation interval; the next frame has delta time 0.
    void startAnimation();
    // Stops drawing (the frame driver keeps calling mainLoop).
    void stopAnimation();
    // Sets the time between frames, seconds.
    void setAnimationInterval(float interval);
    // Stops updates and slows the frames to 4 per second.
    void pause();
    // Undoes pause.
    void resume();

    // --- Scenes ---
    // Starts the first scene.
    void runWithScene(Scene* scene);
    // Replaces the scene on top of the stack; the switch happens next frame.
    void replaceScene(Scene* scene);
    // The scene stack, bottom first.
    const Vector<Scene*>& getSceneStack() const { return _scenesStack; }

    // --- Ending ---
    // Asks for a purge in the next main-loop pass.
    void end();
    // Exits and releases the scenes and tears the engine singletons down.
    void reset();
    // Asks for a restart in the next main-loop pass.
    void restart() { _restartDirectorInNextLoop = true; }

    // --- GL view and defaults ---
    // Hands the GL view to the Director (retained).
    void setOpenGLView(GLView* openGLView);
    // Blending, depth test and the current projection.
    void setGLDefaultValues();
    // Points to pixels factor.
    void setContentScaleFactor(float scaleFactor);
    float getContentScaleFactor() const { return _contentScaleFactor; }
    // The window size in points (the design resolution).
    const Size& getWinSize() const { return _winSizeInPoints; }
    // Sets the window size in points (the GL view does, with its design size).
    void setWinSize(const Size& size) { _winSizeInPoints = size; }
    // The window size in pixels.
    Size getWinSizeInPixels() const;
    // The GL view's visible size, or 0 x 0.
    Size getVisibleSize() const;
    // The GL view's visible origin, or (0, 0).
    Vec2 getVisibleOrigin() const;
    // The eye distance at which a 60 degree field of view spans the window height.
    float getZEye() const;
    // Sets the 2D or 3D projection (nothing while the window size is 0).
    void setProjection(Projection projection);
    Projection getProjection() const { return _projection; }
    // Marks the statistics labels to be rebuilt.
    void setStatsLabelsStale() { _isStatusLabelUpdated = true; }
    bool areStatsLabelsStale() const { return _isStatusLabelUpdated; }
    // The statistics overlay: updates its three labels and queues them (drawScene calls it).
    void showStats();
    // Builds the three statistics labels from the built-in glyph strip.
    void createStatsLabel();
    // The statistics labels (frame rate, draw calls, vertices); null until shown.
    Ref* getFPSLabel() const { return _FPSLabel; }
    Ref* getDrawnBatchesLabel() const { return _drawnBatchesLabel; }
    Ref* getDrawnVerticesLabel() const { return _drawnVerticesLabel; }

    // --- Matrix stacks ---
    void pushMatrix(MatrixStackType type);
    void popMatrix(MatrixStackType type);
    void loadIdentityMatrix(MatrixStackType type);
    void loadMatrix(MatrixStackType type, const Mat4& mat);
    // A node's visit: pushes its model-view in one step, and takes it off again.
    void pushModelView(const Mat4& mat) { _modelViewMatrixStack.push_back(mat); }
    void popModelView()
    {
        if (_modelViewMatrixStack.size() > 1) _modelViewMatrixStack.pop_back();
    }
    void multiplyMatrix(MatrixStackType type, const Mat4& mat);
    // The top of the stack; an unknown type gives the model-view top.
    const Mat4& getMatrix(MatrixStackType type) const;
    void pushProjectionMatrix(size_t index);
    void popProjectionMatrix(size_t index);
    void loadProjectionIdentityMatrix(size_t index);
    void loadProjectionMatrix(const Mat4& mat, size_t index);
    const Mat4& getProjectionMatrix(size_t index) const;
    size_t getProjectionMatrixStackSize() const { return _projectionMatrixStackList.size(); }
    // One identity on each stack (one projection stack).
    void initMatrixStack();
    // Same as initMatrixStack.
    void resetMatrixStack() { initMatrixStack(); }
    // Projection top x model-view top.
    static void GLToClipTransform(Mat4* transformOut);
    // A view point (points, y down) to world coordinates.
    Vec2 convertToGL(const Vec2& point);

protected:
    void setNextScene();
    void purgeDirector();
    void restartDirector();
    void calculateDeltaTime();
    void dispatchEvent(EventCustom* event);

    bool _purgeDirectorInNextLoop = false;
    bool _restartDirectorInNextLoop = false;

    std::vector<Mat4> _modelViewMatrixStack;
    std::vector<std::vector<Mat4>> _projectionMatrixStackList;
    std::vector<Mat4> _textureMatrixStack;

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    EventCustom* _eventProjectionChanged = nullptr;
    EventCustom* _eventBeforeDraw = nullptr;
    EventCustom* _eventAfterDraw = nullptr;
    EventCustom* _eventAfterVisit = nullptr;
    EventCustom* _eventBeforeUpdate = nullptr;
    EventCustom* _eventAfterUpdate = nullptr;
    EventCustom* _eventResetDirector = nullptr;
    EventCustom* _beforeSetNextScene = nullptr;
    EventCustom* _afterSetNextScene = nullptr;

    float _deltaTime = 0.0f;
    bool _deltaTimePassedByCaller = false;

    GLView* _openGLView = nullptr;
    TextureCache* _textureCache = nullptr;

    float _animationInterval = 1.0f / 60;
    float _oldAnimationInterval = 1.0f / 60;

    bool _displayStats = false;
    float _accumDt = 0.0f;
    float _frameRate = 0.0f;
    // The statistics labels (held as Ref so that this header needs no Label).
    Ref* _FPSLabel = nullptr;
    Ref* _drawnBatchesLabel = nullptr;
    Ref* _drawnVerticesLabel = nullptr;

    bool _paused = false;
    unsigned int _totalFrames = 0;
    unsigned int _frames = 0;
    float _secondsPerFrame = 1.0f;

    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr;
    bool _sendCleanupToScene = false;
    Vector<Scene*> _scenesStack;

    std::chrono::steady_clock::time_point _lastUpdate;
    bool _nextDeltaTimeZero = false;

    Projection _projection = Projection::DEFAULT;
    Size _winSizeInPoints;
    float _contentScaleFactor = 1.0f;

    Node* _notificationNode = nullptr;
    Renderer* _renderer = nullptr;
    Console* _console = nullptr;
    bool _isStatusLabelUpdated = true;
    std::thread::id _engineThreadId;
    bool _invalid = false;
};

} // namespace tern
