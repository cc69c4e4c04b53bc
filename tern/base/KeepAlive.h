// KeepAlive: one reference held for a scope, so that code which may drop an
// object's last reference (a callback that removes a node from the tree) does
// not delete it under the code still running on it.
//
//     void Widget::releaseUpEvent()
//     {
//         tern::KeepAlive keep(this);
//         if (_clickCallback) _clickCallback(this);   // may remove this widget
//         ...                                           // this is still alive here
//     }
#pragma once

#include "tern/base/Ref.h"

namespace tern {

class KeepAlive {
public:
    // Retains ref (null: holds nothing) until the scope ends.
    explicit KeepAlive(Ref* ref) : _ref(ref) { safeRetain(_ref); }
    ~KeepAlive() { safeRelease(_ref); }
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

private:
    Ref* _ref;
};

} // namespace tern
