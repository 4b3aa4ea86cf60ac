/* Path boxes and directories boxes on live windows: the icons against real folders and files made
   here, a bare server name that never reaches the disk, paths past the longest one kept whole and
   never saved or browsed from, the browse dialog's start, title and cancel, FilePath's editor and
   saving in a data box, the directories box's rows (system form in, slash form out, the empty
   last row, moves, deletes, additions), the shared "Select directory" dialog, a fuzz of typed
   texts, and boxes that leave no block behind. */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "gui/controls/dataBox.h"
#include "gui/controls/editBox.h"
#include "gui/controls/listBox.h"
#include "gui/controls/pathBox.h"
#include "gui/controls/picture.h"
#include "gui/controls/typeHooks.h"
#include "gui/core/control.h"
#include "gui/dialogs/fileDialog.h"
#include "object/containers/array.h"
#include "object/types/dataTypes.h"
#include "object/memory/memory.h"
#include "object/modules/module.h"
#include "object/text/pathUtilities.h"
#include "tests/common/dialogRunnerPatch.h"
#include "tests/common/fuzz.h"
#include "tests/gui/paintFixture.h"
#include "tests/gui/testDisplay.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;
using namespace zovra::gui::testing;
using namespace paint_test;
using zovra::gui::dialogs::FileDialog;
using zovra::gui::dialogs::FileDialogType;

