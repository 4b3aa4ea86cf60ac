/* The file dialog's choice of names on real folders made here with Win32 calls: several quoted
   names of a multiple open, the save type's extension and the question before replacing a file,
   names taken from the list, entering folders and going up, the look-in box that once listed
   without end, the new-folder dialog, and seeded fuzz of texts given to SelectFile. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "gui/controls/button.h"
#include "gui/controls/dropBox.h"
#include "gui/controls/editBox.h"
#include "gui/controls/listBox.h"
#include "gui/core/control.h"
#include "gui/core/keyCodes.h"
#include "gui/core/timer.h"
#include "gui/dialogs/createDirectoryDialog.h"
#include "gui/dialogs/fileDialog.h"
#include "gui/dialogs/messageBox.h"
#include "object/text/pathUtilities.h"
#include "tests/common/fuzz.h"
#include "tests/gui/paintFixture.h"
#include "tests/gui/testDisplay.h"

#undef MessageBox

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;
using namespace zovra::gui::dialogs;
using namespace zovra::gui::testing;
using namespace paint_test;

namespace {

/* What a timer does on each pass of a modal loop the test cannot return from by itself. */
struct Reply {
  std::function<void()> act;
  int fired = 0;
};

bool Reply_DelayExpired(Instance * data) {
  Reply * reply = reinterpret_cast<Reply *>(data);
  reply->fired++;
  reply->act();
  return true;
}

struct ReplyTimer : RuntimeClass<ReplyTimer> {
  static constexpr ClassDeclaration declaration{"test::FileDialogReplyTimer", "zovra::gui::Timer", normalClass,
                                                publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<ReplyTimer> & c) { c.Override(Timer::DelayExpired, Reply_DelayExpired); }
};

/* A message box's lines joined again. */
std::string Contents(Instance * box) {
  std::string text;
  for (auto * line = static_cast<MsgLine *>(MessageBox::Of(box)->lines.first); line; line = line->next)
    text += (text.empty() ? "" : "\n") + std::string(line->text, (size_t)line->len);
  return text;
}

bool MakeFolder(const std::string & path) { return CreateDirectoryW(Wide(path).c_str(), nullptr); }

bool IsFolder(const std::string & path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

class FileDialogSelectionTest : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    ASSERT_NE(RegisterRuntimeClass<ReplyTimer>(app), nullptr);
  }
  void TearDown() override {
    if (timer) {
      Timer::Stop(timer);
      eInstance_DecRef(timer);
    }
    for (Instance * dialog : dialogs) {
      if (Window::created.Get(dialog)) Window::Destroy(dialog, 0);
      eInstance_DecRef(dialog);
    }
    dialogs.clear();
    PaintFixture::TearDown();
  }
  Instance * Created(FileDialogType type, const std::string & directory) {
    Instance * dialog = FileDialog::New();
    eInstance_IncRef(dialog);
    dialogs.push_back(dialog);
    Window::displayDriver.Set(dialog, testDisplayName);
    FileDialog::type.Set(dialog, type);
    FileDialog::currentDirectory.Set(dialog, directory.c_str());
    Window::size.Set(dialog, {640, 480});
    EXPECT_TRUE(Window::Create(dialog));
    return dialog;
  }
  /* Answers every modal window run over `master` with `answer`, logging the boxes' texts. Each
     master keeps its own answer: a box over a dialog not named here would never end. */
  void Answering(Instance * master, DialogResult answer) {
    answers[master] = answer;
    reply.act = [this] {
      for (const auto & [held, given] : answers) {
        Instance * box = Window::Of(held)->modalSlave;
        if (!box) continue;
        if (eClass_IsDerived(box->_class, MessageBox::_class))
          asked.push_back(std::string(Window::text.Get(box)) + ": " + Contents(box));
        Window::Destroy(box, (int64)given);
      }
    };
    if (!timer) {
      timer = ReplyTimer::New();
      eInstance_IncRef(timer);
      Timer::userData.Set(timer, &reply);
      Timer::delay.Set(timer, 0);
      Timer::Start(timer);
    }
  }
  /* The name typed and OK pressed. */
  static void TypeAndOk(Instance * dialog, const std::string & text) {
    auto * d = FileDialog::Of(dialog);
    EditBox::contents.Set(d->fileNameBox, text.c_str());
    FileDialog_UpdateOkState(dialog, false);
    Button::NotifyClicked.Through(d->okButton, dialog, d->okButton, 0, 0, 0u);
  }
  static bool Ended(Instance * dialog) { return !Window::created.Get(dialog); }
  /* The list's row named `name`, or null. */
  static Instance * Row(Instance * dialog, const std::string & name) {
    auto * d = FileDialog::Of(dialog);
    for (Instance * row = ListBox::firstRow.Get(d->fileList); row; row = DataRow::next.Get(row)) {
      auto * value = static_cast<FileName *>(DataRow::GetData(row, d->nameField));
      if (value && value->name && name == value->name) return row;
    }
    return nullptr;
  }

  std::vector<Instance *> dialogs;
  Instance * timer = nullptr;
  Reply reply;
  std::map<Instance *, DialogResult> answers; /* masters held by `dialogs` */
  std::vector<std::string> asked;
};

