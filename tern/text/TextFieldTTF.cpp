// TextFieldTTF: typing into a label.
#include "tern/text/TextFieldTTF.h"

#include "tern/base/Director.h"
#include "tern/base/FileUtils.h"
#include "tern/base/Log.h"
#include "tern/base/StringUtils.h"
#include "tern/platform/GLView.h"

namespace tern {

namespace {

bool isContinuationByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 && byte <= 0xBF;
}

// Characters are the bytes that do not continue a UTF-8 sequence.
size_t countCharacters(const std::string& text)
{
    size_t count = 0;
    for (char c : text)
        if (!isContinuationByte(c)) ++count;
    return count;
}

// U+0008 makes the cursor take no width in the layout.
const char kCursorPrefix = '\b';

} // namespace

TextFieldTTF* TextFieldTTF::textFieldWithPlaceHolder(const std::string& placeholder, const std::string& fontName,
                                                     float fontSize)
{
    auto* field = new (std::nothrow) TextFieldTTF();
    if (!field) return nullptr;
    field->initWithPlaceHolder("", fontName, fontSize);
    field->autorelease();
    if (!placeholder.empty()) field->setPlaceHolder(placeholder);
    return field;
}

TextFieldTTF::TextFieldTTF() : Label(TextHAlignment::LEFT, TextVAlignment::TOP), IMEDelegate() {}

TextFieldTTF::~TextFieldTTF() = default;

bool TextFieldTTF::initWithPlaceHolder(const std::string& placeholder, const std::string& fontName, float fontSize)
{
    _placeHolder = placeholder;
    const bool ttf = FileUtils::getInstance()->isFileExist(fontName) &&
                     setTTFConfig(TTFConfig(fontName, fontSize, GlyphCollection::DYNAMIC));
    if (!ttf) {
        setSystemFontName(fontName);
        setSystemFontSize(fontSize);
    }
    setTextColorInternally(_colorSpaceHolder);
    Label::setString(_placeHolder);
    return true;
}

void TextFieldTTF::setTextColorInternally(const Color4B& color)
{
    if (_currentLabelType == LabelType::BMFONT)
        Node::setColor(Color3B(color.r, color.g, color.b));
    else
        Label::setTextColor(color);
}

// ---------------------------------------------------------------------------
// Attaching to the input method

bool TextFieldTTF::attachWithIME()
{
    const bool attached = IMEDelegate::attachWithIME();
    if (attached) {
        if (GLView* view = Director::getInstance()->getOpenGLView()) view->setIMEKeyboardState(true);
    }
    return attached;
}

bool TextFieldTTF::detachWithIME()
{
    const bool detached = IMEDelegate::detachWithIME();
    if (detached) {
        if (GLView* view = Director::getInstance()->getOpenGLView()) view->setIMEKeyboardState(false);
    }
    return detached;
}

bool TextFieldTTF::canAttachWithIME() { return !_delegate || !_delegate->onTextFieldAttachWithIME(this); }

bool TextFieldTTF::canDetachWithIME() { return !_delegate || !_delegate->onTextFieldDetachWithIME(this); }

void TextFieldTTF::didAttachWithIME()
{
    if (_isAttachWithIME) return;
    _isAttachWithIME = true;
    if (_cursorEnabled) {
        _cursorPosition = _charCount;
        _cursorShowingTime = 1.0f;
    }
    refresh();
}

void TextFieldTTF::didDetachWithIME()
{
    if (!_isAttachWithIME) return;
    _isAttachWithIME = false;
    refresh();
}

// ---------------------------------------------------------------------------
// Editing

