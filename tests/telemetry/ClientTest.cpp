// The game's side: the durable outbox, the player's choice, the bound, sessions, and upload to a real collector.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "LiveParts.h"
#include "app/collector/TelemetryStore.h"
#include "platform/services/Telemetry.h"
#include "platform/services/WallClock.h"

using namespace skytoss::live;
using nlohmann::json;

namespace {

// Nothing listens there: every upload fails at once.
const char* nowhere = "http://127.0.0.1:1";

// Fixed build, commit and platform values let a test compare what the store holds with what was
// configured. Only the endpoint and the outbox limit vary between tests.
sky::TelemetryConfig config(const std::string& endpoint, size_t limit = 20000) {
  sky::TelemetryConfig c;
  c.endpoint = endpoint;
  c.build = "0.1.0";
  c.commit = "abc123";
  c.platform = "Linux-x86_64";
  c.outboxLimit = limit;
  return c;
}

// Opens the SQLite file on its own, apart from the collector's use of it, and copies each event
// out. Tests index the result by position, so they rely on forEach visiting one install's events
// in seq order.
std::vector<sky::StoredEvent> storedIn(const fs::path& db) {
  std::vector<sky::StoredEvent> out;
  skytoss::TelemetryStore::open("sqlite:" + db.string())->forEach([&](const sky::StoredEvent& e) { out.push_back(e); });
  return out;
}

}  // namespace

// Two clients use one folder in turn. The first leaves 6 events behind (the session's start and
// five levels), and the second adds only the purchase, with no second session_start, so 7 must
// arrive. Seqs 1 to 7 without a gap show that numbering carries on across the restart.
TEST(TelemetryClient, KeepsUnsentEventsAcrossARestartAndSendsEachOnceInOrder) {
  const fs::path dir = freshFolder("client-keep");
  sky::WallClock clock;
  std::string install;
  {
    sky::Telemetry t(dir.string(), SKYTOSS_SOURCE_CONTENT, &clock, config(nowhere));
    ASSERT_TRUE(t.active());
    install = t.installId();
    EXPECT_EQ(install.size(), 32u);
    for (int i = 0; i < 5; ++i) t.record("level_started", {{"label", "Level" + std::to_string(i)}, {"level", int64_t{i}}});
    EXPECT_EQ(t.pending(), 6u);  // and the session's start
    EXPECT_EQ(t.acknowledged(), 0u);
  }
  // Started only after the first client is gone, so nothing could have been delivered during the
  // first run.
  const Collector collector("sqlite:" + (dir / "events.db").string(), dir);
  {
    sky::Telemetry t(dir.string(), SKYTOSS_SOURCE_CONTENT, &clock, config(collector.url()));
    EXPECT_EQ(t.installId(), install);  // made once, kept in the store
    t.record("purchase", {{"category", "Strength"}, {"level", int64_t{2}}, {"price", int64_t{90}},
                          {"coins_before", int64_t{100}}, {"coins_after", int64_t{10}}});
    ASSERT_TRUE(t.flush(30)) << t.pending() << " events still unsent";
    EXPECT_EQ(t.acknowledged(), 7u);
  }
  const auto events = storedIn(dir / "events.db");
  ASSERT_EQ(events.size(), 7u);
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].seq, static_cast<int64_t>(i + 1));
    EXPECT_EQ(events[i].install, install);
    EXPECT_EQ(events[i].build, "0.1.0");
    EXPECT_EQ(events[i].commit, "abc123");
    EXPECT_EQ(events[i].content.size(), 16u);
    // Neighbours may share a time, as two events can be recorded within one millisecond; only a
    // step backwards is wrong.
    if (i > 0) {
      EXPECT_LE(events[i - 1].time, events[i].time);
    }
  }
  EXPECT_EQ(events[0].event, "session_start");
  EXPECT_EQ(json::parse(events[6].data)["coins_after"], 10);
}

TEST(TelemetryClient, OffOrWithoutAnEndpointKeepsNothing) {
  // Each pass lacks one of the two conditions: first it is turned off but has an endpoint, then it
  // is turned on but has none. Either lack alone must keep the outbox file from being made.
  for (bool enabled : {false, true}) {
    const fs::path dir = freshFolder("client-off");
    sky::TelemetryConfig c = config(enabled ? "" : nowhere);
    c.enabled = enabled;
    sky::Telemetry t(dir.string(), "", nullptr, c);
    t.record("level_started", {{"label", "Level1"}});
    EXPECT_FALSE(t.active());
    EXPECT_EQ(t.pending(), 0u);
    EXPECT_FALSE(fs::exists(dir / sky::Telemetry::fileName)) << (enabled ? "no endpoint" : "turned off");
  }
}

