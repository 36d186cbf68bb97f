/*
 * Saves edits into an existing JSON text while keeping its layout, and replaces files on disk in
 * one step. SpanParser records where each value of the original starts and ends; Patcher then
 * walks those spans alongside two JSON states, before and after. Where the two agree it copies the
 * original bytes, and where they differ it goes deeper or writes new text in the surrounding
 * style. Array elements are paired with the before state by index, so before must describe the
 * same file as the original text. writeFileAtomically is independent of the patching and takes any
 * text.
 */
#include "platform/content/SceneText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <unordered_map>
#include <vector>

#include "JsonValueInternal.h"
#include "platform/core/Errors.h"

namespace sky {

using content::Json;

namespace {

// The original text as spans: every value knows where it starts and ends, so untouched parts are copied.
struct Span;
// The key is stored decoded, while keyBegin points at its opening quote in the text, so the key
// can be copied back exactly as it was spelled.
struct Member {
  std::string key;
  size_t keyBegin = 0;
  std::unique_ptr<Span> value;
};
// Offsets are half-open: in "[1, 22]" the array is 0 to 7 and its elements are 1 to 2 and 4 to 6.
// What lies between childEnd(0) = 2 and childBegin(1) = 4 is the gap ", " that join copies.
// Scalars have neither members nor elements.
struct Span {
  enum Kind { Scalar, Array, Object } kind = Scalar;
  size_t begin = 0, end = 0;
  std::vector<Member> members;
  std::vector<std::unique_ptr<Span>> elements;
  size_t childCount() const { return kind == Object ? members.size() : elements.size(); }
  size_t childBegin(size_t i) const { return kind == Object ? members[i].keyBegin : elements[i]->begin; }
  size_t childEnd(size_t i) const { return kind == Object ? members[i].value->end : elements[i]->end; }
};

// Finds the extent of values rather than their meaning: a scalar is whatever runs up to the next
// delimiter, without a check that it is a valid number or word.
class SpanParser {
 public:
  explicit SpanParser(const std::string& t) : t_(t) {}
  std::unique_ptr<Span> document() {
    auto s = value();
    ws();
    // Only whitespace may follow the root value.
    if (p_ != t_.size()) fail();
    return s;
  }

 private:
  [[noreturn]] void fail() { throw ContentError("not valid JSON near byte " + std::to_string(p_)); }
  void ws() {
    while (p_ < t_.size() && (t_[p_] == ' ' || t_[p_] == '\n' || t_[p_] == '\r' || t_[p_] == '\t')) ++p_;
  }
  // Expects p_ on the opening quote and leaves it just past the closing one.
  void string() {
    if (t_[p_] != '"') fail();
    for (++p_; p_ < t_.size(); ++p_) {
      // Skips the escaped character, so an escaped quote does not end the string.
      if (t_[p_] == '\\') ++p_;
      else if (t_[p_] == '"') {
        ++p_;
        return;
      }
    }
    fail();
  }
  std::unique_ptr<Span> value() {
    ws();
    if (p_ >= t_.size()) fail();
    auto s = std::make_unique<Span>();
    s->begin = p_;
    const char c = t_[p_];
    if (c == '{' || c == '[') {
      s->kind = c == '{' ? Span::Object : Span::Array;
      const char close = c == '{' ? '}' : ']';
      ++p_;
      ws();
      if (p_ < t_.size() && t_[p_] == close) {
        ++p_;
      } else {
        for (;;) {
          ws();
          if (s->kind == Span::Object) {
            Member m;
            m.keyBegin = p_;
            string();
            // Decoded by the JSON library so that a key spelled with escapes equals the same key
            // in before and after. It may throw a Json exception, which patchSceneText converts.
            m.key = Json::parse(t_.substr(m.keyBegin, p_ - m.keyBegin)).get<std::string>();
            ws();
            if (p_ >= t_.size() || t_[p_] != ':') fail();
            ++p_;
            m.value = value();
            s->members.push_back(std::move(m));
          } else {
            s->elements.push_back(value());
          }
          ws();
          if (p_ >= t_.size()) fail();
          if (t_[p_] == ',') {
            ++p_;
            continue;
          }
          if (t_[p_] != close) fail();
          ++p_;
          break;
        }
      }
    } else if (c == '"') {
      string();
    } else {
      while (p_ < t_.size() && !std::strchr(" \n\r\t,]}", t_[p_])) ++p_;
      // Catches a value that is missing altogether, such as the one after the comma in "[1,]".
      if (p_ == s->begin) fail();
    }
    s->end = p_;
    return s;
  }
  const std::string& t_;
  size_t p_ = 0;
};

// Keeps a reference to the original text, to which all spans refer. Each method returns
// replacement text for one span and leaves the original alone.
class Patcher {
 public:
  Patcher(const std::string& text, const Span& root) : t_(text) {
    // The indentation step of the file, from its first indented line; none: the file is on one line.
    const size_t nl = text.find('\n');
    if (nl != std::string::npos) {
      size_t e = nl + 1;
      while (e < text.size() && (text[e] == ' ' || text[e] == '\t')) ++e;
      unit_ = text.substr(nl + 1, e - nl - 1);
      if (unit_.empty()) unit_ = "  ";
      compact_ = false;
    }
    (void)root;
  }

