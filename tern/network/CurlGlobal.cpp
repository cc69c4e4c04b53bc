/*
 * The static flag makes concurrent first callers wait until the initialisation has finished.
 */
#include "tern/network/CurlGlobal.h"

#include <curl/curl.h>

#include <mutex>

namespace tern::network {

void ensureCurlGlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace tern::network
