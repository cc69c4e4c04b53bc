// Shared pieces of the widget tests: a running scene on a fresh Director with
// touches sent at window (GL) coordinates, and widgets of a given size.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/MenuTestSupport.h"
#include "tern/ui/Layout.h"
#include "tern/ui/Widget.h"

namespace tern::test {

// A widget of the size, anchored at its centre, at the position.
inline ui::Widget* makeWidget(const Size& size, const Vec2& position = Vec2::ZERO)
{
    ui::Widget* w = ui::Widget::create();
    w->setContentSize(size);
    w->setPosition(position);
    return w;
}

// A Layout of the size and type at the origin.
inline ui::Layout* makeLayout(const Size& size, ui::Layout::Type type = ui::Layout::Type::ABSOLUTE)
{
    ui::Layout* layout = ui::Layout::create();
    layout->setContentSize(size);
    layout->setLayoutType(type);
    return layout;
}

using WidgetSceneTest = MenuSceneTest;

} // namespace tern::test
