// Sprite benchmark: N sprites of 26x37 pixels (and the same scaled to 0.1) from
// one texture, each moving at its own constant velocity and bouncing off the
// edges of an 800x600 view, drawn headless (no vsync; every frame finished
// before the next). Runs:
//   engine    the sprites as children of the scene, drawn through the Director
//             and the renderer's automatic batching
//   batched   the same sprites under one SpriteBatchNode (one atlas)
//   baseline  the same quads from hand-written GLES2: one streamed vertex
//             buffer, one draw call per frame
// The runs of a case take turns in ten short slices (the first of each warms
// up for a second), so that all see the same drift of a shared machine's
// speed; `--seconds` is each run's measured time in all. Prints one line per
// run (name, N, frames, fps, ms per frame), its main-thread and whole-process
// CPU time (helper and rasteriser threads included), an engine run's draw
// calls and heap allocations per steady frame, and the engine/baseline
// frame-time and process-CPU ratios.
//
//   build/release/bench/tern_sprite_bench [--seconds S] [--window] [--glx|--egl] [--allocator on|off]
//                                         [--scale F] [--only engine|batched|baseline] [N ...]
//   build/release/bench/tern_sprite_bench --memory [--no-frames] [--scale F] [--only KIND] [N ...]
//
// --memory measures resident memory per sprite instead: for each kind and N a
// fresh process of this program shows a few sprites for a while, then N more
// and nothing else, and reports how much its resident set grew, divided by N.
// With --no-frames the sprites are made and moved but no frame is drawn: what
// the scene holds without what drawing it adds.
//
// --window draws in a real SDL window (vsync off) made the way the program
// makes its own, so it needs a display:
//   xvfb-run -a -s "-screen 0 1024x768x24" build/release/bench/tern_sprite_bench --window 1 1000 20000
// --glx and --egl choose how SDL makes the ES context (the program lets SDL
// take GLX where it offers ES profiles). --allocator on applies the glibc
// settings below before the view exists; by default they are on headless and
// off in a window, where the program's own start-up decides (the view applies
// the same settings itself when the renderer is a software one). --scale
// measures one scale only and --only one kind of run (for a profiler).
#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <sys/wait.h>
#include <unistd.h>
#include <random>
#include <string>
#include <vector>

#include "tern/2d/Scene.h"
#include "tern/2d/Sprite.h"
#include "tern/2d/SpriteBatchNode.h"
#include "tern/base/AutoreleasePool.h"
#include "tern/base/Director.h"
#include "tern/base/NodeHeap.h"
#include "tern/platform/linux/GLViewImpl.h"
#include "tern/renderer/GLStateCache.h"
#include "tern/renderer/Image.h"
#include "tern/renderer/Renderer.h"
#include "tern/renderer/Texture2D.h"
#include "tern/renderer/VertexTypes.h"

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

constexpr int kViewWidth = 800;
constexpr int kViewHeight = 600;
constexpr int kSpriteWidth = 26;
constexpr int kSpriteHeight = 37;
constexpr int kTextureSize = 64;

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Resident bytes of this process now.
long long residentBytes()
{
    long long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lld %lld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

double wallSeconds()
{
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

// The moving sprites' state, shared by both renderers.
struct Swarm {
    std::vector<float> x, y, vx, vy;
    float halfW = 0.0f, halfH = 0.0f;

    void reset(int n, float scale)
    {
        std::mt19937 rng(1234);
        std::uniform_real_distribution<float> px(0.0f, kViewWidth), py(0.0f, kViewHeight), v(-200.0f, 200.0f);
        x.resize(n), y.resize(n), vx.resize(n), vy.resize(n);
        for (int i = 0; i < n; ++i) {
            x[i] = px(rng), y[i] = py(rng), vx[i] = v(rng), vy[i] = v(rng);
        }
        halfW = kSpriteWidth * scale / 2, halfH = kSpriteHeight * scale / 2;
    }

    void step(float dt)
    {
        const size_t n = x.size();
        for (size_t i = 0; i < n; ++i) {
            x[i] += vx[i] * dt;
            y[i] += vy[i] * dt;
            if (x[i] < halfW) x[i] = halfW, vx[i] = -vx[i];
            if (x[i] > kViewWidth - halfW) x[i] = kViewWidth - halfW, vx[i] = -vx[i];
            if (y[i] < halfH) y[i] = halfH, vy[i] = -vy[i];
            if (y[i] > kViewHeight - halfH) y[i] = kViewHeight - halfH, vy[i] = -vy[i];
        }
    }
};

// A 64x64 texture holding a 26x37 opaque picture at its origin (premultiplied).
Texture2D* makeSpriteTexture()
{
    std::vector<unsigned char> pixels(kTextureSize * kTextureSize * 4, 0);
    for (int y = 0; y < kSpriteHeight; ++y)
        for (int x = 0; x < kSpriteWidth; ++x) {
            unsigned char* p = &pixels[(y * kTextureSize + x) * 4];
            p[0] = static_cast<unsigned char>(40 + x * 8), p[1] = static_cast<unsigned char>(60 + y * 5);
            p[2] = 200, p[3] = 255;
        }
    auto* image = new Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), kTextureSize, kTextureSize, 8, true);
    auto* texture = new Texture2D();
    texture->initWithImage(image, Texture2D::PixelFormat::RGBA8888);
    image->release();
    return texture;
}

