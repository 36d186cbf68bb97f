// How many times a repeated-trial test repeats. Under AddressSanitizer each process start and each
// frame costs several times its Release time, so those tests take fewer trials in that build; the
// Release run of the same tests keeps the full count. SKYTOSS_FULL_TRIALS=1 asks for the full count
// in any build.
#pragma once
#include <cstdlib>
#include <cstring>

namespace skytoss::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

/// `full` in Release (or when SKYTOSS_FULL_TRIALS=1), `sanitized` under AddressSanitizer.
inline int trialCount(int full, int sanitized) {
  const char* all = std::getenv("SKYTOSS_FULL_TRIALS");
  if (all && std::strcmp(all, "1") == 0) return full;
  return kUnderAddressSanitizer ? sanitized : full;
}

}  // namespace skytoss::testing
