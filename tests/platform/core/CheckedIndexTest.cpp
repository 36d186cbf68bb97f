// checkedAt: the entry, or an error that names the owner, the field, the index and the count.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/CheckedIndex.h"
#include "platform/core/Errors.h"
#include "platform/host/Host.h"

using namespace sky;

namespace {

// With three slots, 2 is the last valid index and 3 the first invalid one.
struct Shelf : Component {
  SKY_COMPONENT(Shelf)
  std::vector<int> slots = {10, 20, 30};
};

// Turns the expected error into its text for comparison. If f returns normally, the fallback text
// fails the comparison; an exception of another type passes through to the test framework.
std::string messageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const IndexOutOfRangeError& e) {
    return e.what();
  }
  return "no IndexOutOfRangeError";
}

TEST(CheckedIndexTest, ReturnsTheEntryItself) {
  HeadlessHost host;
  Shelf& shelf = host.runtime().createObject("Pantry").addComponent<Shelf>();
  // The assignment goes through the returned reference into the list itself; a returned copy would
  // leave slots[2] at 30.
  checkedAt(shelf.slots, 2, shelf, "slots") = 31;
  EXPECT_EQ(shelf.slots[2], 31);
  // A const list must be accepted too, for reading.
  const std::vector<int>& view = shelf.slots;
  EXPECT_EQ(checkedAt(view, 0, shelf, "slots"), 10);
}

TEST(CheckedIndexTest, AnIndexOutsideTheListNamesTheOwnerTheFieldAndTheCount) {
  HeadlessHost host;
  Shelf& shelf = host.runtime().createObject("Pantry").addComponent<Shelf>();
  // In an empty list even index 0 is out of range. This case also names its owner by plain text
  // instead of a component, so the message has no object name.
  std::vector<int> none;
  struct Case {
    std::function<void()> access;
    std::string message;
  } cases[] = {
      {[&] { checkedAt(shelf.slots, 3, shelf, "slots"); }, "Shelf on 'Pantry': 'slots' has no entry 3; it has 3."},
      {[&] { checkedAt(shelf.slots, -1, shelf, "slots"); }, "Shelf on 'Pantry': 'slots' has no entry -1; it has 3."},
      {[&] { checkedAt(none, 0, "Path", "segmentEnds"); }, "Path: 'segmentEnds' has no entry 0; it has 0."},
  };
  for (const Case& c : cases) EXPECT_EQ(messageOf(c.access), c.message);
}

}  // namespace