struct RunResult {
    int frames = 0;
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    double processCpuSeconds = 0.0;
    long long allocations = 0;
    double drawCalls = 0.0;
    double fps() const { return frames / seconds; }
    double msPerFrame() const { return seconds * 1000.0 / frames; }
};

// Headless, a swap only queues the frame: each frame is finished (drawn to
// the end) before the next, as a window's swap does.
bool g_finishFrames = false;

// Runs frame() for `warmUp` seconds, then for `seconds`, and adds the latter to `total`.
template <typename Frame, typename Calls>
void measure(RunResult& total, double seconds, double warmUp, Frame&& frame, Calls&& drawCalls)
{
    const auto finishedFrame = [&] {
        frame();
        if (g_finishFrames) glFinish();
    };
    const double warmEnd = wallSeconds() + warmUp;
    while (wallSeconds() < warmEnd)
        finishedFrame();
    const long long alloc0 = g_allocations.load();
    const double cpu0 = threadCpuSeconds();
    const double processCpu0 = processCpuSeconds();
    const double t0 = wallSeconds();
    double calls = 0.0;
    int frames = 0;
    while (wallSeconds() - t0 < seconds) {
        finishedFrame();
        calls += drawCalls();
        ++frames;
    }
    total.seconds += wallSeconds() - t0;
    total.cpuSeconds += threadCpuSeconds() - cpu0;
    total.processCpuSeconds += processCpuSeconds() - processCpu0;
    total.allocations += g_allocations.load() - alloc0;
    total.drawCalls = (total.drawCalls * total.frames + calls) / (total.frames + frames);
    total.frames += frames;
}

// --- Hand-written GLES2 baseline ---

const char* kVertexShader = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_projection;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_projection * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
})";

const char* kFragmentShader = R"(
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
})";

