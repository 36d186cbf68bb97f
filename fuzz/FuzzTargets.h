// The parsers of outside input, each as one entry point that takes any bytes: run by libFuzzer
// (fuzz/FuzzMain.cpp) and by the regression test over the inputs kept under tests/data/fuzz.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace skytoss::fuzz {

/// One target: a fault the parser reports as a content error is a pass; anything else (a crash, an
/// uncaught exception, a sanitizer report, a differential mismatch) is a finding.
struct Target {
  const char* name;
  void (*run)(const uint8_t* data, size_t size);
};

/// Every target, by name.
const std::vector<Target>& targets();
/// The target called `name`, or null.
const Target* findTarget(const std::string& name);

}  // namespace skytoss::fuzz
