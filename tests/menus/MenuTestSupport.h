// Shared pieces of the menu tests: a running scene on a fresh Director, touches
// sent through the Director's dispatcher at window (GL) coordinates, and an
// item that records what the menu does to it.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "2d/DirectorFixture.h"
#include "tern/base/EventTouch.h"
#include "tern/base/Touch.h"
#include "tern/menus/Menu.h"

namespace tern::test {

using Trace = std::vector<std::string>;

class MenuSceneTest : public FreshDirectorTest {
protected:
    void SetUp() override
    {
        FreshDirectorTest::SetUp();
        scene = Scene::create();
        director->runWithScene(scene);
        director->mainLoop(0.0f);
        ASSERT_EQ(director->getRunningScene(), scene);
    }

    void TearDown() override
    {
        for (auto& entry : touches)
            entry.second->release();
        touches.clear();
        FreshDirectorTest::TearDown();
    }

    // Sends one touch at the GL point (x, y), origin at the bottom left, stamped
    // with touchTime. Like the window layer, one Touch object stands for a
    // finger until it lifts.
    void touch(EventTouch::EventCode code, float x, float y, int id = 1)
    {
        Touch*& t = touches[id];
        if (!t) t = new Touch();
        t->setTouchInfo(id, x, winSize.height - y);
        t->setTimestamp(touchTime);
        EventTouch event;
        event.setEventCode(code);
        event.setTouches({t});
        director->getEventDispatcher()->dispatchEvent(&event);
        if (code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED) {
            t->release();
            touches.erase(id);
        }
    }
    void began(float x, float y, int id = 1) { touch(EventTouch::EventCode::BEGAN, x, y, id); }
    void moved(float x, float y, int id = 1) { touch(EventTouch::EventCode::MOVED, x, y, id); }
    void ended(float x, float y, int id = 1) { touch(EventTouch::EventCode::ENDED, x, y, id); }
    void cancelled(float x, float y, int id = 1) { touch(EventTouch::EventCode::CANCELLED, x, y, id); }

    // One step of a scripted finger: kind b(egan), m(oved), e(nded) or c(ancelled) at (x, y).
    struct TouchStep {
        char kind;
        float x, y;
    };
    void play(const std::vector<TouchStep>& steps)
    {
        for (const TouchStep& s : steps) {
            switch (s.kind) {
            case 'b':
                began(s.x, s.y);
                break;
            case 'm':
                moved(s.x, s.y);
                break;
            case 'e':
                ended(s.x, s.y);
                break;
            default:
                cancelled(s.x, s.y);
                break;
            }
        }
    }

    Scene* scene = nullptr;
    std::map<int, Touch*> touches;
    // The time on the touches sent, in milliseconds: it stands still unless a
    // test moves it, so a drag's speed is what the test makes it.
    int64_t touchTime = 0;
};

// An item that logs "<name>:selected", ":unselected" and ":activate" (the
// last only when the base item would call its callback).
class RecordingItem : public MenuItem {
public:
    static RecordingItem* make(Trace* trace, const std::string& name, const Size& size = Size(40, 40))
    {
        auto* item = new RecordingItem();
        item->initWithCallback([trace, name](Ref*) { trace->push_back(name + ":activate"); });
        item->_trace = trace;
        item->_name = name;
        item->setContentSize(size);
        item->autorelease();
        return item;
    }
    void selected() override
    {
        _trace->push_back(_name + ":selected");
        MenuItem::selected();
    }
    void unselected() override
    {
        _trace->push_back(_name + ":unselected");
        MenuItem::unselected();
    }

private:
    Trace* _trace = nullptr;
    std::string _name;
};

} // namespace tern::test
