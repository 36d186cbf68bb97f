// The player's save where things go wrong around it: a log of another database beside it, a second
// copy of the game, a read-only or full disk, an emptied file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "FaultyDisk.h"
#include "StoreChecks.h"
#include "support/TempDir.h"
#include "platform/core/Log.h"
#include "platform/store/DataDirLock.h"
#include "platform/store/SettingsStore.h"

using namespace sky;
namespace fs = std::filesystem;

namespace {

std::string listing(const fs::path& dir) {
  std::string out;
  for (auto& e : fs::directory_iterator(dir)) out += " " + e.path().filename().string();
  return out;
}

class SavesAtRiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    faulty::install();
    Log::clear();
  }
  void TearDown() override { faulty::reset(); }
  TempDir dir;
  fs::path db() const { return dir.path / SettingsStore::fileName; }

  /// The player's record, closed cleanly (the close checkpoints the log into the file).
  void savePlayer(int coins, int level) {
    SettingsStore s(dir.str());
    ASSERT_TRUE(s.setInt("TOTAL_COINS", coins));
    ASSERT_TRUE(s.setInt("CURRENTLEVEL", level));
  }
};

// Another database's log, copied beside the player's file while that database was open (its last
// writes still only in its log): as a restore or a sync that brings the file without its log leaves it.
struct ForeignLog {
  const char* name;
  bool otherReopened;  ///< the other store was closed and opened again before its last writes
};

class ForeignLogTest : public SavesAtRiskTest, public ::testing::WithParamInterface<ForeignLog> {};

