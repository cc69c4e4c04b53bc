// Reading a particle system from a property list.
#include <climits>
#include <cmath>
#include <cstdlib>

#include "tern/base/Base64.h"
#include "tern/base/Director.h"
#include "tern/base/FileUtils.h"
#include "tern/base/Log.h"
#include "tern/base/ZipUtils.h"
#include "tern/particles/ParticleSystem.h"
#include "tern/renderer/Image.h"
#include "tern/renderer/Texture2D.h"
#include "tern/renderer/TextureCache.h"

namespace tern {

namespace {

// The pointer leads into dict and is good only while that entry exists. Null tells a missing key
// from a stored 0, which the read functions below cannot do.
const Value* find(const ValueMap& dict, const char* key)
{
    auto it = dict.find(key);
    return it == dict.end() ? nullptr : &it->second;
}

float readFloat(const ValueMap& dict, const char* key)
{
    const Value* v = find(dict, key);
    return v ? v->asFloat() : 0.0f;
}

// An int, with real numbers truncated and held to the int range (a file may hold anything).
int readInt(const ValueMap& dict, const char* key)
{
    const Value* v = find(dict, key);
    if (!v) return 0;
    // Only real numbers need the range handling below; other types use the value's own conversion.
    if (v->getType() != Value::Type::FLOAT && v->getType() != Value::Type::DOUBLE) return v->asInt();
    const double d = v->asDouble();
    // Tested first because NaN fails both comparisons below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(d)) return 0;
    // 3.9 becomes 3, -3.9 becomes -3 and 1e12 becomes INT_MAX. The limits are compared as doubles,
    // which hold both of them exactly.
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(d);
}

std::string readString(const ValueMap& dict, const char* key)
{
    const Value* v = find(dict, key);
    return v ? v->asString() : std::string();
}

Color4F readColor(const ValueMap& dict, const std::string& prefix)
{
    // The prefix "startColor" reads startColorRed, startColorGreen and so on; a missing channel
    // becomes 0.
    return Color4F(readFloat(dict, (prefix + "Red").c_str()), readFloat(dict, (prefix + "Green").c_str()),
                   readFloat(dict, (prefix + "Blue").c_str()), readFloat(dict, (prefix + "Alpha").c_str()));
}

// The texture file named in the list, placed in the list's own directory.
std::string textureNameInDirectory(std::string name, const std::string& dirname)
{
    // dirname has to end in a slash, as initWithFile passes it. With "effects/", both
    // "art/fire.png" and "effects/sub/fire.png" become "effects/fire.png", since the whole
    // directory part must match to be kept. An empty dirname leaves the name alone.
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
        // Without the test for an empty name, a list that names no texture would try to load the
        // directory itself.
        if (!dirname.empty() && name.compare(0, slash + 1, dirname) != 0) name = dirname + name.substr(slash + 1);
    } else if (!dirname.empty() && !name.empty()) {
        name = dirname + name;
    }
    return name;
}

// Decodes base64 of a gzip or zlib compressed image file; null when any step fails.
Image* decodeEmbeddedImage(const std::string& text)
{
    // This function owns both buffers and frees each as soon as the next stage is done with it,
    // before looking at the result, so the failure paths do not leak.
    unsigned char* compressed = nullptr;
    const int compressedLength = base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                                              static_cast<unsigned>(text.size()), &compressed);
    if (!compressed) return nullptr;
    unsigned char* inflated = nullptr;
    const ssize_t inflatedLength = ZipUtils::inflateMemory(compressed, compressedLength, &inflated);
    std::free(compressed);
    if (!inflated) return nullptr;
    auto* image = new Image();
    const bool decoded = image->initWithImageData(inflated, inflatedLength);
    std::free(inflated);
    if (!decoded) {
        image->release();
        return nullptr;
    }
    // The caller takes over the reference from new and has to release it.
    return image;
}

} // namespace

