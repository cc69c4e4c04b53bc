// Console commands that reach the GL view and the running scene: simulated
// taps and swipes, the resolution report and change, and the scene graph.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "2d/DirectorFixture.h"
#include "tern/base/Console.h"
#include "tern/base/Scheduler.h"
#include "tern/platform/GLView.h"

namespace tern::test {
namespace {

// One touch event as the view received it; phase is 'b' for begin, 'm' for move and 'e' for end.
struct TouchRecord {
    char phase;
    intptr_t id;
    float x, y;
};

// Stands in for the GL view and keeps the touches in order of arrival. It records only the first
// touch of a call, which is enough for one simulated finger, and does not pass the event on to the
// base class.
class RecordingView : public tern::test::HeadlessView {
public:
    void handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]) override
    {
        touches.push_back({'b', ids[0], xs[0], ys[0]});
    }
    void handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[]) override
    {
        touches.push_back({'m', ids[0], xs[0], ys[0]});
    }
    void handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[]) override
    {
        touches.push_back({'e', ids[0], xs[0], ys[0]});
    }
    std::vector<TouchRecord> touches;
};

class ConsoleViewTest : public FreshDirectorTest {
protected:
    void SetUp() override
    {
        // Must come first, because the lines below use the fixture's director.
        FreshDirectorTest::SetUp();
        view = new RecordingView();
        director->setOpenGLView(view);
        // Gives up the reference from new; the director's own keeps the view alive, so the member
        // is only borrowed.
        view->release();
        view->setFrameSize(kGLContextWidth, kGLContextHeight);
        // Frame and design size are equal, so touch coordinates arrive unscaled and the resolution
        // report shows 256 x 256 throughout.
        view->setDesignResolutionSize(kGLContextWidth, kGLContextHeight, ResolutionPolicy::EXACT_FIT);
        int fds[2];
        // Commands write their replies to client, and drain reads them from peer.
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        client = fds[0];
        peer = fds[1];
    }
    void TearDown() override
    {
        ::close(client);
        ::close(peer);
        FreshDirectorTest::TearDown();
    }
    const Console::Command* command(const std::string& name, const std::string& sub)
    {
        const Console::Command* c = director->getConsole()->getCommand(name);
        return c ? c->getSubCommand(sub) : nullptr;
    }
    std::string drain()
    {
        std::string all;
        char buffer[4096];
        ssize_t n;
        // Both ends stay open during a test, so a blocking recv would hang once the replies are
        // read. With MSG_DONTWAIT it returns -1 instead and the loop ends.
        while ((n = ::recv(peer, buffer, sizeof(buffer), MSG_DONTWAIT)) > 0)
            all.append(buffer, n);
        return all;
    }

    RecordingView* view = nullptr;
    int client = -1, peer = -1;
};

TEST_F(ConsoleViewTest, TapsAndSwipesArePostedToTheView)
{
    // The callback gets the subcommand's name along with its arguments.
    command("touch", "tap")->getCallback()(client, "tap 10 20");
    EXPECT_TRUE(view->touches.empty()) << "posted, not yet run";
    // Runs the posted work; a zero time step is enough.
    director->getScheduler()->update(0.0f);
    ASSERT_EQ(view->touches.size(), 2u);
    EXPECT_EQ(view->touches[0].phase, 'b');
    EXPECT_EQ(view->touches[1].phase, 'e');
    EXPECT_EQ(view->touches[0].id, view->touches[1].id);
    EXPECT_EQ(view->touches[1].x, 10.0f);
    EXPECT_EQ(view->touches[1].y, 20.0f);

    view->touches.clear();
    // The longer side, 5 in x, sets the number of steps: a begin at 0, moves at 1 to 4 and an end
    // at 5, six events in all.
    command("touch", "swipe")->getCallback()(client, "swipe 0 0 5 1");
    director->getScheduler()->update(0.0f);
    std::string phases;
    std::vector<float> xs;
    for (const TouchRecord& t : view->touches)
        phases += t.phase, xs.push_back(t.x);
    EXPECT_EQ(phases, "bmmmme");
    EXPECT_EQ(xs, (std::vector<float>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(view->touches.back().y, 1.0f);

    view->touches.clear();
    command("touch", "swipe")->getCallback()(client, "swipe 3 3 3 3");
    director->getScheduler()->update(0.0f);
    EXPECT_EQ(view->touches.size(), 2u) << "only a begin and an end";
    // Touch commands send no reply to the client.
    EXPECT_EQ(drain(), "");
}

TEST_F(ConsoleViewTest, ResolutionIsReportedAndChanged)
{
    command("resolution", "")->getCallback()(client, "");
    EXPECT_EQ(drain(),
              "Window Size:\n\t256 x 256 (points)\n\t256 x 256 (pixels)\n\t256 x 256 (design resolution)\n"
              "Resolution Policy: 0\nVisible Rect:\n\torigin: 0 x 0\n\tsize: 256 x 256\n");
    // The change goes through the command's own callback, not a subcommand's, and is posted as
    // well, so it needs the scheduler update before the view shows it.
    director->getConsole()->getCommand("resolution")->getCallback()(client, "1024 768");
    director->getScheduler()->update(0.0f);
    EXPECT_EQ(view->getDesignResolutionSize(), Size(1024, 768));
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::EXACT_FIT);
}

TEST_F(ConsoleViewTest, SceneGraphListsEveryNode)
{
    Scene* scene = Scene::create();
    Node* a = Node::create();
    a->setTag(7);
    a->addChild(Node::create());
    scene->addChild(a);
    director->runWithScene(scene);
    // One frame makes the scene the running one before the command looks for it.
    director->mainLoop(0.0f);
    // Throws away earlier output so the comparison below sees only this command's reply.
    drain();
    director->getConsole()->getCommand("scenegraph")->getCallback()(client, "");
    director->getScheduler()->update(0.0f);
    // Depth-first in child order, one dash per level.
    std::string expected = "\n " + scene->getDescription() + "\n";
    // Starts at 1 for the scene itself. The loops then add the camera and a, and a's child, giving
    // 1 + 2 + 1 = 4. Two nested loops suffice because the tree goes no deeper.
    int total = 1;
    for (Node* child : scene->getChildren()) {
        expected += "- " + child->getDescription() + "\n";
        ++total;
        for (Node* grandchild : child->getChildren()) {
            expected += "-- " + grandchild->getDescription() + "\n";
            ++total;
        }
    }
    EXPECT_EQ(total, 4) << "the scene, its camera, a and a's child";
    EXPECT_EQ(drain(), expected + "Total Nodes: " + std::to_string(total) + "\n> ");
}

} // namespace
} // namespace tern::test
