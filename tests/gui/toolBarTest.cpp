/* The tool bar gives its children its master; a tool button finds its menu item through the
   member position the registry gives for it, inside the master only and pointer-aligned, takes
   the item's picture, and a click selects the item (none: the click answers false). */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/graphicsResources.h"
#include "gui/controls/menu.h"
#include "gui/controls/toolBar.h"
#include "tests/gui/inputFixture.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;
using zovra::ToolBar;
using zovra::ToolButton;

namespace toolbar_test {

/* A form that keeps its menu items in members, as the program's main window does. */
struct Form : RuntimeClass<Form> {
  // Declares Form as a class derived from zovra::gui::Window, so MemberAt can look its members up
  // by name in the registry.
  static constexpr ClassDeclaration declaration{"toolbar_test::Form", "zovra::gui::Window", normalClass};
  // count comes before the two item pointers, so saveItem and loadItem sit at different offsets,
  // neither at the start of Data.
  struct Data {
    int count;
    Instance * saveItem;
    Instance * loadItem;
  };
  // Each Member call gives the registry a name, a type name and the field's place in Data;
  // MemberAt finds saveItem and loadItem by these names.
  static void Describe(ClassBuilder<Form> & c) {
    c.Member("count", "int", &Data::count);
    c.Member("saveItem", "zovra::gui::controls::MenuItem", &Data::saveItem);
    c.Member("loadItem", "zovra::gui::controls::MenuItem", &Data::loadItem);
  }
};

}  // namespace toolbar_test

namespace {

using toolbar_test::Form;

// Texts of the selected items, in order, plus the window each selection was reported on; SetUp and
// every case clear them.
std::vector<std::string> chosen;
Instance * chosenOn = nullptr;
// Installed as NotifySelect on both items; the cases that expect an item expect the click to
// answer true, which this return value supplies.
bool Chosen(Instance * window, Instance * item, uint32) {
  chosen.push_back(MenuItem::Of(item)->text);
  chosenOn = window;
  return true;
}

class ToolBarTest : public InputFixture {
 protected:
  // A null class from registration stops the test here.
  void RegisterMore() override { ASSERT_NE(RegisterRuntimeClass<Form>(app), nullptr); }
  void SetUp() override {
    InputFixture::SetUp();
    chosen.clear();
    // The extra reference keeps form alive until TearDown releases it after DestroyTree.
    form = Form::New();
    eInstance_IncRef(form);
    Window::position.Set(form, {20, 20});
    Window::size.Set(form, {300, 200});
    // Both items are made, held and given Chosen before the form is created; their texts are set
    // next, and Chosen reads them.
    for (Instance ** slot : {&Form::Of(form)->saveItem, &Form::Of(form)->loadItem}) {
      *slot = MenuItem::New();
      eInstance_IncRef(*slot);
      MenuItem::NotifySelect.SetOn(*slot, Chosen);
    }
    MenuItem::text.Set(Form::Of(form)->saveItem, "Save");
    MenuItem::text.Set(Form::Of(form)->loadItem, "Load");
    ASSERT_TRUE(Window::Create(form));
  }
  void TearDown() override {
    // Destroys the tree only when it is not already destroyed, so it is never destroyed twice.
    if (!Window::State(form, StateFlags::destroyed)) Window::DestroyTree(form, 0);
    // Releases the references taken in SetUp, items first and then the form.
    for (Instance * item : {Form::Of(form)->saveItem, Form::Of(form)->loadItem}) eInstance_DecRef(item);
    eInstance_DecRef(form);
    InputFixture::TearDown();
  }
  // Turns a member name into a byte position in the whole instance, the class offset plus the
  // member's offset: with a class offset of 16 and a member offset of 8 it gives 24; 0 when the
  // name is unknown, the same value the cases use for none.
  static uintptr MemberAt(const char * name) {
    DataMember * m = eClass_FindDataMember(Form::_class, name, Form::_class->module, nullptr, nullptr);
    return m ? (uintptr)(Form::_class->offset + m->offset) : 0;
  }
  Instance * form = nullptr;
};

TEST_F(ToolBarTest, AToolButtonNamesItsItemByAMemberOfTheMaster) {
  const uintptr save = MemberAt("saveItem");
  ASSERT_NE(save, 0u);
  // The save position must be pointer-aligned, so that save + 1 is the only case that is
  // misaligned.
  ASSERT_EQ(save % sizeof(void *), 0u);
  struct Case {
    const char * what;
    uintptr position;
    const char * chosen; /* null: none, the click answers false */
  } cases[] = {
      {"the save member", save, "Save"},
      {"the load member", MemberAt("loadItem"), "Load"},
      {"none", 0, nullptr},
      {"not pointer-aligned", save + 1, nullptr},
      {"inside the header", sizeof(void *), nullptr},
      {"past the instance", (uintptr)Form::_class->structSize, nullptr},
      {"far past it", (uintptr)1 << 20, nullptr},
      {"the last bytes of the instance", (uintptr)Form::_class->structSize - sizeof(void *) / 2, nullptr},
  };
  // Each case builds a new bar and button and destroys them at the end, so no case sees state from
  // the one before.
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    chosen.clear();
    chosenOn = nullptr;
    Instance * bar = ToolBar::New();
    Window::parent.Set(bar, form);
    Instance * button = ToolButton::New();
    Window::parent.Set(button, bar);
    // The position is set before the bar gets its master and before Create, when the bar hands
    // that master to its children.
    ToolButton::menuItemPtr.Set(button, c.position);
    Window::master.Set(bar, form);
    ASSERT_TRUE(Window::Create(bar));
    EXPECT_EQ(Window::Of(button)->master, form) << "the bar's master reaches its buttons";
    // nextButton, one of the Stacker's own end buttons, must not take the master that the tool
    // buttons take.
    EXPECT_NE(Window::Of(Stacker::Of(bar)->nextButton)->master, form) << "its own end buttons stay its own";
    // Calls the clicked handler as the form would, with the button as the sender.
    const bool result = Button::NotifyClicked.Through(button, form, button, 0, 0, 0u);
    if (c.chosen) {
      EXPECT_TRUE(result);
      EXPECT_EQ(chosen, std::vector<std::string>{c.chosen});
      EXPECT_EQ(chosenOn, form);
    } else {
      EXPECT_FALSE(result);
      EXPECT_TRUE(chosen.empty());
      // A rejected position leaves the button with no resolved menu item.
      EXPECT_EQ(ToolButton::menuItem.Get(button), nullptr);
    }
    Window::DestroyTree(bar, 0);
  }
}