bool ParticleSystem::initWithFile(const std::string& plistFile)
{
    FileUtils* files = FileUtils::getInstance();
    // Kept as a member because readTexture builds the cache key of an embedded texture from it.
    _plistFile = files->fullPathForFilename(plistFile);
    if (_plistFile.empty() || !files->isFileExist(_plistFile)) {
        log("ParticleSystem: cannot find %s", plistFile.c_str());
        return false;
    }
    const ValueMap dict = files->getValueMapFromFile(_plistFile);
    if (dict.empty()) {
        log("ParticleSystem: %s is not a particle property list", plistFile.c_str());
        return false;
    }
    // Taken from the name as the caller gave it, not from the full path: "effects/smoke.plist"
    // gives "effects/", and "smoke.plist" gives an empty directory.
    const size_t slash = plistFile.rfind('/');
    const std::string dirname = slash == std::string::npos ? "" : plistFile.substr(0, slash + 1);
    return initWithDictionary(dict, dirname);
}

bool ParticleSystem::initWithDictionary(const ValueMap& dict, const std::string& dirname)
{
    // Has to come first, because it resets the blend function and the emitter mode that the list
    // sets below. A missing maxParticles reads as 0 and makes an empty system, while a negative
    // one fails.
    if (!initWithTotalParticles(readInt(dict, "maxParticles"))) return false;

    _configName = readString(dict, "configName");
    const bool hasConfigName = !_configName.empty();
    _angle = readFloat(dict, "angle");
    _angleVar = readFloat(dict, "angleVariance");
    _duration = readFloat(dict, "duration");
    const float source = readFloat(dict, "blendFuncSource");
    // Converting a float outside the uint32_t range is undefined, so anything negative, not finite
    // or from 2^32 upwards becomes 0.
    _blendFunc.src = hasConfigName
        ? (std::isfinite(source) && source >= 0.0f && source < 4294967296.0f ? static_cast<uint32_t>(source) : 0u)
        : static_cast<uint32_t>(readInt(dict, "blendFuncSource"));
    _blendFunc.dst = static_cast<uint32_t>(readInt(dict, "blendFuncDestination"));

    _startColor = readColor(dict, "startColor");
    _startColorVar = readColor(dict, "startColorVariance");
    _endColor = readColor(dict, "finishColor");
    _endColorVar = readColor(dict, "finishColorVariance");

    _startSize = readFloat(dict, "startParticleSize");
    _startSizeVar = readFloat(dict, "startParticleSizeVariance");
    _endSize = readFloat(dict, "finishParticleSize");
    _endSizeVar = readFloat(dict, "finishParticleSizeVariance");

    const Vec2 source2(readFloat(dict, "sourcePositionx"), readFloat(dict, "sourcePositiony"));
    // In compatible mode the list moves the node itself and _sourcePosition keeps its value;
    // otherwise the node stays and the particles are offset inside it. The flag has to be set
    // before loading to have an effect here.
    if (_sourcePositionCompatible) {
        setPosition(source2);
    } else {
        _sourcePosition = source2;
    }
    _posVar = Vec2(readFloat(dict, "sourcePositionVariancex"), readFloat(dict, "sourcePositionVariancey"));

    _startSpin = readFloat(dict, "rotationStart");
    _startSpinVar = readFloat(dict, "rotationStartVariance");
    _endSpin = readFloat(dict, "rotationEnd");
    _endSpinVar = readFloat(dict, "rotationEndVariance");

    // A missing key reads as 0 and so selects gravity mode.
    const int emitterType = readInt(dict, "emitterType");
    if (emitterType == static_cast<int>(Mode::GRAVITY)) {
        _emitterMode = Mode::GRAVITY;
        _modeA.gravity = Vec2(readFloat(dict, "gravityx"), readFloat(dict, "gravityy"));
        _modeA.speed = readFloat(dict, "speed");
        _modeA.speedVar = readFloat(dict, "speedVariance");
        _modeA.radialAccel = readFloat(dict, "radialAcceleration");
        _modeA.radialAccelVar = readFloat(dict, "radialAccelVariance");
        _modeA.tangentialAccel = readFloat(dict, "tangentialAcceleration");
        _modeA.tangentialAccelVar = readFloat(dict, "tangentialAccelVariance");
        const Value* rotationIsDir = find(dict, "rotationIsDir");
        _modeA.rotationIsDir = rotationIsDir && rotationIsDir->asBool();
    } else if (emitterType == static_cast<int>(Mode::RADIUS)) {
        _emitterMode = Mode::RADIUS;
        // Lists with a configName store these three as whole numbers.
        auto wholeOrFloat = [&](const char* key) {
            // With a configName, 12.7 is read as 12; without one it stays 12.7.
            return hasConfigName ? static_cast<float>(readInt(dict, key)) : readFloat(dict, key);
        };
        // Particles start at maxRadius and travel to minRadius, so the larger name is the start
        // even when the numbers are the other way round.
        _modeB.startRadius = wholeOrFloat("maxRadius");
        _modeB.startRadiusVar = readFloat(dict, "maxRadiusVariance");
        _modeB.endRadius = wholeOrFloat("minRadius");
        _modeB.endRadiusVar = find(dict, "minRadiusVariance") ? readFloat(dict, "minRadiusVariance") : 0.0f;
        _modeB.rotatePerSecond = wholeOrFloat("rotatePerSecond");
        _modeB.rotatePerSecondVar = readFloat(dict, "rotatePerSecondVariance");
    } else {
        log("ParticleSystem: unknown emitterType %d", emitterType);
        return false;
    }

    _life = readFloat(dict, "particleLifespan");
    _lifeVar = readFloat(dict, "particleLifespanVariance");
    // Needs both the particle total and the life, so it follows them. It is computed once: a later
    // setLife does not change the emission rate.
    _emissionRate = rateForLife();

    _opacityModifyRGB = false;
    // Follows the blend factors, because setTexture adjusts them and _opacityModifyRGB to suit the
    // texture it finds.
    if (!readTexture(dict, dirname)) return false;

    const Value* flipped = find(dict, "yCoordFlipped");
    // A missing key has to give 1: readInt alone would return 0, and gravity mode multiplies each
    // movement by this value.
    _yCoordFlipped = flipped ? readInt(dict, "yCoordFlipped") : 1;
    return true;
}

