/*
 * Reads JSON text into a flat array of nodes in document order, where a container is followed by
 * its descendants and carries the index just past them, so a reader can step over a whole value.
 * JsonTree::parse owns the text and the nodes and lends both to a Reader, which walks the text
 * once with its own stack of open containers. Strings are unescaped inside the text buffer and
 * nodes hold offsets into it, so text and nodes have to stay together. A failed parse keeps only
 * the error message.
 */
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "JsonParseInternal.h"
#include "JsonTreeInternal.h"
#include "platform/math/FloatChars.h"

namespace sky::content {

// Compares the members one after another, so the cost grows with the object. A non-object and an
// absent key both give an empty JsonRef, which callers tell from a JSON null through valid().
JsonRef JsonRef::find(std::string_view key) const {
  if (!isObject()) return {};
  for (JsonRef m : *this)
    if (m.key() == key) return m;
  return {};
}

namespace {

// An iterative reader, so deep nesting cannot exhaust the stack.
class Reader {
 public:
  // Keeps raw pointers into the text, so the string must not be resized or moved while the reader
  // is in use.
  Reader(std::string& text, std::vector<JsonNode>& nodes)
      : base_(text.data()), p_(text.data()), end_(text.data() + text.size()), nodes_(nodes) {}

  // Each turn of the outer loop reads one value; the inner loop then consumes what may follow it.
  // On failure p_ stays where reading stopped, because failure() builds its message from that
  // place.
  bool run() {
    // Offsets and node indices are 32 bits wide. Each node takes at least one byte of text, so
    // this one check bounds both.
    if (int64_t(end_ - base_) >= int64_t(std::numeric_limits<uint32_t>::max())) return false;
    // Holds indices and not pointers, since nodes_ may reallocate as it grows.
    std::vector<uint32_t> open;
    uint32_t keyOffset = 0, keyLength = 0;
    for (;;) {
      // A value.
      ws();
      if (p_ == end_) return false;
      const uint32_t index = static_cast<uint32_t>(nodes_.size());
      nodes_.emplace_back();
      if (!open.empty()) {
        ++nodes_[open.back()].count;
        if (nodes_[open.back()].kind == NodeKind::Object) {
          // The key was read before this node existed, so it waited in the two locals until now.
          nodes_[index].keyOffset = keyOffset;
          nodes_[index].keyLength = keyLength;
        }
      }
      JsonNode& n = nodes_[index];
      // Right for a leaf; close() overwrites it for containers. In [1,[2,3]] the nodes are 0 to 4:
      // the leaf 1 ends at 2, and both arrays end at 5.
      n.end = index + 1;
      const char c = *p_;
      bool opened = false;
      if (c == '{' || c == '[') {
        n.kind = c == '{' ? NodeKind::Object : NodeKind::Array;
        if (open.size() >= size_t(kMaxJsonDepth)) {
          tooDeep_ = true;  // the readers of a tree recurse into it
          return false;
        }
        ++p_;
        open.push_back(index);
        ws();
        // An empty container has to be closed here, because past this point a value or key is
        // required. That is also what makes [1,] fail: after the comma, ']' starts no value.
        if (p_ < end_ && *p_ == (c == '{' ? '}' : ']')) {
          ++p_;
          close(open);
        } else if (c == '{') {
          if (!key(keyOffset, keyLength)) return false;
          opened = true;
        } else {
          opened = true;
        }
      } else if (c == '"') {
        ++p_;
        uint32_t off, len;
        if (!string(off, len)) return false;
        JsonNode& s = nodes_[index];
        s.kind = NodeKind::String;
        s.text = {off, len};
      } else if (c == 't' || c == 'f' || c == 'n') {
        if (!literal(n)) return false;
      } else if (c == '-' || (c >= '0' && c <= '9')) {
        if (!number(n)) return false;
      } else {
        return false;
      }
      if (opened) continue;
      // After a value: a separator, or the close of one or more containers.
      for (;;) {
        ws();
        // Only whitespace may follow the root value.
        if (open.empty()) return p_ == end_;
        if (p_ == end_) return false;
        const bool object = nodes_[open.back()].kind == NodeKind::Object;
        if (*p_ == ',') {
          ++p_;
          if (object) {
            ws();
            if (!key(keyOffset, keyLength)) return false;
          }
          break;
        }
        if (*p_ != (object ? '}' : ']')) return false;
        ++p_;
        // No break here: the closed container is itself a finished value of its parent, so the
        // loop looks for the next separator or bracket, as with the two brackets ending [[1]].
        close(open);
      }
    }
  }

