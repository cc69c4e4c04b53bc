// AlertPanel: the program's message box (title, message and a "Done" button),
// drawn by the engine over every scene and ad. While one is shown it takes
// every touch; "Done" (or Return/Escape) closes it. Further messages queue
// behind it, as system alerts stack.
//
//     setAlertPresenter(AlertPanel::present);   // the command bridge's alerts
#pragma once

#include <string>

#include "tern/2d/Node.h"

namespace tern {
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
} // namespace tern

class AlertPanel : public tern::Node {
public:
    // Shows a message now, or after the ones already shown are closed.
    static void present(const std::string& title, const std::string& message);
    // The panel on screen, or null.
    static AlertPanel* current();
    // Closes every panel (tests, shutdown).
    static void dismissAll();

    static AlertPanel* create(const std::string& title, const std::string& message);
    ~AlertPanel() override;
    bool initWithText(const std::string& title, const std::string& message);

    // The "Done" button's rectangle in GL points.
    tern::Rect doneButtonRect() const { return _doneRect; }
    // Closes this panel and shows the next queued one.
    void close();

private:
    tern::Rect _doneRect;
    tern::EventListenerTouchOneByOne* _touches = nullptr;
    tern::EventListenerKeyboard* _keys = nullptr;
};
