// Director: the GL view hand-over, GL defaults, window sizes, the projection
// and the model-view, projection and texture matrix stacks.
#include "tern/base/Configuration.h"
#include "tern/base/Director.h"
#include "tern/base/EventCustom.h"
#include "tern/base/EventDispatcher.h"
#include "tern/platform/GLView.h"
#include "tern/renderer/GLStateCache.h"
#include "tern/renderer/Renderer.h"

namespace tern {

// ---------------------------------------------------------------------------
// GL view and defaults

void Director::setOpenGLView(GLView* openGLView)
{
    // Null and the view already held are ignored, so passing null does not take the current view
    // away.
    if (openGLView == nullptr || openGLView == _openGLView) return;

    Configuration::getInstance()->gatherGPUInfo();

    openGLView->retain();
    safeRelease(_openGLView);
    _openGLView = openGLView;

    // The size has to be in place before setGLDefaultValues, because setProjection does nothing
    // while the width or height is 0.
    _winSizeInPoints = _openGLView->getDesignResolutionSize();
    _isStatusLabelUpdated = true;

    setGLDefaultValues();
    _renderer->initGLView();

    // dispatchEvent drops events while the dispatcher is disabled, so on such a hand-over the
    // projection event raised above reaches no listener.
    if (_eventDispatcher) _eventDispatcher->setEnabled(true);
}

void Director::setGLDefaultValues()
{
    // These factors expect colours already multiplied by their alpha: the source is added as it is
    // and the target is weakened by the source alpha.
    GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    _renderer->setDepthTest(false);
    // Setting the current kind again rebuilds its matrices for the present window size.
    setProjection(_projection);
}

void Director::setContentScaleFactor(float scaleFactor)
{
    if (scaleFactor == _contentScaleFactor) return;
    _contentScaleFactor = scaleFactor;
    // The labels' scale and spacing derive from the factor, so the next showStats rebuilds them.
    // The projection works in points and is left alone.
    _isStatusLabelUpdated = true;
}

// ---------------------------------------------------------------------------
// Sizes

Size Director::getWinSizeInPixels() const
{
    // For example, 480 x 320 points at factor 2 give 960 x 640 pixels.
    return Size(_winSizeInPoints.width * _contentScaleFactor, _winSizeInPoints.height * _contentScaleFactor);
}

Size Director::getVisibleSize() const { return _openGLView ? _openGLView->getVisibleSize() : Size::ZERO; }

Vec2 Director::getVisibleOrigin() const { return _openGLView ? _openGLView->getVisibleOrigin() : Vec2::ZERO; }

// The divisor is 2 x tan(30 degrees), from half the field of view: a height of 640 gives a
// distance of about 554.3.
float Director::getZEye() const { return _winSizeInPoints.height / 1.1547005f; }

// ---------------------------------------------------------------------------
// Projection

void Director::setProjection(Projection projection)
{
    Size size = _winSizeInPoints;
    // Without a size neither the matrices nor _projection change, so the requested kind is not
    // remembered either.
    if (size.width == 0 || size.height == 0) return;

    if (_openGLView) _openGLView->setViewPortInPoints(0, 0, size.width, size.height);

    switch (projection) {
    case Projection::_2D: {
        Mat4 orthoMatrix;
        // One unit is one point, with (0, 0) in the lower left corner.
        Mat4::createOrthographicOffCenter(0, size.width, 0, size.height, -1024, 1024, &orthoMatrix);
        loadMatrix(MatrixStackType::PROJECTION, orthoMatrix);
        loadIdentityMatrix(MatrixStackType::MODELVIEW);
        break;
    }
    case Projection::_3D: {
        float zeye = getZEye();
        Mat4 matrixPerspective, matrixLookup;
        // The far plane lies half a window height behind z = 0: for a height of 640 that is 554.3
        // + 320 = 874.3 from the eye.
        Mat4::createPerspective(60, size.width / size.height, 10, zeye + size.height / 2, &matrixPerspective);
        // The eye looks straight at the window centre, so the plane z = 0 fills the window just as
        // it does in 2D.
        Vec3 eye(size.width / 2, size.height / 2, zeye), center(size.width / 2, size.height / 2, 0.0f),
            up(0.0f, 1.0f, 0.0f);
        Mat4::createLookAt(eye, center, up, &matrixLookup);
        // The view transform is folded into the projection, which leaves the model-view stack to
        // start from identity.
        Mat4 proj3d = matrixPerspective * matrixLookup;
        loadMatrix(MatrixStackType::PROJECTION, proj3d);
        loadIdentityMatrix(MatrixStackType::MODELVIEW);
        break;
    }
    default:
        // CUSTOM: the matrices stay as they are.
        break;
    }

    _projection = projection;
    GL::setProjectionMatrixDirty();
    // Sent last, so that listeners already see the new matrices and the new kind.
    if (_eventDispatcher && _eventProjectionChanged) _eventDispatcher->dispatchEvent(_eventProjectionChanged);
}

// ---------------------------------------------------------------------------
// Matrix stacks

void Director::initMatrixStack()
{
    // Each stack must hold at least one entry, because the other methods use back() unchecked.
    // Projection stacks beyond the first are dropped.
    _modelViewMatrixStack.clear();
    _projectionMatrixStackList.clear();
    _textureMatrixStack.clear();

    _modelViewMatrixStack.push_back(Mat4::IDENTITY);
    _projectionMatrixStackList.emplace_back(1, Mat4::IDENTITY);
    _textureMatrixStack.push_back(Mat4::IDENTITY);
}

namespace {
// The stack a type names, or null for an unknown type.
std::vector<Mat4>* stackOf(Director::MatrixStackType type, std::vector<Mat4>& modelView,
                           std::vector<std::vector<Mat4>>& projections, std::vector<Mat4>& texture)
{
    switch (type) {
    case Director::MatrixStackType::MODELVIEW:
        return &modelView;
    case Director::MatrixStackType::PROJECTION:
        // The type-based methods reach only projection stack 0; the index-based ones below reach
        // the others.
        return projections.empty() ? nullptr : &projections[0];
    case Director::MatrixStackType::TEXTURE:
        return &texture;
    }
    return nullptr;
}
} // namespace

void Director::pushMatrix(MatrixStackType type)
{
    auto* stack = stackOf(type, _modelViewMatrixStack, _projectionMatrixStackList, _textureMatrixStack);
    // The copy of the top lets later multiplications build on the current transform, and popMatrix
    // brings the old one back.
    if (stack) stack->push_back(stack->back());
}

void Director::popMatrix(MatrixStackType type)
{
    auto* stack = stackOf(type, _modelViewMatrixStack, _projectionMatrixStackList, _textureMatrixStack);
    // The bottom entry stays: an unbalanced pop must not empty a stack.
    if (stack && stack->size() > 1) stack->pop_back();
}

void Director::loadIdentityMatrix(MatrixStackType type)
{
    auto* stack = stackOf(type, _modelViewMatrixStack, _projectionMatrixStackList, _textureMatrixStack);
    if (stack) stack->back() = Mat4::IDENTITY;
}

void Director::loadMatrix(MatrixStackType type, const Mat4& mat)
{
    auto* stack = stackOf(type, _modelViewMatrixStack, _projectionMatrixStackList, _textureMatrixStack);
    if (stack) stack->back() = mat;
}

void Director::multiplyMatrix(MatrixStackType type, const Mat4& mat)
{
    auto* stack = stackOf(type, _modelViewMatrixStack, _projectionMatrixStackList, _textureMatrixStack);
    // With mat on the right, a point goes through mat first and then through what the top already
    // held.
    if (stack) stack->back() = stack->back() * mat;
}

// The reference points into a stack's vector, so a later push or pop can invalidate it; copy the
// matrix to keep it.
const Mat4& Director::getMatrix(MatrixStackType type) const
{
    switch (type) {
    case MatrixStackType::PROJECTION:
        return _projectionMatrixStackList[0].back();
    case MatrixStackType::TEXTURE:
        return _textureMatrixStack.back();
    default:
        return _modelViewMatrixStack.back();
    }
}

void Director::pushProjectionMatrix(size_t index)
{
    if (index >= _projectionMatrixStackList.size()) return;
    auto& stack = _projectionMatrixStackList[index];
    stack.push_back(stack.back());
}

void Director::popProjectionMatrix(size_t index)
{
    if (index >= _projectionMatrixStackList.size()) return;
    auto& stack = _projectionMatrixStackList[index];
    if (stack.size() > 1) stack.pop_back();
}

void Director::loadProjectionIdentityMatrix(size_t index)
{
    if (index >= _projectionMatrixStackList.size()) return;
    _projectionMatrixStackList[index].back() = Mat4::IDENTITY;
}

void Director::loadProjectionMatrix(const Mat4& mat, size_t index)
{
    if (index >= _projectionMatrixStackList.size()) return;
    _projectionMatrixStackList[index].back() = mat;
}

const Mat4& Director::getProjectionMatrix(size_t index) const
{
    // Reading must return something, so an unknown index falls back to stack 0, while the
    // modifying methods ignore it.
    if (index >= _projectionMatrixStackList.size()) index = 0;
    return _projectionMatrixStackList[index].back();
}

// ---------------------------------------------------------------------------
// Coordinates

void Director::GLToClipTransform(Mat4* transformOut)
{
    if (transformOut == nullptr) return;
    Director* director = Director::getInstance();
    const Mat4& projection = director->getMatrix(MatrixStackType::PROJECTION);
    const Mat4& modelview = director->getMatrix(MatrixStackType::MODELVIEW);
    *transformOut = projection * modelview;
}

// Undoes the whole projection: the point becomes a clip-space position on the plane z = 0, which
// the inverse matrix takes back to world space.
Vec2 Director::convertToGL(const Vec2& uiPoint)
{
    Mat4 transform;
    GLToClipTransform(&transform);
    Mat4 transformInv = transform.getInversed();

    // The clip-space depth of the plane z = 0.
    float zClip = transform.m[14] / transform.m[15];

    // Without a view the window size stands in for the design size.
    Size glSize = _openGLView ? _openGLView->getDesignResolutionSize() : _winSizeInPoints;
    // Maps 0..size to -1..1 and flips y: in a 480 x 320 view, (0, 0) becomes (-1, 1) and (240,
    // 160) becomes (0, 0).
    Vec4 clipCoord(2.0f * uiPoint.x / glSize.width - 1.0f, 1.0f - 2.0f * uiPoint.y / glSize.height, zClip, 1);

    Vec4 glCoord;
    transformInv.transformVector(clipCoord, &glCoord);
    // A perspective inverse leaves w different from 1, so x and y must be divided by it.
    float factor = 1.0f / glCoord.w;
    return Vec2(glCoord.x * factor, glCoord.y * factor);
}

} // namespace tern