TEST(TelemetryClient, ThePlayersChoiceEmptiesTheOutboxAndHolds) {
  const fs::path dir = freshFolder("client-consent");
  {
    sky::Telemetry t(dir.string(), "", nullptr, config(nowhere));
    t.record("level_started", {{"label", "Level1"}});
    ASSERT_GT(t.pending(), 0u);
    // Refusing also discards what was already waiting, not only what is recorded later.
    t.setPlayerConsent(false);
    EXPECT_EQ(t.pending(), 0u);
    t.record("level_started", {{"label", "Level2"}});
    EXPECT_EQ(t.pending(), 0u);
    EXPECT_FALSE(t.active());
  }
  {
    sky::Telemetry t(dir.string(), "", nullptr, config(nowhere));
    // The second client is given no choice by its caller, so the refusal must come from what the
    // first one left in the folder.
    EXPECT_FALSE(t.playerConsent());
    t.record("level_started", {{"label", "Level3"}});
    EXPECT_EQ(t.pending(), 0u);
    // Consent does not bring back Level3, recorded while it was refused: the one pending event is
    // the new session's start.
    t.setPlayerConsent(true);
    EXPECT_TRUE(t.active());
    EXPECT_EQ(t.pending(), 1u);  // a new session begins
  }
}

// The web page posts the batches itself: what it takes, and what each answer does to the outbox.
TEST(TelemetryClient, AHostPostingItselfLosesNothingTheCollectorDidNotAcknowledge) {
  const fs::path dir = freshFolder("client-self");
  std::vector<std::string> changed;
  // The hook is static, not part of one client, and must be set before the client is built to see
  // the session's start being written. It captures the local `changed` by reference, so it has to
  // be cleared before this test returns.
  sky::Telemetry::setChangeHook([&](const std::string& path) { changed.push_back(path); });
  const Collector collector("sqlite:" + (dir / "events.db").string(), dir);
  std::vector<int64_t> acknowledged;
  {
    // The worker posts to nowhere and only fails, so the batches below are the only ones that land.
    sky::Telemetry t(dir.string(), "", nullptr, config(nowhere));
    EXPECT_EQ(changed.size(), 1u);  // the session's start
    EXPECT_EQ(changed.back(), (dir / sky::Telemetry::fileName).string());
    const std::string label(30, 'L');
    // The long label makes the events large enough that 1000 bytes cannot hold all 21, so the
    // outbox has to go out in several batches. Each record calls the hook once: 1 for the
    // session's start and 20 here make 21.
    for (int i = 0; i < 20; ++i) t.record("level_started", {{"label", label}, {"level", int64_t{i}}});
    ASSERT_EQ(t.pending(), 21u);
    EXPECT_EQ(changed.size(), 21u);

    int64_t last = 0;
    // Taking a batch removes nothing; it returns the text and sets `last` to the highest seq
    // inside. Since seqs start at 1 without gaps, `last` is also the number of events in this
    // first batch.
    const std::string small = t.takeBatch(1000, last);
    const json batch = json::parse(small);
    EXPECT_LE(small.size(), 1000u);
    ASSERT_GE(batch["events"].size(), 1u);
    EXPECT_EQ(batch["install"], t.installId());
    EXPECT_EQ(batch["events"][0]["seq"], 1);
    EXPECT_EQ(batch["events"].back()["seq"], last);
    // No answer, a server fault or too many batches: everything stays.
    for (int status : {0, 500, 503, 429}) t.batchAnswered(last, status, "");
    EXPECT_EQ(t.pending(), 21u);
    int64_t again = 0;
    EXPECT_EQ(t.takeBatch(1000, again), small);  // the same events go again
    EXPECT_EQ(again, last);

    std::string answer;
    ASSERT_EQ(sky::postTelemetryBatch(collector.url() + "/v1/events", sky::gzipText(small), answer, 10000), 200) << answer;
    t.batchAnswered(last, 200, answer);
    // Collects the seqs that the real collector accepted, to be compared with its store at the
    // end.
    for (int64_t q = 1; q <= last; ++q) acknowledged.push_back(q);
    EXPECT_EQ(t.pending(), static_cast<size_t>(21 - last));
    EXPECT_EQ(t.acknowledged(), static_cast<uint64_t>(last));

    // A batch the collector will never take goes, or it would stop every later one.
    int64_t refused = 0;
    // This batch is never posted; the 400 is handed to the client directly. Its events leave the
    // outbox without reaching the store. If `last` were 3 and `refused` 6, 15 events would stay
    // pending and seqs 4 to 6 would be absent from the store.
    t.takeBatch(1000, refused);
    ASSERT_GT(refused, last);
    t.batchAnswered(refused, 400, "event 0: unknown event");
    EXPECT_EQ(t.pending(), static_cast<size_t>(21 - refused));

    int64_t rest = 0;
    // The large limit takes everything that remains in one batch, which is why `rest` must be 21,
    // the last seq recorded.
    const std::string tail = t.takeBatch(512 * 1024, rest);
    EXPECT_EQ(rest, 21);
    ASSERT_EQ(sky::postTelemetryBatch(collector.url() + "/v1/events", sky::gzipText(tail), answer, 10000), 200) << answer;
    t.batchAnswered(rest, 200, answer);
    for (int64_t q = refused + 1; q <= rest; ++q) acknowledged.push_back(q);
    EXPECT_EQ(t.pending(), 0u);
    // Starts at -1 to show that an empty outbox really writes 0 to it.
    int64_t none = -1;
    EXPECT_EQ(t.takeBatch(1000, none), "");
    EXPECT_EQ(none, 0);

    // Without the player's consent nothing is taken.
    t.setPlayerConsent(false);
    t.record("level_started", {{"label", "Level1"}});
    EXPECT_EQ(t.takeBatch(1000, none), "");
  }
  // The client is already destroyed here, so it can no longer call the hook while it is being
  // cleared.
  sky::Telemetry::setChangeHook(nullptr);
  std::vector<int64_t> stored;
  for (const sky::StoredEvent& e : storedIn(dir / "events.db")) stored.push_back(e.seq);
  // Compares the whole list, so a lost event, a doubled one, a wrong order or a stored event from
  // the refused batch would each fail.
  EXPECT_EQ(stored, acknowledged);
}

