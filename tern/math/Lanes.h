// Lanes: four floats worked on at once (SSE on x86, NEON on ARM) through the
// compiler's vector extension. The per-node and per-vertex loops (local
// matrices, vertex transforms, culling) share this one type.
#pragma once

namespace tern {

using Lanes = float __attribute__((vector_size(16)));

} // namespace tern
