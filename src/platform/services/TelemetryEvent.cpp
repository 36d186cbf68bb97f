/*
 * Checks incoming telemetry batches against a fixed table of event names and data fields, and
 * converts event times between UTC text and milliseconds since 1970. A batch passes from cheap
 * tests on the raw bytes to the JSON parser, then through its outer fields, then event by event,
 * and the first failure ends the reading with a message. The table is the one piece of shared
 * state; it is built on first use and only read afterwards.
 */
#include "platform/services/TelemetryEvent.h"

#include <cstdio>
#include <ctime>
#include <map>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace sky {

namespace {

// Int refuses 3.0 where Number takes both 3 and 3.5. Label restricts length and characters; Text
// mainly excludes control characters.
enum class Kind { Int, Number, Bool, Label, Text };

// Every event and the data it may carry. Labels are names the game makes (levels, categories, sources);
// texts are free (error messages) and are only ever stored as parameters.
const std::map<std::string, std::map<std::string, Kind>>& schema() {
  // A listed field may be absent: the reader checks the fields it finds, so a purchase with empty
  // data passes. A new event or field must be added here before a batch may carry it.
  static const std::map<std::string, std::map<std::string, Kind>> events{
      {"session_start", {}},
      {"session_end", {{"seconds", Kind::Number}}},
      {"level_started", {{"label", Kind::Label}, {"level", Kind::Int}}},
      {"level_finished", {{"label", Kind::Label}, {"level", Kind::Int}, {"completed", Kind::Bool}, {"score", Kind::Int}}},
      {"purchase",
       {{"category", Kind::Label}, {"level", Kind::Int}, {"price", Kind::Int}, {"coins_before", Kind::Int},
        {"coins_after", Kind::Int}}},
      {"coins_earned", {{"source", Kind::Label}, {"amount", Kind::Int}}},
      {"offline_payment", {{"hours", Kind::Number}, {"coins", Kind::Int}}},
      {"error", {{"component", Kind::Text}, {"message", Kind::Text}}},
      {"crash", {{"signal", Kind::Int}, {"frames", Kind::Text}, {"replay", Kind::Label}}},
      {"outbox_dropped", {{"count", Kind::Int}}},
  };
  return events;
}

// Uppercase digits are refused, so an id has a single spelling and can be compared as plain text.
bool isHexId(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Names the game makes: letters, digits and a few separators, short.
bool isLabel(const std::string& s, size_t most = 64) {
  if (s.size() > most) return false;
  // The unsigned type matters: std::isalnum is undefined for negative values, which a plain char
  // may give for bytes above 0x7f.
  for (unsigned char c : s)
    if (!(std::isalnum(c) || c == ' ' || c == '_' || c == '.' || c == '-' || c == '+' || c == ':' || c == '/'))
      return false;
  return true;
}

// The limit counts bytes, not characters. Tabs pass but line breaks do not, while bytes of 0x80
// and above pass, so UTF-8 text is accepted.
bool isText(const std::string& s) {
  if (s.size() > TelemetryLimits::maxStringBytes) return false;
  for (unsigned char c : s)
    if (c < 0x20 && c != '\t') return false;
  return true;
}

// The pointer refers into the given object and lives no longer than it. A field holding JSON null
// gives a non-null pointer, which the callers' type tests then refuse.
const json* member(const json& o, const char* name) {
  auto it = o.find(name);
  return it == o.end() ? nullptr : &*it;
}

}  // namespace

bool isTelemetryEvent(const std::string& name) { return schema().count(name) > 0; }

// Writes unixMs only on success, so a caller's value survives a refused text.
bool parseTelemetryTime(const std::string& text, int64_t& unixMs) {
  int y, mo, d, h, mi, s, ms;
  char tail = 0;
  // The length is tested first, which keeps the fixed indexes after it in range.
  if (text.size() != 24 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || text[19] != '.' || text[23] != 'Z')
    return false;
  // sscanf alone would accept a sign or leading blanks inside a number, such as "+5" for a month.
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 20, 21, 22})
    if (text[i] < '0' || text[i] > '9') return false;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3d%c", &y, &mo, &d, &h, &mi, &s, &ms, &tail) != 8) return false;
  // February has 29 here; the leap year test below refuses the 29th in other years.
  static const int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (mo < 1 || mo > 12 || d < 1 || d > monthDays[mo - 1] || h > 23 || mi > 59 || s > 59) return false;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (mo == 2 && d == 29 && !leap) return false;
  // Days from the civil date (proleptic Gregorian), so no time zone of the machine takes part.
  const int yy = y - (mo <= 2);
  // Years are counted from March, which puts the leap day last, so January and February belong to
  // the year before. Subtracting 399 rounds a negative year down: -1 gives era -1, not 0.
  const int era = (yy >= 0 ? yy : yy - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(yy - era * 400);
  const unsigned doy = (153 * static_cast<unsigned>(mo + (mo > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01, yy is 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 -
  // 719468 is 0.
  const int64_t days = static_cast<int64_t>(era) * 146097 + static_cast<int64_t>(doe) - 719468;
  unixMs = ((days * 24 + h) * 60 + mi) * 60000LL + s * 1000LL + ms;
  return true;
}

std::string telemetryTimeText(int64_t unixMs) {
  // Rounds down for times before 1970 too, so the milliseconds stay within 0 to 999: -1 gives
  // second -1 and 999 ms, printed as 23:59:59.999.
  const std::time_t secs = static_cast<std::time_t>(unixMs >= 0 ? unixMs / 1000 : (unixMs - 999) / 1000);
  const int ms = static_cast<int>(unixMs - static_cast<int64_t>(secs) * 1000);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[40];
  const size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  std::snprintf(buf + n, sizeof buf - n, ".%03dZ", ms);
  return buf;
}

// The batch is accepted whole or not at all; out is usable only when this returns true, and error
// is written only on failure.
bool readTelemetryBatch(const std::string& body, int64_t nowUnixMs, TelemetryBatch& out, std::string& error) {
  out = {};
  if (body.size() > TelemetryLimits::maxBodyBytes) {
    error = "batch is " + std::to_string(body.size()) + " bytes, more than " +
            std::to_string(TelemetryLimits::maxBodyBytes);
    return false;
  }
  // A batch is an object of flat events: a deep nest is refused before parsing.
  int depth = 0;
  // Brackets inside strings must not count as nesting, and an escaped quote must not end a string.
  bool inString = false, escaped = false;
  for (char c : body) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '{' || c == '[') {
      // A valid batch needs exactly four levels: the batch, its events array, an event and its
      // data.
      if (++depth > 4) {
        error = "batch nests deeper than 4 levels";
        return false;
      }
    } else if (c == '}' || c == ']') --depth;
  }
  // The last argument turns exceptions off, so bad input comes back as a discarded value.
  json j = json::parse(body, nullptr, false);
  if (j.is_discarded()) {
    error = "batch is not valid JSON";
    return false;
  }
  if (!j.is_object()) {
    error = "batch is not a JSON object";
    return false;
  }
  const json* v = member(j, "v");
  if (!v || !v->is_number_integer() || v->get<int64_t>() != telemetrySchemaVersion) {
    error = "batch field 'v' must be the schema version " + std::to_string(telemetrySchemaVersion);
    return false;
  }
  const json* install = member(j, "install");
  if (!install || !install->is_string() || !isHexId(install->get<std::string>())) {
    error = "batch field 'install' must be 32 lowercase hex digits";
    return false;
  }
  out.install = install->get<std::string>();
  const json* events = member(j, "events");
  if (!events || !events->is_array() || events->empty()) {
    error = "batch field 'events' must be a non-empty array";
    return false;
  }
  if (events->size() > TelemetryLimits::maxEvents) {
    error = "batch has " + std::to_string(events->size()) + " events, more than " +
            std::to_string(TelemetryLimits::maxEvents);
    return false;
  }
  for (const auto& [key, _] : j.items())
    if (key != "v" && key != "install" && key != "events") {
      error = "batch has an unknown field '" + key + "'";
      return false;
    }
  const int64_t earliest = 1577836800000LL;  // 2020-01-01: a clock before that is not set
  // Sequences must rise strictly within the batch, but gaps are fine: 3 then 7 passes, 3 then 3
  // fails.
  int64_t lastSeq = 0;
  for (size_t i = 0; i < events->size(); ++i) {
    const json& e = (*events)[i];
    const std::string where = "event " + std::to_string(i);
    // Clears the events already read, so one bad event refuses the whole batch.
    auto fail = [&](const std::string& what) {
      error = where + ": " + what;
      out = {};
      return false;
    };
    if (!e.is_object()) return fail("is not an object");
    StoredEvent s;
    s.install = out.install;
    for (const auto& [key, _] : e.items())
      if (key != "seq" && key != "session" && key != "t" && key != "event" && key != "build" && key != "commit" &&
          key != "content" && key != "platform" && key != "data")
        return fail("unknown field '" + key + "'");
    const json* seq = member(e, "seq");
    // The type is tested before get, which would throw on a string. A value too large for int64_t
    // turns negative in the conversion and is refused as below 1.
    if (!seq || !seq->is_number_integer() || seq->get<int64_t>() < 1) return fail("'seq' must be a whole number of 1 or more");
    s.seq = seq->get<int64_t>();
    if (s.seq <= lastSeq) return fail("'seq' " + std::to_string(s.seq) + " does not follow " + std::to_string(lastSeq));
    lastSeq = s.seq;
    const json* session = member(e, "session");
    if (!session || !session->is_string() || !isHexId(session->get<std::string>()))
      return fail("'session' must be 32 lowercase hex digits");
    s.session = session->get<std::string>();
    const json* t = member(e, "t");
    int64_t ms = 0;
    if (!t || !t->is_string() || !parseTelemetryTime(t->get<std::string>(), ms))
      return fail("'t' must be a UTC time as YYYY-MM-DDTHH:MM:SS.mmmZ");
    // The caller supplies the present time, and a sender's clock may run ahead of it by the
    // permitted margin.
    if (ms > nowUnixMs + TelemetryLimits::maxFutureSeconds * 1000LL) return fail("'t' " + t->get<std::string>() + " is in the future");
    if (ms < earliest) return fail("'t' " + t->get<std::string>() + " is before 2020");
    s.time = t->get<std::string>();
    const json* name = member(e, "event");
    if (!name || !name->is_string()) return fail("'event' must be a string");
    s.event = name->get<std::string>();
    auto known = schema().find(s.event);
    // A name that is not label-like is shown as "?", which keeps arbitrary text out of the
    // message.
    if (known == schema().end()) return fail("unknown event '" + (isLabel(s.event) ? s.event : std::string("?")) + "'");
    // All four fields must be present, though an empty string passes isLabel. Each pair links a
    // field's name to the member of s that receives it.
    for (auto [field, target] : {std::pair{"build", &s.build}, std::pair{"commit", &s.commit},
                                 std::pair{"content", &s.content}, std::pair{"platform", &s.platform}}) {
      const json* f = member(e, field);
      if (!f || !f->is_string() || !isLabel(f->get<std::string>()))
        return fail(std::string("'") + field + "' must be a short name (letters, digits, . _ - + : /)");
      *target = f->get<std::string>();
    }
    const json* data = member(e, "data");
    if (!data || !data->is_object()) return fail("'data' must be an object");
    for (const auto& [key, value] : data->items()) {
      auto kind = known->second.find(key);
      if (kind == known->second.end()) return fail("'" + s.event + "' has no data field '" + (isLabel(key) ? key : "?") + "'");
      const std::string f = "data field '" + key + "'";
      switch (kind->second) {
        case Kind::Int:
          if (!value.is_number_integer()) return fail(f + " must be a whole number");
          break;
        case Kind::Number:
          if (!value.is_number()) return fail(f + " must be a number");
          break;
        case Kind::Bool:
          if (!value.is_boolean()) return fail(f + " must be true or false");
          break;
        case Kind::Label:
          if (!value.is_string() || !isLabel(value.get<std::string>())) return fail(f + " must be a short name (letters, digits, . _ - + : /)");
          break;
        case Kind::Text:
          if (!value.is_string() || !isText(value.get<std::string>()))
            return fail(f + " must be a text of at most " + std::to_string(TelemetryLimits::maxStringBytes) +
                        " bytes without control characters");
          break;
      }
    }
    // Stored as compact JSON written anew from the parsed values, so the sender's spacing is lost.
    s.data = data->dump();
    out.events.push_back(std::move(s));
  }
  return true;
}

}  // namespace sky
