// The debug console without a listener: its command table and help texts, log
// forwarding, the client and text routines, and each built-in command's reply
// read from the other end of a socketpair.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <fstream>
#include <string>
#include <vector>

#include "TempDirectory.h"
#include "tern/base/Console.h"
#include "tern/base/Director.h"
#include "tern/base/FileUtils.h"
#include "tern/base/Log.h"
#include "tern/base/Scheduler.h"
#include "tern/base/Version.h"

using namespace tern;

namespace {

// A connected pair: the console writes to client, the test reads from peer.
struct SocketPair {
    // The default is a byte stream, as the commands expect; another type can be passed when a test
    // needs to see where each send ends.
    explicit SocketPair(int type = SOCK_STREAM)
    {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, type, 0, fds), 0);
        client = fds[0];
        peer = fds[1];
    }
    // The client end is skipped once it is -1. A command may have closed it already, and a second
    // close could hit a descriptor that was reused in the meantime.
    ~SocketPair()
    {
        if (client >= 0) ::close(client);
        ::close(peer);
    }
    // Everything sent so far (the sockets are drained without waiting).
    std::string drain()
    {
        std::string all;
        char buffer[4096];
        ssize_t n;
        // With MSG_DONTWAIT, recv returns -1 when nothing is waiting and 0 at the end of the
        // stream; both end the loop. Data is consumed, so a second drain returns only what came
        // later.
        while ((n = ::recv(peer, buffer, sizeof(buffer), MSG_DONTWAIT)) > 0)
            all.append(buffer, n);
        return all;
    }
    // A short write counts as a failure, so a test never goes on with half a line sent.
    void send(const std::string& text) { ASSERT_EQ(::send(peer, text.data(), text.size(), 0), ssize_t(text.size())); }
    int client = -1;
    int peer = -1;
};

// Runs console commands without a network connection: run() calls a command's callback directly
// with one end of a socket pair, and the test reads the reply from the other end. Some commands
// answer inside the callback, others post work that waits for runPosted(), so a test has to know
// which kind it calls before it drains.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the director exists and reset at the very end of TearDown, so no exit request
        // made during a test reaches the default handler.
        Director::setExitHandler([](int) {});
        director = Director::getInstance();
        director->setWinSize(Size(480, 320)); // a projection needs a window size
        console = director->getConsole();
        ASSERT_NE(console, nullptr);
    }
    void TearDown() override
    {
        // end() is followed by one pass of the main loop, and the exit handler is reset only after
        // that pass, so the test's handler is still in place while the loop runs.
        director->end();
        director->mainLoop(0.0f);
        Director::setExitHandler(nullptr);
    }

    // Runs a command (or a sub-command with its name in front of the arguments) for the pair's client.
    void run(const std::string& name, const std::string& args = "", const std::string& sub = "")
    {
        // Looks the command up, swaps in the sub-command if one is named, and calls the callback
        // on the calling thread. Nothing is parsed here: args reaches the callback as given, so
        // for a sub-command it has to start with that name again, as in run("touch", "tap 10",
        // "tap"). A failed ASSERT leaves run() but not the test that called it.
        const Console::Command* command = console->getCommand(name);
        ASSERT_NE(command, nullptr) << name;
        if (!sub.empty()) {
            command = command->getSubCommand(sub);
            ASSERT_NE(command, nullptr) << name << " " << sub;
        }
        ASSERT_TRUE(command->getCallback()) << name;
        command->getCallback()(pair.client, args);
    }
    // Runs the work the handlers posted to the main thread.
    void runPosted() { director->getScheduler()->update(0.0f); }

    Director* director = nullptr;
    Console* console = nullptr;
    // A new pair for each test, as gtest builds a new fixture every time. It is closed after
    // TearDown, so the client end is still open while the director shuts down.
    SocketPair pair;
};