/* Two quoted names, typed in other cases, give both files with the case they have on the disk;
   names chosen in the list give the same through the name box. */
TEST_F(FileDialogSelectionTest, MultipleOpenTakesQuotedNamesAsFullCaseFixedPaths) {
  ASSERT_TRUE(WriteFileBytes(Path("Scan One.PNG"), "1"));
  ASSERT_TRUE(WriteFileBytes(Path("scan2.jpg"), "2"));
  ASSERT_TRUE(WriteFileBytes(Path("notes.txt"), "3"));
  static const FileFilter filters[] = {{"Images", "png, jpg"}, {"All files", nullptr}};
  const struct {
    std::string typed;
    int selections;
  } cases[] = {
      {"\"scan one.png\" \"SCAN2.JPG\"", 2},
      {"\"scan one.png\" \"missing.png\"", 1}, /* a missing file is left out */
      {"\"missing.png\"", 0},                  /* nothing found: the dialog stays open */
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.typed);
    Instance * dialog = Created(FileDialogType::multiOpen, scratch);
    FileDialog::filters.Set(dialog, filters);
    FileDialog::sizeFilters.Set(dialog, (int)sizeof filters);
    TypeAndOk(dialog, c.typed);
    EXPECT_EQ(Ended(dialog), c.selections > 0);
    ASSERT_EQ(FileDialog::numSelections.Get(dialog), c.selections);
    char ** paths = FileDialog::multiFilePaths.Get(dialog);
    if (!c.selections) {
      EXPECT_EQ(paths, nullptr);
      continue;
    }
    EXPECT_EQ(Window::Of(dialog)->returnCode, (int64)DialogResult::ok);
    EXPECT_EQ(std::string(paths[0]), Path("Scan One.PNG"));
    if (c.selections > 1) {
      EXPECT_EQ(std::string(paths[1]), Path("scan2.jpg"));
    }
  }

  /* Two rows chosen in the list fill the name box with both names quoted when it takes the focus. */
  Instance * dialog = Created(FileDialogType::multiOpen, scratch);
  FileDialog::filters.Set(dialog, filters);
  FileDialog::sizeFilters.Set(dialog, (int)sizeof filters);
  auto * d = FileDialog::Of(dialog);
  Instance * first = Row(dialog, "Scan One.PNG");
  Instance * second = Row(dialog, "scan2.jpg");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ListBox::SelectRow(d->fileList, first);
  DataRow::selected.Set(second, true);
  FileDialog_UpdateOkState(dialog, true);
  std::string names;
  ASSERT_TRUE(FileDialog_GetSelectedNames(dialog, &names));
  EXPECT_EQ(names, "\"Scan One.PNG\" \"scan2.jpg\"");
  Button::NotifyClicked.Through(d->okButton, dialog, d->okButton, 0, 0, 0u);
  EXPECT_TRUE(Ended(dialog));
  EXPECT_EQ(FileDialog::numSelections.Get(dialog), 2);
}

/* The save type {"Image", "png", whenNoneGiven}: a bare name gets ".png", another extension stays,
   and an existing file asks before it is replaced. */
