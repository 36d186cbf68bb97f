/*
 * Loads a font file into memory and refuses it with a ContentError unless its structure holds
 * together. Loading opens the file, checks its kind and size, reads it and then runs the check
 * over the bytes. The check begins with the table directory and the fixed tables, because the
 * glyph count and offset format found there bound the later steps. The character map follows, then
 * the glyphs, whose results are kept so that composite glyphs can build on those of their parts.
 */
#include "platform/render/FontFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/core/Errors.h"

namespace sky {

namespace {

/// One table as the directory gives it, already known to lie inside the file.
struct Table {
  // Offsets count from the start of the file. outline() uses the same type for one glyph's slice,
  // where a length of 0 marks a glyph with nothing to draw.
  size_t offset = 0, length = 0;
};

// The extent of a glyph's points in font units. It is started inside out, at 1e9 and -1e9, so that
// the first point sets all four sides.
struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Borrows the bytes and the name, which must outlive it. The small readers u8 to u32 test no
// bounds, so a length check has to come before each use of them.
class FontChecker {
 public:
  FontChecker(const uint8_t* b, size_t n, const std::string& name) : b_(b), n_(n), name_(name) {}

  void run() {
    if (n_ < 12) fail("it is " + std::to_string(n_) + " bytes, too short for a font's table directory");
    const uint32_t tag = u32(0);
    if (tag == 0x74746366) fail("it is a font collection; one font per file is read");
    if (tag == 0x4F54544F) fail("its outlines are not TrueType outlines");
    if (tag != 0x00010000 && tag != 0x74727565) fail("it does not start as a TrueType font");
    tables_ = u16(4);
    // The directory takes 12 bytes plus 16 per table, so 10 tables need 172. table() walks these
    // records without further tests and relies on this one.
    if (12 + size_t(tables_) * 16 > n_) fail("its table directory of " + std::to_string(tables_) + " tables passes its end");

    // The minimum lengths cover the fields read at fixed places below: the last one in 'hhea'
    // starts at 34 and takes 2 bytes, hence 36.
    const Table head = table("head", 54), hhea = table("hhea", 36), maxp = table("maxp", 6);
    const Table cmap = table("cmap", 4), hmtx = table("hmtx", 0), loca = table("loca", 0);
    glyf_ = table("glyf", 0);

    locFormat_ = u16(head.offset + 50);
    if (locFormat_ > 1) fail("table 'head' names location format " + std::to_string(locFormat_));
    glyphs_ = u16(maxp.offset + 4);
    if (glyphs_ == 0) fail("table 'maxp' counts no glyphs");
    const int ascent = s16(hhea.offset + 4), descent = s16(hhea.offset + 6);
    if (ascent - descent <= 0) fail("table 'hhea' gives a line of no height");
    const uint32_t longMetrics = u16(hhea.offset + 34);
    if (longMetrics == 0 || longMetrics > glyphs_)
      fail("table 'hhea' counts " + std::to_string(longMetrics) + " metrics for " + std::to_string(glyphs_) + " glyphs");
    // Glyphs past the long metrics store only a 2-byte bearing: 100 glyphs with 98 long metrics
    // need 98 * 4 + 2 * 2 = 396 bytes.
    if (hmtx.length < size_t(longMetrics) * 4 + size_t(glyphs_ - longMetrics) * 2) fail("table 'hmtx' is too short");
    const size_t locEntry = locFormat_ == 0 ? 2 : 4;
    // There is one entry more than there are glyphs, because glyph g ends where entry g + 1
    // points.
    if (loca.length < (size_t(glyphs_) + 1) * locEntry) fail("table 'loca' is too short");
    loca_ = loca;

    checkCharacterMap(cmap);
    state_.assign(glyphs_, 0);
    boxes_.assign(glyphs_, Box{});
    points_.assign(glyphs_, 0);
    levels_.assign(glyphs_, 0);
    // A glyph that was already read as a part of an earlier one returns at once, so each outline
    // is walked a single time.
    for (uint32_t g = 0; g < glyphs_; ++g) checkGlyph(g);
  }

 private:
  [[noreturn]] void fail(const std::string& why) const {
    throw ContentError("Font '" + name_ + "' cannot be read: " + why + ".");
  }
  // Subtracting instead of adding keeps a huge `bytes` from wrapping around, and the first test
  // keeps n_ - at from going below zero.
  void need(size_t at, size_t bytes, const char* what) const {
    if (at > n_ || bytes > n_ - at) fail(std::string(what) + " passes the end of the file");
  }
  uint32_t u8(size_t at) const { return b_[at]; }
  uint32_t u16(size_t at) const { return uint32_t(b_[at]) << 8 | b_[at + 1]; }
  int s16(size_t at) const { return int16_t(u16(at)); }
  uint32_t u32(size_t at) const { return u16(at) << 16 | u16(at + 2); }

  /// The first table with `tag` (the rasteriser takes the first), at least `minLength` long.
  Table table(const char* tag, size_t minLength) const {
    for (uint32_t i = 0; i < tables_; ++i) {
      const size_t at = 12 + size_t(i) * 16;
      if (std::memcmp(b_ + at, tag, 4) != 0) continue;
      const Table t{u32(at + 8), u32(at + 12)};
      if (t.offset > n_ || t.length > n_ - t.offset) fail(std::string("table '") + tag + "' passes the end of the file");
      // The rasteriser takes an offset of 0 for a missing table: a table lies after the directory.
      if (t.offset < 12 + size_t(tables_) * 16) fail(std::string("table '") + tag + "' overlaps the table directory");
      if (t.length < minLength) fail(std::string("table '") + tag + "' is too short");
      return t;
    }
    fail(std::string("it has no table '") + tag + "'");
  }

  // Takes 64 bits because a format 12 group adds two 32-bit numbers, and their sum must not wrap
  // back into the valid range.
  void glyphExists(uint64_t g, const char* where) const {
    if (g >= glyphs_) fail(std::string(where) + " maps to glyph " + std::to_string(g) + " of " + std::to_string(glyphs_));
  }

  /// The subtable the rasteriser picks (the last Unicode one) and every glyph it can map to.
  void checkCharacterMap(const Table& cmap) {
    const uint32_t count = u16(cmap.offset + 2);
    if (4 + size_t(count) * 8 > cmap.length) fail("table 'cmap' lists more encodings than it holds");
    // 0 can stand for "none found": table() only accepts offsets past the directory, so a real map
    // never starts there.
    size_t map = 0;
    for (uint32_t i = 0; i < count; ++i) {
      const size_t rec = cmap.offset + 4 + size_t(i) * 8;
      const uint32_t platform = u16(rec), encoding = u16(rec + 2);
      if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) map = cmap.offset + size_t(u32(rec + 4));
    }
    if (map == 0) fail("table 'cmap' has no Unicode map");
    need(map, 4, "the character map");
    const uint32_t format = u16(map);
    if (format == 0 || format == 4 || format == 6) {
      const size_t length = u16(map + 2);
      need(map, length, "the character map");
      if (format == 0) {
        if (length < 6) fail("the character map is too short");
        for (size_t i = 6; i < length; ++i) glyphExists(u8(map + i), "the character map");
      } else if (format == 6) {
        if (length < 10) fail("the character map is too short");
        const uint32_t entries = u16(map + 8);
        if (10 + size_t(entries) * 2 > length) fail("the character map is too short");
        for (uint32_t i = 0; i < entries; ++i) glyphExists(u16(map + 10 + size_t(i) * 2), "the character map");
      } else {
        checkSegments(map, length);
      }
    } else if (format == 12 || format == 13) {
      need(map, 16, "the character map");
      const uint32_t groups = u32(map + 12);
      // Dividing the room that is left by the 12 bytes of a group avoids multiplying the count;
      // need() above keeps the subtraction from wrapping.
      if (groups > (n_ - map - 16) / 12) fail("the character map's groups pass the end of the file");
      for (uint32_t i = 0; i < groups; ++i) {
        const size_t at = map + 16 + size_t(i) * 12;
        const uint32_t first = u32(at), last = u32(at + 4), glyph = u32(at + 8);
        if (last < first) continue;  // never matched
        // In format 12 the glyph rises with the code, so the last code gives the highest glyph:
        // codes 65 to 90 starting at glyph 36 end at 61. Format 13 gives the whole group one
        // glyph.
        glyphExists(format == 12 ? uint64_t(glyph) + (last - first) : glyph, "the character map");
      }
    } else {
      fail("its character map has format " + std::to_string(format) + ", which is not read");
    }
  }

