// base64Decode: decodes base64 text (RFC 4648 alphabet, "=" ends the data)
// into a new malloc'ed buffer. Bytes outside the alphabet, such as line
// breaks, are skipped.
//
//     unsigned char* bytes = nullptr;
//     int n = tern::base64Decode(text, textLength, &bytes);
//     if (bytes) { use(bytes, n); free(bytes); }
#pragma once

namespace tern {

// Decodes length bytes of base64; returns the decoded length with the buffer
// in *out (the caller frees it), or 0 with *out null on an error.
int base64Decode(const unsigned char* in, unsigned int length, unsigned char** out);

} // namespace tern
