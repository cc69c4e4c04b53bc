/*
 * Keeps the typed text in _inputText and hands the base Label a string made from it: the text
 * itself, one password string per character, or the placeholder. Edits end in setString, which
 * rebuilds that string, picks the colour and brings _charCount up to date. A delegate, when set,
 * can take over typing, backspace, attaching, detaching and drawing before the field acts.
 * _charCount and _cursorPosition count UTF-8 characters, while the strings are cut and joined as
 * bytes.
 */
#include "tern/text/TextFieldTTF.h"

#include "tern/2d/Sprite.h"
#include "tern/base/Director.h"
#include "tern/base/FileUtils.h"
#include "tern/base/StringUtils.h"
#include "tern/platform/GLView.h"

namespace tern {

namespace {

// Characters of UTF-8 text: every byte that is not a continuation byte.
size_t countCharacters(const char* text, size_t length)
{
    size_t count = 0;
    // The top two bits of a continuation byte are 10. For the bytes C3 A9 (one accented letter) C3
    // masks to C0 and counts, A9 masks to 80 and does not, so the result is 1.
    for (size_t i = 0; i < length; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++count;
    return count;
}

size_t countCharacters(const std::string& text) { return countCharacters(text.data(), text.size()); }

void setKeyboardOpen(bool open)
{
    if (GLView* view = Director::getInstance()->getOpenGLView()) view->setIMEKeyboardState(open);
}

} // namespace

TextFieldTTF* TextFieldTTF::textFieldWithPlaceHolder(const std::string& placeholder, const std::string& fontName,
                                                     float fontSize)
{
    auto* field = new TextFieldTTF();
    // The placeholder goes in afterwards through setPlaceHolder, which shows it at once because a
    // new field has no text and is not attached.
    field->initWithPlaceHolder("", fontName, fontSize);
    field->autorelease();
    if (!placeholder.empty()) field->setPlaceHolder(placeholder);
    return field;
}

TextFieldTTF::TextFieldTTF() : Label(TextHAlignment::LEFT, TextVAlignment::TOP) {}

TextFieldTTF::~TextFieldTTF() = default;

bool TextFieldTTF::initWithPlaceHolder(const std::string& placeholder, const std::string& fontName, float fontSize)
{
    _placeHolder = placeholder;
    bool trueType = false;
    if (FileUtils::getInstance()->isFileExist(fontName)) {
        TTFConfig config(fontName, fontSize, GlyphCollection::DYNAMIC);
        trueType = setTTFConfig(config);
    }
    // Reached both when no such file exists and when the file is there but setTTFConfig turns it
    // down, so a bad font file still ends in a system font.
    if (!trueType) {
        setSystemFontName(fontName);
        setSystemFontSize(fontSize);
    }
    setTextColorInternally(_colorSpaceHolder);
    // Goes straight to the base class: the field's own setString would store the placeholder as
    // typed text.
    Label::setString(_placeHolder);
    return true;
}

void TextFieldTTF::setTextColorInternally(const Color4B& color)
{
    // Bitmap font labels take their colour from the node, so the alpha of the given colour is
    // dropped for them.
    if (getLabelType() == LabelType::BMFONT)
        Node::setColor(Color3B(color.r, color.g, color.b));
    else
        Label::setTextColor(color);
}

bool TextFieldTTF::attachWithIME()
{
    // The keyboard follows the result, so an attach that fails leaves it as it was.
    const bool attached = IMEDelegate::attachWithIME();
    if (attached) setKeyboardOpen(true);
    return attached;
}

bool TextFieldTTF::detachWithIME()
{
    const bool detached = IMEDelegate::detachWithIME();
    if (detached) setKeyboardOpen(false);
    return detached;
}

// The delegate answers true to take the step over, hence the negation: true from it means the
// field may not attach. Without a delegate attaching is allowed.
bool TextFieldTTF::canAttachWithIME() { return _delegate ? !_delegate->onTextFieldAttachWithIME(this) : true; }

bool TextFieldTTF::canDetachWithIME() { return _delegate ? !_delegate->onTextFieldDetachWithIME(this) : true; }

void TextFieldTTF::didAttachWithIME()
{
    if (_isAttachWithIME) return;
    _isAttachWithIME = true;
    if (_cursorEnabled) {
        // Editing starts behind the last character, and the cursor stays visible for a full second
        // before update begins to blink it.
        _cursorPosition = _charCount;
        _cursorShowingTime = 1.0f;
    }
    setString(_inputText);
}

void TextFieldTTF::didDetachWithIME()
{
    if (!_isAttachWithIME) return;
    _isAttachWithIME = false;
    // The flag is already cleared, so this redraw leaves the cursor out and brings the placeholder
    // back if nothing was typed.
    setString(_inputText);
}

void TextFieldTTF::setColorSpaceHolder(const Color3B& color)
{
    setColorSpaceHolder(Color4B(color.r, color.g, color.b, 255));
}

void TextFieldTTF::setColorSpaceHolder(const Color4B& color)
{
    _colorSpaceHolder = color;
    if (_inputText.empty()) setTextColorInternally(_colorSpaceHolder);
}

void TextFieldTTF::setTextColor(const Color4B& color)
{
    _colorText = color;
    if (!_inputText.empty()) setTextColorInternally(_colorText);
}

void TextFieldTTF::appendString(const std::string& text) { insertText(text.data(), text.size()); }

void TextFieldTTF::setPlaceHolder(const std::string& text)
{
    _placeHolder = text;
    // While attached the new placeholder is only stored; the setString call in didDetachWithIME
    // picks it up.
    if (_inputText.empty() && !_isAttachWithIME) {
        setTextColorInternally(_colorSpaceHolder);
        Label::setString(_placeHolder);
    }
}

void TextFieldTTF::setSecureTextEntry(bool value)
{
    if (_secureTextEntry == value) return;
    _secureTextEntry = value;
    setString(_inputText);
}

void TextFieldTTF::setPasswordTextStyle(const std::string& text)
{
    if (text.empty() || text == _passwordStyleText) return;
    _passwordStyleText = text;
    setString(_inputText);
}

void TextFieldTTF::setCursorPosition(size_t position)
{
    // A position past _charCount is ignored, not clamped. Code that adds text must therefore raise
    // _charCount before it moves the cursor forward.
    if (_cursorEnabled && position <= _charCount) {
        _cursorPosition = position;
        _cursorShowingTime = 1.0f;
    }
}

void TextFieldTTF::makeStringSupportCursor(std::string& displayText)
{
    if (!_cursorEnabled || !_isAttachWithIME) return;
    // U+0008 takes no width in the label, so the cursor sits between characters.
    std::string cursor = "\b";
    // The cursor adds two characters to the label. With "abc" and the cursor at 1 the label holds
    // a, U+0008, the cursor character, b, c, so the visible cursor is letter 2, the index update
    // works out.
    cursor.push_back(_cursorChar);
    if (displayText.empty()) {
        displayText = cursor;
        return;
    }
    StringUtils::StringUTF8 characters(displayText);
    const size_t position = std::min(_cursorPosition, characters.length());
    characters.insert(position, cursor);
    displayText = characters.getAsCharSequence();
}

void TextFieldTTF::setString(const std::string& text)
{
    std::string display;
    size_t count = 0;
    if (text.empty()) {
        _inputText.clear();
    } else {
        _inputText = text;
        count = countCharacters(_inputText);
        if (_secureTextEntry) {
            for (size_t i = 0; i < count; ++i)
                display += _passwordStyleText;
        } else {
            display = _inputText;
        }
    }
    // A changed length sends the cursor to the end. insertText, deleteBackward and controlKey
    // store the new length in _charCount beforehand, which makes this test false and keeps the
    // cursor where they put it.
    if (_cursorEnabled && count != _charCount) {
        _cursorPosition = count;
        removeAllChildrenWithCleanup(false); // the letters are made again
    }
    // With the cursor on, an attached empty field shows the cursor alone instead of the
    // placeholder.
    if (_inputText.empty() && !(_cursorEnabled && _isAttachWithIME)) {
        setTextColorInternally(_colorSpaceHolder);
        Label::setString(_placeHolder);
    } else {
        makeStringSupportCursor(display);
        setTextColorInternally(_colorText);
        Label::setString(display);
    }
    // Stored last because the length test above compares against the old count.
    _charCount = count;
}

void TextFieldTTF::insertText(const char* text, size_t length)
{
    std::string part(text, length);
    const size_t lineFeed = part.find('\n');
    // Text behind the first line feed is dropped: "ab\ncd" inserts "ab" and then ends the input.
    if (lineFeed != std::string::npos) part.resize(lineFeed);

    if (!part.empty()) {
        if (_delegate && _delegate->onTextFieldInsertText(this, part.data(), part.size())) return;
        const size_t n = countCharacters(part);
        // The count grows first so that setCursorPosition accepts the new place and setString sees
        // no change of length. Typing "xy" into "ab" at cursor 1 gives count 4, cursor 3 and
        // "axyb".
        _charCount += n;
        if (_cursorEnabled) {
            StringUtils::StringUTF8 characters(_inputText);
            characters.insert(_cursorPosition, part);
            setCursorPosition(_cursorPosition + n);
            setString(characters.getAsCharSequence());
        } else {
            setString(_inputText + part);
        }
    }
    if (lineFeed == std::string::npos) return;
    // A line feed ends the input unless the delegate keeps it.
    if (_delegate && _delegate->onTextFieldInsertText(this, "\n", 1)) return;
    detachWithIME();
}

void TextFieldTTF::deleteBackward()
{
    if (_inputText.empty()) return;
    size_t d = 1;
    // Finds the byte length of the last character by walking back to its lead byte. For 61 E2 82
    // AC it passes AC and 82, stops at E2 and leaves d at 3.
    while (d < _inputText.size() && (static_cast<unsigned char>(_inputText[_inputText.size() - d]) & 0xC0) == 0x80)
        ++d;
    if (_delegate && _delegate->onTextFieldDeleteBackward(this, _inputText.data() + _inputText.size() - d, d)) return;
    if (d == _inputText.size()) {
        _inputText.clear();
        _charCount = 0;
        setCursorPosition(0);
        setString(_inputText);
        return;
    }
    if (!_cursorEnabled) {
        setString(_inputText.substr(0, _inputText.size() - d));
        return;
    }
    if (_cursorPosition == 0) return;
    // Stepping back first makes the cursor index the character to delete: in "abc" with the cursor
    // at 2 it moves to 1 and removes b.
    setCursorPosition(_cursorPosition - 1);
    StringUtils::StringUTF8 characters(_inputText);
    characters.deleteChar(_cursorPosition);
    _charCount = characters.length();
    setString(characters.getAsCharSequence());
}

void TextFieldTTF::controlKey(EventKeyboard::KeyCode keyCode)
{
    if (!_cursorEnabled) return;
    switch (static_cast<int>(keyCode)) {
    case 6:
        detachWithIME();
        break;
    case 21:
    case 36:
        _cursorPosition = 0;
        _cursorShowingTime = 1.0f;
        // The text is unchanged; setString is called to rebuild the label with the cursor at its
        // new place.
        setString(_inputText);
        break;
    case 24:
        _cursorPosition = _charCount;
        _cursorShowingTime = 1.0f;
        setString(_inputText);
        break;
    case 23:
    case 46:
        if (_cursorPosition < _charCount) {
            StringUtils::StringUTF8 characters(_inputText);
            characters.deleteChar(_cursorPosition);
            // The deleted character was behind the cursor, so the position stays. The call only
            // restarts the time the cursor is shown, and it comes before the count shrinks.
            setCursorPosition(_cursorPosition);
            _charCount = characters.length();
            setString(characters.getAsCharSequence());
        }
        break;
    case 26:
        if (_cursorPosition > 0) {
            setCursorPosition(_cursorPosition - 1);
            setString(_inputText);
        }
        break;
    case 27:
        if (_cursorPosition < _charCount) {
            setCursorPosition(_cursorPosition + 1);
            setString(_inputText);
        }
        break;
    default:
        break;
    }
}

void TextFieldTTF::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // A true answer replaces the drawing entirely, as the label's own visit is skipped.
    if (_delegate && _delegate->onVisit(this, renderer, parentTransform, parentFlags)) return;
    Label::visit(renderer, parentTransform, parentFlags);
}

void TextFieldTTF::update(float delta)
{
    if (!_cursorEnabled || !_isAttachWithIME) return;
    _cursorShowingTime -= delta;
    // The cursor shows while the time is zero or more. It is hidden from 0 down to -0.5 and then
    // starts again at 0.5, half a second each way.
    if (_cursorShowingTime < -0.5f) _cursorShowingTime = 0.5f;
    // The extra 1 steps over the U+0008 in front of the cursor character. There may be no such
    // letter, so the pointer is tested.
    if (Sprite* letter = getLetter(static_cast<int>(_cursorPosition) + 1)) {
        if (getLabelType() == LabelType::BMFONT) letter->setColor(getColor());
        letter->setOpacity(_cursorShowingTime >= 0.0f ? 255 : 0);
        letter->setDirty(true);
    }
}

} // namespace tern
