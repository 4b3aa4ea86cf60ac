/* Searching an edit box and the find, replace and go-to dialogs on the Test driver: Find and
   FindInSelection as a table, the dialogs driven by scripted keys on their windows, their reports
   answered from the modal loop's input, the shared search settings between boxes, and a seeded
   fuzz of Replace All against a reference computed here. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "gui/controls/button.h"
#include "gui/controls/editBox.h"
#include "gui/controls/menu.h"
#include "gui/core/control.h"
#include "gui/core/key.h"
#include "gui/core/windowModal.h"
#include "gui/dialogs/findDialog.h"
#include "gui/dialogs/goToDialog.h"
#include "gui/dialogs/messageBox.h"
#include "gui/dialogs/replaceDialog.h"
#include "tests/common/textFuzz.h"
#include "tests/gui/guiFixture.h"

/* windows.h names its own MessageBox macro. */
#undef MessageBox

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;
using namespace zovra::gui::dialogs;
using zovra::gui::testing::QueueInput;
using zovra::gui::testing::TestDriver;

namespace {

using LineList = std::vector<std::string>;

// Lines joined with '\n' between them and none at the end, the form the box's contents take:
// {"a","b"} gives "a\nb", and an empty list gives "".
std::string Join(const LineList & lines) {
  std::string text;
  for (const std::string & l : lines) text += l + "\n";
  if (!text.empty()) text.pop_back();
  return text;
}

// Walks the box's line list from the first; a y past the last line yields null, and a y of zero or
// less yields the first line.
EditLine * LineOf(Instance * box, int y) {
  auto * l = (EditLine *)EditBox::Of(box)->lines.first;
  for (int i = 0; l && i < y; i++) l = l->next;
  return l;
}

void Select(Instance * box, int y1, int x1, int y2, int x2) {
  // EditBox_Select takes each end as a line pointer together with its index, so both are looked up
  // here.
  EditBox_Select(box, LineOf(box, y1), y1, x1, LineOf(box, y2), y2, x2);
}

std::string Text(Instance * box) {
  // Rebuilds the contents from the line buffers, taking count bytes of each and treating a null
  // buffer as an empty line; the final '\n' is dropped so the result compares with Join, e.g.
  // lines "a" and "" give "a\n".
  std::string text;
  for (auto * l = (EditLine *)EditBox::Of(box)->lines.first; l; l = l->next)
    text += std::string(l->buffer ? l->buffer : "", l->buffer ? (size_t)l->count : 0) + "\n";
  if (!text.empty()) text.pop_back();
  return text;
}

/* Anchor then caret, as "y,x-y,x". */
std::string Sel(Instance * box) {
  // Anchor (selY, selX) first, then caret (y, x): anchor 0,3 with caret 0,5 reads "0,3-0,5".
  const auto * d = EditBox::Of(box);
  return std::to_string(d->selY) + "," + std::to_string(d->selX) + "-" + std::to_string(d->y) + "," +
         std::to_string(d->x);
}

class FindDialogsTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    StartGui(true);
    // Cleared before the edit box module instances are created, so no test starts with an earlier
    // test's search.
    editBoxSearch = {};
    CreateEditBoxModuleInstances();
    // root is parent and master of every box made here, and the master the dialogs are expected to
    // have.
    root = Window::New();
    eInstance_IncRef(root);
    Window::borderStyle.Set(root, BorderStyle::sizable);
    Window::position.Set(root, {20, 20});
    Window::size.Set(root, {600, 400});
    ASSERT_TRUE(Window::Create(root));
  }
  void TearDown() override {
    // Teardown order: open dialogs first, then the module instances, then held instances newest
    // first, then root if nothing has destroyed it yet.
    for (Instance * w : OpenDialogs()) Window::Destroy(w, 0);
    DestroyEditBoxModuleInstances();
    for (auto it = held.rbegin(); it != held.rend(); ++it) eInstance_DecRef(*it);
    held.clear();
    if (!Window::State(root, StateFlags::destroyed)) Window::Destroy(root, 0);
    eInstance_DecRef(root);
    TestDriver().input.clear();
    /* What the dialogs searched stays the process's: the next test starts with nothing searched. */
    editBoxSearch = {};
    GuiFixture::TearDown();
  }

  Instance * MakeBox(const std::string & text, bool multiLine = true, int y = 10) {
    Instance * box = EditBox::New();
    // Held until TearDown; contents are set only after Create. A single-line box is made 20 high,
    // a multi-line one 150.
    eInstance_IncRef(box);
    held.push_back(box);
    Window::parent.Set(box, root);
    Window::master.Set(box, root);
    Window::position.Set(box, {10, y});
    Window::size.Set(box, {500, multiLine ? 150 : 20});
    EditBox::multiLine.Set(box, multiLine);
    EXPECT_TRUE(Window::Create(box));
    EditBox::contents.Set(box, text.c_str());
    return box;
  }

  /* The shown dialogs (windows of the desktop that are no message box), newest last. */
  std::vector<Instance *> OpenDialogs(Class * cls = nullptr) {
    // Skips windows not yet created or already destroyed, and root itself; with no cls, every
    // remaining window except a message box counts.
    std::vector<Instance *> found;
    for (Instance * c = (Instance *)Window::Of(Gui()->desktop)->children.first; c; c = Window::Of(c)->next) {
      if (!Window::State(c, StateFlags::created) || Window::State(c, StateFlags::destroyed)) continue;
      if (c == root) continue;
      if (cls ? eClass_IsDerived(c->_class, cls) : !eClass_IsDerived(c->_class, MessageBox::_class)) found.push_back(c);
    }
    return found;
  }
  /* The newest shown dialog of `cls`, held by the test (a dialog nobody holds goes when closed). */
  Instance * Open(Class * cls) {
    auto found = OpenDialogs(cls);
    Instance * dialog = found.empty() ? nullptr : found.back();
    // A message box is left unheld because the handler in Press destroys it at once; any other
    // dialog gets one reference the first time it is seen.
    if (dialog && cls != MessageBox::_class && std::find(held.begin(), held.end(), dialog) == held.end()) {
      eInstance_IncRef(dialog);
      held.push_back(dialog);
    }
    return dialog;
  }

  /* Runs the box's "Edit" item whose text starts with `text`. */
  void Command(Instance * box, const char * text) {
    Instance * menu = EditBox::Of(box)->editMenu;
    ASSERT_NE(menu, nullptr);
    // Item text is matched by prefix, taking the first item in menu order, so callers pass enough
    // text ("Find Next", "Find...") to pick one; the box goes along as the selection's master.
    for (auto * l = (ItemPtr *)Menu::Of(menu)->items.first; l; l = l->next) {
      auto * item = MenuItem::Of(l->item);
      if (item->text && !strncmp(item->text, text, strlen(text))) {
        EXPECT_TRUE(MenuItem::NotifySelect.Through(l->item, box, l->item, 0u));
        return;
      }
    }
    ADD_FAILURE() << "no item " << text;
  }

  /* Presses a key on the dialog; a message box it runs is read ("title: contents") into `reports`
     and answered OK from the modal loop's input. */
  void Press(Instance * dialog, Key key, unichar ch = 0) {
    // The queued handler runs only if the key opens a message box whose modal loop reads input;
    // answering OK lets the key press return.
    QueueInput([this] {
      Instance * box = Open(MessageBox::_class);
      if (!box) return;
      std::string contents;
      for (auto * l = (MsgLine *)MessageBox::Of(box)->lines.first; l; l = l->next)
        contents += std::string(contents.empty() ? "" : "\n") + l->text;
      const char * caption = Window::Of(box)->caption;
      reports.push_back(std::string(caption ? caption : "") + ": " + contents);
      Window::Destroy(box, (int64)DialogResult::ok);
    });
    Window::KeyMessage(dialog, Window::OnKeyDown, key, ch);
    Window::KeyMessage(dialog, Window::OnKeyUp, key, ch);
    // Clearing drops the handler when no box came, so it cannot answer a box opened by a later
    // press.
    TestDriver().input.clear(); /* no box came */
  }
  void Type(Instance * dialog, const std::string & text) {
    // Each byte goes out as its own character on KeyCode::a; the unsigned char cast keeps bytes
    // above 127 from turning negative.
    for (char c : text) Press(dialog, KeyCode::a, (unichar)(unsigned char)c);
  }
  std::string TakeReports() {
    std::string all;
    // Reports are joined by " | " and the list emptied, so each check sees only what came since
    // the last take.
    for (const std::string & r : reports) all += (all.empty() ? "" : " | ") + r;
    reports.clear();
    return all;
  }

  static std::string DefaultButton(Instance * dialog) {
    // The caption of the dialog's default control, or "" when there is none or it has no caption.
    Instance * d = Window::Of(dialog)->defaultControl;
    const char * caption = d ? Window::Of(d)->caption : nullptr;
    return caption ? caption : "";
  }

  Instance * root = nullptr;
  std::vector<Instance *> held;
  std::vector<std::string> reports;
};

