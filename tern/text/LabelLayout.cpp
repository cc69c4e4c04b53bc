// Label layout: lines, alignment, clipping, shrinking and the letter quads.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "tern/2d/SpriteBatchNode.h"
#include "tern/base/Director.h"
#include "tern/base/StringUtils.h"
#include "tern/renderer/Texture2D.h"
#include "tern/renderer/TextureAtlas.h"
#include "tern/text/FontFNT.h"
#include "tern/text/Label.h"

namespace tern {

namespace {
// The wrap adds up pen positions in font units and divides by this factor to get label
// coordinates. Line spacing is multiplied by it first, so it survives the division unchanged.
float contentScale() { return Director::getInstance()->getContentScaleFactor(); }
} // namespace

// Rebuilds the layout in a fixed order: glyphs and batches, wrapping, alignment offsets, optional
// shrinking, quads, then the separate letter sprites. Each step reads fields the earlier one
// filled, so the order matters. It returns false just when updateQuads gives up because a SHRINK
// label is too wide; the letter and colour updates are then skipped for this pass.
bool Label::alignText()
{
    if (!_fontAtlas || _utf32Text.empty()) {
        setContentSize(Size::ZERO);
        return true;
    }

    // Has to come before the textures are read, so that pages added for new glyphs get a batch
    // node in this same pass.
    _fontAtlas->prepareLetterDefinitions(_utf32Text);
    const auto& textures = _fontAtlas->getTextures();
    // Batch nodes are kept from earlier passes, and one is added for each new page. The position
    // in _batchNodes must equal the page's textureID, since updateQuads and updateLabelLetters
    // index by it; stopping at the first gap preserves that match.
    for (size_t index = _batchNodes.size(); index < textures.size(); ++index) {
        auto page = textures.find(static_cast<ssize_t>(index));
        if (page == textures.end()) break;
        auto* batchNode = SpriteBatchNode::create(page->second, 29);
        if (!batchNode) break;
        _isOpacityModifyRGB = batchNode->getTexture()->hasPremultipliedAlpha();
        _blendFunc = batchNode->getBlendFunc();
        batchNode->setAnchorPoint(Vec2(0.0f, 1.0f));
        batchNode->setPosition(Vec2::ZERO);
        _batchNodes.pushBack(batchNode);
    }
    if (_batchNodes.empty()) return true;
    // With a single page, all quads land in one atlas and each character yields at most one, so
    // the text length is a sufficient capacity.
    if (_batchNodes.size() == 1) _batchNodes.at(0)->reserveCapacity(static_cast<ssize_t>(_utf32Text.length()));
    _reusedLetter->setBatchNode(_batchNodes.at(0));

    _lengthOfString = 0;
    _textDesiredHeight = 0.f;
    _linesWidth.clear();
    // Word tokens are used only when there is a width limit and breaking inside words is not
    // allowed. Without a limit nothing wraps, so the simpler one-character tokens give the same
    // lines.
    if (_maxLineWidth > 0 && !_lineBreakWithoutSpaces)
        multilineTextWrapByWord();
    else
        multilineTextWrapByChar();
    computeAlignmentOffset();

    // The height test needs only the results of the wrap, so this shrink can run before any quads
    // are built. The width test waits for updateQuads, which finds the letters that stick out.
    if (_overflow == Overflow::SHRINK && getRenderingFontSize() > 0 && isVerticalClamp())
        shrinkLabelToContentSize([this]() { return isVerticalClamp(); });

    if (!updateQuads()) {
        if (_overflow == Overflow::SHRINK) shrinkLabelToContentSize([this]() { return isHorizontalClamp(); });
        return false;
    }
    updateLabelLetters();
    updateColor();
    return true;
}

// Fills the table that multilineTextWrap adds to the advances. alignText does not call this, so
// after a text change it must run first, or the wrap would use the previous string's kernings.
bool Label::computeHorizontalKernings(const std::u32string& stringToRender)
{
    return _fontAtlas->getFont()->fillHorizontalKerning(stringToRender, _horizontalKernings);
}

// One-character tokens let a line break fall before any character other than a space.
int Label::getFirstCharLen(const std::u32string&, int, int) const { return 1; }

// Measures the run of characters that must stay on one line. It ends before a newline, a breaking
// space, a CJK character, a missing glyph or the letter that would cross _maxLineWidth. For
// example, with a limit of 100, scale 1, no offsets, advance 30 and glyph width 28, right edges
// fall at 28, 58, 88 and 118, so the token has 3 letters and an overlong word is split.
int Label::getFirstWordLen(const std::u32string& utf32Text, int startIndex, int textLen)
{
    int len = 0;
    int nextLetterX = 0;
    FontLetterDefinition def;
    const float scale = contentScale();
    for (int index = startIndex; index < textLen; ++index) {
        const char32_t character = utf32Text[index];
        if (character == u'\n') break;
        const bool joins = StringUtils::isUnicodeNonBreaking(character) ||
            (!StringUtils::isUnicodeSpace(character) && !StringUtils::isCJKUnicode(character));
        if (!joins) break;
        // A no-break space borrows the metrics of the ordinary space but still joins the words on
        // either side of it.
        const char32_t lookUp = character == 0x00A0 ? u' ' : character;
        if (!_fontAtlas->getLetterDefinitionForChar(lookUp, def)) break;
        if (_maxLineWidth > 0.f) {
            const float letterX = (nextLetterX + def.offsetX * _bmfontScale) / scale;
            if (letterX + def.width * _bmfontScale > _maxLineWidth) break;
        }
        nextLetterX = static_cast<int>(nextLetterX + def.xAdvance * _bmfontScale + _additionalKerning);
        ++len;
    }
    // A space, a CJK character or a missing glyph at the start becomes a token of its own.
    // Returning 0 would leave the index in multilineTextWrap standing still forever.
    if (len == 0 && textLen) len = 1;
    return len;
}

// Gives the ratio between the requested size and the size the bitmap font was made at. A requested
// 24 with content scale 2 and an original size of 32 gives 24 * 2 / 32 = 1.5. Without an FNT font,
// or with an original size of 0, the ratio falls back to 1, which avoids a division by zero.
void Label::updateBMFontScale()
{
    if (_currentLabelType == LabelType::BMFONT) {
        auto* font = dynamic_cast<FontFNT*>(_fontAtlas ? _fontAtlas->getFont() : nullptr);
        const float originalSize = font ? static_cast<float>(font->getOriginalFontSize()) : 0.0f;
        _bmfontScale = originalSize != 0.0f ? _bmFontSize * contentScale() / originalSize : 1.0f;
    } else {
        _bmfontScale = 1.0f;
    }
}

bool Label::multilineTextWrapByWord()
{
    return multilineTextWrap(
        [this](const std::u32string& text, int start, int length) { return getFirstWordLen(text, start, length); });
}

bool Label::multilineTextWrapByChar()
{
    return multilineTextWrap(
        [this](const std::u32string& text, int start, int length) { return getFirstCharLen(text, start, length); });
}

// Places letters token by token and records position and line for each character. Y starts at 0 at
// the top of the text and falls with each line, so positions are independent of the label's height
// until _letterOffsetY is added. It also sets the line widths, line count, text height, content
// size and clip limits that the later steps read.
bool Label::multilineTextWrap(const std::function<int(const std::u32string&, int, int)>& nextTokenLen)
{
    const int textLen = getStringLength();
    int lineIndex = 0;
    float nextTokenX = 0.f;
    float nextTokenY = 0.f;
    float longestLine = 0.f;
    float letterRight = 0.f;
    float nextWhitespaceWidth = 0.f;

    const float contentScaleFactor = contentScale();
    const float lineSpacing = _lineSpacing * contentScaleFactor;
    float highestY = 0.f;
    float lowestY = 0.f;
    FontLetterDefinition letterDef;
    Vec2 letterPosition;
    // False only between a backspace character and the next letter that has a glyph. That letter
    // is drawn without moving the pen, so the one after it lands on the same spot. It lives
    // outside the loops because the letter may belong to a later token.
    bool nextChangeSize = true;

    updateBMFontScale();
    // With line height 40, font scale 1, spacing 5 and content scale 2, the step is 40 + 10 = 50,
    // which becomes 25 in label coordinates.
    const float lineStep = _lineHeight * _bmfontScale + lineSpacing;

    for (int index = 0; index < textLen;) {
        const char32_t character = _utf32Text[index];
        if (character == u'\n') {
            // A line ended by a newline keeps its trailing spaces in its width, unlike a line
            // ended by wrapping.
            _linesWidth.push_back(letterRight);
            letterRight = 0.f;
            nextWhitespaceWidth = 0.f;
            ++lineIndex;
            nextTokenX = 0.f;
            nextTokenY -= lineStep;
            recordPlaceholderInfo(index, character);
            ++index;
            continue;
        }

        const int tokenLen = nextTokenLen(_utf32Text, index, textLen);
        // The extremes are also collected per token, so letters measured before a wrap do not
        // affect the result from the line they were moved off.
        float tokenHighestY = highestY;
        float tokenLowestY = lowestY;
        // Right edge and trailing spaces as the token goes; kept only when it completes.
        float tokenRight = letterRight;
        float tokenWhitespace = nextWhitespaceWidth;
        float nextLetterX = nextTokenX;
        bool newLine = false;
        for (int tmp = 0; tmp < tokenLen; ++tmp) {
            const int letterIndex = index + tmp;
            const char32_t character = _utf32Text[letterIndex];
            if (character == u'\r') {
                // Skipped characters still take a slot, which keeps _lettersInfo indexed the same
                // way as _utf32Text.
                recordPlaceholderInfo(letterIndex, character);
                continue;
            }
            if (character == 0x0008) {
                recordPlaceholderInfo(letterIndex, character);
                nextChangeSize = false;
                continue;
            }
            const char32_t lookUp = character == 0x00A0 ? u' ' : character;
            if (!_fontAtlas->getLetterDefinitionForChar(lookUp, letterDef)) {
                recordPlaceholderInfo(letterIndex, character);
                continue;
            }

            const float letterX = (nextLetterX + letterDef.offsetX * _bmfontScale) / contentScaleFactor;
            // Requiring nextTokenX > 0 means the first token on a line is never moved down,
            // however wide it is. Otherwise a token wider than the limit would wrap endlessly,
            // because index does not advance on a wrap. Spaces never cause a wrap; they may hang
            // past the edge.
            if (_enableWrap && _maxLineWidth > 0.f && nextTokenX > 0.f &&
                letterX + letterDef.width * _bmfontScale > _maxLineWidth && !StringUtils::isUnicodeSpace(character) &&
                nextChangeSize) {
                // letterRight still belongs to the last completed token. Take "ab cd" with advance
                // and width 10, scale 1 and limit 35: after the space letterRight is 30 with 10 of
                // whitespace, "c" would reach 40, and the line is stored as 30 - 10 = 20.
                _linesWidth.push_back(letterRight - nextWhitespaceWidth);
                nextWhitespaceWidth = 0.f;
                letterRight = 0.f;
                ++lineIndex;
                nextTokenX = 0.f;
                nextTokenY -= lineStep;
                newLine = true;
                break;
            }
            letterPosition.x = letterX;
            letterPosition.y = (nextTokenY - letterDef.offsetY * _bmfontScale) / contentScaleFactor;
            recordLetterInfo(letterPosition, character, letterIndex, lineIndex);

            if (nextChangeSize) {
                float advance = letterDef.xAdvance * _bmfontScale + _additionalKerning;
                // The entry at i + 1 is the adjustment between letters i and i + 1, so it is added
                // to the advance of letter i. The size check covers a table shorter than the text.
                if (letterIndex < textLen - 1 && static_cast<size_t>(letterIndex + 1) < _horizontalKernings.size())
                    advance += _horizontalKernings[letterIndex + 1];
                nextLetterX += advance;
                tokenRight = nextLetterX / contentScaleFactor;
                if (StringUtils::isUnicodeSpace(character))
                    tokenWhitespace += advance / contentScaleFactor;
                else
                    tokenWhitespace = 0.f;
            }
            nextChangeSize = true;

            tokenHighestY = std::max(tokenHighestY, letterPosition.y);
            tokenLowestY = std::min(tokenLowestY, letterPosition.y - letterDef.height * _bmfontScale);
        }
        // The same token is laid out again from the start of the new line, overwriting the records
        // of letters placed before the wrap.
        if (newLine) continue;

        letterRight = tokenRight;
        nextWhitespaceWidth = tokenWhitespace;
        nextTokenX = nextLetterX;
        index += tokenLen;
        lowestY = std::min(lowestY, tokenLowestY);
        highestY = std::max(highestY, tokenHighestY);
    }

    // A text that stays on one line keeps its trailing spaces in the width; with several lines
    // they are taken off the last one.
    if (_linesWidth.empty()) {
        _linesWidth.push_back(letterRight);
        longestLine = letterRight;
    } else {
        _linesWidth.push_back(letterRight - nextWhitespaceWidth);
        for (float width : _linesWidth)
            longestLine = std::max(longestLine, width);
    }

    _numberOfLines = lineIndex + 1;
    // Spacing counts only between lines. Three lines of height 40 with font scale 1, content scale
    // 2 and spacing 5 give 60 + 10 = 70.
    _textDesiredHeight = (_numberOfLines * _lineHeight * _bmfontScale) / contentScaleFactor;
    if (_numberOfLines > 1) _textDesiredHeight += (_numberOfLines - 1) * _lineSpacing;

    // A dimension that is not fixed follows the text, so the content size then fits the longest
    // line or the full text height.
    Size contentSize(_labelWidth, _labelHeight);
    if (_labelWidth <= 0.f) contentSize.width = longestLine;
    if (_labelHeight <= 0.f) contentSize.height = _textDesiredHeight;
    setContentSize(contentSize);

    // Glyphs may rise above the first line or hang below the last, and the clip limits widen to
    // let them through. With content height 100 and highestY 3 the top limit is 103; with text
    // height 60 and lowestY -64 the bottom limit is -4.
    _tailoredTopY = contentSize.height;
    _tailoredBottomY = 0.f;
    if (highestY > 0.f) _tailoredTopY = contentSize.height + highestY;
    if (lowestY < -_textDesiredHeight) _tailoredBottomY = _textDesiredHeight + lowestY;
    return true;
}

void Label::recordLetterInfo(const Vec2& point, char32_t utf32Char, int letterIndex, int lineIndex)
{
    if (static_cast<size_t>(letterIndex) >= _lettersInfo.size()) _lettersInfo.resize(letterIndex + 1);
    LetterInfo& info = _lettersInfo[letterIndex];
    info.lineIndex = lineIndex;
    info.utf32Char = utf32Char;
    // Validity is looked up under the character itself, not the space that stands in for a
    // no-break space during measuring.
    auto it = _fontAtlas->getLetterDefinitions().find(utf32Char);
    info.valid = it != _fontAtlas->getLetterDefinitions().end() && it->second.validDefinition;
    info.positionX = point.x;
    info.positionY = point.y;
    // No quad exists yet; updateQuads fills this in when it inserts one.
    info.atlasIndex = -1;
}

// Marks the slot as having nothing to draw. Line and position keep whatever they held before, so
// they must not be read unless valid is true.
void Label::recordPlaceholderInfo(int letterIndex, char32_t utf32Char)
{
    if (static_cast<size_t>(letterIndex) >= _lettersInfo.size()) _lettersInfo.resize(letterIndex + 1);
    _lettersInfo[letterIndex].utf32Char = utf32Char;
    _lettersInfo[letterIndex].valid = false;
}

// Must follow a wrap, since it uses the line widths, text height and content size set there. In a
// width of 200, a line of 150 gets offset 25 when centred and 50 when right-aligned; a line wider
// than the label gets a negative offset.
void Label::computeAlignmentOffset()
{
    _linesOffsetX.clear();
    switch (_hAlignment) {
    case TextHAlignment::LEFT:
        _linesOffsetX.assign(_numberOfLines, 0);
        break;
    case TextHAlignment::CENTER:
        for (float lineWidth : _linesWidth)
            _linesOffsetX.push_back((_contentSize.width - lineWidth) / 2.f);
        break;
    case TextHAlignment::RIGHT:
        for (float lineWidth : _linesWidth)
            _linesOffsetX.push_back(_contentSize.width - lineWidth);
        break;
    }
    // Every line has an offset, whatever the alignment produced.
    _linesOffsetX.resize(std::max<size_t>(_linesOffsetX.size(), static_cast<size_t>(std::max(_numberOfLines, 0))), 0.f);

    // The offset is where the top of the text sits, measured from the label's bottom. For height
    // 100 and text 60 it is 100, 80 or 60; at 80 the text spans 80 to 20, leaving 20 on both
    // sides.
    switch (_vAlignment) {
    case TextVAlignment::TOP:
        _letterOffsetY = _contentSize.height;
        break;
    case TextVAlignment::CENTER:
        _letterOffsetY = (_contentSize.height + _textDesiredHeight) / 2.f;
        break;
    case TextVAlignment::BOTTOM:
        _letterOffsetY = _textDesiredHeight;
        break;
    }
}

// With wrapping on, a letter outside the label counts only if its whole line is also too wide. The
// line index must be within _linesWidth, which the caller checks.
bool Label::isHorizontalClamped(float letterPositionX, int lineIndex)
{
    const float wordWidth = _linesWidth[lineIndex];
    const bool letterOverClamp = letterPositionX > _contentSize.width || letterPositionX < 0;
    if (!_enableWrap) return letterOverClamp;
    return wordWidth > _contentSize.width && letterOverClamp;
}

// Turns the recorded letters into clipped quads, one batch per page. On a false return the atlases
// hold only the letters handled so far, and _contentDirty is set so the content gets rebuilt.
bool Label::updateQuads()
{
    // New quads are numbered by the atlas's running total, so leftovers would shift every
    // atlasIndex.
    for (auto* batch : _batchNodes)
        batch->getTextureAtlas()->removeAllQuads();

    FontLetterDefinition letterDef;
    for (int ctr = 0; ctr < _lengthOfString; ++ctr) {
        if (!_lettersInfo[ctr].valid) continue;
        LetterInfo& info = _lettersInfo[ctr];
        _fontAtlas->getLetterDefinitionForChar(info.utf32Char, letterDef);
        if (letterDef.textureID < 0 || letterDef.textureID >= static_cast<int>(_batchNodes.size())) continue;

        _reusedRect.size.height = letterDef.height;
        _reusedRect.size.width = letterDef.width;
        _reusedRect.origin.x = letterDef.U;
        _reusedRect.origin.y = letterDef.V;

        float py = info.positionY + _letterOffsetY;
        if (_labelHeight > 0.f) {
            // Cuts the part above the limit by moving the texture origin and lowering the letter
            // equally. At font scale 1, py 105, limit 100 and height 20 give a cut of 5: the
            // rectangle starts 5 further down, is 15 high and sits at 100.
            if (py > _tailoredTopY) {
                const float clipTop = py - _tailoredTopY;
                _reusedRect.origin.y += clipTop;
                _reusedRect.size.height -= clipTop;
                py -= clipTop;
            }
            if (py - letterDef.height * _bmfontScale < _tailoredBottomY) {
                // Only the part above the bottom limit remains: with py 12 and limit 0, a 20-high
                // glyph keeps 12. A letter wholly below gets height 0 and no quad.
                _reusedRect.size.height = py < _tailoredBottomY ? 0.f : py - _tailoredBottomY;
            }
        }

        const int lineIndex = info.lineIndex;
        const float lineOffsetX = lineIndex < static_cast<int>(_linesOffsetX.size()) ? _linesOffsetX[lineIndex] : 0.f;
        if (_labelWidth > 0.f) {
            // The letter's centre is tested, so a letter may overhang the edge by up to half its
            // width before it is clamped.
            const float centerX = info.positionX + letterDef.width / 2 * _bmfontScale + lineOffsetX;
            if (lineIndex < static_cast<int>(_linesWidth.size()) && isHorizontalClamped(centerX, lineIndex)) {
                if (_overflow == Overflow::CLAMP) {
                    _reusedRect.size.width = 0;
                } else if (_overflow == Overflow::SHRINK) {
                    // Giving up here makes alignText try smaller sizes. If the label is no wider
                    // than the glyph itself, the letter is dropped instead.
                    if (_contentSize.width > letterDef.width) {
                        _contentDirty = true;
                        return false;
                    }
                    _reusedRect.size.width = 0;
                }
            }
        }

        // All letters share one sprite, so rectangle, position and scale must be set for this
        // letter before the insert reads them.
        if (_reusedRect.size.height > 0.f && _reusedRect.size.width > 0.f) {
            _reusedLetter->setTextureRect(_reusedRect, false, _reusedRect.size);
            _reusedLetter->setPosition(info.positionX + lineOffsetX, py);
            auto* batchNode = _batchNodes.at(letterDef.textureID);
            const auto index = static_cast<int>(batchNode->getTextureAtlas()->getTotalQuads());
            info.atlasIndex = index;
            updateLetterSpriteScale(_reusedLetter);
            batchNode->insertQuadFromSprite(_reusedLetter, index);
        }
    }
    return true;
}

// Syncs the individual letter sprites with the new layout. It must run after updateQuads, because
// each sprite takes over the atlasIndex assigned there to address its own quad.
void Label::updateLabelLetters()
{
    if (_letters.empty()) return;
    FontLetterDefinition letterDef;
    for (auto it = _letters.begin(); it != _letters.end();) {
        const int letterIndex = it->first;
        auto* letterSprite = static_cast<LabelLetter*>(it->second);
        // The text became shorter, so the sprite leaves both the node tree and the map; erase
        // supplies the next valid iterator.
        if (letterIndex >= _lengthOfString) {
            Node::removeChild(letterSprite, true);
            it = _letters.erase(it);
            continue;
        }
        const LetterInfo& info = _lettersInfo[letterIndex];
        if (info.valid) {
            _fontAtlas->getLetterDefinitionForChar(info.utf32Char, letterDef);
            const bool page = letterDef.textureID >= 0 && letterDef.textureID < static_cast<int>(_batchNodes.size());
            auto* batch = page ? _batchNodes.at(letterDef.textureID) : nullptr;
            letterSprite->setTextureAtlas(batch ? batch->getTextureAtlas() : nullptr);
            letterSprite->setTexture(_fontAtlas->getTexture(letterDef.textureID));
            if (letterDef.width <= 0.f || letterDef.height <= 0.f || !batch) {
                letterSprite->setTextureAtlas(nullptr);
            } else {
                letterSprite->setTextureRect(Rect(letterDef.U, letterDef.V, letterDef.width, letterDef.height), false,
                                             Size(letterDef.width, letterDef.height));
                letterSprite->setTextureAtlas(batch->getTextureAtlas());
                letterSprite->setAtlasIndex(info.atlasIndex);
            }
            // The position is the glyph's centre, while the recorded one is its top left corner. X
            // 10, width 20 and line offset 5 give 25.
            const float px = info.positionX + letterDef.width / 2 + _linesOffsetX[info.lineIndex];
            const float py = info.positionY - letterDef.height / 2 + _letterOffsetY;
            letterSprite->setPosition(px, py);
        } else {
            // The sprite stays in the map but is detached from the atlas, so it can be used again
            // if this index later holds a visible character.
            letterSprite->setTextureAtlas(nullptr);
        }
        updateLetterSpriteScale(letterSprite);
        ++it;
    }
}

void Label::updateLetterSpriteScale(Sprite* sprite)
{
    if (_currentLabelType == LabelType::BMFONT && _bmFontSize > 0) {
        sprite->setScale(_bmfontScale);
    } else {
        // A size of zero hides the letters through scale 0; this also applies to label types other
        // than BMFONT.
        sprite->setScale(std::fabs(_bmFontSize) < FLT_EPSILON ? 0.0f : 1.0f);
    }
}

// Without a fixed height the wrap sets the content height to the text height, so this is then
// false.
bool Label::isVerticalClamp() { return _textDesiredHeight > _contentSize.height; }

// Serves as the shrink loop's test and so relies only on the wrap's results. It measures from the
// start of the line, without the alignment offset, and checks only the right edge.
bool Label::isHorizontalClamp()
{
    if (_labelWidth <= 0.f) return false;
    FontLetterDefinition letterDef;
    for (int ctr = 0; ctr < _lengthOfString; ++ctr) {
        if (!_lettersInfo[ctr].valid) continue;
        const LetterInfo& info = _lettersInfo[ctr];
        _fontAtlas->getLetterDefinitionForChar(info.utf32Char, letterDef);
        const float px = info.positionX + letterDef.width / 2 * _bmfontScale;
        const int lineIndex = info.lineIndex;
        if (px > _contentSize.width) {
            if (!_enableWrap) return true;
            if (lineIndex < static_cast<int>(_linesWidth.size()) && _linesWidth[lineIndex] > _contentSize.width)
                return true;
        }
    }
    return false;
}

float Label::getRenderingFontSize()
{
    switch (_currentLabelType) {
    case LabelType::TTF:
        return _fontConfig.fontSize;
    case LabelType::STRING_TEXTURE:
        return _systemFontSize;
    case LabelType::BMFONT:
        return _bmFontSize;
    case LabelType::CHARMAP:
        return getLineHeight();
    }
    return 0;
}

// Searches for a fitting size by scaling glyph metrics and wrapping again, one unit smaller each
// time. The real font changes only once at the end, which spares reloading it for each trial.
void Label::shrinkLabelToContentSize(const std::function<bool(void)>& lambda)
{
    const float fontSize = getRenderingFontSize();
    int i = 0;
    // One copy stays untouched for restoring the atlas; the other is handed to the atlas and
    // scaled in place.
    auto letterDefinitions = _fontAtlas->getLetterDefinitions();
    auto tempLetterDefinitions = letterDefinitions;
    const float originalLineHeight = _lineHeight;
    bool flag = true;
    while (lambda()) {
        ++i;
        const float newFontSize = fontSize - static_cast<float>(i);
        flag = false;
        if (newFontSize <= 0) break;
        const float scale = newFontSize / fontSize;
        // Each trial starts from unscaled metrics, so factors do not multiply up. From size 20 the
        // second trial uses 18 / 20 = 0.9, not 0.95 * 0.9.
        std::swap(_fontAtlas->letterDefinitions(), tempLetterDefinitions);
        _fontAtlas->scaleFontLetterDefinition(scale);
        setLineHeight(originalLineHeight * scale);
        if (_maxLineWidth > 0.f && !_lineBreakWithoutSpaces)
            multilineTextWrapByWord();
        else
            multilineTextWrapByChar();
        computeAlignmentOffset();
        tempLetterDefinitions = letterDefinitions;
    }
    // Line height and metrics go back to the originals before the real resize, whatever the loop
    // reached.
    setLineHeight(originalLineHeight);
    std::swap(_fontAtlas->letterDefinitions(), letterDefinitions);

    // flag stays true if the text fitted at once, and the font is then left alone. A fractional
    // size such as 20.5 can end at -0.5, in which case no new size is applied.
    if (!flag && fontSize - static_cast<float>(i) >= 0) scaleFontSizeDown(fontSize - static_cast<float>(i));
}

void Label::scaleFontSizeDown(float fontSize)
{
    bool shouldUpdateContent = true;
    if (_currentLabelType == LabelType::TTF) {
        TTFConfig config = _fontConfig;
        config.fontSize = fontSize;
        setTTFConfigInternal(config);
    } else if (_currentLabelType == LabelType::BMFONT) {
        // A zero bitmap size becomes 0.1 and the immediate updateContent is skipped, leaving the
        // rebuild to _contentDirty.
        if (std::fabs(fontSize) < FLT_EPSILON) {
            fontSize = 0.1f;
            shouldUpdateContent = false;
        }
        setBMFontFilePath(_bmFontPath, Vec2::ZERO, fontSize);
        _contentDirty = true;
    } else if (_currentLabelType == LabelType::STRING_TEXTURE) {
        setSystemFontSize(fontSize);
    }
    if (shouldUpdateContent) updateContent();
}

// Undoes scaleFontSizeDown using _originalFontSize. Unlike that method it does not call
// updateContent itself.
void Label::restoreFontSize()
{
    if (_currentLabelType == LabelType::TTF) {
        TTFConfig config = _fontConfig;
        config.fontSize = _originalFontSize;
        setTTFConfigInternal(config);
    } else if (_currentLabelType == LabelType::BMFONT) {
        setBMFontFilePath(_bmFontPath, Vec2::ZERO, _originalFontSize);
        _contentDirty = true;
    } else if (_currentLabelType == LabelType::STRING_TEXTURE) {
        setSystemFontSize(_originalFontSize);
    }
}

} // namespace tern
