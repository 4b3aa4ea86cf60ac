/* Window's properties before creation: the setters' effects, the getters that compute, the is-set
   tests, Percentage's text form, the reference the save dialog holds, the master and parent
   relations and their lists, and a controller that swaps and restores a window's table. */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gui/core/window.h"
#include "gui/core/windowController.h"
#include "object/types/dataTypes.h"
#include "tests/common/runtimeModules.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using zovra::sys::OldLink;

namespace {

// Each test runs on a started runtime and must hand back every pooled block its windows took.
// TearDown drops the test's references before stopping the runtime, so the block count is compared
// while the runtime is still up.
class WindowPropertiesTest : public RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    // ASSERT_TRUE inside SetUp only ends SetUp; gtest then skips the test body when the runtime
    // fails to start.
    ASSERT_TRUE(StartRuntime(app));
    /* The file monitors' shared lock is made with the first monitor and lives on. */
    eInstance_Delete(Window::New());
    // The count is taken after the throwaway window, so blocks kept by that first monitor's lock
    // are part of the baseline and are not reported as left over.
    liveBefore = LivePooledBlocks();
  }
  void TearDown() override {
    // Released newest first, so each window made with a parent through NewWindow goes before that
    // parent.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) eInstance_DecRef(*it);
    // Any difference means some block taken while the windows lived was not given back when their
    // last references went.
    EXPECT_EQ(LivePooledBlocks(), liveBefore) << "blocks left by the windows";
    StopRuntime();
    RegistryFixture::TearDown();
  }
  /* A window held by the test until its end. */
  Instance * NewWindow(Instance * parent = nullptr) {
    // The extra reference keeps the window alive until TearDown, even when a test gives it away or
    // reparents it.
    Instance * w = Window::New();
    eInstance_IncRef(w);
    windows.push_back(w);
    // The parent is set after the window is recorded, so TearDown releases the child whether or
    // not the parent setter accepts it.
    if (parent) Window::parent.Set(w, parent);
    return w;
  }
  std::vector<Instance *> windows;
  int liveBefore = 0;
};

// Each link in the master's slaves OldList carries the slave instance as its data, so the vector
// keeps the list's order.
std::vector<Instance *> Slaves(Instance * master) {
  std::vector<Instance *> list;
  for (auto * link = static_cast<OldLink *>(Window::Of(master)->slaves.first); link; link = link->next)
    list.push_back(static_cast<Instance *>(link->data));
  return list;
}

std::vector<Instance *> Children(Instance * parent) {
  std::vector<Instance *> list;
  // Follows firstChild and then each child's next property, so the vector shows the order the
  // parent keeps its children in.
  for (Instance * c = Window::firstChild.Get(parent); c; c = Window::next.Get(c)) list.push_back(c);
  return list;
}

TEST_F(WindowPropertiesTest, ConstructorDefaults) {
  Instance * w = NewWindow();
  EXPECT_TRUE(Window::visible.Get(w));
  // The largest 32-bit int in both directions, so a new window's client size gets no upper bound
  // from this property.
  EXPECT_EQ(Window::maxClientSize.Get(w).w, 2147483647);
  EXPECT_EQ(Window::maxClientSize.Get(w).h, 2147483647);
  // The getter answers with the colour alone. The opacity test shows the alpha is kept in the top
  // byte of the stored value.
  EXPECT_EQ(Window::background.Get(w), 0xFFFFFFu);
  EXPECT_FLOAT_EQ(Window::opacity.Get(w), 1.0f);
  EXPECT_EQ(Window::foreground.Get(w), 0u);
  for (auto * flag : {&Window::autoCreate, &Window::nativeDecorations, &Window::manageDisplay, &Window::mergeMenus,
                      &Window::modifyVirtualArea})
    EXPECT_TRUE(flag->Get(w)) << flag->name;
  // No property is read here; the line step is checked straight on the record.
  EXPECT_EQ(Window::Of(w)->scrollLineStep.x, 8);
  EXPECT_EQ(Window::Of(w)->scrollLineStep.y, 8);
  EXPECT_EQ(Window::state.Get(w), WindowState::normal);
  EXPECT_EQ(Window::borderStyle.Get(w), BorderStyle::none);
  EXPECT_EQ(Window::creationActivation.Get(w), CreationActivationOption::activate);
}