  // The recursion that keeps edits local: equal states copy the span, two objects or two arrays
  // are compared child by child, and any other change, including a change of kind, rewrites the
  // value.
  std::string emit(const Span& t, const Json& before, const Json& after) {
    if (before == after) return slice(t.begin, t.end);
    if (t.kind == Span::Object && after.is_object() && before.is_object()) return object(t, before, after);
    if (t.kind == Span::Array && after.is_array() && before.is_array()) return array(t, before, after);
    return dump(after, lineIndent(t.begin));
  }

 private:
  std::string slice(size_t a, size_t b) const { return t_.substr(a, b - a); }

  // Looks at the line holding the offset, not at the offset's own column, so a value after a key
  // gets the indentation of that key's line.
  std::string lineIndent(size_t at) const {
    size_t start = t_.rfind('\n', at == 0 ? 0 : at - 1);
    start = start == std::string::npos ? 0 : start + 1;
    size_t e = start;
    while (e < t_.size() && (t_[e] == ' ' || t_[e] == '\t')) ++e;
    return t_.substr(start, e - start);
  }

  /// A value as text for a place whose line is indented by `indent`.
  std::string dump(const Json& v, const std::string& indent) const {
    if (compact_) return v.dump();
    // unit_ supplies both width and character: one tab gives an indent of 1 with '\t'. Line breaks
    // inside strings are escaped in JSON, so each newline found below is layout and can take the
    // extra indentation.
    std::string s = v.dump(static_cast<int>(unit_.size()), unit_.empty() ? ' ' : unit_[0]);
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
      out += c;
      if (c == '\n') out += indent;
    }
    return out;
  }

  // The text around children: after the opening bracket, between two children, before the closing
  // bracket, and between key and value.
  struct Style {
    std::string lead, sep, trail, colon = ": ", childIndent;
  };
  // Copied from the container's own first gap where it has children. An empty container has
  // nothing to copy and uses the file's indentation step. For {"a": 1} lead and trail are empty,
  // the separator becomes ", " and the colon is ": ".
  Style style(const Span& t) const {
    Style s;
    const size_t n = t.childCount();
    if (n == 0) {
      const std::string base = lineIndent(t.begin);
      if (compact_) {
        s.sep = ", ";
      } else {
        s.childIndent = base + unit_;
        s.lead = "\n" + s.childIndent;
        s.sep = "," + s.lead;
        s.trail = "\n" + base;
      }
      return s;
    }
    s.lead = slice(t.begin + 1, t.childBegin(0));
    s.trail = slice(t.childEnd(n - 1), t.end - 1);
    const size_t nl = s.lead.rfind('\n');
    s.childIndent = nl == std::string::npos ? lineIndent(t.childBegin(0)) : s.lead.substr(nl + 1);
    // One child shows no separator, so a comma is joined to the lead if that breaks the line, or
    // to a space if it does not.
    s.sep = n >= 2 ? slice(t.childEnd(0), t.childBegin(1)) : "," + (nl == std::string::npos ? std::string(" ") : s.lead);
    if (t.kind == Span::Object) {
      const Member& m = t.members[0];
      // The text between the key's closing quote and the value.
      size_t q = m.keyBegin + 1;
      while (q < t_.size() && t_[q] != '"') q += t_[q] == '\\' ? 2 : 1;
      s.colon = slice(q + 1, m.value->begin);
    }
    return s;
  }