  /// Format 4: the search fields as the format defines them (the rasteriser's search trusts them) and
  /// every glyph of every segment.
  void checkSegments(size_t map, size_t length) {
    if (length < 16) fail("the character map is too short");
    const uint32_t segments = u16(map + 6) / 2;
    if (segments == 0 || (u16(map + 6) & 1)) fail("the character map's segment count is not even");
    if (16 + size_t(segments) * 8 > length) fail("the character map's segments pass its end");
    // Finds the largest power of two not above the segment count. For 39 segments that is 32 with
    // log 5, so the three fields must hold 64, 5 and 14.
    uint32_t power = 1, log = 0;
    while (power * 2 <= segments) power *= 2, ++log;
    if (u16(map + 8) != power * 2 || u16(map + 10) != log || u16(map + 12) != segments * 2 - power * 2)
      fail("the character map's search fields do not match its segment count");
    // Four arrays of 2-byte entries, with 2 bytes of padding after the end codes. The length test
    // above, 16 + 8 per segment, covers them all.
    const size_t ends = map + 14, starts = ends + segments * 2 + 2, deltas = starts + segments * 2,
                 ranges = deltas + segments * 2;
    for (uint32_t s = 0; s < segments; ++s) {
      const uint32_t first = u16(starts + s * 2), last = u16(ends + s * 2);
      if (last < first) continue;  // never matched
      const uint32_t rangeOffset = u16(ranges + s * 2);
      const size_t rangeAt = ranges + s * 2;
      if (rangeOffset == 0) continue;  // glyph = code + delta, modulo 65536: checked below, cheaply
      // The offset counts from its own field in the ranges array, not from the start of the map.
      const size_t at = rangeAt + rangeOffset;
      need(at, (size_t(last) - first + 1) * 2, "the character map's glyph list");
      for (uint32_t c = 0; c <= last - first; ++c) glyphExists(u16(at + size_t(c) * 2), "the character map");
    }
    for (uint32_t s = 0; s < segments; ++s) {
      const uint32_t first = u16(starts + s * 2), last = u16(ends + s * 2);
      if (last < first || u16(ranges + s * 2) != 0) continue;
      // The sum wraps at 65536: code 65 with delta 65507 makes 65572, which is glyph 36.
      const uint32_t delta = u16(deltas + s * 2);
      for (uint32_t c = first; c <= last; ++c) glyphExists((c + delta) & 0xFFFF, "the character map");
    }
  }

  /// Where glyph `g`'s outline lies in the file, or {0, 0} for an empty one.
  Table outline(uint32_t g) const {
    // Short entries hold half the offset, so 150 means byte 300; long ones hold it whole. run()
    // has already made sure that entry g + 1 exists.
    const size_t a = locFormat_ == 0 ? size_t(u16(loca_.offset + g * 2)) * 2 : u32(loca_.offset + g * 4);
    const size_t e = locFormat_ == 0 ? size_t(u16(loca_.offset + g * 2 + 2)) * 2 : u32(loca_.offset + g * 4 + 4);
    if (a == e) return {};
    if (e < a || e > glyf_.length) fail("glyph " + std::to_string(g) + " lies outside table 'glyf'");
    // The first 10 bytes are the contour count and the four sides of the box, which are read
    // without another length test.
    if (e - a < 10) fail("glyph " + std::to_string(g) + " is too short");
    // The rasteriser sizes the glyph's place in the atlas from this box: a reversed one is a negative size.
    const size_t at = glyf_.offset + a;
    if (s16(at + 2) > s16(at + 6) || s16(at + 4) > s16(at + 8)) fail("glyph " + std::to_string(g) + " has a reversed box");
    return {at, e - a};
  }

  /// Glyph `g` read as the rasteriser reads it, composite parts first; its points' box and how many
  /// points it expands to are kept for the glyphs that use it.
  void checkGlyph(uint32_t g) {
    if (state_[g] == 2) return;
    if (state_[g] == 1) fail("glyph " + std::to_string(g) + " is made of itself");
    // Counts the calls now in progress, which bounds the stack. Depth reached through parts read
    // earlier does not show here; levels_ catches that.
    if (reading_ > 16) fail("glyph " + std::to_string(g) + " nests parts too deeply");
    state_[g] = 1;
    ++reading_;
    const Table t = outline(g);
    if (t.length) {
      // A negative count marks a composite glyph. With zero contours nothing is read and points_
      // stays 0, so composites skip the glyph.
      const int contours = s16(t.offset);
      if (contours > 0)
        simpleGlyph(g, t, uint32_t(contours));
      else if (contours < 0)
        compositeGlyph(g, t);
    }
    state_[g] = 2;
    --reading_;
  }