TEST_F(WindowPropertiesTest, OpacityKeepsTheColourAndSetsDrawBehind) {
  struct Case {
    float opacity;
    uint32 alpha;
    bool drawBehind;
  } cases[] = {{1.0f, 255, false},
               {1.5f, 255, false},
               {0.5f, 127, true},
               {-0.25f, 0, true},
               {0.0f, 0, true},
               {0.999f, 254, true},
               {std::numeric_limits<float>::quiet_NaN(), 0, true},
               {1e30f, 255, false},
               {-1e30f, 0, true}};
  Instance * w = NewWindow();
  Window::background.Set(w, 0x123456);
  for (const Case & c : cases) {
    Window::opacity.Set(w, c.opacity);
    // The alpha is the top byte of the record's background field.
    EXPECT_EQ(Window::Of(w)->background >> 24, c.alpha) << c.opacity;
    EXPECT_EQ(Window::drawBehind.Get(w), c.drawBehind) << c.opacity;
    // The background getter strips the alpha, so the colour reads 0x123456 at every opacity.
    EXPECT_EQ(Window::background.Get(w), 0x123456u) << c.opacity;
    EXPECT_EQ(Window::IsOpaque(w), !c.drawBehind) << c.opacity;
  }
  /* The colour setter keeps the opacity. */
  Window::opacity.Set(w, 0.5f);
  Window::background.Set(w, 0xFFABCDEF);
  // The 0xFF alpha passed in is dropped: the 0x7F from opacity 0.5 stays, and only the low 24 bits
  // come from the new value.
  EXPECT_EQ(Window::Of(w)->background, 0x7FABCDEFu);
}

TEST_F(WindowPropertiesTest, BorderStyleAndDecorationButtons) {
  Instance * w = NewWindow();
  Window::hasClose.Set(w, true);
  // Turning on a button on a window with no border gives it the fixed style, value 3: contour plus
  // fixed.
  EXPECT_EQ(Window::borderStyle.Get(w), BorderStyle::fixed);
  Window::hasMaximize.Set(w, true);
  Window::hasMinimize.Set(w, true);
  // sizable is 7, which holds the fixed bit, value 2, so the buttons are kept.
  Window::borderStyle.Set(w, BorderStyle::sizable); /* has the fixed bit: buttons stay */
  EXPECT_TRUE(Window::hasClose.Get(w) && Window::hasMaximize.Get(w) && Window::hasMinimize.Get(w));
  EXPECT_TRUE(Window::nativeDecorations.Get(w));
  // contour is 1 and has no fixed bit. The buttons go, and so do the native decorations.
  Window::borderStyle.Set(w, BorderStyle::contour);
  EXPECT_EQ(Window::borderStyle.Get(w), BorderStyle::contour);
  EXPECT_FALSE(Window::hasClose.Get(w) || Window::hasMaximize.Get(w) || Window::hasMinimize.Get(w));
  EXPECT_FALSE(Window::nativeDecorations.Get(w));
  /* A style with a frame on a deep border: the button adds contour and fixed to what is there. */
  Window::borderStyle.Set(w, BorderStyle::deep);
  Window::hasMinimize.Set(w, true);
  // deep is 8. The button adds contour 1 and fixed 2, giving 11, which is fixedDeep.
  EXPECT_EQ(Window::borderStyle.Get(w), BorderStyle::fixedDeep);
}

TEST_F(WindowPropertiesTest, NonClientAlsoStaysOnTop) {
  Instance * w = NewWindow();
  Window::nonClient.Set(w, true);
  EXPECT_TRUE(Window::stayOnTop.Get(w));
  Window::nonClient.Set(w, false);
  // Clearing nonClient leaves stayOnTop as the first set left it.
  EXPECT_TRUE(Window::stayOnTop.Get(w));
}

