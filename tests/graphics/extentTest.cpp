/* Extents: the operations' exact results on the cases that pin them down, and a seeded model
   test on a small grid that compares the covered pixels with a set of pixels. */
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "graphics/extent.h"
#include "object/containers/oldListModule.h"
#include "object/types/units.h"
#include "tests/common/fuzz.h"
#include "tests/object/registryFixture.h"

using zovra::gui::BoxItem;
using zovra::gui::Extent;
using zovra::sys::Box;

namespace zovra::sys {
// Declared in Box's own namespace so that gtest finds the operator and PrintTo through
// argument-dependent lookup when comparing vectors of boxes.
static bool operator==(const Box & a, const Box & b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
static void PrintTo(const Box & b, std::ostream * out) {
  *out << "{" << b.left << "," << b.top << "," << b.right << "," << b.bottom << "}";
}
}  // namespace zovra::sys

namespace {

class ExtentTest : public RegistryFixture {
 protected:
  // Window classes are registered before the list module, and the block count is taken after all
  // registration.
  void SetUp() override {
    RegistryFixture::SetUp();
    /* The runtime's order: the window module's classes come before the list they derive from. */
    ASSERT_TRUE(zovra::gui::RegisterExtentClasses(app));
    ASSERT_TRUE(zovra::sys::RegisterUnitsModule(app));
    ASSERT_TRUE(zovra::sys::RegisterOldListModule(app));
    liveBefore = LivePooledBlocks();
  }
  void TearDown() override {
    // All five extents are emptied so that the block count shows any item an operation leaked.
    for (Extent * e : {&a, &b, &temp, &temp2, &temp3}) e->Empty();
    EXPECT_EQ(LivePooledBlocks(), liveBefore); /* every item freed */
    RegistryFixture::TearDown();
  }
  // Boxes are listed in the extent's own order, which the tests pin down.
  static std::vector<Box> Boxes(const Extent & e) {
    std::vector<Box> boxes;
    for (auto * item = static_cast<BoxItem *>(e.first); item; item = static_cast<BoxItem *>(item->next))
      boxes.push_back(item->box);
    return boxes;
  }
  // AddBox is used so that the boxes stay exactly as given, with no merging.
  static Extent Of(std::initializer_list<Box> boxes) {
    Extent e{};
    for (const Box & box : boxes) e.AddBox(box);
    return e;
  }

