// Text benchmark, headless (no vsync):
//   reset     one 200-character TrueType label whose text is set anew every
//             frame (two texts of the same glyphs, alternating), laid out and
//             drawn through the Director
//   labels    100 TrueType labels of 20 characters, drawn every frame
//   glyphs    decoding and rendering the 95 printable ASCII glyphs at 48 px:
//             the compact caption face (its glyph programs through the "ftf"
//             module) against FreeType's own TrueType path on the same glyphs
//             (unhinted) and on the source face (hinted)
// Prints CPU milliseconds per frame (or per glyph pass) and heap allocations
// per steady frame; the goal for labels that keep their glyph set is none.
//
//   build/release/bench/tern_text_bench [--frames N] [--resources DIR]
#include <GLES2/gl2.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "tern/2d/Scene.h"
#include "tern/base/AutoreleasePool.h"
#include "tern/base/Director.h"
#include "tern/platform/linux/GLViewImpl.h"
#include "tern/text/FtfModule.h"
#include "tern/text/Label.h"

// --- Heap allocation counting ---

namespace {
std::atomic<long long> g_allocations{0};
}

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace tern;

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Measure {
    double msPerFrame = 0;
    double allocationsPerFrame = 0;
};

// Runs warm-up frames, then measures frames of step.
template <typename Step> Measure run(int frames, Step step)
{
    for (int i = 0; i < 20; ++i)
        step(i);
    const long long allocations = g_allocations.load();
    const double start = cpuSeconds();
    for (int i = 0; i < frames; ++i) {
        step(i);
        glFinish(); // the frame drawn to the end, as a window's swap waits for it
    }
    Measure m;
    m.msPerFrame = (cpuSeconds() - start) * 1000.0 / frames;
    m.allocationsPerFrame = static_cast<double>(g_allocations.load() - allocations) / frames;
    return m;
}

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

std::string text200(bool swapped)
{
    // Two texts of the same glyphs: words in another order.
    const std::string a = "Level 12 complete! Score 004210 - Time 01:23.45 - Coins 128 ";
    const std::string b = "Coins 128 - Time 01:23.45 - Score 004210 Level 12 complete! ";
    std::string out;
    while (out.size() < 200)
        out += swapped ? b : a;
    return out.substr(0, 200);
}

Measure benchReset(Director* director, int frames)
{
    Scene* scene = Scene::create();
    Label* label = Label::createWithTTF(text200(false), kDejaVu, 14, Size(780, 0));
    label->setPosition(400, 300);
    scene->addChild(label);
    director->replaceScene(scene);
    const std::string texts[2] = {text200(false), text200(true)};
    return run(frames, [&](int i) {
        label->setString(texts[i & 1]);
        director->mainLoop(1 / 60.0f);
    });
}

Measure benchLabels(Director* director, int frames)
{
    Scene* scene = Scene::create();
    for (int i = 0; i < 100; ++i) {
        Label* label = Label::createWithTTF("Label number " + std::to_string(1000000 + i), kDejaVu, 12);
        label->setPosition(60.0f + static_cast<float>(i % 5) * 150.0f, 20.0f + static_cast<float>(i / 5) * 28.0f);
        scene->addChild(label);
    }
    director->replaceScene(scene);
    return run(frames, [&](int) { director->mainLoop(1 / 60.0f); });
}

// CPU milliseconds to load and render the 95 printable ASCII glyphs at 48 px.
double glyphPass(const std::string& path, int passes, FT_Int32 flags)
{
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    ftf::registerModule(library);
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0 || ftf::attachFace(face) != 0) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        FT_Done_FreeType(library);
        return -1;
    }
    FT_Set_Pixel_Sizes(face, 0, 48);
    const double start = cpuSeconds();
    long long pixels = 0;
    for (int p = 0; p < passes; ++p) {
        for (char32_t c = 0x20; c < 0x7F; ++c) {
            if (ftf::loadChar(face, c, flags) == 0) pixels += face->glyph->bitmap.rows;
        }
    }
    const double ms = (cpuSeconds() - start) * 1000.0 / passes;
    if (pixels == 0) std::fprintf(stderr, "%s rendered nothing\n", path.c_str());
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    int frames = 300;
    std::string resources = "resources";
    std::string testData = "tests/data";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--frames") == 0)
            frames = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--resources") == 0)
            resources = argv[i + 1];
        else if (std::strcmp(argv[i], "--test-data") == 0)
            testData = argv[i + 1];
    }

    GLViewImpl* view = GLViewImpl::createHeadless("text bench", 800, 600);
    if (!view) {
        std::fprintf(stderr, "no headless view\n");
        return 1;
    }
    Director* director = Director::getInstance();
    director->setOpenGLView(view);
    director->setProjection(Director::Projection::_2D);
    director->runWithScene(Scene::create());
    director->mainLoop(0.0f);

    const Measure reset = benchReset(director, frames);
    std::printf("reset   200-char label re-set every frame: %.3f ms CPU/frame, %.1f allocations/frame\n",
                reset.msPerFrame, reset.allocationsPerFrame);
    const Measure labels = benchLabels(director, frames);
    std::printf("labels  100 labels drawn:                  %.3f ms CPU/frame, %.1f allocations/frame\n",
                labels.msPerFrame, labels.allocationsPerFrame);

    const FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT;
    const int passes = 200;
    const double compact = glyphPass(resources + "/fonts/Rizor.ttf", passes, flags);
    const double plain = glyphPass(testData + "/text/rizor-plain.ttf", passes, flags);
    const double source = glyphPass(kDejaVu, passes, flags);
    std::printf("glyphs  95 ASCII at 48 px: compact %.3f ms, TrueType same glyphs %.3f ms (ratio %.2f), "
                "source face %.3f ms (ratio %.2f)\n",
                compact, plain, compact / plain, source, compact / source);

    director->end();
    director->mainLoop(0.0f);
    return 0;
}