TEST_F(ConsoleTest, RegistersTheFifteenCommands)
{
    const std::vector<std::pair<std::string, std::string>> table = {
        {"allocator", "Display allocator diagnostics for all allocators. Args: [-h | help | ]"},
        {"config", "Print the Configuration object. Args: [-h | help | ]"},
        {"debugmsg", "Whether or not to forward the debug messages on the console. Args: [-h | help | on | off | ]"},
        {"director", "director commands, type -h or [director help] to list supported directives"},
        {"exit", "Close connection to the console. Args: [-h | help | ]"},
        {"fileutils", "Flush or print the FileUtils info. Args: [-h | help | flush | ]"},
        {"fps", "Turn on / off the FPS. Args: [-h | help | on | off | ]"},
        {"help", "Print this message. Args: [ ]"},
        {"projection", "Change or print the current projection. Args: [-h | help | 2d | 3d | ]"},
        {"resolution", "Change or print the window resolution. Args: [-h | help | width height resolution_policy | ]"},
        {"scenegraph", "Print the scene graph"},
        {"texture", "Flush or print the TextureCache info. Args: [-h | help | flush | ] "},
        {"touch", "simulate touch event via console, type -h or [touch help] to list supported directives"},
        {"upload", "upload file. Args: [filename base64_encoded_data]"},
        {"version", "print version string "},
    };
    // Together with the lookups below, the equal size proves that no command exists beyond those
    // in the table.
    EXPECT_EQ(console->getCommands().size(), table.size());
    for (const auto& [name, help] : table) {
        const Console::Command* command = console->getCommand(name);
        ASSERT_NE(command, nullptr) << name;
        EXPECT_EQ(command->getHelp(), help);
        // director and touch have no callback of their own and act through their sub-commands
        // alone, so a caller has to test the callback before using it.
        EXPECT_EQ(static_cast<bool>(command->getCallback()), name != "director" && name != "touch") << name;
    }
    // A sample of the sub-commands. The "resolution" row looks one up under an empty name, which
    // exists and has an empty help text.
    const std::vector<std::tuple<std::string, std::string, std::string>> subs = {
        {"debugmsg", "on", "enable debug logging"},
        {"director", "pause", "pause all scheduled timers, the draw rate will be 4 FPS to reduce CPU consumption"},
        {"director", "start",
         "Restart the animation again, Call this function only if [director stop] was called earlier"},
        {"director", "end", "exit this app."},
        {"fileutils", "flush", "Purges the file searching cache."},
        {"fps", "off", "Hide the FPS on the bottom-left corner."},
        {"projection", "3d", "sets a 3D projection with a fovy=60, znear=0.5f and zfar=1500."},
        {"resolution", "", ""},
        {"texture", "flush", "Purges the dictionary of loaded textures."},
        {"touch", "swipe", "touch swipe x1 y1 x2 y2: simulate touch swipe from (x1,y1) to (x2,y2)."},
    };
    for (const auto& [name, sub, help] : subs) {
        // The result of getCommand is used without a check; each name in this list was already
        // asserted in the loop above.
        const Console::Command* command = console->getCommand(name)->getSubCommand(sub);
        ASSERT_NE(command, nullptr) << name << " " << sub;
        EXPECT_EQ(command->getHelp(), help);
    }
    EXPECT_EQ(console->getCommand("director")->getSubCommands().size(), 5u);
    EXPECT_EQ(console->getCommandSeparator(), '|');
}

TEST_F(ConsoleTest, CommandsAreReplacedAndCopiedDeeply)
{
    int calls = 0;
    Console::Command tool("tool", "first");
    tool.addSubCommand({"a", "sub a", [&calls](int, const std::string&) { ++calls; }});
    console->addCommand(tool);
    console->addSubCommand("tool", {"b", "sub b"});
    // Adding a sub-command to an unknown command is ignored: it neither fails nor creates the
    // command.
    console->addSubCommand("missing", {"c", "sub c"});
    EXPECT_EQ(console->getCommand("missing"), nullptr);
    // The table's copy has "a" and "b", while the local tool still has just "a", because "b" was
    // added after the copy was made.
    EXPECT_EQ(console->getCommand("tool")->getSubCommands().size(), 2u);
    EXPECT_EQ(tool.getSubCommands().size(), 1u) << "the table holds its own copy";

    // Copied by value before the replacement, because the pointer from getCommand leads into the
    // table and the next line replaces that entry.
    Console::Command copy = *console->getCommand("tool");
    console->addCommand({"tool", "second"});
    EXPECT_EQ(console->getCommand("tool")->getHelp(), "second");
    // A second command of the same name replaces the whole entry; its sub-commands are not merged
    // with the old ones.
    EXPECT_TRUE(console->getCommand("tool")->getSubCommands().empty());
    ASSERT_NE(copy.getSubCommand("a"), nullptr) << "the copy outlives the replaced command";
    copy.getSubCommand("a")->getCallback()(0, "");
    EXPECT_EQ(calls, 1);
}

