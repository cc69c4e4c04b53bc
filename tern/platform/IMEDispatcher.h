// IMEDispatcher: routes typed text from the window layer to the attached IMEDelegate.
//
//     auto* ime = tern::IMEDispatcher::sharedDispatcher();
//     ime->dispatchInsertText("\xC3\xA9", 2);   // "é" to the attached delegate, if any
//     ime->dispatchDeleteBackward();
//
// Delegates register themselves on construction. At most one is attached; a
// new one is attached only when the current one lets go and the new one
// accepts. Keyboard show and hide news go to every registered delegate.
// Main thread only.
#pragma once

#include <cstddef>
#include <list>

#include "tern/platform/IMEDelegate.h"

namespace tern {

class IMEDispatcher {
public:
    // The one dispatcher, made on first use.
    static IMEDispatcher* sharedDispatcher();

    // Appends a delegate; null or one already registered is ignored.
    void addDelegate(IMEDelegate* delegate);
    // Forgets a delegate; when it was attached, none is (no callbacks run).
    void removeDelegate(IMEDelegate* delegate);
    // Makes the delegate the attached one when the current one lets go and it accepts.
    bool attachDelegateWithIME(IMEDelegate* delegate);
    // Lets the attached delegate go when it agrees; false for any other delegate.
    bool detachDelegateWithIME(IMEDelegate* delegate);

    // Text to the attached delegate (null or empty text is dropped).
    void dispatchInsertText(const char* text, size_t length);
    void dispatchDeleteBackward();
    void dispatchControlKey(EventKeyboard::KeyCode keyCode);
    // The attached delegate's text, or the empty string.
    const std::string& getContentText();

    void dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info);

    IMEDelegate* getAttachedDelegate() const { return _attached; }
    bool isRegistered(const IMEDelegate* delegate) const;

private:
    IMEDispatcher() = default;
    void notifyAll(void (IMEDelegate::*operation)(IMEKeyboardNotificationInfo&), IMEKeyboardNotificationInfo& info);

    std::list<IMEDelegate*> _delegates;
    IMEDelegate* _attached = nullptr;
};

} // namespace tern
