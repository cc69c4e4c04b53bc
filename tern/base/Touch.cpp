#include "tern/base/Touch.h"

#include "tern/2d/Scene.h" // the Director keeps its scenes in a Vector
#include "tern/base/Director.h"
#include "tern/base/Utils.h"

namespace tern {

int64_t Touch::currentTimeInMilliseconds() { return utils::getTimeInMilliseconds(); }

Vec2 Touch::getLocation() const { return Director::getInstance()->convertToGL(_point); }

Vec2 Touch::getPreviousLocation() const { return Director::getInstance()->convertToGL(_prevPoint); }

} // namespace tern
