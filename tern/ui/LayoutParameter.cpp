/*
 * Creates and duplicates the records that say how a widget is placed. clone() asks the virtual
 * createCloneInstance() for an empty object of the receiver's own kind and lets the virtual
 * copyProperties() fill it, so a new kind has to override both.
 */
#include "tern/ui/LayoutParameter.h"

namespace tern::ui {

const Margin Margin::ZERO{};

namespace {
template <class T> T* makeAutoreleased()
{
    // A failed allocation gives null rather than an exception; create() hands that null on, and
    // clone() then skips the copy.
    auto* object = new (std::nothrow) T();
    if (object) object->autorelease();
    return object;
}
} // namespace

LayoutParameter* LayoutParameter::create() { return makeAutoreleased<LayoutParameter>(); }

LayoutParameter* LayoutParameter::clone()
{
    LayoutParameter* copy = createCloneInstance();
    if (copy) copy->copyProperties(this);
    return copy;
}

LayoutParameter* LayoutParameter::createCloneInstance() { return create(); }

void LayoutParameter::copyProperties(LayoutParameter* model) { _margin = model->_margin; }

LinearLayoutParameter* LinearLayoutParameter::create() { return makeAutoreleased<LinearLayoutParameter>(); }

LayoutParameter* LinearLayoutParameter::createCloneInstance() { return create(); }

void LinearLayoutParameter::copyProperties(LayoutParameter* model)
{
    LayoutParameter::copyProperties(model);
    // A model of another kind still passes on its margin above; the gravity then stays as it was.
    if (auto* linear = dynamic_cast<LinearLayoutParameter*>(model)) setGravity(linear->_linearGravity);
}

RelativeLayoutParameter* RelativeLayoutParameter::create() { return makeAutoreleased<RelativeLayoutParameter>(); }

LayoutParameter* RelativeLayoutParameter::createCloneInstance() { return create(); }

void RelativeLayoutParameter::copyProperties(LayoutParameter* model)
{
    LayoutParameter::copyProperties(model);
    if (auto* relative = dynamic_cast<RelativeLayoutParameter*>(model)) {
        _relativeAlign = relative->_relativeAlign;
        _relativeLayoutName = relative->_relativeLayoutName;
        _relativeWidgetName = relative->_relativeWidgetName;
    }
}

} // namespace tern::ui
