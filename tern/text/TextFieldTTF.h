// TextFieldTTF: an editable label. Attached to the input method, typed text
// is appended to it and backspace removes the last character; while empty it
// shows a placeholder in the placeholder colour; in secure mode it shows one
// replacement string per character instead of the text.
//
//     auto* password = tern::TextFieldTTF::textFieldWithPlaceHolder("enter password", "fonts/Rizor.ttf", 36);
//     password->setSecureTextEntry(true);
//     password->setPasswordTextStyle("*");
//     password->attachWithIME();             // typed text now arrives here; "abc" shows as "***"
//     std::string typed = password->getString();
//
// An optional delegate may take over each step. Main thread only.
#pragma once

#include <cstddef>
#include <string>

#include "tern/platform/IMEDelegate.h"
#include "tern/text/Label.h"

namespace tern {

class Renderer;
class TextFieldTTF;

// Answers true to take a step over from the field.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool onTextFieldAttachWithIME(TextFieldTTF* sender) { return false; }
    virtual bool onTextFieldDetachWithIME(TextFieldTTF* sender) { return false; }
    virtual bool onTextFieldInsertText(TextFieldTTF* sender, const char* text, size_t length) { return false; }
    virtual bool onTextFieldDeleteBackward(TextFieldTTF* sender, const char* deleted, size_t length) { return false; }
    virtual bool onVisit(TextFieldTTF* sender, Renderer* renderer, const Mat4& transform, uint32_t flags)
    {
        return false;
    }
};

class TextFieldTTF : public Label, public IMEDelegate {
public:
    // A field showing the placeholder in the font (a TrueType file, else a system font), autoreleased.
    static TextFieldTTF* textFieldWithPlaceHolder(const std::string& placeholder, const std::string& fontName,
                                                  float fontSize);

    TextFieldTTF();
    ~TextFieldTTF() override;

    // True always; the font falls back to a system font of that name.
    bool initWithPlaceHolder(const std::string& placeholder, const std::string& fontName, float fontSize);

    // Attaches (or detaches) with the input method, then opens (or closes) the keyboard.
    bool attachWithIME() override;
    bool detachWithIME() override;
    // The placeholder's colour (the typed text keeps setTextColor's).
    virtual const Color4B& getColorSpaceHolder() const { return _colorSpaceHolder; }
    virtual void setColorSpaceHolder(const Color3B& color);
    virtual void setColorSpaceHolder(const Color4B& color);
    // Types the text at the cursor, as insertText does.
    virtual void appendString(const std::string& text);
    virtual void setPlaceHolder(const std::string& text);
    virtual const std::string& getPlaceHolder() const { return _placeHolder; }
    // Shows each typed character as the password style (a bullet by default).
    virtual void setSecureTextEntry(bool value);
    // What stands for each character in secure mode; empty text is ignored.
    virtual void setPasswordTextStyle(const std::string& text);
    virtual bool isSecureTextEntry() const { return _secureTextEntry; }

    bool canAttachWithIME() override;
    bool canDetachWithIME() override;
    void didAttachWithIME() override;
    void didDetachWithIME() override;
    // Typed text up to a line feed goes in at the cursor (the delegate may refuse it); a line
    // feed then ends the input (detaches) unless the delegate keeps it.
    void insertText(const char* text, size_t length) override;
    // Deletes the character (not byte) before the cursor, unless the delegate refuses.
    void deleteBackward() override;
    const std::string& getContentText() override { return _inputText; }
    // With the cursor on: the keys that end the input, move the cursor (to either end or by a
    // character) and delete the character after it.
    void controlKey(EventKeyboard::KeyCode keyCode) override;

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    // Blinks the cursor while attached.
    void update(float delta) override;
    // Shows text (or its replacement in secure mode), or the placeholder when it is empty.
    void setString(const std::string& text) override;
    // The typed text, never its replacement.
    const std::string& getString() const override { return _inputText; }
    void setTextColor(const Color4B& color) override;

    void setDelegate(TextFieldDelegate* delegate) { _delegate = delegate; }
    TextFieldDelegate* getDelegate() const { return _delegate; }
    size_t getCharCount() const { return _charCount; }
    const std::string& getPasswordTextStyle() const { return _passwordStyleText; }
    bool isAttachedWithIME() const { return _isAttachWithIME; }
    void setCursorEnabled(bool enabled) { _cursorEnabled = enabled; }
    bool isCursorEnabled() const { return _cursorEnabled; }
    void setCursorPosition(size_t position);
    size_t getCursorPosition() const { return _cursorPosition; }
    void setCursorChar(char cursor) { _cursorChar = cursor; }

protected:
    void setTextColorInternally(const Color4B& color);
    // The display text with the cursor put in (only when the cursor shows).
    void makeStringSupportCursor(std::string& displayText);

    TextFieldDelegate* _delegate = nullptr;
    size_t _charCount = 0;
    std::string _inputText;
    std::string _placeHolder;
    Color4B _colorSpaceHolder{127, 127, 127, 255};
    Color4B _colorText{255, 255, 255, 255};
    bool _secureTextEntry = false;
    std::string _passwordStyleText = "\xE2\x80\xA2";
    bool _cursorEnabled = false;
    size_t _cursorPosition = 0;
    char _cursorChar = '|';
    float _cursorShowingTime = 0.0f;
    bool _isAttachWithIME = false;
};

} // namespace tern