TEST_F(WindowPropertiesTest, AnchorIsSetUnlessAPlainOffset) {
  Instance * w = NewWindow();
  // Setting a position makes left and top offset anchors of 10 and 20 and leaves right and bottom
  // unanchored.
  Window::position.Set(w, {10, 20});
  Anchor a = Window::anchor.Get(w);
  EXPECT_EQ(a.left.type, AnchorValueType::offset);
  EXPECT_EQ(a.left.distance, 10);
  EXPECT_EQ(a.top.type, AnchorValueType::offset);
  EXPECT_EQ(a.top.distance, 20);
  EXPECT_EQ(a.right.type, AnchorValueType::none);
  EXPECT_EQ(a.bottom.type, AnchorValueType::none);
  // Calls the property's IsSet entry through a cast to a function that takes only the instance.
  auto isSet = [&](const auto & ref) { return ((bool (*)(Instance *))ref.property->IsSet)(w); };
  // A left/top offset anchor is what a plain position makes, so it does not count as set.
  EXPECT_FALSE(isSet(Window::anchor));
  EXPECT_EQ(Window::position.Get(w).x, 10);
  EXPECT_EQ(Window::position.Get(w).y, 20);
  a.right = {AnchorValueType::offset, {5}};
  Window::anchor.Set(w, a);
  // A right offset makes the anchor more than a plain position, so it now counts as set.
  EXPECT_TRUE(isSet(Window::anchor));
}

/* The size tests look at the anchor: a fully anchored window's size is not its own. */
TEST_F(WindowPropertiesTest, SizeIsSetTests) {
  Anchor full{};
  // An offset on all four sides fixes both width and height from the parent.
  full.left = full.top = full.right = full.bottom = {AnchorValueType::offset, {0}};
  Anchor middle = full;
  // A middle-relative left does not fix the width, so this anchor is not treated as full.
  middle.left = {AnchorValueType::middleRelative, {0}};
  Anchor plain{};
  // Only left and top are anchored, so the window's size remains its own.
  plain.left = plain.top = {AnchorValueType::offset, {0}};
  struct Case {
    const char * what;
    Anchor anchor;
    SizeAnchor size;
    bool sizeAnchor, size_, clientSize;
  } cases[] = {
      {"window size", plain, {{100, 50}, false, false}, false, true, false},
      {"client size", plain, {{100, 50}, true, true}, false, false, true},
      {"client width only", plain, {{100, 50}, true, false}, true, false, false},
      {"zero height", plain, {{100, 0}, false, false}, false, false, false},
      {"fully anchored", full, {{100, 50}, false, false}, false, false, false},
      {"fully anchored client width", full, {{100, 50}, true, false}, false, false, false},
      {"middle-relative left is not full", middle, {{100, 50}, true, true}, false, false, true},
  };
  for (const Case & c : cases) {
    // A fresh window for every case, so no anchor or size is carried over from a previous row.
    Instance * w = NewWindow();
    Window::anchor.Set(w, c.anchor);
    Window::sizeAnchor.Set(w, c.size);
    auto isSet = [&](const auto & ref) { return ((bool (*)(Instance *))ref.property->IsSet)(w); };
    EXPECT_EQ(isSet(Window::sizeAnchor), c.sizeAnchor) << c.what;
    EXPECT_EQ(isSet(Window::size), c.size_) << c.what;
    EXPECT_EQ(isSet(Window::clientSize), c.clientSize) << c.what;
  }
}

