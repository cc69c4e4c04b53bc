/*
 * Stores the console's commands, collects log lines and moves text to and from client sockets.
 * Commands live in a map of owned deep copies, so a caller's Command may be a temporary. Log lines
 * arrive through a global sink that passes them to one registered console, which queues them under
 * a mutex while forwarding is on. Formatted replies and help listings share one chunked send that
 * does not wait, while the prompt has a send of its own.
 */
#include "tern/base/Console.h"

#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <new>

#include "tern/base/Log.h"

namespace tern {

const char* const Console::PROMPT = "> ";

namespace {
constexpr size_t kSendChunk = 512;
constexpr size_t kPrintBuffer = 16386;
constexpr size_t kHelpColumnTabs = 3; // the help text starts at column 24 (three 8-column tabs)

std::atomic<Console*> g_logConsole{nullptr};

void forwardLogLine(const char* line)
{
    if (Console* console = g_logConsole.load()) console->log(line);
}
} // namespace

void Console::setLogConsole(Console* console)
{
    // The pointer is set before the sink is installed, so the first forwarded line finds its
    // console. When stopping, it becomes null first, and a line arriving before the sink is gone
    // is dropped.
    g_logConsole.store(console);
    setLogSink(console ? &forwardLogLine : nullptr);
}

// Command

Console::Command::Command(std::string name, std::string help) : _name(std::move(name)), _help(std::move(help)) {}

Console::Command::Command(std::string name, std::string help, Callback callback)
    : _name(std::move(name)), _help(std::move(help)), _callback(std::move(callback))
{}

Console::Command::Command(const Command& other) { *this = other; }

Console::Command& Console::Command::operator=(const Command& other)
{
    // Without this test a self-assignment would clear the sub-commands it is about to copy.
    if (this == &other) return *this;
    _name = other._name;
    _help = other._help;
    _callback = other._callback;
    _subCommands.clear();
    // Each copy runs the copy constructor, which comes back to this operator, so the whole tree
    // below is cloned level by level.
    for (const auto& [name, sub] : other._subCommands)
        _subCommands[name] = std::make_unique<Command>(*sub);
    return *this;
}

Console::Command::~Command() = default;

void Console::Command::addSubCommand(const Command& subCommand)
{
    _subCommands[subCommand._name] = std::make_unique<Command>(subCommand);
}

const Console::Command* Console::Command::getSubCommand(const std::string& name) const
{
    auto it = _subCommands.find(name);
    return it == _subCommands.end() ? nullptr : it->second.get();
}

// Console

Console::Console()
{
    FD_ZERO(&_read);
    registerBuiltinCommands();
}

Console::~Console()
{
    // No worker is ever started; should one exist, it is asked to stop and awaited.
    _endThread = true;
    // Destroying a std::thread that is still joinable ends the program, hence the join.
    if (_thread.joinable()) _thread.join();
}

void Console::log(const char* text)
{
    if (!_sendDebugStrings || !text) return;
    std::lock_guard<std::mutex> lock(_debugStringsMutex);
    _debugStrings.emplace_back(text);
}

std::vector<std::string> Console::getQueuedLines() const
{
    std::lock_guard<std::mutex> lock(_debugStringsMutex);
    return _debugStrings;
}

// A replaced command is destroyed with its sub-commands, so pointers to it from getCommand() no
// longer hold.
void Console::addCommand(const Command& command) { _commands[command.getName()] = std::make_unique<Command>(command); }

void Console::addSubCommand(const std::string& commandName, const Command& subCommand)
{
    auto it = _commands.find(commandName);
    if (it != _commands.end()) it->second->addSubCommand(subCommand);
}

const Console::Command* Console::getCommand(const std::string& name) const
{
    auto it = _commands.find(name);
    return it == _commands.end() ? nullptr : it->second.get();
}

// Client routines

ssize_t Console::sendToConsole(int fd, const void* bytes, size_t length, int flags)
{
    const size_t promptLength = std::strlen(PROMPT);
    if (length == promptLength && std::memcmp(bytes, PROMPT, promptLength) == 0) {
        std::fprintf(stderr, "bad parameter error: a buffer is the prompt string.\n");
        return 0;
    }
    // Replies never wait for the client: many are sent from the main thread, and a
    // client that stops reading must not stall the game. A reply that does not fit
    // in the socket's buffer is cut at the first short send (never sent with a hole).
    ssize_t total = 0;
    const auto* p = static_cast<const char*>(bytes);
    for (size_t sent = 0; sent < length; sent += kSendChunk) {
        const size_t chunk = std::min(kSendChunk, length - sent);
        const ssize_t n = ::send(fd, p + sent, chunk, flags | MSG_NOSIGNAL | MSG_DONTWAIT);
        total += n;
        if (n != static_cast<ssize_t>(chunk)) break;
    }
    return total;
}

ssize_t Console::printToConsole(int fd, const char* format, ...)
{
    char buffer[kPrintBuffer];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (n <= 0) return 0;
    // vsnprintf returns the length the full text would have had: of 20,000 characters only the
    // 16,385 that fit are sent.
    const size_t length = std::min(static_cast<size_t>(n), sizeof(buffer) - 1);
    return sendToConsole(fd, buffer, length, 0);
}

ssize_t Console::readBytes(int fd, char* buffer, size_t maxLength, bool* more)
{
    *more = false;
    size_t stored = 0;
    for (size_t attempt = 0; attempt < maxLength; ++attempt) {
        char c = 0;
        // Takes one byte at a time, so whatever follows the newline stays in the socket for the
        // next reader. With a maxLength of 4, "ab" and a newline return 2 with *more false; "abcd"
        // returns 4 with *more true.
        const ssize_t r = ::recv(fd, &c, 1, 0);
        if (r == 1) {
            buffer[stored] = c;
            if (c == '\n') return static_cast<ssize_t>(stored);
            ++stored;
        } else if (r == 0) {
            return 0;
        } else if (errno != EINTR) {
            return -1;
        }
    }
    if (stored == maxLength) {
        *more = true;
        return static_cast<ssize_t>(maxLength);
    }
    return static_cast<ssize_t>(stored);
}

void Console::sendHelp(int fd, const CommandTable& commands, const char* headline)
{
    sendToConsole(fd, headline, std::strlen(headline));
    for (const auto& [name, command] : commands) {
        if (command->getHelp().empty()) continue;
        printToConsole(fd, "\t%s", name.c_str());
        // A 10-character name gets 3 - 1 = 2 tabs. From 24 characters on there is no tab, and the
        // test keeps the unsigned subtraction from wrapping at 32.
        const size_t tabs = name.size() <= 23 ? kHelpColumnTabs - name.size() / 8 : 0;
        for (size_t i = 0; i < tabs; ++i)
            printToConsole(fd, "\t");
        printToConsole(fd, "%s\n", command->getHelp().c_str());
    }
}

// Calls send itself because sendToConsole refuses exactly this text.
void Console::sendPrompt(int fd) { ::send(fd, PROMPT, std::strlen(PROMPT), MSG_NOSIGNAL | MSG_DONTWAIT); }

// Text routines

std::vector<std::string> Console::splitText(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    // With a space as separator "tap 1 2" gives three pieces. Two separators in a row give an
    // empty piece between them, and an empty text gives none.
    while (start < text.size()) {
        const size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

bool Console::isFloat(const std::string& text)
{
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    // Both ends are checked: "12px" stops early and fails, and so does text where strtod reads
    // nothing.
    return end != text.c_str() && end == text.c_str() + text.size();
}

} // namespace tern
