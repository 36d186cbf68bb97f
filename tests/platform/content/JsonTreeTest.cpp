// The content reader's JSON tree must accept exactly what a conforming parser accepts and read the same values.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "JsonParseInternal.h"
#include "JsonTreeInternal.h"

namespace sky::content {
namespace {

// Copies a tree into an nlohmann value, depth first, so the two parsers' results can be compared
// with ==. That comparison treats numbers of different kinds as equal when their values match, so
// it does not pin down the NodeKind; the test of number ranges below does.
nlohmann::json toJson(JsonRef r) {
  switch (r.kind()) {
    case NodeKind::Null: return nullptr;
    case NodeKind::Bool: return r.boolean();
    case NodeKind::Integer: return r.integer();
    case NodeKind::Unsigned: return r.unsignedValue();
    case NodeKind::Float: return r.number();
    case NodeKind::String: return std::string(r.string());
    case NodeKind::Array: {
      nlohmann::json a = nlohmann::json::array();
      for (JsonRef e : r) a.push_back(toJson(e));
      return a;
    }
    case NodeKind::Object: {
      nlohmann::json o = nlohmann::json::object();
      for (JsonRef m : r) o[std::string(m.key())] = toJson(m);
      return o;
    }
  }
  // Reached only if kind() returns something outside the enumerators, since each case above
  // returns.
  return nullptr;
}

TEST(JsonTree, AcceptsAndReadsExactlyWhatAConformingParserDoes) {
  const std::vector<std::string> texts = {
      // accepted
      R"({"a": 1, "b": [true, false, null], "c": "x\u00e9\n\"\\\/", "d": -0.5e3, "e": {}})",
      "[]", "{}", " \t\r\n[1]\n", "0", "-0", "1E+2", "2.5e-3",
      R"("\ud83d\ude00")", "\"\xc3\xbc\xe2\x82\xac\xf0\x9f\x98\x80\"",
      "123456789012345678901234567890", "-9223372036854775808", "18446744073709551615", "-9223372036854775809",
      R"({"a": 1, "a": 2, "b": 3})", R"({"k": [1, {"k": 2, "k": [3]}], "k": 4})",
      // refused
      "", " ", "{", "}", "[1,]", R"({"a": 1,})", "01", "1.", ".5", "-", "1e", "+1", "\"abc", R"("\x")",
      R"("\u12")", R"("\ud800")", R"("\udc00")", R"("\ud800\u0041")", "\"a\tb\"", "\"\xff\"", "\"\xc0\xaf\"",
      "\"\xed\xa0\x80\"", "\"\xe2\x82\"", "tru", "nul", "[1 2]", R"({"a" 1})", "{1: 2}", "1 2", "[1]]", "[",
      "nan", "[-]", "{\"a\":}",
  };
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    JsonTree tree;
    const bool ok = tree.parse(t);
    // The expected verdict comes from nlohmann, not from the two groups in the table, so those
    // groups only guide the reader.
    ASSERT_EQ(ok, nlohmann::json::accept(t));
    if (ok) {
      EXPECT_EQ(toJson(tree.root()), nlohmann::json::parse(t));
    } else {
      // A refused text must not leave a partly built tree behind.
      EXPECT_TRUE(tree.empty());
    }
  }
}

TEST(JsonTree, NestingUpToTheContentLimitIsReadAndDeeperIsRefusedWithItsPlace) {
  const int limit = content::kMaxJsonDepth;
  // The brackets make exactly `limit` nested arrays, the innermost one empty.
  std::string t = std::string(limit, '[') + std::string(limit, ']');
  JsonTree tree;
  ASSERT_TRUE(tree.parse(t)) << tree.error();
  JsonRef r = tree.root();
  // Starts at 1 because r is already the outermost array: limit - 1 descents end at the innermost,
  // which the check after the loop expects to be empty.
  for (int i = 1; i < limit; ++i) {
    ASSERT_EQ(r.size(), 1u);
    r = *r.begin();
  }
  EXPECT_EQ(r.size(), 0u);
  // Readers of a tree recurse into it: one level more, or 300,000, is an error that says where.
  for (int depth : {limit + 1, 300000}) {
    EXPECT_FALSE(tree.parse("{\"a\":\n" + std::string(depth, '[') + std::string(depth, ']') + "}"));
    EXPECT_EQ(tree.error(), "line 2, column " + std::to_string(limit) + ": nested deeper than " +
                                std::to_string(limit) + " levels");
  }
  EXPECT_FALSE(tree.parse(std::string(300000, '[')));
}

TEST(JsonTree, ASyntaxErrorSaysWhereAndWhat) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Lines and columns count from 1. In the first case the second line has two spaces, "b" in
  // columns 3 to 5 and a space, which puts the 2 in column 7. A text that ends early is reported
  // one column past its last character, and a control byte by its number.
  for (const Case& c : {Case{"{\"a\": 1,\n  \"b\" 2}", "line 2, column 7: unexpected '2'"},
                        Case{"[1, 2", "line 1, column 6: the text ends early"},
                        Case{"\"ok\"\n\n  x", "line 3, column 3: unexpected 'x'"},
                        Case{"[\"\x01\"]", "line 1, column 3: unexpected byte 1"}}) {
    JsonTree tree;
    EXPECT_FALSE(tree.parse(c.text));
    EXPECT_EQ(tree.error(), c.error) << c.text;
  }
}

TEST(JsonTree, ARepeatedKeyKeepsItsLastValueAndTheOthersTheirOrder) {
  // Past 32 members the repeats are found another way; both must agree.
  for (int members : {3, 40}) {
    std::string t = "{";
    for (int i = 0; i < members; ++i) t += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    // With 3 members the text holds k0, k1, k2, k1. The repeat takes the later place as well as
    // the later value, so the keys read k0, k2, k1.
    t += "\"k1\": \"last\"}";
    JsonTree tree;
    ASSERT_TRUE(tree.parse(t));
    JsonRef root = tree.root();
    EXPECT_EQ(root.size(), static_cast<size_t>(members));
    EXPECT_EQ(root.find("k1").string(), "last");
    std::vector<std::string> keys;
    for (JsonRef m : root) keys.emplace_back(m.key());
    EXPECT_EQ(keys.front(), "k0");
    EXPECT_EQ(keys.back(), "k1");
    EXPECT_EQ(keys.size(), static_cast<size_t>(members));
  }
}

TEST(JsonTree, NumbersBeyondTheirRangesBecomeFloats) {
  JsonTree tree;
  // The first two lie one past the unsigned and signed 64-bit limits; the exponents overflow to
  // infinity or underflow to zero. nlohmann refuses 1e400 as out of range, so these infinities
  // cannot be checked by comparison with it in the first test.
  ASSERT_TRUE(tree.parse("[18446744073709551616, -9223372036854775809, 1e400, -1e400, 1e-400]"));
  std::vector<JsonRef> v;
  for (JsonRef r : tree.root()) v.push_back(r);
  for (JsonRef r : v) EXPECT_EQ(r.kind(), NodeKind::Float);
  EXPECT_DOUBLE_EQ(v[0].number(), 18446744073709551616.0);
  EXPECT_TRUE(std::isinf(v[2].number()) && v[2].number() > 0);
  EXPECT_TRUE(std::isinf(v[3].number()) && v[3].number() < 0);
  EXPECT_EQ(v[4].number(), 0.0);
}

}  // namespace
}  // namespace sky::content
