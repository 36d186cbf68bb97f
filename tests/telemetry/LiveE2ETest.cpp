// Fifty bot players over two sessions each, through a collector that is killed and restarted, one player
// killed with its events unsent: afterwards every event is stored once, in order, and the page builds.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <nlohmann/json.hpp>

#include "LiveParts.h"
#include "app/collector/TelemetryStore.h"

using namespace skytoss::live;
using nlohmann::json;

namespace {

constexpr int players = 50;
constexpr int levelsPerSession = 5;
constexpr int parallel = 8;

struct Outbox {
  std::string install;
  int64_t kept = 0;     // events made, over the install's life
  int64_t unsent = 0;
};

Outbox readOutbox(const fs::path& dataDir) {
  Outbox o;
  sqlite3* db = nullptr;
  const std::string path = (dataDir / "telemetry.db").string();
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << path;
    sqlite3_close(db);
    return o;
  }
  auto one = [&](const char* sql) {
    sqlite3_stmt* st = nullptr;
    std::string v;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      v = t ? reinterpret_cast<const char*>(t) : "";
    }
    sqlite3_finalize(st);
    return v;
  };
  o.install = one("SELECT value FROM meta WHERE key = 'install'");
  o.kept = std::stoll(one("SELECT value FROM meta WHERE key = 'next_seq'")) - 1;
  o.unsent = std::stoll(one("SELECT count(*) FROM outbox"));
  sqlite3_close(db);
  return o;
}

class LiveTelemetry : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(LiveTelemetry, EveryPlayersEventsArriveOnceAndInOrderThroughKills) {
  const fs::path dir = freshFolder("e2e-" + GetParam());
  std::unique_ptr<PostgresServer> pg;
  std::string dsn = "sqlite:" + (dir / "events.db").string();
  if (GetParam() == "postgresql") {
    pg = std::make_unique<PostgresServer>();
    ASSERT_TRUE(pg->ok());
    dsn = pg->dsn();
  }
  auto collector = std::make_unique<Collector>(dsn, dir);
  ASSERT_GT(collector->port(), 0);
  const int port = collector->port();
  const std::string url = "http://127.0.0.1:" + std::to_string(port);
  auto playerDir = [&](int p) { return dir / ("player" + std::to_string(p)); };
  auto autoplay = [&](int p, int session, const std::string& to) {
    return std::vector<std::string>{SKYTOSS_BINARY, "autoplay", "--levels", std::to_string(levelsPerSession),
                                    "--data-dir", playerDir(p).string(), "--seed", std::to_string(100 * p + session),
                                    "--telemetry-url", to, "--log-level", "error"};
  };

  // Player 0's first session keeps its events and is killed before any reaches the collector: its
  // address answers nothing until then.
  Child doomed(autoplay(0, 1, "http://127.0.0.1:1"), dir / "player0-1.log");
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (readFile(playerDir(0) / "analytics.jsonl").find("level_started") == std::string::npos &&
         std::chrono::steady_clock::now() < until && doomed.alive())
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(doomed.alive()) << "player 0 ended before it could be killed: " << doomed.output();
  doomed.kill(SIGKILL);
  const Outbox before = readOutbox(playerDir(0));
  ASSERT_GE(before.unsent, 2) << "player 0 was killed with nothing kept";

  // Both sessions of everyone else, a few players at a time; the collector dies while the middle group
  // of the first session plays, and comes back on the same port.
  for (int session = 1; session <= 2; ++session) {
    for (int first = session == 1 ? 1 : 0; first < players; first += parallel) {
      std::vector<std::unique_ptr<Child>> running;
      for (int p = first; p < std::min(players, first + parallel); ++p)
        running.push_back(std::make_unique<Child>(autoplay(p, session, url),
                                                  dir / ("player" + std::to_string(p) + "-" + std::to_string(session) + ".log")));
      if (session == 1 && first <= players / 2 && players / 2 < first + parallel) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        collector->killHard();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        collector = std::make_unique<Collector>(dsn, dir, port);
        ASSERT_EQ(collector->port(), port) << "the collector did not come back on port " << port;
      }
      for (auto& c : running) EXPECT_EQ(c->wait(300), 0) << c->output();
    }
  }

  // Every event each player made is stored once, in the order made, and none is left unsent.
  std::map<std::string, std::vector<sky::StoredEvent>> stored;
  skytoss::TelemetryStore::open(dsn)->forEach([&](const sky::StoredEvent& e) { stored[e.install].push_back(e); });
  EXPECT_EQ(stored.size(), static_cast<size_t>(players));
  int64_t total = 0;
  for (int p = 0; p < players; ++p) {
    const Outbox o = readOutbox(playerDir(p));
    EXPECT_EQ(o.unsent, 0) << "player " << p;
    const auto& events = stored[o.install];
    ASSERT_EQ(static_cast<int64_t>(events.size()), o.kept) << "player " << p << " made " << o.kept << " events";
    int started = 0, sessions = 0;
    for (size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(events[i].seq, static_cast<int64_t>(i + 1)) << "player " << p;
      if (i > 0) {
        EXPECT_LE(events[i - 1].time, events[i].time) << "player " << p << " seq " << events[i].seq;
      }
      started += events[i].event == "level_started";
      sessions += events[i].event == "session_start";
    }
    EXPECT_EQ(sessions, 2) << "player " << p;
    // The killed session played at least its first level.
    EXPECT_GE(started, p == 0 ? levelsPerSession + 1 : 2 * levelsPerSession) << "player " << p;
    total += o.kept;
  }
  EXPECT_GE(readOutbox(playerDir(0)).kept, before.kept);

  // The studio's page, and the totals line that scripts read.
  std::string out;
  const fs::path report = dir / "report";
  ASSERT_TRUE(runCommand(std::string("'") + SKYTOSS_BINARY + "' live-report --store '" + dsn + "' --out '" + report.string() +
                             "' --summary --simulated-players 2 --log-level error",
                         out))
      << out;
  const json summary = json::parse(out.substr(0, out.find('\n')), nullptr, false);
  ASSERT_TRUE(summary.is_object()) << out;
  EXPECT_EQ(summary["installs"], players);
  EXPECT_EQ(summary["sessions"], 2 * players);
  int64_t counted = 0;
  for (const auto& [name, n] : summary["events"].items()) counted += n.get<int64_t>();
  EXPECT_EQ(counted, total);
  const std::string page = readFile(report / "report.html");
  EXPECT_NE(page.find("Level funnel"), std::string::npos);
  EXPECT_NE(page.find("\"simulated\":{"), std::string::npos) << "the simulated side is missing";
}

INSTANTIATE_TEST_SUITE_P(Stores, LiveTelemetry, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });
