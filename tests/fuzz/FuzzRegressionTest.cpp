// Every input the fuzzers ever found a fault with, kept under tests/data/fuzz/<target>/, runs through
// its target in the normal build: a fault that comes back fails here, not only in a fuzz run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "FuzzTargets.h"

namespace fs = std::filesystem;

namespace {

const fs::path kept = fs::path(SKYTOSS_TEST_DATA) / "fuzz";

TEST(FuzzRegressions, EveryKeptInputIsHandledByItsTarget) {
  int inputs = 0;
  for (const auto& dir : fs::directory_iterator(kept)) {
    if (!dir.is_directory()) continue;
    const skytoss::fuzz::Target* target = skytoss::fuzz::findTarget(dir.path().filename().string());
    ASSERT_NE(target, nullptr) << "no fuzz target for " << dir.path();
    for (const auto& file : fs::directory_iterator(dir.path())) {
      SCOPED_TRACE(file.path().string());
      std::ifstream in(file.path(), std::ios::binary);
      const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      target->run(bytes.data(), bytes.size());  // a fault aborts or is reported by the sanitizers
      ++inputs;
    }
  }
  EXPECT_GT(inputs, 0) << "no kept inputs under " << kept;
}

}  // namespace