TEST_F(WindowPropertiesTest, SizeAnchorReadsTheCurrentSizeAndInitSizeTheRequested) {
  Instance * w = NewWindow();
  Window::clientSize.Set(w, {300, 200});
  // Setting clientSize marks both sides as client sizes in the requested size anchor.
  SizeAnchor requested = Window::sizeAnchor.Get(w);
  EXPECT_TRUE(requested.isClientW && requested.isClientH);
  /* What layout made of it (decorations, limits) differs from the request. */
  Window::Of(w)->clientSize = {280, 190};
  Window::Of(w)->size = {290, 220};
  SizeAnchor current = Window::sizeAnchor.Get(w);
  EXPECT_EQ(current.size.w, 280);
  EXPECT_EQ(current.size.h, 190);
  // initSize keeps the request of 300 x 200, not the laid-out 280 x 190.
  EXPECT_EQ(Window::initSize.Get(w).w, 300);
  EXPECT_EQ(Window::initSize.Get(w).h, 200);
  // A client width with a window height: the getter then takes w from clientSize and h from size.
  Window::sizeAnchor.Set(w, {{100, 100}, true, false});
  Window::Of(w)->clientSize = {90, 80};
  Window::Of(w)->size = {110, 120};
  current = Window::sizeAnchor.Get(w);
  EXPECT_EQ(current.size.w, 90);  /* a client width */
  EXPECT_EQ(current.size.h, 120); /* a window height */
}

TEST_F(WindowPropertiesTest, ScrollAreaIsSetWhenLargerThanTheClient) {
  Instance * w = NewWindow();
  Window::clientSize.Set(w, {100, 100});
  // A single check covers both dimensions: the scroll area counts when it is larger than the
  // client in width or height.
  auto isSet = [&] { return ((bool (*)(Instance *))Window::scrollArea.property->IsSet)(w); };
  EXPECT_FALSE(isSet());
  Window::scrollArea.Set(w, {100, 150});
  // 150 exceeds the client height of 100.
  EXPECT_TRUE(isSet());
  Window::scrollArea.Set(w, {50, 50});
  // A scroll area smaller than the client does not count.
  EXPECT_FALSE(isSet());
}

TEST_F(WindowPropertiesTest, MasterReadsTheParentUntilGiven) {
  Instance * parent = NewWindow();
  Instance * w = NewWindow(parent);
  // With no master given, the master getter reports the parent.
  EXPECT_EQ(Window::master.Get(w), parent);
  Instance * other = NewWindow();
  Window::master.Set(w, other);
  EXPECT_EQ(Window::master.Get(w), other);
  // The setter also puts w in other's slave list.
  EXPECT_EQ(Slaves(other), std::vector<Instance *>{w});
  EXPECT_EQ(Window::firstSlave.Get(other), w);
}

TEST_F(WindowPropertiesTest, MasterSetterMovesListsAndRefusesLoops) {
  Instance * a = NewWindow();
  Instance * b = NewWindow();
  Instance * s1 = NewWindow();
  Instance * s2 = NewWindow();
  Window::master.Set(s1, a);
  Window::master.Set(s2, a);
  // Slaves are added at the end of the list, so s1 links to s2 and s2 ends the list.
  EXPECT_EQ(Window::nextSlave.Get(s1), s2);
  EXPECT_EQ(Window::nextSlave.Get(s2), nullptr);
  Window::isDefault.Set(s2, true);
  // Setting isDefault stores the window as its master's defaultControl.
  EXPECT_EQ(Window::Of(a)->defaultControl, s2);
  /* A loop through the masters is refused: a is s1's master. */
  Window::master.Set(a, s1);
  // a stays without a master, since s1 already has a as its master.
  EXPECT_EQ(Window::Of(a)->master, nullptr);
  Window::master.Set(s1, s1);
  // A window cannot be its own master; s1 keeps a.
  EXPECT_EQ(Window::Of(s1)->master, a);
  /* Moving keeps the default where it may go. */
  Window::master.Set(s2, b);
  EXPECT_EQ(Slaves(a), std::vector<Instance *>{s1});
  EXPECT_EQ(Slaves(b), std::vector<Instance *>{s2});
  // The default moved with s2: a has none left, and b now has s2 as its default.
  EXPECT_EQ(Window::Of(a)->defaultControl, nullptr);
  EXPECT_EQ(Window::Of(b)->defaultControl, s2);
}