/* ---- Find and FindInSelection ---- */

struct FindCase {
  // One row of the Find table: the text, the selection before (anchor then caret), the search and
  // its three options, and the expected result and selection after, in Sel's form.
  const char * what;
  LineList text;
  int anchorY, anchorX, caretY, caretX;
  const char * search;
  bool word, matchCase, down;
  EditBoxFindResult result;
  const char * selection; /* anchor-caret after; unchanged when not found */
};

TEST_F(FindDialogsTest, FindSelectsTheNextMatchAndWraps) {
  using R = EditBoxFindResult;
  // In the first row the caret at 0,1 lies inside the only "abc", so searching down reaches the
  // end, wraps, and selects 0,0-0,3 with the result wrapped. In the whole-word row over "xab ab_
  // ab1 (ab)", the matches at 1, 4 and 8 touch 'x', '_' or '1', which leaves only 13-15 between
  // '(' and ')'. Without match case only ASCII letters fold: the row beyond ASCII matches at byte
  // 5, after the first four bytes and the space.
  const FindCase cases[] = {
      {"down from inside the only match: passed, then found after wrapping",
       {"abc"},
       0,
       1,
       0,
       1,
       "abc",
       false,
       false,
       true,
       R::wrapped,
       "0,0-0,3"},
      {"down from a selected match finds the next",
       {"ab ab ab"},
       0,
       3,
       0,
       5,
       "ab",
       false,
       false,
       true,
       R::found,
       "0,6-0,8"},
      {"up from a selected match finds the previous",
       {"ab ab ab"},
       0,
       3,
       0,
       5,
       "ab",
       false,
       false,
       false,
       R::found,
       "0,0-0,2"},
      {"up: a match ending at the caret is passed over",
       {"abab"},
       0,
       4,
       0,
       4,
       "ab",
       false,
       false,
       false,
       R::found,
       "0,0-0,2"},
      {"down wraps to the first line",
       {"foo", "bar", "foo x"},
       2,
       3,
       2,
       3,
       "foo",
       false,
       false,
       true,
       R::wrapped,
       "0,0-0,3"},
      {"up wraps to the last line",
       {"foo", "bar", "foo x"},
       0,
       0,
       0,
       0,
       "foo",
       false,
       false,
       false,
       R::wrapped,
       "2,0-2,3"},
      {"down over lines without wrapping", {"x", "y", "ab"}, 0, 0, 0, 0, "ab", false, false, true, R::found, "2,0-2,2"},
      {"whole word: glued to a letter, a digit or '_' is not a word",
       {"xab ab_ ab1 (ab)"},
       0,
       0,
       0,
       0,
       "ab",
       true,
       false,
       true,
       R::found,
       "0,13-0,15"},
      {"whole word: at the line's start before a full stop",
       {"ab. x"},
       0,
       2,
       0,
       2,
       "ab",
       true,
       false,
       true,
       R::wrapped,
       "0,0-0,2"},
      {"whole word: a leading full stop may follow a letter",
       {"x.ab y"},
       0,
       0,
       0,
       0,
       ".ab",
       true,
       false,
       true,
       R::found,
       "0,1-0,4"},
      {"whole word: ... but no word byte may follow",
       {"x.abc"},
       0,
       0,
       0,
       0,
       ".ab",
       true,
       false,
       true,
       R::notFound,
       "0,0-0,0"},
      {"without match case capitals find lower case",
       {"xx hello"},
       0,
       0,
       0,
       0,
       "HELLO",
       false,
       false,
       true,
       R::found,
       "0,3-0,8"},
      {"with match case they do not", {"hello HELLO"}, 0, 0, 0, 0, "HELLO", false, true, true, R::found, "0,6-0,11"},
      {"letters beyond ASCII agree byte for byte",
       {"\xC3\x84\xC3\x96 \xC3\xA4\xC3\xB6"},
       0,
       0,
       0,
       0,
       "\xC3\xA4\xC3\xB6",
       false,
       false,
       true,
       R::found,
       "0,5-0,9"},
      {"not found leaves the selection", {"abc", "def"}, 0, 1, 1, 2, "zz", false, false, true, R::notFound, "0,1-1,2"},
      {"an empty text finds nothing", {"abc"}, 0, 1, 0, 1, "", false, false, true, R::notFound, "0,1-0,1"},
  };
  // Each row gets a new box, kept until TearDown, so no row sees another's text or selection; Sel
  // is checked after every call, including notFound rows, where it must be unchanged.
  for (const FindCase & c : cases) {
    SCOPED_TRACE(c.what);
    Instance * box = MakeBox(Join(c.text));
    Select(box, c.anchorY, c.anchorX, c.caretY, c.caretX);
    EXPECT_EQ(EditBox_Find(box, c.search, c.word, c.matchCase, c.down), c.result);
    EXPECT_EQ(Sel(box), c.selection);
  }
}