GLuint compile(GLenum type, const char* source)
{
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

class Baseline {
public:
    explicit Baseline(GLuint texture) : _texture(texture)
    {
        _program = glCreateProgram();
        glAttachShader(_program, compile(GL_VERTEX_SHADER, kVertexShader));
        glAttachShader(_program, compile(GL_FRAGMENT_SHADER, kFragmentShader));
        glBindAttribLocation(_program, 0, "a_position");
        glBindAttribLocation(_program, 1, "a_color");
        glBindAttribLocation(_program, 2, "a_texCoord");
        glLinkProgram(_program);
        _projectionLocation = glGetUniformLocation(_program, "u_projection");
        _textureLocation = glGetUniformLocation(_program, "u_texture");
        glGenBuffers(1, &_vbo);
        glGenBuffers(1, &_ibo);
        const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        _uintIndices = extensions && std::strstr(extensions, "GL_OES_element_index_uint");
    }

    void frame(const Swarm& swarm, float scale, GLViewImpl* view)
    {
        const size_t n = swarm.x.size();
        const size_t perQuad = _uintIndices ? 4 : 6;
        _verts.resize(n * perQuad);
        const float w = kSpriteWidth * scale / 2, h = kSpriteHeight * scale / 2;
        const float u1 = float(kSpriteWidth) / kTextureSize, v1 = float(kSpriteHeight) / kTextureSize;
        const Color4B white(255, 255, 255, 255);
        for (size_t i = 0; i < n; ++i) {
            const float x0 = swarm.x[i] - w, x1 = swarm.x[i] + w, y0 = swarm.y[i] - h, y1 = swarm.y[i] + h;
            V3F_C4B_T2F* v = &_verts[i * perQuad];
            v[0] = {Vec3(x0, y1, 0), white, Tex2F(0, 0)};
            v[1] = {Vec3(x0, y0, 0), white, Tex2F(0, v1)};
            v[2] = {Vec3(x1, y1, 0), white, Tex2F(u1, 0)};
            v[3] = {Vec3(x1, y0, 0), white, Tex2F(u1, v1)};
            if (!_uintIndices) {
                v[4] = v[2];
                v[5] = v[1];
            }
        }
        glViewport(0, 0, kViewWidth, kViewHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(_program);
        const float proj[16] = {2.0f / kViewWidth, 0, 0, 0, 0, 2.0f / kViewHeight, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
        glUniformMatrix4fv(_projectionLocation, 1, GL_FALSE, proj);
        glUniform1i(_textureLocation, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, _texture);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindBuffer(GL_ARRAY_BUFFER, _vbo);
        const auto bytes = static_cast<GLsizeiptr>(_verts.size() * sizeof(V3F_C4B_T2F));
        glBufferData(GL_ARRAY_BUFFER, bytes, _verts.data(), GL_STREAM_DRAW);
        const GLsizei stride = sizeof(V3F_C4B_T2F);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(12));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(16));
        if (_uintIndices) {
            ensureIndices(n);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * 6), GL_UNSIGNED_INT, nullptr);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        } else {
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(_verts.size()));
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        view->swapBuffers();
    }

    // Whether quads are drawn indexed (32-bit indices) rather than as six vertices each.
    bool indexed() const { return _uintIndices; }

private:
    void ensureIndices(size_t quads)
    {
        if (quads <= _indexedQuads) return;
        std::vector<GLuint> indices(quads * 6);
        for (size_t i = 0; i < quads; ++i) {
            const auto b = static_cast<GLuint>(i * 4);
            const GLuint q[6] = {b, b + 1, b + 2, b + 3, b + 2, b + 1};
            std::copy(q, q + 6, &indices[i * 6]);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                     GL_STATIC_DRAW);
        _indexedQuads = quads;
    }

    GLuint _texture;
    GLuint _program = 0;
    GLuint _vbo = 0;
    GLuint _ibo = 0;
    GLint _projectionLocation = -1;
    GLint _textureLocation = -1;
    bool _uintIndices = false;
    size_t _indexedQuads = 0;
    std::vector<V3F_C4B_T2F> _verts;
};

void printRun(const char* name, int n, float scale, const RunResult& r)
{
    std::printf("%-9s scale=%-4.1f N=%-6d frames=%-6d fps=%8.1f ms/frame=%7.3f\n", name, scale, n, r.frames, r.fps(),
                r.msPerFrame());
}

// A scene of n sprites at the swarm's positions, straight under it or under `batch`.
Scene* makeScene(Texture2D* texture, const Swarm& swarm, float scale, Node* batch, std::vector<Sprite*>& sprites)
{
    Scene* scene = Scene::create();
    Node* parent = scene;
    if (batch) {
        scene->addChild(batch);
        parent = batch;
    }
    sprites.resize(swarm.x.size());
    for (size_t i = 0; i < sprites.size(); ++i) {
        Sprite* s = Sprite::createWithTexture(texture, Rect(0, 0, kSpriteWidth, kSpriteHeight));
        s->setScale(scale);
        s->setPosition(swarm.x[i], swarm.y[i]);
        parent->addChild(s);
        sprites[i] = s;
    }
    return scene;
}

void showScene(Director* director, Scene* scene)
{
    if (director->getRunningScene() == scene) return;
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
}

// Runs one frame of an engine scene or of the baseline, finished.
struct Shower {
    Director* director;
    Renderer* renderer;
    Baseline* baseline;
    GLViewImpl* view;
    float scale;
};

