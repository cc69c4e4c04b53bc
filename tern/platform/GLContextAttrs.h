// GLContextAttrs: what the GL surface is made with.
//
//     GLContextAttrs attrs{8, 8, 8, 8, 24, 8, 0};
//     GLView::setGLContextAttrs(attrs);   // before the view is created
//
// Seven ints: colour bits, depth bits, stencil bits and the multisampling
// count (0 for none).
#pragma once

namespace tern {

struct GLContextAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
    int multisamplingCount = 0;
};

} // namespace tern
