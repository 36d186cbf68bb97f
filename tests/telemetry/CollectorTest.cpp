// The collector on each store: bad batches refused and stored nowhere, retries kept once, CORS, the rate limit.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "LiveParts.h"
#include "app/collector/TelemetryStore.h"
#include "platform/services/Telemetry.h"

using namespace skytoss::live;
using nlohmann::json;

namespace {

// Posts batches over HTTP to a running collector, then opens the same store separately to see what
// was kept. Each test runs once on SQLite and once on PostgreSQL: the fixture's SetUp chooses the
// store's address, and the test starts its collector on it afterwards. Event times come from the
// real clock, because the collector judges them by a present of its own that a test does not pass
// in.
int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// A minute in the past plus seq milliseconds: never in the future for the small seqs used here,
// and rising with seq.
json event(int64_t seq, const std::string& name, json data) {
  return json{{"seq", seq}, {"session", std::string(32, 'c')}, {"t", sky::telemetryTimeText(nowMs() - 60000 + seq)},
              {"event", name}, {"build", "0.1.0"}, {"commit", "abc"}, {"content", "00ff"}, {"platform", "Linux-x86_64"},
              {"data", data}};
}

// The install is put in unchecked, so a test can also send a malformed one.
std::string batch(const std::string& install, std::vector<json> events) {
  return json{{"v", 1}, {"install", install}, {"events", events}}.dump();
}

// A store for each run: an SQLite file, or a database on a PostgreSQL server of the test's own.
class CollectorOnStore : public ::testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() {}
  // A fatal failure here makes GoogleTest skip the test's body, so no collector is started on a
  // database that did not come up. GoogleTest makes a new fixture object for each test, and with
  // it a new server in the PostgreSQL case.
  void SetUp() override {
    dir = freshFolder("collector-" + GetParam());
    if (GetParam() == "postgresql") {
      pg = std::make_unique<PostgresServer>();
      ASSERT_TRUE(pg->ok());
      dsn = pg->dsn();
    } else {
      dsn = "sqlite:" + (dir / "events.db").string();
    }
  }
  // Counts through a connection of its own, so it sees what was really written and not what the
  // collector claims in its answer.
  size_t storedCount() {
    size_t n = 0;
    skytoss::TelemetryStore::open(dsn)->forEach([&](const sky::StoredEvent&) { ++n; });
    return n;
  }
  // Sends the body gzipped, as the client does, and returns the HTTP status; `answer` receives the
  // reply's text.
  int post(const Collector& c, const std::string& body, std::string& answer) {
    return sky::postTelemetryBatch(c.url() + "/v1/events", sky::gzipText(body), answer, 10000);
  }

  fs::path dir;
  // Null on SQLite. The fixture owns the server, so it outlives the collector that a test body
  // holds as a local.
  std::unique_ptr<PostgresServer> pg;
  std::string dsn;
};

}  // namespace

TEST_P(CollectorOnStore, RefusesBadBatchesWithTheReasonAndStoresNothing) {
  const Collector collector(dsn, dir);
  const std::string install(32, 'a');
  const std::string future = json{{"v", 1}, {"install", install},
                                  {"events", {[] {
                                     // An otherwise good event moved 24 hours ahead, so that its
                                     // time is the only fault.
                                     json e = event(1, "session_start", json::object());
                                     e["t"] = sky::telemetryTimeText(nowMs() + 24 * 3600 * 1000);
                                     return e;
                                   }()}}}
                                 .dump();
  const struct {
    std::string body;
    int status;
    std::string reason;
  } cases[] = {
      {"{\"v\":1,\"install\":\"aa", 400, "not valid JSON"},
      {batch(install, {event(1, "level_started", {{"label", "Level1"}}), event(2, "grant_coins", json::object())}), 400,
       "event 1: unknown event 'grant_coins'"},
      {future, 400, "is in the future"},
      {batch(install, {event(1, "level_started", {{"label", "x'); DROP TABLE events; --"}})}), 400, "must be a short name"},
      {batch("'; DELETE FROM events; --", {event(1, "session_start", json::object())}), 400, "'install' must be 32"},
      // Ten megabytes of spaces gzip to a few kilobytes: refused as it unpacks, not after.
      {std::string(10 * 1024 * 1024, ' '), 413, "more than"},
  };
  for (const auto& c : cases) {
    std::string answer;
    EXPECT_EQ(post(collector, c.body, answer), c.status) << c.reason << ": " << answer;
    EXPECT_NE(answer.find(c.reason), std::string::npos) << "wanted '" << c.reason << "', got " << answer;
    // Only the 400 answers are required to be a JSON object with an "error" field; the 413 is
    // checked for its reason alone. Parsing without exceptions turns a malformed answer into a
    // failed check and does not abort the test.
    if (c.status == 400) {
      const json j = json::parse(answer, nullptr, false);
      EXPECT_TRUE(j.is_object() && j.contains("error")) << answer;
    }
  }
  // One refused batch held a good event before the bad one, so zero also shows that a batch is
  // stored whole or not at all.
  EXPECT_EQ(storedCount(), 0u);
  // A text that reads as SQL is only a text: kept as sent, and the table is still there.
  std::string answer;
  const std::string sql = "x'); DROP TABLE events; --";
  ASSERT_EQ(post(collector, batch(install, {event(1, "error", {{"component", "Flyer"}, {"message", sql}})}), answer), 200)
      << answer;
  std::vector<sky::StoredEvent> events;
  skytoss::TelemetryStore::open(dsn)->forEach([&](const sky::StoredEvent& e) { events.push_back(e); });
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(json::parse(events[0].data)["message"], sql);
}