  /// Joins children: with the original gaps when `keepGaps`, else with the container's uniform style.
  std::string join(const Span& t, const std::vector<std::string>& parts, bool keepGaps, char open, char close) {
    // The gaps belong to the original children by index, so parts must match them in number and
    // order, and there must be at least one. Callers pass false as soon as something was added,
    // removed or moved.
    if (keepGaps) {
      std::string out = slice(t.begin, t.childBegin(0));
      for (size_t i = 0; i < parts.size(); ++i) {
        out += parts[i];
        out += i + 1 < parts.size() ? slice(t.childEnd(i), t.childBegin(i + 1)) : slice(t.childEnd(i), t.end);
      }
      return out;
    }
    if (parts.empty()) return std::string{open, close};
    const Style s = style(t);
    std::string out(1, open);
    out += s.lead;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? s.sep : "") + parts[i];
    return out + s.trail + close;
  }

  // Members keep the order of the file, and one whose key is gone from after is dropped. New keys
  // go to the end. Key and colon are copied even when the value changes.
  std::string object(const Span& t, const Json& before, const Json& after) {
    const Style s = style(t);
    std::vector<std::string> parts;
    bool same = true;
    for (const Member& m : t.members) {
      auto a = after.find(m.key);
      if (a == after.end()) {
        same = false;
        continue;
      }
      auto b = before.find(m.key);
      // A key the file has but the baseline lacks cannot come from the writer; compare with the file itself.
      const Json own = b == before.end() ? Json::parse(slice(m.value->begin, m.value->end)) : Json();
      parts.push_back(slice(m.keyBegin, m.value->begin) + emit(*m.value, b == before.end() ? own : *b, *a));
    }
    for (auto it = after.begin(); it != after.end(); ++it) {
      const bool inFile = std::any_of(t.members.begin(), t.members.end(), [&](const Member& m) { return m.key == it.key(); });
      // Keys of the file were handled in the first loop.
      if (inFile) continue;
      // The file left out a value the writer spells out (a default): it stays out while it is unchanged.
      if (auto b = before.find(it.key()); b != before.end() && *b == it.value()) continue;
      parts.push_back(Json(it.key()).dump() + s.colon + dump(it.value(), s.childIndent));
      same = false;
    }
    return join(t, parts, same && !parts.empty(), '{', '}');
  }

  // False for an empty list, which is why callers test before for emptiness separately: a list
  // that was empty may still gain its first object.
  static bool allHave(const Json& list, const char* key) {
    if (list.empty()) return false;
    for (const Json& e : list)
      if (!e.is_object() || !e.contains(key) || !e[key].is_string()) return false;
    return true;
  }