  // Walks the data in its stored order: contour ends, instructions, flags, all x steps, then all y
  // steps. Reads are held to the glyph's own slice, not merely to the file.
  void simpleGlyph(uint32_t g, const Table& t, uint32_t contours) {
    const size_t end = t.offset + t.length;
    auto inside = [&](size_t at, size_t bytes) {
      if (at > end || bytes > end - at) fail("glyph " + std::to_string(g) + " is cut short");
    };
    inside(t.offset + 10, size_t(contours) * 2 + 2);
    uint32_t previous = 0;
    for (uint32_t c = 0; c < contours; ++c) {
      const uint32_t last = u16(t.offset + 10 + c * 2);
      // Strictly rising ends mean that no later contour is empty and that the last end plus one is
      // the number of points.
      if (c > 0 && last <= previous) fail("glyph " + std::to_string(g) + " has contours out of order");
      previous = last;
    }
    const uint32_t count = previous + 1;
    size_t at = t.offset + 10 + size_t(contours) * 2;
    // Skips the length field and the instructions it counts. A jump past the glyph is caught by
    // the first inside() of the flag loop, which runs at least once.
    at += 2 + u16(at);  // instructions
    std::vector<uint8_t> flags(count);
    for (uint32_t i = 0; i < count;) {
      inside(at, 1);
      const uint8_t f = b_[at++];
      uint32_t repeat = 0;
      // Bit 8 announces a repeat count: a count of 3 makes this flag serve four points in all.
      // Repeats beyond the last point are dropped.
      if (f & 8) {
        inside(at, 1);
        repeat = b_[at++];
      }
      for (uint32_t k = 0; k <= repeat && i < count; ++k) flags[i++] = f;
    }
    int x = 0, y = 0;
    std::vector<int16_t> xs(count);
    for (uint32_t i = 0; i < count; ++i) {
      // With bit 2 the step is one byte and bit 16 is its sign. Without it, bit 16 set means x
      // stays the same, and clear means a 16-bit step follows. Bits 4 and 32 do the same for y.
      if (flags[i] & 2) {
        inside(at, 1);
        x += (flags[i] & 16) ? int(b_[at]) : -int(b_[at]);
        at += 1;
      } else if (!(flags[i] & 16)) {
        inside(at, 2);
        x += s16(at);
        at += 2;
      }
      xs[i] = int16_t(x);
    }
    Box box{1e9f, 1e9f, -1e9f, -1e9f};
    for (uint32_t i = 0; i < count; ++i) {
      if (flags[i] & 4) {
        inside(at, 1);
        y += (flags[i] & 32) ? int(b_[at]) : -int(b_[at]);
        at += 1;
      } else if (!(flags[i] & 32)) {
        inside(at, 2);
        y += s16(at);
        at += 2;
      }
      const float px = xs[i], py = int16_t(y);
      box = {std::min(box.x0, px), std::min(box.y0, py), std::max(box.x1, px), std::max(box.y1, py)};
    }
    // The rasteriser draws the glyph into a bitmap the size of its header's box: its points lie inside.
    if (box.x0 < s16(t.offset + 2) || box.y0 < s16(t.offset + 4) || box.x1 > s16(t.offset + 6) || box.y1 > s16(t.offset + 8))
      fail("glyph " + std::to_string(g) + " has points outside its box");
    // A contour that starts off the curve is closed through its next point, which must be its own.
    uint32_t first = 0;
    for (uint32_t c = 0; c < contours; ++c) {
      const uint32_t last = u16(t.offset + 10 + c * 2);
      if (!(flags[first] & 1) && last == first) fail("glyph " + std::to_string(g) + " has a contour of one control point");
      first = last + 1;
    }
    boxes_[g] = box;
    // Two more per contour than the file stores, so 20 points in 2 contours count as 24.
    // Composites add these totals up against kMaxPoints.
    points_[g] = count + 2 * contours;
  }