TEST(TelemetryClient, AFullOutboxDropsTheOldestAndSaysSoOnce) {
  const fs::path dir = freshFolder("client-bound");
  {
    sky::Telemetry t(dir.string(), "", nullptr, config(nowhere, 10));
    // With the session's start at seq 1, amount i has seq i + 2. Of 26 events the limit of 10
    // keeps seqs 17 to 26, that is amounts 15 to 24, and drops 16.
    for (int i = 0; i < 25; ++i) t.record("coins_earned", {{"source", std::string("reward")}, {"amount", int64_t{i}}});
    EXPECT_EQ(t.pending(), 10u);
  }
  const Collector collector("sqlite:" + (dir / "events.db").string(), dir);
  {
    sky::Telemetry t(dir.string(), "", nullptr, config(collector.url(), 10));
    ASSERT_TRUE(t.flush(30));
  }
  const auto events = storedIn(dir / "events.db");
  // Ten kept events and one note about the loss. The note is added in the second run without
  // pushing out another event, although the outbox is already at its limit.
  ASSERT_EQ(events.size(), 11u);
  EXPECT_EQ(events.front().seq, 17);  // 26 kept in all (the session's start first), the newest ten sent
  EXPECT_EQ(json::parse(events[9].data)["amount"], 24);
  EXPECT_EQ(events.back().event, "outbox_dropped");
  EXPECT_EQ(json::parse(events.back().data)["count"], 16);
}

TEST(TelemetryClient, AReturnAfterHalfAnHourStartsANewSession) {
  const fs::path dir = freshFolder("client-session");
  sky::WallClock clock;
  // Two hours ago: the collector believes no time from the future.
  clock.setNow(std::chrono::time_point_cast<sky::WallClock::Duration>(std::chrono::system_clock::now() - std::chrono::hours(2)));
  const Collector collector("sqlite:" + (dir / "events.db").string(), dir);
  {
    sky::Telemetry t(dir.string(), "", &clock, config(collector.url()));
    const std::string first = t.sessionId();
    t.record("level_started", {{"label", "Level1"}});
    // 29 minutes of quiet is under the half hour, so the session goes on.
    clock.advance(std::chrono::minutes(29));
    t.record("level_started", {{"label", "Level2"}});
    EXPECT_EQ(t.sessionId(), first);
    // 31 minutes since Level2 is over the limit. The next record first closes the old session and
    // opens a new one, then adds its own event, so this one call makes three. The clock has moved
    // 60 minutes in all and is still an hour behind the real time.
    clock.advance(std::chrono::minutes(31));
    t.record("level_started", {{"label", "Level3"}});
    EXPECT_NE(t.sessionId(), first);
    ASSERT_TRUE(t.flush(30));
  }
  const auto events = storedIn(dir / "events.db");
  std::vector<std::string> names;
  for (const auto& e : events) names.push_back(e.event);
  EXPECT_EQ(names, (std::vector<std::string>{"session_start", "level_started", "level_started", "session_end",
                                             "session_start", "level_started"}));
  ASSERT_EQ(events.size(), 6u);
  // The session's length runs up to its last event, 29 minutes in; the 31 quiet minutes before the
  // return are not counted.
  EXPECT_DOUBLE_EQ(json::parse(events[3].data)["seconds"].get<double>(), 29 * 60.0);
  EXPECT_EQ(events[3].session, events[0].session);
  EXPECT_EQ(events[4].session, events[5].session);
  EXPECT_NE(events[4].session, events[0].session);
}

