#include "tern/text/Label.h"

#include <cfloat>
#include <cmath>

#include "tern/2d/DrawNode.h"
#include "tern/2d/SpriteBatchNode.h"
#include "tern/base/ConvertUTF.h"
#include "tern/base/Director.h"
#include "tern/base/EventCustom.h"
#include "tern/base/EventDispatcher.h"
#include "tern/base/EventListenerCustom.h"
#include "tern/base/FileUtils.h"
#include "tern/base/Log.h"
#include "tern/base/StringUtils.h"
#include "tern/renderer/GLProgram.h"
#include "tern/renderer/GLProgramState.h"
#include "tern/renderer/Texture2D.h"
#include "tern/text/FontAtlasCache.h"
#include "tern/text/FontFNT.h"

namespace tern {

namespace {
Color4F toColor4F(const Color4B& c) { return Color4F(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); }
// Strict UTF-8 to UTF-32 into out, reusing its storage; false (out
// unspecified) for invalid text.
bool utf8ToUtf32(const std::string& utf8, std::u32string& out)
{
    out.resize(utf8.size());
    if (utf8.empty()) return true;
    auto* source = reinterpret_cast<const unsigned char*>(utf8.data());
    char32_t* target = out.data();
    if (convertUTF8toUTF32(source, source + utf8.size(), target, target + out.size(), ConversionFlags::Strict) !=
        ConversionResult::Ok)
        return false;
    out.resize(static_cast<size_t>(target - out.data()));
    return true;
}

bool sameColor(const Color4F& a, const Color4F& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
} // namespace

// --- creation ---

Label* Label::create()
{
    auto* label = new Label();
    label->autorelease();
    return label;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    auto* label = new Label(hAlignment, vAlignment);
    label->setSystemFontName(font);
    label->setSystemFontSize(fontSize);
    label->setDimensions(dimensions.width, dimensions.height);
    label->setString(text);
    label->autorelease();
    return label;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    auto* label = new Label(hAlignment, vAlignment);
    if (label->initWithTTF(text, fontFilePath, fontSize, dimensions, hAlignment, vAlignment)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

Label* Label::createWithTTF(const TTFConfig& ttfConfig, const std::string& text, TextHAlignment hAlignment,
                            int maxLineWidth)
{
    auto* label = new Label(hAlignment);
    if (label->initWithTTF(ttfConfig, text, hAlignment, maxLineWidth)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

Label* Label::createWithBMFont(const std::string& bmfontPath, const std::string& text, TextHAlignment hAlignment,
                               int maxLineWidth, const Vec2& imageOffset)
{
    auto* label = new Label(hAlignment);
    if (label->setBMFontFilePath(bmfontPath, imageOffset)) {
        label->setMaxLineWidth(static_cast<float>(maxLineWidth));
        label->setString(text);
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

Label* Label::createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap)
{
    auto* label = new Label();
    if (label->setCharMap(charMapFile, itemWidth, itemHeight, startCharMap)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

Label* Label::createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    auto* label = new Label();
    if (label->setCharMap(texture, itemWidth, itemHeight, startCharMap)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

Label* Label::createWithCharMap(const std::string& plistFile)
{
    auto* label = new Label();
    if (label->setCharMap(plistFile)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

Label::Label(TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    // Flat drawing: it never tests depth.
    _customCommand.setMayTestDepth(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    reset();
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;

    _purgeTextureListener = EventListenerCustom::create(FontAtlas::CMD_PURGE_FONTATLAS, [this](EventCustom* event) {
        if (_fontAtlas && _currentLabelType == LabelType::TTF && event->getUserData() == _fontAtlas) {
            for (auto& letter : _letters)
                letter.second->setTexture(nullptr);
            dropBatchNodes();
            // The label keeps the pointer: the reset event names the same atlas.
            giveAtlasBack(false);
        }
    });
    _services->eventDispatcher->addEventListenerWithFixedPriority(_purgeTextureListener, 1);

    _resetTextureListener = EventListenerCustom::create(FontAtlas::CMD_RESET_FONTATLAS, [this](EventCustom* event) {
        if (_fontAtlas && _currentLabelType == LabelType::TTF && event->getUserData() == _fontAtlas) {
            _fontAtlas = nullptr;
            const float lineHeight = _lineHeight;
            setTTFConfig(_fontConfig);
            if (_currentLabelType != LabelType::STRING_TEXTURE) setLineHeight(lineHeight);
            for (auto& letter : _letters)
                getLetter(letter.first);
        }
    });
    _services->eventDispatcher->addEventListenerWithFixedPriority(_resetTextureListener, 2);

    _customCommand.func = [this]() { onDraw(_drawTransform, (_drawFlags & FLAGS_TRANSFORM_DIRTY) != 0); };
}

Label::~Label()
{
    if (_fontAtlas) {
        Node::removeAllChildrenWithCleanup(true);
        _letters.clear();
        if (_reusedLetter) _reusedLetter->release();
        _reusedLetter = nullptr;
        dropBatchNodes();
        giveAtlasBack();
    } else if (_reusedLetter) {
        _reusedLetter->release();
    }
    _services->eventDispatcher->removeEventListener(_purgeTextureListener);
    _services->eventDispatcher->removeEventListener(_resetTextureListener);
    if (_textSprite) _textSprite->release();
    if (_shadowNode) _shadowNode->release();
}

void Label::giveAtlasBack(bool forget)
{
    if (!_fontAtlas) return;
    // After a cache purge the cache no longer knows the atlas: the label's
    // own reference is dropped directly.
    if (!FontAtlasCache::releaseFontAtlas(_fontAtlas)) _fontAtlas->release();
    if (forget) _fontAtlas = nullptr;
}

void Label::dropBatchNodes() { _batchNodes.clear(); }

void Label::reset()
{
    if (_textSprite) _textSprite->release();
    _textSprite = nullptr;
    if (_shadowNode) _shadowNode->release();
    _shadowNode = nullptr;
    Node::removeAllChildrenWithCleanup(true);
    if (_reusedLetter) _reusedLetter->release();
    _reusedLetter = nullptr;
    _letters.clear();
    dropBatchNodes();
    _lettersInfo.clear();
    giveAtlasBack();

    _currentLabelType = LabelType::STRING_TEXTURE;
    _contentDirty = false;
    _utf32Text.clear();
    _utf8Text.clear();
    _numberOfLines = 0;
    _bmFontPath.clear();
    _fontConfig = TTFConfig();
    _outlineSize = 0;
    _systemFontDirty = false;
    _systemFont = "Helvetica";
    _systemFontSize = 12;
    _lengthOfString = 0;
    _lineHeight = 0;
    _lineSpacing = 0;
    _additionalKerning = 0;
    _horizontalKernings.clear();
    _lineBreakWithoutSpaces = false;
    _maxLineWidth = 0;
    _labelDimensions = Size::ZERO;
    _labelWidth = 0;
    _labelHeight = 0;
    _hAlignment = TextHAlignment::LEFT;
    _vAlignment = TextVAlignment::TOP;
    _currLabelEffect = LabelEffect::NORMAL;
    _effectColorF = Color4F(0, 0, 0, 1);
    _textColor = Color4B(255, 255, 255, 255);
    _textColorF = Color4F(1, 1, 1, 1);
    _uniformEffectColor = -1;
    _uniformEffectType = -1;
    _uniformTextColor = -1;
    _useDistanceField = false;
    _useA8Shader = false;
    _shadowDirty = false;
    _shadowEnabled = false;
    _shadowBlurRadius = 0;
    _clipEnabled = false;
    _blendFuncDirty = false;
    _blendFunc = BlendFunc{1, 0x0303};
    _insideBounds = true;
    _isOpacityModifyRGB = false;
    _enableWrap = true;
    _bmFontSize = -1;
    _bmfontScale = 1.0f;
    _overflow = Overflow::NONE;
    _originalFontSize = 0;
    _boldEnabled = false;
    if (_underlineNode) {
        Node::removeChild(_underlineNode, true);
        _underlineNode = nullptr;
    }
    _strikethroughEnabled = false;
    Node::setColor(Color3B::WHITE);
    setRotationSkewX(0);
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                        const Size& dimensions, TextHAlignment, TextVAlignment)
{
    if (!FileUtils::getInstance()->isFileExist(fontFilePath)) return false;
    TTFConfig config(fontFilePath, fontSize, GlyphCollection::DYNAMIC);
    if (setTTFConfig(config)) {
        setDimensions(dimensions.width, dimensions.height);
        setString(text);
    }
    return true;
}

bool Label::initWithTTF(const TTFConfig& ttfConfig, const std::string& text, TextHAlignment, int maxLineWidth)
{
    if (!FileUtils::getInstance()->isFileExist(ttfConfig.fontFilePath)) return false;
    if (setTTFConfig(ttfConfig)) {
        setMaxLineWidth(static_cast<float>(maxLineWidth));
        setString(text);
    }
    return true;
}

// --- fonts and kinds ---

bool Label::setTTFConfig(const TTFConfig& ttfConfig)
{
    _originalFontSize = ttfConfig.fontSize;
    return setTTFConfigInternal(ttfConfig);
}

bool Label::setTTFConfigInternal(const TTFConfig& ttfConfig)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(&ttfConfig);
    if (!atlas) {
        reset();
        return false;
    }
    _currentLabelType = LabelType::TTF;
    setFontAtlas(atlas, ttfConfig.distanceFieldEnabled, true);
    _fontConfig = ttfConfig;
    if (_fontConfig.outlineSize >= 1) {
        _fontConfig.distanceFieldEnabled = false;
        _useDistanceField = false;
        _useA8Shader = false;
        _currLabelEffect = LabelEffect::OUTLINE;
    } else {
        _currLabelEffect = LabelEffect::NORMAL;
    }
    updateShaderProgram();
    if (ttfConfig.italics) enableItalics();
    if (ttfConfig.bold) enableBold();
    if (ttfConfig.underline) enableUnderline();
    if (ttfConfig.strikethrough) enableStrikethrough();
    return true;
}

bool Label::setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset, float fontSize)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasFNT(bmfontFilePath, imageOffset);
    if (!atlas) {
        reset();
        return false;
    }
    if (std::fabs(fontSize) < FLT_EPSILON) {
        if (auto* font = dynamic_cast<FontFNT*>(atlas->getFont()))
            _bmFontSize =
                static_cast<float>(font->getOriginalFontSize()) / Director::getInstance()->getContentScaleFactor();
    }
    if (fontSize > 0.0f) _bmFontSize = fontSize;
    _bmFontPath = bmfontFilePath;
    _currentLabelType = LabelType::BMFONT;
    setFontAtlas(atlas);
    return true;
}

bool Label::setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasCharMap(charMapFile, itemWidth, itemHeight, startCharMap);
    if (!atlas) {
        reset();
        return false;
    }
    _currentLabelType = LabelType::CHARMAP;
    setFontAtlas(atlas);
    return true;
}

bool Label::setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasCharMap(texture, itemWidth, itemHeight, startCharMap);
    if (!atlas) {
        reset();
        return false;
    }
    _currentLabelType = LabelType::CHARMAP;
    setFontAtlas(atlas);
    return true;
}

bool Label::setCharMap(const std::string& plistFile)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasCharMap(plistFile);
    if (!atlas) {
        reset();
        return false;
    }
    _currentLabelType = LabelType::CHARMAP;
    setFontAtlas(atlas);
    return true;
}

void Label::setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled, bool useA8Shader)
{
    if (atlas) _systemFontDirty = false;
    if (atlas == _fontAtlas) return;
    if (atlas) atlas->retain();
    if (_fontAtlas) {
        dropBatchNodes();
        giveAtlasBack();
    }
    _fontAtlas = atlas;
    if (!_reusedLetter) {
        _reusedLetter = Sprite::create();
        _reusedLetter->setOpacityModifyRGB(_isOpacityModifyRGB);
        _reusedLetter->retain();
        _reusedLetter->setAnchorPoint(Vec2(0.0f, 1.0f));
    }
    if (_fontAtlas) {
        _lineHeight = _fontAtlas->getLineHeight();
        _contentDirty = true;
    }
    _useDistanceField = distanceFieldEnabled;
    _useA8Shader = useA8Shader;
    if (_currentLabelType != LabelType::TTF) {
        _currLabelEffect = LabelEffect::NORMAL;
        updateShaderProgram();
    }
}

void Label::setSystemFontName(const std::string& systemFont)
{
    if (systemFont == _systemFont) return;
    _systemFont = systemFont;
    _currentLabelType = LabelType::STRING_TEXTURE;
    _systemFontDirty = true;
}

void Label::setSystemFontSize(float fontSize)
{
    if (_systemFontSize == fontSize) return;
    _systemFontSize = fontSize;
    _originalFontSize = fontSize;
    _currentLabelType = LabelType::STRING_TEXTURE;
    _systemFontDirty = true;
}

// --- text and appearance ---

void Label::setString(const std::string& text)
{
    if (text == _utf8Text) return;
    if (!utf8ToUtf32(text, _utf32Scratch)) {
        // Invalid UTF-8 would leave the two forms of the text disagreeing.
        log("Label::setString: the text is not valid UTF-8; the label keeps its text");
        return;
    }
    _utf8Text = text;
    _contentDirty = true;
    _utf32Text.swap(_utf32Scratch);
    if (_utf32Text.length() > static_cast<size_t>(MaxStringLength)) {
        log("Error: Label text is too long %d > %d and it will be truncated!", static_cast<int>(_utf32Text.length()),
            MaxStringLength);
        _utf32Text.resize(MaxStringLength);
    }
}

int Label::getStringLength()
{
    _lengthOfString = static_cast<int>(_utf32Text.length());
    return _lengthOfString;
}

int Label::getStringNumLines()
{
    if (_contentDirty) updateContent();
    if (_currentLabelType == LabelType::STRING_TEXTURE) {
        int lines = _utf8Text.empty() ? 0 : 1;
        for (char c : _utf8Text)
            if (c == '\n') ++lines;
        return lines;
    }
    return _numberOfLines;
}

void Label::setTextColor(const Color4B& color)
{
    if (_currentLabelType == LabelType::STRING_TEXTURE &&
        (_textColor.r != color.r || _textColor.g != color.g || _textColor.b != color.b || _textColor.a != color.a))
        _contentDirty = true;
    _textColor = color;
    _textColorF = toColor4F(color);
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    if (hAlignment == _hAlignment && vAlignment == _vAlignment) return;
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    _contentDirty = true;
}

void Label::setLineBreakWithoutSpace(bool breakWithoutSpace)
{
    if (breakWithoutSpace == _lineBreakWithoutSpaces) return;
    _lineBreakWithoutSpaces = breakWithoutSpace;
    _contentDirty = true;
}

void Label::setMaxLineWidth(float maxLineWidth)
{
    if (_labelWidth == 0 && _maxLineWidth != maxLineWidth) {
        _maxLineWidth = maxLineWidth;
        _contentDirty = true;
    }
}

void Label::setDimensions(float width, float height)
{
    if (_overflow == Overflow::RESIZE_HEIGHT) height = 0;
    if (height == _labelHeight && width == _labelWidth) return;
    _labelWidth = width;
    _labelHeight = height;
    _labelDimensions.width = width;
    _labelDimensions.height = height;
    _maxLineWidth = width;
    _contentDirty = true;
    if (_overflow == Overflow::SHRINK && _originalFontSize > 0) restoreFontSize();
}

void Label::setOverflow(Overflow overflow)
{
    if (_overflow == overflow) return;
    if (_currentLabelType == LabelType::CHARMAP && overflow == Overflow::SHRINK) return;
    if (overflow == Overflow::RESIZE_HEIGHT) {
        setDimensions(_labelDimensions.width, 0);
        enableWrap(true);
    }
    _overflow = overflow;
    if (_overflow != Overflow::SHRINK && _originalFontSize > 0) restoreFontSize();
    _contentDirty = true;
}

void Label::enableWrap(bool enable)
{
    if (enable == _enableWrap || _overflow == Overflow::RESIZE_HEIGHT) return;
    _enableWrap = enable;
    if (_overflow == Overflow::SHRINK && _originalFontSize > 0) restoreFontSize();
    _contentDirty = true;
}

void Label::setLineHeight(float height)
{
    if (_lineHeight == height) return;
    _lineHeight = height;
    _contentDirty = true;
}

float Label::getLineHeight() const { return _textSprite ? 0.0f : _lineHeight * _bmfontScale; }

void Label::setLineSpacing(float height)
{
    if (_lineSpacing == height) return;
    _lineSpacing = height;
    _contentDirty = true;
}

void Label::setAdditionalKerning(float space)
{
    if (_currentLabelType == LabelType::STRING_TEXTURE || _additionalKerning == space) return;
    _additionalKerning = space;
    _contentDirty = true;
}

void Label::setBlendFunc(const BlendFunc& blendFunc)
{
    _blendFunc = blendFunc;
    _blendFuncDirty = true;
    if (_textSprite) {
        _textSprite->setBlendFunc(blendFunc);
        if (_shadowNode) _shadowNode->setBlendFunc(blendFunc);
    }
}

void Label::setFontDefinition(const FontDefinition& textDefinition)
{
    _systemFont = textDefinition._fontName;
    _systemFontSize = static_cast<float>(textDefinition._fontSize);
    _hAlignment = textDefinition._alignment;
    _vAlignment = textDefinition._vertAlignment;
    setDimensions(textDefinition._dimensions.width, textDefinition._dimensions.height);
    setTextColor(Color4B(textDefinition._fontFillColor, textDefinition._fontAlpha));
    if (textDefinition._stroke._strokeEnabled && textDefinition._stroke._strokeSize > 0)
        enableOutline(Color4B(textDefinition._stroke._strokeColor, textDefinition._stroke._strokeAlpha),
                      static_cast<int>(textDefinition._stroke._strokeSize));
    if (textDefinition._shadow._shadowEnabled)
        enableShadow(Color4B(0, 0, 0, static_cast<uint8_t>(textDefinition._shadow._shadowOpacity * 255)),
                     textDefinition._shadow._shadowOffset, static_cast<int>(textDefinition._shadow._shadowBlur));
}

FontDefinition Label::getFontDefinition() const
{
    FontDefinition def;
    def._fontName = _systemFont;
    if (_fontAtlas && !_fontAtlas->getFontName().empty()) def._fontName = _fontAtlas->getFontName();
    def._fontSize = static_cast<int>(_systemFontSize);
    def._alignment = _hAlignment;
    def._vertAlignment = _vAlignment;
    def._lineSpacing = _lineSpacing;
    def._dimensions = Size(_labelWidth, _labelHeight);
    def._fontFillColor = Color3B(_textColor.r, _textColor.g, _textColor.b);
    def._fontAlpha = _textColor.a;
    def._shadow._shadowEnabled = false;
    def._enableWrap = _enableWrap;
    def._overflow = static_cast<int>(_overflow);
    if (_currLabelEffect == LabelEffect::OUTLINE && _outlineSize > 0) {
        def._stroke._strokeEnabled = true;
        def._stroke._strokeSize = _outlineSize;
        def._stroke._strokeColor =
            Color3B(static_cast<uint8_t>(_effectColorF.r * 255), static_cast<uint8_t>(_effectColorF.g * 255),
                    static_cast<uint8_t>(_effectColorF.b * 255));
        def._stroke._strokeAlpha = static_cast<uint8_t>(_effectColorF.a * 255);
    } else {
        def._stroke._strokeEnabled = false;
    }
    return def;
}

// --- effects ---

void Label::enableShadow(const Color4B& shadowColor, const Size& offset, int)
{
    _shadowEnabled = true;
    _shadowDirty = true;
    _shadowOffset = offset;
    _shadowOpacity = shadowColor.a;
    const Color3B newColor(shadowColor.r, shadowColor.g, shadowColor.b);

    if (!_systemFontDirty && !_contentDirty && _textSprite) {
        const auto def = getFontDefinition();
        if (!_shadowNode) {
            _shadowColor3B = newColor;
            createShadowSpriteForSystemFont(def);
        } else if (!(_shadowColor3B == newColor)) {
            _shadowColor3B = newColor;
            _shadowNode->release();
            _shadowNode = nullptr;
            createShadowSpriteForSystemFont(def);
        } else {
            _shadowNode->setPosition(_shadowOffset.width, _shadowOffset.height);
        }
    }
    _shadowColor3B = newColor;
    _shadowColor4F = toColor4F(shadowColor);

    if (_currentLabelType == LabelType::BMFONT || _currentLabelType == LabelType::CHARMAP) {
        Texture2D* texture = _fontAtlas ? _fontAtlas->getTexture(0) : nullptr;
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(
            _shadowEnabled ? "ShaderPositionTextureColor" : "ShaderPositionTextureColor_noMVP", texture));
    }
}

void Label::enableOutline(const Color4B& outlineColor, int outlineSize)
{
    if (outlineSize <= 0 && _currLabelEffect != LabelEffect::OUTLINE) return;
    if (_currentLabelType == LabelType::TTF) {
        _effectColorF = toColor4F(outlineColor);
        if (outlineSize > 0 && _fontConfig.outlineSize != outlineSize) {
            TTFConfig config = _fontConfig;
            config.outlineSize = outlineSize;
            setTTFConfig(config);
        }
    } else {
        const Color4F color = toColor4F(outlineColor);
        if (!sameColor(_effectColorF, color) || static_cast<float>(outlineSize) != _outlineSize) {
            _effectColorF = color;
            _currLabelEffect = LabelEffect::OUTLINE;
            _contentDirty = true;
        }
    }
    _outlineSize = static_cast<float>(outlineSize);
}

void Label::enableGlow(const Color4B& glowColor)
{
    if (_currentLabelType != LabelType::TTF) return;
    if (!_fontConfig.distanceFieldEnabled) {
        TTFConfig config = _fontConfig;
        config.outlineSize = 0;
        config.distanceFieldEnabled = true;
        setTTFConfig(config);
        _contentDirty = true;
    }
    _currLabelEffect = LabelEffect::GLOW;
    _effectColorF = toColor4F(glowColor);
    updateShaderProgram();
}

void Label::enableItalics() { setRotationSkewX(12); }

void Label::enableBold()
{
    if (_boldEnabled) return;
    enableShadow(Color4B(255, 255, 255, 255), Size(0.9f, 0), 0);
    setAdditionalKerning(_additionalKerning + 1);
    _boldEnabled = true;
}

void Label::enableUnderline()
{
    if (_underlineNode) return;
    _underlineNode = DrawNode::create();
    addChild(_underlineNode, 100000);
    _contentDirty = true;
}

void Label::enableStrikethrough()
{
    if (_strikethroughEnabled) return;
    enableUnderline();
    _strikethroughEnabled = true;
}

void Label::disableEffect() { disableEffect(LabelEffect::ALL); }

void Label::disableEffect(LabelEffect effect)
{
    switch (effect) {
    case LabelEffect::NORMAL:
        break;
    case LabelEffect::OUTLINE:
        if (_currLabelEffect == LabelEffect::OUTLINE) {
            if (_currentLabelType == LabelType::TTF) {
                _fontConfig.outlineSize = 0;
                setTTFConfig(_fontConfig);
            }
            _currLabelEffect = LabelEffect::NORMAL;
            _contentDirty = true;
        }
        break;
    case LabelEffect::SHADOW:
        if (_shadowEnabled) {
            _shadowEnabled = false;
            if (_shadowNode) _shadowNode->release();
            _shadowNode = nullptr;
            updateShaderProgram();
        }
        break;
    case LabelEffect::GLOW:
        if (_currLabelEffect == LabelEffect::GLOW) {
            _currLabelEffect = LabelEffect::NORMAL;
            updateShaderProgram();
        }
        break;
    case LabelEffect::ITALICS:
        setRotationSkewX(0);
        break;
    case LabelEffect::BOLD:
        if (_boldEnabled) {
            _boldEnabled = false;
            _additionalKerning -= 1;
            disableEffect(LabelEffect::SHADOW);
        }
        break;
    case LabelEffect::UNDERLINE:
        if (_underlineNode) {
            removeChild(_underlineNode, true);
            _underlineNode = nullptr;
        }
        break;
    case LabelEffect::STRIKETHROUGH:
        _strikethroughEnabled = false;
        disableEffect(LabelEffect::UNDERLINE);
        break;
    case LabelEffect::ALL:
        for (LabelEffect each : {LabelEffect::SHADOW, LabelEffect::GLOW, LabelEffect::OUTLINE, LabelEffect::ITALICS,
                                 LabelEffect::BOLD, LabelEffect::UNDERLINE, LabelEffect::STRIKETHROUGH})
            disableEffect(each);
        break;
    }
}

void Label::updateShaderProgram()
{
    auto programState = [](const char* name, Texture2D* texture = nullptr) {
        return GLProgramState::getOrCreateWithGLProgramName(name, texture);
    };
    Texture2D* firstPage = nullptr;
    if (_fontAtlas && !_fontAtlas->getTextures().empty()) firstPage = _fontAtlas->getTextures().begin()->second;
    switch (_currLabelEffect) {
    case LabelEffect::NORMAL:
        if (_useDistanceField)
            setGLProgramState(programState("ShaderLabelDFNormal"));
        else if (_useA8Shader)
            setGLProgramState(programState("ShaderLabelNormal"));
        else if (_shadowEnabled)
            setGLProgramState(programState("ShaderPositionTextureColor", firstPage));
        else
            setGLProgramState(programState("ShaderPositionTextureColor_noMVP", firstPage));
        break;
    case LabelEffect::OUTLINE:
        setGLProgramState(programState("ShaderLabelOutline"));
        if (auto* state = getGLProgramState()) {
            _uniformEffectColor = state->getGLProgram()->getUniformLocation("u_effectColor");
            _uniformEffectType = state->getGLProgram()->getUniformLocation("u_effectType");
        }
        break;
    case LabelEffect::GLOW:
        if (_useDistanceField) {
            setGLProgramState(programState("ShaderLabelDFGlow"));
            if (auto* state = getGLProgramState())
                _uniformEffectColor = state->getGLProgram()->getUniformLocation("u_effectColor");
        }
        break;
    default:
        return;
    }
    if (auto* state = getGLProgramState()) _uniformTextColor = state->getGLProgram()->getUniformLocation("u_textColor");
}

// --- node overrides ---

std::string Label::getDescription() const
{
    return StringUtils::format("<Label | Tag = %d, Label = >", _tag) + _utf8Text;
}

void Label::setGlobalZOrder(float globalZOrder)
{
    Node::setGlobalZOrder(globalZOrder);
    if (_textSprite) _textSprite->setGlobalZOrder(globalZOrder);
    if (_shadowNode) _shadowNode->setGlobalZOrder(globalZOrder);
}

void Label::setCameraMask(unsigned short mask, bool applyChildren)
{
    Node::setCameraMask(mask, applyChildren);
    if (_textSprite) _textSprite->setCameraMask(mask, applyChildren);
    if (_shadowNode) _shadowNode->setCameraMask(mask, applyChildren);
}

const Size& Label::getContentSize() const
{
    if (_systemFontDirty || _contentDirty) const_cast<Label*>(this)->updateContent();
    return _contentSize;
}

Rect Label::getBoundingBox() const
{
    getContentSize();
    return Node::getBoundingBox();
}

void Label::removeChild(Node* child, bool cleanup)
{
    Node::removeChild(child, cleanup);
    for (auto it = _letters.begin(); it != _letters.end(); ++it) {
        if (it->second == child) {
            _letters.erase(it);
            break;
        }
    }
}

void Label::removeAllChildrenWithCleanup(bool cleanup)
{
    Node::removeAllChildrenWithCleanup(cleanup);
    _letters.clear();
}

void Label::updateDisplayedColor(const Color3B& parentColor)
{
    Node::updateDisplayedColor(parentColor);
    if (_textSprite) _textSprite->updateDisplayedColor(_displayedColor);
    if (_shadowNode) _shadowNode->updateDisplayedColor(_displayedColor);
    if (_underlineNode) _contentDirty = true;
    for (auto& letter : _letters)
        letter.second->updateDisplayedColor(_displayedColor);
}

void Label::updateDisplayedOpacity(uint8_t parentOpacity)
{
    Node::updateDisplayedOpacity(parentOpacity);
    if (_textSprite) {
        _textSprite->updateDisplayedOpacity(_displayedOpacity);
        if (_shadowNode) _shadowNode->updateDisplayedOpacity(_displayedOpacity);
    }
    for (auto& letter : _letters)
        letter.second->updateDisplayedOpacity(_displayedOpacity);
}

void Label::setOpacityModifyRGB(bool isOpacityModifyRGB)
{
    if (isOpacityModifyRGB == _isOpacityModifyRGB) return;
    _isOpacityModifyRGB = isOpacityModifyRGB;
    updateColor();
}

} // namespace tern