  Extent a{}, b{}, temp{}, temp2{}, temp3{};
  int liveBefore = 0;
};

// Box coordinates are inclusive: cutting 5..14 out of 0..19 leaves strips above and below across
// the whole width, then left and right pieces only as tall as the hole.
TEST_F(ExtentTest, ExcludeBoxCutsFourPiecesInOrder) {
  a = Of({{0, 0, 19, 19}});
  a.ExcludeBox({5, 5, 14, 14}, temp);
  EXPECT_EQ(Boxes(a), (std::vector<Box>{{0, 0, 19, 4}, {0, 15, 19, 19}, {0, 5, 4, 14}, {15, 5, 19, 14}}));
  EXPECT_EQ(temp.count, 0);
  /* Sharing only the edge column keeps the box whole. */
  a.Empty();
  a = Of({{0, 0, 10, 9}});
  // The excluded box shares only column 10 with the existing one, and the existing box comes back
  // whole.
  a.ExcludeBox({10, 0, 20, 9}, temp);
  EXPECT_EQ(Boxes(a), (std::vector<Box>{{0, 0, 10, 9}}));
}

TEST_F(ExtentTest, UnionBoxSkipsCoveredAndWidensNeighbours) {
  a = Of({{0, 0, 9, 9}, {20, 20, 29, 29}});
  // A box inside an existing one adds nothing.
  a.UnionBox({2, 2, 5, 5}, temp);
  EXPECT_EQ(Boxes(a), (std::vector<Box>{{0, 0, 9, 9}, {20, 20, 29, 29}}));

  const struct {
    Box existing, added, result;
  } merges[] = {
      {{10, 0, 19, 9}, {0, 0, 9, 9}, {0, 0, 19, 9}}, /* left of it */
      {{0, 10, 9, 19}, {0, 0, 9, 9}, {0, 0, 9, 19}}, /* above it */
      {{0, 0, 9, 9}, {10, 0, 19, 9}, {0, 0, 19, 9}}, /* right of it */
      {{0, 0, 9, 9}, {0, 10, 9, 19}, {0, 0, 9, 19}}, /* below it */
      /* One-pixel boxes: widened toward the new box, never emptied. */
      {{5, 0, 5, 0}, {6, 0, 6, 0}, {5, 0, 6, 0}},
      {{6, 0, 6, 0}, {5, 0, 5, 0}, {5, 0, 6, 0}},
      {{0, 5, 0, 5}, {0, 6, 0, 6}, {0, 5, 0, 6}},
      {{0, 6, 0, 6}, {0, 5, 0, 5}, {0, 5, 0, 6}},
      {{5, 0, 5, 3}, {6, 0, 6, 3}, {5, 0, 6, 3}},
      {{0, 5, 3, 5}, {0, 6, 3, 6}, {0, 5, 3, 6}},
  };
  // Each merge starts from a single box; a neighbour sharing a whole edge is widened into one box
  // instead of adding a second.
  for (const auto & m : merges) {
    a.Empty();
    a.AddBox(m.existing);
    a.UnionBox(m.added, temp);
    EXPECT_EQ(Boxes(a), (std::vector<Box>{m.result})) << m.added.left << "," << m.added.top;
  }
  /* Swallowed boxes go; an empty box is never appended. */
  a.Empty();
  a = Of({{1, 1, 2, 2}, {40, 40, 41, 41}, {3, 3, 4, 4}});
  // Boxes fully inside the new one are removed, the untouched box keeps its place, and the new box
  // goes at the end.
  a.UnionBox({0, 0, 9, 9}, temp);
  EXPECT_EQ(Boxes(a), (std::vector<Box>{{40, 40, 41, 41}, {0, 0, 9, 9}}));
  // Right is less than left here, so the box is empty and the count stays at 2.
  a.UnionBox({5, 5, 4, 4}, temp);
  EXPECT_EQ(a.count, 2);
}

TEST_F(ExtentTest, IntersectionsAndOffset) {
  a = Of({{0, 0, 9, 9}, {20, 0, 29, 9}});
  a.IntersectBox({50, 50, 60, 60});
  EXPECT_EQ(a.count, 0);
  a = Of({{0, 0, 9, 9}, {20, 0, 29, 9}});
  // Each box is clipped to the box on its own: 0..9 becomes 5..9 and 20..29 becomes 20..25.
  a.IntersectBox({5, 5, 25, 25});
  EXPECT_EQ(Boxes(a), (std::vector<Box>{{5, 5, 9, 9}, {20, 5, 25, 9}}));
  // Offset moves every box by (-5, 10): 5..9 becomes 0..4 and rows 5..9 become 15..19.
  a.Offset(-5, 10);
  EXPECT_EQ(Boxes(a), (std::vector<Box>{{0, 15, 4, 19}, {15, 15, 20, 19}}));
  a.Intersection(b, temp, temp2, temp3); /* b is empty */
  EXPECT_EQ(a.count, 0);
  EXPECT_EQ(temp.count + temp2.count + temp3.count, 0);
  /* Boxes at the ends of the range. */
  a.AddBox({INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
  a.ExcludeBox({INT32_MIN, 0, INT32_MAX, 0}, temp);
  a.UnionBox({INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX}, temp);
  EXPECT_GE(a.count, 1);
}

/* The model: a set of pixels of a 24 x 24 grid; boxes reach a little beyond it. */
using Pixels = std::set<std::pair<int, int>>;
// Grid side; boxes may start two pixels outside it and run past its far edge.
constexpr int grid = 24;

// Counts only pixels from -3 to grid + 2, so huge boxes stay finite while every box RandomBox can
// make is covered in full.
Pixels Covered(const Extent & e) {
  Pixels p;
  for (auto * item = static_cast<BoxItem *>(e.first); item; item = static_cast<BoxItem *>(item->next))
    for (int y = std::max(item->box.top, -3); y <= std::min(item->box.bottom, grid + 2); y++)
      for (int x = std::max(item->box.left, -3); x <= std::min(item->box.right, grid + 2); x++) p.insert({x, y});
  return p;
}
// Goes through a one-box extent so that a box is measured the same way as an extent; it empties
// the extent again so that no block is left.
Pixels Covered(const Box & box) {
  Extent e{};
  e.AddBox(box);
  Pixels p = Covered(e);
  e.Empty();
  return p;
}
Box RandomBox(fuzz::Rng & rng) {
  const int l = (int)rng.Below(grid + 4) - 2, t = (int)rng.Below(grid + 4) - 2;
  /* Now and then an empty box; often thin ones. */
  const int w = (int)rng.Below(rng.OneIn(3) ? 3 : 12) - (rng.OneIn(10) ? 2 : 0);
  const int h = (int)rng.Below(rng.OneIn(3) ? 3 : 12) - (rng.OneIn(10) ? 2 : 0);
  return {l, t, l + w, t + h};
}

TEST_F(ExtentTest, CoveredPixelsFollowTheSetModel) {
  // 400 seeded runs of 30 random steps each, checking the extent against the model after every
  // step.
  fuzz::Run(400, [&](fuzz::Rng & rng, uint64_t) {
    a.Empty();
    Pixels model;
    for (int step = 0; step < 30; step++) {
      const Box box = RandomBox(rng);
      const Pixels boxPixels = Covered(box);
      switch (rng.Below(5)) {
      case 0:
        a.UnionBox(box, temp);
        model.insert(boxPixels.begin(), boxPixels.end());
        break;
      case 1: {
        b.Empty();
        Pixels more;
        for (int i = (int)rng.Below(4); i >= 0; i--) {
          const Box x = RandomBox(rng);
          b.AddBox(x);
          const Pixels p = Covered(x);
          more.insert(p.begin(), p.end());
        }
        a.Union(b, temp);
        model.insert(more.begin(), more.end());
        break;
      }
      case 2: {
        a.IntersectBox(box);
        Pixels kept;
        for (const auto & p : model)
          if (boxPixels.count(p)) kept.insert(p);
        model = kept;
        break;
      }
      case 3: {
        b.Empty();
        Pixels within;
        for (int i = (int)rng.Below(4); i >= 0; i--) {
          const Box x = RandomBox(rng);
          b.AddBox(x);
          const Pixels p = Covered(x);
          within.insert(p.begin(), p.end());
        }
        a.Intersection(b, temp, temp2, temp3);
        Pixels kept;
        for (const auto & p : model)
          if (within.count(p)) kept.insert(p);
        model = kept;
        break;
      }
      default: {
        /* Exclusion may leave the box's edge lines: compare outside them and below them. */
        a.ExcludeBox(box, temp);
        Pixels left = model;
        for (const auto & p : boxPixels) left.erase(p);
        const Pixels got = Covered(a);
        for (const auto & p : left) ASSERT_TRUE(got.count(p)) << "lost " << p.first << "," << p.second;
        for (const auto & p : got) {
          if (left.count(p)) continue;
          ASSERT_TRUE(model.count(p)) << "grew " << p.first << "," << p.second;
          ASSERT_TRUE(p.first == box.left || p.first == box.right || p.second == box.top || p.second == box.bottom)
              << "kept inside " << p.first << "," << p.second;
        }
        // The model then takes what the extent kept, so later steps start from the same pixels.
        model = got;
        break;
      }
      }
      ASSERT_EQ(Covered(a), model) << "step " << step;
      // Every operation must leave its scratch extents empty.
      ASSERT_EQ(temp.count + temp2.count + temp3.count, 0);
    }
  });
}

}  // namespace