TEST_F(ConsoleTest, ForwardsLogLinesOnlyWhenSwitchedOn)
{
    log("before %d", 1);
    EXPECT_TRUE(console->getQueuedLines().empty());
    run("debugmsg", "on", "on");
    log("after %d", 2);
    run("debugmsg", "off", "off");
    log("ignored");
    // Only the line logged between "on" and "off" was queued, already formatted and with a newline
    // added. Nothing sends the queue in this test, so it can be read directly.
    EXPECT_EQ(console->getQueuedLines(), (std::vector<std::string>{"after 2\n"}));
}

TEST_F(ConsoleTest, SendsInChunksAndRefusesThePrompt)
{
    SocketPair packets(SOCK_SEQPACKET); // keeps each send's boundary
    // The exact text "> " is refused with a result of 0, and empty text sends nothing either. The
    // packet list below confirms it: neither shows up there.
    EXPECT_EQ(Console::sendToConsole(packets.client, "> ", 2), 0);
    EXPECT_EQ(Console::sendToConsole(packets.client, "", 0), 0);
    const std::string big(1300, 'x');
    // The return value is the total over all chunks: 512 + 512 + 276 = 1300.
    EXPECT_EQ(Console::sendToConsole(packets.client, big.data(), big.size()), 1300);
    std::vector<ssize_t> chunks;
    char buffer[2048];
    ssize_t n;
    // Each recv takes one packet, so the sizes read are the sizes sent. An empty packet would end
    // this loop early and leave the list short.
    while ((n = ::recv(packets.peer, buffer, sizeof(buffer), MSG_DONTWAIT)) > 0)
        chunks.push_back(n);
    EXPECT_EQ(chunks, (std::vector<ssize_t>{512, 512, 276}));

    // printToConsole cuts its text at 16,385 characters.
    const std::string huge(20000, 'y');
    // Of the 20,000 characters, 16,385 are sent and counted; the rest is dropped without an error
    // value.
    EXPECT_EQ(Console::printToConsole(pair.client, "%s", huge.c_str()), 16385);
}

TEST_F(ConsoleTest, HelpColumnsAndTextRoutines)
{
    Console::CommandTable table;
    table["fps"] = std::make_unique<Console::Command>("fps", "F");
    table["twenty_byte_name_xyz"] = std::make_unique<Console::Command>("twenty_byte_name_xyz", "T");
    table["twenty_four_bytes_name_x"] = std::make_unique<Console::Command>("twenty_four_bytes_name_x", "L");
    table["silent"] = std::make_unique<Console::Command>("silent", "");
    Console::sendHelp(pair.client, table, "head\n");
    const std::string help = pair.drain();
    EXPECT_EQ(help.rfind("head\n", 0), 0u);
    // The tabs after a name fit 3 - length / 8: "fps" has 3 characters and gets three tabs, the
    // 20-byte name gets 3 - 2 = 1, and the 24-byte name gets 3 - 3 = 0, so its help text follows
    // with no gap.
    EXPECT_NE(help.find("\tfps\t\t\tF\n"), std::string::npos);
    EXPECT_NE(help.find("\ttwenty_byte_name_xyz\tT\n"), std::string::npos);
    EXPECT_NE(help.find("\ttwenty_four_bytes_name_xL\n"), std::string::npos);
    // A command with an empty help text is left out of the listing.
    EXPECT_EQ(help.find("silent"), std::string::npos);

    // The whole text has to be a number: signs and exponents pass, but a leading space or anything
    // after the number does not.
    for (const char* yes : {"12.5", "-3", "1e3"})
        EXPECT_TRUE(Console::isFloat(yes)) << yes;
    for (const char* no : {"12.5x", " 1", "", "abc"})
        EXPECT_FALSE(Console::isFloat(no)) << no;
    using Pieces = std::vector<std::string>;
    // An empty piece between two separators is kept, but a separator at the end adds none, so "a b
    // c" gives four pieces and "a " gives one. Code that counts arguments has to expect the empty
    // pieces.
    EXPECT_EQ(Console::splitText("tap 10 20", ' '), (Pieces{"tap", "10", "20"}));
    EXPECT_EQ(Console::splitText("a b  c", ' '), (Pieces{"a", "b", "", "c"}));
    EXPECT_EQ(Console::splitText("a ", ' '), (Pieces{"a"}));
    EXPECT_TRUE(Console::splitText("", ' ').empty());

    // readBytes stops at a newline (not counted) or after maxLength bytes (more to come).
    pair.send("ab\nwxyz");
    char buffer[8];
    bool more = true;
    EXPECT_EQ(Console::readBytes(pair.client, buffer, 4, &more), 2);
    EXPECT_FALSE(more);
    // The four bytes fill maxLength exactly, so more is set although nothing else was sent. It
    // says that no newline was reached, not that further data is waiting.
    EXPECT_EQ(Console::readBytes(pair.client, buffer, 4, &more), 4);
    EXPECT_TRUE(more);
    // The length is passed because readBytes is not relied on to terminate the text.
    EXPECT_EQ(std::string(buffer, 4), "wxyz");
    ::shutdown(pair.peer, SHUT_WR);
    // The peer's write side is shut down first, so the read meets the end of the stream and
    // returns 0. Without that it would wait for more data.
    EXPECT_EQ(Console::readBytes(pair.client, buffer, 4, &more), 0);
}

