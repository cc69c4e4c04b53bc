// EventFocus: keyboard focus moving from one widget to another.
//
//     EventFocus event(losing, gaining);   // either may be null
//     dispatcher->dispatchEvent(&event);   // reaches "__tn_focus_event" listeners
#pragma once

#include "tern/base/Event.h"

namespace tern {

namespace ui {
class Widget;
}

class EventFocus : public Event {
public:
    // The widget losing focus first, then the one gaining it (not owned).
    EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus)
        : Event(Type::FOCUS), _widgetGetFocus(widgetGetFocus), _widgetLoseFocus(widgetLoseFocus)
    {}

    // The widget gaining focus, or null.
    ui::Widget* getWidgetGetFocus() const { return _widgetGetFocus; }
    // The widget losing focus, or null.
    ui::Widget* getWidgetLoseFocus() const { return _widgetLoseFocus; }

private:
    ui::Widget* _widgetGetFocus;
    ui::Widget* _widgetLoseFocus;
};

} // namespace tern
