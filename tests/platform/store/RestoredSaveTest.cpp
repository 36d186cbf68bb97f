// Saves put back by the player or left by an older build, beside a write-ahead log that is not theirs
// to replay: a backup restored beside the log of later play, an id-less save beside a log that sets
// an id, and a log whose replay would leave the save damaged. Each is read as the file itself holds
// it, the log kept aside and the fault named.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "StoreChecks.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"
#include "support/TempDir.h"

using namespace sky;
namespace fs = std::filesystem;

namespace {

bool keptAside(const fs::path& dir, const std::string& kind) {
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find("-wal." + kind + "-") != std::string::npos) return true;
  return false;
}

std::string file(const fs::path& dir) { return (dir / SettingsStore::fileName).string(); }

/// `dir`'s save put back from `backup` while the live log stays beside it.
void restoreBeside(const fs::path& backup, const fs::path& liveDir, const fs::path& into) {
  fs::copy_file(backup, file(into));
  fs::copy_file(file(liveDir) + "-wal", file(into) + "-wal");
}

TEST(RestoredSave, ABackupOfTheGamesSaveBesideItsOwnLaterLogIsReadAsBackedUp) {
  TempDir live, backups, restored;
  {
    SettingsStore s(live.str());
    ASSERT_TRUE(s.setInt("TOTAL_COINS", 121));
    ASSERT_TRUE(s.setInt("CURRENTLEVEL", 3));
  }
  fs::copy_file(file(live.path), backups.path / "settings.db");  // the player's backup of a closed game
  SettingsStore playing(live.str());
  for (int coins = 122; coins <= 1588; coins += 5) ASSERT_TRUE(playing.setInt("TOTAL_COINS", coins));
  ASSERT_TRUE(playing.setInt("CURRENTLEVEL", 9));
  restoreBeside(backups.path / "settings.db", live.path, restored.path);

  Log::clear();
  SettingsStore s(restored.str());
  EXPECT_EQ(s.getInt("TOTAL_COINS"), 121);
  EXPECT_EQ(s.getInt("CURRENTLEVEL"), 3);
  EXPECT_TRUE(s.persistent());
  EXPECT_EQ(s.integrityCheck(), "ok");
  EXPECT_TRUE(anyErrorContains("does not continue this file")) << allErrors();
  EXPECT_TRUE(keptAside(restored.path, "foreign"));
}

TEST(RestoredSave, ABackupOfAStoreOfHundredsOfPagesKeepsEveryValue) {
  TempDir live, backups, restored;
  const int values = 1500;
  const std::string padding(900, 'v');
  {
    SettingsStore s(live.str());
    for (int i = 0; i < values; ++i) ASSERT_TRUE(s.setString("key" + std::to_string(i), padding + std::to_string(i)));
  }
  ASSERT_GT(fs::file_size(file(live.path)), 300u * 4096) << "a store of several hundred pages";
  fs::copy_file(file(live.path), backups.path / "settings.db");
  SettingsStore playing(live.str());
  for (int i = 0; i < values; i += 3) ASSERT_TRUE(playing.setString("key" + std::to_string(i), "later"));
  restoreBeside(backups.path / "settings.db", live.path, restored.path);

  Log::clear();
  SettingsStore s(restored.str());
  EXPECT_EQ(s.integrityCheck(), "ok");
  EXPECT_TRUE(s.persistent());
  int kept = 0;
  for (int i = 0; i < values; ++i) kept += s.getString("key" + std::to_string(i)) == padding + std::to_string(i);
  EXPECT_EQ(kept, values);
  EXPECT_TRUE(anyErrorContains("does not continue this file")) << allErrors();
}

TEST(RestoredSave, ItsOwnLogStillReplaysAfterManyCommitsAndReopens) {
  TempDir live, copy;
  {
    SettingsStore s(live.str());
    ASSERT_TRUE(s.setInt("TOTAL_COINS", 1));
  }
  SettingsStore playing(live.str());
  for (int coins = 2; coins <= 400; ++coins) ASSERT_TRUE(playing.setInt("TOTAL_COINS", coins));
  // A copy of the folder taken while the game runs: file and log together.
  fs::copy_file(file(live.path), file(copy.path));
  fs::copy_file(file(live.path) + "-wal", file(copy.path) + "-wal");
  Log::clear();
  SettingsStore s(copy.str());
  EXPECT_EQ(s.getInt("TOTAL_COINS"), 400);
  EXPECT_TRUE(Log::errors().empty()) << allErrors();
}

