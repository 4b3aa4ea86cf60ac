/* The selector bar on the Test driver: its classes' data, slots and properties; selection by
   click, Select and removal (bold, one notice, one checked); renaming through the edit box with
   Enter, Escape, F2 and a master that refuses; and a seeded fuzz of clicks, keys, typed random
   bytes, adds and removes. */
#include <cstring>
#include <string>
#include <vector>

#include "graphics/graphicsResources.h"
#include "gui/controls/editBox.h"
#include "gui/controls/selectorBar.h"
#include "gui/core/control.h"
#include "gui/core/key.h"
#include "object/memory/memory.h"
#include "tests/common/fuzz.h"
#include "tests/gui/guiFixture.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;

namespace {

std::vector<std::string> notices; /* "clicked <caption>", "rename <old> -> <new>" */
bool refuseRename = false;

bool Clicked(Instance *, Instance * button, int, int, uint32) {
  const char * caption = Window::caption.Get(button);
  notices.push_back(std::string("clicked ") + (caption ? caption : ""));
  return true;
}

bool Rename(Instance *, Instance *, char ** oldName, char ** newName) {
  notices.push_back(std::string("rename ") + *oldName + " -> " + *newName);
  return !refuseRename;
}

class SelectorBarTest : public GuiFixture {
 protected:
  // Runs for every test: root is created here, while the bar is only configured and is created
  // later by MakeBar, after its buttons are added. Each gets an extra reference that TearDown
  // releases.
  void SetUp() override {
    GuiFixture::SetUp();
    StartGui(true);
    notices.clear();
    refuseRename = false;
    root = Window::New();
    eInstance_IncRef(root);
    Window::position.Set(root, {20, 20});
    Window::size.Set(root, {500, 200});
    ASSERT_TRUE(Window::Create(root));
    bar = SelectorBar::New();
    eInstance_IncRef(bar);
    Window::parent.Set(bar, root);
    Window::position.Set(bar, {0, 0});
    Window::size.Set(bar, {500, 40});
  }
  // Destroys root only if a test has not already destroyed it. The references are released after
  // destruction.
  void TearDown() override {
    if (!Window::State(root, StateFlags::destroyed)) Window::Destroy(root, 0);
    eInstance_DecRef(bar);
    eInstance_DecRef(root);
    GuiFixture::TearDown();
  }
  // Every notice goes to root through handlers set on the button itself. The parent is set last,
  // so the button joins the bar with caption, id, master and handlers already in place; on a bar
  // that is already created, that is the point it appears. Without an id argument, buttons share
  // id 0.
  Instance * AddButton(const char * caption, bool editable, int64 id = 0) {
    Instance * b = editable ? EditableSelectorButton::New() : SelectorButton::New();
    Window::caption.Set(b, caption);
    Window::id.Set(b, id);
    Window::master.Set(b, root);
    /* A button's notices to its master run through the button's own table. */
    Button::NotifyClicked.SetOn(b, Clicked);
    if (editable) {
      EditableSelectorButton::OnRename.SetOn(b, Rename);
      EditableSelectorButton::renameable.Set(b, true);
    }
    Window::parent.Set(b, bar);
    return b;
  }
  // count must be at most 5, the size of names. Ids run 100 + i, so with three buttons
  // FindButtonByID(bar, 101) is the second. Buttons go into `buttons` in bar order.
  void MakeBar(int count, bool editable) {
    static const char * names[] = {"One", "Two", "Three", "Four", "Five"};
    for (int i = 0; i < count; i++) buttons.push_back(AddButton(names[i], editable, 100 + i));
    ASSERT_TRUE(Window::Create(bar));
  }
  // Aims 5 pixels inside the window's absolute top-left corner and sends the message to the root
  // window. Delivery then goes by position, as a real click would.
  static void Mouse(Instance * window, const Window::MouseHandler & method) {
    const Point p = Window::Of(window)->absPosition;
    Modifiers mods = 0;
    Window::MouseMessage(Window::Of(window)->rootWindow, method, p.x + 5, p.y + 5, &mods, false, true);
  }
  // Press and release are separate messages. The focus holder test shows the selection's effects
  // wait for the release.
  static void Click(Instance * window) {
    Mouse(window, Window::OnLeftButtonDown);
    Mouse(window, Window::OnLeftButtonUp);
  }
  // Sent to root, so the key reaches whichever window has the focus. Only the key-down result is
  // returned.
  bool Press(Key key, unichar ch = 0) {
    const bool down = Window::KeyMessage(root, Window::OnKeyDown, key, ch);
    Window::KeyMessage(root, Window::OnKeyUp, key, ch);
    return down;
  }
  // A button with no font counts as not bold.
  static bool Bold(Instance * b) {
    Instance * font = Window::font.Get(b);
    return font && zovra::gfx::FontResource::bold.Get(font);
  }
  /* The checked buttons' captions, with the bold ones marked by '*'. */
  std::string Checked() {
    std::string out;
    for (int i = 0; i < Stacker::Count(bar); i++) {
      Instance * b = Stacker::At(bar, i);
      // Skips buttons that are neither checked nor bold. A bold but unchecked button still shows,
      // e.g. "One*(unchecked)", so a disagreement between bold and checked fails the comparison. A
      // single checked bold Two gives "Two*".
      if (!Button::checked.Get(b) && !Bold(b)) continue;
      if (!out.empty()) out += ",";
      out += std::string(Window::caption.Get(b)) + (Bold(b) ? "*" : "") + (Button::checked.Get(b) ? "" : "(unchecked)");
    }
    return out;
  }
  Instance * root = nullptr;
  Instance * bar = nullptr;
  // Only buttons added by MakeBar or pushed here. Buttons the fuzz adds are not recorded.
  std::vector<Instance *> buttons;
};

TEST_F(SelectorBarTest, ClassesCarryTheirDataSlotsAndProperties) {
  Class * barClass = SelectorBar::_class;
  ASSERT_NE(barClass, nullptr);
  // Stacker is the base, which is what Count, At and direction are used on throughout.
  EXPECT_EQ(barClass->base, Stacker::_class);
  EXPECT_EQ(SelectorButton::_class->base, Button::_class);
  EXPECT_EQ(EditableSelectorButton::_class->base, SelectorButton::_class);
  struct Member {
    Class * cls;
    const char * name;
    const char * type;
    int offset;
    AccessMode access;
  } members[] = {
      {SelectorButton::_class, "focusHolder", "zovra::gui::Window", 0, publicAccess},
      {EditableSelectorButton::_class, "editBox", "zovra::gui::controls::EditBox", 0, privateAccess},
      {EditableSelectorButton::_class, "renameable", "bool", (int)sizeof(void *), privateAccess},
  };
  for (const Member & m : members) {
    SCOPED_TRACE(m.name);
    // Offsets are within each class's own data. editBox sits at 0 of EditableSelectorButton's part
    // and renameable one pointer after it.
    DataMember * d = eClass_FindDataMember(m.cls, m.name, app, nullptr, nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->dataTypeString, m.type);
    EXPECT_EQ(d->offset, m.offset);
    EXPECT_EQ(d->memberAccess, m.access);
  }
  const char * methods[] = {"AddButton", "RemoveButton", "Select", "FindButtonByID", "Clear"};
  for (const char * name : methods) EXPECT_NE(eClass_FindMethod(barClass, name, app), nullptr) << name;
  EXPECT_STREQ(eClass_FindMethod(barClass, "FindButtonByID", app)->dataTypeString,
               "zovra::gui::controls::SelectorButton FindButtonByID(int64 id)");
  Method * rename = eClass_FindMethod(EditableSelectorButton::_class, "OnRename", app);
  ASSERT_NE(rename, nullptr);
  // The slot number equals SelectorButton's table size, so OnRename takes the first slot past the
  // inherited ones.
  EXPECT_EQ(rename->vid, SelectorButton::_class->vTblSize) << "the one new slot";
  struct Prop {
    Class * cls;
    const char * name;
    bool set;
  } props[] = {{barClass, "selectedButton", false},
               {EditableSelectorButton::_class, "renameable", true},
               {EditableSelectorButton::_class, "editBox", false}};
  // selectedButton and editBox are read-only, and renameable can also be set. Every property must
  // have a getter.
  for (const Prop & p : props) {
    Property * prop = eClass_FindProperty(p.cls, p.name, app);
    ASSERT_NE(prop, nullptr) << p.name;
    EXPECT_EQ(prop->Set != nullptr, p.set) << p.name;
    EXPECT_NE(prop->Get, nullptr) << p.name;
  }
  /* Construction defaults. */
  EXPECT_EQ(Stacker::direction.Get(bar), ScrollDirection::horizontal);
  // Only the low 24 bits are compared, so the top byte of the colour is ignored.
  EXPECT_EQ(Window::background.Get(bar) & 0xFFFFFF, 0xE5EAF5u);
  EXPECT_EQ(Window::Of(bar)->clientSize.h, 40);
  // A standalone button never put in a bar. It holds its own reference and releases it at the end.
  Instance * b = SelectorButton::New();
  eInstance_IncRef(b);
  EXPECT_TRUE(Button::isRadio.Get(b));
  EXPECT_TRUE(Button::bevelOver.Get(b));
  EXPECT_EQ(Button::bitmap.Get(b), nullptr);
  EXPECT_TRUE(Window::isRemote.Get(b));
  EXPECT_EQ(Window::Of(b)->minClientSize.w, 44);
  EXPECT_EQ(Window::Of(b)->minClientSize.h, 22);
  eInstance_DecRef(b);
}

TEST_F(SelectorBarTest, SelectingShowsOneButtonBoldAndNotifiesOnce) {
  MakeBar(3, false);
  // MakeBar gave ids 100 to 102, so 101 is the second button; an unknown id gives null.
  EXPECT_EQ(SelectorBar::FindButtonByID(bar, 101), buttons[1]);
  EXPECT_EQ(SelectorBar::FindButtonByID(bar, 7), nullptr);
  // Select notifies the master exactly as a click does: one "clicked" notice.
  SelectorBar::Select(bar, buttons[0]);
  EXPECT_EQ(notices, (std::vector<std::string>{"clicked One"}));
  EXPECT_EQ(Checked(), "One*");
  /* Laid out in a row from the bar's margin, the bold one's width taken into account. */
  for (int i = 1; i < 3; i++) {
    // Each button starts at the previous one's right edge plus the bar's gap. This holds with the
    // bold first button's width included.
    const Window::Data * before = Window::Of(buttons[i - 1]);
    EXPECT_EQ(Window::Of(buttons[i])->position.x, before->position.x + before->size.w + Stacker::gap.Get(bar)) << i;
  }
  notices.clear();
  // A full click on an unselected button moves the selection, with one notice.
  Click(buttons[2]);
  EXPECT_EQ(notices, (std::vector<std::string>{"clicked Three"}));
  EXPECT_EQ(Checked(), "Three*");
  EXPECT_EQ(SelectorBar::selectedButton.Get(bar), buttons[2]);
}

/* The arrows step the selection along the bar, each step one notice; Clear takes every button. */
TEST_F(SelectorBarTest, ArrowsMoveTheSelectionAndClearEmptiesTheBar) {
  MakeBar(3, false);
  SelectorBar::Select(bar, buttons[0]);
  struct Step {
    Key key;
    const char * checked;
  } steps[] = {{KeyCode::right, "Two*"},
               {KeyCode::right, "Three*"},
               {KeyCode::left, "Two*"},
               {KeyCode::up, "One*"},
               {KeyCode::down, "Two*"}};
  // Up and down step like left and right on this horizontal bar. From Three, left gives Two, up
  // gives One, and down gives Two again.
  for (const Step & step : steps) {
    SCOPED_TRACE(step.checked);
    notices.clear();
    Press(step.key);
    EXPECT_EQ(Checked(), step.checked);
    // The caption is the expected text without its trailing '*', e.g. "Two*" becomes "Two".
    const std::string caption(step.checked, strlen(step.checked) - 1);
    EXPECT_EQ(notices, (std::vector<std::string>{"clicked " + caption}));
    // The selected button is also the bar's active child, so the next arrow key goes to it.
    EXPECT_EQ(Window::Of(bar)->activeChild, SelectorBar::selectedButton.Get(bar));
  }
  SelectorBar::Clear(bar);
  EXPECT_EQ(Stacker::Count(bar), 0);
  EXPECT_EQ(SelectorBar::selectedButton.Get(bar), nullptr);
}

/* Destroying a bar, one of its buttons renaming, destroys each button once and lets it go. */
TEST_F(SelectorBarTest, DestroyingTheBarDestroysAndReleasesItsButtons) {
  // Editable buttons, so the click on the already selected second button opens its editor. The bar
  // is then destroyed mid-rename.
  MakeBar(3, true);
  SelectorBar::Select(bar, buttons[1]);
  Click(buttons[1]);
  ASSERT_NE(EditableSelectorButton::editBox.Get(buttons[1]), nullptr) << "renaming";
  // Extra references keep the buttons alive to inspect after the bar is gone.
  for (Instance * b : buttons) eInstance_IncRef(b);
  Window::Destroy(bar, 0);
  // The fixture's reference to the bar goes here; bar is nulled so the fixture no longer holds it.
  eInstance_DecRef(bar);
  bar = nullptr;
  for (Instance * b : buttons) {
    EXPECT_TRUE(Window::State(b, StateFlags::destroyed));
    // A count of 1 means the bar and the open editor released every reference of theirs.
    EXPECT_EQ(b->_refCount, 1) << "only the test's own reference left";
    eInstance_DecRef(b);
  }
}

TEST_F(SelectorBarTest, RemovingAButtonSelectsANeighbour) {
  struct Case {
    const char * what;
    int selected; /* before the removal */
    int removed;
    const char * after;
  } cases[] = {
      {"a middle button: the one after it", 1, 1, "Three*"},
      {"the last button: the one before it", 2, 2, "Two*"},
      {"an unselected one still moves the selection", 0, 1, "Three*"},
      {"the first", 0, 0, "Two*"},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    // The old pointers are dropped because Clear takes those buttons from the bar.
    buttons.clear();
    SelectorBar::Clear(bar);
    // Only the first case creates the bar. Later cases add three buttons to the created bar, all
    // with id 0.
    if (!Window::State(bar, StateFlags::created))
      MakeBar(3, false);
    else
      for (const char * n : {"One", "Two", "Three"}) buttons.push_back(AddButton(n, false));
    ASSERT_EQ(Stacker::Count(bar), 3);
    SelectorBar::Select(bar, buttons[c.selected]);
    notices.clear();
    SelectorBar::RemoveButton(bar, buttons[c.removed]);
    EXPECT_EQ(Stacker::Count(bar), 2);
    EXPECT_EQ(Checked(), c.after);
    ASSERT_EQ(notices.size(), 1u);
    // With One selected and Two removed, Three is selected and the single notice is "clicked
    // Three".
    EXPECT_EQ(notices[0], std::string("clicked ") + std::string(c.after, strlen(c.after) - 1));
  }
}

TEST_F(SelectorBarTest, RenamingThroughTheEditBox) {
  struct Case {
    const char * what;
    bool f2; /* open by F2 on the unselected second button, else click the selected first */
    const char * typed;
    Key close;
    bool refuse;
    const char * name; /* after */
    std::vector<std::string> notices;
  } cases[] = {
      /* A click on the selected button is a radio click too: it tells the master on release. */
      {"Enter with a changed text", false, "Xy", KeyCode::enter, false, "Xy", {"clicked One", "rename One -> Xy"}},
      {"Escape drops the edit", false, "Xy", KeyCode::escape, false, "One", {"clicked One"}},
      {"a refusing master keeps the name",
       false,
       "Xy",
       KeyCode::enter,
       true,
       "One",
       {"clicked One", "rename One -> Xy"}},
      {"Enter with nothing typed asks nobody", false, "", KeyCode::enter, false, "One", {"clicked One"}},
      {"F2 selects and opens", true, "Z", KeyCode::enter, false, "Z", {"clicked Two", "rename Two -> Z"}},
  };
  // Both buttons stay in the bar across cases.
  MakeBar(2, true);
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    // Captions are reset because an earlier case may have renamed One or Two.
    Window::caption.Set(buttons[0], "One");
    Window::caption.Set(buttons[1], "Two");
    // One is selected each time, so in the F2 case Two is unselected when F2 arrives.
    SelectorBar::Select(bar, buttons[0]);
    refuseRename = c.refuse;
    Instance * target = c.f2 ? buttons[1] : buttons[0];
    if (c.f2) {
      // Activating Two makes it the window that receives F2.
      ASSERT_TRUE(Window_Activate(buttons[1]));
    }
    notices.clear();
    if (c.f2)
      Press(KeyCode::f2);
    else
      Click(buttons[0]);
    Instance * editor = EditableSelectorButton::editBox.Get(target);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Window::Of(editor)->parent, target);
    EXPECT_STREQ(EditBox::contents.Get(editor), Window::caption.Get(target));
    // The whole caption is selected, so typing replaces it: "Xy" replaces "One" rather than
    // appending.
    EXPECT_EQ(EditBox_SelSize(editor), strlen(Window::caption.Get(target))) << "all selected";
    // Each character goes in as key a with the character attached.
    for (const char * p = c.typed; *p; p++) Press(KeyCode::a, (unichar)(unsigned char)*p);
    Press(c.close);
    // Enter and Escape both close the editor.
    EXPECT_EQ(EditableSelectorButton::editBox.Get(target), nullptr);
    EXPECT_STREQ(Window::caption.Get(target), c.name);
    EXPECT_EQ(notices, c.notices);
    // The F2 case also moved the selection to Two.
    EXPECT_EQ(SelectorBar::selectedButton.Get(bar), target);
  }
}

