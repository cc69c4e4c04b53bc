// IMEDelegate: anything that can receive typed text (a text field).
//
//     class NameField : public tern::Node, public tern::IMEDelegate {
//         bool canAttachWithIME() override { return true; }
//         bool canDetachWithIME() override { return true; }
//         void insertText(const char* text, size_t length) override { _name.append(text, length); }
//         void deleteBackward() override { ... }
//     };
//     field->attachWithIME();   // typed text now arrives in insertText
//
// A delegate registers itself with the IMEDispatcher while it exists. Text
// arrives as UTF-8 byte runs (one run may hold several characters).
#pragma once

#include <cstddef>
#include <string>

#include "tern/math/Geometry.h"
#include "tern/base/EventKeyboard.h"

namespace tern {

// Where the on-screen keyboard was and will be (design points, origin bottom left).
struct IMEKeyboardNotificationInfo {
    Rect begin;
    Rect end;
    float duration = 0.0f;
};

class IMEDelegate {
public:
    virtual ~IMEDelegate();

    // Asks the dispatcher to make this the attached delegate; true when it is.
    virtual bool attachWithIME();
    // Asks the dispatcher to let this delegate go; true when it did.
    virtual bool detachWithIME();

protected:
    friend class IMEDispatcher;

    // Registers with the dispatcher.
    IMEDelegate();

    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}
    virtual void insertText(const char* text, size_t length) {}
    virtual void deleteBackward() {}
    virtual void controlKey(EventKeyboard::KeyCode keyCode) {}
    virtual const std::string& getContentText();

    virtual void keyboardWillShow(IMEKeyboardNotificationInfo& info) {}
    virtual void keyboardDidShow(IMEKeyboardNotificationInfo& info) {}
    virtual void keyboardWillHide(IMEKeyboardNotificationInfo& info) {}
    virtual void keyboardDidHide(IMEKeyboardNotificationInfo& info) {}
};

} // namespace tern
