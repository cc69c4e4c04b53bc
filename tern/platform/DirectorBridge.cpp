/*
 * Builds the shared hook table on first use and returns it.
 */
#include "tern/platform/DirectorBridge.h"

namespace tern {

DirectorBridge& directorBridge()
{
    static DirectorBridge bridge;
    return bridge;
}

} // namespace tern