TEST_F(FindDialogsTest, FindInSelectionTakesOnlyMatchesEndingByTheStop) {
  using R = EditBoxFindResult;
  const struct {
    const char * what;
    int caretY, caretX, stopY, stopX;
    R result;
    const char * selection;
  } cases[] = {
      {"from the caret", 0, 1, 1, 5, R::found, "0,3-0,5"},
      {"on a later line", 0, 4, 1, 5, R::found, "1,0-1,2"},
      {"ending right at the stop", 1, 1, 1, 5, R::found, "1,3-1,5"},
      {"straddling the stop: not taken, and no wrap", 1, 1, 1, 4, R::notFound, "1,1-1,1"},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    Instance * box = MakeBox("ab ab\nab ab");
    Select(box, c.caretY, c.caretX, c.caretY, c.caretX);
    EXPECT_EQ(EditBox_FindInSelection(box, "ab", false, false, nullptr, c.stopY, c.stopX), c.result);
    EXPECT_EQ(Sel(box), c.selection);
  }
}

/* ---- the Find dialog and F3 ---- */

TEST_F(FindDialogsTest, TheFindDialogSearchesClosesAndLeavesItsTextToF3InAnotherBox) {
  Instance * first = MakeBox("one two\nthree two");
  Instance * second = MakeBox("two and two", true, 200);
  /* F3 with nothing searched yet opens the Find dialog. */
  Command(first, "Find Next");
  Instance * dialog = Open(FindDialog::_class);
  ASSERT_NE(dialog, nullptr);
  EXPECT_STREQ(Window::Of(dialog)->caption, "Find");
  EXPECT_EQ(Window::Of(dialog)->master, root);
  EXPECT_EQ(DefaultButton(dialog), "Find Next");
  FindDialog::searchString.Set(dialog, "zz");
  // Enter presses the default Find Next; "zz" is in neither line, so a message box reports it and
  // the dialog stays.
  Press(dialog, KeyCode::enter);
  EXPECT_EQ(TakeReports(), "Find: Search string not found.");
  EXPECT_FALSE(Window::State(dialog, StateFlags::destroyed)) << "stays open";
  FindDialog::searchString.Set(dialog, "TWO");
  // Alt+C toggles Match case; with it on, "TWO" cannot match the lower-case text.
  Press(dialog, (Key)PredefinedKey::altC); /* Match case on ... */
  EXPECT_TRUE(FindDialog::matchCase.Get(dialog));
  Press(dialog, KeyCode::enter);
  EXPECT_EQ(TakeReports(), "Find: Search string not found.");
  Press(dialog, (Key)PredefinedKey::altC); /* ... and off */
  // With match case off again, "TWO" matches "two" at 0,4-0,7, and the dialog closes after a find
  // without any report.
  Press(dialog, KeyCode::enter);
  EXPECT_EQ(TakeReports(), "");
  EXPECT_TRUE(Window::State(dialog, StateFlags::destroyed));
  EXPECT_EQ(Sel(first), "0,4-0,7");
  // Closing copies the dialog's text and options back into the shared settings that F3 and
  // Shift+F3 read.
  EXPECT_STREQ(editBoxSearch.lastSearchString, "TWO");
  EXPECT_FALSE(editBoxSearch.lastMatchCase);
  EXPECT_FALSE(editBoxSearch.lastSearchUp);
  /* F3 and Shift+F3 go on with the copied-back text, in this box and in another. */
  Command(first, "Find Next");
  EXPECT_EQ(Sel(first), "1,6-1,9");
  Command(first, "Find Previous");
  EXPECT_EQ(Sel(first), "0,4-0,7");
  Select(second, 0, 1, 0, 1);
  // From the caret at 0,1 of "two and two", the next "two" down is the one at 0,8-0,11.
  Command(second, "Find Next");
  EXPECT_EQ(Sel(second), "0,8-0,11");
  /* A search that finds nothing leaves the selection and shows nothing. */
  CopySearchString(editBoxSearch.lastSearchString, "absent");
  Command(second, "Find Next");
  EXPECT_EQ(Sel(second), "0,8-0,11");
  EXPECT_EQ(Open(FindDialog::_class), nullptr);
  EXPECT_EQ(TakeReports(), "");
}

