/* The Window menu's arrangement commands on a frameless frame holding documents 100 x 80 at
   (10 i, 10 i), on the Test driver with the tests' skin. The documents join the frame in order,
   so its Tab cycle holds them newest first: forward from document a runs a, a - 1, ..., 0, n - 1,
   ..., a + 1, and backward from the one before a runs a + 1, a + 2, ..., ending with a. */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "gui/core/window.h"
#include "gui/core/windowInternal.h"
#include "gui/core/windowMenuCommands.h"
#include "tests/gui/guiFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using zovra::gui::testing::TestSkin;
using zovra::sys::OldLink;

namespace {

struct Place {
  int x, y, w, h;
  bool operator==(const Place &) const = default;
};
std::ostream & operator<<(std::ostream & os, const Place & p) {
  return os << "(" << p.x << ", " << p.y << ") " << p.w << " x " << p.h;
}

/* Documents activated (not deactivated), by number. */
std::vector<int> activations;
std::map<Instance *, int> numbers;
bool NoteActivation(Instance * self, bool active, Instance *, bool *, bool) {
  if (active && numbers.count(self)) activations.push_back(numbers[self]);
  return true;
}

/* How a row's documents differ: framed, one hidden, minimized or staying on top (by number). */
struct Options {
  bool framed = false;
  int hidden = -1, minimized = -1, stayOnTop = -1;
  CreationActivationOption activation = CreationActivationOption::activate;
};

class WindowArrangeTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    StartGui(true);
  }
  void TearDown() override {
    Discard();
    GuiFixture::TearDown();
  }
  /* Nobody holds the windows: the created tree goes with its destruction. */
  void Discard() {
    if (frame) Window::Destroy(frame, 0);
    frame = nullptr;
    docs.clear();
    numbers.clear();
    activations.clear();
  }
  /* The frame and `count` documents, created, activated first to last and then `active`; the
     hidden one hidden before creation, the minimized one minimized after. */
  void Build(Size size, int count, int active, const Options & o = {}) {
    Discard();
    frame = Window::New();
    Window::size.Set(frame, size);
    for (int i = 0; i < count; i++) {
      Instance * d = Window::New();
      Window::isActiveClient.Set(d, true);
      Window::creationActivation.Set(d, o.activation);
      Window::parent.Set(d, frame);
      if (o.framed) Window::borderStyle.Set(d, BorderStyle::fixed);
      Window::size.Set(d, Size{100, 80});
      Window::position.Set(d, Point{10 * i, 10 * i});
      if (i == o.hidden) Window::visible.Set(d, false);
      if (i == o.stayOnTop) Window::stayOnTop.Set(d, true);
      Window::OnActivate.SetOn(d, &NoteActivation);
      numbers[d] = i;
      docs.push_back(d);
    }
    ASSERT_TRUE(Window::Create(frame));
    if (o.activation == CreationActivationOption::activate) {
      for (Instance * d : docs)
        if (!Window::Flag(d, WindowBits::hidden)) Activate(d);
      Activate(docs[active]);
    }
    if (o.minimized >= 0) Window::state.Set(docs[o.minimized], WindowState::minimized);
    activations.clear();
  }
  static void Activate(Instance * w) { ChangeActivation(w, true, true, true, true, nullptr, nullptr); }
  static Place PlaceOf(Instance * w) {
    auto * d = Window::Of(w);
    return {d->position.x, d->position.y, d->size.w, d->size.h};
  }
  /* The last `n` entries of the frame's children (z-order) or activation order, by number. */
  std::vector<int> TopOfZOrder(size_t n) {
    std::vector<int> order;
    for (auto * w = static_cast<Instance *>(Window::Of(frame)->children.first); w; w = Window::Of(w)->next)
      order.push_back(numbers[w]);
    return {order.end() - (ptrdiff_t)std::min(n, order.size()), order.end()};
  }
  std::vector<int> EndOfActivationOrder(size_t n) {
    std::vector<int> order;
    auto & list = Window::Of(frame)->orderList;
    auto * link = static_cast<OldLink *>(list.first);
    for (int i = 0; link && i < list.count; i++, link = link->next)
      order.push_back(numbers[static_cast<Instance *>(link->data)]);
    return {order.end() - (ptrdiff_t)std::min(n, order.size()), order.end()};
  }

  Instance * frame = nullptr;
  std::vector<Instance *> docs;
};

/* Tiled cells over a cw x ch area as the formulas give them: `columns` holds each column's
   number of rows; cells are numbered down the first column, then the next. */