void TextFieldTTF::insertText(const char* text, size_t length)
{
    if (!text || length == 0) return;
    std::string part(text, length);
    const size_t lineFeed = part.find('\n');
    if (lineFeed != std::string::npos) part.resize(lineFeed);

    if (!part.empty()) {
        // Broken UTF-8 would make the input text and the label disagree.
        if (!StringUtils::StringUTF8(part).length()) {
            log("TextFieldTTF::insertText: the text is not valid UTF-8; nothing is inserted");
            return;
        }
        if (_delegate && _delegate->onTextFieldInsertText(this, part.c_str(), part.size())) return;
        const size_t added = countCharacters(part);
        _charCount += added;
        if (_cursorEnabled) {
            StringUtils::StringUTF8 chars(_inputText);
            chars.insert(_cursorPosition, part);
            setCursorPosition(_cursorPosition + added);
            setString(chars.getAsCharSequence());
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
    const size_t length = _inputText.size();
    if (length == 0) return;

    // The last character: its continuation bytes and the lead byte before them.
    size_t deleted = 0;
    while (deleted < length && isContinuationByte(_inputText[length - 1 - deleted])) ++deleted;
    if (deleted < length) ++deleted;

    if (_delegate && _delegate->onTextFieldDeleteBackward(this, _inputText.c_str() + length - deleted, deleted))
        return;

    if (deleted == length) {
        _inputText.clear();
        _charCount = 0;
        setCursorPosition(0);
        setString(_inputText);
        return;
    }
    if (!_cursorEnabled) {
        setString(_inputText.substr(0, length - deleted));
    } else if (_cursorPosition > 0) {
        setCursorPosition(_cursorPosition - 1);
        StringUtils::StringUTF8 chars(_inputText);
        chars.deleteChar(_cursorPosition);
        _charCount = chars.length();
        setString(chars.getAsCharSequence());
    }
}

void TextFieldTTF::appendString(const std::string& text) { insertText(text.data(), text.size()); }

void TextFieldTTF::controlKey(EventKeyboard::KeyCode keyCode)
{
    if (!_cursorEnabled) return;
    using Key = EventKeyboard::KeyCode;
    switch (keyCode) {
    case Key::KEY_ESCAPE:
        detachWithIME();
        break;
    case Key::KEY_HOME:
    case Key::KEY_KP_HOME:
        _cursorPosition = 0;
        _cursorShowingTime = 1.0f;
        refresh();
        break;
    case Key::KEY_END:
        _cursorPosition = _charCount;
        _cursorShowingTime = 1.0f;
        refresh();
        break;
    case Key::KEY_DELETE:
    case Key::KEY_KP_DELETE:
        if (_cursorPosition < _charCount) {
            StringUtils::StringUTF8 chars(_inputText);
            chars.deleteChar(_cursorPosition);
            setCursorPosition(_cursorPosition);
            _charCount = chars.length();
            setString(chars.getAsCharSequence());
        }
        break;
    case Key::KEY_LEFT_ARROW:
        if (_cursorPosition > 0) {
            setCursorPosition(_cursorPosition - 1);
            refresh();
        }
        break;
    case Key::KEY_RIGHT_ARROW:
        if (_cursorPosition < _charCount) {
            setCursorPosition(_cursorPosition + 1);
            refresh();
        }
        break;
    default:
        break;
    }
}

void TextFieldTTF::setCursorPosition(size_t position)
{
    if (!_cursorEnabled || position > _charCount) return;
    _cursorPosition = position;
    _cursorShowingTime = 1.0f;
}

// ---------------------------------------------------------------------------
// Showing

void TextFieldTTF::setString(const std::string& text)
{
    std::string displayText;
    size_t count = 0;
    if (text.empty()) {
        _inputText.clear();
    } else {
        _inputText = text;
        count = countCharacters(_inputText);
        if (_secureTextEntry) {
            displayText.reserve(_passwordStyleText.size() * count);
            for (size_t i = 0; i < count; ++i) displayText += _passwordStyleText;
        } else {
            displayText = _inputText;
        }
    }

    if (_cursorEnabled && count != _charCount) {
        _cursorPosition = count;
        removeAllChildrenWithCleanup(false);
    }

    if (_inputText.empty() && !(_cursorEnabled && _isAttachWithIME)) {
        setTextColorInternally(_colorSpaceHolder);
        Label::setString(_placeHolder);
    } else {
        makeStringSupportCursor(displayText);
        setTextColorInternally(_colorText);
        Label::setString(displayText);
    }
    _charCount = count;
}

void TextFieldTTF::makeStringSupportCursor(std::string& displayText)
{
    if (!_cursorEnabled || !_isAttachWithIME) return;
    const std::string cursor = std::string(1, kCursorPrefix) + _cursorChar;
    if (displayText.empty()) {
        displayText = cursor;
        return;
    }
    StringUtils::StringUTF8 chars(displayText);
    if (_cursorPosition > chars.length()) _cursorPosition = chars.length();
    chars.insert(_cursorPosition, cursor);
    displayText = chars.getAsCharSequence();
}

void TextFieldTTF::setTextColor(const Color4B& color)
{
    _colorText = color;
    if (!_inputText.empty()) setTextColorInternally(_colorText);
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

void TextFieldTTF::setPlaceHolder(const std::string& text)
{
    _placeHolder = text;
    if (_inputText.empty() && !_isAttachWithIME) {
        setTextColorInternally(_colorSpaceHolder);
        Label::setString(_placeHolder);
    }
}

void TextFieldTTF::setSecureTextEntry(bool value)
{
    if (_secureTextEntry == value) return;
    _secureTextEntry = value;
    refresh();
}

void TextFieldTTF::setPasswordTextStyle(const std::string& text)
{
    if (text.empty() || text == _passwordStyleText) return;
    _passwordStyleText = text;
    refresh();
}

void TextFieldTTF::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (_delegate && _delegate->onVisit(this, renderer, parentTransform, parentFlags)) return;
    Label::visit(renderer, parentTransform, parentFlags);
}

// The cursor blinks: shown for half a second, hidden for half a second.
void TextFieldTTF::update(float delta)
{
    if (!_cursorEnabled || !_isAttachWithIME) return;
    _cursorShowingTime -= delta;
    if (_cursorShowingTime < -0.5f) _cursorShowingTime = 0.5f;
    Sprite* cursor = getLetter(static_cast<int>(_cursorPosition) + 1);
    if (!cursor) return;
    if (_currentLabelType == LabelType::BMFONT) cursor->setColor(getColor());
    cursor->setOpacity(_cursorShowingTime >= 0.0f ? 255 : 0);
    cursor->setDirty(true);
}

} // namespace tern
