// Clonable: an object that can make an unshared copy of itself.
//
//     Action* copy = action->clone();   // a fresh, autoreleased action
//
#pragma once

namespace tern {

class Clonable {
public:
    // A copy of the object, autoreleased.
    virtual Clonable* clone() const = 0;
    virtual ~Clonable() = default;
};

} // namespace tern