TEST_F(ToolBarTest, AToolButtonShowsItsItemsPictureOrKeepsItsOwn) {
  // Runs once with a picture on the save item and once with the item's picture cleared.
  for (bool itemHasPicture : {true, false}) {
    SCOPED_TRACE(itemHasPicture ? "the item has a picture" : "it has none");
    Instance * item = Form::Of(form)->saveItem;
    if (itemHasPicture) {
      Instance * picture = zovra::gfx::BitmapResource::New();
      zovra::gfx::BitmapResource::fileName.Set(picture, "<:zovra>elements/arrowUp.png");
      // Graying the item's picture lets the test check that the button's copy keeps the flag.
      zovra::gfx::BitmapResource::grayed.Set(picture, true);
      MenuItem::bitmap.Set(item, picture);
    } else {
      MenuItem::bitmap.Set(item, nullptr);
    }
    // The button's own picture: the case with no item picture must show it unchanged.
    Instance * own = zovra::gfx::BitmapResource::New();
    zovra::gfx::BitmapResource::fileName.Set(own, "<:zovra>elements/arrowDown.png");
    /* Never created, the button is held here: nothing else would end it. */
    Instance * button = ToolButton::New();
    eInstance_IncRef(button);
    Window::parent.Set(button, form);
    Button::bitmap.Set(button, own);
    ToolButton::menuItemPtr.Set(button, MemberAt("saveItem"));
    // The picture is read right after master is set, with no Create, so the button takes the
    // item's picture when these two values are set.
    Window::master.Set(button, form);
    Instance * shown = Button::bitmap.Get(button);
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(zovra::gfx::BitmapResource::Of(shown)->fileName,
                 itemHasPicture ? "<:zovra>elements/arrowUp.png" : "<:zovra>elements/arrowDown.png");
    if (itemHasPicture) {
      // Same file name and grayed flag, but a separate resource instance from the item's.
      EXPECT_NE(shown, MenuItem::Of(item)->bitmap) << "a picture of its own";
      EXPECT_TRUE(zovra::gfx::BitmapResource::grayed.Get(shown));
    }
    // The button is 24 by 24 even though it was never created.
    EXPECT_EQ(Window::Of(button)->size.w, 24);
    EXPECT_EQ(Window::Of(button)->size.h, 24);
    eInstance_DecRef(button);
  }
}

}  // namespace
