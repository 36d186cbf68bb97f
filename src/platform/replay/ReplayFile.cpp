/*
 * Turns a recorded run into a single checksummed block of bytes and back, and fingerprints a
 * content folder so a recording can be matched to it. Encoding appends fields through Writer, and
 * decoding takes them through Reader in exactly the same order, since nothing in the bytes names a
 * field. Frames are stored as differences from the frame before, so both directions carry the same
 * running time and clock reading from the setup frame onward. Decoding checks signature, version,
 * length and checksum before it parses the payload, and damage surfaces as ReplayError.
 */
#include "platform/replay/ReplayFile.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace sky {
namespace {

constexpr char magic[] = "SKYTOSS-REPLAY\n";  // 15 bytes and the terminating zero
// Counts the terminating zero, so the signature takes 16 bytes in the file and the fixed header
// ends at byte 28.
constexpr size_t magicSize = sizeof magic;
// Bounds a damaged count can never exceed; they keep a lying file from allocating much.
constexpr uint64_t maxString = 1u << 20;

// CRC-32 taken low bit first, a byte at a time. Each table entry holds what eight single-bit steps
// do to that byte value, and the table is built once, on the first call. Empty input gives 0,
// because the final inversion undoes the starting value.
uint32_t crc32(std::string_view bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Appends primitives to `out` with no tags or padding. Each method has a Reader counterpart of the
// same name that must mirror it.
class Writer {
 public:
  std::string out;
  void byte(uint8_t b) { out.push_back(static_cast<char>(b)); }
  // Seven bits a byte, lowest first, with the top bit set on all but the last. 300 becomes AC 02:
  // its low seven bits are 2C, marked with 80, and 2 remains.
  void varint(uint64_t v) {
    while (v >= 0x80) {
      byte(static_cast<uint8_t>(v) | 0x80);
      v >>= 7;
    }
    byte(static_cast<uint8_t>(v));
  }
  // Folds the sign into the lowest bit so small negative values stay short too: 0, -1, 1, -2
  // become 0, 1, 2, 3. A plain cast would make -1 take ten bytes.
  void signedVarint(int64_t v) { varint((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
  // Lowest byte first whatever the machine's byte order: 0x1234 in two bytes is 34 12.
  void fixed(uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) byte(static_cast<uint8_t>(v >> (8 * i)));
  }
  // Stores the float's exact bit pattern, so a decoded replay feeds the simulation the identical
  // value, with no rounding through text.
  void number(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    fixed(bits, 4);
  }
  void text(const std::string& s) {
    varint(s.size());
    out += s;
  }
};

// Reads a span front to back and throws through fail() rather than step past its end. It keeps a
// view of the bytes and a reference to the label, so both must outlive it.
class Reader {
 public:
  Reader(std::string_view in, const std::string& label) : in_(in), label_(label) {}
  // The position counts from the start of this Reader's span, not of the file: for the payload,
  // byte 0 is file byte 28.
  [[noreturn]] void fail(const std::string& why) const {
    throw ReplayError("Replay '" + label_ + "' is damaged: " + why + " (at byte " + std::to_string(pos_) + ").");
  }
  bool done() const { return pos_ == in_.size(); }
  size_t left() const { return in_.size() - pos_; }
  uint8_t byte() {
    if (pos_ >= in_.size()) fail("it ends in the middle of a record");
    return static_cast<uint8_t>(in_[pos_++]);
  }
  uint64_t varint() {
    uint64_t v = 0;
    // Ten bytes at most, with shifts 0 to 63, so a run of continuation bytes ends in an error
    // instead of a shift past 64 bits.
    for (int shift = 0; shift < 64; shift += 7) {
      const uint8_t b = byte();
      v |= static_cast<uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
    fail("a number is too long");
  }
  int64_t signedVarint() {
    const uint64_t v = varint();
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
  }
  uint64_t fixed(int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(byte()) << (8 * i);
    return v;
  }
  float number() {
    const uint32_t bits = static_cast<uint32_t>(fixed(4));
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  /// A count of items each at least `minBytes` long: never more than the bytes left can hold.
  size_t count(size_t minBytes) {
    // Dividing the bytes left avoids the overflow that multiplying `n` could cause. With 10 bytes
    // left and items of at least 2, a count of 5 passes and 6 fails, before the caller resizes
    // anything.
    const uint64_t n = varint();
    if (n > left() / std::max<size_t>(minBytes, 1)) fail("a count of " + std::to_string(n) + " is larger than the file");
    return static_cast<size_t>(n);
  }
  std::string text() {
    const uint64_t n = varint();
    if (n > maxString || n > left()) fail("a text is longer than the file");
    std::string s(in_.substr(pos_, static_cast<size_t>(n)));
    pos_ += static_cast<size_t>(n);
    return s;
  }

 private:
  std::string_view in_;
  const std::string& label_;
  size_t pos_ = 0;
};

using Kind = InputEvent::Kind;

// Decides for both writeFrame and readFrame whether two floats follow an event's code. Changing
// the set changes the file format.
bool hasPosition(Kind k) {
  switch (k) {
    case Kind::MouseDown: case Kind::MouseUp: case Kind::MouseMove: case Kind::TouchBegin: case Kind::TouchMove:
    case Kind::TouchEnd: case Kind::ScreenSize: return true;
    default: return false;
  }
}

// One byte that opens each frame and says which optional parts follow. AsyncLoad is the whole of
// its information and has no part of its own. A new flag must also be added to KnownFlags, or
// readFrame rejects the frame.
enum FrameFlags : uint8_t {
  TimeChanged = 1, HasEvents = 2, HasReadings = 4, AsyncLoad = 8, HasCheckpoint = 16, KnownFlags = 31
};

// `lastTime` and `lastReading` are updated for the next frame, so frames must be written in order.
// A quiet frame with an unchanged time costs 9 bytes: the flags and the digest.
void writeFrame(Writer& w, const ReplayFrame& f, float& lastTime, int64_t& lastReading) {
  uint8_t flags = 0;
  if (f.frameTime != lastTime) flags |= TimeChanged;
  if (!f.events.empty()) flags |= HasEvents;
  if (!f.wallReadings.empty()) flags |= HasReadings;
  if (f.asyncLoadCompleted) flags |= AsyncLoad;
  if (f.checkpoint) flags |= HasCheckpoint;
  w.byte(flags);
  if (flags & TimeChanged) w.number(f.frameTime);
  lastTime = f.frameTime;
  if (flags & HasEvents) {
    w.varint(f.events.size());
    for (const InputEvent& e : f.events) {
      w.byte(static_cast<uint8_t>(e.kind));
      // An axis event carries a name and a value, and skips the code and position that other kinds
      // use.
      if (e.kind == Kind::Axis) {
        w.text(e.name);
        w.number(e.value);
        continue;
      }
      w.signedVarint(e.code);
      if (hasPosition(e.kind)) {
        w.number(e.position.x);
        w.number(e.position.y);
      }
    }
  }
  if (flags & HasReadings) {
    w.varint(f.wallReadings.size());
    for (int64_t r : f.wallReadings) {
      w.signedVarint(r - lastReading);  // readings a frame apart differ by little
      lastReading = r;
    }
  }
  if (flags & HasCheckpoint) {
    w.varint(f.checkpoint->objectHashes.size());
    for (uint16_t h : f.checkpoint->objectHashes) w.fixed(h, 2);
  }
  w.fixed(f.digest, 8);
}

ReplayFrame readFrame(Reader& r, float& lastTime, int64_t& lastReading) {
  ReplayFrame f;
  const uint8_t flags = r.byte();
  if (flags & ~KnownFlags) r.fail("a frame has unknown flags");
  f.frameTime = (flags & TimeChanged) ? r.number() : lastTime;
  // Written as a negated range so that NaN, which fails both comparisons, is refused as well. It
  // also catches a first frame without TimeChanged, which would inherit the starting -1.
  if (!(f.frameTime >= 0.0f && f.frameTime <= 3600.0f)) r.fail("a frame time is out of range");
  lastTime = f.frameTime;
  if (flags & HasEvents) {
    // The shortest event is a kind byte and a one-byte code.
    const size_t n = r.count(2);
    f.events.resize(n);
    for (InputEvent& e : f.events) {
      const uint8_t kind = r.byte();
      // Checked before the cast, taking Quitting as the highest kind.
      if (kind > static_cast<uint8_t>(Kind::Quitting)) r.fail("an input event has an unknown kind");
      e.kind = static_cast<Kind>(kind);
      if (e.kind == Kind::Axis) {
        e.name = r.text();
        e.value = r.number();
        continue;
      }
      const int64_t code = r.signedVarint();
      if (code < INT32_MIN || code > INT32_MAX) r.fail("an input event's code is out of range");
      e.code = static_cast<int>(code);
      if (hasPosition(e.kind)) {
        e.position.x = r.number();
        e.position.y = r.number();
      }
    }
  }
  if (flags & HasReadings) {
    const size_t n = r.count(1);
    f.wallReadings.resize(n);
    for (int64_t& v : f.wallReadings) {
      // Undoes the difference stored by writeFrame. The difference is signed, so a wall clock that
      // was set back survives the round trip.
      v = lastReading + r.signedVarint();
      lastReading = v;
    }
  }
  f.asyncLoadCompleted = (flags & AsyncLoad) != 0;
  if (flags & HasCheckpoint) {
    ReplayCheckpoint c;
    const size_t n = r.count(2);
    c.objectHashes.resize(n);
    for (uint16_t& h : c.objectHashes) h = static_cast<uint16_t>(r.fixed(2));
    f.checkpoint = std::move(c);
  }
  f.digest = r.fixed(8);
  return f;
}

}  // namespace

// Sums in double so that long runs of small float times keep their precision. The setup frame is
// not counted.
double Replay::seconds() const {
  double s = 0;
  for (const ReplayFrame& f : frames) s += f.frameTime;
  return s;
}

// The field order here is the format. Any change needs the same change in decode and a new
// formatVersion, which makes decode refuse older files by version instead of misreading them.
std::string Replay::encode() const {
  Writer w;
  w.text(buildVersion);
  w.text(contentHash);
  w.text(label);
  w.fixed(seed, 8);
  w.signedVarint(startScene);
  w.signedVarint(utcOffsetSeconds);
  w.varint(settings.size());
  for (const StoredSetting& s : settings) {
    w.text(s.key);
    w.byte(static_cast<uint8_t>(s.type));
    if (s.type == 'i') w.signedVarint(s.integer);
    else if (s.type == 'f') w.number(s.number);
    else w.text(s.text);
  }
  // No valid frame time is negative, so the setup frame is sure to store its own. decode must
  // start from the same two values.
  float lastTime = -1;
  int64_t lastReading = 0;
  writeFrame(w, setup, lastTime, lastReading);
  w.varint(frames.size());
  for (const ReplayFrame& f : frames) writeFrame(w, f, lastTime, lastReading);

  // The payload is built first because the header needs its length. Around it go 16 bytes of
  // signature, 4 of version, 8 of length and a closing 4 of checksum, so a file is its payload
  // plus 32 bytes.
  Writer file;
  file.out.assign(magic, magicSize);
  file.fixed(formatVersion, 4);
  file.fixed(w.out.size(), 8);
  file.out += w.out;
  file.fixed(crc32(w.out), 4);
  return std::move(file.out);
}

Replay Replay::decode(std::string_view bytes, const std::string& label) {
  if (bytes.size() < magicSize || std::memcmp(bytes.data(), magic, magicSize) != 0)
    throw ReplayError("'" + label + "' is not a replay file.");
  Reader head(bytes.substr(magicSize), label);
  if (head.left() < 12) throw ReplayError("Replay '" + label + "' is truncated: its header is incomplete.");
  const uint32_t version = static_cast<uint32_t>(head.fixed(4));
  if (version != formatVersion)
    throw ReplayError("Replay '" + label + "' has format version " + std::to_string(version) + "; this build reads version " +
                      std::to_string(formatVersion) + ".");
  const uint64_t size = head.fixed(8);
  const size_t payloadAt = magicSize + 12;
  // The first test keeps the subtraction of 4 in the second from wrapping around. Comparing `size`
  // with what is left, rather than adding to it, stays correct for a huge claimed length.
  if (bytes.size() - payloadAt < 4 || size > bytes.size() - payloadAt - 4)
    throw ReplayError("Replay '" + label + "' is truncated: it holds " + std::to_string(bytes.size()) +
                      " bytes of the " + std::to_string(payloadAt + size + 4) + " it was written with.");
  if (bytes.size() != payloadAt + size + 4)
    throw ReplayError("Replay '" + label + "' is damaged: it has bytes after its end.");
  const std::string_view payload = bytes.substr(payloadAt, static_cast<size_t>(size));
  Reader tail(bytes.substr(payloadAt + static_cast<size_t>(size)), label);
  // The checksum covers the payload alone; the header fields are tested by their own checks above.
  if (static_cast<uint32_t>(tail.fixed(4)) != crc32(payload))
    throw ReplayError("Replay '" + label + "' is damaged: its checksum does not match its contents.");

  Reader r(payload, label);
  Replay out;
  out.buildVersion = r.text();
  out.contentHash = r.text();
  out.label = r.text();
  out.seed = r.fixed(8);
  out.startScene = static_cast<int>(r.signedVarint());
  out.utcOffsetSeconds = static_cast<int32_t>(r.signedVarint());
  // A setting takes at least 3 bytes: an empty key's length, the type and a one-byte value.
  out.settings.resize(r.count(3));
  for (StoredSetting& s : out.settings) {
    s.key = r.text();
    s.type = static_cast<char>(r.byte());
    if (s.type == 'i') s.integer = r.signedVarint();
    else if (s.type == 'f') s.number = r.number();
    else if (s.type == 's') s.text = r.text();
    else r.fail("a stored setting has an unknown type");
  }
  float lastTime = -1;
  int64_t lastReading = 0;
  out.setup = readFrame(r, lastTime, lastReading);
  // A frame takes at least 9 bytes: the flags and the 8-byte digest.
  out.frames.resize(r.count(9));
  for (ReplayFrame& f : out.frames) f = readFrame(r, lastTime, lastReading);
  if (!r.done()) r.fail("it has bytes after its last frame");
  return out;
}

void Replay::write(const std::string& path) const {
  namespace fs = std::filesystem;
  const std::string bytes = encode();
  // Beside the target, so the rename stays within one directory and replaces an existing replay in
  // one step.
  const std::string temp = path + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Pushes buffered bytes out before the test, so a full disk is noticed here. The enclosing
    // block then closes the file before it is renamed.
    out.flush();
    if (!out) {
      std::error_code ec;
      fs::remove(temp, ec);
      throw ReplayError("Cannot write the replay '" + path + "'.");
    }
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) {
    fs::remove(temp, ec);
    throw ReplayError("Cannot write the replay '" + path + "': " + ec.message() + ".");
  }
}

Replay Replay::read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ReplayError("Cannot open the replay '" + path + "'.");
  std::stringstream ss;
  ss << in.rdbuf();
  // An empty file reaches decode as no bytes and is reported as not being a replay. The path
  // serves as the label in error messages.
  return decode(ss.str(), path);
}

std::string hashContentFolder(const std::string& dir) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  std::string listing;  // names, sizes and times: the bytes are read again only when it changes
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    // Relative, with forward slashes, so the hash does not depend on where the folder sits.
    files.push_back(fs::relative(it->path(), dir, ec).generic_string());
    listing += files.back() + '\0' + std::to_string(it->file_size(ec)) + '\0' +
               std::to_string(static_cast<long long>(it->last_write_time(ec).time_since_epoch().count())) + '\0';
  }
  static std::mutex mutex;
  static std::map<std::string, std::pair<std::string, std::string>> cache;  // dir: listing, hash
  // Held through the hashing as well, so a second caller waits and then finds the result in the
  // cache.
  std::lock_guard<std::mutex> lock(mutex);
  if (auto it = cache.find(dir); it != cache.end() && it->second.first == listing) return it->second.second;
  // Directory iteration has no fixed order, and the hash depends on the order of the files.
  std::sort(files.begin(), files.end());
  uint64_t h = 0xcbf29ce484222325ull;
  // Eight bytes a step: the content folder is megabytes.
  auto mix = [&h](const char* p, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      h = (h ^ w) * 0x9E3779B97F4A7C15ull;
      h ^= h >> 29;
    }
    // The bytes left after the last full eight go in singly: 11 bytes make one wide step and three
    // narrow ones.
    for (; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 0x100000001b3ull;
  };
  // The buffer size is part of the hash, as each piece's length is mixed in: a 100000-byte file
  // goes in as 65536 and 34464. Another size would give other hashes, and existing replays would
  // no longer match their content.
  std::vector<char> buffer(1 << 16);
  for (const std::string& f : files) {
    // Includes the terminating zero, which separates the name from the file's bytes.
    mix(f.c_str(), f.size() + 1);
    std::ifstream in(fs::path(dir) / f, std::ios::binary);
    while (in) {
      in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      const size_t got = static_cast<size_t>(in.gcount());
      mix(buffer.data(), got);
      h = (h ^ got) * 0x100000001b3ull;  // where a file's pieces end is part of it
    }
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  cache[dir] = {listing, hex};
  return hex;
}

// Compares exact strings, the build first, so when both differ only the build is reported. decode
// does not call this; whoever plays a replay must.
void checkReplayMatches(const Replay& replay, const std::string& buildVersion, const std::string& contentHash) {
  if (replay.buildVersion != buildVersion)
    throw ReplayError("The replay was recorded by skytoss " + replay.buildVersion + "; this is skytoss " + buildVersion +
                      ". Play it with the build that recorded it.");
  if (replay.contentHash != contentHash)
    throw ReplayError("The replay was recorded on content " + replay.contentHash + "; the content here is " +
                      contentHash + ". Play it on the content it was recorded with.");
}

}  // namespace sky
