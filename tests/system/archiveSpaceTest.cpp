/* The free list of a writable archive: taking used ranges out (as a buffered open does), first-fit
   allocation, freeing with merges, and the positions after packing. */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "system/archiveSpace.h"
#include "tests/object/registryFixture.h"

using namespace zovra::sys;

namespace {

using Ranges = std::vector<std::pair<uint, uint>>;

Ranges Blocks(const OldList & space) {
  Ranges ranges;
  for (auto * b = static_cast<const FreeBlock *>(space.first); b; b = b->next) ranges.push_back({b->start, b->end});
  return ranges;
}

constexpr uint open = ARCHIVE_OPEN_END;

TEST(ArchiveSpace, UsedRangesComeOut) {
  const struct {
    Ranges used; /* (start, size) taken out of [100, open] in this order */
    Ranges free;
  } cases[] = {
      {{{100, 10}}, {{110, open}}},
      {{{120, 10}}, {{100, 119}, {130, open}}},
      {{{120, 10}, {100, 20}}, {{130, open}}},
      {{{100, 10}, {111, 5}}, {{110, 110}, {116, open}}}, /* a one-byte gap stays free */
      {{{150, 10}, {120, 10}, {130, 20}}, {{100, 119}, {160, open}}},
      {{{90, 20}}, {{110, open}}}, /* only the part that was free */
  };
  for (const auto & c : cases) {
    OldList space{};
    ASSERT_TRUE(SpaceReset(space, 100));
    for (auto [start, size] : c.used) EXPECT_TRUE(SpaceUse(space, start, size));
    EXPECT_EQ(Blocks(space), c.free);
    SpaceFree(space);
  }
}

TEST(ArchiveSpace, AllocateReleaseAndCompact) {
  OldList space{};
  ASSERT_TRUE(SpaceReset(space, 24));
  EXPECT_EQ(SpaceAllocate(space, 10), 24u);
  EXPECT_EQ(SpaceAllocate(space, 20), 34u);
  EXPECT_EQ(SpaceAllocate(space, 30), 54u);
  EXPECT_EQ(SpaceAllocate(space, 5), 84u);
  EXPECT_TRUE(SpaceRelease(space, 34, 20));
  EXPECT_EQ(Blocks(space), (Ranges{{34, 53}, {89, open}}));
  EXPECT_EQ(SpaceCompacted(space, 54), 34u);
  EXPECT_EQ(SpaceCompacted(space, 84), 64u);
  EXPECT_EQ(SpaceCompacted(space, 24), 24u);
  EXPECT_EQ(SpaceLargestSpan(space), 35u);
  EXPECT_EQ(SpaceAllocate(space, 8), 34u) << "first fit";
  EXPECT_EQ(SpaceAllocate(space, 12), 42u) << "the rest of the gap, exactly";
  EXPECT_EQ(Blocks(space), (Ranges{{89, open}}));
  /* Freeing next to both neighbours merges all three. */
  EXPECT_TRUE(SpaceRelease(space, 24, 10));
  EXPECT_TRUE(SpaceRelease(space, 54, 30));
  EXPECT_TRUE(SpaceRelease(space, 84, 5));
  EXPECT_EQ(Blocks(space), (Ranges{{24, 33}, {54, open}}));
  EXPECT_TRUE(SpaceRelease(space, 34, 20));
  EXPECT_EQ(Blocks(space), (Ranges{{24, open}}));
  EXPECT_EQ(SpaceTail(space), 24u);
  /* Nothing passes 4 GiB. */
  EXPECT_EQ(SpaceAllocate(space, 0xFFFFFFF0u), 0u);
  EXPECT_EQ(SpaceAllocate(space, 0), 0u);
  SpaceFree(space);
  EXPECT_EQ(space.first, nullptr);
}

}  // namespace
