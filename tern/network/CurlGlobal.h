// libcurl's process-wide set-up, done once before the first transfer (internal header).
#pragma once

namespace tern::network {

// curl_global_init, once per process.
void ensureCurlGlobalInit();

} // namespace tern::network
