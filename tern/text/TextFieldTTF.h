// TextFieldTTF: an editable label. While attached to the input method, typed
// text is inserted and backspace removes the last character; an empty field
// shows its placeholder in the placeholder colour, and secure entry shows one
// replacement string per character.
//
//     auto* name = tern::TextFieldTTF::textFieldWithPlaceHolder("enter name", "fonts/Rizor.ttf", 36);
//     layer->addChild(name);
//     name->attachWithIME();          // opens the keyboard; typed text arrives in insertText
//     name->getString();              // what was typed (never the placeholder)
//
// Main thread only.
#pragma once

#include <string>

#include "tern/platform/IMEDelegate.h"
#include "tern/text/Label.h"

namespace tern {

class TextFieldTTF;

// Lets an owner take over steps of a field: each answer of true means "handled, stop here".
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool onTextFieldAttachWithIME(TextFieldTTF* sender) { return false; }
    virtual bool onTextFieldDetachWithIME(TextFieldTTF* sender) { return false; }
    virtual bool onTextFieldInsertText(TextFieldTTF* sender, const char* text, size_t length) { return false; }
    virtual bool onTextFieldDeleteBackward(TextFieldTTF* sender, const char* deletedText, size_t length)
    {
        return false;
    }
    virtual bool onVisit(TextFieldTTF* sender, Renderer* renderer, const Mat4& transform, uint32_t flags)
    {
        return false;
    }
};

class TextFieldTTF : public Label, public IMEDelegate {
public:
    static TextFieldTTF* textFieldWithPlaceHolder(const std::string& placeholder, const std::string& fontName,
                                                  float fontSize);

    TextFieldTTF();
    ~TextFieldTTF() override;

    // A TrueType label when the font file exists and loads, else a system-font one; always true.
    bool initWithPlaceHolder(const std::string& placeholder, const std::string& fontName, float fontSize);

    TextFieldDelegate* getDelegate() const { return _delegate; }
    void setDelegate(TextFieldDelegate* delegate) { _delegate = delegate; }
    // Characters of the input text (UTF-8 lead bytes).
    size_t getCharCount() const { return _charCount; }

    bool attachWithIME() override;
    bool detachWithIME() override;
    virtual const Color4B& getColorSpaceHolder() const { return _colorSpaceHolder; }
    virtual void setColorSpaceHolder(const Color3B& color);
    virtual void setColorSpaceHolder(const Color4B& color);
    virtual void appendString(const std::string& text);
    virtual void setPlaceHolder(const std::string& text);
    virtual const std::string& getPlaceHolder() const { return _placeHolder; }
    virtual void setSecureTextEntry(bool value);
    virtual void setPasswordTextStyle(const std::string& text);
    virtual bool isSecureTextEntry() const { return _secureTextEntry; }
    const std::string& getPasswordTextStyle() const { return _passwordStyleText; }
    bool isAttachedWithIME() const { return _isAttachWithIME; }

    bool canAttachWithIME() override;
    bool canDetachWithIME() override;
    void didAttachWithIME() override;
    void didDetachWithIME() override;
    void insertText(const char* text, size_t length) override;
    void deleteBackward() override;
    const std::string& getContentText() override { return _inputText; }
    void controlKey(EventKeyboard::KeyCode keyCode) override;

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void update(float delta) override;
    void setString(const std::string& text) override;
    const std::string& getString() const override { return _inputText; }
    void setTextColor(const Color4B& color) override;

    // The cursor (off unless a subclass turns it on).
    void setCursorEnabled(bool enabled) { _cursorEnabled = enabled; }
    bool isCursorEnabled() const { return _cursorEnabled; }
    void setCursorPosition(size_t position);
    size_t getCursorPosition() const { return _cursorPosition; }

protected:
    void setTextColorInternally(const Color4B& color);
    void makeStringSupportCursor(std::string& displayText);
    // Shows the input text again (after a cursor move).
    void refresh() { setString(_inputText); }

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
