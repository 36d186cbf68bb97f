// The collector's batch reader: what it takes, and what it refuses with which reason.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/services/TelemetryEvent.h"

using nlohmann::json;

namespace {

// Runs the batch reader and the time functions in memory, with no collector or store behind them.
// The helpers build a valid batch as JSON, and a test dumps it to text and hands it to the reader
// with this fixed time as the present. Because the present is an argument, the check for future
// times gives the same result on whatever day the tests run. A refusal shows in three places, the
// return value, the error text and the output batch, and the refusal test checks them together.
const int64_t now = 1799000000000LL;  // 2027-01-03T...

// The time is one second before `now` plus seq milliseconds, so seq 2 lands at now - 998. Times
// therefore rise with seq and stay in the past while seq is below 1000, which covers the longest
// batch built here.
json event(int64_t seq, const std::string& name = "level_started", json data = {{"label", "Level1"}, {"level", 1}}) {
  return json{{"seq", seq}, {"session", std::string(32, 'b')}, {"t", sky::telemetryTimeText(now - 1000 + seq)},
              {"event", name}, {"build", "0.1.0"}, {"commit", "abc"}, {"content", "00ff"}, {"platform", "Linux-x86_64"},
              {"data", data}};
}

json batch(std::vector<json> events) { return json{{"v", 1}, {"install", std::string(32, 'a')}, {"events", events}}; }

}  // namespace

TEST(TelemetryBatchReader, ReadsAGoodBatchWhole) {
  // The seqs run 1, 2, 3, 4, 9: they have to rise, but a gap is accepted, and so is an empty data
  // object.
  json b = batch({event(1, "session_start", json::object()), event(2),
                  event(3, "level_finished", {{"label", "Level1"}, {"level", 1}, {"completed", true}, {"score", 90}}),
                  event(4, "error", {{"component", "Flyer (SlimCharacter)"}, {"message", "x'); DROP TABLE events; --"}}),
                  event(9, "offline_payment", {{"hours", 2.5}, {"coins", 40}})});
  sky::TelemetryBatch out;
  std::string error;
  ASSERT_TRUE(sky::readTelemetryBatch(b.dump(), now, out, error)) << error;
  ASSERT_EQ(out.events.size(), 5u);
  EXPECT_EQ(out.install, std::string(32, 'a'));
  EXPECT_EQ(out.events[2].event, "level_finished");
  EXPECT_EQ(json::parse(out.events[2].data)["score"], 90);
  // A free text is kept as it came; it only ever reaches the store as a parameter.
  EXPECT_EQ(json::parse(out.events[3].data)["message"], "x'); DROP TABLE events; --");
  EXPECT_EQ(out.events[4].seq, 9);
  EXPECT_EQ(out.events[1].time, sky::telemetryTimeText(now - 998));
}

