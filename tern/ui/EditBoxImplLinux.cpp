/*
 * Draws an edit box and receives its typed text in the same object. Input changes _text, and
 * refreshLabel then works out what the label shows: the text, its mask or the placeholder. An edit
 * starts with a tap or openKeyboard, is marked by _editState from didAttachWithIME on, and ends in
 * didDetachWithIME, which reports to the owner. A return key sets _returnPressed before detaching,
 * so that getEndAction can tell it from other ends.
 */
#include "tern/ui/EditBoxImplLinux.h"

#include "tern/base/Director.h"
#include "tern/platform/GLView.h"
#include "tern/text/Label.h"

namespace tern::ui {

namespace {
// The number of UTF-8 characters (lead bytes) in the text.
size_t characterCount(const std::string& text)
{
    size_t count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

const char* const kMaskCharacter = "*";
// The inset of the text inside the box, in points.
constexpr float kPadding = 5.0f;

void setKeyboardOpen(bool open)
{
    if (GLView* view = Director::getInstance()->getOpenGLView()) view->setIMEKeyboardState(open);
}
} // namespace

EditBoxImplLinux* EditBoxImplLinux::create(const Size& size, float fontSize)
{
    auto* box = new (std::nothrow) EditBoxImplLinux();
    // A box that fails to initialise has not been autoreleased yet, so it is deleted directly
    // below.
    if (box && box->initWithSize(size, fontSize)) {
        box->autorelease();
        return box;
    }
    delete box;
    return nullptr;
}

EditBoxImplLinux::~EditBoxImplLinux()
{
    // A box destroyed in the middle of an edit still closes the keyboard; the owner's callbacks
    // are not called from here.
    if (_editState) setKeyboardOpen(false);
}

bool EditBoxImplLinux::initWithSize(const Size& size, float fontSize)
{
    if (!Widget::init()) return false;
    ignoreContentAdaptWithSize(false);
    setContentSize(size);
    _fontSize = fontSize;
    _label =
        Label::createWithSystemFont("", _fontName, fontSize, Size::ZERO, TextHAlignment::LEFT, TextVAlignment::CENTER);
    if (!_label) return false;
    addProtectedChild(_label);
    placeLabel();
    setTouchEnabled(true);
    refreshLabel();
    return true;
}

void EditBoxImplLinux::setText(const std::string& text)
{
    _text = text;
    refreshLabel();
}

void EditBoxImplLinux::setPlaceHolder(const std::string& placeholder)
{
    _placeholder = placeholder;
    refreshLabel();
}

void EditBoxImplLinux::setInputFlag(InputFlag flag)
{
    _inputFlag = flag;
    refreshLabel();
}

void EditBoxImplLinux::setFontColor(const Color3B& color)
{
    _fontColor = color;
    refreshLabel();
}

void EditBoxImplLinux::setPlaceholderFontColor(const Color3B& color)
{
    _placeholderColor = color;
    refreshLabel();
}

void EditBoxImplLinux::setFont(const std::string& fontName, float fontSize)
{
    _fontName = fontName;
    _fontSize = fontSize;
    refreshLabel();
}

void EditBoxImplLinux::setPlaceholderFont(const std::string& fontName, float fontSize)
{
    _placeholderFontName = fontName;
    _placeholderFontSize = fontSize;
    refreshLabel();
}

void EditBoxImplLinux::setTextHorizontalAlignment(TextHAlignment alignment)
{
    _alignment = alignment;
    placeLabel();
}

void EditBoxImplLinux::setInputMode(InputMode mode)
{
    _inputMode = mode;
    // Keeps the keyboard kind in step with the mode; a later setKeyboardType call can change the
    // kind alone.
    setKeyboardType(mode);
}

void EditBoxImplLinux::setKeyboardType(InputMode mode)
{
    switch (mode) {
    case InputMode::EMAIL_ADDRESS:
        _keyboardType = KeyboardType::EMAIL_ADDRESS;
        break;
    case InputMode::NUMERIC:
    case InputMode::DECIMAL:
        _keyboardType = KeyboardType::DECIMAL_PAD;
        break;
    case InputMode::PHONE_NUMBER:
        _keyboardType = KeyboardType::PHONE_PAD;
        break;
    case InputMode::URL:
        _keyboardType = KeyboardType::URL;
        break;
    // ANY and SINGLE_LINE end up here.
    default:
        _keyboardType = KeyboardType::DEFAULT;
        break;
    }
}

void EditBoxImplLinux::updateFrame(const Rect& rect)
{
    setContentSize(rect.size);
    const Vec2 anchor = getAnchorPoint();
    // A node's position is that of its anchor point, so the anchor's share of the size is added. A
    // 200 x 30 rectangle at (10, 20) with anchor (0.5, 0.5) gives (110, 35).
    setPosition(Vec2(rect.origin.x + anchor.x * rect.size.width, rect.origin.y + anchor.y * rect.size.height));
    placeLabel();
}

void EditBoxImplLinux::onSizeChanged()
{
    Widget::onSizeChanged();
    placeLabel();
}

// The label sits inside the padded box, at the side (or centre) the alignment names.
void EditBoxImplLinux::placeLabel()
{
    // initWithSize sets the size before it makes the label, so a size change can arrive here
    // without one.
    if (!_label) return;
    const Size size = getContentSize();
    // The anchor matches the side the text is held to, so longer text grows away from it. In a box
    // 200 wide, x is 5 for left, 100 for centre and 195 for right.
    float x = kPadding, anchorX = 0.0f;
    if (_alignment == TextHAlignment::CENTER) {
        x = size.width / 2.0f;
        anchorX = 0.5f;
    } else if (_alignment == TextHAlignment::RIGHT) {
        x = size.width - kPadding;
        anchorX = 1.0f;
    }
    _label->setHorizontalAlignment(_alignment);
    _label->setAnchorPoint(Vec2(anchorX, 0.5f));
    _label->setPosition(Vec2(x, size.height / 2.0f));
}

// Needs the label, so it may be called only after initWithSize has succeeded.
const std::string& EditBoxImplLinux::getDisplayedText() const { return _label->getString(); }

void EditBoxImplLinux::refreshLabel()
{
    if (!_label) return;
    if (_text.empty()) {
        // The placeholder font's name decides for both values: while it is empty, a placeholder
        // size set on its own has no effect.
        const bool ownFont = !_placeholderFontName.empty();
        _label->setSystemFontName(ownFont ? _placeholderFontName : _fontName);
        _label->setSystemFontSize(ownFont ? _placeholderFontSize : _fontSize);
        _label->setString(_placeholder);
        _label->setColor(_placeholderColor);
        return;
    }
    _label->setSystemFontName(_fontName);
    _label->setSystemFontSize(_fontSize);
    if (_inputFlag == InputFlag::PASSWORD) {
        // The mask counts characters, not bytes: a text of two characters in three bytes shows as
        // "**".
        std::string masked;
        for (size_t i = characterCount(_text); i > 0; --i)
            masked += kMaskCharacter;
        _label->setString(masked);
    } else {
        _label->setString(_text);
    }
    _label->setColor(_fontColor);
}

// --- Editing ---

void EditBoxImplLinux::releaseUpEvent()
{
    Widget::releaseUpEvent();
    openKeyboard();
}

void EditBoxImplLinux::openKeyboard()
{
    if (attachWithIME()) setKeyboardOpen(true);
}

void EditBoxImplLinux::closeKeyboard()
{
    // Only starts the detach. The keyboard is closed in didDetachWithIME, which also covers a
    // detach that did not come from this method.
    if (!_editState) return;
    detachWithIME();
}

void EditBoxImplLinux::didAttachWithIME()
{
    _editState = true;
    // Forgets the return of an earlier edit, which would otherwise give this one the wrong end
    // action.
    _returnPressed = false;
    if (owner.editingDidBegin) owner.editingDidBegin();
}

void EditBoxImplLinux::didDetachWithIME()
{
    // Cleared before the owner hears anything, so isEditing is false inside the callbacks and a
    // closeKeyboard call from one of them does nothing.
    _editState = false;
    setKeyboardOpen(false);
    // The owner may drop this box from its callbacks.
    retain();
    // Worked out before the callbacks run, because a callback that starts a new edit resets
    // _returnPressed.
    const EndAction action = getEndAction();
    if (owner.editingDidEndWithAction) owner.editingDidEndWithAction(_text, action);
    if (owner.editingDidEnd) owner.editingDidEnd();
    if (owner.editingReturn) owner.editingReturn();
    release();
}

EditBoxImplLinux::EndAction EditBoxImplLinux::getEndAction() const
{
    // An edit that ended without the return key has no action to name. A return with type DEFAULT
    // or DONE gives UNKNOWN as well.
    if (!_returnPressed) return EndAction::UNKNOWN;
    switch (_returnType) {
    case KeyboardReturnType::NEXT:
        return EndAction::TAB_TO_NEXT;
    case KeyboardReturnType::SEND:
    case KeyboardReturnType::SEARCH:
    case KeyboardReturnType::GO:
        return EndAction::RETURN;
    default:
        return EndAction::UNKNOWN;
    }
}

// A run that would pass the maximum length is refused whole, as a field refuses
// a replacement that would make the text too long.
void EditBoxImplLinux::insertText(const char* text, size_t length)
{
    std::string run(text, length);
    // Only a lone line feed counts as the return key. In a multi-line box it falls through and is
    // added as text.
    if (run == "\n" && !isMultiLine()) {
        _returnPressed = true;
        closeKeyboard();
        return;
    }
    // Without a line feed, find gives npos and the whole run is kept. "ab\ncd" becomes "ab", and a
    // run that starts with a line feed becomes empty and is dropped next.
    if (!isMultiLine()) run = run.substr(0, run.find('\n'));
    if (run.empty()) return;
    // With a maximum of 5, "abc" plus "def" would make 6, so none of "def" is added. A maximum of
    // 0 refuses all typing.
    if (_maxLength >= 0 && characterCount(_text) + characterCount(run) > static_cast<size_t>(_maxLength)) return;
    _text += run;
    textDidChange();
}

void EditBoxImplLinux::deleteBackward()
{
    if (_text.empty()) return;
    // The empty test above keeps this subtraction from wrapping round. For 61 E2 82 AC, cut goes
    // from 3 to 1 and the erase leaves the single byte 61.
    size_t cut = _text.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(_text[cut]) & 0xC0) == 0x80)
        --cut;
    _text.erase(cut);
    textDidChange();
}

void EditBoxImplLinux::textDidChange()
{
    // The label is refreshed first, so getDisplayedText is current inside the callback. setText
    // reports no textChanged, so an owner that corrects the text from there does not set off
    // another call.
    refreshLabel();
    if (owner.textChanged) owner.textChanged(_text);
}

} // namespace tern::ui
