/*
 * Keeps a list of registered delegates and a pointer to the one that receives typing. A delegate
 * enters the list in its constructor and leaves it in its destructor. Attaching and detaching ask
 * the can-hooks first, then change the pointer, then call the did-hooks. Text, deletions and
 * control keys go to the attached delegate alone, while keyboard notifications go through
 * notifyAll.
 */
#include "tern/platform/IMEDispatcher.h"

#include <algorithm>

namespace tern {

namespace {
// getContentText returns a reference, so the empty answer needs an object that outlives the call.
const std::string kEmpty;
}

// IMEDelegate

IMEDelegate::IMEDelegate() { IMEDispatcher::sharedDispatcher()->addDelegate(this); }

IMEDelegate::~IMEDelegate() { IMEDispatcher::sharedDispatcher()->removeDelegate(this); }

bool IMEDelegate::attachWithIME() { return IMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this); }

bool IMEDelegate::detachWithIME() { return IMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this); }

const std::string& IMEDelegate::getContentText() { return kEmpty; }

// IMEDispatcher

IMEDispatcher* IMEDispatcher::sharedDispatcher()
{
    // Being local to the function, it is constructed before the first delegate's constructor
    // finishes, even for a delegate that is a global in another file.
    static IMEDispatcher instance;
    return &instance;
}

bool IMEDispatcher::isRegistered(const IMEDelegate* delegate) const
{
    return std::find(_delegates.begin(), _delegates.end(), delegate) != _delegates.end();
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate)
{
    if (!delegate || isRegistered(delegate)) return;
    _delegates.push_back(delegate);
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate)
{
    if (!delegate || !isRegistered(delegate)) return;
    // Without this, the next dispatch would call through a pointer to a destroyed delegate.
    if (_attached == delegate) _attached = nullptr;
    _delegates.remove(delegate);
}

bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate)
{
    if (!delegate || !isRegistered(delegate)) return false;
    if (_attached) {
        if (_attached == delegate) return true;
        // Both are asked before anything changes, so a refusal from either leaves the old delegate
        // attached.
        if (!_attached->canDetachWithIME() || !delegate->canAttachWithIME()) return false;
        IMEDelegate* old = _attached;
        // Cleared before the hook runs, so text dispatched from inside didDetachWithIME is
        // dropped.
        _attached = nullptr;
        old->didDetachWithIME();
    } else if (!delegate->canAttachWithIME()) {
        return false;
    }
    _attached = delegate;
    delegate->didAttachWithIME();
    return true;
}

bool IMEDispatcher::detachDelegateWithIME(IMEDelegate* delegate)
{
    if (!delegate || delegate != _attached || !delegate->canDetachWithIME()) return false;
    _attached = nullptr;
    delegate->didDetachWithIME();
    return true;
}

void IMEDispatcher::dispatchInsertText(const char* text, size_t length)
{
    if (!text || length == 0 || !_attached) return;
    _attached->insertText(text, length);
}

void IMEDispatcher::dispatchDeleteBackward()
{
    if (_attached) _attached->deleteBackward();
}

void IMEDispatcher::dispatchControlKey(EventKeyboard::KeyCode keyCode)
{
    if (_attached) _attached->controlKey(keyCode);
}

const std::string& IMEDispatcher::getContentText() { return _attached ? _attached->getContentText() : kEmpty; }

// Keyboard news reach every delegate; one may unregister another meanwhile, so walk a copy.
void IMEDispatcher::notifyAll(void (IMEDelegate::*operation)(IMEKeyboardNotificationInfo&),
                              IMEKeyboardNotificationInfo& info)
{
    const std::list<IMEDelegate*> delegates = _delegates;
    for (IMEDelegate* d : delegates) {
        // The live list is asked again because the copy may hold destroyed delegates. With A, B
        // and C copied, if A's callback destroys B, B is skipped and C is still called.
        if (isRegistered(d)) (d->*operation)(info);
    }
}

void IMEDispatcher::dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info)
{
    notifyAll(&IMEDelegate::keyboardWillShow, info);
}

void IMEDispatcher::dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info)
{
    notifyAll(&IMEDelegate::keyboardDidShow, info);
}

void IMEDispatcher::dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info)
{
    notifyAll(&IMEDelegate::keyboardWillHide, info);
}

void IMEDispatcher::dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info)
{
    notifyAll(&IMEDelegate::keyboardDidHide, info);
}

} // namespace tern
