/*
 * Encodes a replay to bytes and decodes it back, and streams a recording to disk block by block
 * while it is still being made. ReplayEncoder writes through Writer and Replay::decode reads
 * through Reader, so each write function has a read function that must take the same fields in the
 * same order. Frame times and clock readings are stored relative to the frame before, across block
 * borders too, so blocks can be neither reordered nor decoded alone. ReplayStream expects begin(),
 * then append() for each frame, then finish(). It publishes its descriptor and last whole length
 * in a shared slot table, from which the crash handler cuts off a torn block and adds a crash
 * mark.
 */
#include "platform/replay/ReplayFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <array>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>

namespace sky {
namespace {

constexpr char magic[] = "SKYTOSS-REPLAY\n";  // 15 bytes and the terminating zero
// The terminating zero counts, so the magic takes 16 bytes in the file and the format version
// starts at byte 16.
constexpr size_t magicSize = sizeof magic;
// Bounds a damaged count can never exceed; they keep a lying file from allocating much.
constexpr uint64_t maxString = 1u << 20;
// What a decoded replay may take in memory: counts are bounded by what their items cost, not only
// by the bytes left, since one byte of file can stand for a 56-byte event.
constexpr uint64_t maxDecodedBytes = uint64_t(256) << 20;

// The usual reflected CRC-32, a byte at a time through a table built on the first call. Empty
// input gives 0, because the start value and the final inversion cancel out.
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

// Appends values to `out` with no padding or type tags; what a byte means depends on its place
// alone, so a change of order here needs the same change in the reading code.
class Writer {
 public:
  std::string out;
  void byte(uint8_t b) { out.push_back(static_cast<char>(b)); }
  // Seven bits a byte, lowest first, with the high bit set on each byte but the last. 300 (0x12C)
  // becomes 0xAC 0x02: 0x2C with the high bit set, then 300 >> 7 = 2.
  void varint(uint64_t v) {
    while (v >= 0x80) {
      byte(static_cast<uint8_t>(v) | 0x80);
      v >>= 7;
    }
    byte(static_cast<uint8_t>(v));
  }
  // Zigzag: the sign moves to the lowest bit so that small negative numbers stay short. -3 becomes
  // 5 and takes one byte, where its plain 64-bit pattern would take ten.
  void signedVarint(int64_t v) { varint((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
  // Lowest byte first whatever the machine's own order, so 0x0102 in two bytes is 02 01.
  void fixed(uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) byte(static_cast<uint8_t>(v >> (8 * i)));
  }
  // The bit pattern is kept rather than a decimal form, so a float comes back exactly as it was.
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

// Reads what Writer wrote, checking each read against the bytes left. It holds a view of the bytes
// and a reference to the label, so both must outlive it.
class Reader {
 public:
  // `budget_` points into the object itself by default; a copy would go on spending the original's
  // budget.
  Reader(const Reader&) = delete;
  Reader(std::string_view in, const std::string& label) : in_(in), label_(label) {}
  // The position in the message counts from the start of the view this reader was given, which for
  // a block is its payload and not the whole file.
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
    // Ten bytes at most (shifts 0 to 63), enough for 64 bits; a tenth byte that still has its high
    // bit set ends in the failure below.
    for (int shift = 0; shift < 64; shift += 7) {
      const uint8_t b = byte();
      v |= static_cast<uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
    fail("a number is too long");
  }
  int64_t signedVarint() {
    const uint64_t v = varint();
    // Undoes the zigzag: 5 gives 2 ^ -1 = -3, and 4 gives 2 ^ 0 = 2.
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
  /// A count of items each at least `minBytes` long in the file and `itemBytes` in memory: never more
  /// than the bytes left can hold, nor than what is left of the decoding's memory budget.
  size_t count(size_t minBytes, size_t itemBytes) {
    const uint64_t n = varint();
    // Dividing the bytes left, rather than multiplying `n`, keeps a huge count from overflowing
    // past the check. With 100 bytes left and items of 9 bytes, 11 pass and 12 fail.
    if (n > left() / std::max<size_t>(minBytes, 1)) fail("a count of " + std::to_string(n) + " is larger than the file");
    spend(n, itemBytes);
    return static_cast<size_t>(n);
  }
  std::string text() {
    const uint64_t n = varint();
    // Checked before the substring is taken, since substr() would quietly shorten a length that
    // runs past the end.
    if (n > maxString || n > left()) fail("a text is longer than the file");
    spend(n, 1);
    std::string s(in_.substr(pos_, static_cast<size_t>(n)));
    pos_ += static_cast<size_t>(n);
    return s;
  }

 public:
  // Takes the memory of `n` items from the budget before the caller allocates them. The division
  // comes first so that the product below cannot overflow; once it has passed, the product is at
  // most what is left.
  void spend(uint64_t n, size_t itemBytes) {
    if (n > *budget_ / std::max<size_t>(itemBytes, 1))
      fail("it would take more than " + std::to_string(maxDecodedBytes >> 20) + " MB in memory");
    *budget_ -= n * itemBytes;
  }
  // Lets several readers draw on one budget, which must outlive them. Without it every block would
  // start again with the full allowance.
  void shareBudget(uint64_t* budget) { budget_ = budget; }
  size_t position() const { return pos_; }

 private:
  std::string_view in_;
  const std::string& label_;
  size_t pos_ = 0;
  uint64_t ownBudget_ = maxDecodedBytes;
  uint64_t* budget_ = &ownBudget_;
};

using Kind = InputEvent::Kind;

// Decides whether x and y follow an event's code. Writer and reader both ask it, so adding or
// removing a kind here changes the file format for that kind.
bool hasPosition(Kind k) {
  switch (k) {
    case Kind::MouseDown: case Kind::MouseUp: case Kind::MouseMove: case Kind::TouchBegin: case Kind::TouchMove:
    case Kind::TouchEnd: case Kind::ScreenSize: return true;
    default: return false;
  }
}

enum FrameFlags : uint8_t {
  // A new flag must be added to KnownFlags too (31 is the sum of the five), or readFrame() refuses
  // the frames that carry it.
  TimeChanged = 1, HasEvents = 2, HasReadings = 4, AsyncLoad = 8, HasCheckpoint = 16, KnownFlags = 31
};

// Writes the flags, then just the parts they announce, then the digest. `lastTime` and
// `lastReading` are carried from call to call and must start from the same values as in
// readFrame(), or everything that depends on them decodes wrongly.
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
      // An axis has a name and a value in place of a code, so it skips the code and position
      // below.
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
  // With the last reading at 0, readings of 1000 and 1016 are stored as 1000 and 16, which take
  // two bytes and one.
  if (flags & HasReadings) {
    w.varint(f.wallReadings.size());
    for (int64_t r : f.wallReadings) {
      // Readings a frame apart differ by little; the difference is taken modulo 2^64 on both sides, so
      // no reading a file holds can overflow it.
      w.signedVarint(static_cast<int64_t>(static_cast<uint64_t>(r) - static_cast<uint64_t>(lastReading)));
      lastReading = r;
    }
  }
  if (flags & HasCheckpoint) {
    w.varint(f.checkpoint->objectHashes.size());
    for (uint16_t h : f.checkpoint->objectHashes) w.fixed(h, 2);
  }
  w.fixed(f.digest, 8);
}

// The mirror of writeFrame(): it advances the same two running values in the same order, so the
// frames must be read one after another from the first.
ReplayFrame readFrame(Reader& r, float& lastTime, int64_t& lastReading) {
  ReplayFrame f;
  const uint8_t flags = r.byte();
  // An unknown flag may announce data of unknown length, so the rest of the frame could not be
  // located.
  if (flags & ~KnownFlags) r.fail("a frame has unknown flags");
  f.frameTime = (flags & TimeChanged) ? r.number() : lastTime;
  // Written as a negated range so that NaN, which fails both comparisons, is refused too. It also
  // catches a first frame without a time of its own, since the decoders start `lastTime` at -1.
  if (!(f.frameTime >= 0.0f && f.frameTime <= 3600.0f)) r.fail("a frame time is out of range");
  lastTime = f.frameTime;
  if (flags & HasEvents) {
    // The shortest event is two bytes: its kind and a one-byte code.
    const size_t n = r.count(2, sizeof(InputEvent));
    f.events.resize(n);
    for (InputEvent& e : f.events) {
      const uint8_t kind = r.byte();
      // Quitting serves as the highest kind; a kind placed after it in the enum is refused until
      // this bound moves.
      if (kind > static_cast<uint8_t>(Kind::Quitting)) r.fail("an input event has an unknown kind");
      e.kind = static_cast<Kind>(kind);
      if (e.kind == Kind::Axis) {
        e.name = r.text();
        e.value = r.number();
        continue;
      }
      const int64_t code = r.signedVarint();
      // The range is checked on the 64-bit value, before the narrowing could turn it into some
      // other valid code.
      if (code < INT32_MIN || code > INT32_MAX) r.fail("an input event's code is out of range");
      e.code = static_cast<int>(code);
      if (hasPosition(e.kind)) {
        e.position.x = r.number();
        e.position.y = r.number();
      }
    }
  }
  if (flags & HasReadings) {
    const size_t n = r.count(1, sizeof(int64_t));
    f.wallReadings.resize(n);
    for (int64_t& v : f.wallReadings) {
      // Unsigned addition wraps, which reverses the writer's modular subtraction exactly, whatever
      // the two readings were.
      v = static_cast<int64_t>(static_cast<uint64_t>(lastReading) + static_cast<uint64_t>(r.signedVarint()));
      lastReading = v;
    }
  }
  f.asyncLoadCompleted = (flags & AsyncLoad) != 0;
  if (flags & HasCheckpoint) {
    ReplayCheckpoint c;
    const size_t n = r.count(2, sizeof(uint16_t));
    c.objectHashes.resize(n);
    for (uint16_t& h : c.objectHashes) h = static_cast<uint16_t>(r.fixed(2));
    f.checkpoint = std::move(c);
  }
  f.digest = r.fixed(8);
  return f;
}

}  // namespace

// Summed in double so that long recordings do not lose small frame times to rounding; the setup
// frame is not counted.
double Replay::seconds() const {
  double s = 0;
  for (const ReplayFrame& f : frames) s += f.frameTime;
  return s;
}

namespace {

// Version 2 is a header, then blocks of frames as they were recorded, then an end block: a recording
// written as it goes is a valid replay up to its last whole block whatever stops the program.
// A block is a kind byte, an 8-byte length, the payload and its checksum.
enum BlockKind : uint8_t { HeaderBlock = 'H', FramesBlock = 'F', EndBlock = 'E', CrashBlock = 'X' };
// Kind, length and checksum: a payload of 5 bytes makes a block of 18.
constexpr size_t blockOverhead = 1 + 8 + 4;

void writeHeader(Writer& w, const Replay& r) {
  w.text(r.buildVersion);
  w.text(r.contentHash);
  w.text(r.label);
  w.fixed(r.seed, 8);
  w.signedVarint(r.startScene);
  w.signedVarint(r.utcOffsetSeconds);
  w.varint(r.settings.size());
  for (const StoredSetting& s : r.settings) {
    w.text(s.key);
    w.byte(static_cast<uint8_t>(s.type));
    if (s.type == 'i') w.signedVarint(s.integer);
    else if (s.type == 'f') w.number(s.number);
    else w.text(s.text);
  }
}

// Reads the fields in the order of writeHeader() and checks the ranges before the values are
// narrowed.
void readHeader(Reader& r, Replay& out) {
  out.buildVersion = r.text();
  out.contentHash = r.text();
  out.label = r.text();
  out.seed = r.fixed(8);
  const int64_t scene = r.signedVarint();
  if (scene < 0 || scene > INT32_MAX) r.fail("its start scene is out of range");
  out.startScene = static_cast<int>(scene);
  // Local time offsets lie within a day of UTC; anything else was never recorded.
  const int64_t offset = r.signedVarint();
  if (offset < -86400 || offset > 86400) r.fail("its local time offset is out of range");
  out.utcOffsetSeconds = static_cast<int32_t>(offset);
  // The shortest setting is three bytes: an empty key's length, the type and a one-byte value.
  out.settings.resize(r.count(3, sizeof(StoredSetting)));
  for (StoredSetting& s : out.settings) {
    s.key = r.text();
    s.type = static_cast<char>(r.byte());
    if (s.type == 'i') s.integer = r.signedVarint();
    else if (s.type == 'f') s.number = r.number();
    else if (s.type == 's') s.text = r.text();
    else r.fail("a stored setting has an unknown type");
  }
}

// The checksum covers the payload alone, not the kind or the length in front of it.
std::string block(BlockKind kind, const std::string& payload) {
  Writer w;
  w.byte(kind);
  w.fixed(payload.size(), 8);
  w.out += payload;
  w.fixed(crc32(payload), 4);
  // `out` is a member of a local, which a plain return would copy; the move hands the buffer over.
  return std::move(w.out);
}

std::string fileStart() {
  Writer w;
  w.out.assign(magic, magicSize);
  w.fixed(Replay::formatVersion, 4);
  return std::move(w.out);
}

/// The first format: one checksummed payload of the whole replay. Still read, never written.
Replay decodeVersion1(std::string_view bytes, const std::string& label) {
  // The caller has already checked the magic and the four version bytes, so this offset lies
  // within the view.
  Reader head(bytes.substr(magicSize + 4), label);
  if (head.left() < 8) throw ReplayError("Replay '" + label + "' is truncated: its header is incomplete.");
  const uint64_t size = head.fixed(8);
  const size_t payloadAt = magicSize + 12;
  // At least 8 bytes were left after the version, so the first subtraction cannot go below zero;
  // its test then protects the second one. Comparing `size` this way avoids adding to a number the
  // file controls.
  if (bytes.size() - payloadAt < 4 || size > bytes.size() - payloadAt - 4)
    throw ReplayError("Replay '" + label + "' is truncated: it holds " + std::to_string(bytes.size()) +
                      " bytes of the " + std::to_string(payloadAt + size + 4) + " it was written with.");
  if (bytes.size() != payloadAt + size + 4)
    throw ReplayError("Replay '" + label + "' is damaged: it has bytes after its end.");
  const std::string_view payload = bytes.substr(payloadAt, static_cast<size_t>(size));
  Reader tail(bytes.substr(payloadAt + static_cast<size_t>(size)), label);
  if (static_cast<uint32_t>(tail.fixed(4)) != crc32(payload))
    throw ReplayError("Replay '" + label + "' is damaged: its checksum does not match its contents.");

  Reader r(payload, label);
  Replay out;
  readHeader(r, out);
  float lastTime = -1;
  int64_t lastReading = 0;
  out.setup = readFrame(r, lastTime, lastReading);
  // The shortest frame is nine bytes: its flags and an 8-byte digest.
  out.frames.resize(r.count(9, sizeof(ReplayFrame)));
  for (ReplayFrame& f : out.frames) f = readFrame(r, lastTime, lastReading);
  if (!r.done()) r.fail("it has bytes after its last frame");
  return out;
}

}  // namespace

// Uses the same encoder as a stream but puts all frames in one block, so the same replay streamed
// in several blocks has different bytes and decodes to the same frames.
std::string Replay::encode() const {
  ReplayEncoder e;
  std::string out = e.start(*this);
  out += e.frames(frames.data(), frames.size());
  out += e.end();
  return out;
}

// Must come first: the setup frame goes into the header block and sets the running time and
// reading that the first real frame is stored against. It is not counted in `frameCount_`.
std::string ReplayEncoder::start(const Replay& head) {
  Writer w;
  writeHeader(w, head);
  writeFrame(w, head.setup, lastTime_, lastReading_);
  return fileStart() + block(HeaderBlock, w.out);
}

std::string ReplayEncoder::frames(const ReplayFrame* f, size_t n) {
  Writer w;
  w.varint(n);
  for (size_t i = 0; i < n; ++i) writeFrame(w, f[i], lastTime_, lastReading_);
  frameCount_ += n;
  return block(FramesBlock, w.out);
}

std::string ReplayEncoder::end() {
  Writer w;
  w.varint(frameCount_);
  return block(EndBlock, w.out);
}

// A block with an empty payload, whose length and checksum are both 0: the letter X and twelve
// zero bytes.
const std::string& ReplayEncoder::crashMark() {
  static const std::string mark = block(CrashBlock, {});
  return mark;
}

// Walks the blocks from byte 20, right after the magic and version. With `mayEndEarly`, a missing
// end, an incomplete block or a wrong checksum after the header ends the replay with the frames
// read so far. A block whose checksum matches but whose contents make no sense is still refused.
Replay Replay::decode(std::string_view bytes, const std::string& label, bool mayEndEarly) {
  if (bytes.size() < magicSize || std::memcmp(bytes.data(), magic, magicSize) != 0)
    throw ReplayError("'" + label + "' is not a replay file.");
  if (bytes.size() < magicSize + 4) throw ReplayError("Replay '" + label + "' is truncated: its header is incomplete.");
  Reader versionReader(bytes.substr(magicSize, 4), label);
  const uint32_t version = static_cast<uint32_t>(versionReader.fixed(4));
  if (version == 1) return decodeVersion1(bytes, label);
  if (version != formatVersion)
    throw ReplayError("Replay '" + label + "' has format version " + std::to_string(version) + "; this build reads version " +
                      std::to_string(formatVersion) + ".");

  Replay out;
  // One budget and one pair of running values for the whole file, since the frames of a block
  // continue those of the block before.
  uint64_t budget = maxDecodedBytes;
  float lastTime = -1;
  int64_t lastReading = 0;
  size_t at = magicSize + 4;
  bool headerRead = false;
  // Where a recording stops early: refused, or the end of what is played.
  auto cut = [&](const std::string& why) {
    // Without a whole header there is nothing to play, so this is an error even where an early end
    // is allowed.
    if (!mayEndEarly || !headerRead)
      throw ReplayError("Replay '" + label + "' is truncated: " + why + " (at byte " + std::to_string(at) + ").");
    out.ending = Replay::Ending::Cut;
    out.endNote = why;
  };
  for (;;) {
    if (at == bytes.size()) {
      cut("it ends before its end block");
      return out;
    }
    if (bytes.size() - at < blockOverhead) {
      cut("its last block is incomplete");
      return out;
    }
    Reader head(bytes.substr(at, 9), label);
    const uint8_t kind = head.byte();
    const uint64_t size = head.fixed(8);
    // The check above leaves room for the 13 bytes of overhead, so this cannot go below zero, and
    // passing it keeps every offset below within the file.
    if (size > bytes.size() - at - blockOverhead) {
      cut("its last block is incomplete");
      return out;
    }
    const std::string_view payload = bytes.substr(at + 9, static_cast<size_t>(size));
    Reader sum(bytes.substr(at + 9 + static_cast<size_t>(size), 4), label);
    if (static_cast<uint32_t>(sum.fixed(4)) != crc32(payload)) {
      if (!mayEndEarly || !headerRead)
        throw ReplayError("Replay '" + label + "' is damaged: its checksum does not match its contents (at byte " +
                          std::to_string(at) + ").");
      out.ending = Replay::Ending::Cut;
      out.endNote = "a block's checksum does not match its contents";
      return out;
    }
    const size_t next = at + blockOverhead + static_cast<size_t>(size);
    Reader r(payload, label);
    r.shareBudget(&budget);
    if (!headerRead) {
      if (kind != HeaderBlock) r.fail("it does not start with its header");
      readHeader(r, out);
      out.setup = readFrame(r, lastTime, lastReading);
      headerRead = true;
    } else if (kind == FramesBlock) {
      const size_t n = r.count(9, sizeof(ReplayFrame));
      for (size_t i = 0; i < n; ++i) out.frames.push_back(readFrame(r, lastTime, lastReading));
    } else if (kind == EndBlock) {
      // Whole blocks missing from the middle leave valid checksums behind; this count is what
      // reveals them.
      if (r.varint() != out.frames.size()) r.fail("its end block counts other frames than it holds");
      if (!r.done()) r.fail("its end block has bytes after its count");
      if (next != bytes.size()) throw ReplayError("Replay '" + label + "' is damaged: it has bytes after its end.");
      return out;
    } else if (kind == CrashBlock) {
      // Whatever follows a crash mark is not looked at: the frames before it are the whole
      // recording.
      if (!mayEndEarly) throw ReplayError("Replay '" + label + "' is the recording of a session that crashed.");
      out.ending = Replay::Ending::Crashed;
      out.endNote = "the session crashed";
      return out;
    } else {
      r.fail("a block has an unknown kind");
    }
    if (!r.done()) r.fail("a block has bytes after its last record");
    at = next;
  }
}

namespace {

/// Opens `path` for reading without following a symbolic link; the size is bounded before a byte is read.
std::string readBounded(const std::string& path, uint64_t limit, const char* what) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ReplayError(std::string("Cannot open the ") + what + " '" + path + "': " + std::strerror(errno) + ".");
  struct stat st {};
  // For a pipe or a device the reported size says nothing of how much can be read, so the limit
  // below would not hold.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw ReplayError(std::string("The ") + what + " '" + path + "' is not a regular file.");
  }
  if (static_cast<uint64_t>(st.st_size) > limit) {
    ::close(fd);
    throw ReplayError(std::string("The ") + what + " '" + path + "' is " + std::to_string(st.st_size) +
                      " bytes, more than the " + std::to_string(limit >> 20) + " MB a replay may be.");
  }
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    // A file that shrank since its size was taken, or a read error, ends the loop early. The
    // string is then cut to what arrived, and the decoder judges whether that is enough.
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  return bytes;
}

}  // namespace

void Replay::write(const std::string& path) const {
  namespace fs = std::filesystem;
  const std::string bytes = encode();
  // The bytes go to a neighbouring file that is then renamed over the target, so a failed write
  // leaves an earlier replay at `path` as it was.
  const std::string temp = path + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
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

Replay Replay::read(const std::string& path, bool mayEndEarly) {
  return decode(readBounded(path, maxFileBytes, "replay"), path, mayEndEarly);
}

namespace {

// The open streams as the crash handler sees them: a file and where its last whole block ends.
struct StreamSlot {
  // -1 marks a free slot. Whoever exchanges the descriptor for -1 takes the slot out of the crash
  // handler's reach.
  std::atomic<int> fd{-1};
  std::atomic<int64_t> committed{0};
};
constexpr int streamSlots = 4;
StreamSlot slots[streamSlots];
// A lock inside an atomic could hang the crash handler, if the crash interrupted the thread that
// held it.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<int64_t>::is_always_lock_free);

// Filled before the handlers are installed, so that marking a crash builds no string and allocates
// nothing.
char crashMarkBytes[blockOverhead];

// Indexed by signal number; the five signals below are numbered under 32 on Linux.
struct sigaction previousActions[32];
constexpr int crashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Can interrupt the program at any point, so it takes no lock and allocates nothing: it uses
// atomics, prepared bytes and system calls that are allowed in a signal handler.
extern "C" void markCrash(int signal) {
  const int saved = errno;
  for (StreamSlot& slot : slots) {
    // Taking the descriptor out means a stream is marked once, even if two threads crash together.
    const int fd = slot.fd.exchange(-1);
    if (fd < 0) continue;
    const off_t at = static_cast<off_t>(slot.committed.load());
    // A block torn by the crash is cut off, so the mark follows the last whole one.
    if (::ftruncate(fd, at) == 0 && ::pwrite(fd, crashMarkBytes, sizeof crashMarkBytes, at) == ssize_t(sizeof crashMarkBytes))
      ::fdatasync(fd);
  }
  // The signal then takes the course it had before: the previous handler, or the default end.
  ::sigaction(signal, &previousActions[signal], nullptr);
  ::raise(signal);
  // Still reached: a signal is blocked while its own handler runs, so the one raised above arrives
  // after the return.
  errno = saved;
}

}  // namespace

void markCrashesInReplayStreams() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // The mark has an empty payload, so its size is exactly `blockOverhead`.
  std::memcpy(crashMarkBytes, ReplayEncoder::crashMark().data(), sizeof crashMarkBytes);
  struct sigaction action {};
  action.sa_handler = markCrash;
  sigemptyset(&action.sa_mask);
  for (int sig : crashSignals) ::sigaction(sig, &action, &previousActions[sig]);
}

// Syncs a stream's file on a thread of its own, through a descriptor of its own (the stream may
// close its own after a failed write). A sync asked for while one runs is done once that one ends:
// one sync covers everything written before it began.
class ReplayStream::Syncer {
 public:
  explicit Syncer(int fd) : fd_(::dup(fd)) {
    if (fd_ < 0) throw std::system_error(errno, std::generic_category());
    // A constructor that throws gets no destructor call, so the duplicate descriptor has to be
    // closed here if the thread cannot start.
    try {
      thread_ = std::thread([this] { run(); });
    } catch (...) {
      ::close(fd_);
      throw;
    }
  }
  // Waits for the thread, which first finishes any sync still asked for; the descriptor is closed
  // after that, when nothing uses it.
  ~Syncer() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
    ::close(fd_);
  }
  void ask() {
    {
      std::lock_guard lock(mutex_);
      ++asked_;
    }
    wake_.notify_one();
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || asked_ != done_; });
      if (asked_ == done_) return;  // stopping, and nothing left unsynced
      // Noted before the sync starts. If `asked_` is 3 here and reaches 5 meanwhile, `done_`
      // becomes 3, the two still differ, and one more sync covers both later requests.
      const uint64_t asked = asked_;
      // The lock is free during the sync, so ask() does not make a frame wait for the disk.
      lock.unlock();
      ::fdatasync(fd_);
      lock.lock();
      done_ = asked;
    }
  }
  int fd_;
  std::mutex mutex_;
  std::condition_variable wake_;
  uint64_t asked_ = 0, done_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