TEST_F(WindowPropertiesTest, IsDefaultTakesOverFromThePreviousDefault) {
  Instance * master = NewWindow();
  Instance * ok = NewWindow(master);
  Instance * cancel = NewWindow(master);
  Window::isDefault.Set(ok, true);
  Window::isDefault.Set(cancel, true);
  // The new default replaces the old one, so ok no longer reports isDefault.
  EXPECT_FALSE(Window::isDefault.Get(ok));
  EXPECT_EQ(Window::Of(master)->defaultControl, cancel);
  Window::isDefault.Set(ok, false); /* not the default: nothing to clear */
  EXPECT_EQ(Window::Of(master)->defaultControl, cancel);
  Window::isDefault.Set(cancel, false);
  EXPECT_EQ(Window::Of(master)->defaultControl, nullptr);
}

TEST_F(WindowPropertiesTest, IsEnabledFollowsTheAncestors) {
  Instance * top = NewWindow();
  Instance * middle = NewWindow(top);
  Instance * leaf = NewWindow(middle);
  EXPECT_TRUE(Window::isEnabled.Get(leaf));
  Window::disabled.Set(top, true);
  // isEnabled looks up through every ancestor; the disabled property reads only the window's own
  // flag.
  EXPECT_FALSE(Window::isEnabled.Get(leaf));
  EXPECT_FALSE(Window::disabled.Get(leaf));
  Window::disabled.Set(top, false);
  Window::disabled.Set(leaf, true);
  // A disabled leaf does not affect its ancestors.
  EXPECT_TRUE(Window::isEnabled.Get(middle));
  EXPECT_FALSE(Window::isEnabled.Get(leaf));
}

TEST_F(WindowPropertiesTest, ParentSetterKeepsTheChildLists) {
  Instance * a = NewWindow();
  Instance * b = NewWindow();
  Instance * c1 = NewWindow(a);
  Instance * c2 = NewWindow(a);
  Instance * grandchild = NewWindow(c1);
  EXPECT_EQ(Children(a), (std::vector<Instance *>{c1, c2}));
  EXPECT_EQ(Window::lastChild.Get(a), c2);
  Window::parent.Set(c1, b);
  EXPECT_EQ(Children(a), std::vector<Instance *>{c2});
  EXPECT_EQ(Children(b), std::vector<Instance *>{c1});
  // a keeps only c2 in its cycle list once c1 has left.
  EXPECT_EQ(Window::Of(a)->cycleList.count, 1);
  // c1 was added to b's order list when it moved there.
  EXPECT_EQ(Window::Of(b)->orderList.count, 1);
  /* Into itself or a descendant: nothing changes. */
  Window::parent.Set(c1, grandchild);
  Window::parent.Set(c1, c1);
  // Moving into a descendant or into itself is refused, and c1 stays under b.
  EXPECT_EQ(Window::parent.Get(c1), b);
  EXPECT_EQ(Children(b), std::vector<Instance *>{c1});
}

TEST_F(WindowPropertiesTest, InactiveLeavesAndRejoinsTheActivationLists) {
  Instance * parent = NewWindow();
  Instance * a = NewWindow(parent);
  Instance * b = NewWindow(parent);
  auto * p = Window::Of(parent);
  EXPECT_EQ(p->cycleList.count, 2);
  EXPECT_EQ(p->orderList.count, 2);
  Window::inactive.Set(a, true);
  // Becoming inactive takes the window out of both of its parent's lists.
  EXPECT_EQ(p->cycleList.count, 1);
  EXPECT_EQ(p->orderList.count, 1);
  EXPECT_EQ(Window::Of(a)->cycleItem, nullptr);
  /* Back: the cycle item at the front; the order item before the active child's. */
  p->activeChild = b;
  Window::inactive.Set(a, false);
  EXPECT_EQ(p->cycleList.first, Window::Of(a)->cycleItem);
  EXPECT_EQ(Window::Of(a)->orderItem->next, Window::Of(b)->orderItem);
  /* A noCycle window stays out of the cycle. */
  Window::inactive.Set(a, true);
  Window::noCycle.Set(a, true);
  Window::inactive.Set(a, false);
  // noCycle keeps a out of the cycle list, but it still rejoins the order list.
  EXPECT_EQ(Window::Of(a)->cycleItem, nullptr);
  EXPECT_NE(Window::Of(a)->orderItem, nullptr);
  p->activeChild = nullptr;
}