  // Reads one part after another until a part lacks bit 32. Each part's own glyph is checked
  // first, then its box is transformed and joined to this glyph's box.
  void compositeGlyph(uint32_t g, const Table& t) {
    const size_t end = t.offset + t.length;
    auto inside = [&](size_t at, size_t bytes) {
      if (at > end || bytes > end - at) fail("glyph " + std::to_string(g) + " is cut short");
    };
    Box box{1e9f, 1e9f, -1e9f, -1e9f};
    uint64_t points = 0;
    size_t at = t.offset + 10;
    for (bool more = true; more;) {
      inside(at, 4);
      const uint32_t flags = u16(at), part = u16(at + 2);
      at += 4;
      if (!(flags & 2)) fail("glyph " + std::to_string(g) + " places a part by matching points, which is not read");
      // The first four numbers are a 2x2 matrix, the last two the offset; a part without a scale
      // keeps the identity.
      float m[6] = {1, 0, 0, 1, 0, 0};
      if (flags & 1) {
        inside(at, 4);
        m[4] = float(s16(at)), m[5] = float(s16(at + 2));
        at += 4;
      } else {
        inside(at, 2);
        m[4] = float(int8_t(b_[at])), m[5] = float(int8_t(b_[at + 1]));
        at += 2;
      }
      // Scales are fixed-point numbers in which 16384 is 1 and 8192 is 0.5. Bit 8 gives one scale
      // for both axes, 64 one for each, 128 the full matrix.
      if (flags & 8) {
        inside(at, 2);
        m[0] = m[3] = float(s16(at)) / 16384.0f;
        at += 2;
      } else if (flags & 64) {
        inside(at, 4);
        m[0] = float(s16(at)) / 16384.0f, m[3] = float(s16(at + 2)) / 16384.0f;
        at += 4;
      } else if (flags & 128) {
        inside(at, 8);
        for (int k = 0; k < 4; ++k) m[k] = float(s16(at + size_t(k) * 2)) / 16384.0f;
        at += 8;
      }
      // This has to come before checkGlyph, which indexes the per-glyph arrays with the part's
      // number.
      glyphExists(part, ("glyph " + std::to_string(g) + "'s part").c_str());
      checkGlyph(part);
      // The rasteriser reads parts by recursion: its depth is bounded here.
      levels_[g] = std::max(levels_[g], uint8_t(levels_[part] + 1));
      if (levels_[g] > 16) fail("glyph " + std::to_string(g) + " nests parts too deeply");
      if (points_[part]) {
        // The rasteriser turns each transformed point back into a 16-bit number: the corners of the
        // part's box (a linear map's extremes) must stay inside that range.
        const float sx = std::sqrt(m[0] * m[0] + m[1] * m[1]), sy = std::sqrt(m[2] * m[2] + m[3] * m[3]);
        const Box& p = boxes_[part];
        for (float cx : {p.x0, p.x1})
          for (float cy : {p.y0, p.y1}) {
            const float x = sx * (m[0] * cx + m[2] * cy + m[4]), y = sy * (m[1] * cx + m[3] * cy + m[5]);
            // The negated form makes a value that is not a number fail as well.
            if (!(std::fabs(x) < 32767.0f && std::fabs(y) < 32767.0f))
              fail("glyph " + std::to_string(g) + " places a part outside the range of a coordinate");
            box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
          }
        points += points_[part];
        if (points > kMaxPoints) fail("glyph " + std::to_string(g) + " expands to too many points");
      }
      more = flags & 32;
    }
    boxes_[g] = box;
    points_[g] = uint32_t(points);
  }

  // Parts can be used repeatedly, so totals multiply with nesting: ten parts on each of three
  // levels make 1000 copies of one outline.
  static constexpr uint64_t kMaxPoints = 1 << 16;

  const uint8_t* b_;
  size_t n_;
  const std::string& name_;
  uint32_t tables_ = 0, glyphs_ = 0, locFormat_ = 0;
  Table loca_, glyf_;
  std::vector<uint8_t> state_;  // 0 unread, 1 being read, 2 read
  std::vector<Box> boxes_;
  std::vector<uint32_t> points_;
  // 0 for a simple or empty glyph; a composite has one more than its deepest part.
  std::vector<uint8_t> levels_;
  int reading_ = 0;  // glyphs being read, one inside another
};

}  // namespace

void checkFontFile(const uint8_t* bytes, size_t size, const std::string& name) {
  FontChecker(bytes, size, name).run();
}

std::vector<uint8_t> readFontFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ContentError("Font file '" + path + "' cannot be opened: " + std::strerror(errno) + ".");
  struct stat st {};
  // Kind and size are asked of the open descriptor, so they belong to the very file that is read,
  // even if the path comes to name another.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw ContentError("Font file '" + path + "' is not a regular file.");
  }
  if (uint64_t(st.st_size) > kMaxFontFileBytes) {
    ::close(fd);
    throw ContentError("Font file '" + path + "' is " + std::to_string(st.st_size) + " bytes, more than " +
                       std::to_string(kMaxFontFileBytes) + ".");
  }
  std::vector<uint8_t> bytes(size_t(st.st_size));
  size_t got = 0;
  // read() may deliver less than asked, so it is repeated; a call broken off by a signal is tried
  // again, and end of file or another error ends the loop.
  while (got < bytes.size()) {
    const ssize_t r = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += size_t(r);
  }
  ::close(fd);
  // If the file shrank meanwhile, only the bytes that really arrived are kept and checked.
  bytes.resize(got);
  checkFontFile(bytes.data(), bytes.size(), path);
  return bytes;
}

}  // namespace sky
