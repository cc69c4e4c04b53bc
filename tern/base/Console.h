// Console: the debug console's command table, log forwarding and client routines.
//
//     Console* console = Director::getInstance()->getConsole();
//     console->addCommand({"hello", "say hello. Args: [ ]",
//                          [](int fd, const std::string&) { Console::printToConsole(fd, "hello\n"); }});
//
// The Director owns one console. Nothing opens a listening socket or accepts
// a connection, so the console has no clients and its commands run only when
// something calls their handlers with a connected descriptor (the tests use
// one end of a socketpair). Handlers reply with printToConsole/sendToConsole;
// the ones that change engine state post their work to the main thread.
#pragma once

#include <sys/select.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "tern/base/Ref.h"

namespace tern {

class Node;

class Console : public Ref {
public:
    // A handler: the client descriptor and the text after the command (or from the sub-command's name on).
    using Callback = std::function<void(int fd, const std::string& args)>;

    class Command {
    public:
        Command() = default;
        Command(std::string name, std::string help);
        Command(std::string name, std::string help, Callback callback);
        // Deep copies: the copy owns copies of every sub-command.
        Command(const Command& other);
        Command& operator=(const Command& other);
        ~Command();

        // Stores a copy of the sub-command, replacing one of the same name.
        void addSubCommand(const Command& subCommand);
        // The sub-command of that name, or null.
        const Command* getSubCommand(const std::string& name) const;

        const std::string& getName() const { return _name; }
        const std::string& getHelp() const { return _help; }
        const Callback& getCallback() const { return _callback; }
        const std::unordered_map<std::string, std::unique_ptr<Command>>& getSubCommands() const { return _subCommands; }

    private:
        std::string _name;
        std::string _help;
        Callback _callback;
        std::unordered_map<std::string, std::unique_ptr<Command>> _subCommands;
    };

    using CommandTable = std::unordered_map<std::string, std::unique_ptr<Command>>;

    // The prompt sent after a reply made on the main thread.
    static const char* const PROMPT;

    // The command table with the fifteen built-in commands.
    Console();
    ~Console() override;

    virtual char getCommandSeparator() const { return _commandSeparator; }
    virtual void setCommandSeparator(char separator) { _commandSeparator = separator; }

    // Offers one finished log line; queued for the clients while forwarding is on. Any thread.
    void log(const char* text);
    // Makes the console receive every line of tern::log (null stops it).
    static void setLogConsole(Console* console);
    bool isForwardingDebugMessages() const { return _sendDebugStrings; }
    // A copy of the queued lines.
    std::vector<std::string> getQueuedLines() const;

    // Stores a copy of the command, replacing one of the same name.
    void addCommand(const Command& command);
    // Adds a sub-command to an existing command; nothing when there is none of that name.
    void addSubCommand(const std::string& commandName, const Command& subCommand);
    // The command of that name, or null.
    const Command* getCommand(const std::string& name) const;
    const CommandTable& getCommands() const { return _commands; }
    // The client descriptors (no client ever connects here; "exit" removes one).
    std::vector<int>& getClients() { return _fds; }

    // --- Client routines ---

    // Sends in chunks of at most 512 bytes, never waiting for the client (a full
    // socket cuts the reply); the total the sends reported. Refuses the prompt text.
    static ssize_t sendToConsole(int fd, const void* bytes, size_t length, int flags = 0);
    // Formats (at most 16,385 characters) and sends.
    static ssize_t printToConsole(int fd, const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Reads up to maxLength bytes, stopping after a newline (stored, not counted); 0 at end of stream, -1 on error.
    static ssize_t readBytes(int fd, char* buffer, size_t maxLength, bool* more);
    // The headline, then "\t<name><tabs><help>\n" for each command with a help text.
    static void sendHelp(int fd, const CommandTable& commands, const char* headline);
    // Sends "> " directly, without waiting.
    static void sendPrompt(int fd);

    // --- Text routines ---

    // The pieces between separators; no empty last piece after a trailing separator.
    static std::vector<std::string> splitText(const std::string& text, char separator);
    // Whether the whole text reads as one floating number (no leading space).
    static bool isFloat(const std::string& text);

private:
    void registerBuiltinCommands();

    // Handlers of the built-in commands (ConsoleCommands.cpp).
    void commandAllocator(int fd, const std::string& args);
    void commandConfig(int fd, const std::string& args);
    void commandDebugMsg(int fd, const std::string& args);
    void commandDebugMsgSubCommandOnOff(int fd, const std::string& args);
    void commandDirectorSubCommandPause(int fd, const std::string& args);
    void commandDirectorSubCommandResume(int fd, const std::string& args);
    void commandDirectorSubCommandStop(int fd, const std::string& args);
    void commandDirectorSubCommandStart(int fd, const std::string& args);
    void commandDirectorSubCommandEnd(int fd, const std::string& args);
    void commandExit(int fd, const std::string& args);
    void commandFileUtils(int fd, const std::string& args);
    void commandFileUtilsSubCommandFlush(int fd, const std::string& args);
    void commandFps(int fd, const std::string& args);
    void commandFpsSubCommandOnOff(int fd, const std::string& args);
    void commandHelp(int fd, const std::string& args);
    void commandProjection(int fd, const std::string& args);
    void commandProjectionSubCommand2d(int fd, const std::string& args);
    void commandProjectionSubCommand3d(int fd, const std::string& args);
    void commandResolution(int fd, const std::string& args);
    void commandResolutionSubCommandEmpty(int fd, const std::string& args);
    void commandSceneGraph(int fd, const std::string& args);
    void commandTextures(int fd, const std::string& args);
    void commandTexturesSubCommandFlush(int fd, const std::string& args);
    void commandTouchSubCommandTap(int fd, const std::string& args);
    void commandTouchSubCommandSwipe(int fd, const std::string& args);
    void commandUpload(int fd);
    void commandVersion(int fd, const std::string& args);

    // Posts a touch event of the given phase at (x, y) with the console's touch id.
    void postTouch(int phase, float x, float y);
    static int printSceneGraph(int fd, Node* node, int level);

    char _commandSeparator = '|';
    int _listenfd = -1;
    std::vector<int> _fds;
    std::thread _thread; // never started: nothing listens
    fd_set _read;
    bool _running = false;
    bool _endThread = false;
    CommandTable _commands;
    bool _sendDebugStrings = false;
    mutable std::mutex _debugStringsMutex;
    std::vector<std::string> _debugStrings;
    intptr_t _touchId = 0;
};

} // namespace tern