TEST(TelemetryBatchReader, RefusesEachFaultAndNamesIt) {
  // Makes a fresh valid batch for each case and applies one change to it, so a refusal can only
  // come from that change. `change` must take its json by reference, or the edit would be lost
  // before the dump.
  auto with = [](auto change) {
    json b = batch({event(1), event(2)});
    change(b);
    return b.dump();
  };
  const std::string longText(sky::TelemetryLimits::maxStringBytes + 1, 'x');
  std::vector<json> many;
  // The `<=` gives one event more than the limit: with a limit of 500, seqs 1 to 501. They start
  // at 1 because a seq of 0 is a fault of its own.
  for (size_t i = 0; i <= sky::TelemetryLimits::maxEvents; ++i) many.push_back(event(static_cast<int64_t>(i + 1)));
  const struct {
    std::string body;
    std::string reason;
  } cases[] = {
      {"{\"v\":1,\"install\":", "not valid JSON"},
      {"[1,2]", "not a JSON object"},
      {std::string(sky::TelemetryLimits::maxBodyBytes + 1, ' '), "bytes, more than"},
      {with([](json& b) { b["v"] = 2; }), "schema version"},
      {with([](json& b) { b["install"] = "Robert'); DROP TABLE events;--"; }), "'install' must be 32"},
      {with([](json& b) { b["extra"] = 1; }), "unknown field 'extra'"},
      {with([](json& b) { b["events"] = json::array(); }), "non-empty array"},
      {batch(many).dump(), "more than 500"},
      {with([](json& b) { b["events"][1]["event"] = "cheat_coins"; }), "event 1: unknown event 'cheat_coins'"},
      {with([](json& b) { b["events"][0]["t"] = sky::telemetryTimeText(now + 3600 * 1000); }), "event 0: 't' 20"},
      {with([](json& b) { b["events"][0]["t"] = "2019-12-31T23:59:59.000Z"; }), "before 2020"},
      {with([](json& b) { b["events"][0]["t"] = "2027-02-30T00:00:00.000Z"; }), "must be a UTC time"},
      {with([](json& b) { b["events"][1]["seq"] = 1; }), "does not follow"},
      {with([](json& b) { b["events"][0]["seq"] = 0; }), "'seq' must be a whole number of 1 or more"},
      {with([](json& b) { b["events"][0]["session"] = "short"; }), "'session' must be 32"},
      {with([](json& b) { b["events"][0]["data"]["label"] = "Level1'; DELETE FROM events; --"; }), "must be a short name"},
      {with([](json& b) { b["events"][0]["build"] = "1.0\"; DROP"; }), "'build' must be a short name"},
      {with([](json& b) { b["events"][0]["data"]["coins"] = 5; }), "has no data field 'coins'"},
      {with([](json& b) { b["events"][0]["data"]["level"] = "one"; }), "must be a whole number"},
      {with([&](json& b) { b["events"][1]["event"] = "error"; b["events"][1]["data"] = json{{"message", longText}}; }), "at most 512"},
      {with([](json& b) { b["events"][1]["event"] = "error"; b["events"][1]["data"] = json{{"message", "a\nb"}}; }), "control characters"},
      {with([](json& b) { b["events"][0]["data"] = json::array(); }), "'data' must be an object"},
      {"{\"v\":1,\"events\":[[[[[[1]]]]]]}", "nests deeper"},
      {"{\"v\":1,\"install\":\"\xff\xfe\"}", "not valid JSON"},
  };
  for (const auto& c : cases) {
    sky::TelemetryBatch out;
    std::string error;
    // The printed body is cut to 200 characters because one case is longer than the largest body
    // allowed.
    EXPECT_FALSE(sky::readTelemetryBatch(c.body, now, out, error)) << c.body.substr(0, 200);
    EXPECT_NE(error.find(c.reason), std::string::npos) << "wanted '" << c.reason << "', got '" << error << "'";
    // Holds also where only the second event is at fault: the good first event must not be left in
    // the output.
    EXPECT_TRUE(out.events.empty()) << c.reason;
  }
}

TEST(TelemetryBatchReader, TimesReadBackAsWritten) {
  // The values cover the epoch itself, a leap day in a century year, a time with odd milliseconds
  // and the last millisecond of 2099. `back` starts at -1 so that a parser that wrote nothing
  // could not pass the zero case.
  for (int64_t ms : {0LL, 951782400000LL /* 2000-02-29 */, 1799000000123LL, 4102444799999LL}) {
    int64_t back = -1;
    const std::string text = sky::telemetryTimeText(ms);
    ASSERT_TRUE(sky::parseTelemetryTime(text, back)) << text;
    EXPECT_EQ(back, ms) << text;
  }
  int64_t ignored = 0;
  // In order: no milliseconds, month 13, a space for the T, hour 24, a leap day in 2100 (not a
  // leap year, as 2100 does not divide by 400), and a sign where a digit belongs.
  for (const char* bad : {"2027-01-03T16:00:00Z", "2027-13-01T00:00:00.000Z", "2027-01-03 16:00:00.000Z",
                          "2027-01-03T24:00:00.000Z", "2100-02-29T00:00:00.000Z", "+027-01-03T16:00:00.000Z"})
    EXPECT_FALSE(sky::parseTelemetryTime(bad, ignored)) << bad;
}