// In a process of its own: how much the resident set grows from showing a
// few sprites of one kind (engine, batched, baseline) to showing n more, per
// sprite. The few come first so that what the GL driver sets up once, at its
// first draws, is not counted; each state is shown for a while, so that
// buffers that grow to a frame's needs have grown.
double probeMemory(const std::string& kind, int n, const Shower& show, Texture2D* texture, bool frames)
{
    constexpr int kFrames = 60;
    constexpr int kFirstSprites = 64;
    const float dt = 1.0f / 60.0f;
    const bool engine = kind != "baseline";
    Swarm swarm;
    std::vector<Sprite*> sprites;
    // What of the resident set is nodes; the rest is the general heap (the
    // GL driver's, the renderer's staged vertices, this program's arrays)
    // and the driver's own mappings.
    struct Footprint {
        long long resident, nodes;
    };
    const auto footprint = [] {
        const NodeHeap::Stats nodes = NodeHeap::stats();
        return Footprint{residentBytes(), static_cast<long long>(nodes.bytesMapped - nodes.bytesFree)};
    };
    const auto showFor = [&](int count) {
        swarm.reset(count, show.scale);
        if (engine) {
            Node* batch = kind == "batched" ? SpriteBatchNode::create(texture, count) : nullptr;
            Scene* scene = makeScene(texture, swarm, show.scale, batch, sprites);
            // Kept: the first scene's sprites stay alive under the second.
            scene->retain();
            showScene(show.director, scene);
        }
        for (int i = 0; i < kFrames; ++i) {
            swarm.step(dt);
            if (engine) {
                for (size_t k = 0; k < sprites.size(); ++k)
                    sprites[k]->setPosition(swarm.x[k], swarm.y[k]);
                if (frames) show.director->mainLoop(dt);
            } else if (frames) {
                show.baseline->frame(swarm, show.scale, show.view);
            }
            glFinish();
        }
        return footprint();
    };
    const Footprint before = showFor(kFirstSprites);
    const Footprint after = showFor(kFirstSprites + n);
    const auto perSprite = [n](long long a, long long b) { return static_cast<double>(a - b) / n; };
    std::printf("nodes %.0f B, the rest %.0f B\n", perSprite(after.nodes, before.nodes),
                perSprite(after.resident - after.nodes, before.resident - before.nodes));
    return perSprite(after.resident, before.resident);
}