TEST_F(ConsoleTest, ImmediateReplies)
{
    struct Case {
        const char* command;
        const char* sub;
        const char* args;
        std::string reply;
    };
    // The rows depend on their order, since the debugmsg rows switch a state that later rows
    // print. The "off" row passes "sideways" as its argument and still switches forwarding off, so
    // the chosen sub-command decides and not the argument text.
    const std::vector<Case> cases = {
        {"allocator", "", "",
         "allocator diagnostics not available. TN_ENABLE_ALLOCATOR_DIAGNOSTICS must be set to 1 in tnConfig\n"},
        {"debugmsg", "", "", "Debug message is: off\n"},
        {"debugmsg", "on", "on", ""},
        {"debugmsg", "", "", "Debug message is: on\n"},
        {"debugmsg", "off", "sideways", ""},
        {"debugmsg", "", "", "Debug message is: off\n"},
        {"fps", "", "", "FPS is: off\n"},
        {"version", "", "", "tern-1.0.0\n"},
        {"projection", "", "", "Current projection: 3d\n"},
        {"touch", "tap", "tap 10", "touch: invalid arguments.\n"},
        {"touch", "tap", "tap 10 abc", "touch: invalid arguments.\n"},
        {"touch", "swipe", "swipe 1 2 3", "touch: invalid arguments.\n"},
    };
    for (const Case& c : cases) {
        run(c.command, c.args, c.sub);
        // Draining after each command keeps one reply from running into the next.
        EXPECT_EQ(pair.drain(), c.reply) << c.command << " " << c.args;
    }
    // Touch events would arrive as posted work, so that work has to run before silence proves
    // anything.
    runPosted();
    EXPECT_EQ(pair.drain(), "") << "the refused touches posted nothing";

    // Set on the director directly, because the command offers only 2d and 3d, yet it must be able
    // to print this third value.
    director->setProjection(Director::Projection::CUSTOM);
    run("projection");
    EXPECT_EQ(pair.drain(), "Current projection: custom\n");

    run("help");
    const std::string help = pair.drain();
    EXPECT_EQ(help.rfind("\nAvailable commands:\n", 0), 0u);
    EXPECT_NE(help.find("\tversion\t\t\tprint version string \n"), std::string::npos);
}

TEST_F(ConsoleTest, PostedWorkRepliesFromTheMainThread)
{
    // All three callbacks return before they have any effect; the reply, the statistics switch and
    // the projection change wait for the scheduler.
    run("config");
    run("fps", "on", "on");
    run("projection", "", "2d");
    EXPECT_EQ(pair.drain(), "") << "nothing before the main thread runs the work";
    EXPECT_FALSE(director->isDisplayStats());
    runPosted();
    const std::string config = pair.drain();
    // Guards the next line: substr with size() - 2 would throw on a reply shorter than two
    // characters. More than two also means there is text before the prompt.
    EXPECT_GT(config.size(), 2u);
    // Posted replies carry the prompt at their end, unlike the immediate ones, which stop at their
    // newline.
    EXPECT_EQ(config.substr(config.size() - 2), "> ");
    EXPECT_TRUE(director->isDisplayStats());
    EXPECT_EQ(director->getProjection(), Director::Projection::_2D);

    run("fileutils");
    runPosted();
    const std::string files = pair.drain();
    EXPECT_EQ(files.rfind("\nSearch Paths:\n", 0), 0u);
    EXPECT_NE(files.find("\nWritable Path:\n" + FileUtils::getInstance()->getWritablePath() + "\n"), std::string::npos);
    EXPECT_NE(files.find("\nFull Path Cache:\n"), std::string::npos);
    EXPECT_EQ(files.substr(files.size() - 2), "> ");

    run("texture");
    run("scenegraph"); // no running scene
    runPosted();
    const std::string rest = pair.drain();
    // Searched for and not compared as a whole, because the texture reply comes before it in the
    // same stream.
    EXPECT_NE(rest.find("\nTotal Nodes: 0\n> "), std::string::npos);

    run("director", "pause", "pause");
    runPosted();
    EXPECT_TRUE(director->isPaused());
    run("director", "resume", "resume");
    EXPECT_FALSE(director->isPaused()) << "resume acts at once";
}