TEST_F(SelectorBarTest, FuzzedClicksKeysRenamesAddsAndRemoves) {
  // The second argument is unused. Each call makes 25 random steps on whatever the bar holds.
  const auto steps = [&](fuzz::Rng & rng, uint64_t) {
    for (int step = 0; step < 25; step++) {
      const int n = Stacker::Count(bar);
      // Null on an empty bar; every branch that uses it checks for null first.
      Instance * some = n ? Stacker::At(bar, (int)rng.Below((uint64_t)n)) : nullptr;
      // Nine branches: random values 0 to 7 as listed, and 8 presses Tab.
      switch (rng.Below(9)) {
      case 0:
        if (some) Click(some);
        break;
      case 1:
        if (some) Window_Activate(some);
        Press(KeyCode::f2);
        break;
      case 2: {
        fuzz::Bytes text = fuzz::RandomBytes(rng, 24);
        if (rng.OneIn(2)) {
          for (uint8_t byte : text) Press(KeyCode::a, byte);
        } else {
          /* Pasted bytes reach the editor as they are: invalid UTF-8, NULs, CR and LF. */
          zovra::gui::testing::TestDriver().clipboard.assign(text.begin(), text.end());
          Press(KeyModifier::ctrl | KeyCode::v);
        }
        break;
      }
      case 3: Press(rng.OneIn(2) ? KeyCode::enter : KeyCode::escape); break;
      case 4:
        // Refusal is picked at random here and stays in force for renames in later steps.
        refuseRename = rng.OneIn(2);
        if (some) SelectorBar::Select(bar, some);
        break;
      case 5:
        // Adds stop once the bar holds 6 buttons.
        if (n < 6) {
          fuzz::Bytes name = fuzz::RandomBytes(rng, 12);
          std::string caption(name.begin(), name.end());
          // OneIn(4) == false makes about three in four new buttons editable. The name is random
          // bytes and may hold a NUL, which ends the caption early.
          Instance * b = AddButton(caption.c_str(), rng.OneIn(4) == false);
          (void)b;
        }
        break;
      case 6:
        if (some) SelectorBar::RemoveButton(bar, some);
        break;
      case 7:
        // A one-byte caption. A zero byte makes it empty.
        if (some) Window::caption.Set(some, std::string(1, (char)rng.Byte()).c_str());
        break;
      default: Press(KeyCode::tab); break;
      }
      // After every step at most one button may be checked, whatever the step did.
      int checked = 0;
      for (int i = 0; i < Stacker::Count(bar); i++)
        if (Button::checked.Get(Stacker::At(bar, i))) checked++;
      ASSERT_LE(checked, 1);
    }
  };
  /* A first run makes once what runs make once (an editor's, the clipboard's); the count the
     second run comes back to is taken after it, in the state both end in: the bar emptied, no
     editor open. */
  MakeBar(3, true);
  fuzz::Run(60, steps);
  // Escape closes any editor left open before the bar is cleared.
  Press(KeyCode::escape);
  SelectorBar::Clear(bar);
  // The baseline is taken after the first run, in the emptied state the second run must return to.
  const int liveBefore = LivePooledBlocks();
  // These join the already created bar without being recorded in `buttons`.
  for (const char * name : {"One", "Two", "Three"}) AddButton(name, true);
  ASSERT_EQ(Stacker::Count(bar), 3);
  notices.clear();
  fuzz::Run(60, steps);
  bool renamed = false, clicked = false;
  for (const std::string & n : notices) {
    // rfind(prefix, 0) == 0 is a prefix test on each notice.
    renamed = renamed || n.rfind("rename ", 0) == 0;
    clicked = clicked || n.rfind("clicked ", 0) == 0;
  }
  EXPECT_TRUE(renamed && clicked) << "the run reached the editor and the master";
  /* Back to the emptied bar with no editor open: the blocks of the run are given back. */
  Press(KeyCode::escape);
  SelectorBar::Clear(bar);
  EXPECT_EQ(Stacker::Count(bar), 0);
  // "At most" allows the second run to end with fewer live blocks than the baseline.
  EXPECT_LE(LivePooledBlocks(), liveBefore);
}

}  // namespace