ReplayStream::ReplayStream(const std::string& path) : path_(path) {
  // The file takes its name once its header is whole: a kill before that leaves no replay, not half a one.
  fd_ = ::open((path + ".part").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd_ < 0) throw ReplayError("Cannot write the replay '" + path + "': " + std::strerror(errno) + ".");
  for (int i = 0; i < streamSlots; ++i) {
    // Set again for each slot, because a failed exchange overwrites it with the descriptor it
    // found.
    int none = -1;
    // Claims a free slot in one step, so streams opened on different threads cannot take the same
    // one.
    if (slots[i].fd.compare_exchange_strong(none, fd_)) {
      slot_ = i;
      slots[i].committed.store(0);
      break;
    }
  }
  try {
    syncer_ = std::make_unique<Syncer>(fd_);
  } catch (const std::system_error&) {
    // No thread to spare: the frames that send blocks sync them themselves.
  }
}

// Without finish() the file has no end block and reads as cut short; frames still held are not
// written here. The slot is released before the descriptor closes, so the crash handler cannot
// write to another file that was given the same number.
ReplayStream::~ReplayStream() {
  stopSyncing();
  if (slot_ >= 0) slots[slot_].fd.store(-1);
  if (fd_ >= 0) ::close(fd_);
  if (!named_) ::unlink((path_ + ".part").c_str());
}