TEST_F(FileDialogSelectionTest, SaveGivesTheTypesExtensionAndAsksBeforeReplacing) {
  ASSERT_TRUE(WriteFileBytes(Path("exists.png"), "old"));
  ASSERT_TRUE(MakeFolder(Path("sub")));
  static const FileType types[] = {{"Image", "png", FileForceExtension::whenNoneGiven}};
  const std::string question = "File Already Exists: Replace existing file?";
  const struct {
    std::string typed;
    DialogResult answer;
    bool ends;
    std::string path; /* filePath after OK */
    std::vector<std::string> asked;
  } cases[] = {
      {"a", DialogResult::yes, true, Path("a.png"), {}},
      {"b.jpg", DialogResult::yes, true, Path("b.jpg"), {}},
      {"exists", DialogResult::no, false, Path("exists.png"), {question}},
      {"EXISTS.png", DialogResult::yes, true, Path("exists.png"), {question}},
      {"sub", DialogResult::yes, false, Path("sub"), {}}, /* a folder is entered */
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.typed);
    asked.clear();
    Instance * dialog = Created(FileDialogType::save, scratch);
    FileDialog::types.Set(dialog, types);
    FileDialog::sizeTypes.Set(dialog, (int)sizeof types);
    Answering(dialog, c.answer);
    TypeAndOk(dialog, c.typed);
    EXPECT_EQ(Ended(dialog), c.ends);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(std::string(FileDialog::filePath.Get(dialog)), c.path);
    if (c.typed == "sub") {
      EXPECT_EQ(std::string(FileDialog::currentDirectory.Get(dialog)), Path("sub"));
    }
  }
}

/* A name no Windows file can have is refused by a message, before any extension is given, and
   the dialog stays open; names that only look like those are taken. */
TEST_F(FileDialogSelectionTest, SaveRefusesNamesNoFileCanHave) {
  static const FileType types[] = {{"Image", "png", FileForceExtension::whenNoneGiven}};
  const std::string refusal =
      "Invalid File Name: A file name cannot contain any of the characters < > : \" / \\ | ? *, end with a dot "
      "or a blank, or be a device name such as CON, NUL, COM1 or LPT1.";
  const struct {
    std::string typed;
    std::string path; /* filePath when taken, empty when refused */
  } cases[] = {
      {"??.", ""},
      {"a<b", ""},
      {"a>b", ""},
      {"ab:c", ""},
      {"say\"hi\"", ""},
      {"pipe|", ""},
      {"what?", ""},
      {"bell\a", ""},
      {"name.", ""},
      {"name ", ""},
      {"CON", ""},
      {"nul.txt", ""},
      {"Com1", ""},
      {"LPT9.png", ""},
      {"aux .log", ""},
      {"bad?\\inner", ""},
      {"missing\\", ""},
      {"con1", Path("con1.png")},
      {"nullify", Path("nullify.png")},
      {"a.b.c", Path("a.b.c")},
      {"sub\\inner", Path("sub\\inner.png")},
  };
  ASSERT_TRUE(MakeFolder(Path("sub")));
  for (const auto & c : cases) {
    SCOPED_TRACE(c.typed);
    asked.clear();
    Instance * dialog = Created(FileDialogType::save, scratch);
    FileDialog::types.Set(dialog, types);
    FileDialog::sizeTypes.Set(dialog, (int)sizeof types);
    Answering(dialog, DialogResult::ok);
    TypeAndOk(dialog, c.typed);
    const bool taken = !c.path.empty();
    EXPECT_EQ(Ended(dialog), taken);
    EXPECT_EQ(asked, taken ? std::vector<std::string>{} : std::vector<std::string>{refusal});
    const char * path = FileDialog::filePath.Get(dialog);
    EXPECT_EQ(std::string(path ? path : ""), c.path);
  }
}