/* The save dialog is held: the window's last reference does not leave it dangling. */
TEST_F(WindowPropertiesTest, SaveDialogIsHeldAndReleased) {
  Instance * dialog = NewWindow();
  Instance * other = NewWindow();
  // Made without NewWindow so the test can drop its last reference itself.
  Instance * w = Window::New();
  eInstance_IncRef(w);
  Window::saveDialog.Set(w, dialog);
  // One reference comes from NewWindow and the other is the hold taken by w.
  EXPECT_EQ(dialog->_refCount, 2);
  Window::saveDialog.Set(w, other);
  // Replacing the dialog releases the old one and holds the new one.
  EXPECT_EQ(dialog->_refCount, 1);
  EXPECT_EQ(other->_refCount, 2);
  eInstance_DecRef(w);
  // Dropping w's last reference also releases the dialog it held.
  EXPECT_EQ(other->_refCount, 1);
}

TEST_F(WindowPropertiesTest, CaptionAndTextShareTheValueAndTellTheirWatchers) {
  Instance * w = NewWindow();
  // Static so the capture-free lambdas, which turn into plain function pointers, can reach it.
  static std::vector<std::string> heard;
  heard.clear();
  eInstance_Watch(w, Window::caption.property, nullptr, [](void *, void *) { heard.push_back("caption"); });
  eInstance_Watch(w, Window::text.property, nullptr, [](void *, void *) { heard.push_back("text"); });
  Window::caption.Set(w, "Study");
  EXPECT_STREQ(Window::text.Get(w), "Study");
  Window::text.Set(w, "Patient");
  EXPECT_STREQ(Window::caption.Get(w), "Patient");
  // Each watcher hears only the property it was set through, even though both properties share one
  // value.
  EXPECT_EQ(heard, (std::vector<std::string>{"caption", "text"}));
  Window::caption.Set(w, nullptr);
  EXPECT_EQ(Window::caption.Get(w), nullptr);
  // Removes every watch on w before the window is released.
  eInstance_StopWatching(w, nullptr, nullptr);
}

TEST_F(WindowPropertiesTest, PercentageText) {
  struct Case {
    float value;
    const char * text;
  } cases[] = {{0.5f, "0.5"}, {1.0f, "1"}, {0.25f, "0.25"}, {10.0f, "10"}, {0.1f, "0.1"},  {2.5f, "2.5"},
               {3.0f, "3"},   {0.0f, "0"}, {-1.5f, "-1.5"}, {0.004f, "0"}, {100.0f, "100"}};
  // Each value is printed through Percentage's string conversion. 0.004 prints as 0, so very small
  // fractions are rounded away, and whole numbers print with no decimal point.
  for (const Case & c : cases) {
    char buffer[zovra::sys::MAX_F_STRING] = "";
    // needClass is passed in and out by the conversion; it starts true.
    bool needClass = true;
    EXPECT_STREQ(CallOnGetString(Percentage::_class, &c.value, buffer, nullptr, &needClass), c.text) << c.value;
  }
}

TEST_F(WindowPropertiesTest, IsInsideTakesWindowCoordinates) {
  Instance * w = NewWindow();
  Window::position.Set(w, {500, 400}); /* far from the origin: screen coordinates would miss */
  Window::size.Set(w, {20, 10});
  struct Case {
    int x, y;
    bool inside;
  } cases[] = {{0, 0, true}, {19, 9, true}, {20, 9, false}, {19, 10, false}, {-1, 0, false}, {505, 405, false}};
  for (const Case & c : cases) EXPECT_EQ(Window::IsInside(w, c.x, c.y), c.inside) << c.x << "," << c.y;
}

/* A controller takes the events it has over, in front of the window's own, and gives the window
   its table back. */