TEST_P(ForeignLogTest, IsMovedAsideAndThePlayersSaveIsReadWithoutIt) {
  savePlayer(120, 7);
  TempDir otherDir;
  std::unique_ptr<SettingsStore> other = std::make_unique<SettingsStore>(otherDir.str());
  if (GetParam().otherReopened) {
    other->setInt("TOTAL_COINS", 1);
    other.reset();
    other = std::make_unique<SettingsStore>(otherDir.str());
  }
  ASSERT_TRUE(other->setInt("TOTAL_COINS", 5000));
  ASSERT_TRUE(other->setInt("CURRENTLEVEL", 1));
  const fs::path otherLog = otherDir.path / (std::string(SettingsStore::fileName) + "-wal");
  ASSERT_GT(fs::file_size(otherLog), 0u);
  fs::copy_file(otherLog, db().string() + "-wal");
  const std::string foreign = readBytes(otherLog);

  Log::clear();
  {
    SettingsStore s(dir.str());
    EXPECT_EQ(s.getInt("TOTAL_COINS"), 120);
    EXPECT_EQ(s.getInt("CURRENTLEVEL"), 7);
    EXPECT_TRUE(s.persistent());
    EXPECT_EQ(s.integrityCheck(), "ok");
    EXPECT_TRUE(anyErrorContains("belongs to another database")) << listing(dir.path);
    // The log is kept, under a name SQLite never replays.
    bool kept = false;
    for (auto& e : fs::directory_iterator(dir.path))
      if (e.path().filename().string().find("-wal.foreign-") != std::string::npos) kept = readBytes(e.path()) == foreign;
    EXPECT_TRUE(kept) << listing(dir.path);
    EXPECT_TRUE(s.setInt("TOTAL_COINS", 130));
  }
  Log::clear();
  SettingsStore again(dir.str());
  EXPECT_EQ(again.getInt("TOTAL_COINS"), 130);
  EXPECT_TRUE(Log::errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ForeignLogTest,
                         ::testing::Values(ForeignLog{"FromANewStore", false}, ForeignLog{"FromAReopenedStore", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SavesAtRiskTest, ItsOwnLogIsReplayedAsBefore) {
  SettingsStore a(dir.str());
  a.setInt("TOTAL_COINS", 40);
  // A copy of the folder taken while the game runs holds the last writes only in the log.
  TempDir copy;
  fs::copy_file(db(), copy.path / SettingsStore::fileName);
  fs::copy_file(db().string() + "-wal", (copy.path / SettingsStore::fileName).string() + "-wal");
  SettingsStore b(copy.str());
  EXPECT_EQ(b.getInt("TOTAL_COINS"), 40);
  EXPECT_TRUE(Log::errors().empty()) << Log::errors()[0];
}

TEST_F(SavesAtRiskTest, ASecondCopyOfTheGameCannotTakeTheDataFolder) {
  DataDirLock first(dir.str());
  ASSERT_TRUE(first.held()) << first.error();
  {
    DataDirLock second(dir.str());
    EXPECT_FALSE(second.held());
    EXPECT_TRUE(second.heldElsewhere());
    EXPECT_NE(second.error().find("another copy of the game"), std::string::npos);
    EXPECT_NE(second.error().find(dir.str()), std::string::npos);
    // Another folder is free.
    TempDir own;
    EXPECT_TRUE(DataDirLock(own.str()).held());
  }
  // Across processes too, and the lock goes with a killed holder.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) _exit(DataDirLock(dir.str()).heldElsewhere() ? 0 : 1);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(SavesAtRiskTest, TheLockIsFreedWhenItsHolderEnds) {
  { DataDirLock first(dir.str()); }
  EXPECT_TRUE(DataDirLock(dir.str()).held());
}

TEST_F(SavesAtRiskTest, AReadOnlyFolderStillShowsTheSavedProgressAndSaysItWillNotBeSaved) {
  savePlayer(300, 4);
  const std::string before = readBytes(db());
  faulty::setReadOnly(true);
  Log::clear();
  SettingsStore s(dir.str());
  EXPECT_FALSE(s.persistent());
  EXPECT_EQ(s.getInt("TOTAL_COINS"), 300);
  EXPECT_EQ(s.getInt("CURRENTLEVEL"), 4);
  ASSERT_EQ(Log::errors().size(), 1u);
  EXPECT_TRUE(anyErrorContains("will not be saved"));
  // The session goes on in memory, without a message per set.
  EXPECT_TRUE(s.setInt("TOTAL_COINS", 350));
  EXPECT_EQ(s.getInt("TOTAL_COINS"), 350);
  EXPECT_EQ(Log::errors().size(), 1u);
  faulty::reset();
  EXPECT_EQ(readBytes(db()), before);
}

TEST_F(SavesAtRiskTest, AFullDiskAtStartStillShowsTheSavedProgressAndIsNamed) {
  savePlayer(300, 4);
  faulty::setFreeBytes(0);
  Log::clear();
  SettingsStore s(dir.str());
  EXPECT_EQ(s.getInt("TOTAL_COINS"), 300);
  EXPECT_EQ(s.getInt("CURRENTLEVEL"), 4);
  EXPECT_TRUE(anyErrorContains("disk is full")) << firstError();
}

TEST_F(SavesAtRiskTest, AFullDiskOnTheFirstRunIsNamed) {
  faulty::setFreeBytes(0);
  SettingsStore s(dir.str());
  EXPECT_FALSE(s.persistent());
  EXPECT_TRUE(s.keys().empty());
  EXPECT_TRUE(anyErrorContains("disk is full")) << firstError();
  EXPECT_TRUE(s.setInt("TOTAL_COINS", 5));
  EXPECT_EQ(s.getInt("TOTAL_COINS"), 5);
}

TEST_F(SavesAtRiskTest, WhatIsSaidIsTrueToWhatHappenedInWordsForThePlayer) {
  {
    faulty::setFreeBytes(0);
    Log::clear();
    SettingsStore first(dir.str());
    EXPECT_FALSE(anyErrorContains("the saved progress was read")) << "there was none to read";
    EXPECT_TRUE(anyErrorContains("no saved progress yet"));
    EXPECT_EQ(first.notSavedNotice(), "Progress will not be saved: the disk is full.");
    faulty::reset();
  }
  savePlayer(300, 4);
  {
    SettingsStore fine(dir.str());
    EXPECT_EQ(fine.notSavedNotice(), "");
  }
  faulty::setReadOnly(true);
  Log::clear();
  SettingsStore readOnly(dir.str());
  EXPECT_TRUE(anyErrorContains("the saved progress was read"));
  EXPECT_EQ(readOnly.notSavedNotice(), "Progress will not be saved: the save folder cannot be written to.");
  faulty::reset();
}

TEST_F(SavesAtRiskTest, ANearlyFullDiskKeepsSavingBecauseTheLogStaysBounded) {
  savePlayer(0, 1);
  // Room for a few dozen pages of log: far less than a log that is only ever checkpointed, never cut.
  faulty::setFreeBytes(160 * 1024);
  {
    SettingsStore s(dir.str());
    ASSERT_TRUE(s.persistent());
    for (int i = 1; i <= 600; ++i) ASSERT_TRUE(s.setInt("TOTAL_COINS", i)) << "set " << i << ": " << Log::errors()[0];
  }
  EXPECT_TRUE(Log::errors().empty());
  faulty::reset();
  SettingsStore again(dir.str());
  EXPECT_EQ(again.getInt("TOTAL_COINS"), 600);
}

TEST_F(SavesAtRiskTest, TheLogStaysSmallOnARoomyDisk) {
  SettingsStore s(dir.str());
  uintmax_t largest = 0;
  for (int i = 0; i < 1500; ++i) {
    ASSERT_TRUE(s.setInt("TOTAL_COINS", i));
    largest = std::max(largest, fs::file_size(db().string() + "-wal"));
  }
  EXPECT_LT(largest, 1024u * 1024u);
}

TEST_F(SavesAtRiskTest, AFullDiskForASetIsNamedAndTheValueIsNotTakenAsSaved) {
  savePlayer(10, 1);
  SettingsStore s(dir.str());
  faulty::setFreeBytes(0);
  Log::clear();
  EXPECT_FALSE(s.setString("LAST_ACTIVE_TIME", std::string(20000, '7')));
  EXPECT_TRUE(anyErrorContains("disk is full"));
  EXPECT_FALSE(s.has("LAST_ACTIVE_TIME"));
  EXPECT_EQ(s.getInt("TOTAL_COINS"), 10);
}

TEST_F(SavesAtRiskTest, ADiskThatFillsDuringTheRunIsSaidWhileItLasts) {
  savePlayer(10, 1);
  SettingsStore s(dir.str());
  EXPECT_FALSE(s.savesFailing());
  EXPECT_EQ(s.savesFailingNotice(), "");
  faulty::setFreeBytes(0);
  EXPECT_FALSE(s.setString("LAST_ACTIVE_TIME", std::string(20000, '7')));
  EXPECT_TRUE(s.savesFailing());
  EXPECT_EQ(s.savesFailingNotice(), "Progress is not being saved: the disk is full.");
  // The opening was sound: nothing is said of it.
  EXPECT_EQ(s.notSavedNotice(), "");
  faulty::reset();
  EXPECT_TRUE(s.setInt("TOTAL_COINS", 11));
  EXPECT_FALSE(s.savesFailing());
  EXPECT_EQ(s.savesFailingNotice(), "");
}

TEST_F(SavesAtRiskTest, AStoreThatOpensWithoutAFileFailsForTheWholeRun) {
  faulty::setReadOnly(true);
  SettingsStore s(dir.str());
  ASSERT_FALSE(s.persistent());
  EXPECT_TRUE(s.setInt("TOTAL_COINS", 3));  // kept in memory
  EXPECT_TRUE(s.savesFailing());
  EXPECT_EQ(s.savesFailingNotice(), s.notSavedNotice());
  EXPECT_FALSE(s.noticeShown());
  s.markNoticeShown();
  EXPECT_TRUE(s.noticeShown());
}

TEST_F(SavesAtRiskTest, AnEmptiedFileIsReportedAndKeptAside) {
  savePlayer(10, 2);
  std::ofstream(db(), std::ios::trunc).close();
  Log::clear();
  SettingsStore s(dir.str());
  EXPECT_TRUE(anyErrorContains("empty")) << firstError();
  ASSERT_FALSE(s.movedAsidePath().empty());
  EXPECT_EQ(fs::file_size(s.movedAsidePath()), 0u);
  EXPECT_TRUE(s.persistent());
  EXPECT_TRUE(s.setInt("TOTAL_COINS", 1));
}

TEST_F(SavesAtRiskTest, ANewStoreNeverLeavesAnEmptyFileBehind) {
  // A kill while the first store is made must not leave a file that reads as an emptied save: the
  // store is made aside and renamed into place whole.
  SettingsStore s(dir.str());
  EXPECT_GT(fs::file_size(db()), 0u);
  EXPECT_FALSE(fs::exists(db().string() + ".new"));
  EXPECT_TRUE(Log::errors().empty());
}

}  // namespace
