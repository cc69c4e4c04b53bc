// The engine's version text.
#pragma once

namespace tern {

// "tern-1.0.0".
inline const char* engineVersion() { return "tern-1.0.0"; }

} // namespace tern