std::vector<Place> Cells(const std::vector<int> & columns, int cw, int ch) {
  std::vector<Place> cells;
  const int cols = (int)columns.size();
  for (int c = 0; c < cols; c++) {
    int left = cw * c / cols, right = cw * (c + 1) / cols;
    for (int r = 0; r < columns[c]; r++) {
      int top = ch * r / columns[c], bottom = ch * (r + 1) / columns[c];
      cells.push_back({left, top, right - left, bottom - top});
    }
  }
  return cells;
}

TEST_F(WindowArrangeTest, TilingPlacesTheDocumentsFromTheActiveOneOn) {
  constexpr int active = 1, cw = 700, ch = 500, cw2 = 900, ch2 = 560;
  const struct {
    const char * what;
    bool vertical;
    int count;
    Options options;
    std::vector<int> columns;
  } cases[] = {
      {"three side by side", true, 3, {}, {1, 1, 1}},
      {"three one above the other", false, 3, {}, {3}},
      {"four side by side: two columns of two", true, 4, {}, {2, 2}},
      {"four one above the other: the same two columns", false, 4, {}, {2, 2}},
      {"five side by side: a column of two, then one of three", true, 5, {}, {2, 3}},
      {"five one above the other: the same", false, 5, {}, {2, 3}},
      {"six side by side: three columns of two", true, 6, {}, {2, 2, 2}},
      {"six one above the other: two columns of three", false, 6, {}, {3, 3}},
      {"five framed documents", true, 5, {.framed = true}, {2, 3}},
      {"six framed documents one above the other", false, 6, {.framed = true}, {3, 3}},
      {"a minimized document keeps its slot, the other four share the rest", true, 5, {.minimized = 3}, {2, 2}},
      {"a hidden document is passed over", false, 5, {.hidden = 4}, {2, 2}},
      {"framed, one hidden and one minimized", true, 6, {.framed = true, .hidden = 2, .minimized = 0}, {2, 2}},
  };
  for (const auto & row : cases) {
    SCOPED_TRACE(row.what);
    Build(Size{cw, ch}, row.count, active, row.options);
    const int n = row.count;
    const bool anyMinimized = row.options.minimized >= 0;
    std::vector<int> order; /* the documents numbered, in walking order */
    for (int i = 0; i < n; i++) {
      int d = (active - i + n) % n;
      if (d != row.options.hidden && d != row.options.minimized) order.push_back(d);
    }
    auto command = row.vertical ? Window_MenuWindowTileVert : Window_MenuWindowTileHorz;
    EXPECT_TRUE(command(frame, nullptr, 0));

    std::vector<Place> cells = Cells(row.columns, cw, ch - (anyMinimized ? 24 : 0));
    ASSERT_EQ(cells.size(), order.size());
    for (size_t k = 0; k < order.size(); k++) {
      Instance * d = docs[order[k]];
      SCOPED_TRACE(order[k]);
      EXPECT_EQ(PlaceOf(d), cells[k]);
      EXPECT_EQ(Window::Of(d)->clientIndex, (int)k);
      EXPECT_EQ(Window::Of(d)->state, WindowState::normal);
      if (row.options.framed) {
        const Anchor & a = Window::Of(d)->normalAnchor;
        EXPECT_EQ(a.left.type, AnchorValueType::offset);
        EXPECT_EQ(a.left.distance, cells[k].x);
        EXPECT_EQ(a.top.type, AnchorValueType::offset);
        EXPECT_EQ(a.top.distance, cells[k].y);
        EXPECT_EQ(a.right.type, AnchorValueType::none);
        EXPECT_EQ(a.bottom.type, AnchorValueType::none);
        EXPECT_FALSE(Window::State(d, StateFlags::anchored));
      }
    }
    /* Each activated in turn, the first one (the active document) last again. */
    std::vector<int> expected(order.begin() + 1, order.end());
    expected.push_back(active);
    EXPECT_EQ(activations, expected);
    EXPECT_EQ(Window::Of(frame)->activeChild, docs[active]);
    if (anyMinimized) {
      Instance * m = docs[row.options.minimized];
      EXPECT_EQ(Window::Of(m)->state, WindowState::minimized);
      EXPECT_EQ(Window::Of(m)->minimizedSlot, 0);
      EXPECT_EQ(Window::Of(m)->position.x, 0);
    }
    if (row.options.hidden >= 0) {
      int h = row.options.hidden;
      EXPECT_EQ(PlaceOf(docs[h]), (Place{10 * h, 10 * h, 100, 80}));
    }

    /* A larger frame tiles the frameless documents again; framed ones stay where they were put. */
    Window::size.Set(frame, Size{cw2, ch2});
    std::vector<Place> after = row.options.framed ? cells : Cells(row.columns, cw2, ch2 - (anyMinimized ? 24 : 0));
    for (size_t k = 0; k < order.size(); k++) EXPECT_EQ(PlaceOf(docs[order[k]]), after[k]) << order[k];
  }
}