bool ParticleSystem::readTexture(const ValueMap& dict, const std::string& dirname)
{
    const std::string name = textureNameInDirectory(readString(dict, "textureFileName"), dirname);
    if (!name.empty()) {
        // A missing file falls back to the embedded data without a pop-up.
        FileUtils* files = FileUtils::getInstance();
        // The setting belongs to the shared FileUtils object, so the previous value is put back
        // right after the load, whether it worked or not.
        const bool popup = files->isPopupNotify();
        files->setPopupNotify(false);
        Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(name);
        files->setPopupNotify(popup);
        if (texture) {
            setTexture(texture);
            return true;
        }
    }

    const Value* data = find(dict, "textureImageData");
    // No texture at all is allowed; only embedded data that is present but cannot be used makes
    // the load fail.
    if (!data) return true;
    const std::string text = data->asString();
    if (text.empty()) return true;

    TextureCache* cache = Director::getInstance()->getTextureCache();
    // Joins the list's path and the texture name, so loading the same list again finds the cached
    // texture and skips the decoding.
    const std::string key = _plistFile + name;
    Texture2D* texture = cache->getTextureForKey(key);
    if (!texture) {
        Image* image = decodeEmbeddedImage(text);
        if (!image) {
            log("ParticleSystem: the embedded texture of %s does not decode", _plistFile.c_str());
            return false;
        }
        texture = cache->addImage(image, key);
        // Done before the null check, so the reference from decodeEmbeddedImage is dropped on both
        // outcomes.
        image->release();
        if (!texture) return false;
    }
    setTexture(texture);
    return true;
}

} // namespace tern
