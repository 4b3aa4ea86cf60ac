/* Seeded fuzz of window layout: random anchors of every type with extreme distances and
   fractions, sizes, limits, tiny parents, states and tiling or cascading over many clients, and
   the Window menu's arrangement commands over live documents. The layout must neither crash nor
   divide by zero, and its sizes are never negative. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

#include "gui/core/window.h"
#include "gui/core/windowInternal.h"
#include "gui/core/windowLayout.h"
#include "gui/core/windowMenuCommands.h"
#include "tests/common/fuzz.h"
#include "tests/common/runtimeModules.h"
#include "tests/gui/guiFixture.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;
using namespace zovra::gui;

namespace {

// Layout is exercised on windows that are never created: setting size, parent or anchor properties
// lays them out at once, so this fixture starts only the runtime, not the GUI.
class WindowLayoutFuzzTest : public RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    ASSERT_TRUE(StartRuntime(app));
  }
  void TearDown() override {
    // The runtime stops before the registry fixture tears down, the reverse of the order SetUp
    // started them in.
    StopRuntime();
    RegistryFixture::TearDown();
  }
};

// Half the draws come from the table of edge distances (zero, small values, the int32 limits and
// their halves). The rest take any 32-bit pattern as a signed value, so negative and huge
// distances are as likely as small ones.
int Extreme(fuzz::Rng & rng) {
  static const int edges[] = {0, 1, -1, 2, 3, 8, 16, 160, 1000, INT32_MAX, INT32_MIN, INT32_MAX / 2, INT32_MIN / 2};
  if (rng.OneIn(2)) return edges[rng.Below(sizeof edges / sizeof edges[0])];
  return (int)(int32_t)rng.Next();
}

// Same split as Extreme: either an edge fraction (out of range, huge, infinite or NaN) or a raw
// 32-bit pattern copied into a float. A raw pattern can also give denormals, infinities and NaNs,
// and memcpy reinterprets the bits without breaking aliasing rules.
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
  // Below(7) picks one of the first seven anchor types; only relative and middleRelative get a
  // fraction, every other type a distance.
  AnchorValue v{(AnchorValueType)rng.Below(7), {0}};
  if (v.type == AnchorValueType::relative || v.type == AnchorValueType::middleRelative)
    v.percent = Fraction(rng);
  else
    v.distance = Extreme(rng);
  return v;
}

TEST_F(WindowLayoutFuzzTest, RandomAnchorsSizesAndParents) {
  // Each of the 300 seeded runs builds a parent 0 to 3 pixels on a side with one to four children
  // whose anchors, limits and size anchors are all random.
  fuzz::Run(300, [&](fuzz::Rng & rng, uint64_t) {
    Instance * parent = Window::New();
    // References are taken on the parent and its children so the run owns them; the children are
    // released before their parent at the end.
    eInstance_IncRef(parent);
    Window::size.Set(parent, Size{(int)rng.Below(4), (int)rng.Below(4)});
    // Client counts are written straight into the parent's data: 0 to 300 visible and 0 to clients
    // + 1 minimized. The minimized count can therefore exceed the visible one; with 0 clients it
    // is 0 or 1.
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
      // An extreme client index can lie far outside the visible client count, which tiled and
      // cascaded placement must tolerate.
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
      // ResolveAnchorsOf is also called directly with the same anchor and size anchor. Both its
      // result and the size the anchor setter left must stay non-negative.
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

// Arranging works on created documents, so this fixture starts the GUI as well.
class WindowArrangeFuzzTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    StartGui(true);
  }
};

/* Live documents (0 to 300 of them) with random frames, visibility, stacking, limits, anchors and
   states under a frame 0 to 3 pixels or up to 2000 wide, arranged by random commands. The frame
   is a root with a back buffer, so its own size stays that of a screen. */
TEST_F(WindowArrangeFuzzTest, CommandsOverRandomDocuments) {
  fuzz::Run(40, [&](fuzz::Rng & rng, uint64_t) {
    Instance * frame = Window::New();
    // Half the runs get a frame 0 to 3 pixels a side, the rest up to 1999.
    bool tiny = rng.OneIn(2);
    Window::size.Set(frame, Size{(int)rng.Below(tiny ? 4 : 2000), (int)rng.Below(tiny ? 4 : 2000)});
    // One run in four has up to 300 documents, the others up to 11.
    int count = rng.OneIn(4) ? (int)rng.Below(301) : (int)rng.Below(12);
    std::vector<Instance *> docs;
    for (int i = 0; i < count; i++) {
      Instance * d = Window::New();
      Window::isActiveClient.Set(d, !rng.OneIn(8));
      Window::creationActivation.Set(d, (CreationActivationOption)rng.Below(3));
      Window::parent.Set(d, frame);
      if (rng.OneIn(3)) Window::borderStyle.Set(d, rng.OneIn(2) ? BorderStyle::fixed : BorderStyle::sizable);
      if (rng.OneIn(4)) Window::minClientSize.Set(d, Size{Extreme(rng), Extreme(rng)});
      if (rng.OneIn(4)) Window::maxClientSize.Set(d, Size{Extreme(rng), Extreme(rng)});
      Window::size.Set(d, Size{Extreme(rng), Extreme(rng)});
      if (rng.OneIn(4)) {
        Anchor a{};
        a.left = RandomValue(rng);
        a.top = RandomValue(rng);
        a.right = RandomValue(rng);
        a.bottom = RandomValue(rng);
        Window::anchor.Set(d, a);
      }
      Window::hasMaximize.Set(d, rng.OneIn(2));
      if (rng.OneIn(5)) Window::visible.Set(d, false);
      if (rng.OneIn(6)) Window::stayOnTop.Set(d, true);
      docs.push_back(d);
    }
    // Documents are parented before the frame is created; their states and activation change only
    // afterwards, on the live tree.
    ASSERT_TRUE(Window::Create(frame));
    for (Instance * d : docs) {
      if (rng.OneIn(3)) Window::state.Set(d, (WindowState)rng.Below(3));
      if (rng.OneIn(3)) ChangeActivation(d, true, true, true, true, nullptr, nullptr);
    }
    using Command = bool (*)(Instance *, Instance *, uint32);
    const Command commands[] = {Window_MenuWindowTileVert, Window_MenuWindowTileHorz, Window_MenuWindowCascade,
                                Window_MenuWindowArrangeIcons};
    for (int i = 0, n = 1 + (int)rng.Below(4); i < n; i++) {
      // Each command gets the frame, no second instance and random flag bits, and must report
      // success. The frame may also be resized between commands.
      EXPECT_TRUE(commands[rng.Below(4)](frame, nullptr, (uint32)rng.Next()));
      if (rng.OneIn(3)) Window::size.Set(frame, Size{(int)rng.Below(2000), (int)rng.Below(2000)});
    }
    // A last ArrangeIcons with no flags runs before the minimized slots are checked.
    EXPECT_TRUE(Window_MenuWindowArrangeIcons(frame, nullptr, 0));
    // Each minimized active client must hold a slot of its own; a failed insert means two
    // documents share one.
    std::set<int> slots;
    for (Instance * d : docs) {
      auto * w = Window::Of(d);
      EXPECT_GE(w->size.w, 0);
      EXPECT_GE(w->size.h, 0);
      if (w->state == WindowState::minimized && Window::Flag(d, WindowBits::isActiveClient)) {
        EXPECT_TRUE(slots.insert(w->minimizedSlot).second) << "two minimized documents in slot " << w->minimizedSlot;
      }
    }
    // Only the frame is destroyed, since the test took no references on the documents.
    Window::Destroy(frame, 0);
  });
}

}  // namespace