// Runs a probe of each kind and count, each in a fresh process of this
// program, and prints bytes per sprite.
int measureMemory(const char* self, const std::vector<int>& counts, float scale, const std::string& only, bool frames)
{
    std::printf("resident memory per sprite (growth from a few sprites shown to N more%s), scale %.1f:\n",
                frames ? "" : ", no frame drawn", scale);
    for (int n : counts) {
        std::printf("  N=%-6d", n);
        for (const char* kind : {"engine", "batched", "baseline"}) {
            if (!only.empty() && only != kind) continue;
            const std::string command = std::string(self) + " --probe " + kind + " " + std::to_string(n) + " --scale " +
                std::to_string(scale) + (frames ? "" : " --no-frames");
            double bytes = -1.0;
            std::string parts;
            if (FILE* pipe = popen(command.c_str(), "r")) {
                char line[256];
                while (std::fgets(line, sizeof line, pipe)) {
                    std::sscanf(line, "bytes per sprite: %lf", &bytes);
                    if (std::strncmp(line, "nodes ", 6) == 0) parts.assign(line, std::strcspn(line, "\n"));
                }
                pclose(pipe);
            }
            std::printf("  %s %.0f B (%s)", kind, bytes, parts.c_str());
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = 3.0;
    std::vector<int> counts;
    bool window = false;
    bool glx = false;
    int allocator = -1; // -1: the mode's default
    float onlyScale = 0.0f;
    std::string only;
    bool memory = false;
    bool frames = true;
    std::string probe;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--memory") == 0)
            memory = true;
        else if (std::strcmp(argv[i], "--no-frames") == 0)
            frames = false;
        else if (std::strcmp(argv[i], "--probe") == 0 && i + 1 < argc)
            probe = argv[++i];
        else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--window") == 0)
            window = true;
        else if (std::strcmp(argv[i], "--glx") == 0)
            glx = true;
        else if (std::strcmp(argv[i], "--egl") == 0)
            setenv("SDL_OPENGL_ES_DRIVER", "1", 1);
        else if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc)
            onlyScale = static_cast<float>(std::atof(argv[++i]));
        else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc)
            only = argv[++i];
        else if (std::strcmp(argv[i], "--allocator") == 0 && i + 1 < argc)
            allocator = std::strcmp(argv[++i], "on") == 0 ? 1 : 0;
        else
            counts.push_back(std::atoi(argv[i]));
    }
    if (allocator < 0) allocator = window ? 0 : 1;
    if (counts.empty()) counts = {1000, 5000, 20000};
    if (memory) {
        char self[4096] = {};
        if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return 1;
        for (float scale : onlyScale > 0.0f ? std::vector<float>{onlyScale} : std::vector<float>{1.0f, 0.1f})
            measureMemory(self, counts, scale, only, frames);
        return 0;
    }
    std::vector<float> scales = window ? std::vector<float>{0.1f} : std::vector<float>{1.0f, 0.1f};
    if (onlyScale > 0.0f) scales = {onlyScale};
    const auto runs = [&](const char* kind) { return only.empty() || only == kind; };
    const float dt = 1.0f / 60.0f;

    // The software rasteriser allocates and frees large blocks in every draw.
    // With glibc's default trimming those pages go back to the system and fault
    // in again, which made whole runs (mostly the baseline's) about three times
    // slower at random. Every renderer here runs with these settings.
    if (allocator) {
        mallopt(M_MMAP_THRESHOLD, 64 << 20);
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
    }
    if (glx) setenv("SDL_OPENGL_ES_DRIVER", "0", 1);

    GLViewImpl* view = window ? GLViewImpl::createWithRect("sprite bench", Rect(0, 0, kViewWidth, kViewHeight))
                              : GLViewImpl::createHeadless("sprite bench", kViewWidth, kViewHeight);
    if (!view || (window && view->isHeadless())) {
        std::printf("no OpenGL ES 2.0 %s\n", window ? "window (run under xvfb-run)" : "context");
        return 1;
    }
    view->retain();
    g_finishFrames = !window;
    if (window) view->setVsync(false);
    if (!probe.empty()) {
        Director* director = Director::getInstance();
        director->setOpenGLView(view);
        view->setDesignResolutionSize(kViewWidth, kViewHeight, ResolutionPolicy::EXACT_FIT);
        director->setProjection(Director::Projection::_2D);
        Texture2D* texture = makeSpriteTexture();
        Baseline baseline(texture->getName());
        const float scale = onlyScale > 0.0f ? onlyScale : 1.0f;
        const Shower show{director, director->getRenderer(), &baseline, view, scale};
        std::printf("bytes per sprite: %.1f\n", probeMemory(probe, counts.front(), show, texture, frames));
        std::fflush(stdout);
        // Straight out: tearing the scene down measures nothing.
        _exit(0);
    }
    std::printf("mode: %s, %s, allocator settings %s\n", window ? "window" : "headless",
                !window                                        ? "EGL surfaceless"
                    : eglGetCurrentContext() != EGL_NO_CONTEXT ? "EGL"
                                                               : "GLX",
                allocator ? "on" : "off");
    Director* director = Director::getInstance();
    director->setOpenGLView(view);
    view->setDesignResolutionSize(kViewWidth, kViewHeight, ResolutionPolicy::EXACT_FIT);
    director->setProjection(Director::Projection::_2D);
    Texture2D* texture = makeSpriteTexture();
    std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    Baseline baseline(texture->getName());
    std::printf("baseline draws %s\n", baseline.indexed() ? "indexed quads (32-bit indices)" : "six vertices per quad");
    Renderer* renderer = director->getRenderer();

    struct Case {
        int n;
        float scale;
        RunResult baseline, engine, batched;
    };
    std::vector<Case> results;
    // The machine's speed drifts by tens of percent from one second to the
    // next (shared hosts), more than the differences measured here. So the
    // kinds take turns in short slices, and each kind's figure is the sum of
    // its slices: every kind sees the same spread of machine speeds.
    constexpr int kSlices = 10;
    constexpr double kFirstWarmUp = 1.0;   // the first slice of a kind
    constexpr double kSwitchWarmUp = 0.05; // every later one: the scene change and caches
    for (int n : counts)
        for (float scale : scales) {
            Swarm swarm;
            swarm.reset(n, scale);
            // Two scenes over one swarm: sprites straight under the scene, and
            // the same under one batch node.
            std::vector<Sprite*> loose, batched;
            Scene* looseScene = makeScene(texture, swarm, scale, nullptr, loose);
            auto* batch = SpriteBatchNode::create(texture, n);
            Scene* batchScene = makeScene(texture, swarm, scale, batch, batched);
            looseScene->retain();
            batchScene->retain();

            const double slice = seconds / kSlices;
            const auto engineSlice = [&](RunResult& total, Scene* scene, std::vector<Sprite*>& sprites, double warmUp) {
                showScene(director, scene);
                measure(
                    total, slice, warmUp,
                    [&] {
                        swarm.step(dt);
                        for (size_t i = 0; i < sprites.size(); ++i)
                            sprites[i]->setPosition(swarm.x[i], swarm.y[i]);
                        renderer->clearDrawStats();
                        director->mainLoop(dt);
                    },
                    [&] { return static_cast<double>(renderer->getDrawnBatches()); });
            };

            Case c{n, scale, {}, {}, {}};
            for (int round = 0; round < kSlices; ++round) {
                const double warmUp = round == 0 ? kFirstWarmUp : kSwitchWarmUp;
                if (runs("engine")) engineSlice(c.engine, looseScene, loose, warmUp);
                if (runs("batched")) engineSlice(c.batched, batchScene, batched, warmUp);
                if (runs("baseline")) {
                    measure(
                        c.baseline, slice, warmUp,
                        [&] {
                            swarm.step(dt);
                            baseline.frame(swarm, scale, view);
                        },
                        [] { return 1.0; });
                    // The baseline's raw GL calls bypassed the engine's state cache.
                    GL::invalidateStateCache();
                    director->setProjection(Director::Projection::_2D);
                }
            }
            const auto report = [&](const char* name, const RunResult& r, bool engine) {
                if (r.frames == 0) return;
                printRun(name, n, scale, r);
                std::printf("          cpu ms/frame: main thread %.3f, whole process %.3f",
                            r.cpuSeconds * 1000.0 / r.frames, r.processCpuSeconds * 1000.0 / r.frames);
                if (engine)
                    std::printf("  draw calls/frame=%.2f  heap allocations/frame=%.2f", r.drawCalls,
                                static_cast<double>(r.allocations) / r.frames);
                std::printf("\n");
            };
            report("engine", c.engine, true);
            report("batched", c.batched, true);
            report("baseline", c.baseline, false);
            results.push_back(c);
            looseScene->release();
            batchScene->release();
        }

    std::printf(
        "\n%d interleaved slices of each: frame time / baseline's (ms per frame; main-thread cpu ms per frame):\n",
        kSlices);
    for (const auto& c : results) {
        const auto cpu = [](const RunResult& r) { return r.cpuSeconds * 1000.0 / r.frames; };
        std::printf(
            "  N=%-6d scale=%-4.1f engine %.2fx (%.3f; %.3f)  batched %.2fx (%.3f; %.3f)  baseline (%.3f; %.3f)\n", c.n,
            c.scale, c.engine.msPerFrame() / c.baseline.msPerFrame(), c.engine.msPerFrame(), cpu(c.engine),
            c.batched.msPerFrame() / c.baseline.msPerFrame(), c.batched.msPerFrame(), cpu(c.batched),
            c.baseline.msPerFrame(), cpu(c.baseline));
    }
    std::printf("\nwhole-process cpu per frame / baseline's (ms per frame):\n");
    for (const auto& c : results) {
        const auto cpu = [](const RunResult& r) { return r.processCpuSeconds * 1000.0 / r.frames; };
        std::printf("  N=%-6d scale=%-4.1f engine %.2fx (%.3f)  batched %.2fx (%.3f)  baseline (%.3f)\n", c.n, c.scale,
                    cpu(c.engine) / cpu(c.baseline), cpu(c.engine), cpu(c.batched) / cpu(c.baseline), cpu(c.batched),
                    cpu(c.baseline));
    }

    texture->release();
    director->end();
    director->mainLoop(0.0f);
    view->release();
    return 0;
}
