// EditBoxImplLinux: the platform half of an edit box on Linux. While editing,
// it is the attached input delegate of the platform's text input (SDL text
// events through the IME dispatcher) and the keyboard is open; the engine
// draws its text (masked for passwords) or its placeholder with a label. It
// keeps the input mode, input flag, return type and maximum length, draws with
// the fonts, colours and alignment it is given, and tells its owner when
// editing began, the text changed and editing ended.
//
//     auto* box = tern::ui::EditBoxImplLinux::create(tern::Size(200, 30), 18);
//     box->setMaxLength(12);
//     box->setInputFlag(tern::ui::EditBoxImplLinux::InputFlag::PASSWORD);
//     box->owner.textChanged = [](const std::string& text) { ... };
//     box->openKeyboard();   // typed text arrives until return or closeKeyboard()
#pragma once

#include <functional>
#include <string>

#include "tern/platform/IMEDelegate.h"
#include "tern/text/FontDefinition.h"
#include "tern/ui/Widget.h"

namespace tern {
class Label;
}

namespace tern::ui {

class EditBoxImplLinux : public Widget, public IMEDelegate {
public:
    enum class InputMode : int32_t { ANY = 0, EMAIL_ADDRESS, NUMERIC, PHONE_NUMBER, URL, DECIMAL, SINGLE_LINE };
    enum class InputFlag : int32_t {
        PASSWORD = 0,
        SENSITIVE,
        INITIAL_CAPS_WORD,
        INITIAL_CAPS_SENTENCE,
        INITIAL_CAPS_ALL_CHARACTERS,
        LOWERCASE_ALL_CHARACTERS,
    };
    enum class KeyboardReturnType : int32_t { DEFAULT = 0, DONE, SEND, SEARCH, GO, NEXT };
    enum class EndAction : int32_t { UNKNOWN = 0, TAB_TO_NEXT = 1, TAB_TO_PREVIOUS = 2, RETURN = 3 };
    // The keyboard kind an input mode asks for (the values of the mobile toolkits).
    enum class KeyboardType : int32_t { DEFAULT = 0, URL = 3, PHONE_PAD = 5, EMAIL_ADDRESS = 7, DECIMAL_PAD = 8 };

    // What the engine-side edit box hears.
    struct Owner {
        std::function<void()> editingDidBegin;
        std::function<void(const std::string&)> textChanged;
        std::function<void(const std::string&, EndAction)> editingDidEndWithAction;
        std::function<void()> editingDidEnd;
        std::function<void()> editingReturn;
    };

    // A box of the size drawing its text in the system font at the size; autoreleased.
    static EditBoxImplLinux* create(const Size& size, float fontSize);

    EditBoxImplLinux() = default;
    ~EditBoxImplLinux() override;

    bool initWithSize(const Size& size, float fontSize);

    // Starts editing (also on a tap): the box takes the text input and the
    // owner hears editingDidBegin. Nothing when another field keeps the input.
    void openKeyboard();
    // Ends editing: the owner hears editingDidEndWithAction, editingDidEnd and
    // editingReturn, in that order. Return on a single-line box does the same.
    void closeKeyboard();
    bool isEditing() const { return _editState; }

    // Replaces the text as it is (no length check, no textChanged).
    void setText(const std::string& text);
    const std::string& getText() const { return _text; }
    // Shown, in the placeholder's font and colour, while the text is empty.
    void setPlaceHolder(const std::string& placeholder);
    // In characters; typing that would pass it is refused whole. Negative: no limit.
    void setMaxLength(int maxLength) { _maxLength = maxLength; }
    int getMaxLength() const { return _maxLength; }
    // ANY is multi-line (return types a new line); every other mode ends
    // editing at return and keeps the first line of pasted text.
    void setInputMode(InputMode mode);
    InputMode getInputMode() const { return _inputMode; }
    // Picks the keyboard kind of an input mode. Text comes from the physical
    // keyboard on Linux, so the kind only tells the owner what was asked for.
    void setKeyboardType(InputMode mode);
    KeyboardType getKeyboardType() const { return _keyboardType; }
    // PASSWORD shows one mask character per character typed; the other flags
    // are kept for the owner.
    void setInputFlag(InputFlag flag);
    InputFlag getInputFlag() const { return _inputFlag; }
    // Names the end action a return gives: NEXT tabs on; SEND, SEARCH and GO return.
    void setReturnType(KeyboardReturnType type) { _returnType = type; }
    KeyboardReturnType getReturnType() const { return _returnType; }
    void setFontColor(const Color3B& color);
    void setPlaceholderFontColor(const Color3B& color);
    // The font of the typed text: a system font name or a font file, and its size.
    void setFont(const std::string& fontName, float fontSize);
    // The placeholder's font; until set, the text's.
    void setPlaceholderFont(const std::string& fontName, float fontSize);
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const { return _alignment; }
    // The name of the font the text is drawn with.
    const std::string& getDefaultFontName() const { return _fontName; }
    // Places the box over a rectangle of its parent's space (points).
    void updateFrame(const Rect& rect);
    // The end action reported when editing ends now.
    EndAction getEndAction() const;
    // What the label shows: the (masked) text, or the placeholder while empty.
    const std::string& getDisplayedText() const;

    Owner owner;

protected:
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    void didAttachWithIME() override;
    void didDetachWithIME() override;
    void insertText(const char* text, size_t length) override;
    void deleteBackward() override;
    const std::string& getContentText() override { return _text; }
    void releaseUpEvent() override;
    void onSizeChanged() override;

private:
    bool isMultiLine() const { return _inputMode == InputMode::ANY; }
    void textDidChange();
    void refreshLabel();
    void placeLabel();

    Label* _label = nullptr;
    std::string _text;
    std::string _placeholder;
    int _maxLength = -1;
    InputMode _inputMode = InputMode::SINGLE_LINE;
    InputFlag _inputFlag = InputFlag::INITIAL_CAPS_ALL_CHARACTERS;
    KeyboardReturnType _returnType = KeyboardReturnType::DEFAULT;
    Color3B _fontColor{255, 255, 255};
    Color3B _placeholderColor{192, 192, 192};
    std::string _fontName = "DejaVu Sans";
    float _fontSize = 0.0f;
    std::string _placeholderFontName; // empty: the text's font
    float _placeholderFontSize = 0.0f;
    TextHAlignment _alignment = TextHAlignment::LEFT;
    KeyboardType _keyboardType = KeyboardType::DEFAULT;
    bool _editState = false;
    bool _returnPressed = false;
};

} // namespace tern::ui