namespace {

/* A click that selects a button hands the focus to its focus holder, once the button is
   selected; a click on the selected one keeps the focus on the button. */
TEST_F(SelectorBarTest, AClickSelectingAButtonActivatesTheFocusHolder) {
  // The holder is a sibling of the bar under root, placed below it.
  Instance * holder = Window::New();
  Window::parent.Set(holder, root);
  Window::position.Set(holder, {0, 100});
  Window::size.Set(holder, {100, 50});
  ASSERT_TRUE(Window::Create(holder));
  MakeBar(2, false);
  // focusHolder is set directly on each button's data.
  for (Instance * b : buttons) SelectorButton::Of(b)->focusHolder = holder;
  SelectorBar::Select(bar, buttons[0]);
  struct Case {
    const char * what;
    int pressed;
    bool holderActive;
  } cases[] = {{"the unselected one", 1, true}, {"the selected one", 1, false}};
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    Mouse(buttons[c.pressed], Window::OnLeftButtonDown);
    // While the button is held down the focus has not moved to the holder.
    EXPECT_NE(Window::Of(root)->activeChild, holder) << "not while the press lasts";
    Mouse(buttons[c.pressed], Window::OnLeftButtonUp);
    EXPECT_EQ(SelectorBar::selectedButton.Get(bar), buttons[c.pressed]);
    // Only the click that changed the selection hands the focus to the holder.
    EXPECT_EQ(Window::Of(root)->activeChild == holder, c.holderActive);
  }
}

}  // namespace

