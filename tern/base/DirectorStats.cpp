// The Director's statistics overlay: frame rate, draw calls and vertices in
// the lower left corner, drawn with LabelAtlas labels from a glyph strip built
// into the program.
#include <cstdio>

#include "tern/base/Director.h"
#include "tern/base/DirectorStatsImage.h"
#include "tern/base/FileUtils.h"
#include "tern/renderer/Image.h"
#include "tern/renderer/Renderer.h"
#include "tern/renderer/Texture2D.h"
#include "tern/renderer/TextureCache.h"
#include "tern/text/LabelAtlas.h"

namespace tern {

namespace {

const char* const kStatsTextureKey = "/tn_fps_images";

// The counts last shown (the labels change only when they do).
unsigned long gShownBatches = 0;
// These must match the label texts: a count equal to the stored one is not written again.
unsigned long gShownVertices = 0;

LabelAtlas* asLabel(Ref* ref) { return static_cast<LabelAtlas*>(ref); }

} // namespace

// Frames and time are counted even while the overlay is hidden, so the first rate shown after
// switching it on averages over the hidden time too.
void Director::showStats()
{
    if (_isStatusLabelUpdated) {
        createStatsLabel();
        _isStatusLabelUpdated = false;
    }

    ++_frames;
    _accumDt += _deltaTime;

    if (!_displayStats || !_FPSLabel || !_drawnBatchesLabel || !_drawnVerticesLabel) return;

    char buffer[30];
    if (_accumDt > 0.5f) {
        // The rate is the mean since the last refresh: 31 frames in 0.516 s show as 60.1.
        std::snprintf(buffer, sizeof(buffer), "%.1f / %.3f", _frames / _accumDt, _secondsPerFrame);
        asLabel(_FPSLabel)->setString(buffer);
        _accumDt = 0.0f;
        _frames = 0;
    }

    const auto batches = static_cast<unsigned long>(_renderer->getDrawnBatches());
    if (batches != gShownBatches) {
        std::snprintf(buffer, sizeof(buffer), "GL calls:%6lu", batches);
        asLabel(_drawnBatchesLabel)->setString(buffer);
        gShownBatches = batches;
    }
    const auto vertices = static_cast<unsigned long>(_renderer->getDrawnVertices());
    if (vertices != gShownVertices) {
        std::snprintf(buffer, sizeof(buffer), "GL verts:%6lu", vertices);
        asLabel(_drawnVerticesLabel)->setString(buffer);
        gShownVertices = vertices;
    }

    asLabel(_drawnVerticesLabel)->visit(_renderer, Mat4::IDENTITY, 0);
    asLabel(_drawnBatchesLabel)->visit(_renderer, Mat4::IDENTITY, 0);
    asLabel(_FPSLabel)->visit(_renderer, Mat4::IDENTITY, 0);
}

void Director::createStatsLabel()
{
    std::string fpsText = "00.0";
    std::string batchesText = "000";
    std::string verticesText = "00000";

    // A rebuild carries the old texts over, which keeps them in step with the stored counts.
    if (_FPSLabel && _drawnBatchesLabel && _drawnVerticesLabel) {
        fpsText = asLabel(_FPSLabel)->getString();
        batchesText = asLabel(_drawnBatchesLabel)->getString();
        verticesText = asLabel(_drawnVerticesLabel)->getString();
    } else {
        // Labels made anew show no count yet: the next counts must replace "000".
        gShownBatches = 0;
        gShownVertices = 0;
    }
    if (_FPSLabel || _drawnBatchesLabel || _drawnVerticesLabel) {
        safeReleaseNull(_FPSLabel);
        safeReleaseNull(_drawnBatchesLabel);
        safeReleaseNull(_drawnVerticesLabel);
        if (_textureCache) _textureCache->removeTextureForKey(kStatsTextureKey);
        FileUtils::getInstance()->purgeCachedEntries();
    }

    const Texture2D::PixelFormat savedFormat = Texture2D::getDefaultAlphaPixelFormat();
    // The default format is global state, so each way out below puts the saved one back. RGBA4444
    // takes 16 bits per pixel instead of 32.
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);

    auto* image = new (std::nothrow) Image();
    if (!image || !image->initWithImageData(kStatsImagePNG, kStatsImagePNGSize)) {
        delete image;
        Texture2D::setDefaultAlphaPixelFormat(savedFormat);
        // The labels stay null, so showStats draws nothing. It clears the stale flag all the same,
        // so the next attempt waits until the flag is set again.
        return;
    }
    Texture2D* texture = _textureCache ? _textureCache->addImage(image, kStatsTextureKey) : nullptr;
    image->release();
    if (!texture) {
        Texture2D::setDefaultAlphaPixelFormat(savedFormat);
        return;
    }

    const float scale = 1.0f / _contentScaleFactor;
    auto makeLabel = [&](const std::string& text) -> Ref* {
        LabelAtlas* label = LabelAtlas::create();
        // The Director keeps plain pointers, so it takes a count of its own, which safeReleaseNull
        // gives back on a rebuild.
        label->retain();
        label->setIgnoreContentScaleFactor(true);
        label->initWithString(text, texture, 12, 32, '.');
        // The scale cancels the content scale factor: at factor 2 the labels are drawn at 0.5.
        label->setScale(scale);
        return label;
    };
    _FPSLabel = makeLabel(fpsText);
    _drawnBatchesLabel = makeLabel(batchesText);
    _drawnVerticesLabel = makeLabel(verticesText);

    Texture2D::setDefaultAlphaPixelFormat(savedFormat);

    // Rows are 22 pixels apart, cut to whole points: 22 at factor 1, 14 at 1.5, 11 at 2. From the
    // bottom up they show rate, draw calls and vertices.
    const float spacing = static_cast<float>(static_cast<int>(22.0f / _contentScaleFactor));
    const Vec2 origin = getVisibleOrigin();
    asLabel(_drawnVerticesLabel)->setPosition(Vec2(0, spacing * 2) + origin);
    asLabel(_drawnBatchesLabel)->setPosition(Vec2(0, spacing) + origin);
    asLabel(_FPSLabel)->setPosition(origin);
}

} // namespace tern