TEST_F(FindDialogsTest, TheFindDialogStartsFromTheSharedSettingsAndSearchesUp) {
  Instance * box = MakeBox("ab ab ab");
  Select(box, 0, 5, 0, 5);
  CopySearchString(editBoxSearch.lastSearchString, "ab");
  // The dialog opens with the shared settings: the text, Up and Whole word as set here, and Match
  // case off, as after the reset in SetUp.
  editBoxSearch.lastSearchUp = true;
  editBoxSearch.lastWholeWord = true;
  Command(box, "Find...");
  Instance * dialog = Open(FindDialog::_class);
  ASSERT_NE(dialog, nullptr);
  EXPECT_STREQ(FindDialog::searchString.Get(dialog), "ab");
  EXPECT_TRUE(FindDialog::searchUp.Get(dialog));
  EXPECT_TRUE(FindDialog::wholeWord.Get(dialog));
  EXPECT_FALSE(FindDialog::matchCase.Get(dialog));
  Press(dialog, KeyCode::enter); /* the match ending at the caret is passed over */
  EXPECT_EQ(Sel(box), "0,0-0,2");
  EXPECT_TRUE(editBoxSearch.lastSearchUp);
  /* Cancel closes it without searching, and the settings come back all the same. */
  Command(box, "Find...");
  dialog = Open(FindDialog::_class);
  ASSERT_NE(dialog, nullptr);
  // Alt+D selects Down; Escape then closes without searching, yet the changed direction and text
  // still reach the shared settings while the selection stays.
  Press(dialog, (Key)PredefinedKey::altD);
  FindDialog::searchString.Set(dialog, "b");
  Press(dialog, KeyCode::escape);
  EXPECT_TRUE(Window::State(dialog, StateFlags::destroyed));
  EXPECT_EQ(Sel(box), "0,0-0,2");
  EXPECT_FALSE(editBoxSearch.lastSearchUp);
  EXPECT_STREQ(editBoxSearch.lastSearchString, "b");
}

TEST_F(FindDialogsTest, TypingOnAnOptionGoesToTheSearchBox) {
  MakeBox("x");
  // Made here directly with root as master rather than through a box's command, so no edit box is
  // tied to it.
  Instance * dialog = FindDialog::New();
  eInstance_IncRef(dialog);
  held.push_back(dialog);
  Window::master.Set(dialog, root);
  Window::isModal.Set(dialog, true);
  ASSERT_TRUE(Window::Create(dialog));
  Press(dialog, (Key)PredefinedKey::altW);
  ASSERT_TRUE(FindDialog::wholeWord.Get(dialog));
  // Focus is put on the Whole word box, yet a typed character still lands in the search text and
  // moves focus to findWhat.
  Window_Activate(FindDialog::Of(dialog)->wholeWordBox);
  Type(dialog, "q");
  EXPECT_STREQ(FindDialog::searchString.Get(dialog), "q");
  EXPECT_EQ(Window::Of(dialog)->activeChild, FindDialog::Of(dialog)->findWhat);
  /* Without an edit box there is nothing to find. */
  Press(dialog, KeyCode::enter);
  EXPECT_EQ(TakeReports(), "Find: Search string not found.");
  EXPECT_FALSE(Window::State(dialog, StateFlags::destroyed));
}

/* The shared buffers hold 1027 bytes; a longer text searches whole and is cut on a character
   boundary when copied back. */
