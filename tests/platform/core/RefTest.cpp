// Ref identity: a Ref is equal to its own target only, even when a new object takes the old one's address.
#include <gtest/gtest.h>

#include <memory>
#include <new>

#include "platform/core/Ref.h"

using namespace sky;

namespace {

struct Thing : Tracked {};

TEST(RefTest, ANewObjectAtADestroyedOnesAddressIsNotItsRef) {
  alignas(Thing) unsigned char storage[sizeof(Thing)];
  Thing* first = new (storage) Thing;
  Ref<Thing> old(first);
  EXPECT_TRUE(old == first);
  EXPECT_TRUE(old == Ref<Thing>(first));
  std::destroy_at(first);
  Thing* second = new (storage) Thing;  // the allocator's reuse, made certain
  ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
  EXPECT_FALSE(old);
  EXPECT_FALSE(old == second);
  EXPECT_FALSE(old == Ref<Thing>(second));
  EXPECT_TRUE(Ref<Thing>(second) == second);
  std::destroy_at(second);
}

TEST(RefTest, EmptyRefsEqualNullOnly) {
  Thing t;
  EXPECT_TRUE(Ref<Thing>() == nullptr);
  EXPECT_TRUE(Ref<Thing>() == Ref<Thing>(nullptr));
  EXPECT_FALSE(Ref<Thing>(t) == nullptr);
  EXPECT_FALSE(Ref<Thing>() == &t);
}

}  // namespace