 private:
  void ws() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  void close(std::vector<uint32_t>& open) {
    const uint32_t i = open.back();
    open.pop_back();
    // Everything appended since the container was opened lies inside it. The end must be set
    // before shadowRepeats, which walks up to it.
    nodes_[i].end = static_cast<uint32_t>(nodes_.size());
    if (nodes_[i].kind == NodeKind::Object && nodes_[i].count > 1) shadowRepeats(i);
  }

  std::string_view keyOf(const JsonNode& n) const { return {base_ + n.keyOffset, n.keyLength}; }

  // A repeated key keeps its last value, as a map would.
  void shadowRepeats(uint32_t object) {
    JsonNode& o = nodes_[object];
    std::vector<uint32_t> members;
    members.reserve(o.count);
    // Jumping from end to end visits the direct members only and skips what is nested in them.
    for (uint32_t i = object + 1; i < o.end; i = nodes_[i].end) members.push_back(i);
    auto shadow = [&](uint32_t earlier) {
      // The node stays in the array, since removing it would shift the indices stored in other
      // nodes; it is only flagged and taken out of the count.
      nodes_[earlier].shadowed = true;
      --nodes_[object].count;
    };
    if (members.size() <= 32) {
      // For small objects comparing pairs needs no hash set, and 32 members take at most 496
      // comparisons. In {"a":1,"b":2,"a":3} the first "a" is shadowed and the count drops to 2.
      for (size_t a = 0; a < members.size(); ++a)
        for (size_t b = a + 1; b < members.size(); ++b)
          if (keyOf(nodes_[members[a]]) == keyOf(nodes_[members[b]])) {
            shadow(members[a]);
            break;
          }
      return;
    }
    std::unordered_set<std::string_view> seen;
    // Going backwards puts the last occurrence into the set first, so the earlier ones are those
    // that fail to insert.
    for (size_t k = members.size(); k-- > 0;)
      if (!seen.insert(keyOf(nodes_[members[k]])).second) shadow(members[k]);
  }

  bool key(uint32_t& off, uint32_t& len) {
    if (p_ == end_ || *p_ != '"') return false;
    ++p_;
    if (!string(off, len)) return false;
    ws();
    if (p_ == end_ || *p_ != ':') return false;
    ++p_;
    return true;
  }

  static int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Moves p_ only when all four digits are good. The digits 00e9 give 233.
  bool hex4(uint32_t& v) {
    if (end_ - p_ < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) {
      int h = hex(p_[i]);
      if (h < 0) return false;
      v = v * 16 + uint32_t(h);
    }
    p_ += 4;
    return true;
  }

