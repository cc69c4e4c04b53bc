// The axes a scroll view may move along (shared by the view and its bars).
#pragma once

#include <cstdint>

namespace tern::ui {

enum class ScrollDirection : int32_t { NONE = 0, VERTICAL = 1, HORIZONTAL = 2, BOTH = 3 };

} // namespace tern::ui