TEST_P(CollectorOnStore, KeepsEachEventOnceWhateverIsSentAgain) {
  const Collector collector(dsn, dir);
  const std::string install(32, 'd');
  std::vector<json> events;
  for (int i = 1; i <= 40; ++i) events.push_back(event(i, "coins_earned", {{"source", "reward"}, {"amount", i}}));
  const std::string all = batch(install, events);
  // Skips the first 30 events and keeps seqs 31 to 40, hence the ten duplicates expected below.
  const std::string overlap = batch(install, std::vector<json>(events.begin() + 30, events.end()));
  std::string answer;
  ASSERT_EQ(post(collector, all, answer), 200) << answer;
  // Compared as JSON, so the order of the fields does not matter. The extra parentheses keep the
  // macro from splitting its argument at the commas inside the braces.
  EXPECT_EQ(json::parse(answer), (json{{"stored", 40}, {"duplicates", 0}}));
  ASSERT_EQ(post(collector, all, answer), 200) << answer;
  EXPECT_EQ(json::parse(answer), (json{{"stored", 0}, {"duplicates", 40}}));
  ASSERT_EQ(post(collector, overlap, answer), 200) << answer;
  EXPECT_EQ(json::parse(answer), (json{{"stored", 0}, {"duplicates", 10}}));
  EXPECT_EQ(storedCount(), 40u);
  // A browser's beacon: plain JSON, no gzip.
  httplib::Client client("127.0.0.1", collector.port());
  // Seq 41 is new for this install, so the count rises by exactly one.
  auto r = client.Post("/v1/events", batch(install, {event(41, "session_end", {{"seconds", 12.5}})}), "text/plain");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(storedCount(), 41u);
}

TEST_P(CollectorOnStore, AnswersTheBrowsersQuestionAndLimitsEachInstall) {
  const Collector collector(dsn, dir, 0, {"--rate", "1"});
  httplib::Client client("127.0.0.1", collector.port());
  auto pre = client.Options("/v1/events", {{"Origin", "https://game.example"}, {"Access-Control-Request-Method", "POST"}});
  ASSERT_TRUE(pre);
  EXPECT_EQ(pre->status, 204);
  EXPECT_EQ(pre->get_header_value("Access-Control-Allow-Origin"), "*");
  // A browser asks before sending a Content-Encoding header to another origin, so a gzipped post
  // is blocked unless this answer allows it.
  EXPECT_NE(pre->get_header_value("Access-Control-Allow-Headers").find("Content-Encoding"), std::string::npos);
  // A burst of four batches, then one a second: the tenth at once is too many.
  std::vector<int> statuses;
  // Each batch has a new seq, so none is a mere repeat. Only the first and last statuses are
  // checked, because how many pass in between depends on how fast the posts go out.
  for (int i = 1; i <= 10; ++i) {
    std::string answer;
    statuses.push_back(post(collector, batch(std::string(32, 'e'), {event(i, "session_start", json::object())}), answer));
  }
  EXPECT_EQ(statuses.front(), 200);
  EXPECT_EQ(statuses.back(), 429);
  // Another install is not held back by the first.
  std::string answer;
  EXPECT_EQ(post(collector, batch(std::string(32, 'f'), {event(1, "session_start", json::object())}), answer), 200);
  // Eleven batches of one event were posted in all, and at least the tenth was refused, so fewer
  // than 11 may be stored.
  EXPECT_LT(storedCount(), 11u);
}

// The parameter serves both as the store choice in SetUp and as the test's name suffix, which
// GoogleTest limits to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stores, CollectorOnStore, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });
