// Label: the text node. It shows a UTF-8 string from a TrueType font (glyphs
// rendered into a shared atlas), a bitmap font, a character map, or a system
// font (the whole text as one sprite).
//
//     auto* title = tern::Label::createWithTTF("Level 1", "fonts/Rizor.ttf", 32);
//     title->setColor(tern::Color3B(255, 200, 0));
//     title->enableOutline(tern::Color4B::BLACK, 2);
//     layer->addChild(title);
//     title->setString("Level 2");        // laid out again at the next visit
//
// Letters are quads stamped into one sprite batch per atlas page; content is
// rebuilt lazily when the text, size or effect changes. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tern/2d/BlendProtocol.h"
#include "tern/2d/Node.h"
#include "tern/2d/Sprite.h"
#include "tern/2d/SpriteBatchNode.h"
#include "tern/base/Vector.h"
#include "tern/renderer/CustomCommand.h"
#include "tern/renderer/QuadCommand.h"
#include "tern/text/Font.h"
#include "tern/text/FontAtlas.h"
#include "tern/text/FontDefinition.h"
#include "tern/text/LabelProtocol.h"

namespace tern {

class DrawNode;
class EventListenerCustom;
class SpriteBatchNode;

enum class LabelEffect {
    NORMAL = 0,
    OUTLINE = 1,
    SHADOW = 2,
    GLOW = 3,
    ITALICS = 4,
    BOLD = 5,
    UNDERLINE = 6,
    STRIKETHROUGH = 7,
    ALL = 8,
};

// A letter handed out by Label::getLetter: a sprite whose quad lives in the
// label's batch atlas.
class LabelLetter : public Sprite {
public:
    // A letter cut from a page (hidden until the label shows it); the empty
    // form stands for a space. Autoreleased; null without a texture.
    static LabelLetter* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static LabelLetter* create();

    // Hiding writes a transparent quad into the label's atlas (the letter is
    // never drawn on its own).
    void setVisible(bool visible) override;
    bool isVisible() const override { return _letterVisible; }
    void updateTransform() override;
    void updateColor() override;
    void draw(Renderer*, const Mat4&, uint32_t) override {}

private:
    bool _letterVisible = true;
};

class Label : public Node, public LabelProtocol, public BlendProtocol {
public:
    static const int DistanceFieldFontSize = 50;
    static constexpr int MaxStringLength = 16384;

    enum class LabelType { TTF = 0, BMFONT = 1, CHARMAP = 2, STRING_TEXTURE = 3 };
    enum class Overflow { NONE = 0, CLAMP = 1, SHRINK = 2, RESIZE_HEIGHT = 3 };

    // One laid-out letter: where it sits, its quad in the page's batch and its line.
    struct LetterInfo {
        char32_t utf32Char = 0;
        bool valid = false;
        float positionX = 0;
        float positionY = 0;
        int atlasIndex = -1;
        int lineIndex = 0;
    };

    // An empty label of no kind yet (a system-font label until a font is set); autoreleased.
    static Label* create();
    // The whole text rendered by the system's fonts (fontconfig) into one texture.
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    // A TrueType label; null when the font file cannot be loaded.
    static Label* createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    // The same from a full configuration (outline, distance field, styles); maxLineWidth 0: no wrapping.
    static Label* createWithTTF(const TTFConfig& ttfConfig, const std::string& text,
                                TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);
    // A bitmap-font label (.fnt with its pages); imageOffset shifts where glyphs are read in the pages.
    static Label* createWithBMFont(const std::string& bmfontPath, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2::ZERO);
    // A character-map label: a grid of itemWidth x itemHeight cells, the first holding startCharMap.
    static Label* createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    static Label* createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    // The same, with the image and grid named by a property list.
    static Label* createWithCharMap(const std::string& plistFile);

    explicit Label(TextHAlignment hAlignment = TextHAlignment::LEFT, TextVAlignment vAlignment = TextVAlignment::TOP);
    ~Label() override;

    // The initialisers behind createWithTTF; false when the font does not load.
    bool initWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                     const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                     TextVAlignment vAlignment = TextVAlignment::TOP);
    bool initWithTTF(const TTFConfig& ttfConfig, const std::string& text,
                     TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);

    // --- fonts and kinds ---
    // Makes it a TrueType label with this configuration (its size the one SHRINK returns to);
    // false, and the label reset, when the font cannot be loaded.
    virtual bool setTTFConfig(const TTFConfig& ttfConfig);
    virtual const TTFConfig& getTTFConfig() const { return _fontConfig; }
    // Makes it a bitmap-font label; fontSize 0 keeps the file's own size (the letters are
    // scaled by fontSize over it otherwise). False, and the label reset, when the file cannot be read.
    virtual bool setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset = Vec2::ZERO,
                                   float fontSize = 0);
    const std::string& getBMFontFilePath() const { return _bmFontPath; }
    // Makes it a character-map label, as createWithCharMap; false, and the label reset, on failure.
    virtual bool setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(const std::string& plistFile);
    // Setting a system font's name or size makes it a system-font label again.
    virtual void setSystemFontName(const std::string& systemFont);
    virtual const std::string& getSystemFontName() const { return _systemFont; }
    virtual void setSystemFontSize(float fontSize);
    virtual float getSystemFontSize() const { return _systemFontSize; }
    // Renders a system-font label's texture again at the next visit (after the fonts changed).
    virtual void requestSystemFontRefresh() { _systemFontDirty = true; }

    // --- text and appearance ---
    // Invalid UTF-8 is refused (the label keeps its text); beyond MaxStringLength characters it is cut.
    void setString(const std::string& text) override;
    const std::string& getString() const override { return _utf8Text; }
    // Lines after wrapping (lays the text out first when it changed).
    int getStringNumLines();
    // Characters (not bytes) of the text.
    int getStringLength();
    // The letters' own colour, under the node's colour and opacity (setColor tints the whole label).
    virtual void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    // A copy of the text drawn behind it, moved by offset; the blur radius is not used.
    virtual void enableShadow(const Color4B& shadowColor = Color4B(0, 0, 0, 255), const Size& offset = Size(2, -2),
                              int blurRadius = 0);
    // An outline of outlineSize pixels (TrueType: the glyphs are rendered again with it);
    // a size of 0 or less only changes the colour of an outline already on.
    virtual void enableOutline(const Color4B& outlineColor, int outlineSize = -1);
    // A glow around the letters (TrueType only: switches to distance-field glyphs).
    virtual void enableGlow(const Color4B& glowColor);
    // Slants the label by skewing it 12 degrees.
    void enableItalics();
    // Thickens the letters with a white shadow 0.9 px to the right and one pixel more kerning.
    void enableBold();
    // A line under each line of text (a child DrawNode).
    void enableUnderline();
    // A line through each line of text.
    void enableStrikethrough();
    // Turns every effect off; the second form one effect (ALL: every one).
    virtual void disableEffect();
    virtual void disableEffect(LabelEffect effect);
    LabelEffect getLabelEffectType() const { return _currLabelEffect; }
    Color4F getEffectColor() const { return _effectColorF; }
    bool isShadowEnabled() const { return _shadowEnabled; }
    Size getShadowOffset() const { return _shadowOffset; }
    float getOutlineSize() const { return _outlineSize; }
    LabelType getLabelType() const { return _currentLabelType; }

    // Where the lines sit in the label's box; lays the text out again.
    void setAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    TextHAlignment getTextAlignment() const { return _hAlignment; }
    void setHorizontalAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    void setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(_hAlignment, vAlignment); }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }

    // Wrapping may break inside a word (by character), not only at spaces.
    void setLineBreakWithoutSpace(bool breakWithoutSpace);
    // Wraps lines longer than this; ignored while the label has a width of its own (setWidth).
    void setMaxLineWidth(float maxLineWidth);
    float getMaxLineWidth() const { return _maxLineWidth; }
    void setWidth(float width) { setDimensions(width, _labelHeight); }
    float getWidth() const { return _labelWidth; }
    void setHeight(float height) { setDimensions(_labelWidth, height); }
    float getHeight() const { return _labelHeight; }
    // A box of its own (0: as wide or as tall as the text); its width is the wrapping width.
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return _labelDimensions; }
    // What text too large for the box does: overflow it, be clipped (CLAMP), shrink its font
    // (SHRINK; not for character maps) or make the box taller (RESIZE_HEIGHT, which wraps).
    void setOverflow(Overflow overflow);
    Overflow getOverflow() const { return _overflow; }
    // Whether lines wrap at the box's width (always, under RESIZE_HEIGHT).
    void enableWrap(bool enable);
    bool isWrapEnabled() const { return _enableWrap; }

    // The distance from one line's top to the next (by default the font's); 0 for system fonts.
    void setLineHeight(float height);
    float getLineHeight() const;
    // Extra space between lines, added to the line height.
    void setLineSpacing(float height);
    float getLineSpacing() const { return _lineSpacing; }
    // Extra space after every letter (not for system fonts).
    void setAdditionalKerning(float space);
    float getAdditionalKerning() const { return _additionalKerning; }

    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) override;

    // A system-font label's settings in one go: name, size, alignment, box, colour, outline, shadow.
    virtual void setFontDefinition(const FontDefinition& textDefinition);
    FontDefinition getFontDefinition() const;

    // The letter at a character index as a sprite of its own, to move, tint or animate; the
    // label keeps it. Null for system fonts, out of range, or a character with no glyph.
    virtual Sprite* getLetter(int letterIndex);
    FontAtlas* getFontAtlas() { return _fontAtlas; }
    // Draws the letters from this atlas (the set* font calls choose it); the label holds it.
    virtual void setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled = false, bool useA8Shader = false);
    // Lays the text out now rather than at the next visit (getContentSize does it too).
    virtual void updateContent();
    // Where each character was laid out (valid: it has a glyph), as of the last layout.
    const std::vector<LetterInfo>& getLettersInfo() const { return _lettersInfo; }
    const std::vector<float>& getLinesWidth() const { return _linesWidth; }
    const std::vector<float>& getLinesOffsetX() const { return _linesOffsetX; }
    float getLetterOffsetY() const { return _letterOffsetY; }
    bool isContentDirty() const { return _contentDirty; }
    const Vector<SpriteBatchNode*>& getBatchNodes() const { return _batchNodes; }
    Sprite* getTextSprite() const { return _textSprite; }
    Sprite* getShadowSprite() const { return _shadowNode; }
    // The size the letters are drawn at: SHRINK's reduced one, the bitmap font's, or a char map's line height.
    float getRenderingFontSize();

    // --- node overrides ---
    std::string getDescription() const override;
    void setGlobalZOrder(float globalZOrder) override;
    // Lays the text out first when it changed.
    const Size& getContentSize() const override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::draw;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    Rect getBoundingBox() const override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void setOpacityModifyRGB(bool isOpacityModifyRGB) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;
    void updateColor() override;

