// AudioEngineSessionHandler: keeps an OpenAL context in step with audio-session
// interruptions and the application becoming active or inactive.
//
//     auto* handler = AudioEngineSessionHandler::create();   // observes until released
//
// It observes the session's interruption notification and the application's
// become-active and resign-active notifications, sets the Ambient category,
// and makes the engine's context current or not as the table of cases in
// handleInterruption says, printing one diagnostic line per step.
#pragma once

#include <AL/alc.h>

#include <functional>

#include "tern/audio/NotificationCenter.h"
#include "tern/base/Ref.h"

namespace TernSound {

class AudioEngineSessionHandler : public tern::Ref {
public:
    // How the handler pauses and resumes the main loop (the Director's by default).
    struct DirectorControl {
        std::function<bool()> isPaused;
        std::function<void()> pause;
        std::function<void()> resume;
    };

    static AudioEngineSessionHandler* create();
    ~AudioEngineSessionHandler() override;
    bool init();

    void handleInterruption(const tern::Notification& notification);

    // Class-wide state of the engine the handler serves.
    static ALCcontext* context() { return s_ALContext; }
    static void setContext(ALCcontext* context) { s_ALContext = context; }
    static bool isInterrupted() { return s_interrupted; }
    static bool pauseOnResignActive() { return s_pauseOnResignActive; }
    static bool resumeOnBecomingActive() { return s_resumeOnBecomingActive; }
    static void resetState();
    static void setDirectorControl(DirectorControl control);

private:
    static ALCcontext* s_ALContext;
    static bool s_interrupted;
    static bool s_pauseOnResignActive;
    static bool s_resumeOnBecomingActive;
};

} // namespace TernSound