/* The names the list shows, sorted. */
std::vector<std::string> Listed(Instance * dialog) {
  auto * d = FileDialog::Of(dialog);
  std::vector<std::string> names;
  for (Instance * row = ListBox::firstRow.Get(d->fileList); row; row = DataRow::next.Get(row)) {
    auto * value = static_cast<FileName *>(DataRow::GetData(row, d->nameField));
    if (value && value->name) names.push_back(value->name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string ShownFilter(Instance * dialog) {
  Instance * row = DropBox::currentRow.Get(FileDialog::Of(dialog)->filterDropBox);
  const char * text = row ? DataRow::string.Get(row) : nullptr;
  return text ? text : "<none>";
}

/* A typed pattern chooses the caller's filter whose extensions are exactly its own, in any order
   and case; any other makes a filter of its own, tagged after the caller's (3 + 1 here), which a
   second pattern reuses. The dialog stays open and lists what the filter passes. */
TEST_F(FileDialogSelectionTest, ATypedWildcardChoosesItsFilter) {
  for (const char * name : {"a.png", "b.JPG", "c.txt", "d.gz", "e"}) ASSERT_TRUE(WriteFileBytes(Path(name), "x"));
  static const FileFilter filters[] = {{"Images", "png, jpg"}, {"Texts", "txt"}, {"Everything", nullptr}};
  const std::vector<std::string> all{"a.png", "b.JPG", "c.txt", "d.gz", "e"};
  const struct {
    const char * typed;
    int filter;
    const char * shown;
    std::vector<std::string> listed;
  } cases[] = {
      {"*.jpg *.png", 0, "Images", {"a.png", "b.JPG"}},
      {"*.PNG;*.Jpg", 0, "Images", {"a.png", "b.JPG"}},
      {"*.TXT", 1, "Texts", {"c.txt"}},
      {"*.*", 2, "Everything", all},
      {"*", 2, "Everything", all},
      {"*.png", 4, "*.png", {"a.png"}}, /* one token, where Images has two */
      {"*.gz;*.txt", 4, "*.gz, *.txt", {"c.txt", "d.gz"}},
      {"*.txt *.txt", 4, "*.txt, *.txt", {"c.txt"}},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.typed);
    Instance * dialog = Created(FileDialogType::open, scratch);
    FileDialog::filters.Set(dialog, filters);
    FileDialog::sizeFilters.Set(dialog, (int)sizeof filters);
    TypeAndOk(dialog, c.typed);
    EXPECT_FALSE(Ended(dialog));
    EXPECT_EQ(FileDialog::filter.Get(dialog), c.filter);
    EXPECT_EQ(ShownFilter(dialog), c.shown);
    EXPECT_EQ(Listed(dialog), c.listed);
  }

  Instance * dialog = Created(FileDialogType::open, scratch);
  FileDialog::filters.Set(dialog, filters);
  FileDialog::sizeFilters.Set(dialog, (int)sizeof filters);
  auto * d = FileDialog::Of(dialog);
  TypeAndOk(dialog, "*.gz");
  TypeAndOk(dialog, "*.e *.txt");
  EXPECT_EQ(DropBox::GetRowCount(d->filterDropBox), 4) << "one row for typed patterns";
  EXPECT_EQ(ShownFilter(dialog), "*.e, *.txt");
  EXPECT_EQ(Listed(dialog), (std::vector<std::string>{"c.txt"}));
  TypeAndOk(dialog, "*.JPG *.png");
  EXPECT_EQ(FileDialog::filter.Get(dialog), 0) << "a caller's filter again";
  EXPECT_EQ(Listed(dialog), (std::vector<std::string>{"a.png", "b.JPG"}));
}

/* Folders are entered by name and by a double click; Backspace and the up button go up, to the
   drives in the end, where Backspace stops. Choosing look-in rows lists them once each. */
TEST_F(FileDialogSelectionTest, NavigationEntersAndLeavesFolders) {
  ASSERT_TRUE(MakeFolder(Path("Inner")));
  ASSERT_TRUE(WriteFileBytes(Path("Inner\\page.png"), "p"));
  Instance * dialog = Created(FileDialogType::open, scratch);
  auto * d = FileDialog::Of(dialog);
  TypeAndOk(dialog, "inner");
  EXPECT_FALSE(Ended(dialog));
  EXPECT_EQ(std::string(d->currentDirectory), Path("Inner"));
  ASSERT_NE(Row(dialog, "page.png"), nullptr);

  ListBox::NotifyKeyDown.Through(d->fileList, dialog, d->fileList, nullptr, (uint32)KeyCode::backSpace, 0);
  EXPECT_EQ(std::string(d->currentDirectory), scratch);

  ListBox::SelectRow(d->fileList, Row(dialog, "Inner"));
  ListBox::NotifyDoubleClick.Through(d->fileList, dialog, d->fileList, 0, 0, 0u);
  EXPECT_EQ(std::string(d->currentDirectory), Path("Inner"));

  /* A double click on a file chooses it. */
  ListBox::SelectRow(d->fileList, Row(dialog, "page.png"));
  ListBox::NotifyDoubleClick.Through(d->fileList, dialog, d->fileList, 0, 0, 0u);
  EXPECT_TRUE(Ended(dialog));
  EXPECT_EQ(std::string(d->filePath), Path("Inner\\page.png"));

  /* Up to the drives; there Backspace does nothing and up is disabled. */
  dialog = Created(FileDialogType::open, scratch);
  d = FileDialog::Of(dialog);
  for (int i = 0; i < 64 && strcmp(d->currentDirectory, "/"); i++)
    Button::NotifyClicked.Through(d->upButton, dialog, d->upButton, 0, 0, 0u);
  EXPECT_STREQ(d->currentDirectory, "/");
  EXPECT_TRUE(Window::disabled.Get(d->upButton));
  ListBox::NotifyKeyDown.Through(d->fileList, dialog, d->fileList, nullptr, (uint32)KeyCode::backSpace, 0);
  EXPECT_STREQ(d->currentDirectory, "/");

  /* A drive row chosen in the look-in box lists that drive's root, and the tree rebuilt with it
     does not choose again. */
  Instance * driveRow = nullptr;
  for (Instance * row = DropBox::firstRow.Get(d->lookInDropBox); row && !driveRow; row = DataRow::next.Get(row)) {
    auto * value = static_cast<FileName *>(DataRow::GetData(row, d->lookInField));
    if (value && value->indent == 1 && value->name && value->name[0] == scratch[0]) driveRow = row;
  }
  ASSERT_NE(driveRow, nullptr);
  ClearTestDisplayLog();
  DropBox::NotifySelect.Through(d->lookInDropBox, dialog, d->lookInDropBox, driveRow, 0u);
  EXPECT_EQ(std::string(d->currentDirectory).substr(0, 2), scratch.substr(0, 2));
  EXPECT_FALSE(Window::disabled.Get(d->upButton));
}

/* A subfolder the new-folder dialog makes is seen by the system and listed; the refusals keep the
   dialog open with their box. */
TEST_F(FileDialogSelectionTest, TheNewFolderDialogMakesFolders) {
  ASSERT_TRUE(MakeFolder(Path("taken")));
  ASSERT_TRUE(WriteFileBytes(Path("file"), "f"));
  const std::string failed = "Create Directory Error: Could not create the directory.";
  const struct {
    std::string name;
    bool made;
    std::string asked;
  } cases[] = {
      {"Fresh", true, ""},
      {"", false, "Create Directory Error: Please enter a name."},
      {"taken", false, "Create Directory Error: Directory already exists."},
      {"file", false, failed},
      {"what?", false, failed},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    asked.clear();
    Instance * dialog = CreateDirectoryDialog::New();
    eInstance_IncRef(dialog);
    dialogs.push_back(dialog);
    Window::displayDriver.Set(dialog, testDisplayName);
    CreateDirectoryDialog::currentDirectory.Set(dialog, scratch.c_str());
    ASSERT_TRUE(Window::Create(dialog));
    auto * d = CreateDirectoryDialog::Of(dialog);
    EXPECT_EQ(std::string(EditBox::contents.Get(d->nameBox)), "New Directory");
    EditBox::contents.Set(d->nameBox, c.name.c_str());
    Answering(dialog, DialogResult::ok);
    Button::NotifyClicked.Through(d->okButton, dialog, d->okButton, 0, 0, 0u);
    EXPECT_EQ(Ended(dialog), c.made);
    EXPECT_EQ(asked, c.asked.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.asked});
    if (c.made) {
      EXPECT_TRUE(IsFolder(Path(c.name)));
    }
  }
}

/* "Select" on a missing folder of a selectDir dialog asks to create it; Yes makes it. */
TEST_F(FileDialogSelectionTest, SelectingAMissingDirectoryAsksToCreateIt) {
  for (DialogResult answer : {DialogResult::no, DialogResult::yes}) {
    SCOPED_TRACE((int)answer);
    asked.clear();
    Instance * dialog = Created(FileDialogType::selectDir, scratch);
    Answering(dialog, answer);
    TypeAndOk(dialog, "made here");
    EXPECT_EQ(asked, std::vector<std::string>{"Directory doesn't exist: Create directory?"});
    EXPECT_EQ(Ended(dialog), answer == DialogResult::yes);
    EXPECT_EQ(IsFolder(Path("made here")), answer == DialogResult::yes);
  }
}

/* A pattern, a network name and letters past ASCII in a Select of a directory dialog, while
   another dialog is open too: the pattern is cut off and touches no filter, the missing folder
   asks once, No makes nothing and the dialog stays; the other dialog asks nothing. */
TEST_F(FileDialogSelectionTest, ASelectOfAMissingFolderWithAPatternAsksOnce) {
  static const FileFilter filters[] = {{"Images", "png, jpg"}, {"All", nullptr}};
  Instance * selecting = Created(FileDialogType::selectDir, scratch);
  Instance * other = Created(FileDialogType::open, scratch);
  for (Instance * dialog : {selecting, other}) {
    FileDialog::filters.Set(dialog, filters);
    FileDialog::sizeFilters.Set(dialog, (int)sizeof filters);
    Answering(dialog, DialogResult::no);
  }
  const std::string text = "\xC3\xBC**.*.sub\\\\server\xC3\xBC\xA1";
  EXPECT_TRUE(FileDialog_SelectFile(selecting, text.c_str(), FileDialogSelectFrom::fromDropBox, true));
  EXPECT_EQ(asked, std::vector<std::string>{"Directory doesn't exist: Create directory?"});
  EXPECT_FALSE(Ended(selecting));
  EXPECT_FALSE(IsFolder(Path("\xC3\xBC")));
  EXPECT_EQ(FileDialog::filter.Get(selecting), 0);
  EXPECT_EQ(std::string(FileDialog::currentDirectory.Get(selecting)), scratch);
  EXPECT_FALSE(Ended(other));
}

/* ---- Fuzz ---- */

std::string RandomSelection(fuzz::Rng & rng) {
  static const char * const pieces[] = {"*", "*.",       ".",        "..",         "\\",  "/",       "\"",
                                        " ", "C:",       "c:",       "\\\\server", "a",   "png",     "?",
                                        ":", "\xC3\xBC", "\xE6\x97", "sub",        "*.*", "page.png"};
  std::string text;
  if (rng.OneIn(20)) return std::string(2000, (char)("a\\*\"."[rng.Below(5)]));
  const size_t count = rng.Below(12);
  for (size_t i = 0; i < count; i++)
    text += rng.OneIn(10) ? std::string(1, (char)(rng.Byte() | 1)) : pieces[rng.Below(std::size(pieces))];
  return text;
}

/* Any text given to SelectFile, in any type of dialog: no crash, `filePath` stays whole (a path
   in its buffer, or unchanged), and the directory listed stays one the dialog can hold. Every
   dialog's questions are answered No, whichever of the four asks. */
TEST_F(FileDialogSelectionTest, FuzzTextsGivenToSelectFile) {
  ASSERT_TRUE(MakeFolder(Path("sub")));
  ASSERT_TRUE(WriteFileBytes(Path("page.png"), "p"));
  static const FileFilter filters[] = {{"Images", "png, jpg"}, {"All", nullptr}};
  static const FileType types[] = {{"Image", "png", FileForceExtension::always}};
  Instance * dialogsByType[4];
  for (int type = 0; type < 4; type++) {
    dialogsByType[type] = Created((FileDialogType)type, scratch);
    FileDialog::filters.Set(dialogsByType[type], filters);
    FileDialog::sizeFilters.Set(dialogsByType[type], (int)sizeof filters);
    FileDialog::types.Set(dialogsByType[type], types);
    FileDialog::sizeTypes.Set(dialogsByType[type], (int)sizeof types);
    Answering(dialogsByType[type], DialogResult::no); /* questions answered No: nothing is made */
  }
  fuzz::Run(40, [&](fuzz::Rng & rng, uint64_t) {
    Instance * dialog = dialogsByType[rng.Below(4)];
    if (Ended(dialog)) {
      ASSERT_TRUE(Window::Create(dialog));
    }
    auto * d = FileDialog::Of(dialog);
    FileDialog::currentDirectory.Set(dialog, scratch.c_str());
    const std::string before = d->filePath;
    const std::string text = RandomSelection(rng);
    const auto from = (FileDialogSelectFrom)rng.Below(3);
    FileDialog_SelectFile(dialog, text.c_str(), from, rng.OneIn(2));
    const size_t length = strnlen(d->filePath, maxFilePath);
    ASSERT_LT(length, (size_t)maxFilePath);
    ASSERT_LT(strnlen(d->currentDirectory, maxDirectory), (size_t)maxDirectory);
    const std::string after = d->filePath;
    /* whole: unchanged, or a full path (a drive, a network path, or the drives' root) */
    const bool whole =
        after == before || (after.size() >= 2 && after[1] == ':') || after.rfind("\\\\", 0) == 0 || after == "/";
    ASSERT_TRUE(whole) << "[" << text << "] gave [" << after << "]";
    for (int i = 0; i < FileDialog::numSelections.Get(dialog); i++)
      ASSERT_LT(strnlen(FileDialog::multiFilePaths.Get(dialog)[i], zovra::sys::MAX_LOCATION),
                (size_t)zovra::sys::MAX_LOCATION);
  });
}

}  // namespace
