// JsonTree: a parsed JSON text as one flat array of nodes, the form content files are read from.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sky::content {

enum class NodeKind : uint8_t { Null, Bool, Integer, Unsigned, Float, String, Array, Object };

/// One value; a container's children follow it, and `end` is the index past its whole subtree.
struct JsonNode {
  NodeKind kind = NodeKind::Null;
  bool boolean = false;
  bool shadowed = false;  ///< an earlier member under a repeated key: the last one wins
  uint32_t count = 0;     ///< live children of a container
  uint32_t end = 0;
  uint32_t keyOffset = 0, keyLength = 0;  ///< the member's key, for children of an object
  union {
    int64_t integer;
    uint64_t unsignedValue;
    double number;
    struct {
      uint32_t offset, length;
    } text;
  };
  JsonNode() : integer(0) {}
};

class JsonTree;

/// A value inside a tree; cheap to copy, valid while the tree lives. A default one is "absent".
class JsonRef {
 public:
  JsonRef() = default;
  JsonRef(const JsonTree* tree, uint32_t index) : tree_(tree), index_(index) {}

  bool valid() const { return tree_ != nullptr; }
  NodeKind kind() const { return node().kind; }
  bool isNull() const { return kind() == NodeKind::Null; }
  bool isBool() const { return kind() == NodeKind::Bool; }
  bool isInteger() const { return kind() == NodeKind::Integer || kind() == NodeKind::Unsigned; }
  bool isUnsigned() const { return kind() == NodeKind::Unsigned; }
  bool isNumber() const { return isInteger() || kind() == NodeKind::Float; }
  bool isString() const { return kind() == NodeKind::String; }
  bool isArray() const { return kind() == NodeKind::Array; }
  bool isObject() const { return kind() == NodeKind::Object; }

  bool boolean() const { return node().boolean; }
  /// Integer value (wraps, like a cast, for an unsigned one past int64).
  int64_t integer() const;
  uint64_t unsignedValue() const { return node().unsignedValue; }
  /// Any number as a double.
  double number() const;
  std::string_view string() const;
  /// The key of this member of an object.
  std::string_view key() const;

  /// Children of an array or object (0 for other values).
  size_t size() const { return node().count; }
  /// The member under `key`, or an absent ref.
  JsonRef find(std::string_view key) const;
  /// Whether the object has a member under `key`.
  bool has(std::string_view key) const { return find(key).valid(); }

  class Iterator {
   public:
    Iterator(const JsonTree* t, uint32_t i, uint32_t stop) : tree_(t), index_(i), stop_(stop) { skip(); }
    JsonRef operator*() const { return {tree_, index_}; }
    Iterator& operator++();
    bool operator!=(const Iterator& o) const { return index_ != o.index_; }

   private:
    void skip();
    const JsonTree* tree_;
    uint32_t index_, stop_;
  };
  /// Children in file order: elements of an array, members of an object.
  Iterator begin() const;
  Iterator end() const;

  const JsonNode& node() const;

 private:
  const JsonTree* tree_ = nullptr;
  uint32_t index_ = 0;
};

/// A whole parsed text; strings point into its own copy of the text, unescaped in place.
class JsonTree {
 public:
  /// Parses `text`; false (and an empty tree) when it is not one valid JSON value or nests deeper
  /// than the content limit; error() then says why and where.
  bool parse(std::string text);
  /// "line L, column C: why" of the last failed parse.
  const std::string& error() const { return error_; }
  bool empty() const { return nodes_.empty(); }
  JsonRef root() const { return nodes_.empty() ? JsonRef() : JsonRef(this, 0); }

  const JsonNode& at(uint32_t i) const { return nodes_[i]; }
  std::string_view slice(uint32_t offset, uint32_t length) const { return {text_.data() + offset, length}; }

 private:
  std::string text_;
  std::string error_;
  std::vector<JsonNode> nodes_;
};

inline const JsonNode& JsonRef::node() const { return tree_->at(index_); }
inline std::string_view JsonRef::string() const { return tree_->slice(node().text.offset, node().text.length); }
inline std::string_view JsonRef::key() const { return tree_->slice(node().keyOffset, node().keyLength); }
inline int64_t JsonRef::integer() const {
  const JsonNode& n = node();
  return n.kind == NodeKind::Float ? static_cast<int64_t>(n.number) : n.integer;
}
inline double JsonRef::number() const {
  const JsonNode& n = node();
  if (n.kind == NodeKind::Float) return n.number;
  if (n.kind == NodeKind::Unsigned) return static_cast<double>(n.unsignedValue);
  return static_cast<double>(n.integer);
}
inline void JsonRef::Iterator::skip() {
  while (index_ < stop_ && tree_->at(index_).shadowed) index_ = tree_->at(index_).end;
}
inline JsonRef::Iterator& JsonRef::Iterator::operator++() {
  index_ = tree_->at(index_).end;
  skip();
  return *this;
}
inline JsonRef::Iterator JsonRef::begin() const {
  const JsonNode& n = node();
  bool container = n.kind == NodeKind::Array || n.kind == NodeKind::Object;
  return {tree_, container ? index_ + 1 : n.end, n.end};
}
inline JsonRef::Iterator JsonRef::end() const { return {tree_, node().end, node().end}; }

}  // namespace sky::content
