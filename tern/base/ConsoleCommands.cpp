// The built-in console commands: their table, help texts and handlers.
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "tern/2d/Node.h"
#include "tern/2d/Scene.h"
#include "tern/base/Base64.h"
#include "tern/base/Configuration.h"
#include "tern/base/Console.h"
#include "tern/base/Director.h"
#include "tern/base/FileUtils.h"
#include "tern/base/Scheduler.h"
#include "tern/base/Utils.h"
#include "tern/base/Version.h"
#include "tern/platform/GLView.h"
#include "tern/renderer/TextureCache.h"

namespace tern {

namespace {

enum TouchPhase { kTouchBegan, kTouchMoved, kTouchEnded };

// Upper limit on receive attempts for the name, so the stored name cannot grow past 511
// characters.
constexpr size_t kMaxUploadName = 511;
// Bytes that may not appear in an uploaded file's name.
const std::string kInvalidNameBytes = ":/\\?%*<>\"|\r\n\t";

// The job may run after the handler has returned, so the lambdas passed here capture their values
// by copy, never by reference to the handler's arguments or locals.
void postToMainThread(std::function<void()> work)
{
    Director::getInstance()->getScheduler()->performFunctionInEngineThread(work);
}

// Reads and drops bytes up to and including the next newline (or the end of the stream).
void discardRestOfLine(int fd)
{
    for (;;) {
        char c = 0;
        const ssize_t r = ::recv(fd, &c, 1, 0);
        if (r == 1 && c == '\n') return;
        if (r == 0 || (r < 0 && errno != EINTR)) return;
    }
}

// Whether an uploaded file's name stays inside the writable folder.
bool isSafeUploadName(const std::string& name)
{
    // Path separators are not tested here, since commandUpload refuses them while reading the
    // name. Two dots in a row are refused anywhere, so "a..b" fails as well.
    return !name.empty() && name != "." && name.find("..") == std::string::npos;
}

} // namespace

// Each local Command gets its sub-commands before addCommand, because addCommand stores a copy and
// later changes to the local would not reach the table.
void Console::registerBuiltinCommands()
{
    // Wraps a member handler as a callback that keeps this console's address. Copies of a Command
    // carry the same address, so none of them may be called once the console is gone.
    auto bind = [this](void (Console::*handler)(int, const std::string&)) {
        return Callback([this, handler](int fd, const std::string& args) { (this->*handler)(fd, args); });
    };

    addCommand({"allocator", "Display allocator diagnostics for all allocators. Args: [-h | help | ]",
                bind(&Console::commandAllocator)});
    addCommand({"config", "Print the Configuration object. Args: [-h | help | ]", bind(&Console::commandConfig)});

    Command debugMsg("debugmsg",
                     "Whether or not to forward the debug messages on the console. Args: [-h | help | on | off | ]",
                     bind(&Console::commandDebugMsg));
    // The two sub-commands share one handler, which tells them apart by the argument text: it
    // starts with the sub-command's own name.
    debugMsg.addSubCommand({"on", "enable debug logging", bind(&Console::commandDebugMsgSubCommandOnOff)});
    debugMsg.addSubCommand({"off", "disable debug logging", bind(&Console::commandDebugMsgSubCommandOnOff)});
    addCommand(debugMsg);

    // Has no callback of its own: getCallback() is empty here and for touch, so a caller must test
    // it before calling.
    Command director("director", "director commands, type -h or [director help] to list supported directives");
    director.addSubCommand({"pause",
                            "pause all scheduled timers, the draw rate will be 4 FPS to reduce CPU consumption",
                            bind(&Console::commandDirectorSubCommandPause)});
    director.addSubCommand({"resume", "resume all scheduled timers", bind(&Console::commandDirectorSubCommandResume)});
    director.addSubCommand(
        {"stop", "Stops the animation. Nothing will be drawn.", bind(&Console::commandDirectorSubCommandStop)});
    director.addSubCommand(
        {"start", "Restart the animation again, Call this function only if [director stop] was called earlier",
         bind(&Console::commandDirectorSubCommandStart)});
    director.addSubCommand({"end", "exit this app.", bind(&Console::commandDirectorSubCommandEnd)});
    addCommand(director);

    addCommand({"exit", "Close connection to the console. Args: [-h | help | ]", bind(&Console::commandExit)});

    Command fileUtils("fileutils", "Flush or print the FileUtils info. Args: [-h | help | flush | ]",
                      bind(&Console::commandFileUtils));
    fileUtils.addSubCommand(
        {"flush", "Purges the file searching cache.", bind(&Console::commandFileUtilsSubCommandFlush)});
    addCommand(fileUtils);

    Command fps("fps", "Turn on / off the FPS. Args: [-h | help | on | off | ]", bind(&Console::commandFps));
    fps.addSubCommand({"on", "Display the FPS on the bottom-left corner.", bind(&Console::commandFpsSubCommandOnOff)});
    fps.addSubCommand({"off", "Hide the FPS on the bottom-left corner.", bind(&Console::commandFpsSubCommandOnOff)});
    addCommand(fps);

    addCommand({"help", "Print this message. Args: [ ]", bind(&Console::commandHelp)});

    Command projection("projection", "Change or print the current projection. Args: [-h | help | 2d | 3d | ]",
                       bind(&Console::commandProjection));
    projection.addSubCommand(
        {"2d", "sets a 2D projection (orthogonal projection).", bind(&Console::commandProjectionSubCommand2d)});
    projection.addSubCommand({"3d", "sets a 3D projection with a fovy=60, znear=0.5f and zfar=1500.",
                              bind(&Console::commandProjectionSubCommand3d)});
    addCommand(projection);

    Command resolution("resolution",
                       "Change or print the window resolution. Args: [-h | help | width height resolution_policy | ]",
                       bind(&Console::commandResolution));
    // Stored under the empty name, this one prints the current sizes, while the command's own
    // handler sets new ones. With no help text, sendHelp leaves it out.
    resolution.addSubCommand({"", "", bind(&Console::commandResolutionSubCommandEmpty)});
    addCommand(resolution);

    addCommand({"scenegraph", "Print the scene graph", bind(&Console::commandSceneGraph)});

    Command texture("texture", "Flush or print the TextureCache info. Args: [-h | help | flush | ] ",
                    bind(&Console::commandTextures));
    texture.addSubCommand(
        {"flush", "Purges the dictionary of loaded textures.", bind(&Console::commandTexturesSubCommandFlush)});
    addCommand(texture);

    Command touch("touch", "simulate touch event via console, type -h or [touch help] to list supported directives");
    touch.addSubCommand(
        {"tap", "touch tap x y: simulate touch tap at (x,y).", bind(&Console::commandTouchSubCommandTap)});
    touch.addSubCommand({"swipe", "touch swipe x1 y1 x2 y2: simulate touch swipe from (x1,y1) to (x2,y2).",
                         bind(&Console::commandTouchSubCommandSwipe)});
    addCommand(touch);

    // The argument text is ignored, as commandUpload reads the name and data straight from the
    // socket. The caller must have consumed the command word and the space after it; a leftover
    // space would end the name at once and the upload would be refused.
    addCommand({"upload", "upload file. Args: [filename base64_encoded_data]",
                [this](int fd, const std::string&) { commandUpload(fd); }});
    addCommand({"version", "print version string ", bind(&Console::commandVersion)});
}

// Handlers that reply at once

void Console::commandAllocator(int fd, const std::string&)
{
    printToConsole(
        fd, "allocator diagnostics not available. TN_ENABLE_ALLOCATOR_DIAGNOSTICS must be set to 1 in tnConfig\n");
}

void Console::commandDebugMsg(int fd, const std::string&)
{
    printToConsole(fd, "Debug message is: %s\n", _sendDebugStrings ? "on" : "off");
}

// This is the flag log() tests. It changes at once on the calling thread, and anything but exactly
// "on" clears it. Lines already queued stay.
void Console::commandDebugMsgSubCommandOnOff(int, const std::string& args) { _sendDebugStrings = args == "on"; }

void Console::commandDirectorSubCommandResume(int, const std::string&) { Director::getInstance()->resume(); }

void Console::commandDirectorSubCommandStart(int, const std::string&) { Director::getInstance()->startAnimation(); }

void Console::commandDirectorSubCommandEnd(int, const std::string&) { Director::getInstance()->end(); }

void Console::commandExit(int fd, const std::string&)
{
    // FD_CLR outside 0 to FD_SETSIZE - 1 would write beyond the set, hence the range test.
    if (fd >= 0 && fd < FD_SETSIZE) FD_CLR(fd, &_read);
    // The descriptor leaves the list before it is closed, because the system may give the same
    // number to the next file or socket opened.
    std::erase(_fds, fd);
    ::close(fd);
}

void Console::commandFileUtilsSubCommandFlush(int, const std::string&)
{
    FileUtils::getInstance()->purgeCachedEntries();
}

void Console::commandFps(int fd, const std::string&)
{
    printToConsole(fd, "FPS is: %s\n", Director::getInstance()->isDisplayStats() ? "on" : "off");
}

// The table is an unordered map, so the order of the listing is not fixed.
void Console::commandHelp(int fd, const std::string&) { sendHelp(fd, _commands, "\nAvailable commands:\n"); }

void Console::commandProjection(int fd, const std::string&)
{
    const char* name = "unknown";
    switch (Director::getInstance()->getProjection()) {
    case Director::Projection::_2D:
        name = "2d";
        break;
    case Director::Projection::_3D:
        name = "3d";
        break;
    case Director::Projection::CUSTOM:
        name = "custom";
        break;
    }
    printToConsole(fd, "Current projection: %s\n", name);
}

void Console::commandResolutionSubCommandEmpty(int fd, const std::string&)
{
    Director* director = Director::getInstance();
    const Size points = director->getWinSize();
    // Points times this factor gives pixels: 480 x 320 points at factor 2 print as 960 x 640. The
    // casts below drop any fraction.
    const float scale = director->getContentScaleFactor();
    GLView* view = director->getOpenGLView();
    const Size design = view ? view->getDesignResolutionSize() : Size::ZERO;
    const int policy = view ? static_cast<int>(view->getResolutionPolicy()) : 0;
    const Rect visible = view ? view->getVisibleRect() : Rect::ZERO;
    printToConsole(fd,
                   "Window Size:\n\t%d x %d (points)\n\t%d x %d (pixels)\n\t%d x %d (design resolution)\n"
                   "Resolution Policy: %d\nVisible Rect:\n\torigin: %d x %d\n\tsize: %d x %d\n",
                   static_cast<int>(points.width), static_cast<int>(points.height),
                   static_cast<int>(points.width * scale), static_cast<int>(points.height * scale),
                   static_cast<int>(design.width), static_cast<int>(design.height), policy,
                   static_cast<int>(visible.origin.x), static_cast<int>(visible.origin.y),
                   static_cast<int>(visible.size.width), static_cast<int>(visible.size.height));
}

void Console::commandVersion(int fd, const std::string&) { printToConsole(fd, "%s\n", engineVersion()); }

// Handlers that post their work to the main thread

void Console::commandConfig(int fd, const std::string&)
{
    // The prompt is sent inside the job, after the text. Sent by the handler itself, it could
    // reach the client before the reply.
    postToMainThread([fd] {
        printToConsole(fd, "%s", Configuration::getInstance()->getInfo().c_str());
        sendPrompt(fd);
    });
}

void Console::commandDirectorSubCommandPause(int, const std::string&)
{
    postToMainThread([] { Director::getInstance()->pause(); });
}

void Console::commandDirectorSubCommandStop(int, const std::string&)
{
    postToMainThread([] { Director::getInstance()->stopAnimation(); });
}

void Console::commandFileUtils(int fd, const std::string&)
{
    postToMainThread([fd] {
        FileUtils* files = FileUtils::getInstance();
        printToConsole(fd, "\nSearch Paths:\n");
        for (const std::string& path : files->getSearchPaths())
            printToConsole(fd, "%s\n", path.c_str());
        printToConsole(fd, "\nResolution Order:\n");
        for (const std::string& dir : files->getSearchResolutionsOrder())
            printToConsole(fd, "%s\n", dir.c_str());
        printToConsole(fd, "\nWritable Path:\n");
        printToConsole(fd, "%s\n", files->getWritablePath().c_str());
        printToConsole(fd, "\nFull Path Cache:\n");
        for (const auto& [name, path] : files->getFullPathCache()) {
            printToConsole(fd, "%s -> %s\n", name.c_str(), path.c_str());
        }
        sendPrompt(fd);
    });
}

void Console::commandFpsSubCommandOnOff(int, const std::string& args)
{
    // Compared before posting, since args is only a reference and may be gone when the job runs.
    const bool on = args == "on";
    postToMainThread([on] { Director::getInstance()->setDisplayStats(on); });
}

void Console::commandProjectionSubCommand2d(int, const std::string&)
{
    postToMainThread([] { Director::getInstance()->setProjection(Director::Projection::_2D); });
}

void Console::commandProjectionSubCommand3d(int, const std::string&)
{
    postToMainThread([] { Director::getInstance()->setProjection(Director::Projection::_3D); });
}

void Console::commandResolution(int, const std::string& args)
{
    // Three whole numbers; a missing or unreadable one counts as 0.
    std::istringstream in(args);
    int values[3] = {0, 0, 0};
    // Each word is read as text and converted with atoi, so a bad one does not stop the rest: "x
    // 640 2" gives 0, 640 and 2. "960 640" leaves the third at 0.
    for (int& v : values) {
        std::string word;
        if (!(in >> word)) break;
        v = std::atoi(word.c_str());
    }
    const float width = static_cast<float>(values[0]);
    const float height = static_cast<float>(values[1]);
    const auto policy = static_cast<ResolutionPolicy>(values[2]);
    postToMainThread([width, height, policy] {
        if (GLView* view = Director::getInstance()->getOpenGLView()) {
            view->setDesignResolutionSize(width, height, policy);
        }
    });
}

// Prints the node, then its children one level deeper, and returns the size of the subtree: a
// scene with two children, one of which has a child, gives 1 + (1 + 1) + 1 = 4. The node must not
// be null, and the level must not be negative, as it becomes a string length.
int Console::printSceneGraph(int fd, Node* node, int level)
{
    const std::string dashes(static_cast<size_t>(level), '-');
    if (!dashes.empty()) sendToConsole(fd, dashes.data(), dashes.size());
    printToConsole(fd, " %s\n", node->getDescription().c_str());
    int total = 1;
    for (Node* child : node->getChildren())
        total += printSceneGraph(fd, child, level + 1);
    return total;
}

void Console::commandSceneGraph(int fd, const std::string&)
{
    postToMainThread([fd] {
        sendToConsole(fd, "\n", 1);
        // Looked up when the job runs, so the scene printed is the one running then. Without one
        // the total is 0 and the client still gets its prompt.
        Scene* scene = Director::getInstance()->getRunningScene();
        const int total = scene ? printSceneGraph(fd, scene, 0) : 0;
        printToConsole(fd, "Total Nodes: %d\n", total);
        sendPrompt(fd);
    });
}

void Console::commandTextures(int fd, const std::string&)
{
    postToMainThread([fd] {
        printToConsole(fd, "%s", Director::getInstance()->getTextureCache()->getCachedTextureInfo().c_str());
        sendPrompt(fd);
    });
}

void Console::commandTexturesSubCommandFlush(int, const std::string&)
{
    postToMainThread([] { Director::getInstance()->getTextureCache()->removeAllTextures(); });
}

// Simulated touches

void Console::postTouch(int phase, float x, float y)
{
    // The identifier is read when the event runs, as the view sees it.
    postToMainThread([this, phase, x, y] {
        // The view too is looked up late, and an event without one is dropped. The job keeps this
        // console's address, so the console must outlive it.
        GLView* view = Director::getInstance()->getOpenGLView();
        if (!view) return;
        intptr_t id = _touchId;
        float xs[1] = {x}, ys[1] = {y};
        switch (phase) {
        case kTouchBegan:
            view->handleTouchesBegin(1, &id, xs, ys);
            break;
        case kTouchMoved:
            view->handleTouchesMove(1, &id, xs, ys);
            break;
        default:
            view->handleTouchesEnd(1, &id, xs, ys);
            break;
        }
    });
}

void Console::commandTouchSubCommandTap(int fd, const std::string& args)
{
    // The text starts at the sub-command's name, so "tap 100 200" gives three pieces with the
    // coordinates at 1 and 2. A double space adds an empty piece and the command is refused.
    const std::vector<std::string> pieces = splitText(args, ' ');
    if (pieces.size() != 3 || !isFloat(pieces[1]) || !isFloat(pieces[2])) {
        printToConsole(fd, "touch: invalid arguments.\n");
        return;
    }
    const auto x = static_cast<float>(utils::atof(pieces[1].c_str()));
    const auto y = static_cast<float>(utils::atof(pieces[2].c_str()));
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // Must be set before the posts below, because each event reads _touchId when it runs, and the
    // press and release need the same one.
    _touchId = std::rand();
    postTouch(kTouchBegan, x, y);
    postTouch(kTouchEnded, x, y);
}

void Console::commandTouchSubCommandSwipe(int fd, const std::string& args)
{
    const std::vector<std::string> pieces = splitText(args, ' ');
    if (pieces.size() != 5 || !isFloat(pieces[1]) || !isFloat(pieces[2]) || !isFloat(pieces[3]) ||
        !isFloat(pieces[4])) {
        printToConsole(fd, "touch: invalid arguments.\n");
        return;
    }
    const auto x1 = static_cast<float>(utils::atof(pieces[1].c_str()));
    const auto y1 = static_cast<float>(utils::atof(pieces[2].c_str()));
    const auto x2 = static_cast<float>(utils::atof(pieces[3].c_str()));
    const auto y2 = static_cast<float>(utils::atof(pieces[4].c_str()));
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    _touchId = std::rand();
    postTouch(kTouchBegan, x1, y1);

    float dx = std::abs(x1 - x2), dy = std::abs(y1 - y2);
    const float stepX = x1 < x2 ? 1.0f : (x1 > x2 ? -1.0f : 0.0f);
    const float stepY = y1 < y2 ? 1.0f : (y1 > y2 ? -1.0f : 0.0f);
    float x = x1, y = y1;
    if (dx > dy) {
        const float minor = dy;
        // The longer axis sets the number of moves, and the last stretch of up to one unit is left
        // to the release. From x 0 to 3 with y unchanged, moves go to 1 and 2 and the touch ends
        // at 3. All are posted at once, so 1000 units queue 999 moves.
        while (dx > 1.0f) {
            x += stepX;
            y += stepY * minor / dx;
            postTouch(kTouchMoved, x, y);
            dx -= 1.0f;
        }
    } else {
        const float minor = dx;
        // Equal distances come here too. A swipe that starts and ends at the same point skips the
        // loop, leaving a press and a release. The loop test also keeps the divisor above 1.
        while (dy > 1.0f) {
            x += stepX * minor / dy;
            y += stepY;
            postTouch(kTouchMoved, x, y);
            dy -= 1.0f;
        }
    }
    // Uses the requested end point, not the running x and y, so steps and rounding do not shift
    // where the touch ends.
    postTouch(kTouchEnded, x2, y2);
}

// Upload

void Console::commandUpload(int fd)
{
    // Takes the name up to the first space, then base64 data up to the newline: "a.txt aGk=" and a
    // newline store the two bytes "hi" in a.txt. The receives run on the calling thread, and a
    // finished upload sends no reply.
    std::string name;
    for (size_t attempt = 0; attempt < kMaxUploadName; ++attempt) {
        char c = 0;
        const ssize_t r = ::recv(fd, &c, 1, 0);
        if (r == 1) {
            if (c == ' ') break;
            // A newline here means the line ended without a space, so nothing is left to discard;
            // discarding would swallow the next line.
            if (kInvalidNameBytes.find(c) != std::string::npos) {
                // The rest of the line is this command's data, never a command of its own.
                if (c != '\n') discardRestOfLine(fd);
                printToConsole(fd, "upload: invalid file name!\n");
                return;
            }
            name.push_back(c);
        } else if (r == 0 || errno != EINTR) {
            // End of stream or an error other than EINTR ends the name with what has arrived. Zero
            // is tested first because errno is set only when recv fails.
            break;
        }
    }
    // The name may not leave the writable folder, nor be the folder itself.
    if (!isSafeUploadName(name)) {
        discardRestOfLine(fd);
        printToConsole(fd, "upload: invalid file name!\n");
        return;
    }

    // Fetched on the first upload that gets this far and kept from then on. The name is appended
    // without a separator, so the path has to end with one.
    static const std::string writablePath = FileUtils::getInstance()->getWritablePath();
    const std::string target = writablePath + name;
    // Opening with "wb" empties an existing file of that name before any data has arrived.
    FILE* file = std::fopen(FileUtils::getInstance()->getSuitableFOpen(target).c_str(), "wb");
    if (!file) {
        discardRestOfLine(fd);
        printToConsole(fd, "can't create file!\n");
        return;
    }
    for (;;) {
        char group[4] = {'=', '=', '=', '='};
        bool more = false;
        // The count is not needed: more is true only for four characters without a newline.
        // Anything shorter ends the upload unwritten, so the data must be padded to whole groups
        // of four.
        readBytes(fd, group, sizeof(group), &more);
        if (!more) break;
        unsigned char* decoded = nullptr;
        // Four characters give at most three bytes. The decoder's buffer belongs to this loop and
        // is freed each round; the length test keeps a negative result from turning into a huge
        // size_t.
        const int length = base64Decode(reinterpret_cast<unsigned char*>(group), sizeof(group), &decoded);
        if (decoded) {
            if (length > 0) std::fwrite(decoded, 1, static_cast<size_t>(length), file);
            std::free(decoded);
        }
    }
    std::fclose(file);
}

} // namespace tern