protected:
    virtual bool alignText();
    virtual void updateShaderProgram();
    void reset();
    bool setTTFConfigInternal(const TTFConfig& ttfConfig);
    void giveAtlasBack(bool forget = true);
    void dropBatchNodes();

    // layout
    bool multilineTextWrapByWord();
    bool multilineTextWrapByChar();
    bool multilineTextWrap(const std::function<int(const std::u32string&, int, int)>& lambda);
    int getFirstCharLen(const std::u32string& utf32Text, int startIndex, int textLen) const;
    int getFirstWordLen(const std::u32string& utf32Text, int startIndex, int textLen);
    void computeAlignmentOffset();
    bool updateQuads();
    void updateLabelLetters();
    void updateLetterSpriteScale(Sprite* sprite);
    void updateBMFontScale();
    bool computeHorizontalKernings(const std::u32string& stringToRender);
    void recordLetterInfo(const Vec2& point, char32_t utf32Char, int letterIndex, int lineIndex);
    void recordPlaceholderInfo(int letterIndex, char32_t utf32Char);
    bool isVerticalClamp();
    bool isHorizontalClamp();
    bool isHorizontalClamped(float letterPositionX, int lineIndex);
    void shrinkLabelToContentSize(const std::function<bool(void)>& lambda);
    void scaleFontSizeDown(float fontSize);
    void restoreFontSize();

    // drawing
    void onDraw(const Mat4& transform, bool transformUpdated);
    void onDrawShadow(GLProgram* glProgram, const Color4F& shadowColor);
    void drawSelf(bool visibleByCamera, Renderer* renderer, uint32_t flags);
    void drawAllBatches();
    void updateLetterTransforms();
    void createSpriteForSystemFont(const FontDefinition& fontDef);
    void createShadowSpriteForSystemFont(const FontDefinition& fontDef);
    void applyToTextSprites(const std::function<void(Sprite*)>& apply);

    LabelType _currentLabelType = LabelType::STRING_TEXTURE;
    bool _contentDirty = false;
    std::u32string _utf32Text;
    std::u32string _utf32Scratch; // conversion target, swapped in when valid
    std::string _utf8Text;
    int _numberOfLines = 0;
    std::string _bmFontPath;
    TTFConfig _fontConfig;
    float _outlineSize = 0;
    bool _systemFontDirty = false;
    std::string _systemFont = "Helvetica";
    float _systemFontSize = 12;
    Sprite* _textSprite = nullptr;
    Sprite* _shadowNode = nullptr;
    FontAtlas* _fontAtlas = nullptr;
    Vector<SpriteBatchNode*> _batchNodes;
    std::vector<LetterInfo> _lettersInfo;
    Sprite* _reusedLetter = nullptr;
    Rect _reusedRect;
    int _lengthOfString = 0;
    float _lineHeight = 0;
    float _lineSpacing = 0;
    float _additionalKerning = 0;
    std::vector<int> _horizontalKernings;
    bool _lineBreakWithoutSpaces = false;
    float _maxLineWidth = 0;
    Size _labelDimensions;
    float _labelWidth = 0;
    float _labelHeight = 0;
    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;
    float _textDesiredHeight = 0;
    std::vector<float> _linesWidth;
    std::vector<float> _linesOffsetX;
    float _letterOffsetY = 0;
    float _tailoredTopY = 0;
    float _tailoredBottomY = 0;
    LabelEffect _currLabelEffect = LabelEffect::NORMAL;
    Color4F _effectColorF{0, 0, 0, 1};
    Color4B _textColor{255, 255, 255, 255};
    Color4F _textColorF{1, 1, 1, 1};
    QuadCommand _quadCommand;
    // The quad commands of a bitmap font's pages after the first.
    std::vector<std::unique_ptr<QuadCommand>> _pageQuadCommands;
    CustomCommand _customCommand;
    Mat4 _drawTransform;
    uint32_t _drawFlags = 0;
    Mat4 _shadowTransform;
    GLint _uniformEffectColor = -1;
    GLint _uniformEffectType = -1;
    GLint _uniformTextColor = -1;
    bool _useDistanceField = false;
    bool _useA8Shader = false;
    bool _shadowDirty = false;
    bool _shadowEnabled = false;
    Size _shadowOffset;
    Color4F _shadowColor4F;
    Color3B _shadowColor3B;
    uint8_t _shadowOpacity = 0;
    float _shadowBlurRadius = 0;
    bool _clipEnabled = false;
    bool _blendFuncDirty = false;
    BlendFunc _blendFunc{1, 0x0303};
    bool _insideBounds = true;
    bool _isOpacityModifyRGB = false;
    std::map<int, Sprite*> _letters;
    EventListenerCustom* _purgeTextureListener = nullptr;
    EventListenerCustom* _resetTextureListener = nullptr;
    bool _enableWrap = true;
    float _bmFontSize = -1;
    float _bmfontScale = 1.0f;
    Overflow _overflow = Overflow::NONE;
    float _originalFontSize = 0;
    bool _boldEnabled = false;
    DrawNode* _underlineNode = nullptr;
    bool _strikethroughEnabled = false;
};

} // namespace tern
