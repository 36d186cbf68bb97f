/*
 * Runs SettingsStore on real files in a temporary folder and checks it through its own getters, a
 * second SQLite connection and the raw bytes on disk. Most tests write in an inner scope so that
 * the store closes, then open another on the same folder to show what lasted. The damage tests
 * spoil the file first and then follow it to the place the store moved it to. The log is shared
 * state, so it is emptied before a step whose errors are checked.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <limits>

#include "StoreChecks.h"
#include "support/TempDir.h"
#include "platform/core/Log.h"
#include "platform/host/Host.h"
#include "platform/store/DataDir.h"
#include "platform/store/SettingsStore.h"

using namespace sky;
namespace fs = std::filesystem;

namespace {

class SettingsStoreTest : public ::testing::Test {
 protected:
  // The log outlives a test, so errors left by an earlier one would break the checks that expect
  // none.
  void SetUp() override { Log::clear(); }
  TempDir dir;
  std::string db() const { return (dir.path / SettingsStore::fileName).string(); }
};

TEST_F(SettingsStoreTest, EachTypeRoundTripsAndSurvivesReopening) {
  // The explicit length keeps all three bytes; built from the literal alone, the string would end
  // at the NUL and hold just "a".
  const std::string withNul("a\0b", 3);
  const std::string longText(20000, 'x');
  const int ints[] = {0, 1, -1, INT_MAX, INT_MIN, 7};
  // Values that a lossy text form or a flush to zero would change: negative zero, the largest
  // negative float, the smallest subnormal, and numbers that need eight or nine digits.
  const float floats[] = {0.0f, -0.0f, 0.1f, -3.4028235e38f, 1e-45f, 12345678.0f, 0.333333343f};
  const std::string strings[] = {"", "-8584951234567890123", "héllo wörld ✓", withNul, longText, "line\nbreak"};
  {
    SettingsStore s(dir.str());
    ASSERT_TRUE(s.persistent());
    for (size_t i = 0; i < std::size(ints); ++i) ASSERT_TRUE(s.setInt("i" + std::to_string(i), ints[i]));
    for (size_t i = 0; i < std::size(floats); ++i) ASSERT_TRUE(s.setFloat("f" + std::to_string(i), floats[i]));
    for (size_t i = 0; i < std::size(strings); ++i) ASSERT_TRUE(s.setString("s" + std::to_string(i), strings[i]));
  }
  for (int pass = 0; pass < 2; ++pass) {  // the second pass reads a store opened afresh
    SettingsStore s(dir.str());
    for (size_t i = 0; i < std::size(ints); ++i) {
      EXPECT_TRUE(s.has("i" + std::to_string(i)));
      EXPECT_EQ(s.getInt("i" + std::to_string(i), 99), ints[i]) << i;
    }
    for (size_t i = 0; i < std::size(floats); ++i) {
      float got = s.getFloat("f" + std::to_string(i), 99.0f);
      // -0.0f equals 0.0f, so the comparison below would not notice a lost sign.
      EXPECT_EQ(std::signbit(got), std::signbit(floats[i])) << i;
      EXPECT_EQ(got, floats[i]) << i;
    }
    for (size_t i = 0; i < std::size(strings); ++i) EXPECT_EQ(s.getString("s" + std::to_string(i), "?"), strings[i]) << i;
    // 6 ints, 7 floats and 6 strings make 19 keys; a different count means a lost or stray row.
    EXPECT_EQ(s.keys().size(), std::size(ints) + std::size(floats) + std::size(strings));
  }
  EXPECT_TRUE(Log::errors().empty());
}

TEST_F(SettingsStoreTest, MissingKeysAndOtherTypesReadAsTheDefault) {
  SettingsStore s(dir.str());
  EXPECT_FALSE(s.has("CURRENTLEVEL"));
  EXPECT_EQ(s.getInt("CURRENTLEVEL"), 0);
  EXPECT_EQ(s.getInt("UPGRADE_LEVEL_Strength", 1), 1);
  EXPECT_EQ(s.getFloat("BEST_DISTANCE"), 0.0f);
  EXPECT_EQ(s.getString("LAST_ACTIVE_TIME"), "");
  s.setInt("n", 5);
  s.setString("t", "5");
  s.setFloat("x", 5.0f);
  // A value is not converted to another type: the text "5" does not read as the int 5. The
  // defaults differ from 5 so that a conversion would show.
  EXPECT_EQ(s.getFloat("n", -1.0f), -1.0f);
  EXPECT_EQ(s.getString("n", "d"), "d");
  EXPECT_EQ(s.getInt("t", -1), -1);
  EXPECT_EQ(s.getInt("x", -1), -1);
  EXPECT_TRUE(s.has("n") && s.has("t") && s.has("x"));
}

TEST_F(SettingsStoreTest, OneRowPerKeyAndTheLastSetWins) {
  SettingsStore s(dir.str());
  s.setInt("COINS", 1);
  s.setInt("COINS", 2);
  // Changing the type must replace the row too, not add a second one under the same key.
  s.setString("COINS", "three");
  EXPECT_EQ(s.keys(), std::vector<std::string>{"COINS"});
  EXPECT_EQ(s.getString("COINS"), "three");
}

TEST_F(SettingsStoreTest, KeysAndValuesThatLookLikeSqlAreStoredVerbatim) {
  const std::vector<std::string> nasty = {
      "'", "\"", "''", "a'b\"c", "'; DROP TABLE settings; --", "Robert'); DELETE FROM settings WHERE ('1'='1",
      "%", "_", "*", "key = ?1", "?2", "\\", "UPGRADE_LEVEL_Offline Earnings", " padded ",
  };
  {
    SettingsStore s(dir.str());
    for (size_t i = 0; i < nasty.size(); ++i) {
      // Values come from the same list backwards, so each string is tried both as a key and as a
      // value: the first key "'" gets " padded ", the last one.
      ASSERT_TRUE(s.setString(nasty[i], nasty[nasty.size() - 1 - i]));
      ASSERT_TRUE(s.setInt("n" + nasty[i], static_cast<int>(i)));
    }
  }
  SettingsStore s(dir.str());
  auto keys = s.keys();
  // 14 strings under two keys each give 28 rows. Text run as SQL, or two keys taken for one, would
  // change the count.
  EXPECT_EQ(keys.size(), 2 * nasty.size());
  for (size_t i = 0; i < nasty.size(); ++i) {
    EXPECT_EQ(s.getString(nasty[i]), nasty[nasty.size() - 1 - i]) << nasty[i];
    EXPECT_EQ(s.getInt("n" + nasty[i], -1), static_cast<int>(i)) << nasty[i];
  }
  // A quote that ended the string early would leave the key "Robert", and trimming or loose
  // matching would find " padded" without its last space.
  EXPECT_FALSE(s.has("Robert"));
  EXPECT_FALSE(s.has(" padded"));
}

TEST_F(SettingsStoreTest, RemoveTakesOnlyThatKeyAndLasts) {
  {
    SettingsStore s(dir.str());
    s.setInt("a", 1);
    s.setInt("b", 2);
    EXPECT_TRUE(s.remove("a"));
    // Removing a key that is not there counts as success; false is not a way to learn that it was
    // missing.
    EXPECT_TRUE(s.remove("never there"));
    EXPECT_FALSE(s.has("a"));
  }
  SettingsStore s(dir.str());
  EXPECT_EQ(s.keys(), std::vector<std::string>{"b"});
}

TEST_F(SettingsStoreTest, TheFileIsInWriteAheadLogModeAndItsLogIsLeftAlone) {
  {
    SettingsStore s(dir.str());
    s.setInt("k", 1);
    // Looked for while the store is open, because SQLite normally deletes the log when the last
    // connection closes.
    EXPECT_TRUE(fs::exists(db() + "-wal"));
    sqlite3* raw = nullptr;
    // The journal mode is recorded in the database file, so a separate read-only connection can
    // see what the store chose.
    ASSERT_EQ(sqlite3_open_v2(db().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
    // The statement goes first: sqlite3_close refuses to close a connection that still has one
    // open.
    sqlite3_finalize(st);
    sqlite3_close(raw);
  }
  // Reopening a store whose log is still there keeps its contents and moves nothing.
  SettingsStore s(dir.str());
  EXPECT_EQ(s.getInt("k"), 1);
  EXPECT_TRUE(s.movedAsidePath().empty());
  EXPECT_EQ(s.integrityCheck(), "ok");
}

TEST_F(SettingsStoreTest, TheDataFolderIsCreated) {
  // Nothing here makes "a" or "b", so the store has to create the parent as well as the folder
  // itself.
  fs::path nested = dir.path / "a" / "b";
  SettingsStore s(nested.string());
  EXPECT_TRUE(s.persistent());
  EXPECT_TRUE(s.setInt("k", 3));
  EXPECT_TRUE(fs::exists(nested / SettingsStore::fileName));
}

/// Damage done to a store file before it opens.
struct Damage {
  const char* name;
  // Gets the path the database will have, where no file exists yet, and must leave its own handles
  // closed before the store opens.
  void (*apply)(const std::string& file);
};

// The stream is a temporary, so the bytes are flushed and the file closed when the statement ends,
// before a store can open it.
void writeBytes(const std::string& file, const std::string& bytes, std::ios::openmode mode = std::ios::trunc) {
  std::ofstream(file, std::ios::binary | std::ios::out | mode) << bytes;
}

// The bytes follow a formula, so each run damages the file alike. They start with 13 and 151, not
// SQLite's header text, and the companion log is just as unreadable.
void garbage(const std::string& file) {
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes.push_back(static_cast<char>((i * 7919 + 13) % 251));
  writeBytes(file, bytes);
  writeBytes(file + "-wal", "not a log either");
}

void brokenPages(const std::string& file) {
  {
    SettingsStore s(std::filesystem::path(file).parent_path().string());
    // 400 values of 100 bytes are over 40000 bytes, enough to fill the pages overwritten below.
    for (int i = 0; i < 400; ++i) s.setString("key" + std::to_string(i), std::string(100, 'v'));
  }
  // Checkpointed by the close; now scribble over the pages after the first.
  std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
  // With 4096-byte pages this starts 100 bytes into page 2 and runs to byte 12195, inside page 3.
  // Page 1 stays whole, so the header still looks valid and the damage lies deeper. Opening with
  // both in and out keeps the rest of the file; out alone would empty it.
  f.seekp(4096 + 100);
  f << std::string(8000, '\x5a');
}

// The count of 16 keeps the NUL that belongs to SQLite's header text. The file then stops far
// short of the 100-byte header.
void truncatedHeader(const std::string& file) { writeBytes(file, std::string("SQLite format 3\0", 16) + "\x10\x00", std::ios::trunc); }

class DamagedStoreTest : public SettingsStoreTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedStoreTest, IsMovedAsideWithItsCompanionsAndAFreshStoreStarts) {
  GetParam().apply(db());
  // The bytes are taken before the store opens, since opening moves the file and puts a new one at
  // this path.
  const std::string before = readBytes(db());
  const bool hadWal = fs::exists(db() + "-wal");
  const std::string walBefore = hadWal ? readBytes(db() + "-wal") : "";
  // Making the damage can itself open a store, so its messages are dropped before the ones under
  // test arrive.
  Log::clear();
  {
    SettingsStore s(dir.str());
    ASSERT_FALSE(s.movedAsidePath().empty());
    EXPECT_TRUE(s.persistent());
    EXPECT_TRUE(anyErrorContains("damaged")) << firstError();
    EXPECT_TRUE(anyErrorContains(s.movedAsidePath()));
    EXPECT_NE(s.movedAsidePath().find("settings.db.corrupt-"), std::string::npos);
    EXPECT_EQ(fs::path(s.movedAsidePath()).parent_path(), dir.path);
    EXPECT_EQ(readBytes(s.movedAsidePath()), before);
    if (hadWal) {
      EXPECT_EQ(readBytes(s.movedAsidePath() + "-wal"), walBefore);
    }
    EXPECT_TRUE(s.keys().empty());
    EXPECT_EQ(s.integrityCheck(), "ok");
    EXPECT_TRUE(s.setInt("start", 1));
  }
  Log::clear();
  // The replacement must be an ordinary store: a second open moves nothing, logs no error and
  // finds the value written after the recovery.
  SettingsStore again(dir.str());
  EXPECT_TRUE(again.movedAsidePath().empty());
  EXPECT_EQ(again.getInt("start"), 1);
  EXPECT_TRUE(Log::errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedStoreTest,
                         ::testing::Values(Damage{"Garbage", garbage}, Damage{"BrokenPages", brokenPages},
                                           Damage{"TruncatedHeader", truncatedHeader}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, TwoDamagedOpensKeepBothFiles) {
  garbage(db());
  // The temporary store closes at the end of this statement, so the next garbage() spoils the
  // fresh file, not one still in use.
  std::string first = SettingsStore(dir.str()).movedAsidePath();
  garbage(db());
  std::string second = SettingsStore(dir.str()).movedAsidePath();
  // The two moves come moments apart, so the names must differ even then, or the second would
  // overwrite the first.
  EXPECT_NE(first, second);
  EXPECT_TRUE(fs::exists(first));
  EXPECT_TRUE(fs::exists(second));
}

TEST_F(SettingsStoreTest, AFolderThatCannotBeMadeGivesAMemoryStoreAndTouchesNothing) {
  // A plain file where a parent folder is needed makes creation fail whatever rights the user
  // running the test has.
  writeBytes((dir.path / "blocker").string(), "a file, not a folder");
  SettingsStore s((dir.path / "blocker" / "data").string());
  EXPECT_FALSE(s.persistent());
  EXPECT_TRUE(anyErrorContains("in memory"));
  // Sets succeed in memory too, so only persistent() tells a caller that nothing will be kept.
  EXPECT_TRUE(s.setInt("k", 4));
  EXPECT_EQ(s.getInt("k"), 4);
  EXPECT_EQ(readBytes((dir.path / "blocker").string()), "a file, not a folder");
}

TEST_F(SettingsStoreTest, AWriteThatCannotGetTheLockLogsAndReportsFailure) {
  SettingsStore s(dir.str());
  ASSERT_TRUE(s.setInt("k", 1));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db().c_str(), &other), SQLITE_OK);
  // IMMEDIATE takes the write lock at once; a plain BEGIN would take none before its first write,
  // and the store's set would succeed.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  Log::clear();
  EXPECT_FALSE(s.setInt("k", 2));
  EXPECT_TRUE(anyErrorContains("'k'"));
  EXPECT_EQ(s.getInt("k"), 1);  // readers are not blocked by the writer
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(s.setInt("k", 2));
  EXPECT_EQ(s.getInt("k"), 2);
}

// Adds one to "start" once per host, so the stored number counts the hosts that ran it.
struct SavesOnFirstFrame : Component {
  SKY_COMPONENT(SavesOnFirstFrame)
  void onFirstFrame() override {
    Settings::setInt("start", Settings::getInt("start") + 1);
    Settings::setString("LAST_ACTIVE_TIME", "-8585000000000000000");
  }
};

TEST_F(SettingsStoreTest, GameCodeReachesTheStoreOfTheRunningHost) {
  {
    HeadlessHost host(HostOptions{.dataDir = dir.str()});
    // With no store installed, find() answers null while the Settings calls throw.
    EXPECT_EQ(SettingsStore::find(), nullptr);
    EXPECT_THROW(Settings::getInt("start"), MissingObjectError);
    SettingsStore& store = host.runtime().install<SettingsStore>(host.options().dataDir);
    EXPECT_EQ(&SettingsStore::current(), &store);
    host.runtime().createObject("saver").addComponent<SavesOnFirstFrame>();
    // Two steps still give 1, because onFirstFrame runs once.
    host.step(2);
    EXPECT_EQ(store.getInt("start"), 1);
  }
  HeadlessHost host(HostOptions{.dataDir = dir.str()});
  host.runtime().install<SettingsStore>(host.options().dataDir);
  host.runtime().createObject("saver").addComponent<SavesOnFirstFrame>();
  host.step();
  // The first host read the default 0 and stored 1; this one read 1 from the file and stored 2.
  EXPECT_EQ(Settings::getInt("start"), 2);
  EXPECT_EQ(Settings::getString("LAST_ACTIVE_TIME"), "-8585000000000000000");
}

TEST(DataDirTest, AnEmptyRequestGivesAFreshTemporaryFolderPerHost) {
  EXPECT_EQ(resolveDataDir("/some/where"), "/some/where");
  std::string a = resolveDataDir(""), b = resolveDataDir("");
  EXPECT_NE(a, b);
  const std::string tmp = fs::temp_directory_path().string();
  // rfind from position 0 can match only at the start, so this asks whether the path begins with
  // the temporary folder.
  EXPECT_EQ(a.rfind(tmp, 0), 0u) << a;
  SettingsStore s(a);
  EXPECT_TRUE(s.persistent());
  EXPECT_TRUE(s.keys().empty());
}

}  // namespace