// A client that never reads fills its socket; the replies made on the main
// thread are then cut instead of stopping the main thread until it reads.
TEST_F(ConsoleTest, AClientThatDoesNotReadNeverBlocksTheMainThread)
{
    const std::string filler(4096, 'x');
    // Fills the pair from the client end until a send would have to wait. From here on there is no
    // room for a full reply.
    while (::send(pair.client, filler.data(), filler.size(), MSG_DONTWAIT) > 0) {}
    for (int i = 0; i < 50; ++i) {
        run("config");
        run("fileutils");
        run("scenegraph");
    }
    // Runs the posted work on a second thread, so that a blocked send shows up as a timeout here
    // and does not hang the whole test run.
    auto posted = std::async(std::launch::async, [this] { runPosted(); });
    const bool done = posted.wait_for(std::chrono::seconds(120)) == std::future_status::ready;
    EXPECT_TRUE(done) << "the main thread waits for a client that does not read";
    // If the thread is stuck, reading the peer makes room until it can finish. It has to finish
    // before the test ends: the future's destructor waits for it, and it uses the fixture's
    // director. When all went well, the loop ends at its first check.
    while (posted.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        pair.drain();
    // Takes out the filler and any cut replies, so the version text below can be compared exactly.
    pair.drain();
    run("version"); // an immediate reply fits again once the client has read
    EXPECT_EQ(pair.drain(), std::string(engineVersion()) + "\n");
}

TEST_F(ConsoleTest, UploadWritesOnlyInsideTheWritableFolder)
{
    test::TempDirectory dir;
    FileUtils::getInstance()->setWritablePath(dir.path());

    struct Case {
        const char* sent;
        const char* reply;
    };
    // A refused upload takes its whole line: the next line is left for the next command.
    for (const Case& c :
         {Case{"a/b aGk=\n", "upload: invalid file name!\n"}, Case{".. aGk=\n", "upload: invalid file name!\n"},
          Case{"..evil aGk=\n", "upload: invalid file name!\n"},
          Case{"tab\tname aGk=\n", "upload: invalid file name!\n"},
          Case{"a:b director end\n", "upload: invalid file name!\n"}, Case{"name\n", "upload: invalid file name!\n"}}) {
        SocketPair upload;
        upload.send(std::string(c.sent) + "version\n");
        // upload reads its file name and data from the socket itself, so args stays empty and the
        // text has to be sent before the call.
        console->getCommand("upload")->getCallback()(upload.client, "");
        EXPECT_EQ(upload.drain(), c.reply) << c.sent;
        char rest[16] = {};
        // Eight bytes are exactly "version\n", so the refused line was consumed up to its newline
        // and no further. In the "a:b director end" row this shows that "director end" is not left
        // behind to be read as a command. Reading one byte less than the buffer keeps the final
        // zero that EXPECT_STREQ needs.
        EXPECT_EQ(::recv(upload.client, rest, sizeof rest - 1, MSG_DONTWAIT), 8) << c.sent;
        EXPECT_STREQ(rest, "version\n") << c.sent;
    }
    // Also rules out that "a/b" was cut down to its last part and written under that name.
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist(dir.path() + "b"));

    SocketPair upload;
    upload.send("notes.txt aGk=\n"); // "hi"
    console->getCommand("upload")->getCallback()(upload.client, "");
    EXPECT_EQ(upload.drain(), "") << "nothing is sent on success";
    std::ifstream written(dir.path() + "notes.txt", std::ios::binary);
    // Reads the file right after the callback returns, so the data must be written out by then and
    // not left to posted work.
    const std::string content((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "hi");
}

TEST_F(ConsoleTest, ExitClosesTheClient)
{
    // Entered by hand, as there is no listener here to accept a connection; the exit command then
    // has an entry to remove.
    console->getClients().push_back(pair.client);
    run("exit");
    EXPECT_TRUE(console->getClients().empty());
    char c;
    // A blocking read: it returns 0 only because the command closed the other end, and would wait
    // if that end were still open.
    EXPECT_EQ(::recv(pair.peer, &c, 1, 0), 0) << "the peer sees the end of the stream";
    pair.client = -1; // closed by the command
}

} // namespace
