#pragma once

// TESSEL_SANITIZED is defined in builds under AddressSanitizer or
// ThreadSanitizer, which reserve their memory up front: no address-space
// limit can make an allocation fail there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TESSEL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TESSEL_SANITIZED 1
#endif
#endif
