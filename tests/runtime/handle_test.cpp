// Handles: the release runs exactly once, at the last reference, wherever copies went.
#include "kestrel/handle.hpp"

#include <gtest/gtest.h>

#include <new>

#include "failing_allocation.hpp"
#include "kestrel/value.hpp"

namespace kestrel {
namespace {

// A foreign object that counts its releases.
struct Resource {
  int releases = 0;
};

void ReleaseResource(void* object) { ++static_cast<Resource*>(object)->releases; }

constexpr HandleKind kResource("resource");

Handle HandleOf(Resource& r) { return Handle(kResource, &r, ReleaseResource); }

TEST(Handle, ReleasesWhenTheLastCopyGoes) {
  Resource r;
  {
    Handle h = HandleOf(r);
    EXPECT_TRUE(h.HoldsObject());
    EXPECT_EQ(h.Get(), &r);
    EXPECT_EQ(h.Kind(), "resource");
    {
      Handle copy = h;
      EXPECT_EQ(h.UseCount(), 2);
      EXPECT_EQ(copy, h);
    }
    EXPECT_EQ(r.releases, 0);
  }
  EXPECT_EQ(r.releases, 1);
}

TEST(Handle, ReleasesOnceAfterCopiesInArraysAndHashes) {
  Resource r;
  Array array;
  Hash hash;
  Hash nested;
  {
    Handle h = HandleOf(r);
    array.Append(h);
    array.Append(h);
    hash.Set("h", h);
    nested.Set("list", Array{h});
  }
  Hash deep = nested.DeepCopy();
  EXPECT_EQ(r.releases, 0);
  array = Array();
  EXPECT_EQ(r.releases, 0);
  hash.Clear();
  nested.Clear();
  EXPECT_EQ(r.releases, 0);
  deep = Hash();
  EXPECT_EQ(r.releases, 1);
}

TEST(Handle, ReleasesWhenOverwrittenInAValue) {
  Resource r;
  Value v = HandleOf(r);
  v = Value();
  EXPECT_EQ(r.releases, 1);
}

TEST(Handle, TellsItsKindByIdentityNotByName) {
  Resource r;
  const Handle h = HandleOf(r);
  constexpr HandleKind kOtherResource("resource");
  constexpr HandleKind kConnection("connection");
  EXPECT_TRUE(h.Is(kResource));
  EXPECT_EQ(h.Kind(), "resource");
  // Another kind object of the same name is another kind.
  EXPECT_FALSE(h.Is(kOtherResource));
  EXPECT_FALSE(h.Is(kConnection));
  EXPECT_FALSE(Handle().Is(kResource));
}

TEST(Handle, ReleasesTheObjectWhenItsHolderCannotBeMade) {
  Resource r;
  testing::FailNextAllocation();
  EXPECT_THROW(HandleOf(r), std::bad_alloc);
  EXPECT_EQ(r.releases, 1);
}

TEST(Handle, EmptyHandleIsAHandleValueThatReleasesNothing) {
  const Handle empty;
  EXPECT_FALSE(empty.HoldsObject());
  EXPECT_EQ(empty.Kind(), "");
  EXPECT_EQ(empty.Get(), nullptr);
  EXPECT_EQ(empty.UseCount(), 0);
  const Value v(empty);
  EXPECT_FALSE(v.IsNil());
  EXPECT_TRUE(v.IsHandle());
  EXPECT_EQ(Value().AsHandle(), empty);

  // A null object gives the empty handle: its release function never runs.
  static int nullReleases = 0;
  {
    const Handle none(kResource, nullptr, [](void*) { ++nullReleases; });
    EXPECT_FALSE(none.HoldsObject());
    EXPECT_EQ(none, empty);
  }
  EXPECT_EQ(nullReleases, 0);
}

TEST(Handle, CopiesOfDifferentHoldersDiffer) {
  Resource a, b;
  {
    const Handle first = HandleOf(a), second = HandleOf(a), other = HandleOf(b);
    EXPECT_NE(first, second);
    EXPECT_NE(first, other);
  }
  // Each holder releases once, so two holders of one object release it twice.
  EXPECT_EQ(a.releases, 2);
  EXPECT_EQ(b.releases, 1);
}

}  // namespace
}  // namespace kestrel