/// A save made by a build before store ids: the settings table, in WAL mode, no id and no count.
void writeIdlessSave(const fs::path& dir, int coins) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file(dir).c_str(), &db), SQLITE_OK);
  const std::string sql = "PRAGMA journal_mode=WAL; CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
                          "INSERT INTO settings VALUES ('TOTAL_COINS', " + std::to_string(coins) + ");";
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);  // the close checkpoints the log into the file
  ASSERT_FALSE(fs::exists(file(dir) + "-wal"));
}

TEST(RestoredSave, AnIdlessSaveBesideALogThatSetsAnIdIsReadWithoutIt) {
  TempDir old, other;
  writeIdlessSave(old.path, 121);
  SettingsStore elsewhere(other.str());
  ASSERT_TRUE(elsewhere.setInt("TOTAL_COINS", 224));
  fs::copy_file(file(other.path) + "-wal", file(old.path) + "-wal");

  Log::clear();
  SettingsStore s(old.str());
  EXPECT_EQ(s.getInt("TOTAL_COINS"), 121);
  EXPECT_TRUE(anyErrorContains("belongs to another database")) << allErrors();
  EXPECT_TRUE(s.setInt("TOTAL_COINS", 130));
}

uint32_t be32(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
void put32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

/// Overwrites the data of the last frame that is not the first page with `bytes`, then writes every
/// checksum again from there on: a log SQLite still replays, whose replay damages the tree.
void damageLastPageKeepingChecksums(const std::string& wal) {
  std::ifstream in(wal, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  ASSERT_GT(b.size(), 32u);
  const bool bigEndian = be32(b.data()) & 1;
  const size_t page = be32(b.data() + 8), frame = 24 + page;
  auto word = [&](const unsigned char* p) {
    return bigEndian ? be32(p) : uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  };
  size_t victim = 0;
  for (size_t at = 32; at + frame <= b.size(); at += frame)
    if (be32(b.data() + at) != 1) victim = at;
  ASSERT_NE(victim, 0u);
  std::fill(b.begin() + long(victim + 24), b.begin() + long(victim + 24 + page), 0xA5);
  uint32_t s0 = be32(b.data() + 24), s1 = be32(b.data() + 28);
  auto sum = [&](const unsigned char* p, size_t n) {
    for (size_t i = 0; i < n; i += 8) {
      s0 += word(p + i) + s1;
      s1 += word(p + i + 4) + s0;
    }
  };
  for (size_t at = 32; at + frame <= b.size(); at += frame) {
    sum(b.data() + at, 8);
    sum(b.data() + at + 24, page);
    if (at >= victim) {
      put32(b.data() + at + 16, s0);
      put32(b.data() + at + 20, s1);
    } else {
      s0 = be32(b.data() + at + 16);  // as written
      s1 = be32(b.data() + at + 20);
    }
  }
  std::ofstream(wal, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(b.data()), long(b.size()));
}

TEST(RestoredSave, ALogWhoseReplayFailsTheCheckIsSetAsideAndTheFileAloneRead) {
  TempDir live, copy;
  {
    SettingsStore s(live.str());
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(s.setString("key" + std::to_string(i), std::string(500, 'a')));
    ASSERT_TRUE(s.setInt("TOTAL_COINS", 121));
  }
  SettingsStore playing(live.str());
  for (int i = 0; i < 200; i += 2) ASSERT_TRUE(playing.setString("key" + std::to_string(i), std::string(500, 'b')));
  fs::copy_file(file(live.path), file(copy.path));
  fs::copy_file(file(live.path) + "-wal", file(copy.path) + "-wal");
  damageLastPageKeepingChecksums(file(copy.path) + "-wal");

  Log::clear();
  SettingsStore s(copy.str());
  EXPECT_EQ(s.integrityCheck(), "ok");
  EXPECT_EQ(s.getInt("TOTAL_COINS"), 121) << allErrors();
  EXPECT_EQ(s.getString("key199"), std::string(500, 'a'));
  EXPECT_TRUE(anyErrorContains("the log was moved aside")) << allErrors();
  EXPECT_TRUE(keptAside(copy.path, "unreplayable"));
  bool movedAsDamaged = false;
  for (const auto& e : fs::directory_iterator(copy.path))
    movedAsDamaged |= e.path().filename().string().find(".corrupt-") != std::string::npos;
  EXPECT_FALSE(movedAsDamaged) << "the save itself was sound";
}

}  // namespace