  // Checks one UTF-8 sequence starting at p_ (a byte >= 0x80) and copies it to w.
  bool utf8(char*& w) {
    const auto* s = reinterpret_cast<const unsigned char*>(p_);
    const auto* e = reinterpret_cast<const unsigned char*>(end_);
    int n;
    // The second byte has a narrower range after some lead bytes: this refuses overlong forms (E0,
    // F0), surrogates (ED) and code points above 10FFFF (F4).
    uint32_t lo = 0x80, hi = 0xBF;
    if (s[0] >= 0xC2 && s[0] <= 0xDF) n = 1;
    else if (s[0] >= 0xE0 && s[0] <= 0xEF) {
      n = 2;
      if (s[0] == 0xE0) lo = 0xA0;
      if (s[0] == 0xED) hi = 0x9F;
    } else if (s[0] >= 0xF0 && s[0] <= 0xF4) {
      n = 3;
      if (s[0] == 0xF0) lo = 0x90;
      if (s[0] == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (e - s <= n) return false;
    if (s[1] < lo || s[1] > hi) return false;
    for (int i = 2; i <= n; ++i)
      if (s[i] < 0x80 || s[i] > 0xBF) return false;
    // Source and target may overlap, but w is never ahead of p_, so copying forward byte by byte
    // is correct.
    for (int i = 0; i <= n; ++i) *w++ = p_[i];
    p_ += n + 1;
    return true;
  }

  static void put(char*& w, uint32_t cp) {
    if (cp < 0x80) {
      *w++ = char(cp);
    } else if (cp < 0x800) {
      *w++ = char(0xC0 | (cp >> 6));
      *w++ = char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      *w++ = char(0xE0 | (cp >> 12));
      *w++ = char(0x80 | ((cp >> 6) & 0x3F));
      *w++ = char(0x80 | (cp & 0x3F));
    } else {
      *w++ = char(0xF0 | (cp >> 18));
      *w++ = char(0x80 | ((cp >> 12) & 0x3F));
      *w++ = char(0x80 | ((cp >> 6) & 0x3F));
      *w++ = char(0x80 | (cp & 0x3F));
    }
  }

  // The body of a string after its opening quote, unescaped in place (never longer than the source).
  bool string(uint32_t& off, uint32_t& len) {
    char* const start = p_;
    char* w = p_;
    while (p_ < end_) {
      const char c = *p_;
      if (c == '"') {
        off = static_cast<uint32_t>(start - base_);
        // After an escape the result is shorter than its source, and stale bytes remain between w
        // and the closing quote. The length is therefore taken from w, not from p_.
        len = static_cast<uint32_t>(w - start);
        ++p_;
        return true;
      }
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (static_cast<unsigned char>(c) >= 0x80) {
        if (!utf8(w)) return false;
        continue;
      }
      if (c != '\\') {
        *w++ = c;
        ++p_;
        continue;
      }
      if (++p_ == end_) return false;
      const char e = *p_++;
      switch (e) {
        case '"': *w++ = '"'; break;
        case '\\': *w++ = '\\'; break;
        case '/': *w++ = '/'; break;
        case 'b': *w++ = '\b'; break;
        case 'f': *w++ = '\f'; break;
        case 'n': *w++ = '\n'; break;
        case 'r': *w++ = '\r'; break;
        case 't': *w++ = '\t'; break;
        case 'u': {
          uint32_t cp;
          if (!hex4(cp)) return false;
          // A low surrogate is valid only as the second half of a pair.
          if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            uint32_t low;
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
            p_ += 2;
            if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          put(w, cp);
          break;
        }
        default: return false;
      }
    }
    return false;
  }

  // Matches only the word itself. With "true1" it succeeds, and run() then refuses the '1' as it
  // is no separator.
  bool literal(JsonNode& n) {
    auto word = [&](std::string_view w) {
      if (size_t(end_ - p_) < w.size() || std::string_view(p_, w.size()) != w) return false;
      p_ += w.size();
      return true;
    };
    if (word("true")) n.kind = NodeKind::Bool, n.boolean = true;
    else if (word("false")) n.kind = NodeKind::Bool, n.boolean = false;
    else if (word("null")) n.kind = NodeKind::Null;
    else return false;
    return true;
  }

  // Checks the JSON number grammar by hand, then picks the storage: Unsigned for non-negative
  // integers, Integer for negative ones, Float for the rest.
  bool number(JsonNode& n) {
    const char* s = p_;
    const char* q = p_;
    auto digit = [&] { return q < end_ && *q >= '0' && *q <= '9'; };
    const bool negative = *q == '-';
    if (negative) ++q;
    if (!digit()) return false;
    // A leading zero stands alone, so 012 ends after the 0 and run() stops at the 1.
    if (*q == '0') ++q;
    else
      while (digit()) ++q;
    bool integral = true;
    if (q < end_ && *q == '.') {
      integral = false;
      ++q;
      if (!digit()) return false;
      while (digit()) ++q;
    }
    if (q < end_ && (*q == 'e' || *q == 'E')) {
      integral = false;
      ++q;
      if (q < end_ && (*q == '+' || *q == '-')) ++q;
      if (!digit()) return false;
      while (digit()) ++q;
    }
    p_ = const_cast<char*>(q);
    if (integral) {
      if (negative) {
        int64_t v;
        if (std::from_chars(s, q, v).ec == std::errc()) {
          n.kind = NodeKind::Integer;
          n.integer = v;
          return true;
        }
      } else {
        uint64_t v;
        // 18446744073709551615 still fits; one more overflows and falls through to the double
        // below.
        if (std::from_chars(s, q, v).ec == std::errc()) {
          n.kind = NodeKind::Unsigned;
          n.unsignedValue = v;
          return true;
        }
      }
    }
    // Fractions, exponents and integers too large for 64 bits.
    double d = 0;
    auto r = decimalToDouble(s, q, d);
    if (r.ec == std::errc::result_out_of_range) {
      // Only a huge exponent lands here: too small gives zero, too large infinity.
      const char* e = s;
      while (e < q && *e != 'e' && *e != 'E') ++e;
      const bool tiny = e + 1 < q && e[1] == '-';
      d = tiny ? 0.0 : std::numeric_limits<double>::infinity();
      if (negative) d = -d;
    } else if (r.ec != std::errc()) {
      return false;
    }
    n.kind = NodeKind::Float;
    n.number = d;
    return true;
  }

  /// Why run() failed, with the place.
 public:
  std::string failure() const {
    const std::string_view text(base_, size_t(end_ - base_));
    const std::string at = positionIn(text, size_t(p_ - base_));
    // Tested first, because the character at p_ is then a perfectly valid bracket and would make a
    // misleading message.
    if (tooDeep_) return at + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    if (p_ >= end_) return at + ": the text ends early";
    const unsigned char c = static_cast<unsigned char>(*p_);
    // Bytes outside printable ASCII are given as numbers, since one alone may be just a part of a
    // UTF-8 sequence.
    if (c < 0x20 || c >= 0x7F) return at + ": unexpected byte " + std::to_string(c);
    return at + ": unexpected '" + std::string(1, char(c)) + "'";
  }

 private:
  bool tooDeep_ = false;
  char* base_;
  char* p_;
  char* end_;
  std::vector<JsonNode>& nodes_;
};

}  // namespace

bool JsonTree::parse(std::string text) {
  // The text must reach its final place before the Reader below takes pointers into it.
  text_ = std::move(text);
  // Editors write a byte-order mark at the start of UTF-8 files: it is no part of the JSON.
  if (text_.rfind("\xEF\xBB\xBF", 0) == 0) text_.erase(0, 3);
  nodes_.clear();
  // A guess of one node per eight bytes, to save reallocations; the shrink at the end gives back
  // the excess when over half is unused.
  nodes_.reserve(text_.size() / 8 + 4);
  Reader r(text_, nodes_);
  error_.clear();
  // run() would refuse this length too, but without a message that names the reason.
  if (text_.size() >= size_t(std::numeric_limits<uint32_t>::max())) {
    error_ = "the text is too long";
    nodes_.clear();
    text_.clear();
    return false;
  }
  if (!r.run()) {
    error_ = r.failure();
    nodes_.clear();
    text_.clear();
    return false;
  }
  if (nodes_.capacity() > 2 * nodes_.size()) nodes_.shrink_to_fit();
  return true;
}

}  // namespace sky::content