int windowKeyDowns, controllerKeyDowns;
// Chooses what the controller's handler returns, and so whether the window's own handler runs
// after it.
bool controllerAnswer;
// Records the first argument the controller's handler got, to check it is the controlled value.
Instance * controllerObject;
// The window's own handler: it counts its calls and lets the event go on.
bool Counting_OnKeyDown(Instance *, uint32, uint32) {
  windowKeyDowns++;
  return true;
}
// The controller's handler takes the object first and then the window, followed by the key
// arguments.
bool Controller_OnKeyDown(Instance * object, Instance *, uint32, uint32) {
  controllerKeyDowns++;
  controllerObject = object;
  return controllerAnswer;
}

TEST_F(WindowPropertiesTest, ControllerSwapsAndRestoresTheTable) {
  Instance * w = NewWindow();
  Window::OnKeyDown.SetOn(w, &Counting_OnKeyDown);
  // The whole table is copied before the controller is set, so its restoration can be compared
  // entry by entry.
  Function * tableBefore = w->_vTbl;
  std::vector<Function> entriesBefore(tableBefore, tableBefore + Window::_class->vTblSize);

  Instance * controller = WindowController::New();
  /* A controller's bodies take the object they run on first: not the window slot's type. */
  eInstance_SetMethod(controller, "OnKeyDown", (void *)Controller_OnKeyDown);
  // The controlled value is passed as the object argument of the controller's bodies; the loop
  // below checks it arrives as 0x1234.
  WindowController::controlled.Set(controller, 0x1234);
  Window::controller.Set(w, controller);
  EXPECT_EQ(WindowController::window.Get(controller), w);
  // Setting the controller on the window leaves its count at the one from New.
  EXPECT_EQ(controller->_refCount, 1);

  struct Case {
    bool answer;
    int windowCalls;
    bool result;
  } cases[] = {{true, 1, true}, {false, 0, false}};
  for (const Case & c : cases) {
    windowKeyDowns = controllerKeyDowns = 0;
    controllerAnswer = c.answer;
    EXPECT_EQ(Window::OnKeyDown(w, 30, 'a'), c.result);
    EXPECT_EQ(controllerKeyDowns, 1);
    EXPECT_EQ(windowKeyDowns, c.windowCalls);
    EXPECT_EQ(controllerObject, (Instance *)(intptr_t)0x1234);
  }
  /* Events the controller has no forwarder for stay the window's own. */
  EXPECT_EQ(w->_vTbl[Window::IsInside.Slot()], entriesBefore[Window::IsInside.Slot()]);

  Window::controller.Set(w, nullptr);
  EXPECT_EQ(WindowController::window.Get(controller), nullptr);
  std::vector<Function> entriesAfter(w->_vTbl, w->_vTbl + Window::_class->vTblSize);
  // Every slot, not only OnKeyDown, is back to what it was before the controller was set.
  EXPECT_EQ(entriesAfter, entriesBefore);
  windowKeyDowns = controllerKeyDowns = 0;
  Window::OnKeyDown(w, 30, 'a');
  EXPECT_EQ(controllerKeyDowns, 0);
  // With the controller gone, the key goes only to the window's own handler.
  EXPECT_EQ(windowKeyDowns, 1);
}

/* A window on its class's shared table gets a table of its own while controlled. */
TEST_F(WindowPropertiesTest, ControllerOfAWindowOnTheSharedTable) {
  Instance * w = NewWindow();
  Instance * controller = WindowController::New();
  // The test keeps its own reference so it can release the controller after clearing it from the
  // window.
  eInstance_IncRef(controller);
  Window::controller.Set(w, controller);
  // The window's table is no longer the class's shared one.
  EXPECT_NE(w->_vTbl, Window::_class->_vTbl);
  // The class's shared table is left untouched.
  EXPECT_EQ(Window::_class->_vTbl[Window::OnKeyDown.Slot()], EmptySlot());
  EXPECT_TRUE(Window::OnKeyDown(w, 1, 0)); /* neither has a body: the event goes on */
  Window::controller.Set(w, nullptr);
  // After the controller is cleared, the OnKeyDown slot is empty again.
  EXPECT_EQ(w->_vTbl[Window::OnKeyDown.Slot()], EmptySlot());
  eInstance_DecRef(controller);
}

}  // namespace