  // Picks how old and new elements are matched: by id, by type, or by position when the length is
  // unchanged. Position suits vectors: with [1, 2, 3] becoming [1, 5, 3], only the 2 is replaced
  // and the spacing stays. If none fits, the array is written anew. The size comparison with the
  // file guards the pairing by index.
  std::string array(const Span& t, const Json& before, const Json& after) {
    const bool filesObjects =
        std::all_of(t.elements.begin(), t.elements.end(), [](const auto& e) { return e->kind == Span::Object; });
    if (filesObjects && before.size() == t.elements.size() && allHave(after, "id") &&
        (before.empty() || allHave(before, "id")))
      return byId(t, before, after);
    if (filesObjects && before.size() == t.elements.size() && allHave(after, "type") &&
        (before.empty() || allHave(before, "type")))
      return byType(t, before, after);
    if (before.size() == t.elements.size() && after.size() == before.size()) {
      std::vector<std::string> parts;
      for (size_t i = 0; i < after.size(); ++i) parts.push_back(emit(*t.elements[i], before[i], after[i]));
      return join(t, parts, !parts.empty(), '[', ']');
    }
    return dump(after, lineIndent(t.begin));
  }

  // Objects of a scene: matched by id, kept where they stood; new ones follow the object before them.
  std::string byId(const Span& t, const Json& before, const Json& after) {
    std::unordered_map<std::string, size_t> inAfter, inFile;
    for (size_t i = 0; i < after.size(); ++i) inAfter.emplace(after[i]["id"].get<std::string>(), i);
    for (size_t i = 0; i < before.size(); ++i) inFile.emplace(before[i]["id"].get<std::string>(), i);
    std::vector<std::string> order;
    for (size_t i = 0; i < before.size(); ++i) {
      const std::string id = before[i]["id"].get<std::string>();
      if (inAfter.count(id)) order.push_back(id);
    }
    // Looks back through after for the nearest object already placed and goes right behind it, or
    // to the front if there is none. With a, b, c in the file and a, x, b wanted, order starts as
    // a, b and x goes in after a.
    for (size_t i = 0; i < after.size(); ++i) {
      const std::string id = after[i]["id"].get<std::string>();
      if (inFile.count(id)) continue;
      auto at = order.begin();
      for (size_t k = i; k-- > 0;) {
        auto f = std::find(order.begin(), order.end(), after[k]["id"].get<std::string>());
        if (f != order.end()) {
          at = f + 1;
          break;
        }
      }
      order.insert(at, id);
    }
    // Siblings load in file order: where the edits changed their order, their slots take the new order.
    auto parentOf = [&](const std::string& id) {
      const Json& o = after[inAfter.at(id)];
      return o.contains("parent") && o["parent"].is_string() ? o["parent"].get<std::string>() : std::string();
    };
    // Groups positions by the parent each object has after the edit. With unique ids, slots and
    // wanted list the same objects, so both hold equally many entries for each parent.
    std::map<std::string, std::vector<size_t>> slots;
    for (size_t k = 0; k < order.size(); ++k) slots[parentOf(order[k])].push_back(k);
    std::map<std::string, std::vector<std::string>> wanted;
    for (size_t i = 0; i < after.size(); ++i) wanted[parentOf(after[i]["id"].get<std::string>())].push_back(after[i]["id"]);
    // If a, b, c becomes b, a, c with c a child of a, the top-level positions 0 and 1 take b and
    // a, while c stays at 2. Objects of other parents do not move.
    std::vector<std::string> fixed = order;
    for (auto& [parent, ks] : slots)
      for (size_t j = 0; j < ks.size(); ++j) fixed[ks[j]] = wanted[parent][j];

    std::vector<std::string> parts;
    bool sameOrder = fixed.size() == before.size();
    for (size_t k = 0; k < fixed.size(); ++k) {
      const std::string& id = fixed[k];
      const Json& a = after[inAfter.at(id)];
      if (auto f = inFile.find(id); f != inFile.end()) {
        parts.push_back(emit(*t.elements[f->second], before[f->second], a));
        // A moved object still reuses its own text, but the gaps around it no longer fit, so join
        // falls back to uniform style.
        if (f->second != k) sameOrder = false;
      } else {
        parts.push_back(dump(a, style(t).childIndent));
        sameOrder = false;
      }
    }
    return join(t, parts, sameOrder && !parts.empty(), '[', ']');
  }

