// Whether this build runs under AddressSanitizer, which reserves terabytes of
// address space and charges its shadow memory to a data limit: the tests that
// set such limits skip under it.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define SZAMLALO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SZAMLALO_ASAN 1
#endif
#endif