// Destroying the syncer waits for its last sync. Any later put() then syncs on the calling thread.
void ReplayStream::stopSyncing() { syncer_.reset(); }

// Writes one whole block. After a failed write `fd_` is -1 and every later call returns at once,
// so the recording stops without an exception and the game goes on.
void ReplayStream::put(const std::string& bytes, bool now) {
  if (fd_ < 0) return;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A full disk: what was synced stays a valid recording; nothing more is written.
      if (slot_ >= 0) slots[slot_].fd.store(-1);
      slot_ = -1;
      ::close(fd_);
      fd_ = -1;
      return;
    }
    done += static_cast<size_t>(n);
  }
  // Once written the block outlives the process, killed or crashed; the sync is for the system going
  // down, and a frame need not wait for it.
  if (now || !syncer_) ::fdatasync(fd_);
  else syncer_->ask();
  // Raised once the whole block is written: a crash halfway through leaves the old length, and the
  // handler cuts the file back to it.
  if (slot_ >= 0) slots[slot_].committed.fetch_add(static_cast<int64_t>(bytes.size()));
}

void ReplayStream::begin(const Replay& head) {
  // The header is on the disk before the file takes its name.
  put(encoder_.start(head), true);
  // A failed write shows as a closed `fd_`. Unless the rename succeeds, `named_` stays unset and
  // the destructor removes the partial file.
  if (fd_ >= 0 && ::rename((path_ + ".part").c_str(), path_.c_str()) == 0) named_ = true;
}

