/* The menu model: accelerator texts, radio groups, placements, merging menus, dynamic entries and
   cleaning back to exactly the own entries. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "gui/controls/menu.h"
#include "gui/core/window.h"
#include "gui/core/keyCodes.h"
#include "tests/common/runtimeModules.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;

namespace {

// Fixture that starts the runtime, records how many pooled blocks are live, keeps an extra
// reference on each object passed to Hold, and in TearDown drops those references and checks that
// the block count is back to the recorded one.
class MenuModelTest : public RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    ASSERT_TRUE(StartRuntime(app));
    eInstance_Delete(Window::New()); /* the file monitors' shared lock lives on */
    // The baseline is taken after the window round trip, so the lock that round trip leaves
    // allocated counts as already live rather than as a block leaked by the menus.
    liveBefore = LivePooledBlocks();
  }
  void TearDown() override {
    // References are dropped in the reverse of the order they were taken.
    for (auto it = held.rbegin(); it != held.rend(); ++it) eInstance_DecRef(*it);
    EXPECT_EQ(LivePooledBlocks(), liveBefore) << "blocks left by the menus";
    StopRuntime();
    RegistryFixture::TearDown();
  }
  // Adds one reference so the object outlives the test body, and returns the same pointer so a
  // New() call can be wrapped in place.
  Instance * Hold(Instance * object) {
    eInstance_IncRef(object);
    held.push_back(object);
    return object;
  }
  std::vector<Instance *> held;
  int liveBefore = 0;
};

// With a null menu the item is left without a parent, ready to be passed to AddItem or AddDynamic.
Instance * Item(Instance * menu, const char * text) {
  Instance * i = MenuItem::New();
  MenuItem::text.Set(i, text);
  if (menu) MenuItem::parent.Set(i, menu);
  return i;
}
Instance * Sub(Instance * menu, const char * text) {
  Instance * sub = Menu::New();
  Menu::text.Set(sub, text);
  Menu::parent.Set(sub, menu);
  return sub;
}
Instance * Divider(Instance * menu) {
  Instance * d = MenuDivider::New();
  MenuItem::parent.Set(d, menu);
  return d;
}
Instance * Placement(Instance * menu, const char * text) {
  Instance * p = MenuPlacement::New();
  MenuItem::text.Set(p, text);
  MenuItem::parent.Set(p, menu);
  return p;
}

/* The entries as "label" ("-" for a divider, "[label]" for a placement), sub-menus in braces. */
std::string Shape(Instance * menu, int depth = 0) {
  std::string out;
  // Walks the menu's item list in order; itemCount is checked separately, since the shape shows
  // placements and dividers as well.
  for (auto * l = static_cast<ItemPtr *>(Menu::Of(menu)->items.first); l; l = l->next) {
    if (!out.empty()) out += ' ';
    auto * d = MenuItem::Of(l->item);
    if (d->isDivider) {
      out += '-';
    } else if (d->subMenu) {
      // A sub-menu without text shows as "?"; below depth 8 only its label is printed, so a menu
      // that reaches itself cannot recurse without end.
      out += Menu::Of(d->subMenu)->text ? Menu::Of(d->subMenu)->text : "?";
      if (depth < 8) out += "{" + Shape(d->subMenu, depth + 1) + "}";
    } else {
      std::string label = d->text ? d->text : "";
      out += d->placement ? "[" + label + "]" : label;
    }
  }
  return out;
}

// An item without text reads as "(null)" so comparisons never meet a null pointer.
std::string Text(Instance * item) { return MenuItem::Of(item)->text ? MenuItem::Of(item)->text : "(null)"; }

