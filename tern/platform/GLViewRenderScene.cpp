// GLView::renderScene on its own, so that programs without scenes (tests of
// the view, the platform's smoke run) do not pull the scene graph in.
#include "tern/2d/Scene.h"
#include "tern/math/Mat4.h"
#include "tern/platform/GLView.h"

namespace tern {

void GLView::renderScene(Scene* scene, Renderer* renderer)
{
    if (scene) {
        scene->render(renderer, Mat4::IDENTITY, nullptr);
    }
}

} // namespace tern