TEST_F(FindDialogsTest, ALongSearchTextSearchesWholeAndIsCutWhenCopiedBack) {
  std::string longText;
  while (longText.size() < 5000) longText += "\xC3\xA9x"; /* 3 bytes a step: 1027 falls inside a character */
  // 5000 bytes is 1666 three-byte steps plus two bytes, so the text ends with the first two bytes
  // of a step and its 'x' is cut.
  longText.resize(5000);
  Instance * box = MakeBox("head " + longText + " tail");
  Select(box, 0, 0, 0, 0);
  Command(box, "Find...");
  Instance * dialog = Open(FindDialog::_class);
  ASSERT_NE(dialog, nullptr);
  FindDialog::searchString.Set(dialog, longText.c_str());
  ASSERT_EQ(strlen(FindDialog::searchString.Get(dialog)), 5000u);
  Press(dialog, KeyCode::enter);
  // The match spans bytes 5 to 5005, right after "head ".
  EXPECT_EQ(Sel(box), "0,5-0,5005");
  const size_t kept = strlen(editBoxSearch.lastSearchString);
  // 1026 bytes is 342 whole steps, so the kept text ends after an 'x', on a character boundary.
  EXPECT_EQ(kept, 1026u);
  EXPECT_EQ(std::string(editBoxSearch.lastSearchString), longText.substr(0, kept));
  /* The same through the Replace dialog's two texts. */
  Command(box, "Replace...");
  dialog = Open(ReplaceDialog::_class);
  ASSERT_NE(dialog, nullptr);
  // The selection from the Find lies on one line, so it becomes the Replace dialog's search text
  // in full.
  EXPECT_EQ(strlen(ReplaceDialog::searchString.Get(dialog)), 5000u) << "the selection became the search text";
  ReplaceDialog::replaceString.Set(dialog, longText.c_str());
  // Alt+A replaces all; the one match is replaced by the same text, so the contents do not change.
  Press(dialog, (Key)PredefinedKey::altA);
  EXPECT_EQ(TakeReports(), "Search Finished: 1 occurences found, 1 replaced");
  EXPECT_EQ(Text(box), "head " + longText + " tail");
  // Escape closes and copies back both texts, each cut to the same 1026 bytes.
  Press(dialog, KeyCode::escape);
  EXPECT_EQ(strlen(editBoxSearch.lastSearchString), 1026u);
  EXPECT_EQ(strlen(editBoxSearch.lastReplaceString), 1026u);
}

/* ---- the Replace dialog ---- */

TEST_F(FindDialogsTest, TheReplaceDialogStartsFromTheBoxsSelection) {
  Instance * box = MakeBox("alpha beta\ngamma");
  // Each row opens the dialog over a different selection of "alpha beta\ngamma". A one-line
  // selection becomes the search text with Whole File checked and Replace as default; one over
  // lines checks Selection and keeps the shared "shared"; an empty one disables the Selection
  // button.
  const struct {
    const char * what;
    int y1, x1, y2, x2;
    bool selectionEnabled, selectionChecked;
    const char *search, *defaultButton;
    bool actionsEnabled;
  } cases[] = {
      {"within one line: its text, Whole File, Replace", 0, 6, 0, 10, true, false, "beta", "Replace", true},
      {"over lines: Selection", 0, 2, 1, 3, true, true, "shared", "Find Next", true},
      {"none: Selection disabled", 1, 2, 1, 2, false, false, "shared", "Find Next", true},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    // Reset for each row, since Escape copies the dialog's text (such as "beta") back into the
    // shared settings.
    CopySearchString(editBoxSearch.lastSearchString, "shared");
    Select(box, c.y1, c.x1, c.y2, c.x2);
    Command(box, "Replace...");
    Instance * dialog = Open(ReplaceDialog::_class);
    ASSERT_NE(dialog, nullptr);
    auto * d = ReplaceDialog::Of(dialog);
    EXPECT_EQ(!Window::disabled.Get(d->selectionButton), c.selectionEnabled);
    EXPECT_EQ(Button::checked.Get(d->selectionButton), c.selectionChecked);
    EXPECT_EQ(Button::checked.Get(d->wholeFileButton), !c.selectionChecked);
    EXPECT_STREQ(ReplaceDialog::searchString.Get(dialog), c.search);
    EXPECT_EQ(DefaultButton(dialog), c.defaultButton);
    EXPECT_EQ(!Window::disabled.Get(d->replaceButton), c.actionsEnabled);
    Press(dialog, KeyCode::escape);
    EXPECT_TRUE(Window::State(dialog, StateFlags::destroyed));
  }
  /* An empty search text disables the three actions. */
  editBoxSearch = {};
  Command(box, "Replace...");
  Instance * dialog = Open(ReplaceDialog::_class);
  ASSERT_NE(dialog, nullptr);
  auto * d = ReplaceDialog::Of(dialog);
  // With the shared settings cleared the search text is empty, so Find Next, Replace and Replace
  // All start disabled, and typing one character enables them.
  for (Instance * b : {d->findNextButton, d->replaceButton, d->replaceAllButton}) EXPECT_TRUE(Window::disabled.Get(b));
  Window_Activate(d->findWhat);
  Type(dialog, "g");
  for (Instance * b : {d->findNextButton, d->replaceButton, d->replaceAllButton}) EXPECT_FALSE(Window::disabled.Get(b));
}

// One key press in a replace run and the state expected after it: the dialog's foundCount,
// replacedCount and stopX, its default button, the box's text and selection, and the report (""
// for none).
struct Step {
  const char * press; /* "next", "replace", "all", "word", "case", "selection", "file" */
  int found, replaced, stopX;
  const char * defaultButton;
  const char * text;
  const char * selection;
  const char * report;
};

// A text and selection to open the dialog over, the shared search and replacement texts, and the
// presses to make in order.
struct ReplaceRun {
  const char * what;
  const char * text;
  int y1, x1, y2, x2; /* the selection when the dialog opens */
  const char *search, *replacement;
  std::vector<Step> steps;
};