TEST_F(MenuModelTest, AcceleratorTextsFollowTheKey) {
  struct Case {
    const char * text;
    Key key;
    const char * expected;
  } cases[] = {
      {"Save", PredefinedKey::ctrlS, "Save\tCtrl+S"},
      {"Save", KeyModifier::ctrl | KeyModifier::shift | KeyCode::s, "Save\tCtrl+Shift+S"},
      {"Paste\tCtrl+V", PredefinedKey::ctrlS, "Paste\tCtrl+V"},
      {"One", KeyModifier::alt | KeyCode::k1, "One\tAlt+1"},
      {"Zero", KeyModifier::ctrl | KeyCode::k0, "Zero\tCtrl+0"},
      {"Nine", KeyCode::k9, "Nine\t9"},
      {"All", KeyModifier::ctrl | KeyModifier::alt | KeyModifier::shift | KeyCode::f4, "All\tCtrl+Alt+Shift+F4"},
  };
  // The accelerator is set after the text: "Save" with Ctrl+S reads "Save\tCtrl+S", while
  // "Paste\tCtrl+V" already has a tab and keeps its own key text.
  for (const Case & c : cases) {
    Instance * item = Hold(MenuItem::New());
    MenuItem::text.Set(item, c.text);
    MenuItem::accelerator.Set(item, c.key);
    std::string got = Text(item);
    /* Key names are written as the key type names them: compare without case. */
    std::string want = c.expected;
    // Both strings are lowercased in place through pointers, so a case mismatch alone cannot fail
    // the test.
    for (auto * s : {&got, &want})
      for (char & ch : *s) ch = (char)tolower((unsigned char)ch);
    EXPECT_EQ(got, want) << c.text;
  }

  /* A text set later without a tab gets the key again; the second key replaces the first. */
  Instance * copy = Hold(MenuItem::New());
  // Cut gets Ctrl+X, then Ctrl+C, then the text Copy; only the last key shows after the tab.
  MenuItem::text.Set(copy, "Cut");
  MenuItem::accelerator.Set(copy, PredefinedKey::ctrlX);
  MenuItem::accelerator.Set(copy, PredefinedKey::ctrlC);
  MenuItem::text.Set(copy, "Copy");
  EXPECT_STRCASEEQ(Text(copy).c_str(), "Copy\tCtrl+C");
}

TEST_F(MenuModelTest, CheckingARadioItemUnchecksOnlyItsGroup) {
  Instance * menu = Hold(Menu::New());
  std::vector<Instance *> items;
  // The divider splits the entries into two radio groups; items keeps only the five real items, so
  // D is index 3 and E is index 4.
  for (const char * t : {"A", "B", "C", "-", "D", "E"}) {
    if (*t == '-') {
      Divider(menu);
      continue;
    }
    Instance * i = Item(menu, t);
    MenuItem::isRadio.Set(i, true);
    MenuItem::checked.Set(i, true);
    items.push_back(i);
  }
  /* Each set left only itself checked in its group: A..C end with C, D..E with E. */
  MenuItem::checked.Set(items[1], true);
  std::string state;
  for (Instance * i : items) state += MenuItem::checked.Get(i) ? '1' : '0';
  EXPECT_EQ(state, "01001");
  // Checking D (index 3) clears E only, giving "01010", so B in the other group is untouched.
  MenuItem::checked.Set(items[3], true);
  state.clear();
  for (Instance * i : items) state += MenuItem::checked.Get(i) ? '1' : '0';
  EXPECT_EQ(state, "01010");
}

TEST_F(MenuModelTest, AnItemTakesThePlacementOfItsLabelAndGivesItBack) {
  Instance * menu = Hold(Menu::New());
  Item(menu, "New");
  Placement(menu, "Open");
  Item(menu, "Exit");
  // The placement is not counted: New and Exit make 2.
  EXPECT_EQ(Menu::Of(menu)->itemCount, 2);
  Instance * open = Item(nullptr, "Open\tCtrl+O");
  Hold(open);
  // "Open\tCtrl+O" matches the placement "Open" because labels are compared only up to the tab, so
  // the item takes the placement's slot and the count rises to 3.
  Menu::AddItem(menu, open);
  EXPECT_EQ(Shape(menu), "New Open\tCtrl+O Exit");
  EXPECT_EQ(Menu::Of(menu)->itemCount, 3);
  // Removing the item brings the placement back in the same slot and the count back to 2.
  Menu::RemoveItem(menu, open);
  EXPECT_EQ(Shape(menu), "New [Open] Exit");
  EXPECT_EQ(Menu::Of(menu)->itemCount, 2);
}