TEST_F(WindowArrangeTest, CascadeOffsetsTheDocumentsAndBringsThemForward) {
  constexpr int n = 4, cw = 700, ch = 500;
  const struct {
    const char * what;
    int active;
    Options options;
  } cases[] = {
      {"the newest document active", 3, {}},
      {"an older one active", 1, {}},
      {"a document that stays on top stays above the others", 1, {.stayOnTop = 0}},
      {"a minimized document comes forward in its slot; a hidden one is passed over", 2, {.hidden = 0, .minimized = 1}},
      {"framed documents", 0, {.framed = true, .stayOnTop = 3}},
  };
  for (const auto & row : cases) {
    SCOPED_TRACE(row.what);
    Build(Size{cw, ch}, n, row.active, row.options);
    std::vector<int> visited;
    for (int i = 1; i <= n; i++) {
      int d = (row.active + i) % n;
      if (d != row.options.hidden) visited.push_back(d);
    }
    Place before = PlaceOf(docs[0]);
    EXPECT_TRUE(Window_MenuWindowCascade(frame, nullptr, 0));

    /* 80 % of the area; the steps spread what is left over the cascade's places. */
    const int w = cw * 8 / 10, h = ch * 8 / 10;
    const int chLeft = ch - (row.options.minimized >= 0 ? 24 : 0);
    const int places = std::max(std::min((chLeft - h) / CASCADE_SPACE, (cw - w) / CASCADE_SPACE), 2);
    const double sx = (double)(cw - w) / (places - 1), sy = (double)(chLeft - h) / (places - 1);
    int j = 0;
    for (int d : visited) {
      SCOPED_TRACE(d);
      if (d == row.options.minimized) {
        EXPECT_EQ(Window::Of(docs[d])->state, WindowState::minimized);
        EXPECT_EQ(Window::Of(docs[d])->position.x, 0);
        continue;
      }
      EXPECT_EQ(PlaceOf(docs[d]), (Place{(int)(sx * (j % places)), (int)(sy * (j % places)), w, h}));
      EXPECT_EQ(Window::Of(docs[d])->clientIndex, j);
      j++;
    }
    if (row.options.hidden >= 0) {
      EXPECT_EQ(PlaceOf(docs[row.options.hidden]), before);
    }

    std::vector<int> z;
    for (int d : visited)
      if (d != row.options.stayOnTop) z.push_back(d);
    if (row.options.stayOnTop >= 0) z.push_back(row.options.stayOnTop);
    EXPECT_EQ(TopOfZOrder(z.size()), z);
    EXPECT_EQ(EndOfActivationOrder(visited.size()), visited);
    EXPECT_EQ(Window::Of(frame)->activeChild, docs[row.active]);
    EXPECT_TRUE(activations.empty()) << "not activated one by one";
  }
}

/* Whichever window was active before, the one the cascade handles last ends active: here the
   active child is a tool window outside the documents, so the last document before it is. */
TEST_F(WindowArrangeTest, CascadeActivatesTheLastDocumentItHandles) {
  Build(Size{700, 500}, 3, 2);
  Instance * tool = Window::New();
  Window::parent.Set(tool, frame);
  Window::size.Set(tool, Size{20, 20});
  Window::position.Set(tool, Point{300, 200});
  numbers[tool] = 9;
  ASSERT_TRUE(Window::Create(tool));
  Activate(tool);
  ASSERT_EQ(Window::Of(frame)->activeChild, tool);
  activations.clear();
  /* The cycle holds tool, 2, 1, 0: backward from the one before the tool, 0, 1, 2, then the tool. */
  EXPECT_TRUE(Window_MenuWindowCascade(frame, nullptr, 0));
  EXPECT_EQ(activations, std::vector<int>{2});
  EXPECT_EQ(Window::Of(frame)->activeChild, docs[2]);
  EXPECT_EQ(Window::Of(docs[2])->clientIndex, 2);
}

TEST_F(WindowArrangeTest, NothingIsArrangedWithoutAnActiveChild) {
  Build(Size{700, 500}, 3, 0, {.activation = CreationActivationOption::doNothing});
  ASSERT_EQ(Window::Of(frame)->activeChild, nullptr);
  for (auto command : {Window_MenuWindowTileVert, Window_MenuWindowTileHorz, Window_MenuWindowCascade}) {
    EXPECT_TRUE(command(frame, nullptr, 0));
    for (int i = 0; i < 3; i++) EXPECT_EQ(PlaceOf(docs[i]), (Place{10 * i, 10 * i, 100, 80})) << i;
    EXPECT_TRUE(activations.empty());
  }
}