namespace {

/* Probes counted and answered from the disk, except network names, which are only counted. */
std::vector<std::string> probes;
// Records every path the box asks about. A path that begins with two backslashes is answered with
// 0 without touching the disk, so a network name is only counted. Any other path is answered by
// FileExists on the real disk.
zovra::sys::FileAttribs CountingProbe(const char * path) {
  probes.push_back(path);
  if (path[0] == '\\' && path[1] == '\\') return 0;
  return zovra::sys::FileExists(path);
}

/* The dialog as the box set it up, and what the "user" answers. */
std::string shownDirectory, shownPath, answerPath;
// What Runner returns as the dialog's result. At zero the dialog's filePath is left as the box set
// it, which the tests treat as a cancel. Any other value first writes answerPath into the dialog;
// the tests use 3 for a pick.
int64 answer;
int runs;
// Stands in for each modal run once SetUp installs the patch. It counts the run and snapshots the
// directory and path the box prepared, then answers. The snapshot is taken before any answer is
// written, so shownPath always shows what the box handed over.
int64 Runner(Instance * dialog) {
  runs++;
  auto * d = FileDialog::Of(dialog);
  // strnlen is capped at the buffer size, so a directory that fills the whole buffer with no
  // terminator fails this check.
  EXPECT_LT(strnlen(d->currentDirectory, sizeof d->currentDirectory), sizeof d->currentDirectory);
  shownDirectory = d->currentDirectory;
  shownPath = d->filePath;
  if (answer) FileDialog::filePath.Set(dialog, answerPath.c_str());
  return answer;
}

// The path carried by each NotifyModified, in order. SetUp clears it for each test.
std::vector<std::string> modified;
bool PathModified(Instance *, Instance * box) {
  modified.push_back(PathBox::path.Get(box));
  return true;
}

// The directory of the running module. Browsing falls back to it when the typed text leads
// nowhere, as with an empty or overlong path.
std::string ProgramFolder() {
  char module[zovra::sys::MAX_LOCATION] = {}, folder[zovra::sys::MAX_LOCATION] = {};
  EXPECT_TRUE(LocateModule(nullptr, module));
  zovra::sys::StripLastDirectory(module, folder);
  return folder;
}

// Each test gets a named root on the Test display, the counting probe, the dialog runner, and a
// scratch folder holding "dir" and "file.txt" for the icon cases.
class PathBoxTest : public PaintFixture {
 protected:
  // The probe is hooked before any box exists, so every probe a box makes is counted. The scratch
  // entries are made last; the icon and browse cases rely on them.
  void SetUp() override {
    PaintFixture::SetUp();
    CreatePathBoxModuleInstances();
    root = Live(NamedWindow::_class, nullptr, "root", 0, 0, 420, 200, testDisplayName);
    probes.clear();
    modified.clear();
    shownDirectory = shownPath = answerPath = "";
    answer = 0;
    runs = 0;
    SetPathBoxProbe(CountingProbe);
    answering.emplace(Runner);
    ASSERT_TRUE(CreateDirectoryW(Wide(Path("dir")).c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(Path("file.txt"), "x"));
  }
  // Undoes SetUp in reverse. Windows go first, then the probe hook and the runner patch, then the
  // module instances. The base fixture tears down last.
  void TearDown() override {
    if (root) Window::Destroy(root, 0);
    root = nullptr;
    SetPathBoxProbe(nullptr);
    answering.reset();
    DestroyPathBoxModuleInstances();
    PaintFixture::TearDown();
  }
  // A 300x20 path box at (10,10) of the root, with PathModified as its NotifyModified handler. The
  // dialog, when given, is set before Create.
  Instance * Box(PathTypeExpected type, Instance * dialog = nullptr) {
    Instance * box = PathBox::New();
    Window::parent.Set(box, root);
    Window::master.Set(box, root);
    Window::position.Set(box, {10, 10});
    Window::size.Set(box, {300, 20});
    PathBox::typeExpected.Set(box, type);
    PathBox::NotifyModified.SetOn(box, PathModified);
    if (dialog) PathBox::browseDialog.Set(box, dialog);
    EXPECT_TRUE(Window::Create(box));
    return box;
  }
  // A 370x100 directories box under the path box area. Its browse dialog is left as the box
  // chooses it, which is the shared one.
  Instance * Dirs() {
    Instance * box = DirectoriesBox::New();
    Window::parent.Set(box, root);
    Window::master.Set(box, root);
    Window::position.Set(box, {10, 40});
    Window::size.Set(box, {370, 100});
    EXPECT_TRUE(Window::Create(box));
    return box;
  }
  // Replaces the edit box's text the way typing would: select all, delete, put. The box therefore
  // reacts as to an edit, setting modifiedDocument and probing the new text.
  static void Type(Instance * box, const std::string & text) {
    Instance * edit = PathBox::Of(box)->editBox;
    EditBox_SelectAll(edit);
    EditBox_DeleteSelection(edit);
    EditBox_PutS(edit, text.c_str());
  }
  // The image the icon picture currently shows; nullptr means no icon.
  static Instance * Image(Instance * box) { return Picture::image.Get(PathBox::Of(box)->iconPicture); }
  Instance * root = nullptr;
  // Held in an optional so TearDown can remove the patch before the module instances are
  // destroyed.
  std::optional<testkit::DialogRunnerPatch> answering;
};

// The enum's order must match the array in IconOf, which it indexes.
enum Icon { none, file, brokenFile, folder, brokenFolder };
// Maps an Icon to the box's own image instance. `none` gives nullptr, which is what Image returns
// when nothing is shown.
Instance * IconOf(Instance * box, Icon icon) {
  auto * d = PathBox::Of(box);
  Instance * icons[] = {nullptr, d->fileImage, d->brokenFileImage, d->folderImage, d->brokenFolderImage};
  return icons[icon];
}

// Each expected kind is checked against an existing folder, an existing file and a missing name. A
// directory or file box shows its broken icon on a mismatch. An `any` box shows nothing for a
// missing name.
TEST_F(PathBoxTest, IconsShowWhatTheTypedPathIsOnTheDisk) {
  struct Case {
    PathTypeExpected type;
    const char * name;
    Icon icon;
  } cases[] = {
      {PathTypeExpected::directory, "dir", folder},        {PathTypeExpected::directory, "file.txt", brokenFolder},
      {PathTypeExpected::directory, "nothing", brokenFolder}, {PathTypeExpected::file, "dir", brokenFile},
      {PathTypeExpected::file, "file.txt", file},          {PathTypeExpected::file, "nothing", brokenFile},
      {PathTypeExpected::any, "dir", folder},              {PathTypeExpected::any, "file.txt", file},
      {PathTypeExpected::any, "nothing", none},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(std::string(c.name) + " as " + std::to_string((int)c.type));
    Instance * box = Box(c.type);
    // The icon picture is visible whenever a kind is expected; compare the `none` case in the next
    // test.
    EXPECT_TRUE(Window::visible.Get(PathBox::Of(box)->iconPicture));
    PathBox::path.Set(box, Path(c.name).c_str());
    EXPECT_EQ(Image(box), IconOf(box, c.icon));
    /* Typed with slashes it is the same path, shown and given back in the system's form. */
    std::string slashed = Path(c.name);
    for (char & ch : slashed)
      if (ch == '\\') ch = '/';
    Type(box, slashed);
    EXPECT_EQ(Image(box), IconOf(box, c.icon));
    EXPECT_TRUE(Window::modifiedDocument.Get(box));
    EXPECT_STREQ(PathBox::systemPath.Get(box), Path(c.name).c_str());
    EXPECT_EQ(std::string(PathBox::slashPath.Get(box)).find('\\'), std::string::npos);
    Window::Destroy(box, 0);
  }
}

// Making the folder alone leaves the stale icon. Only retyping the same text, which deletes and
// puts it again, probes anew and shows the folder.
TEST_F(PathBoxTest, AFolderMadeLaterShowsOnceTheTextChangesAgain) {
  Instance * box = Box(PathTypeExpected::directory);
  Type(box, Path("later"));
  EXPECT_EQ(Image(box), IconOf(box, brokenFolder));
  ASSERT_TRUE(CreateDirectoryW(Wide(Path("later")).c_str(), nullptr));
  Type(box, Path("later"));
  EXPECT_EQ(Image(box), IconOf(box, folder));

  /* Without an expected kind there is no icon and no probe. */
  PathBox::typeExpected.Set(box, PathTypeExpected::none);
  // With no expected kind the icon picture is hidden, and the retyped text below causes no probe
  // at all.
  EXPECT_FALSE(Window::visible.Get(PathBox::Of(box)->iconPicture));
  probes.clear();
  Type(box, Path("dir"));
  EXPECT_TRUE(probes.empty());
}

// A server name with no share is shown as a missing folder without any probe; this holds for both
// slash forms and for two bare backslashes. With a share the box probes once. CountingProbe
// answers 0 for such a path, so the icon is broken either way.
TEST_F(PathBoxTest, ABareServerIsMissingWithoutAProbe) {
  struct Case {
    const char * text;
    bool probed;
  } cases[] = {{"\\\\server", false}, {"//server", false}, {"\\\\", false},
               {"\\\\server\\share", true}, {"//server/share/x", true}};
  Instance * box = Box(PathTypeExpected::directory);
  for (const Case & c : cases) {
    probes.clear();
    Type(box, c.text);
    EXPECT_EQ(Image(box), IconOf(box, brokenFolder)) << c.text;
    EXPECT_EQ(probes.size(), c.probed ? 1u : 0u) << c.text;
  }
}

/* A path of `length` bytes under the scratch folder. */
std::string LongPath(const std::string & folder, size_t length) {
  // Pads with 'a' but puts a backslash whenever the current size is a multiple of 100, so no
  // component reaches 100 bytes. For length 205 the separators land at indices 100 and 200, and
  // the result is exactly 205 bytes.
  std::string path = folder + "\\";
  while (path.size() < length) path += (path.size() % 100) ? 'a' : '\\';
  return path;
}

// The longest allowed path is probed once and kept whole in systemPath. One byte more and there is
// no probe and the icon is broken. The text stays as typed, while systemPath and slashPath are
// empty.
TEST_F(PathBoxTest, APathPastTheLongestIsNeverCutSavedOrBrowsedFrom) {
  Instance * dialog = FileDialog::New();
  Instance * box = Box(PathTypeExpected::directory, dialog);
  const std::string longest = LongPath(scratch, maxPathBoxPath), tooLong = LongPath(scratch, maxPathBoxPath + 1);
  probes.clear();
  Type(box, longest);
  ASSERT_EQ(probes.size(), 1u);
  EXPECT_EQ(probes[0], longest);
  EXPECT_EQ(PathBox::systemPath.Get(box), longest);

  probes.clear();
  Type(box, tooLong);
  EXPECT_TRUE(probes.empty());
  EXPECT_EQ(Image(box), IconOf(box, brokenFolder));
  EXPECT_EQ(PathBox::path.Get(box), tooLong);
  EXPECT_STREQ(PathBox::systemPath.Get(box), "");
  EXPECT_STREQ(PathBox::slashPath.Get(box), "");

  /* Saving keeps the value it had. */
  char * value = zovra::sys::CopyString("C:\\old");
  // Marked modified so the save really runs. With the overlong text it returns false and leaves
  // the old value in place. After a real path is typed it replaces the string, which is freed at
  // the end.
  Window::modifiedDocument.Set(box, true);
  EXPECT_FALSE(CallOnSaveEdit(DirPath::_class, &value, box, nullptr));
  EXPECT_STREQ(value, "C:\\old");
  Type(box, Path("dir"));
  EXPECT_TRUE(CallOnSaveEdit(DirPath::_class, &value, box, nullptr));
  EXPECT_EQ(std::string(value), Path("dir"));
  eSystem_Delete(value);

  /* Browsing starts from the program's folder, with no path handed to the dialog. */
  Type(box, tooLong);
  // The overlong text gives the dialog no start: it opens at the program's folder with an empty
  // path.
  PathBox_Browse(box);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(shownDirectory, ProgramFolder());
  EXPECT_EQ(shownPath, "");
}

// With answer 0 every run is a cancel, and the dialog's own filePath must come back as it was
// before the run.
TEST_F(PathBoxTest, BrowsingStartsWhereTheTypedPathLeadsAndCancelKeepsTheDialogsPath) {
  Instance * dialog = FileDialog::New();
  Instance * box = Box(PathTypeExpected::directory, dialog);
  EXPECT_TRUE(Window::visible.Get(PathBox::Of(box)->browseButton));
  EXPECT_EQ(FileDialog::Of(dialog)->type, FileDialogType::selectDir);
  struct Case {
    const char * kept; /* the dialog's path before */
    std::string typed;
    std::string directory;
  } cases[] = {
      {"", "", ProgramFolder()},
      {"", Path("dir"), Path("dir")},
      {"C:\\before", Path("dir"), scratch}, /* a directory box steps up from a kept path */
      {"", Path("dir") + "\\missing\\deeper", Path("dir")},
      {"", Path("file.txt"), scratch},
  };
  // Where each run starts. Empty text starts at the program folder; an existing folder starts at
  // itself. A kept dialog path makes the box step up to the typed folder's parent. Missing deeper
  // parts fall back to the nearest existing folder, and a file starts at its folder. shownPath is
  // always the typed text.
  for (const Case & c : cases) {
    SCOPED_TRACE(c.typed + " after " + c.kept);
    FileDialog::filePath.Set(dialog, c.kept);
    PathBox::path.Set(box, c.typed.c_str());
    PathBox_Browse(box);
    EXPECT_EQ(shownDirectory, c.directory);
    EXPECT_EQ(shownPath, c.typed);
    EXPECT_STREQ(FileDialog::filePath.Get(dialog), c.kept);
  }
  // A cancelled browse never tells the master.
  EXPECT_TRUE(modified.empty());

  /* A pick becomes the box's path and tells the master. */
  answer = 3;
  // A nonzero answer makes Runner write answerPath into the dialog. The box takes it as its path,
  // updates the icon, notifies once and marks itself modified.
  answerPath = Path("dir");
  PathBox::path.Set(box, "");
  PathBox_Browse(box);
  EXPECT_EQ(std::string(PathBox::path.Get(box)), Path("dir"));
  EXPECT_EQ(Image(box), IconOf(box, folder));
  ASSERT_EQ(modified.size(), 1u);
  EXPECT_EQ(modified[0], Path("dir"));
  EXPECT_TRUE(Window::modifiedDocument.Get(box));

  /* Without a dialog the button is hidden and nothing runs. */
  PathBox::browseDialog.Set(box, nullptr);
  // Clearing the dialog hides the browse button, and Browse then returns without running anything.
  EXPECT_FALSE(Window::visible.Get(PathBox::Of(box)->browseButton));
  runs = 0;
  PathBox_Browse(box);
  EXPECT_EQ(runs, 0);
}

// The title is "Select " + text + "...". The 300 x's are cut to 245, giving 7+245+3 = 255 bytes.
// The two-byte characters are cut to 244 bytes instead, because 245 would split a character; that
// makes 254 bytes.
TEST_F(PathBoxTest, ADialogTakesTheBoxsTextAsItsTitleCutOnACharacter) {
  struct Case {
    std::string text, title;
  } cases[] = {
      {"C:\\Data", "Select C:\\Data..."},
      {std::string(300, 'x'), "Select " + std::string(245, 'x') + "..."},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  std::string accents;
  for (int i = 0; i < 200; i++) accents += "\xC3\xA9";
  all.push_back({accents, "Select " + accents.substr(0, 244) + "..."});
  for (const Case & c : all) {
    Instance * box = Box(PathTypeExpected::any);
    // The text goes straight into the edit box before the dialog is given, since giving the dialog
    // is what sets its title.
    EditBox::contents.Set(PathBox::Of(box)->editBox, c.text.c_str());
    Instance * dialog = FileDialog::New();
    PathBox::browseDialog.Set(box, dialog);
    EXPECT_EQ(std::string(Window::text.Get(dialog)), c.title);
    EXPECT_LE(strlen(Window::text.Get(dialog)), (size_t)maxPathBoxTitle);
    /* A title of its own stays. */
    Instance * titled = FileDialog::New();
    // A dialog that already has a title keeps it when given to the box.
    Window::text.Set(titled, "Pick the archive");
    PathBox::browseDialog.Set(box, titled);
    EXPECT_STREQ(Window::text.Get(titled), "Pick the archive");
    Window::Destroy(box, 0);
  }
}

// A data box picks a PathBox editor for both path types. FilePath gets an `any` box with an open
// dialog; DirPath gets a directory box with a select-directory dialog. Both start from the stored
// string.
TEST_F(PathBoxTest, FilePathsEditInAPathBoxAndSaveTheSystemForm) {
  struct Case {
    Class * type;
    PathTypeExpected expected;
    FileDialogType dialog;
  } cases[] = {{FilePath::_class, PathTypeExpected::any, FileDialogType::open},
               {DirPath::_class, PathTypeExpected::directory, FileDialogType::selectDir}};
  for (const Case & c : cases) {
    char * value = zovra::sys::CopyString("C:\\old");
    Instance * dataBox = DataBox::New();
    Window::parent.Set(dataBox, root);
    Window::size.Set(dataBox, {300, 20});
    DataBox::Of(dataBox)->type = c.type;
    DataBox::Of(dataBox)->data = &value;
    ASSERT_TRUE(Window::Create(dataBox));
    Instance * editor = DataBox::Of(dataBox)->editor;
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(eClass_IsDerived(editor->_class, PathBox::_class));
    EXPECT_EQ(PathBox::Of(editor)->typeExpected, c.expected);
    ASSERT_NE(PathBox::Of(editor)->browseDialog, nullptr);
    EXPECT_EQ(FileDialog::Of(PathBox::Of(editor)->browseDialog)->type, c.dialog);
    EXPECT_STREQ(PathBox::path.Get(editor), "C:\\old");

    /* Unmodified, nothing is saved. */
    EXPECT_FALSE(DataBox_SaveData(dataBox));
    // The unmodified save returned false and left the stored string untouched.
    EXPECT_STREQ(value, "C:\\old");
    std::string typed = Path("dir");
    for (char & ch : typed)
      if (ch == '\\') ch = '/';
    // Typed with slashes, the text is saved in the system form with backslashes.
    Type(editor, typed);
    DataBox_SaveData(dataBox);
    EXPECT_EQ(std::string(value), Path("dir"));
    Window::Destroy(dataBox, 0);
    eSystem_Delete(value);
  }
  /* Paths compare without case on Windows. */
  struct Order {
    const char *a, *b;
    int sign;
  } orders[] = {{"C:\\Data", "c:\\data", 0}, {"C:\\a", "C:\\B", -1}, {"C:\\b", "C:\\A", 1}, {nullptr, "", 0}};
  // Only the sign of the comparison is checked, folded to -1, 0 or 1 by (r>0)-(r<0). Case is
  // ignored, and a null path compares equal to an empty one.
  for (const Order & o : orders) {
    const int r = CallOnCompare(FilePath::_class, o.a, o.b);
    EXPECT_EQ((r > 0) - (r < 0), o.sign) << (o.a ? o.a : "null") << " " << o.b;
  }
}

/* ---- DirectoriesBox ---- */

Instance * NewStrings(const std::vector<std::string> & items) {
  // The array class is looked up by name in the path box module. Each element is a copy made here,
  // so the array owns its strings.
  Instance * array = eInstance_New(eSystem_FindClass(PathBox::_class->module, "zovra::com::Array<String>"));
  for (const std::string & s : items) Array_Add(array, Element_FromPointer(zovra::sys::CopyString(s.c_str())));
  return array;
}

// Reads the array's raw storage as C strings. A null entry shows as "(null)", so it can be told
// apart from an empty string.
std::vector<std::string> Items(Instance * array) {
  std::vector<std::string> out;
  const int count = Array_GetCount(array);
  auto ** items = reinterpret_cast<char **>(Array::Of(array)->array);
  for (int i = 0; i < count; i++) out.push_back(items[i] ? items[i] : "(null)");
  return out;
}

// Used for arrays built here and for arrays returned by strings.Get, which the caller must
// release.
void FreeStrings(Instance * array) {
  Array_Free(array);
  eInstance_DecRef(array);
}

/* The rows' texts, the current one marked with '*'. */
std::string Rows(Instance * dirs) {
  // The texts are read from each row's directory field. A null cell prints as empty, which is how
  // the trailing empty row appears as "|".
  auto * d = DirectoriesBox::Of(dirs);
  std::string out;
  Instance * current = ListBox::currentRow.Get(d->list);
  for (Instance * row = ListBox::firstRow.Get(d->list); row; row = DataRow::GetNextRow(row)) {
    const char * text = (const char *)DataRow::GetData(row, d->dirField);
    out += std::string(row == current ? "*" : "") + (text ? text : "") + "|";
  }
  return out;
}

// The array is released right after the set, and rows are read later, so the rows cannot depend on
// this array.
void SetStrings(Instance * dirs, const std::vector<std::string> & items) {
  Instance * array = NewStrings(items);
  DirectoriesBox::strings.Set(dirs, array);
  FreeStrings(array);
}

// The getter hands out an array the caller owns; it is copied into strings here and then released.
std::vector<std::string> GetStrings(Instance * dirs) {
  Instance * array = DirectoriesBox::strings.Get(dirs);
  std::vector<std::string> out = Items(array);
  FreeStrings(array);
  return out;
}

// Walks `index` rows from the first, giving nullptr past the end.
Instance * RowAt(Instance * dirs, int index) {
  Instance * row = ListBox::firstRow.Get(DirectoriesBox::Of(dirs)->list);
  while (row && index--) row = DataRow::GetNextRow(row);
  return row;
}

void Current(Instance * dirs, int index) {
  ListBox::SetCurrentRow(DirectoriesBox::Of(dirs)->list, RowAt(dirs, index), false);
}

/* The list's in-place editor leaving `text` in the row at `index`. */
void Edit(Instance * dirs, int index, const char * text) {
  // Does what the list's in-place editor would do. It makes the row current, writes the cell, and
  // fires NotifyChanged through the list to the directories box.
  auto * d = DirectoriesBox::Of(dirs);
  Instance * row = RowAt(dirs, index);
  ListBox::SetCurrentRow(d->list, row, false);
  DataRow::SetData(row, d->dirField, text);
  ListBox::NotifyChanged.Through(d->list, dirs, d->list, row);
}

// Input slashes become backslashes in the rows, and backslashes become slashes on output. Empty
// inputs are dropped, as in {"", "C:/two", ""} giving "*C:\two||". One empty row always closes the
// list, the first row is current after a set, and a set never marks the list modified.
TEST_F(PathBoxTest, DirectoriesBoxStringsGoInInTheSystemFormAndComeOutWithSlashes) {
  Instance * dirs = Dirs();
  EXPECT_EQ(Rows(dirs), "|");
  struct Case {
    std::vector<std::string> in;
    const char * rows;
    std::vector<std::string> out;
  } cases[] = {
      {{}, "*|", {}},
      {{"C:/a/b", "D:\\x"}, "*C:\\a\\b|D:\\x||", {"C:/a/b", "D:/x"}},
      {{"C:/one"}, "*C:\\one||", {"C:/one"}},
      {{"", "C:/two", ""}, "*C:\\two||", {"C:/two"}},
  };
  for (const Case & c : cases) {
    SetStrings(dirs, c.in);
    EXPECT_EQ(Rows(dirs), c.rows);
    EXPECT_EQ(GetStrings(dirs), c.out);
    EXPECT_FALSE(Window::modifiedDocument.Get(DirectoriesBox::Of(dirs)->list));
  }
}

TEST_F(PathBoxTest, DirectoriesBoxKeepsItsEmptyLastRowThroughMovesDeletesAndAdditions) {
  Instance * dirs = Dirs();
  auto * d = DirectoriesBox::Of(dirs);
  struct Step {
    const char * what;
    int current; /* -1: leave it */
    void (*act)(Instance *);
    const char * rows;
  } steps[] = {
      {"up from the empty row", 3, DirectoriesBox_MoveUp, "C:\\a|C:\\b|C:\\c|*|"},
      {"up", 2, DirectoriesBox_MoveUp, "C:\\a|*C:\\c|C:\\b||"},
      {"up to the top", -1, DirectoriesBox_MoveUp, "*C:\\c|C:\\a|C:\\b||"},
      {"up at the top", -1, DirectoriesBox_MoveUp, "*C:\\c|C:\\a|C:\\b||"},
      {"down", -1, DirectoriesBox_MoveDown, "C:\\a|*C:\\c|C:\\b||"},
      {"down", -1, DirectoriesBox_MoveDown, "C:\\a|C:\\b|*C:\\c||"},
      {"down onto the empty row", -1, DirectoriesBox_MoveDown, "C:\\a|C:\\b|*C:\\c||"},
      {"the empty row down", 3, DirectoriesBox_MoveDown, "C:\\a|C:\\b|C:\\c|*|"},
      {"remove the empty row", 3, DirectoriesBox_Remove, "C:\\a|C:\\b|C:\\c|*|"},
      {"remove", 1, DirectoriesBox_Remove, "C:\\a|*C:\\c||"},
      {"add", 0, DirectoriesBox_Add, "C:\\a|C:\\c|*|"},
  };
  // Rows 0-2 hold the three folders and row 3 is the empty row. Each step optionally picks the
  // current row and then acts. Moves never cross the empty row; removing or moving the empty row
  // changes nothing. Removing a row makes the next one current, and adding makes the empty row
  // current.
  SetStrings(dirs, {"C:\\a", "C:\\b", "C:\\c"});
  for (const Step & s : steps) {
    if (s.current >= 0) Current(dirs, s.current);
    s.act(dirs);
    EXPECT_EQ(Rows(dirs), s.rows) << s.what;
  }
  // The moves, the removal and the addition above mark the list modified.
  EXPECT_TRUE(Window::modifiedDocument.Get(d->list));

  /* Rows edited in place: emptied rows go, the empty row stays, typing into it adds one. */
  struct EditCase {
    int index;
    const char * text;
    const char * rows;
  } edits[] = {
      {0, "", "*C:\\c||"},
      {1, "", "C:\\c|*|"},
      {1, "E:\\new", "C:\\c|E:\\new|*|"},
      {0, "C:\\changed", "*C:\\changed|E:\\new||"},
  };
  // Emptying a filled row removes it and moves to the next row. Emptying the empty row keeps it,
  // while typing into it turns it into a real row with a new empty row after it.
  for (const EditCase & e : edits) {
    Edit(dirs, e.index, e.text);
    EXPECT_EQ(Rows(dirs), e.rows) << e.index << " " << e.text;
  }
  // The edited rows come out in slash form, with the empty row left out.
  EXPECT_EQ(GetStrings(dirs), (std::vector<std::string>{"C:/changed", "E:/new"}));

  /* A drag never moves the empty row, and a row dropped below it goes back before it. */
  Instance * last = ListBox::lastRow.Get(d->list);
  // Moving the empty row is refused with false. The raw DataRow::Move then puts the first row
  // after it, and the box's NotifyMove puts that row back just before the empty row.
  EXPECT_FALSE(ListBox::NotifyMove.Through(d->list, dirs, d->list, last, 0));
  Instance * first = RowAt(dirs, 0);
  DataRow::Move(first, last);
  EXPECT_EQ(Rows(dirs), "E:\\new||*C:\\changed|");
  ListBox::NotifyMove.Through(d->list, dirs, d->list, first, 0);
  EXPECT_EQ(Rows(dirs), "E:\\new|*C:\\changed||");
}

/* Adding opens the empty last row's editor; a second click on a row's current cell opens its own. */
TEST_F(PathBoxTest, AddingAndClickingTheCurrentRowAgainEditInPlace) {
  Instance * dirs = Dirs();
  auto * d = DirectoriesBox::Of(dirs);
  SetStrings(dirs, {"C:\\a", "C:\\b"});
  // A row counts as being edited only while the list's edit box exists and is visible, and then it
  // is the current row.
  auto editing = [&]() {
    Instance * box = ListBox::Of(d->list)->editData;
    return box && Window::visible.Get(box) ? ListBox::currentRow.Get(d->list) : nullptr;
  };
  ASSERT_EQ(editing(), nullptr);
  DirectoriesBox_Add(dirs);
  EXPECT_EQ(editing(), ListBox::lastRow.Get(d->list));
  ListBox::StopEditing(d->list, false);
  ASSERT_EQ(editing(), nullptr);
  Instance * first = RowAt(dirs, 0);
  // A second click on a row opens that row's editor and makes it current.
  ListBox::NotifyReclick.Through(d->list, dirs, d->list, first, 0);
  EXPECT_EQ(editing(), first);
  EXPECT_EQ(Rows(dirs), "*C:\\a|C:\\b||");
}

// How many times the directories box told its master about a change.
int dirsModified;
bool DirsModified(Instance *, Instance *) {
  dirsModified++;
  return true;
}

// The value each notification returns says whether the key goes on. Ctrl+Up on key-down and
// Ctrl+Down on key-hit move the current row and consume the key, as Delete does. Plain Up is
// passed on. Delete on the empty row changes nothing; on row 0 it removes that row.
TEST_F(PathBoxTest, ListKeysMoveAndRemoveRowsAndLeavingTellsTheMaster) {
  Instance * dirs = Dirs();
  auto * d = DirectoriesBox::Of(dirs);
  SetStrings(dirs, {"C:\\a", "C:\\b", "C:\\c"});
  struct Step {
    int current;
    bool keyDown;
    Key key;
    bool passedOn;
    const char * rows;
  } steps[] = {
      {1, true, KeyCode::up | KeyModifier::ctrl, false, "*C:\\b|C:\\a|C:\\c||"},
      {-1, false, KeyCode::down | KeyModifier::ctrl, false, "C:\\a|*C:\\b|C:\\c||"},
      {-1, false, KeyCode::up, true, "C:\\a|*C:\\b|C:\\c||"},
      {3, false, KeyCode::del, false, "C:\\a|C:\\b|C:\\c|*|"},
      {0, false, KeyCode::del, false, "*C:\\b|C:\\c||"},
  };
  for (const Step & s : steps) {
    if (s.current >= 0) Current(dirs, s.current);
    Instance * row = ListBox::currentRow.Get(d->list);
    const bool passed = s.keyDown ? ListBox::NotifyKeyDown.Through(d->list, dirs, d->list, row, s.key, 0)
                                  : ListBox::NotifyKeyHit.Through(d->list, dirs, d->list, row, s.key, 0);
    EXPECT_EQ(passed, s.passedOn) << s.key;
    EXPECT_EQ(Rows(dirs), s.rows) << s.key;
  }

  /* Losing the focus with the list modified tells the master once and marks the box. */
  dirsModified = 0;
  DirectoriesBox::NotifyModified.SetOn(dirs, DirsModified);
  bool goOn = true;
  // Losing focus while the list is modified notifies once and moves the modified mark from the
  // list to the box. The second loss finds the list clean and stays silent.
  Window::OnActivate(dirs, false, nullptr, &goOn, false);
  EXPECT_EQ(dirsModified, 1);
  EXPECT_TRUE(Window::modifiedDocument.Get(dirs));
  EXPECT_FALSE(Window::modifiedDocument.Get(d->list));
  Window::OnActivate(dirs, false, nullptr, &goOn, false);
  EXPECT_EQ(dirsModified, 1);
}

int pathBoxModified;
// Counts only the notifications that carry a path box as their last argument.
bool PathBoxModified(Instance *, Instance *, Instance * pathBox) {
  if (pathBox && eClass_IsDerived(pathBox->_class, PathBox::_class)) pathBoxModified++;
  return true;
}

// The row's editor is built as the list would build it, a DirPath data box over the cell text
// "dir". Browsing resolves that relative text against the base path, so both the start and the
// shown path are Path("dir"). The pick is written back into the cell's string, and `browsing` is
// clear afterwards.
TEST_F(PathBoxTest, ARowsEditorBrowsesFromTheBasePathWithTheSharedDialog) {
  Instance * dirs = Dirs();
  auto * d = DirectoriesBox::Of(dirs);
  DirectoriesBox::baseBrowsePath.Set(dirs, scratch.c_str());
  DirectoriesBox::NotifyPathBoxModified.SetOn(dirs, PathBoxModified);
  pathBoxModified = 0;
  /* A row's editor as the list makes it: a data box of DirPath over the cell's text. */
  char * value = zovra::sys::CopyString("dir");
  Instance * dataBox = DataBox::New();
  Window::parent.Set(dataBox, d->list);
  Window::size.Set(dataBox, {200, 18});
  DataBox::Of(dataBox)->type = DirPath::_class;
  DataBox::Of(dataBox)->data = &value;
  ASSERT_TRUE(Window::Create(dataBox));
  Instance * editor = DataBox::Of(dataBox)->editor;
  ASSERT_TRUE(editor && eClass_IsDerived(editor->_class, PathBox::_class));
  EXPECT_EQ(PathBox::browseDialog.Get(editor), PathBoxSelectDirectoryDialog());

  answer = 3;
  answerPath = Path("dir");
  PathBox_Browse(editor);
  EXPECT_EQ(shownPath, Path("dir"));
  EXPECT_EQ(shownDirectory, Path("dir"));
  EXPECT_EQ(std::string(value), Path("dir"));
  EXPECT_GE(pathBoxModified, 1);
  EXPECT_FALSE(d->browsing);
  Window::Destroy(dataBox, 0);
  eSystem_Delete(value);
}

std::vector<std::string> changedDirs;
// A hook that records the edited directory and replaces it. It frees the string it is given and
// stores a new one in its place, so the box shows "R:\renamed".
bool Rename(Instance *, char ** directory) {
  changedDirs.push_back(*directory);
  char * replaced = zovra::sys::CopyString("R:\\renamed");
  eSystem_Delete(*directory);
  *directory = replaced;
  return true;
}

TEST_F(PathBoxTest, ADerivedHookMayReplaceAnEditedDirectory) {
  Instance * dirs = Dirs();
  DirectoriesBox::OnChangedDir.SetOn(dirs, Rename);
  changedDirs.clear();
  Edit(dirs, 0, "C:\\typed");
  EXPECT_EQ(changedDirs, (std::vector<std::string>{"C:\\typed"}));
  EXPECT_EQ(Rows(dirs), "R:\\renamed|*|");
}

TEST_F(PathBoxTest, EveryDirectoriesBoxSharesSelectDirectory) {
  // One dialog titled "Select directory" is shared by every directories box. Setting a box's own
  // dialog turns that dialog into a directory dialog and leaves the other boxes on the shared one.
  Instance * shared = PathBoxSelectDirectoryDialog();
  ASSERT_NE(shared, nullptr);
  EXPECT_STREQ(Window::text.Get(shared), "Select directory");
  EXPECT_EQ(FileDialog::Of(shared)->type, FileDialogType::selectDir);
  Instance * a = Dirs();
  Instance * b = Dirs();
  EXPECT_EQ(DirectoriesBox::browseDialog.Get(a), shared);
  EXPECT_EQ(DirectoriesBox::browseDialog.Get(b), shared);
  /* Another dialog given to one box is made a directory dialog; the other keeps the shared one. */
  Instance * own = FileDialog::New();
  DirectoriesBox::browseDialog.Set(a, own);
  EXPECT_EQ(FileDialog::Of(own)->type, FileDialogType::selectDir);
  EXPECT_EQ(DirectoriesBox::browseDialog.Get(b), shared);
}

// Three boxes receive random texts. However long or odd the text, each probe and each derived path
// must stay within maxPathBoxPath. Only the first box has a dialog, so only it is browsed.
TEST_F(PathBoxTest, TypedTextsNeverOverrunTheBoxOrReachTheDiskTooLong) {
  Instance * dialog = FileDialog::New();
  Instance * boxes[] = {Box(PathTypeExpected::directory, dialog), Box(PathTypeExpected::file),
                        Box(PathTypeExpected::any)};
  const char pieces[][4] = {"\\", "/", ":", "\\\\", "a", "..", "\xC3\xA9", " ", "*"};
  fuzz::Run(60, [&](fuzz::Rng & rng, uint64_t) {
    std::string text;
    switch (rng.Below(3)) {
      case 0: {
        const fuzz::Bytes bytes = fuzz::RandomBytes(rng, 64);
        // A zero byte becomes 'z', because the text reaches the box as a C string and a zero would
        // silently shorten it.
        for (uint8_t b : bytes) text += b ? (char)b : 'z';
        break;
      }
      // Each of the 2000 bytes is the same one of 'a', '\', ':' or '/'.
      case 1: text.assign(2000, "a\\:/"[rng.Below(4)]); break;
      default:
        for (size_t n = rng.Below(300); n; n--) text += pieces[rng.Below(sizeof pieces / sizeof pieces[0])];
    }
    // One text in three is rooted in the scratch folder, so some long texts name real places the
    // probe could reach.
    if (rng.OneIn(3)) text = scratch + "\\" + text;
    Instance * box = boxes[rng.Below(3)];
    probes.clear();
    Type(box, text);
    for (const std::string & p : probes) ASSERT_LE(p.size(), (size_t)maxPathBoxPath);
    ASSERT_LE(strlen(PathBox::systemPath.Get(box)), (size_t)maxPathBoxPath);
    ASSERT_LE(strlen(PathBox::slashPath.Get(box)), (size_t)maxPathBoxPath);
    if (box == boxes[0]) PathBox_Browse(box);
  });
}

// Random setting strings go in and come back out. Out may be shorter than in, since empty strings
// are dropped, but never contains an empty string.
TEST_F(PathBoxTest, StringsFromSettingsNeverBreakTheDirectoriesBox) {
  Instance * dirs = Dirs();
  const char pieces[][4] = {"\\", "/", ":", "C:", "..", "a", "\xC3\xA9", " "};
  fuzz::Run(40, [&](fuzz::Rng & rng, uint64_t) {
    std::vector<std::string> in;
    for (size_t n = rng.Below(6); n; n--) {
      std::string text;
      if (rng.OneIn(3)) {
        for (uint8_t b : fuzz::RandomBytes(rng, 40)) text += b ? (char)b : 'z';
      } else {
        for (size_t k = rng.Below(rng.OneIn(4) ? 500 : 20); k; k--) text += pieces[rng.Below(8)];
      }
      in.push_back(text);
    }
    SetStrings(dirs, in);
    const std::vector<std::string> out = GetStrings(dirs);
    ASSERT_LE(out.size(), in.size());
    for (const std::string & o : out) ASSERT_FALSE(o.empty());
    /* The list still ends with its one empty row, the only empty one. */
    auto * d = DirectoriesBox::Of(dirs);
    Instance * last = ListBox::lastRow.Get(d->list);
    ASSERT_NE(last, nullptr);
    for (Instance * row = ListBox::firstRow.Get(d->list); row; row = DataRow::GetNextRow(row)) {
      const char * text = (const char *)DataRow::GetData(row, d->dirField);
      // A row is empty, whether null or "", exactly when it is the last row, so the list keeps a
      // single empty row at its end.
      ASSERT_EQ(!text || !*text, row == last);
    }
  });
}

TEST_F(PathBoxTest, BoxesFreeEveryBlock) {
  // One round exercises a path box with a browse and a directories box with an in-place addition,
  // then destroys both. The first round runs before counting, so anything made once and kept stays
  // out of the comparison.
  auto round = [&] {
    Instance * dialog = FileDialog::New();
    Instance * box = Box(PathTypeExpected::directory, dialog);
    Type(box, Path("dir"));
    PathBox_Browse(box);
    Instance * dirs = Dirs();
    SetStrings(dirs, {"C:\\a", "C:\\b"});
    // With two strings set, index 2 is the empty last row, so this edit adds a third directory.
    Edit(dirs, 2, "C:\\c");
    // Drawing every window whole brings the drawing code's blocks into the count as well.
    FullRepaint(root);
    Window::Destroy(box, 0);
    Window::Destroy(dirs, 0);
    RepaintRoot(root);
  };
  round();
  const int before = LivePooledBlocks();
  round();
  EXPECT_EQ(LivePooledBlocks(), before);
}

}  // namespace
