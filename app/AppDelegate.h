// AppDelegate: the game's application object. It configures the Director, the
// design resolution and the resource folder for the window it is given, then
// runs the splash screen; it pauses the game's clock and music while the
// window is minimised.
//
//     AppDelegate app;                       // the one application object
//     app.initGLContextAttrs();              // before the GL view is made
//     director->setOpenGLView(view);
//     app.run();                             // launches, then runs the frames
#pragma once

#include "tern/math/Geometry.h"
#include "tern/platform/Application.h"

// A resource folder and the frame size its images are drawn for.
struct ResourceSet {
    tern::Size size;
    char directory[100];
};

extern const ResourceSet smallResource;       // 540 x 360, "iphone"
extern const ResourceSet mediumResource;      // 1080 x 720, "ipad"
extern const ResourceSet largeResource;       // 2048 x 1536, "ipadhd" (never chosen)
extern const tern::Size designResolutionSize; // 1080 x 720

class AppDelegate : public tern::Application {
public:
    AppDelegate() = default;
    ~AppDelegate() override = default;

    // RGBA 8 bits a channel, 24-bit depth, 8-bit stencil, no multisampling.
    void initGLContextAttrs() override;
    // Design resolution, resource folder, content scale, frame interval, then the splash. Always true.
    bool applicationDidFinishLaunching() override;
    // Stops the frames and pauses the music.
    void applicationDidEnterBackground() override;
    // Starts the frames, resumes the music and tells the level it came back from the background.
    void applicationWillEnterForeground() override;

    // The resource set for a GL view frame height in pixels: "ipad" above 360, else "iphone".
    static const ResourceSet& resourceSetForFrameHeight(float height);
};
