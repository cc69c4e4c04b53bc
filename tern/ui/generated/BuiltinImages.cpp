// Written by tools/uiimages/make_ui_images.py: the widget kit's built-in
// images as base64 PNG text.
#include "tern/ui/BuiltinImages.h"

namespace tern::ui::builtin {

// A const pointer at namespace scope has internal linkage unless an extern declaration comes
// first, so the header must stay included for other sources to link to these names.
const char* const kHalfCircleImage =
    "iVBORw0KGgoAAAANSUhEUgAAAAwAAAAGCAYAAAD37n+BAAAASklEQVR42o3OsQ2AMBQDUdOEIZgR1kwJu1BRPZqfEpST3Fgny0EqDQc67kqv"
    "rg1vyBtO35zlZCz/yYMLa7CbZ0/9nKUveJK0zPG8OOXkZVct6WYAAAAASUVORK5CYII=";

const char* const kBodyImage =
    "iVBORw0KGgoAAAANSUhEUgAAAAwAAAABCAYAAADq6085AAAAEElEQVR42mP8////fwYSAAC5qAP+Y6UZngAAAABJRU5ErkJggg==";

// Adjacent literals join into one string with nothing between them, so a comma or space added at a
// break would corrupt the text.
const char* const kCircleImage =
    "iVBORw0KGgoAAAANSUhEUgAAACAAAAAgCAQAAADZc7J/AAAAw0lEQVR42tWVwQ2DMAxFfzJBuoFHYAM6AptlhDBCRyATZAU2gA1+DxRVIFDB"
    "zqUvp0j2kxIl3444IKBDC8Hzsx8wIuOF+aCW+yVMPCNR9vXbbWDkLyLDmaBh4RUKmyNBw4lXmb4KTftGsZ698C5luYtFEKkhrgKhFlkESS1I"
    "hGPABD0Pjw4WOo/WJGg9xCQQR5oE8MD/CwZT/+AxmgSjRzYJcoWnPKNXt/eYq3xnc6BUiDRzqFaI9QqDpcJoUw1XZx3vbxjVufscM3WwAAAA"
    "AElFTkSuQmCC";

} // namespace tern::ui::builtin