void ReplayStream::writeHeld(size_t count) {
  if (count == 0) return;
  put(encoder_.frames(held_.data(), count));
  // Dropped even when the stream has stopped writing, so the held frames do not pile up in memory.
  held_.erase(held_.begin(), held_.begin() + static_cast<long>(count));
}

void ReplayStream::append(ReplayFrame frame) {
  held_.push_back(std::move(frame));
  // The newest frame stays behind so that finish() can still give it a checkpoint. If a block held
  // 4 frames, the fifth append would write the first four.
  if (held_.size() > framesPerBlock) writeHeld(held_.size() - 1);
}

void ReplayStream::finish(std::optional<ReplayCheckpoint> lastCheckpoint) {
  // A checkpoint the last frame already has is kept, and with no frame held the given one is
  // dropped.
  if (!held_.empty() && lastCheckpoint && !held_.back().checkpoint) held_.back().checkpoint = std::move(lastCheckpoint);
  writeHeld(held_.size());
  // Waits for the sync of the last frames, so the end block goes out after the background thread
  // is gone.
  stopSyncing();
  put(encoder_.end(), true);
  if (slot_ >= 0) slots[slot_].fd.store(-1);
  slot_ = -1;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// The hash depends on relative paths and contents, not on where the folder lies. Times and sizes
// enter only the listing, which decides whether the cached hash still holds.
std::string hashContentFolder(const std::string& dir) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  std::string listing;  // names, sizes and times: the bytes are read again only when it changes
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    files.push_back(fs::relative(it->path(), dir, ec).generic_string());
    listing += files.back() + '\0' + std::to_string(it->file_size(ec)) + '\0' +
               std::to_string(static_cast<long long>(it->last_write_time(ec).time_since_epoch().count())) + '\0';
  }
  static std::mutex mutex;
  static std::map<std::string, std::pair<std::string, std::string>> cache;  // dir: listing, hash
  // Held through the hashing, so a second caller with the same folder waits and then finds the
  // result in the cache.
  std::lock_guard<std::mutex> lock(mutex);
  if (auto it = cache.find(dir); it != cache.end() && it->second.first == listing) return it->second.second;
  // Directories are walked in no fixed order; sorting gives the same files the same hash
  // everywhere.
  std::sort(files.begin(), files.end());
  // The start value is also the result for a folder without files: "cbf29ce484222325".
  uint64_t h = 0xcbf29ce484222325ull;
  // Eight bytes a step: the content folder is megabytes.
  auto mix = [&h](const char* p, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t w;
      // Copied because `p + i` need not be aligned. The word is in the machine's byte order, so
      // the hash depends on that order.
      std::memcpy(&w, p + i, 8);
      h = (h ^ w) * 0x9E3779B97F4A7C15ull;
      h ^= h >> 29;
    }
    for (; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 0x100000001b3ull;
  };
  // The buffer size is part of the hash, since each piece's length is mixed in: a file of 70000
  // bytes counts as 65536 and 4464. Changing it changes the hash of larger files, and existing
  // replays would no longer match their content.
  std::vector<char> buffer(1 << 16);
  for (const std::string& f : files) {
    // The terminating zero is mixed in too, which separates the name from the contents that
    // follow.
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

// Neither read() nor decode() calls this; it is for the caller to do before playing. Both strings
// must be equal exactly, and the build is checked first, so a replay that differs in both reports
// the build.
void checkReplayMatches(const Replay& replay, const std::string& buildVersion, const std::string& contentHash) {
  if (replay.buildVersion != buildVersion)
    throw ReplayError("The replay was recorded by skytoss " + replay.buildVersion + "; this is skytoss " + buildVersion +
                      ". Play it with the build that recorded it.");
  if (replay.contentHash != contentHash)
    throw ReplayError("The replay was recorded on content " + replay.contentHash + "; the content here is " +
                      contentHash + ". Play it on the content it was recorded with.");
}

}  // namespace sky
