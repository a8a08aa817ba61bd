#pragma once
// Whether this build runs under the address sanitizer: its shadow memory and
// quarantine add some hundreds of megabytes to every process and reserve far
// more address space, so bounds on a process's memory read differently.
namespace qebtest {

#if defined(__SANITIZE_ADDRESS__)
#define QEB_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QEB_TEST_ASAN 1
#endif
#endif

#ifdef QEB_TEST_ASAN
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace qebtest