TEST_F(MenuModelTest, LabelsCompareAsSignedBytesUpToATab) {
  Instance * menu = Hold(Menu::New());
  struct Case {
    const char * own;
    const char * asked;
    bool found;
  } cases[] = {
      {"Window", "Window", true},    {"Window\tx", "Window", true},
      {"Window", "Window\ty", true}, {"Window", "Windows", false},
      {"Windows", "Window", false},  {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", true},
      {"\xC3\xA9", "e", false},      {"", "", true},
  };
  for (const Case & c : cases) {
    // Clear empties the menu each round, so FindMenu sees only this case's sub-menu.
    Menu::Clear(menu);
    Sub(menu, c.own);
    EXPECT_EQ(Menu::FindMenu(menu, c.asked) != nullptr, c.found) << c.own << " / " << c.asked;
  }
  Menu::Clear(menu);
  // A sub-menu with no text is never found by a label.
  Sub(menu, nullptr);
  EXPECT_EQ(Menu::FindMenu(menu, "Window"), nullptr);
}

TEST_F(MenuModelTest, MergesPlaceTheOtherEntriesAndCleanGivesBackExactlyTheOwn) {
  /* A pop-up {X} merged with {A, B}: a divider first. */
  Instance * popup = Hold(Menu::New());
  Item(popup, "X");
  Instance * other = Hold(Menu::New());
  Item(other, "A");
  Item(other, "B");
  // The false flag merges as a pop-up: a divider goes between the own X and the other's A, B, and
  // that divider is counted, which gives 4.
  Menu::Merge(popup, other, false, nullptr);
  EXPECT_EQ(Shape(popup), "X - A B");
  EXPECT_EQ(Menu::Of(popup)->itemCount, 4);
  // Clean removes the divider and both merged items, leaving X and a count of 1.
  Menu::Clean(popup, nullptr);
  EXPECT_EQ(Shape(popup), "X");
  EXPECT_EQ(Menu::Of(popup)->itemCount, 1);

  /* A bar {File{Open}, -, Help{About}} merged with {File{Print}, Edit{Copy}}. */
  Instance * bar = Hold(Menu::New());
  Item(Sub(bar, "File"), "Open");
  Divider(bar);
  Item(Sub(bar, "Help"), "About");
  Instance * doc = Hold(Menu::New());
  Item(Sub(doc, "File"), "Print");
  Item(Sub(doc, "Edit"), "Copy");
  const std::string own = Shape(bar);
  const int ownCount = Menu::Of(bar)->itemCount;
  Instance * window = Hold(Window::New());
  // The true flag merges as a bar: the matching File gets Print ahead of its own Open, and the new
  // Edit goes in after File, before the own divider.
  Menu::Merge(bar, doc, true, window);
  EXPECT_EQ(Shape(bar), "File{Print Open} Edit{Copy} - Help{About}");
  // The second entry of the bar, which is Edit after the merge.
  auto * edit = static_cast<ItemPtr *>(Menu::Of(bar)->items.first)->next;
  EXPECT_EQ(edit->window, window) << "a merged entry notifies the merged window";
  Menu::Clean(bar, nullptr);
  EXPECT_EQ(Shape(bar), own);
  EXPECT_EQ(Menu::Of(bar)->itemCount, ownCount);

  /* A plain item of the same label takes the own entry's place while merged. */
  Instance * save = Hold(Menu::New());
  Item(save, "Save");
  Item(save, "Quit");
  Instance * docSave = Hold(Menu::New());
  Item(docSave, "Save\tCtrl+S");
  // The merged "Save\tCtrl+S" matches the own "Save" up to the tab and stands in its place; Clean
  // brings the own item back.
  Menu::Merge(save, docSave, false, window);
  EXPECT_EQ(Shape(save), "Save\tCtrl+S Quit");
  Menu::Clean(save, nullptr);
  EXPECT_EQ(Shape(save), "Save Quit");
}

TEST_F(MenuModelTest, DynamicEntriesGoWithCleanUnlessPersistent) {
  Instance * window = Hold(Window::New());
  struct Case {
    const char * what;
    bool placement, subMenu, persistent;
    const char *merged, *cleaned;
    int countMerged, countCleaned;
  } cases[] = {
      {"appended", false, false, false, "Window{Tile} Doc", "Window{Tile}", 2, 1},
      {"appended and kept", false, false, true, "Window{Tile} Doc", "Window{Tile} Doc", 2, 2},
      {"into a placement", true, false, false, "Window{Tile} Doc", "Window{Tile} [Doc]", 2, 1},
      /* A matching sub-menu only lends its entries: the own entry stays, nothing counted twice. */
      {"into a sub-menu", false, true, false, "Window{Cascade Tile}", "Window{Tile}", 1, 1},
  };
  for (const Case & c : cases) {
    Instance * menu = Hold(Menu::New());
    Item(Sub(menu, "Window"), "Tile");
    if (c.placement) Placement(menu, "Doc");
    Instance * added = nullptr;
    if (c.subMenu) {
      Instance * carrier = Hold(Menu::New());
      Item(Sub(carrier, "Window"), "Cascade");
      // The added entry is the carrier's Window sub-menu, kept alive because the carrier itself is
      // held.
      added = static_cast<ItemPtr *>(Menu::Of(carrier)->items.first)->item;
    } else {
      added = Hold(Item(nullptr, "Doc"));
    }
    // The persistent flag decides whether the next Clean with this window removes the entry.
    Menu::AddDynamic(menu, added, window, c.persistent);
    EXPECT_EQ(Shape(menu), c.merged) << c.what;
    EXPECT_EQ(Menu::Of(menu)->itemCount, c.countMerged) << c.what;
    Menu::Clean(menu, window);
    EXPECT_EQ(Shape(menu), c.cleaned) << c.what;
    EXPECT_EQ(Menu::Of(menu)->itemCount, c.countCleaned) << c.what;
    // A second Clean must change nothing, so cleaning is safe to repeat.
    Menu::Clean(menu, window);
    EXPECT_EQ(Shape(menu), c.cleaned) << c.what << ", cleaned twice";
  }
}

TEST_F(MenuModelTest, AThousandMergesAndCleansLeaveTheMenuAsItWas) {
  Instance * window = Hold(Window::New());
  Instance * bar = Hold(Menu::New());
  Item(Sub(bar, "File"), "Open");
  Placement(bar, "Tools");
  Divider(bar);
  Item(Sub(bar, "Window"), "Tile");
  Instance * doc = Hold(Menu::New());
  Item(Sub(doc, "File"), "Print");
  Divider(doc);
  Item(Sub(doc, "Tools"), "Spell");
  Item(doc, "Zoom");
  const std::string own = Shape(bar);
  const int ownCount = Menu::Of(bar)->itemCount;
  // Even rounds merge as a bar and odd rounds as a pop-up; each round's "1 Doc" item is never
  // held, so Clean has to release it or TearDown reports the leaked blocks.
  for (int i = 0; i < 1000; i++) {
    Menu::Merge(bar, doc, i % 2 == 0, window);
    Menu::AddDynamic(bar, Item(nullptr, "1 Doc"), window, false);
    Menu::Clean(bar, window);
    ASSERT_EQ(Shape(bar), own) << "round " << i;
    ASSERT_EQ(Menu::Of(bar)->itemCount, ownCount) << "round " << i;
  }
}

TEST_F(MenuModelTest, TheMenuModulePublishesItsColoursAndSelectionNames) {
  std::vector<std::pair<std::string, std::string>> published;
  // 22 is the length of the "zovra::gui::controls::" prefix, so only this module's defines are
  // collected, in list order.
  for (auto * d = static_cast<DefinedExpression *>(app->module.defines.first); d; d = d->next)
    if (!strncmp(d->name, "zovra::gui::controls::", 22)) published.emplace_back(d->name, d->value);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"zovra::gui::controls::SELECTION_COLOR", "guiApp.currentSkin.selectionColor"},
      {"zovra::gui::controls::SELECTION_TEXT", "guiApp.currentSkin.selectionText"},
      {"zovra::gui::controls::menuBarColor", "zovra::gfx::Color { 211, 218, 237 }"},
      {"zovra::gui::controls::popupMenuColor", "zovra::gfx::Color { 229, 234, 245 }"}};
  // The result is a vector, so both the values and their order must match.
  EXPECT_EQ(published, expected);
}

}  // namespace