TEST_F(FindDialogsTest, AReplaceRunFollowsItsPresses) {
  const char * none = "";
  const char * notFound = "Search Finished: Search string not found.";
  // The first run over "a-a-a" from the caret at 0,2: Find Next selects 0,2-0,3 and sets stopX to
  // 2. Each Replace changes the selected "a" to "XYZ" and selects the next match, wrapping to 0,0.
  // The third hits the match before the stop, which moves by two to 4 as "a" becomes "XYZ", so the
  // run ends with 3 found, 3 replaced and a report.
  const ReplaceRun runs[] = {
      {"Find Next, Replace around the text back to the start",
       "a-a-a",
       0,
       2,
       0,
       2,
       "a",
       "XYZ",
       {{"next", 0, 0, 2, "Replace", "a-a-a", "0,2-0,3", none},
        {"replace", 1, 1, 2, "Replace", "a-XYZ-a", "0,6-0,7", none},
        {"replace", 2, 2, 2, "Replace", "a-XYZ-XYZ", "0,0-0,1", none},
        /* the match before the stop, replaced: the stop moves by two */
        {"replace", 3, 3, 4, "Find Next", "XYZ-XYZ-XYZ", "0,3-0,3",
         "Search Finished: 3 occurences found, 3 replaced"}}},
      {"an option press ends the run quietly",
       "b b b",
       0,
       0,
       0,
       0,
       "b",
       "c",
       {{"next", 0, 0, 0, "Replace", "b b b", "0,0-0,1", none},
        {"replace", 1, 1, 0, "Replace", "c b b", "0,2-0,3", none},
        {"case", 1, 1, 0, "Find Next", "c b b", "0,2-0,3", none},
        /* a new run from the selected match: found, then on to the last */
        {"next", 1, 0, 2, "Replace", "c b b", "0,4-0,5", none},
        {"next", 2, 0, 2, "Find Next", "c b b", "0,4-0,4", "Search Finished: 2 occurences found, 0 replaced"}}},
      {"nothing to find",
       "xyz",
       0,
       1,
       0,
       1,
       "q",
       "r",
       {{"next", 0, 0, 1, "Find Next", "xyz", "0,1-0,1", notFound},
        {"all", 0, 0, 1, "Find Next", "xyz", "0,1-0,1", notFound}}},
      {"Replace All from the middle wraps and stops where it began",
       "ab ab\nab ab",
       0,
       3,
       0,
       3,
       "ab",
       "abab",
       {{"all", 4, 4, 5, "Find Next", "abab abab\nabab abab", "0,3-0,3",
         "Search Finished: 4 occurences found, 4 replaced"}}},
      {"Replace All at a match replaces what it put there only once",
       "xa ya",
       0,
       1,
       0,
       1,
       "a",
       "aa",
       {{"all", 2, 2, 1, "Find Next", "xaa yaa", "0,1-0,1", "Search Finished: 2 occurences found, 2 replaced"}}},
      {"Replace All after Find Next goes on with the same run",
       "a.a.a",
       0,
       0,
       0,
       0,
       "a",
       "",
       {{"next", 0, 0, 0, "Replace", "a.a.a", "0,0-0,1", none},
        {"all", 3, 3, 0, "Find Next", "..", "0,2-0,2", "Search Finished: 3 occurences found, 3 replaced"}}},
      {"Selection mode: only matches inside, a straddling one left",
       "ab ab\nab ab ab",
       0,
       3,
       1,
       4,
       "ab",
       "X",
       {{"all", 2, 2, 3, "Find Next", "ab X\nX ab ab", "1,4-0,3", "Search Finished: 2 occurences found, 2 replaced"}}},
  };
  // Two more runs traced: in "ab ab\nab ab" from 0,3, Replace All wraps round and the "ab" at 0,0
  // before the stop becomes "abab", moving stopX from 3 to 5. In Selection mode over 0,3-1,4, only
  // 0,3-0,5 and 1,0-1,2 lie inside; 1,3-1,5 ends past 1,4 and is left.
  for (const ReplaceRun & run : runs) {
    SCOPED_TRACE(run.what);
    Instance * box = MakeBox(run.text);
    Select(box, run.y1, run.x1, run.y2, run.x2);
    // The shared texts are set before opening so the dialog takes them; the search is also set on
    // the dialog itself, so its text does not depend on the selection it opened over.
    CopySearchString(editBoxSearch.lastSearchString, run.search);
    CopySearchString(editBoxSearch.lastReplaceString, run.replacement);
    Command(box, "Replace...");
    Instance * dialog = Open(ReplaceDialog::_class);
    ASSERT_NE(dialog, nullptr);
    ReplaceDialog::searchString.Set(dialog, run.search);
    auto * d = ReplaceDialog::Of(dialog);
    for (const Step & s : run.steps) {
      SCOPED_TRACE(s.press);
      const std::string press = s.press;
      // Presses map to the dialog's Alt accelerators; anything not listed, "file" included, maps
      // to Alt+H.
      Key key = press == "next"        ? (Key)PredefinedKey::altF
                : press == "replace"   ? (Key)PredefinedKey::altR
                : press == "all"       ? (Key)PredefinedKey::altA
                : press == "word"      ? (Key)PredefinedKey::altW
                : press == "case"      ? (Key)PredefinedKey::altC
                : press == "selection" ? (Key)PredefinedKey::altS
                                       : (Key)PredefinedKey::altH;
      Press(dialog, key);
      EXPECT_EQ(TakeReports(), s.report);
      EXPECT_EQ(d->foundCount, s.found);
      EXPECT_EQ(d->replacedCount, s.replaced);
      EXPECT_EQ(d->stopX, s.stopX);
      EXPECT_EQ(DefaultButton(dialog), s.defaultButton);
      EXPECT_EQ(Text(box), s.text);
      EXPECT_EQ(Sel(box), s.selection);
    }
    Press(dialog, KeyCode::escape);
    EXPECT_TRUE(Window::State(dialog, StateFlags::destroyed));
  }
}

/* ---- the Go To dialog ---- */

