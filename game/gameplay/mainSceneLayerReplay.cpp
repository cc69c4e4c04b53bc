// The level layer's side of recording and replay: a sample of the truck
// every 5 frames, the ghost's loading and its pose between two samples.
#include "gameplay/GameManager.h"
#include "gameplay/Truck.h"
#include "gameplay/TruckInfo.h"
#include "gameplay/mainSceneHud.h"
#include "gameplay/mainSceneLayer.h"
#include "platform/Platform.h"

namespace {

constexpr float kPixelsPerMetre = 64.0f;
// Negative because Box2D angles grow counterclockwise and node rotation grows clockwise: a body at
// pi/2 becomes a rotation of -90.
constexpr float kDegreesPerRadian = -57.29578f;

tern::Vec2 pixels(const b2Vec2& metres) { return tern::Vec2(metres.x * kPixelsPerMetre, metres.y * kPixelsPerMetre); }

tern::Vec2 lerp(const tern::Vec2& a, const tern::Vec2& b, float t) { return a + (b - a) * t; }

} // namespace

// Expects one call per frame, since both the sampling and the ghost's playback count frames, not
// elapsed time.
void mainSceneLayer::updateReplay()
{
    if (!runStarted) return;
    ++frameCount;
    // Recording stops at a crash or at the end of the run, while the ghost below can still move
    // on.
    if (frameCount % 5 == 0 && !runOver && truck && !truck->isCrashed() && !truck->crashRequested) {
        TruckInfoSample sample;
        sample.chassisPosition = pixels(truck->body->GetPosition());
        sample.chassisAngle = truck->body->GetAngle() * kDegreesPerRadian;
        sample.rearPosition = pixels(truck->rearWheelBody->GetPosition());
        sample.rearAngle = truck->rearWheelBody->GetAngle() * kDegreesPerRadian;
        sample.frontPosition = pixels(truck->frontWheelBody->GetPosition());
        sample.frontAngle = truck->frontWheelBody->GetAngle() * kDegreesPerRadian;
        runRecorder->addSample(sample);
        // The run's time follows from the number of stored samples: 12 samples stand for 60
        // frames.
        timeValue = timeValueOf(runRecorder->count * 5);
    }
    if (!pollGhost()) return;
    if (ghostIndex < ghostRecorder->count - 1) {
        // The index moves on in the same frame in which t falls back to 0, so the pose passes from
        // one pair of samples to the next without a jump.
        if (frameCount % 5 == 0) ++ghostIndex;
        // The pose runs from sample ghostIndex - 1 to ghostIndex, so index 0 has no pair yet.
        if (ghostIndex <= 0) return;
        TruckInfoSample a, b;
        ghostRecorder->getSample(ghostIndex - 1, &a);
        // At frame 12 t is 0.4, which puts the ghost 40 percent of the way from a to b.
        float t = float(frameCount % 5) / 5.0f;
        if (!ghostRecorder->getSample(ghostIndex, &b)) {
            b = a; // the last stored sample is never handed out: stand at a
            t = 0.0f;
        }
        ghost->setPosition(lerp(a.chassisPosition, b.chassisPosition, t));
        ghost->setRotation(a.chassisAngle + (b.chassisAngle - a.chassisAngle) * t);
        ghost->rearWheel->setPosition(lerp(a.rearPosition, b.rearPosition, t));
        ghost->rearWheel->setRotation(a.rearAngle + (b.rearAngle - a.rearAngle) * t);
        ghost->frontWheel->setPosition(lerp(a.frontPosition, b.frontPosition, t));
        ghost->frontWheel->setRotation(a.frontAngle + (b.frontAngle - a.frontAngle) * t);
    } else if (watchMode && !runOver) {
        // Running out of samples ends a watched run. Setting runOver below keeps this branch from
        // finishing it again in the next frame. In a normal race the ghost just stays at its last
        // pose.
        GameManager* game = GameManager::getInstance();
        game->result = 1;
        game->failReason = 3;
        finishRun();
        runOver = true;
    }
}

