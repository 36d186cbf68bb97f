// The write hook hears each committed set and removal of the settings store, and nothing else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/store/SettingsStore.h"
#include "platform/store/WriteHook.h"
#include "support/TempDir.h"

namespace sky {
namespace {

struct HookRecorder {
  std::vector<std::string> paths;
  HookRecorder() {
    setStoreWriteHook([this](const std::string& p) { paths.push_back(p); });
  }
  ~HookRecorder() { setStoreWriteHook({}); }
};

TEST(StoreWriteHook, HearsEachCommittedWriteWithTheDatabasePath) {
  TempDir dir;
  SettingsStore store(dir.str());
  HookRecorder hook;
  ASSERT_TRUE(store.setInt("TOTAL_COINS", 12));
  ASSERT_TRUE(store.setFloat("speed", 1.5f));
  ASSERT_TRUE(store.setString("name", "flyer"));
  ASSERT_TRUE(store.remove("speed"));
  EXPECT_EQ(hook.paths, std::vector<std::string>(4, store.path()));
  // By the time the hook runs the value is in the file: a second store on it reads the value back.
  SettingsStore again(dir.str());
  EXPECT_EQ(again.getInt("TOTAL_COINS"), 12);
}

TEST(StoreWriteHook, ReadsAndAClearedHookCallNothing) {
  TempDir dir;
  SettingsStore store(dir.str());
  ASSERT_TRUE(store.setInt("level", 3));
  HookRecorder hook;
  EXPECT_EQ(store.getInt("level"), 3);
  EXPECT_TRUE(store.has("level"));
  EXPECT_EQ(store.keys().size(), 1u);
  EXPECT_TRUE(hook.paths.empty());
  setStoreWriteHook({});
  ASSERT_TRUE(store.setInt("level", 4));
  EXPECT_TRUE(hook.paths.empty());
}

}  // namespace
}  // namespace sky
