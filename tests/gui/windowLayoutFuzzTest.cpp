/* Seeded fuzz of window layout: random anchors of every type with extreme distances and
   fractions, sizes, limits, tiny parents, states and tiling or cascading over many clients. The
   layout must neither crash nor divide by zero, and its sizes are never negative. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "gui/core/window.h"
#include "gui/core/windowLayout.h"
#include "tests/common/fuzz.h"
#include "tests/common/runtimeModules.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;
using namespace zovra::gui;

namespace {

class WindowLayoutFuzzTest : public RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    ASSERT_TRUE(StartRuntime(app));
  }
  void TearDown() override {
    StopRuntime();
    RegistryFixture::TearDown();
  }
};

int Extreme(fuzz::Rng & rng) {
  static const int edges[] = {0, 1, -1, 2, 3, 8, 16, 160, 1000, INT32_MAX, INT32_MIN, INT32_MAX / 2, INT32_MIN / 2};
  if (rng.OneIn(2)) return edges[rng.Below(sizeof edges / sizeof edges[0])];
  return (int)(int32_t)rng.Next();
}

float Fraction(fuzz::Rng & rng) {
  static const float edges[] = {0.0f,
                                0.5f,
                                1.0f,
                                -1.0f,
                                2.0f,
                                1e30f,
                                -1e30f,
                                std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::quiet_NaN()};
  if (rng.OneIn(2)) return edges[rng.Below(sizeof edges / sizeof edges[0])];
  uint32_t bits = (uint32_t)rng.Next();
  float f;
  memcpy(&f, &bits, sizeof f);
  return f;
}

AnchorValue RandomValue(fuzz::Rng & rng) {
  AnchorValue v{(AnchorValueType)rng.Below(7), {0}};
  if (v.type == AnchorValueType::relative || v.type == AnchorValueType::middleRelative)
    v.percent = Fraction(rng);
  else
    v.distance = Extreme(rng);
  return v;
}

TEST_F(WindowLayoutFuzzTest, RandomAnchorsSizesAndParents) {
  fuzz::Run(300, [&](fuzz::Rng & rng, uint64_t) {
    Instance * parent = Window::New();
    eInstance_IncRef(parent);
    Window::size.Set(parent, Size{(int)rng.Below(4), (int)rng.Below(4)});
    int clients = (int)rng.Below(301);
    auto * p = Window::Of(parent);
    p->visibleClientCount = clients;
    p->minimizedClientCount = (int)rng.Below((uint64_t)clients + 2);
    if (rng.OneIn(3)) p->scrollArea = {Extreme(rng), Extreme(rng)};
    std::vector<Instance *> children;
    for (int i = 0, n = 1 + (int)rng.Below(4); i < n; i++) {
      Instance * c = Window::New();
      eInstance_IncRef(c);
      children.push_back(c);
      Window::parent.Set(c, parent);
      auto * w = Window::Of(c);
      w->clientIndex = Extreme(rng);
      w->decorationMinimum = {(int)rng.Below(50), (int)rng.Below(50)};
      if (rng.OneIn(2)) Window::minClientSize.Set(c, Size{Extreme(rng), Extreme(rng)});
      if (rng.OneIn(2)) Window::maxClientSize.Set(c, Size{Extreme(rng), Extreme(rng)});
      if (rng.OneIn(4)) w->state = (WindowState)rng.Below(3);
      if (rng.OneIn(3)) Window::borderStyle.Set(c, BorderStyle::sizable);
      if (rng.OneIn(4)) Window::nonClient.Set(c, true);
      SizeAnchor s{{Extreme(rng), Extreme(rng)}, rng.OneIn(2), rng.OneIn(2)};
      Window::sizeAnchor.Set(c, s);
      Anchor a{};
      a.left = RandomValue(rng);
      a.top = RandomValue(rng);
      a.right = RandomValue(rng);
      a.bottom = RandomValue(rng);
      Window::anchor.Set(c, a);
      Placement r = ResolveAnchorsOf(c, a, s);
      EXPECT_GE(r.width, 0);
      EXPECT_GE(r.height, 0);
      EXPECT_GE(w->size.w, 0);
      EXPECT_GE(w->size.h, 0);
    }
    for (Instance * c : children) eInstance_DecRef(c);
    eInstance_DecRef(parent);
  });
}

}  // namespace