// Turns a finished load into a ghost or a HUD message. Once the run has started it only tells
// whether a ghost exists, so a late download no longer adds one.
bool mainSceneLayer::pollGhost()
{
    if (ghost || runStarted) return ghost != nullptr;
    GameManager* game = GameManager::getInstance();
    const int status = game->challengeMode ? ghostRecorder->pollDownload(game->level) : ghostRecorder->loadStatus;
    auto notice = [this](const char* text) {
        if (hud) {
            hud->hideLoadingLabel();
            hud->showMessage(text);
        }
        ghostRecorder->resetLoadStatus();
    };
    switch (status) {
    case 1:
        createGhost();
        if (hud) {
            hud->hideLoadingLabel();
            hud->showReadyMessage("Ready");
        }
        break;
    case -1:
        notice("Loading failed.\r\nPlease Check Your Internet Connection!");
        break;
    case -2:
        notice("No Data Available!\r\nPlay And Share Your Score!");
        // The highest 16-bit value serves as the time to beat, so saveReplay accepts any run with
        // a lower time.
        ghostRecorder->timeValue = 0xffff;
        break;
    case -3:
        notice("Loading Failed.\r\nUnknown Error!");
        break;
    default:
        break;
    }
    return ghost != nullptr;
}

void mainSceneLayer::createGhost()
{
    // On failure ghost stays null, so a later poll before the start can try again.
    ghost = Truck2::create(world, ghostRecorder->ghostTruckType, ghostRecorder->ghostWheelType);
    if (!ghost) return;
    addChild(ghost, -12, TAG_GHOST_CHASSIS);
    // The wheels are children of the layer, not of the ghost, because updateReplay places all
    // three in layer coordinates.
    addChild(ghost->rearWheel, -12, TAG_GHOST_REAR);
    addChild(ghost->frontWheel, -12, TAG_GHOST_FRONT);
    if (GameManager::getInstance()->debugMode) {
        ghost->setVisible(false);
        ghost->rearWheel->setVisible(false);
        ghost->frontWheel->setVisible(false);
    }
    TruckInfoSample first;
    if (ghostRecorder->getSample(0, &first)) {
        ghost->setPosition(first.chassisPosition);
        ghost->rearWheel->setPosition(first.rearPosition);
        ghost->frontWheel->setPosition(first.frontPosition);
    } else {
        ghost->setPosition(0.0f, 0.0f);
        ghost->rearWheel->setPosition(0.0f, 0.0f);
        ghost->frontWheel->setPosition(0.0f, 0.0f);
    }
}

// Call this once the ghost exists: runStarted keeps pollGhost from creating one afterwards. The
// player's truck is only hidden, not removed.
void mainSceneLayer::watchReplay()
{
    watchMode = true;
    if (truck) {
        truck->setVisible(false);
        truck->rearWheel->setVisible(false);
        truck->frontWheel->setVisible(false);
    }
    runStarted = true;
}

// Not a plain getter: before the start, the poll may create the ghost or show a HUD message.
// Without a ghost the answer is 0.
int mainSceneLayer::getGhostTime() { return pollGhost() ? ghostRecorder->timeValue : 0; }

int mainSceneLayer::isGhostOwnRecord() { return pollGhost() ? ghostRecorder->ownRecord : 0; }

// Keeps only a run with result other than 1 and a time strictly below the ghost's; an equal time
// is not stored. Returns 1 only when an upload was started, so a local file write also gives 0.
int mainSceneLayer::saveReplay()
{
    GameManager* game = GameManager::getInstance();
    if (game->result == 1 || timeValue >= ghostRecorder->timeValue) return 0;
    if (game->challengeMode) {
        runRecorder->upload(game->level, timeValue);
        return 1;
    }
    runRecorder->writeFile(game->level, timeValue, false);
    return 0;
}

int mainSceneLayer::getReplaySaveStatus()
{
    // Same time test as in saveReplay, so a slower run reports no saving state.
    if (!runRecorder || timeValue >= ghostRecorder->timeValue) return 0;
    if (GameManager::getInstance()->challengeMode) return runRecorder->getUploadStatus();
    return runRecorder->saveStatus;
}
