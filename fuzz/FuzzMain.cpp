// The libFuzzer program: SKYTOSS_FUZZ_TARGET names the parser it runs (./scripts/fuzz sets it).
#include <cstdio>
#include <cstdlib>

#include "FuzzTargets.h"
#include "platform/core/Log.h"

namespace {
// The target is picked once, when libFuzzer calls the initializer ahead of the first input, and
// stays the same for the whole run. An unset or unknown name ends the program with status 2, so
// the per-input function can use this pointer without a null check.
const skytoss::fuzz::Target* chosen = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* name = std::getenv("SKYTOSS_FUZZ_TARGET");
  chosen = name ? skytoss::fuzz::findTarget(name) : nullptr;
  if (!chosen) {
    std::fprintf(stderr, "skytoss_fuzz: set SKYTOSS_FUZZ_TARGET to one of:");
    for (const auto& t : skytoss::fuzz::targets()) std::fprintf(stderr, " %s", t.name);
    std::fprintf(stderr, "\n");
    std::exit(2);
  }
  sky::Log::setPrintLevel(sky::LogLevel::Off);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  chosen->run(data, size);
  return 0;
}