TEST(TelemetryClient, ACrashIsSentAtTheNextStartWithItsSignalAndFrames) {
  const fs::path dir = freshFolder("client-crash");
  fs::create_directories(dir / "replays");
  // Gives the crash report a replay to name; its content plays no part here.
  std::ofstream(dir / "replays" / "session-0001.skyreplay") << "x";
  // Forks before a collector or client exists, so the child that crashes holds neither of them.
  const pid_t child = ::fork();
  if (child == 0) {
    sky::Telemetry::installCrashReporter(dir.string());
    ::raise(SIGABRT);
    // Reached only if the signal fails to end the child. _Exit then stops it at once, so it cannot
    // carry on as a second copy of the test run.
    std::_Exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The reporter must write its file and still let the signal kill the process; a handler that
  // swallowed it would show up here as a normal exit.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the crash went on to the signal's own end";
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
  ASSERT_TRUE(fs::exists(dir / sky::Telemetry::crashFileName));
  const Collector collector("sqlite:" + (dir / "events.db").string(), dir);
  {
    sky::Telemetry t(dir.string(), "", nullptr, config(collector.url()));
    ASSERT_TRUE(t.flush(30));
  }
  EXPECT_FALSE(fs::exists(dir / sky::Telemetry::crashFileName)) << "a crash is said once";
  const auto events = storedIn(dir / "events.db");
  // The session's start comes first, then the crash left by the previous process.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].event, "crash");
  const json d = json::parse(events[1].data);
  EXPECT_EQ(d["signal"], SIGABRT);
  EXPECT_FALSE(d["frames"].get<std::string>().empty());
  EXPECT_EQ(d["replay"], "session-0001.skyreplay");
}

TEST(TelemetryClient, TheProgramSendsNothingWithNoTelemetryAndRefusesABadAddress) {
  const fs::path dir = freshFolder("client-cli");
  const Collector collector("sqlite:" + (dir / "events.db").string(), dir);
  std::string out;
  // The address belongs to a running collector, so an empty store shows that the flag wins over
  // the URL, not that the upload failed.
  ASSERT_TRUE(runCommand(std::string("'") + SKYTOSS_BINARY + "' autoplay --levels 1 --log-level error --no-telemetry --data-dir '" +
                             (dir / "player").string() + "' --telemetry-url " + collector.url(),
                         out))
      << out;
  EXPECT_FALSE(fs::exists(dir / "player" / sky::Telemetry::fileName));
  EXPECT_TRUE(fs::exists(dir / "player" / "analytics.jsonl")) << "the local reports stay as they were";
  EXPECT_TRUE(storedIn(dir / "events.db").empty());
  EXPECT_FALSE(runCommand(std::string("'") + SKYTOSS_BINARY + "' autoplay --telemetry-url ftp://example.org", out));
  EXPECT_NE(out.find("expects an http:// or https:// address"), std::string::npos) << out;
}

TEST(TelemetryClient, AReplayRecordedWithTelemetryOnPlaysBackTheSame) {
  const fs::path dir = freshFolder("client-replay");
  const Collector collector("sqlite:" + (dir / "events.db").string(), dir);
  std::string out;
  ASSERT_TRUE(runCommand(std::string("'") + SKYTOSS_BINARY + "' autoplay --levels 1 --log-level error --data-dir '" +
                             (dir / "player").string() + "' --record '" + (dir / "replays").string() +
                             "' --telemetry-url " + collector.url(),
                         out))
      << out;
  // Without this check the test could pass with telemetry doing nothing, and would show nothing
  // about its effect on a replay.
  EXPECT_FALSE(storedIn(dir / "events.db").empty()) << "the recorded play sent its events";
  // Playback is given no telemetry address, so the recorded play must not depend on uploads having
  // taken place.
  EXPECT_TRUE(runCommand(std::string("'") + SKYTOSS_BINARY + "' replay '" + (dir / "replays" / "play001.skyreplay").string() +
                             "' --verify --log-level error",
                         out))
      << out;
}
