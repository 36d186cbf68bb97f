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
  std::vector<std::string> changes;  // "type key=value"
  HookRecorder() {
    setStoreWriteHook([this](const std::string& p, const StoreChange& c) {
      paths.push_back(p);
      changes.push_back(std::string(1, c.type) + " " + c.key + "=" + c.value);
    });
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
  ASSERT_TRUE(store.setFloat("third", 1.0f / 3.0f));
  EXPECT_EQ(hook.paths, std::vector<std::string>(5, store.path()));
  // The change itself, floats in a form that reads back exactly (a journal replays it).
  EXPECT_EQ(hook.changes, (std::vector<std::string>{"i TOTAL_COINS=12", "f speed=1.5", "s name=flyer", "r speed=",
                                                      "f third=0.33333334"}));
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
