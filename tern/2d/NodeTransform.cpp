// Node: transform properties, the three cached matrices (local, inverse,
// model-view), visiting in drawing order, space conversion and the cascading
// of colour and opacity.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "tern/2d/Camera.h"
#include "tern/2d/Node.h"
#include "tern/2d/SpriteRun.h"
#include "tern/math/Lanes.h"
#include "tern/base/Director.h"
#include "tern/base/Prefetch.h"
#include "tern/base/Touch.h"

namespace tern {

// ---------------------------------------------------------------------------
// Setters

void Node::setScaleX(float scaleX)
{
    if (_scaleX == scaleX) return;
    _scaleX = scaleX;
    raiseTransformFlags();
}

void Node::setScaleY(float scaleY)
{
    if (_scaleY == scaleY) return;
    _scaleY = scaleY;
    raiseTransformFlags();
}

void Node::setScaleZ(float scaleZ)
{
    if (_scaleZ == scaleZ) return;
    _scaleZ = scaleZ;
    raiseTransformFlags();
}

void Node::setScale(float scale)
{
    if (_scaleX == scale && _scaleY == scale && _scaleZ == scale) return;
    _scaleX = _scaleY = _scaleZ = scale;
    raiseTransformFlags();
}

void Node::setScale(float scaleX, float scaleY)
{
    if (_scaleX == scaleX && _scaleY == scaleY) return;
    _scaleX = scaleX;
    _scaleY = scaleY;
    raiseTransformFlags();
}

void Node::setPosition(const Vec2& position) { setPosition(position.x, position.y); }

void Node::setPosition(float x, float y)
{
    if (_position.x == x && _position.y == y) return;
    _position.x = x;
    _position.y = y;
    raiseTransformFlags();
    _usingNormalizedPosition = false;
}

void Node::getPosition(float* x, float* y) const
{
    *x = _position.x;
    *y = _position.y;
}

void Node::setPositionX(float x) { setPosition(x, _position.y); }

void Node::setPositionY(float y) { setPosition(_position.x, y); }

void Node::setPosition3D(const Vec3& position)
{
    setPositionZ(position.z);
    setPosition(position.x, position.y);
}

Vec3 Node::getPosition3D() const { return Vec3(_position.x, _position.y, _positionZ); }

void Node::setPositionZ(float positionZ)
{
    if (_positionZ == positionZ) return;
    _positionZ = positionZ;
    raiseTransformFlags();
}

const Vec2& Node::getPositionNormalized() const { return _extras ? _extras->normalizedPosition : Vec2::ZERO; }

void Node::setPositionNormalized(const Vec2& position)
{
    if (getPositionNormalized().equals(position)) return;
    extras().normalizedPosition = position;
    _usingNormalizedPosition = true;
    _normalizedPositionDirty = true;
    raiseTransformFlags();
}

void Node::setSkewX(float skewX)
{
    if (_skewX == skewX) return;
    _skewX = skewX;
    raiseTransformFlags();
}

void Node::setSkewY(float skewY)
{
    if (_skewY == skewY) return;
    _skewY = skewY;
    raiseTransformFlags();
}

void Node::setAnchorPoint(const Vec2& point)
{
    if (point.equals(_anchorPoint)) return;
    _anchorPoint = point;
    _anchorPointInPoints = Vec2(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    raiseTransformFlags();
}

void Node::setContentSize(const Size& size)
{
    if (size.equals(_contentSize)) return;
    _contentSize = size;
    _anchorPointInPoints = Vec2(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    _contentSizeDirty = true;
    raiseTransformFlags();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore)
{
    if (ignore == _ignoreAnchorPointForPosition) return;
    _ignoreAnchorPointForPosition = ignore;
    raiseTransformFlags();
}

void Node::setVisible(bool visible)
{
    if (visible == _visible) return;
    _visible = visible;
    if (_visible) raiseTransformFlags();
}

void Node::setRotation(float rotation)
{
    if (_rotationZ_X == rotation) return;
    _rotationZ_X = _rotationZ_Y = rotation;
    raiseTransformFlags();
    updateRotationQuat();
}

void Node::setRotationSkewX(float rotationX)
{
    if (_rotationZ_X == rotationX) return;
    _rotationZ_X = rotationX;
    raiseTransformFlags();
    updateRotationQuat();
}

void Node::setRotationSkewY(float rotationY)
{
    if (_rotationZ_Y == rotationY) return;
    _rotationZ_Y = rotationY;
    raiseTransformFlags();
    updateRotationQuat();
}

void Node::setRotation3D(const Vec3& rotation)
{
    const float rotationX = _extras ? _extras->rotationX : 0.0f;
    const float rotationY = _extras ? _extras->rotationY : 0.0f;
    if (rotationX == rotation.x && rotationY == rotation.y && _rotationZ_X == rotation.z) return;
    raiseTransformFlags();
    // Turning about Z alone needs no Extras.
    if (_extras || rotation.x != 0.0f || rotation.y != 0.0f) {
        extras().rotationX = rotation.x;
        _extras->rotationY = rotation.y;
    }
    _rotationZ_X = _rotationZ_Y = rotation.z;
    updateRotationQuat();
}

Vec3 Node::getRotation3D() const
{
    return Vec3(_extras ? _extras->rotationX : 0.0f, _extras ? _extras->rotationY : 0.0f, _rotationZ_X);
}

void Node::setRotationQuat(const Quaternion& quat)
{
    _rotationQuat = quat;
    updateRotation3D();
    raiseTransformFlags();
}

void Node::updateRotationQuat()
{
    // The Z angle is clockwise, the quaternion's is counter-clockwise.
    float halfRadx = degreesToRadians((_extras ? _extras->rotationX : 0.0f) / 2.f);
    float halfRady = degreesToRadians((_extras ? _extras->rotationY : 0.0f) / 2.f);
    float halfRadz = _rotationZ_X == _rotationZ_Y ? -degreesToRadians(_rotationZ_X / 2.f) : 0.0f;
    float coshalfRadx = std::cos(halfRadx), sinhalfRadx = std::sin(halfRadx);
    float coshalfRady = std::cos(halfRady), sinhalfRady = std::sin(halfRady);
    float coshalfRadz = std::cos(halfRadz), sinhalfRadz = std::sin(halfRadz);
    _rotationQuat.x = sinhalfRadx * coshalfRady * coshalfRadz - coshalfRadx * sinhalfRady * sinhalfRadz;
    _rotationQuat.y = coshalfRadx * sinhalfRady * coshalfRadz + sinhalfRadx * coshalfRady * sinhalfRadz;
    _rotationQuat.z = coshalfRadx * coshalfRady * sinhalfRadz - sinhalfRadx * sinhalfRady * coshalfRadz;
    _rotationQuat.w = coshalfRadx * coshalfRady * coshalfRadz + sinhalfRadx * sinhalfRady * sinhalfRadz;
}

void Node::updateRotation3D()
{
    float x = _rotationQuat.x, y = _rotationQuat.y, z = _rotationQuat.z, w = _rotationQuat.w;
    float rotationX = std::atan2(2.f * (w * x + y * z), 1.f - 2.f * (x * x + y * y));
    float sy = 2.f * (w * y - z * x);
    sy = std::clamp(sy, -1.0f, 1.0f);
    float rotationY = std::asin(sy);
    _rotationZ_X = std::atan2(2.f * (w * z + x * y), 1.f - 2.f * (y * y + z * z));

    rotationX = radiansToDegrees(rotationX);
    rotationY = radiansToDegrees(rotationY);
    if (_extras || rotationX != 0.0f || rotationY != 0.0f) {
        extras().rotationX = rotationX;
        _extras->rotationY = rotationY;
    }
    _rotationZ_X = _rotationZ_Y = -radiansToDegrees(_rotationZ_X);
}

void Node::setNodeToParentTransform(const Mat4& transform)
{
    extras().transform = transform;
    _transformDirty = false;
    _transformUpdated = true;
    _inverseDirty = true;
    if (_hasAdditionalTransform) _extras->additionalTransform[1] = transform;
}

void Node::setAdditionalTransform(const Mat4* additionalTransform)
{
    if (additionalTransform == nullptr) {
        if (_hasAdditionalTransform) {
            _extras->transform = _extras->additionalTransform[1];
            delete[] _extras->additionalTransform;
            _extras->additionalTransform = nullptr;
            _hasAdditionalTransform = false;
        }
    } else {
        Extras& more = extras();
        if (!more.additionalTransform) {
            more.additionalTransform = new Mat4[2];
            // The backup is the local matrix as it stands.
            more.additionalTransform[1] = Node::getNodeToParentTransform();
            _hasAdditionalTransform = true;
        }
        more.additionalTransform[0] = *additionalTransform;
    }
    _transformUpdated = _additionalTransformDirty = _inverseDirty = true;
}

void Node::setAdditionalTransform(const AffineTransform& additionalTransform)
{
    Mat4 tmp;
    tmp.m[0] = additionalTransform.a;
    tmp.m[1] = additionalTransform.b;
    tmp.m[4] = additionalTransform.c;
    tmp.m[5] = additionalTransform.d;
    tmp.m[12] = additionalTransform.tx;
    tmp.m[13] = additionalTransform.ty;
    setAdditionalTransform(&tmp);
}

// ---------------------------------------------------------------------------
// Matrices

namespace {
bool hasIdentityBits(const Quaternion& q)
{
    return std::bit_cast<uint32_t>(q.x) == 0 && std::bit_cast<uint32_t>(q.y) == 0 &&
        std::bit_cast<uint32_t>(q.z) == 0 && std::bit_cast<uint32_t>(q.w) == std::bit_cast<uint32_t>(1.0f);
}

// The rotation columns of a quaternion, then leaned by a rotational skew (X and
// Y axes turned by their own clockwise angles, in degrees) when the two differ.
[[gnu::noinline]] void rotationColumns(const Quaternion& q, float rotationX, float rotationY, Lanes& a, Lanes& b,
                                       Lanes& c)
{
    float a0 = 1.0f, a1 = 0.0f, a2 = 0.0f;
    float b0 = 0.0f, b1 = 1.0f, b2 = 0.0f;
    float c0 = 0.0f, c1 = 0.0f, c2 = 1.0f;
    if (!hasIdentityBits(q)) {
        const float x2 = q.x + q.x, y2 = q.y + q.y, z2 = q.z + q.z;
        const float xx2 = q.x * x2, yy2 = q.y * y2, zz2 = q.z * z2;
        const float xy2 = q.x * y2, xz2 = q.x * z2, yz2 = q.y * z2;
        const float wx2 = q.w * x2, wy2 = q.w * y2, wz2 = q.w * z2;
        a0 = 1.0f - yy2 - zz2, a1 = xy2 + wz2, a2 = xz2 - wy2;
        b0 = xy2 - wz2, b1 = 1.0f - xx2 - zz2, b2 = yz2 + wx2;
        c0 = xz2 + wy2, c1 = yz2 - wx2, c2 = 1.0f - xx2 - yy2;
    }
    if (rotationX != rotationY) {
        // Rotational skew: the quaternion holds no Z rotation, so lean the
        // X and Y axes by their own angles (clockwise).
        const float radiansX = -degreesToRadians(rotationX);
        const float radiansY = -degreesToRadians(rotationY);
        const float cx = std::cos(radiansX), sx = std::sin(radiansX);
        const float cy = std::cos(radiansY), sy = std::sin(radiansY);
        const auto lean = [&](float& u, float& v) {
            const float p = u, q = v;
            u = cy * p - sx * q;
            v = sy * p + cx * q;
        };
        lean(a0, a1);
        lean(b0, b1);
        lean(c0, c1);
    }
    a = Lanes{a0, a1, a2, 0.0f};
    b = Lanes{b0, b1, b2, 0.0f};
    c = Lanes{c0, c1, c2, 0.0f};
}
} // namespace

void Node::computeLocalTransform(Mat4& out) const
{
    {
        // T(position [+ anchor when ignored]) x R x S x K x T(-anchor).
        float x = _position.x;
        float y = _position.y;
        const float z = _positionZ;
        if (_ignoreAnchorPointForPosition) {
            x += _anchorPointInPoints.x;
            y += _anchorPointInPoints.y;
        }

        // Rotation from the quaternion. Columns: a (x axis), b (y axis), c (z
        // axis), four lanes each (the fourth is 0). Each lane works as the
        // scalar products would, so the matrix is the same to the bit; the
        // columns are stored whole, once (reading back a matrix just written
        // float by float stalls on the store buffer).
        Lanes a = {1.0f, 0.0f, 0.0f, 0.0f};
        Lanes b = {0.0f, 1.0f, 0.0f, 0.0f};
        Lanes c = {0.0f, 0.0f, 1.0f, 0.0f};
        const Quaternion& q = _rotationQuat;
        // Most nodes never turn: the identity's bits (not a -0) give exactly
        // these columns, so the products are skipped.
        if (!hasIdentityBits(q) || _rotationZ_X != _rotationZ_Y) {
            // Worked out aside, so that the columns stay in registers on the common path.
            Lanes ra, rb, rc;
            rotationColumns(q, _rotationZ_X, _rotationZ_Y, ra, rb, rc);
            a = ra, b = rb, c = rc;
        }

        // Scale.
        a *= _scaleX;
        b *= _scaleY;
        c *= _scaleZ;

        // Skew: the first two columns lean on each other.
        if (_skewX != 0.0f || _skewY != 0.0f) {
            const float tanX = std::tan(degreesToRadians(_skewX));
            const float tanY = std::tan(degreesToRadians(_skewY));
            const Lanes p = a;
            a = p + b * tanY;
            b = p * tanX + b;
        }

        // Translation x the rest: the position is the last column, moved back
        // by the anchor point; its fourth lane is 1.
        const float px = _anchorPointInPoints.x, py = _anchorPointInPoints.y;
        const Lanes position = {x, y, z, 0.0f};
        Lanes t = position + (a * -px - b * py);
        t[3] = 1.0f;

        std::memcpy(out.m, &a, sizeof(a));
        std::memcpy(out.m + 4, &b, sizeof(b));
        std::memcpy(out.m + 8, &c, sizeof(c));
        std::memcpy(out.m + 12, &t, sizeof(t));
    }
}

const Mat4& Node::getNodeToParentTransform() const
{
    Extras& more = extras();
    Mat4& local = more.transform;
    if (_transformDirty) computeLocalTransform(local);
    if (_hasAdditionalTransform) {
        // Re-derived from the backup each time, so a repeated extra matrix never accumulates.
        Mat4* additional = more.additionalTransform;
        if (_transformDirty) additional[1] = local;
        if (_transformUpdated) local = additional[1] * additional[0];
    }
    _transformDirty = _additionalTransformDirty = false;
    return local;
}

AffineTransform Node::getNodeToParentAffineTransform() const
{
    AffineTransform ret;
    matrixToAffineTransform(getNodeToParentTransform(), &ret);
    return ret;
}

Mat4 Node::getNodeToParentTransform(Node* ancestor) const
{
    Mat4 t(getNodeToParentTransform());
    for (Node* p = _parent; p != nullptr && p != ancestor; p = p->getParent())
        t = p->getNodeToParentTransform() * t;
    return t;
}

AffineTransform Node::getNodeToParentAffineTransform(Node* ancestor) const
{
    AffineTransform t(getNodeToParentAffineTransform());
    for (Node* p = _parent; p != nullptr && p != ancestor; p = p->getParent())
        t = affineTransformConcat(t, p->getNodeToParentAffineTransform());
    return t;
}

const Mat4& Node::getParentToNodeTransform() const
{
    Extras& more = extras();
    if (_inverseDirty) {
        more.inverse = getNodeToParentTransform().getInversed();
        _inverseDirty = false;
    }
    return more.inverse;
}

AffineTransform Node::getParentToNodeAffineTransform() const
{
    AffineTransform ret;
    matrixToAffineTransform(getParentToNodeTransform(), &ret);
    return ret;
}

Mat4 Node::getNodeToWorldTransform() const { return getNodeToParentTransform(nullptr); }

AffineTransform Node::getNodeToWorldAffineTransform() const { return getNodeToParentAffineTransform(nullptr); }

Mat4 Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().getInversed(); }

AffineTransform Node::getWorldToNodeAffineTransform() const
{
    return affineTransformInvert(getNodeToWorldAffineTransform());
}

Mat4 Node::transform(const Mat4& parentTransform) { return parentTransform * getNodeToParentTransform(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const
{
    Mat4 tmp = getWorldToNodeTransform();
    Vec3 ret;
    tmp.transformVector(worldPoint.x, worldPoint.y, 0.0f, 1.0f, &ret);
    return Vec2(ret.x, ret.y);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const
{
    Mat4 tmp = getNodeToWorldTransform();
    Vec3 ret;
    tmp.transformVector(nodePoint.x, nodePoint.y, 0.0f, 1.0f, &ret);
    return Vec2(ret.x, ret.y);
}

Vec2 Node::convertTouchToNodeSpace(Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }

Rect Node::getBoundingBox() const
{
    Rect rect(0, 0, _contentSize.width, _contentSize.height);
    return rectApplyAffineTransform(rect, getNodeToParentAffineTransform());
}

// ---------------------------------------------------------------------------
// Visiting

bool Node::isVisitableByVisitingCamera() const
{
    const Camera* camera = Camera::getVisitingCamera();
    return camera == nullptr || (static_cast<unsigned short>(camera->getCameraFlag()) & _cameraMask) != 0;
}

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags, bool visitable)
{
    if (_usingNormalizedPosition) {
        if ((parentFlags & FLAGS_CONTENT_SIZE_DIRTY) || _normalizedPositionDirty) {
            // A node with a normalized position must have a parent when visited.
            const Size& size = _parent ? _parent->getContentSize() : Size::ZERO;
            const Vec2& normalized = _extras ? _extras->normalizedPosition : Vec2::ZERO;
            _position.x = normalized.x * size.width;
            _position.y = normalized.y * size.height;
            raiseTransformFlags();
            _normalizedPositionDirty = false;
        }
    }

    if (!visitable) return parentFlags;

    uint32_t flags = parentFlags;
    flags |= (_transformUpdated ? FLAGS_TRANSFORM_DIRTY : 0);
    flags |= (_contentSizeDirty ? FLAGS_CONTENT_SIZE_DIRTY : 0);

    if (flags & FLAGS_DIRTY_MASK) {
        Mat4 scratch;
        _modelViewTransform = parentTransform * localTransform(scratch);
    }

    _transformUpdated = false;
    _contentSizeDirty = false;
    return flags;
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible) return;

    const bool visibleByCamera = isVisitableByVisitingCamera();
    uint32_t flags = processParentFlags(parentTransform, parentFlags, visibleByCamera);

    Director* director = _services->director;
    director->pushModelView(_modelViewTransform);

    if (!_children.empty()) {
        sortAllChildren();
        // Children are read by index and held while visited: a draw or visit
        // may remove siblings or the child itself. Those of negative order
        // come before this node's own drawing.
        const auto visitChildren = [&](size_t i, bool negativeOnly) {
            while (i < _children.size()) {
                Node* child = _children.at(i);
                if (negativeOnly && child->_localZOrder >= 0) break;
                // Runs of plain sprites are prepared apart, long ones on several threads.
                if (_children.size() - i >= SpriteRun::kMinPreparedLength && SpriteRun::isPlainSprite(child)) {
                    const size_t past =
                        SpriteRun::visit(renderer, _children, i, negativeOnly, _modelViewTransform, flags);
                    if (past != i) {
                        i = past;
                        continue;
                    }
                }
                prefetchChild(i + kVisitPrefetchAhead);
                child->retain();
                child->visit(renderer, _modelViewTransform, flags);
                child->release();
                ++i;
            }
            return i;
        };
        const size_t afterOwnDraw = visitChildren(0, true);
        if (visibleByCamera) this->draw(renderer, _modelViewTransform, flags);
        visitChildren(afterOwnDraw, false);
    } else if (visibleByCamera) {
        this->draw(renderer, _modelViewTransform, flags);
    }

    director->popModelView();
}

void Node::prefetchChild(size_t index) const
{
    if (index >= _children.size()) return;
    const auto* child = reinterpret_cast<const char*>(_children.at(index));
    prefetchBytes(child, kVisitPrefetchNodeBytes);
    prefetchBytes(child + sizeof(Node), kVisitPrefetchDerivedBytes);
}

void Node::visit()
{
    auto* renderer = _services->director->getRenderer();
    const Mat4& parentTransform = _services->director->getMatrix(Director::MatrixStackType::MODELVIEW);
    // The stack may grow during the visit: pass a copy.
    Mat4 copy(parentTransform);
    visit(renderer, copy, FLAGS_TRANSFORM_DIRTY);
}

void Node::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {}

void Node::draw() { draw(_services->director->getRenderer(), _modelViewTransform, FLAGS_TRANSFORM_DIRTY); }

void Node::setCameraMask(unsigned short mask, bool applyChildren)
{
    _cameraMask = mask;
    if (applyChildren)
        for (Node* child : _children)
            child->setCameraMask(mask, applyChildren);
}

// ---------------------------------------------------------------------------
// Opacity and colour

void Node::setOpacity(uint8_t opacity)
{
    _displayedOpacity = _realOpacity = opacity;
    updateCascadeOpacity();
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity)
{
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255.0);
    updateColor();
    if (_cascadeOpacityEnabled)
        for (Node* child : _children)
            child->updateDisplayedOpacity(_displayedOpacity);
}

void Node::setCascadeOpacityEnabled(bool enabled)
{
    if (_cascadeOpacityEnabled == enabled) return;
    _cascadeOpacityEnabled = enabled;
    if (enabled)
        updateCascadeOpacity();
    else
        disableCascadeOpacity();
}

void Node::updateCascadeOpacity()
{
    uint8_t parentOpacity = 255;
    if (_parent != nullptr && _parent->isCascadeOpacityEnabled()) parentOpacity = _parent->getDisplayedOpacity();
    updateDisplayedOpacity(parentOpacity);
}

void Node::disableCascadeOpacity()
{
    _displayedOpacity = _realOpacity;
    for (Node* child : _children)
        child->updateDisplayedOpacity(255);
}

void Node::setColor(const Color3B& color)
{
    _displayedColor = _realColor = color;
    updateCascadeColor();
}

void Node::updateDisplayedColor(const Color3B& parentColor)
{
    _displayedColor.r = static_cast<uint8_t>(_realColor.r * parentColor.r / 255.0);
    _displayedColor.g = static_cast<uint8_t>(_realColor.g * parentColor.g / 255.0);
    _displayedColor.b = static_cast<uint8_t>(_realColor.b * parentColor.b / 255.0);
    updateColor();
    if (_cascadeColorEnabled)
        for (Node* child : _children)
            child->updateDisplayedColor(_displayedColor);
}

void Node::setCascadeColorEnabled(bool enabled)
{
    if (_cascadeColorEnabled == enabled) return;
    _cascadeColorEnabled = enabled;
    if (enabled)
        updateCascadeColor();
    else
        disableCascadeColor();
}

void Node::updateCascadeColor()
{
    Color3B parentColor = Color3B::WHITE;
    if (_parent && _parent->isCascadeColorEnabled()) parentColor = _parent->getDisplayedColor();
    updateDisplayedColor(parentColor);
}

void Node::disableCascadeColor()
{
    for (Node* child : _children)
        child->updateDisplayedColor(Color3B::WHITE);
}

// ---------------------------------------------------------------------------
// Hit test

bool isScreenPointInRect(const Vec2& pt, const Camera* camera, const Mat4& w2l, const Rect& rect, Vec3* p)
{
    if (nullptr == camera || rect.size.width <= 0 || rect.size.height <= 0) return false;

    // The line of sight through the point, from the near to the far plane.
    Vec3 Pn(pt.x, pt.y, -1), Pf(pt.x, pt.y, 1);
    Pn = camera->unprojectGL(Pn);
    Pf = camera->unprojectGL(Pf);

    // In the node's space (as points, without a division by w).
    w2l.transformVector(Pn.x, Pn.y, Pn.z, 1.0f, &Pn);
    w2l.transformVector(Pf.x, Pf.y, Pf.z, 1.0f, &Pf);

    Vec3 E;
    Vec3::subtract(Pf, Pn, &E);

    // The rectangle's plane: a corner and two edge vectors.
    Vec3 A(rect.origin.x, rect.origin.y, 0);
    Vec3 B(rect.size.width, 0, 0);
    Vec3 C(0, rect.size.height, 0);

    Vec3 N;
    Vec3::cross(B, C, &N);
    float d = Vec3::dot(N, E);
    if (d == 0.0f) return false;
    float t = (Vec3::dot(N, A) - Vec3::dot(N, Pn)) / d;
    Vec3 P(Pn.x + t * E.x, Pn.y + t * E.y, Pn.z + t * E.z);
    if (p) *p = P;
    return rect.containsPoint(Vec2(P.x, P.y));
}

} // namespace tern