/* Three slots a row in a parent 500 wide; restoring the first leaves a gap the command closes,
   packing in child order, a hidden minimized document included. */
TEST_F(WindowArrangeTest, ArrangeIconsPacksTheMinimizedDocuments) {
  Build(Size{500, 300}, 4, 3);
  for (Instance * d : docs) Window::state.Set(d, WindowState::minimized);
  auto bottom = [&](Instance * d) { return Window::Of(d)->position.y + Window::Of(d)->size.h; };
  const int row0 = bottom(docs[0]);
  EXPECT_EQ(Window::Of(docs[2])->position.x, 320);
  EXPECT_EQ(bottom(docs[2]), row0);
  EXPECT_EQ(Window::Of(docs[3])->position.x, 0);
  EXPECT_EQ(bottom(docs[3]), row0 - 24);

  Window::state.Set(docs[0], WindowState::normal);
  Window::visible.Set(docs[2], false);
  EXPECT_EQ(Window::Of(docs[1])->minimizedSlot, 1) << "restoring leaves the others where they were";
  EXPECT_TRUE(Window_MenuWindowArrangeIcons(frame, nullptr, 0));
  const struct { int doc, slot; } expected[] = {{1, 0}, {2, 1}, {3, 2}};
  for (auto & e : expected) {
    auto * w = Window::Of(docs[e.doc]);
    EXPECT_EQ(w->minimizedSlot, e.slot) << e.doc;
    EXPECT_EQ(w->position.x, 160 * e.slot) << e.doc;
    EXPECT_EQ(bottom(docs[e.doc]), row0) << e.doc;
  }
  EXPECT_EQ(Window::Of(docs[0])->state, WindowState::normal);
  EXPECT_EQ(Window::Of(frame)->minimizedClientCount, 2) << "the hidden one is not counted";
}

/* A maximized document goes back to normal when another is minimized, and tiling lays every
   document out in the normal state, a maximized one included. */
TEST_F(WindowArrangeTest, MinimizingOrTilingRestoresAMaximizedDocument) {
  Build(Size{700, 500}, 3, 2);
  for (Instance * d : docs) Window::hasMaximize.Set(d, true), Window::hasMinimize.Set(d, true);
  Window::state.Set(docs[2], WindowState::maximized);
  ASSERT_EQ(PlaceOf(docs[2]), (Place{0, 0, 700, 500}));
  EXPECT_TRUE(Window_MenuWindowMinimize(docs[0], nullptr, 0));
  EXPECT_EQ(Window::Of(docs[0])->state, WindowState::minimized);
  EXPECT_EQ(Window::Of(docs[2])->state, WindowState::normal);
  EXPECT_EQ(PlaceOf(docs[2]), (Place{20, 20, 100, 80}));

  Window::state.Set(docs[2], WindowState::maximized);
  Activate(docs[2]);
  EXPECT_TRUE(Window_MenuWindowTileHorz(frame, nullptr, 0));
  /* 2 and 1 share the area above the minimized 0's row, one above the other. */
  EXPECT_EQ(Window::Of(docs[2])->state, WindowState::normal);
  EXPECT_EQ(Window::Of(docs[0])->state, WindowState::minimized);
  EXPECT_EQ(PlaceOf(docs[2]), (Place{0, 0, 700, 238}));
  EXPECT_EQ(PlaceOf(docs[1]), (Place{0, 238, 700, 238}));
}

/* A handler closing a document the walk has yet to reach: the closed one is passed over and the
   numbering goes on without it. */
Instance * victim = nullptr;
bool CloseVictim(Instance *, bool active, Instance *, bool *, bool) {
  if (active && victim && !Window::State(victim, StateFlags::destroyed)) Window::Destroy(victim, 0);
  return true;
}

TEST_F(WindowArrangeTest, ADocumentClosedWhileTilingIsPassedOver) {
  Build(Size{700, 500}, 4, 3);
  victim = docs[1];
  Window::OnActivate.SetOn(docs[2], &CloseVictim);
  EXPECT_TRUE(Window_MenuWindowTileVert(frame, nullptr, 0));
  victim = nullptr;
  docs.erase(docs.begin() + 1);
  EXPECT_EQ(Window::Of(frame)->activeChild, docs[2]);
  EXPECT_EQ(Window::Of(docs[0])->clientIndex, 2) << "numbered after the two before it";
  EXPECT_EQ(Window::Of(frame)->visibleClientCount, 3);
}

}  // namespace