  // Components of an object: the longest run of matching types is kept, the rest removed or added.
  std::string byType(const Span& t, const Json& before, const Json& after) {
    const size_t n = before.size(), m = after.size();
    // l[i][j] is the longest run of types, in order but not necessarily adjacent, shared by before
    // from i on and after from j on. It is filled from the end because each cell needs its later
    // neighbours.
    std::vector<std::vector<int>> l(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
      for (size_t j = m; j-- > 0;)
        l[i][j] = before[i]["type"] == after[j]["type"] ? l[i + 1][j + 1] + 1 : std::max(l[i + 1][j], l[i][j + 1]);
    std::vector<std::string> parts;
    bool same = n == m;
    size_t i = 0, j = 0;
    while (j < m) {
      if (i < n && before[i]["type"] == after[j]["type"] && l[i][j] == l[i + 1][j + 1] + 1) {
        parts.push_back(emit(*t.elements[i], before[i], after[j]));
        ++i, ++j;
      } else if (i < n && l[i + 1][j] >= l[i][j + 1]) {
        ++i, same = false;
      } else {
        parts.push_back(dump(after[j], style(t).childIndent));
        ++j, same = false;
      }
    }
    // Old components left when after runs out are removed ones, so the original gaps can't be
    // reused.
    if (i < n) same = false;
    return join(t, parts, same && !parts.empty(), '[', ']');
  }

  const std::string& t_;
  std::string unit_;
  bool compact_ = true;
};

}  // namespace

// Here before and after are JSON texts of the state at load and the state to save. If they are
// equal, the original comes back byte for byte without being parsed. Otherwise the text outside
// the root value, such as a final newline, is still kept.
std::string patchSceneText(const std::string& original, const std::string& before, const std::string& after) {
  if (before == after) return original;
  std::unique_ptr<Span> root;
  try {
    root = SpanParser(original).document();
  } catch (const Json::exception& e) {
    throw ContentError(std::string("not valid JSON: ") + e.what());
  }
  const Json b = Json::parse(before), a = Json::parse(after);
  Patcher p(original, *root);
  return original.substr(0, root->begin) + p.emit(*root, b, a) + original.substr(root->end);
}

namespace {
// Reads errno, so it has to be called before cleanup calls can overwrite it.
std::string failure(const std::string& path, const char* what) {
  return "Cannot save '" + path + "': " + what + " (" + std::strerror(errno) + "); the old file is unchanged.";
}
}  // namespace

// The temporary file sits beside the target, so the rename stays within one directory. Up to the
// rename the old file is untouched; after a failure the temporary file is removed. O_TRUNC clears
// one left by an interrupted save.
void writeFileAtomically(const std::string& path, const std::string& text) {
  const std::string temp = path + ".saving";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw ContentError(failure(path, "cannot create the temporary file"));
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t w = ::write(fd, text.data() + done, text.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      // A write that returns 0 sets no errno, so one is supplied for the message.
      if (w == 0) errno = ENOSPC;
      const std::string message = failure(path, "writing failed");
      ::close(fd);
      ::unlink(temp.c_str());
      throw ContentError(message);
    }
    // write may accept only part of the data; the loop goes on from there.
    done += static_cast<size_t>(w);
  }
  // Must precede the rename, so that the final name is not given to data still waiting to be
  // written.
  const bool synced = ::fsync(fd) == 0;
  // The descriptor is closed exactly once: here if the sync succeeded, in the branch if it failed
  // and the condition stopped short. A failing close counts as a failed save.
  if (!synced || ::close(fd) != 0) {
    if (!synced) ::close(fd);
    const std::string message = failure(path, "the data did not reach the disk");
    ::unlink(temp.c_str());
    throw ContentError(message);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const std::string message = failure(path, "cannot replace the file");
    ::unlink(temp.c_str());
    throw ContentError(message);
  }
}

}  // namespace sky
