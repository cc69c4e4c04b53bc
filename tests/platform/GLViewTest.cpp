/*
 * Checks how a view fits a design size to a frame, converts points to pixels and maps platform
 * touch ids to slots. TestView stubs the platform calls, so the GLView logic runs without a
 * window. Results come back through getters or through hooks on the shared directorBridge(); the
 * hooks capture local objects, so they are cleared before those objects go away. The touch table
 * is shared between views too, which is why the touch test ends by cancelling what it still holds.
 * The scissor test reads GL state back and needs a current context.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <vector>

#include "tern/base/EventTouch.h"
#include "tern/base/Touch.h"
#include "tern/platform/DirectorBridge.h"
#include "tern/platform/GLView.h"

using namespace tern;

namespace {

class TestView : public GLView {
public:
    void end() override {}
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

// Records the touch events the view dispatches: code and slot ids.
struct DispatchLog {
    // Holds copied values instead of Touch pointers, so an entry still shows what its event said
    // after later moves and ends.
    struct Entry {
        EventTouch::EventCode code;
        std::vector<int> ids;
        std::vector<Vec2> points;
    };
    // One entry per dispatched event, not per finger: a begin call with several new fingers adds a
    // single entry listing them all.
    std::vector<Entry> entries;
    DispatchLog()
    {
        // The hook keeps this pointer, so a log must stay where it was built, and only one can
        // listen at a time. The cast is unchecked, so only touch events may be dispatched while a
        // log is alive.
        directorBridge().dispatchEvent = [this](Event* event) {
            auto* touch = static_cast<EventTouch*>(event);
            Entry entry{touch->getEventCode(), {}, {}};
            for (Touch* t : touch->getTouches()) {
                entry.ids.push_back(t->getId());
                entry.points.push_back(t->getLocationInView());
            }
            entries.push_back(entry);
        };
    }
    ~DispatchLog() { directorBridge().dispatchEvent = nullptr; }
};

// Sends one finger in frame pixels; the addresses of the by-value parameters serve as arrays of
// length one.
void begin(GLView& view, intptr_t id, float x = 0, float y = 0) { view.handleTouchesBegin(1, &id, &x, &y); }

void end(GLView& view, intptr_t id, float x = 0, float y = 0) { view.handleTouchesEnd(1, &id, &x, &y); }

} // namespace

TEST(GLViewTest, ResolutionPoliciesFitTheDesignToTheFrame)
{
    // Frame and viewport are in pixels; the design sizes, visibleSize and visibleOrigin are in
    // design points. The adjusted design differs from the requested one only under the two fixed
    // policies, which keep one side and recompute the other.
    struct Case {
        const char* name;
        Size frame;
        Size design;
        ResolutionPolicy policy;
        float scaleX, scaleY;
        Size adjustedDesign;
        Rect viewport;
        Size visibleSize;
        Vec2 visibleOrigin;
    };
    // Fixed height: the scale is 1125 / 720 = 1.5625, and 2436 / 1.5625 = 1559.04 rounds up to a
    // width of 1560. That covers 2437.5 pixels, so centring puts the viewport at (2436 - 2437.5) /
    // 2 = -0.75. No border takes the larger scale, 1536 / 720: the design becomes 2304 pixels wide
    // and starts at -128, leaving 2048 / 2.1333 = 960 points visible from (1080 - 960) / 2 = 60.
    const Case cases[] = {
        {"fixed height",
         {2436, 1125},
         {1080, 720},
         ResolutionPolicy::FIXED_HEIGHT,
         1.5625f,
         1.5625f,
         {1560, 720},
         {-0.75f, 0, 2437.5f, 1125},
         {1560, 720},
         {0, 0}},
        {"fixed width",
         {1125, 2436},
         {720, 1080},
         ResolutionPolicy::FIXED_WIDTH,
         1.5625f,
         1.5625f,
         {720, 1560},
         {0, -0.75f, 1125, 2437.5f},
         {720, 1560},
         {0, 0}},
        {"show all",
         {2048, 1536},
         {1080, 720},
         ResolutionPolicy::SHOW_ALL,
         2048.0f / 1080,
         2048.0f / 1080,
         {1080, 720},
         {0, 85.333336f, 2048, 1365.3334f},
         {1080, 720},
         {0, 0}},
        {"no border",
         {2048, 1536},
         {1080, 720},
         ResolutionPolicy::NO_BORDER,
         1536.0f / 720,
         1536.0f / 720,
         {1080, 720},
         {-128, 0, 2304, 1536},
         {960, 720},
         {60, 0}},
        {"exact fit",
         {2048, 1536},
         {1080, 720},
         ResolutionPolicy::EXACT_FIT,
         2048.0f / 1080,
         1536.0f / 720,
         {1080, 720},
         {0, 0, 2048, 1536},
         {1080, 720},
         {0, 0}},
    };
    // Five cases must give five calls, so the hook has to fire once for each design size set and
    // not for the frame size set before it.
    int designChanges = 0;
    directorBridge().designResolutionChanged = [&] { ++designChanges; };
    for (const Case& c : cases) {
        TestView view;
        view.setFrameSize(c.frame.width, c.frame.height);
        view.setDesignResolutionSize(c.design.width, c.design.height, c.policy);
        EXPECT_FLOAT_EQ(view.getScaleX(), c.scaleX) << c.name;
        EXPECT_FLOAT_EQ(view.getScaleY(), c.scaleY) << c.name;
        EXPECT_FLOAT_EQ(view.getDesignResolutionSize().width, c.adjustedDesign.width) << c.name;
        EXPECT_FLOAT_EQ(view.getDesignResolutionSize().height, c.adjustedDesign.height) << c.name;
        const Rect& vp = view.getViewPortRect();
        EXPECT_NEAR(vp.origin.x, c.viewport.origin.x, 1e-3) << c.name;
        EXPECT_NEAR(vp.origin.y, c.viewport.origin.y, 1e-3) << c.name;
        EXPECT_NEAR(vp.size.width, c.viewport.size.width, 1e-3) << c.name;
        EXPECT_NEAR(vp.size.height, c.viewport.size.height, 1e-3) << c.name;
        EXPECT_NEAR(view.getVisibleSize().width, c.visibleSize.width, 1e-3) << c.name;
        EXPECT_NEAR(view.getVisibleSize().height, c.visibleSize.height, 1e-3) << c.name;
        EXPECT_NEAR(view.getVisibleOrigin().x, c.visibleOrigin.x, 1e-3) << c.name;
        EXPECT_NEAR(view.getVisibleOrigin().y, c.visibleOrigin.y, 1e-3) << c.name;
    }
    EXPECT_EQ(designChanges, 5);
    directorBridge().designResolutionChanged = nullptr;
}

TEST(GLViewTest, DegenerateSizesChangeNothing)
{
    TestView view;
    view.setFrameSize(1024, 768); // the design size follows while it is zero
    EXPECT_EQ(view.getDesignResolutionSize().width, 1024);
    view.setDesignResolutionSize(512, 384, ResolutionPolicy::SHOW_ALL);
    // A zero side refuses the whole call: the policy, the size and the scale of 1024 / 512 = 2
    // must all survive from the call before.
    view.setDesignResolutionSize(0, 720, ResolutionPolicy::NO_BORDER);
    EXPECT_EQ(view.getResolutionPolicy(), ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(view.getDesignResolutionSize().width, 512);
    EXPECT_FLOAT_EQ(view.getScaleX(), 2);

    TestView noFrame;
    noFrame.setDesignResolutionSize(480, 320, ResolutionPolicy::SHOW_ALL);
    EXPECT_FLOAT_EQ(noFrame.getScaleX(), 1); // a zero frame leaves the scales alone
}

TEST(GLViewTest, ViewportAndScissorConvertPointsToPixels)
{
    TestView view;
    view.setFrameSize(2048, 1536);
    view.setDesignResolutionSize(1080, 720, ResolutionPolicy::SHOW_ALL); // viewport y 85.33

    Rect viewport;
    // Captures the pixel rectangle on its way to the Director, so the conversion is checked
    // without a Director.
    directorBridge().setDefaultViewport = [&](const Rect& r) { viewport = r; };
    view.setViewPortInPoints(10, 20, 100, 50);
    directorBridge().setDefaultViewport = nullptr;
    const float s = 2048.0f / 1080;
    EXPECT_NEAR(viewport.origin.x, 10 * s, 1e-3);
    EXPECT_NEAR(viewport.origin.y, 20 * s + 85.333336f, 1e-3);
    EXPECT_NEAR(viewport.size.width, 100 * s, 1e-3);

    view.setScissorInPoints(10, 20, 100, 50);
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    // GL scissor boxes are whole pixels, so the fraction is cut off: x is 18.96 and becomes 18, y
    // is 37.93 + 85.33 = 123.26 and becomes 123.
    EXPECT_EQ(box[0], static_cast<int>(10 * s));
    EXPECT_EQ(box[1], static_cast<int>(20 * s + 85.333336f));
    const Rect back = view.getScissorRect();
    // Reading back starts from the truncated pixels, so up to one pixel, 1 / s or about 0.53
    // points, may be lost: 18 / s gives 9.49 instead of 10.
    EXPECT_NEAR(back.origin.x, 10, 1 / s);
    EXPECT_NEAR(back.origin.y, 20, 1 / s);
    EXPECT_NEAR(back.size.width, 100, 1 / s);
    EXPECT_NEAR(back.size.height, 50, 1 / s);
    EXPECT_FALSE(view.isScissorEnabled());
}

TEST(GLViewTest, TouchesTakeTheLowestFreeSlotAndTheSixteenthIsDropped)
{
    TestView view;
    view.setFrameSize(200, 100);
    // Frame and design have the same shape, so the viewport starts at zero and a touch converts by
    // halving alone.
    view.setDesignResolutionSize(100, 50, ResolutionPolicy::EXACT_FIT); // scale 2
    DispatchLog log;

    std::vector<intptr_t> ids;
    std::vector<float> xs, ys;
    for (int i = 0; i < 16; ++i) {
        ids.push_back(1000 + i);
        xs.push_back(2.0f * i);
        ys.push_back(4.0f);
    }
    // Sixteen fingers arrive in one call but there are 15 slots: ids 1000 to 1014 take slots 0 to
    // 14 and 1015 is left out of the event.
    view.handleTouchesBegin(16, ids.data(), xs.data(), ys.data());
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].code, EventTouch::EventCode::BEGAN);
    ASSERT_EQ(log.entries[0].ids.size(), 15u);
    EXPECT_EQ(log.entries[0].ids[14], 14);
    EXPECT_FLOAT_EQ(log.entries[0].points[3].x, 3); // pixels / scale
    EXPECT_FLOAT_EQ(log.entries[0].points[3].y, 2);

    // The dropped touch's moves and end are ignored; an unknown end dispatches nothing.
    end(view, 1015);
    end(view, 424242);
    EXPECT_EQ(log.entries.size(), 1u);

    // Ending slots 3 and 7 frees them; new touches fill them in ascending order.
    intptr_t two[2] = {1007, 1003};
    // The ends are passed as 1007 before 1003, so the later ascending refill, 3 and then 7, cannot
    // come from the order of release.
    float zx[2] = {}, zy[2] = {};
    view.handleTouchesEnd(2, two, zx, zy);
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[1].code, EventTouch::EventCode::ENDED);
    begin(view, 2000);
    begin(view, 2001);
    begin(view, 1000); // already held: keeps slot 0, no event
    ASSERT_EQ(log.entries.size(), 4u);
    EXPECT_EQ(log.entries[2].ids, std::vector<int>{3});
    EXPECT_EQ(log.entries[3].ids, std::vector<int>{7});

    intptr_t moved = 2001;
    float mx = 40, my = 20, force = 0.5f;
    view.handleTouchesMove(1, &moved, &mx, &my, &force, nullptr);
    ASSERT_EQ(log.entries.size(), 5u);
    EXPECT_EQ(log.entries[4].code, EventTouch::EventCode::MOVED);
    EXPECT_FLOAT_EQ(log.entries[4].points[0].x, 20);
    // Still 15: two touches ended, two took their slots, and the repeated begin of 1000 added
    // none.
    EXPECT_EQ(view.getAllTouches().size(), 15u);

    // Cancel everything: the table is class-wide and must be left empty.
    std::vector<intptr_t> held;
    for (int i = 0; i < 15; ++i)
        held.push_back(1000 + i);
    // Puts the replacement ids at the index of the slot they took over, so the list names exactly
    // the touches still held.
    held[3] = 2000;
    held[7] = 2001;
    view.handleTouchesCancel(15, held.data(), xs.data(), ys.data());
    EXPECT_EQ(log.entries.back().code, EventTouch::EventCode::CANCELLED);
    EXPECT_EQ(log.entries.back().ids.size(), 15u);
    EXPECT_TRUE(view.getAllTouches().empty());
}
