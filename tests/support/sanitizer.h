// Whether this build runs under AddressSanitizer, which makes forks and long loops slow: the tests
// that fork or loop a lot do less under it. The one place that tells (gcc and clang say it
// differently).
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define VAUREL_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VAUREL_UNDER_ASAN 1
#endif
#endif

namespace vaurel::testing {

#ifdef VAUREL_UNDER_ASAN
inline constexpr bool under_address_sanitizer = true;
#else
inline constexpr bool under_address_sanitizer = false;
#endif

}  // namespace vaurel::testing
