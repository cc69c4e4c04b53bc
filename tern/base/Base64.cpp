/*
 * Gathers six bits per character and emits three bytes for each four characters. The inner decode
 * fills a buffer it is given; base64Decode sizes that buffer, frees it on failure and hands it to
 * the caller on success.
 */
#include "tern/base/Base64.h"

#include <cstdio>
#include <cstdlib>

namespace tern {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Decodes into out (room for length / 4 * 3 + 1 bytes); the count goes to
// *written. Returns false on an incomplete final group.
bool decode(const unsigned char* in, unsigned int length, unsigned char* out, unsigned int* written)
{
    // A separate table is needed because the value 0 belongs to 'A' and also fills the entries of
    // foreign bytes.
    bool inAlphabet[256] = {};
    unsigned char valueOf[256] = {};
    for (int i = 0; i < 64; ++i) {
        auto c = static_cast<unsigned char>(kAlphabet[i]);
        inAlphabet[c] = true;
        valueOf[c] = static_cast<unsigned char>(i);
    }

    unsigned int n = 0;
    unsigned int bits = 0;
    int pending = 0;
    unsigned int i = 0;
    for (; i < length && in[i] != '='; ++i) {
        if (!inAlphabet[in[i]]) continue;
        // "TWFu" has the values 19, 22, 5 and 46, which add up to 0x4D616E after the shifts: the
        // bytes of "Man".
        bits += valueOf[in[i]];
        if (++pending == 4) {
            out[n++] = static_cast<unsigned char>(bits >> 16);
            out[n++] = static_cast<unsigned char>(bits >> 8);
            out[n++] = static_cast<unsigned char>(bits);
            bits = 0;
            pending = 0;
        } else {
            bits <<= 6;
        }
    }

    bool ok = true;
    if (i < length) { // stopped at '='
        switch (pending) {
        case 1:
            fprintf(stderr, "base64Decode: encoding incomplete: at least 2 bits missing\n");
            ok = false;
            break;
        case 2:
            // Two characters hold 12 bits, already shifted left by 6 more. "TQ==" gives 78848, and
            // 78848 >> 10 is 77, 'M'.
            out[n++] = static_cast<unsigned char>(bits >> 10);
            break;
        case 3:
            out[n++] = static_cast<unsigned char>(bits >> 16);
            out[n++] = static_cast<unsigned char>(bits >> 8);
            break;
        default:
            break;
        }
    }
    *written = n;
    return ok;
}

} // namespace

int base64Decode(const unsigned char* in, unsigned int length, unsigned char** out)
{
    *out = nullptr;
    // The extra byte keeps the request above zero for empty input, which returns 0 with a non-null
    // buffer.
    auto* buffer = static_cast<unsigned char*>(malloc(static_cast<size_t>(length) / 4 * 3 + 1));
    if (!buffer) return 0;

    unsigned int written = 0;
    if (!decode(in, length, buffer, &written)) {
        printf("Base64Utils: error decoding\n");
        fflush(stdout);
        free(buffer);
        return 0;
    }
    *out = buffer;
    return static_cast<int>(written);
}

} // namespace tern