TEST_F(FindDialogsTest, GoToReadsItsNumberAndStaysOpenOnNoSuchLine) {
  Instance * box = MakeBox("l1\nl2\nl3\nl4");
  const struct {
    const char * typed;
    bool enabled;
    int line;   /* the caret's line after, or -1: the dialog stays */
    int stored; /* `line` after */
  } cases[] = {
      {"0", false, -1, 0},          {"1", true, 0, 1},   {" +3x", true, 2, 3}, {"-2", true, 0, -2}, {"5", true, -1, 5},
      {"99999999999", true, -1, 5}, {"x", false, -1, 5},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.typed);
    Select(box, 3, 1, 3, 1);
    Command(box, "Go To...");
    // The one Go To dialog the box's command uses, the same instance for every row.
    Instance * dialog = EditBoxGoToDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(Window::State(dialog, StateFlags::created));
    auto * g = GoToDialog::Of(dialog);
    EXPECT_STREQ(Window::Of(dialog)->caption, "Go To");
    EXPECT_EQ(Window::Of(dialog)->activeChild, g->lineBox);
    // Cleared before typing, since the box keeps its number between uses.
    EditBox_Clear(g->lineBox);
    Type(dialog, c.typed);
    EXPECT_EQ(!Window::disabled.Get(g->goToButton), c.enabled);
    Press(dialog, (Key)PredefinedKey::altG);
    EXPECT_EQ(GoToDialog::line.Get(dialog), c.stored);
    if (c.line >= 0) {
      EXPECT_EQ(TakeReports(), "");
      EXPECT_FALSE(Window::State(dialog, StateFlags::created));
      EXPECT_EQ(EditBox::Of(box)->y, c.line);
    } else {
      // A disabled Go To button makes Alt+G do nothing, so no report comes.
      EXPECT_EQ(TakeReports(), c.enabled ? "Go To: No such line." : "");
      EXPECT_TRUE(Window::State(dialog, StateFlags::created));
      EXPECT_EQ(EditBox::Of(box)->y, 3);
      Press(dialog, KeyCode::escape);
      EXPECT_FALSE(Window::State(dialog, StateFlags::created));
    }
  }
  /* The number stays in its box for the next use. */
  Command(box, "Go To...");
  // The last row typed "x", and it is still there.
  EXPECT_STREQ(EditBox::contents.Get(GoToDialog::Of(EditBoxGoToDialog())->lineBox), "x");
  Press(EditBoxGoToDialog(), KeyCode::escape);
}

// ReadLineNumber skips leading blanks, takes an optional sign and then digits up to the first
// other byte; "" and "-" read as 0 in range. Leading zeros do not count towards overflow, and an
// out-of-range text returns false with 0 stored. The smallest int is written as -2147483647 - 1 so
// the expression stays an int.
TEST_F(FindDialogsTest, LineNumbersReadWithoutOverflow) {
  const struct {
    const char * text;
    bool inRange;
    int number;
  } cases[] = {{"", true, 0},
               {"  \t 42", true, 42},
               {"+7z", true, 7},
               {"-", true, 0},
               {"2147483647", true, 2147483647},
               {"2147483648", false, 0},
               {"-2147483648", true, -2147483647 - 1},
               {"-2147483649", false, 0},
               {"000000000000000000000000000001", true, 1},
               {"99999999999999999999999999", false, 0}};
  for (const auto & c : cases) {
    int n = -1;
    EXPECT_EQ(ReadLineNumber(c.text, &n), c.inRange) << c.text;
    EXPECT_EQ(n, c.number) << c.text;
  }
}

/* ---- fuzz ---- */

/* Can a match of `s` begin inside another (a proper prefix that is also a suffix, letters without
   case when `matchCase` is off)? */
bool Overlaps(const std::string & s, bool matchCase) {
  auto same = [&](char a, char b) {
    return matchCase ? a == b : tolower((unsigned char)a) == tolower((unsigned char)b);
  };
  // Tries each proper border length k, comparing the first k bytes with the last k: "aba" has the
  // border "a" at k=1, so in "ababa" two matches could overlap, while "ab" has none.
  for (size_t k = 1; k < s.size(); k++) {
    bool border = true;
    for (size_t i = 0; i < k && border; i++) border = same(s[i], s[s.size() - k + i]);
    if (border) return true;
  }
  return false;
}

/* Every match of `s` in each line replaced once, left to right. */
std::string ReplacedOnce(const std::string & text, const std::string & s, const std::string & r, bool matchCase,
                         int * count) {
  auto same = [&](char a, char b) {
    return matchCase ? a == b : tolower((unsigned char)a) == tolower((unsigned char)b);
  };
  std::string out;
  *count = 0;
  // Scans byte by byte from the start; a match may not take in '\n', and after one the scan jumps
  // past it, so replacements never overlap: "xa ya" with "a" to "aa" gives "xaa yaa" and count 2.
  // tolower in the default C locale folds only ASCII letters, as the box does.
  for (size_t i = 0; i < text.size();) {
    bool match = text[i] != '\n' && i + s.size() <= text.size();
    for (size_t k = 0; match && k < s.size(); k++) match = text[i + k] != '\n' && same(text[i + k], s[k]);
    if (match) {
      out += r;
      i += s.size();
      ++*count;
    } else {
      out += text[i++];
    }
  }
  return out;
}