namespace {

/* An editable button keeps the focus on a click that selects it, focus holder or not: F2 then
   reaches it and opens the editor. */
TEST_F(SelectorBarTest, AClickedEditableButtonKeepsTheFocusForF2) {
  Instance * holder = Window::New();
  Window::parent.Set(holder, root);
  Window::position.Set(holder, {0, 100});
  Window::size.Set(holder, {100, 50});
  ASSERT_TRUE(Window::Create(holder));
  MakeBar(2, true);
  for (Instance * b : buttons) SelectorButton::Of(b)->focusHolder = holder;
  SelectorBar::Select(bar, buttons[0]);
  // The click selects Two without opening the editor, and the focus stays on Two rather than the
  // holder.
  Click(buttons[1]);
  ASSERT_EQ(SelectorBar::selectedButton.Get(bar), buttons[1]);
  EXPECT_NE(Window::Of(root)->activeChild, holder);
  EXPECT_EQ(EditableSelectorButton::editBox.Get(buttons[1]), nullptr) << "a click on an unselected button selects";
  // F2 goes to the focused button, Two, and opens its editor on the caption.
  Press(KeyCode::f2);
  Instance * editor = EditableSelectorButton::editBox.Get(buttons[1]);
  ASSERT_NE(editor, nullptr);
  EXPECT_STREQ(EditBox::contents.Get(editor), "Two");
  // Escape closes the editor; only then does the focus pass to the holder.
  Press(KeyCode::escape);
  EXPECT_EQ(EditableSelectorButton::editBox.Get(buttons[1]), nullptr);
  EXPECT_EQ(Window::Of(root)->activeChild, holder) << "the closed editor hands the focus over";
}

}  // namespace
