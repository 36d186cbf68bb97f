// A headless game host on a temporary data dir, with helpers to build small rigs in code.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "game/Game.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/host/Host.h"
#include "progression/ProgressionTypes.h"
#include "support/MakeComponent.h"
#include "support/TempDir.h"

namespace sky::testing {

using namespace skytoss;

class AimingTest : public ::testing::Test {
 protected:
  AimingTest() {
    static std::once_flag once;
    // The showcase scene holds an upgrade manager, so the progression types are needed too.
    std::call_once(once, [] {
      skytoss::registerAllTypes();
      registerProgressionTypes();
    });
    openHost();
  }

  void SetUp() override { Log::clear(); }

  /// A fresh host on the same data dir, as a restart of the game.
  void openHost(std::string contentDir = {}) {
    host.reset();
    HostOptions o;
    o.dataDir = dir.path.string();
    o.contentDir = std::move(contentDir);
    host = skytoss::makeHeadlessGameHost(o);
    host->runtime().makeCurrent();
  }

  Runtime& rt() { return host->runtime(); }
  float dt() const { return host->options().frameTime; }

  /// A new object with a T; `setup` fills its fields before its created hook runs.
  template <class T>
  T& make(const std::string& name, std::function<void(T&)> setup = {}) {
    return makeComponent<T>(rt(), name, setup);
  }

  /// Errors logged so far, one a line.
  static std::string loggedErrors() {
    std::string s;
    for (const std::string& e : Log::errors()) s += e + "\n";
    return s;
  }

  TempDir dir;
  std::unique_ptr<HeadlessHost> host;
};

}  // namespace sky::testing