TEST_F(FindDialogsTest, ReplaceAllAgreesWithAReferenceFuzz) {
  const std::vector<std::string> pieces = {"a", "b", "A", "ab", "ba", " ", "_", ".", "\n", "\xC3\xA9", "x"};
  const std::vector<std::string> searchPieces = {"a", "b", "A", "B", "_", ".", "x", " ", "\xC3\xA9"};
  Instance * box = MakeBox("");
  // 60 seeded runs share one box, whose contents are replaced at the start of each run.
  fuzz::Run(60, [&](fuzz::Rng & rng, uint64_t) {
    const std::string text = fuzz::RandomText(rng, pieces, 16);
    std::string search = fuzz::RandomText(rng, searchPieces, 3);
    if (search.empty()) search = "a";
    const std::string replacement = fuzz::RandomText(rng, searchPieces, 4);
    const bool word = rng.OneIn(3), matchCase = rng.OneIn(2);
    EditBox::contents.Set(box, text.c_str());
    const int lines = EditBox::Of(box)->lineCount;
    // Picks a line below lineCount and a column from 0 to the line's byte count inclusive, so the
    // end of a line can be chosen.
    auto place = [&](int & y, int & x) {
      y = (int)rng.Below((uint64_t)lines);
      EditLine * line = LineOf(box, y);
      x = (int)rng.Below((uint64_t)(line && line->buffer ? line->count : 0) + 1);
    };
    int y, x, y2, x2;
    place(y, x);
    place(y2, x2);
    /* a selection over lines runs in Selection mode: nothing outside it changes */
    const bool selectionMode = y2 != y && rng.OneIn(2);
    // Outside Selection mode both ends collapse to one caret; the swap then puts (y,x) before
    // (y2,x2).
    if (!selectionMode) y2 = y, x2 = x;
    if (std::make_pair(y2, x2) < std::make_pair(y, x)) std::swap(y, y2), std::swap(x, x2);
    EditBox_Select(box, LineOf(box, y), y, x, LineOf(box, y2), y2, x2);
    // Byte offset of a line and column in text, taking the box's lines to be text split at '\n'.
    auto offset = [&](int ly, int lx) {
      size_t at = 0;
      for (int i = 0; i < ly; i++) at = text.find('\n', at) + 1;
      return at + (size_t)lx;
    };
    const size_t start = offset(y, x), end = offset(y2, x2);
    // Cleared and set just before opening, so the dialog takes this run's texts and options; Alt+A
    // then replaces all.
    editBoxSearch = {};
    CopySearchString(editBoxSearch.lastSearchString, search.c_str());
    CopySearchString(editBoxSearch.lastReplaceString, replacement.c_str());
    editBoxSearch.lastWholeWord = word;
    editBoxSearch.lastMatchCase = matchCase;
    Command(box, "Replace...");
    Instance * dialog = Open(ReplaceDialog::_class);
    ASSERT_NE(dialog, nullptr);
    Press(dialog, (Key)PredefinedKey::altA);
    auto * d = ReplaceDialog::Of(dialog);
    ASSERT_FALSE(TakeReports().empty()) << "every run reports";
    EXPECT_EQ(d->foundCount, d->replacedCount);
    // In Selection mode the bytes before start and after end must come out unchanged; the suffix
    // is checked by its length from the end, since replacements inside may change the text's size.
    if (selectionMode) {
      const std::string after = Text(box);
      EXPECT_EQ(after.substr(0, start), text.substr(0, start));
      ASSERT_GE(after.size(), text.size() - end);
      EXPECT_EQ(after.substr(after.size() - (text.size() - end)), text.substr(end));
    } else if (!word && !Overlaps(search, matchCase) && search.find('\n') == std::string::npos) {
      int count = 0;
      EXPECT_EQ(Text(box), ReplacedOnce(text, search, replacement, matchCase, &count))
          << "search \"" << search << "\" by \"" << replacement << "\" from " << y << "," << x;
      EXPECT_EQ(d->replacedCount, count);
    }
    Press(dialog, KeyCode::escape);
    ASSERT_TRUE(Window::State(dialog, StateFlags::destroyed));
  });
}

}  // namespace

namespace {

/* Typed line numbers: any text reads to the number a reference computes here digit by digit, or is
   refused past the int range. */
TEST(LineNumberFuzz, TypedTextsReadAsTheirDigitsSay) {
  // 3000 runs, each mixing the seed texts given to TextInput with these pieces.
  const std::vector<std::string> pieces = {" ",
                                           "\t",
                                           "+",
                                           "-",
                                           "0",
                                           "1",
                                           "9",
                                           "2147483647",
                                           "2147483648",
                                           "x",
                                           "99999999999",
                                           "\xC3\xA9",
                                           "00000000000000000000"};
  fuzz::Run(3000, [&](fuzz::Rng & rng, uint64_t) {
    const std::string text = fuzz::TextInput(rng, {"12", " -7", "+2147483647", "-2147483648"}, pieces);
    // The reference skips ' ' and '\t' through '\r', takes one sign, then the digits that follow.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) i++;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::string digits;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') digits += text[i++];
    // Leading zeros go; all zeros leave digits empty, since find_first_not_of gives npos and min
    // caps it at the size.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    const std::string limit = negative ? "2147483648" : "2147483647";
    // Digit strings of equal length compare as numbers, so length first and then text decide:
    // "2147483648" is in range only when negative.
    const bool inRange = digits.size() < limit.size() || (digits.size() == limit.size() && digits <= limit);
    int n = -1;
    ASSERT_EQ(ReadLineNumber(text.c_str(), &n), inRange) << text;
    if (!inRange) {
      EXPECT_EQ(n, 0) << text;
      return;
    }
    // Built in long long so that 2147483648 fits before the sign is applied and the value
    // compared.
    long long expected = 0;
    for (char c : digits) expected = expected * 10 + (c - '0');
    EXPECT_EQ(n, negative ? -expected : expected) << text;
  });
}

}  // namespace
