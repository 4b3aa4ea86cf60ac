/* The file dialog's vocabulary and its listing on real folders made here with Win32 calls: kinds
   from extensions, the filter test of names, the entry record's hooks and drawing, folders first
   in case-insensitive order with their Type and size, filters, the look-in tree down to the
   folder listed, the root with its drives and network row, directory-only listing, the layout
   driven by the type and the file types, paths near and past the buffers' sizes, and seeded fuzz
   of extensions and filter lists. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/graphicsResources.h"
#include "gui/controls/button.h"
#include "gui/controls/dropBox.h"
#include "gui/controls/editBox.h"
#include "gui/controls/listBox.h"
#include "gui/controls/typeHooks.h"
#include "gui/core/control.h"
#include "gui/dialogs/fileDialog.h"
#include "object/memory/memory.h"
#include "object/text/pathUtilities.h"
#include "object/types/dataTypes.h"
#include "system/fileValues.h"
#include "tests/common/fuzz.h"
#include "tests/gui/paintFixture.h"
#include "tests/gui/testDisplay.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;
using namespace zovra::gui::dialogs;
using namespace zovra::gui::testing;
using namespace paint_test;

namespace {

/* One row of the list or the look-in box as a test reads it. */
struct Shown {
  // Copied from the row's FileName; the readers below put "<null>" here when the row holds no
  // FileName or its name is null, so such a row still compares and prints instead of crashing.
  std::string name;
  // normalFile stands in when the row holds no FileName; the indent is -1 in that case.
  FileNameType type;
  // In the look-in tree the tests expect 0 for the top rows, 1 for drives and 2 upward for the
  // folder components leading to the listed folder.
  int indent;
  std::string typeText; /* "" when the cell holds no text */
  long long size;       /* -1 when unset */
  // Defaulted equality compares all five fields, so EXPECT_EQ can compare whole vectors of rows;
  // the operator<< below gives gtest a readable form when they differ.
  bool operator==(const Shown &) const = default;
};

std::ostream & operator<<(std::ostream & out, const Shown & s) {
  // The type is printed as its integer value, which is what the range checks in the kinds test
  // use.
  return out << "{" << s.name << ", " << (int)s.type << ", " << s.indent << ", " << s.typeText << ", " << s.size
             << "}";
}

// Walks the file list from firstRow along DataRow::next and reads each row's name, Type and size
// cells through the field handles the dialog keeps. Only meaningful after the dialog has listed a
// folder; before that the loop finds no rows.
std::vector<Shown> ListRows(Instance * dialog) {
  auto * d = FileDialog::Of(dialog);
  std::vector<Shown> rows;
  for (Instance * row = ListBox::firstRow.Get(d->fileList); row; row = DataRow::next.Get(row)) {
    auto * name = static_cast<FileName *>(DataRow::GetData(row, d->nameField));
    auto * type = static_cast<const char *>(DataRow::GetData(row, d->typeField));
    // The size cell is a FileSize, widened to long long so that folders, which hold no size cell,
    // can be told apart by -1.
    auto * size = static_cast<zovra::sys::FileSize *>(DataRow::GetData(row, d->sizeField));
    rows.push_back({name && name->name ? name->name : "<null>", name ? name->type : FileNameType::normalFile,
                    name ? name->indent : -1, type ? type : "", size ? (long long)*size : -1});
  }
  return rows;
}

// Same walk over the look-in drop box, which has only the name field; typeText and size are fixed
// at "" and -1 so these rows compare with Shown literals written that way.
std::vector<Shown> LookInRows(Instance * dialog) {
  auto * d = FileDialog::Of(dialog);
  std::vector<Shown> rows;
  for (Instance * row = DropBox::firstRow.Get(d->lookInDropBox); row; row = DataRow::next.Get(row)) {
    auto * name = static_cast<FileName *>(DataRow::GetData(row, d->lookInField));
    rows.push_back({name && name->name ? name->name : "<null>", name ? name->type : FileNameType::normalFile,
                    name ? name->indent : -1, "", -1});
  }
  return rows;
}

std::string CurrentLookIn(Instance * dialog) {
  auto * d = FileDialog::Of(dialog);
  Instance * row = DropBox::currentRow.Get(d->lookInDropBox);
  auto * name = row ? static_cast<FileName *>(DataRow::GetData(row, d->lookInField)) : nullptr;
  return name && name->name ? name->name : "<none>";
}

/* The text of a drop box's chosen row. */
std::string ShownRow(Instance * box) {
  // Reads the row's plain string rather than a FileName cell, because the filter and type boxes
  // hold text rows.
  Instance * row = DropBox::currentRow.Get(box);
  const char * text = row ? DataRow::string.Get(row) : nullptr;
  return text ? text : "<none>";
}

// Splits on both separators and drops empty pieces, so "C:\\t\\\\Ward 7\\" gives {"C:", "t", "Ward
// 7"}; the drive stays as the first part, and callers strip it with substr(2) where needed.
std::vector<std::string> Components(const std::string & path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else
      part += c;
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// The "\\?\" prefix lets CreateDirectoryW take paths past MAX_PATH, which the long-path test
// needs; false on any failure, an existing folder included.
bool MakeFolder(const std::string & path) { return CreateDirectoryW(Wide("\\\\?\\" + path).c_str(), nullptr); }

// Dialogs made through Dialog are held with an extra reference and released in TearDown, so a test
// may return or fail an ASSERT at any point without leaking them.
class FileDialogTest : public PaintFixture {
 protected:
  // Each dialog still created is destroyed before its reference is dropped, and all of this
  // happens before PaintFixture::TearDown runs.
  void TearDown() override {
    for (Instance * dialog : dialogs) {
      if (Window::created.Get(dialog)) Window::Destroy(dialog, 0);
      eInstance_DecRef(dialog);
    }
    dialogs.clear();
    PaintFixture::TearDown();
  }
  /* A dialog of `type` on the Test display, listing `directory` once created. */
  Instance * Dialog(FileDialogType type, const std::string & directory) {
    // The extra reference taken here is what TearDown's eInstance_DecRef balances.
    Instance * dialog = FileDialog::New();
    eInstance_IncRef(dialog);
    dialogs.push_back(dialog);
    // The display driver is named before Window::Create so the dialog draws on the Test display
    // whose calls the tests read back.
    Window::displayDriver.Set(dialog, testDisplayName);
    FileDialog::type.Set(dialog, type);
    // The setter may refuse the path (see the long-path test), in which case the dialog keeps its
    // previous directory.
    FileDialog::currentDirectory.Set(dialog, directory.c_str());
    return dialog;
  }
  Instance * Created(FileDialogType type, const std::string & directory) {
    Instance * dialog = Dialog(type, directory);
    // Creation failure is recorded with EXPECT rather than ASSERT, so the caller goes on with an
    // uncreated dialog and its own checks then fail.
    Window::size.Set(dialog, {640, 480});
    EXPECT_TRUE(Window::Create(dialog));
    return dialog;
  }
  /* The mixed folder: names in several scripts and extensions in mixed case. */
  void MakeMixedFolder() {
    // The folders are made in an order other than the one the listing test expects, so that order
    // must come from the dialog's sorting, not from creation.
    ASSERT_TRUE(MakeFolder(Path("zeta")));
    ASSERT_TRUE(MakeFolder(Path("\xC3\x9C" "ber")));     /* Über */
    ASSERT_TRUE(MakeFolder(Path("alpha")));
    // The file sizes 5, 2048, 0, 3 and 1 are all different, so each row's size cell can be
    // checked; "Apex" has no extension at all.
    ASSERT_TRUE(WriteFileBytes(Path("b\xC3\xBC" "cher.TxT"), "12345"));      /* bücher */
    ASSERT_TRUE(WriteFileBytes(Path("\xC5\x81" "\xC3\xB3" "d\xC5\xBA.PNG"), std::string(2048, 'x'))); /* Łódź */
    ASSERT_TRUE(WriteFileBytes(Path("\xCE\xA9mega.tar.Gz"), ""));                                     /* Ωmega */
    ASSERT_TRUE(WriteFileBytes(Path("\xE6\x97\xA5\xE6\x9C\xAC.jpeg"), "abc"));                        /* 日本 */
    ASSERT_TRUE(WriteFileBytes(Path("Apex"), "z"));
  }
  std::vector<Instance *> dialogs;
};

/* ---- Kinds, names and filters ---- */

TEST_F(FileDialogTest, KindsComeFromExtensionsWithoutCase) {
  // Mixed-case spellings check that case is ignored; "jpgx" and "cp" show that only a whole known
  // extension selects a kind, not a prefix or an extension cut short.
  const struct {
    const char * extension;
    FileNameType type;
  } cases[] = {
      {"JPG", FileNameType::pictureFile},   {"", FileNameType::normalFile},       {"gz", FileNameType::archiveFile},
      {"Zws", FileNameType::zwsFile},       {"zpj", FileNameType::zpjFile},       {"ZC", FileNameType::zcFile},
      {"zh", FileNameType::zhFile},         {"CxX", FileNameType::cppFile},       {"hh", FileNameType::hppFile},
      {"c", FileNameType::cFile},           {"H", FileNameType::hFile},           {"info", FileNameType::textFile},
      {"Js", FileNameType::webFile},        {"ico", FileNameType::pictureFile},   {"OGG", FileNameType::soundFile},
      {"z", FileNameType::archiveFile},     {"7Z", FileNameType::archiveFile},    {"rpm", FileNameType::packageFile},
      {"nrg", FileNameType::opticalMediaImageFile}, {"jpgx", FileNameType::normalFile}, {"cp", FileNameType::normalFile},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.extension);
    EXPECT_EQ(FileNameType_SelectByExtension(c.extension), c.type);
  }
  char extension[zovra::sys::MAX_EXTENSION];
  // GetExtension of "backup.tar.gz" must map to archiveFile just as "gz" does.
  zovra::sys::GetExtension("backup.tar.gz", extension);
  EXPECT_EQ(FileNameType_SelectByExtension(extension), FileNameType::archiveFile);
  // A null extension is accepted and treated as a plain file.
  EXPECT_EQ(FileNameType_SelectByExtension(nullptr), FileNameType::normalFile);

  /* The registered read-only properties: places 0-10, files 11-26, nothing outside. */
  for (int value = -2; value <= 28; value++) {
    // Casting -2 to 28 checks both ends of each range: the negative values, 27 and 28 answer false
    // to both properties.
    auto type = (FileNameType)value;
    EXPECT_EQ(FileNameTypeClass::isFolderType.Get(&type), value >= 0 && value <= 10) << value;
    EXPECT_EQ(FileNameTypeClass::isFileType.Get(&type), value >= 11 && value <= 26) << value;
  }
}

TEST_F(FileDialogTest, FiltersPassNamesByTheirExtension) {
  const char * images = "jpg, jpeg, bmp, pcx, png, gif";
  // Sixteen characters is the longest extension that still matches; seventeen is one past it.
  const std::string seventeen(17, 'q'), sixteen(16, 'q');
  // nullList tells a null extension list apart from an empty string: the null list passes every
  // name except "", "." and "..", while the empty list passes none.
  const struct {
    std::string extensionText;
    std::string name;
    bool passes;
    bool nullList = false;
    // Returns the list as the filter stores it, a null pointer when nullList is set.
    const char * extensions() const { return nullList ? nullptr : extensionText.c_str(); }
  } cases[] = {
      {images, "scan.JPEG", true},
      {images, "scan.tif", false},
      {images, "scan", false},
      {images, "..", false},
      {"", "scan", true, true},
      {"", ".", false, true},
      {"", "", false, true},
      {"", "scan.png", false},
      {"", "scan", false},
      {"png, ", "scan", true}, /* a list ending in separators passes names without an extension */
      {"png, ", "scan.png", true},
      {"png", "scan", false},
      {"png|JPG", "a.jpg", true},
      {"tar", "a.tar.gz", false},
      {"p_n", "a.P_N", true},
      {sixteen + ",x", "a." + sixteen, true},
      {seventeen + ",x", "a." + seventeen, false}, /* past 16 characters nothing matches */
      {seventeen, "a." + sixteen, false},
      {"png", "dir.png\\file", false},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE((c.nullList ? std::string("<null>") : c.extensionText) + " / " + c.name);
    // The first field is the filter's shown name, which plays no part in the test of a file name.
    FileFilter filter{"any", c.extensions()};
    // In the cases above, '|' separates tokens like ", " does and '_' belongs to a token.
    // "dir.png\\file" has no extension because its dot lies in an earlier component.
    EXPECT_EQ(FileFilter_ValidateFileName(&filter, c.name.c_str()), c.passes);
  }
}

TEST_F(FileDialogTest, EntriesCompareFoldersFirstAndCopyTheirNames) {
  auto entry = [](const char * name, FileNameType type) { return FileName{const_cast<char *>(name), type, 0}; };
  // Plain folders sort before files whatever their names, and within one group names compare
  // without case; the last three rows fix the results for pairs of other kinds.
  const struct {
    FileName a, b;
    int sign;
  } cases[] = {
      {entry("zz", FileNameType::folder), entry("aa", FileNameType::normalFile), -1},
      {entry("aa", FileNameType::pictureFile), entry("zz", FileNameType::folder), 1},
      {entry("b", FileNameType::folder), entry("A", FileNameType::folder), 1},
      {entry("a.TXT", FileNameType::textFile), entry("B.png", FileNameType::pictureFile), -1},
      {entry("D:", FileNameType::drive), entry("c:", FileNameType::cdrom), 1},
      {entry("x", FileNameType::folder), entry("a", FileNameType::drive), 0},
      {entry("x", FileNameType::folderOpen), entry("a", FileNameType::normalFile), 0},
      {entry("x", FileNameType::normalFile), entry("a", FileNameType::computer), 0},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(std::string(c.a.name) + " / " + c.b.name);
    // Only the sign of the comparer's result is checked, so any magnitude is allowed.
    const int result = CallOnCompare(FileNameClass::_class, &c.a, &c.b);
    EXPECT_EQ((result > 0) - (result < 0), c.sign);
  }

  // The copy must own a fresh name buffer (the pointers differ) while type and indent are carried
  // over as they are.
  FileName source{const_cast<char *>("Scans"), FileNameType::share, 3}, copy{};
  CallOnCopy(FileNameClass::_class, &copy, &source);
  ASSERT_NE(copy.name, nullptr);
  EXPECT_NE(copy.name, source.name);
  EXPECT_STREQ(copy.name, "Scans");
  EXPECT_EQ(copy.type, FileNameType::share);
  EXPECT_EQ(copy.indent, 3);
  char buffer[64];
  EXPECT_STREQ(CallOnGetString(FileNameClass::_class, &copy, buffer, nullptr, nullptr), "Scans");
  // Parsing from a string replaces only the name; the type stays share.
  EXPECT_TRUE(CallOnGetDataFromString(FileNameClass::_class, &copy, "Other"));
  EXPECT_STREQ(copy.name, "Other");
  EXPECT_EQ(copy.type, FileNameType::share);
  // Freeing sets the name pointer to null, so the struct holds no dangling pointer afterwards.
  CallOnFree(FileNameClass::_class, &copy);
  EXPECT_EQ(copy.name, nullptr);
}

/* An entry drawn with the dialog's icon: the icon at the indent, the text after it; without
   icons (a dialog never created) the indent step is 8 and folders are written in red. */
TEST_F(FileDialogTest, EntriesAreDrawnWithIconAndIndent) {
  // The root window only supplies a client surface to draw on; the dialog passed to the draw call
  // provides the icons, and "bare" is never created, so it has none.
  Instance * root = Live(NamedWindow::_class, nullptr, "root", 0, 0, 400, 200, testDisplayName);
  Instance * dialog = Created(FileDialogType::open, scratch);
  Instance * bare = Dialog(FileDialogType::open, scratch);
  Instance * folderIcon = FileDialog::Of(dialog)->icons[(int)FileNameType::folder];
  Instance * folderBitmap = zovra::gfx::BitmapResource::bitmap.Get(folderIcon);
  ASSERT_NE(folderBitmap, nullptr);
  // The folder icon's width enters the expected text x below.
  const int iconWidth = zovra::gfx::Bitmap::Of(folderBitmap)->width;
  // With icons the text lands at 20 + 10 per indent level + icon width + 4, so indent 3 adds 30;
  // the dropBox flag drops the indent; without icons, indent 2 gives 20 + 16, a step of 8.
  const struct {
    Instance * dialog;
    FileNameType type;
    int indent;
    uint displayFlags;
    int textX;
    uint32 foreground;
  } cases[] = {
      {dialog, FileNameType::folder, 0, 0, 20 + iconWidth + 4, 0xFF000000},
      {dialog, FileNameType::folderOpen, 3, 0, 20 + 30 + iconWidth + 4, 0xFF000000},
      {dialog, FileNameType::folder, 3, DataDisplayFlags::dropBox.Set(0, true), 20 + iconWidth + 4, 0xFF000000},
      {bare, FileNameType::folder, 2, 0, 20 + 16, 0xFFFF0000},
      {bare, FileNameType::pictureFile, 2, 0, 20 + 16, 0xFF000000},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE((int)c.type * 100 + c.indent);
    Instance * surface = Window_GetClientSurface(root, nullptr);
    ASSERT_NE(surface, nullptr);
    // The foreground is reset to black before each case, so a red text can only come from the draw
    // itself.
    zovra::gfx::Surface_SetForeground(surface, 0xFF000000);
    ClearTestDisplayLog();
    FileName value{const_cast<char *>("Reports"), c.type, c.indent};
    // Drawn at x 20, y 30 in a 300-wide cell; every case expects the text at y 32.
    CallOnDisplay(FileNameClass::_class, &value, surface, 20, 30, 300, c.dialog, zovra::gfx::Alignment::left,
                  c.displayFlags);
    ASSERT_EQ(TestDisplayCalls().texts.size(), 1u);
    EXPECT_EQ(TestDisplayCalls().texts[0].text, "Reports");
    EXPECT_EQ(TestDisplayCalls().texts[0].x, c.textX);
    EXPECT_EQ(TestDisplayCalls().texts[0].y, 32);
    EXPECT_EQ(TestDisplayCalls().texts[0].foreground, c.foreground);
    // Releases the reference Window_GetClientSurface returned for this pass.
    eInstance_DecRef(surface);
  }
  Window::Destroy(root, 0);
}

/* ---- Listing ---- */

TEST_F(FileDialogTest, ListsFoldersFirstInCaseInsensitiveOrderWithTypeAndSize) {
  MakeMixedFolder();
  Instance * dialog = Created(FileDialogType::open, scratch);
  // Folders carry no Type text and no size cell (-1); a file without an extension has an empty
  // Type; Type is the last extension in capitals, so "tar.Gz" shows "GZ".
  const std::vector<Shown> expected = {
      {"alpha", FileNameType::folder, 0, "", -1},
      {"zeta", FileNameType::folder, 0, "", -1},
      {"\xC3\x9C" "ber", FileNameType::folder, 0, "", -1},
      {"Apex", FileNameType::normalFile, 0, "", 1},
      {"b\xC3\xBC" "cher.TxT", FileNameType::textFile, 0, "TXT", 5},
      {"\xC5\x81\xC3\xB3" "d\xC5\xBA.PNG", FileNameType::pictureFile, 0, "PNG", 2048},
      {"\xCE\xA9mega.tar.Gz", FileNameType::archiveFile, 0, "GZ", 0},
      {"\xE6\x97\xA5\xE6\x9C\xAC.jpeg", FileNameType::pictureFile, 0, "JPEG", 3},
  };
  EXPECT_EQ(ListRows(dialog), expected);
  // The up button is enabled in an ordinary folder; at the root it is disabled (see the root
  // test).
  EXPECT_FALSE(Window::disabled.Get(FileDialog::Of(dialog)->upButton));

  /* The rows are drawn: names with the icon's offset, Type and the size as FileSize writes it. */
  Window::SetState(dialog, StateFlags::fullRender, true);
  // fullRender followed by UpdateDisplay between Lock and Unlock draws every visible row, so each
  // text appears in the test log.
  ClearTestDisplayLog();
  zovra::gfx::Display_Lock(Window::Of(dialog)->display, true);
  zovra::gui::UpdateDisplay(dialog);
  zovra::gfx::Display_Unlock(Window::Of(dialog)->display);
  std::vector<std::string> drawn;
  for (const TextCall & call : TestDisplayCalls().texts) drawn.push_back(call.text);
  char sizeText[64];
  const zovra::sys::FileSize size = 2048;
  // The expected size text is taken from FileSize_OnGetString itself, so the check does not depend
  // on how sizes are formatted.
  const std::string sizeShown = zovra::sys::FileSize_OnGetString(nullptr, &size, sizeText, nullptr, nullptr);
  for (const std::string & text : {std::string("zeta"), std::string("PNG"), sizeShown, std::string("Name")})
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), text), drawn.end()) << text;
}

TEST_F(FileDialogTest, FiltersChooseTheFilesListed) {
  MakeMixedFolder();
  const FileFilter filters[] = {{"Images", "png, jpeg"}, {"Texts", "txt"}, {"Everything", nullptr}};
  Instance * dialog = Dialog(FileDialogType::open, scratch);
  FileDialog::filters.Set(dialog, filters);
  // The index is set while the table is still empty; once sizeFilters gives the table its size,
  // the out-of-range 5 reads back as 0.
  FileDialog::filter.Set(dialog, 5);
  // sizeFilters is the table's size in bytes, here three records.
  FileDialog::sizeFilters.Set(dialog, (int)sizeof filters);
  EXPECT_EQ(FileDialog::filter.Get(dialog), 0);
  auto * d = FileDialog::Of(dialog);
  EXPECT_EQ(DropBox::GetRowCount(d->filterDropBox), 3);
  Window::size.Set(dialog, {640, 480});
  ASSERT_TRUE(Window::Create(dialog));
  auto names = [&] {
    std::vector<std::string> shown;
    for (const Shown & row : ListRows(dialog)) shown.push_back(row.name);
    return shown;
  };
  const std::vector<std::string> folders = {"alpha", "zeta", "\xC3\x9C" "ber"};
  auto with = [&](std::vector<std::string> files) {
    std::vector<std::string> all = folders;
    all.insert(all.end(), files.begin(), files.end());
    return all;
  };
  // Filter 0 ("png, jpeg") keeps the PNG and jpeg files; folders are listed under every filter.
  EXPECT_EQ(names(), with({"\xC5\x81\xC3\xB3" "d\xC5\xBA.PNG", "\xE6\x97\xA5\xE6\x9C\xAC.jpeg"}));
  const struct {
    int row;
    std::vector<std::string> files;
  } choices[] = {
      {1, {"b\xC3\xBC" "cher.TxT"}},
      {2, {"Apex", "b\xC3\xBC" "cher.TxT", "\xC5\x81\xC3\xB3" "d\xC5\xBA.PNG", "\xCE\xA9mega.tar.Gz",
           "\xE6\x97\xA5\xE6\x9C\xAC.jpeg"}},
  };
  for (const auto & c : choices) {
    // SelectRow alone only moves the box's choice; passing NotifySelect through to the dialog, as
    // the box would on a user's choice, is what changes filter and lists again.
    DropBox::SelectRow(d->filterDropBox, DropBox::FindRow(d->filterDropBox, c.row));
    DropBox::NotifySelect.Through(d->filterDropBox, dialog, d->filterDropBox, DropBox::currentRow.Get(d->filterDropBox), 0);
    EXPECT_EQ(FileDialog::filter.Get(dialog), c.row);
    EXPECT_EQ(names(), with(c.files));
  }

  /* A filter index past the table lists by the typed pattern's extensions. */
  d->customExtensions = zovra::sys::CopyString("gz, txt");
  FileDialog::filter.Set(dialog, 4);
  FileDialog_ListFiles(dialog);
  EXPECT_EQ(names(), with({"b\xC3\xBC" "cher.TxT", "\xCE\xA9mega.tar.Gz"}));

  /* No filters at all: one "All files" row, and every entry. */
  Instance * plain = Dialog(FileDialogType::open, scratch);
  // Three bytes hold no whole FileFilter, so the table counts as empty and the box falls back to a
  // single row.
  FileDialog::sizeFilters.Set(plain, 3); /* less than one record */
  EXPECT_EQ(DropBox::GetRowCount(FileDialog::Of(plain)->filterDropBox), 1);
  EXPECT_EQ(ShownRow(FileDialog::Of(plain)->filterDropBox), "All files");
}

TEST_F(FileDialogTest, TheLookInTreeLeadsToTheFolderListed) {
  ASSERT_TRUE(MakeFolder(Path("Ward 7")));
  // The nested folder has a space in its parent's name and a non-ASCII name of its own.
  ASSERT_TRUE(MakeFolder(Path("Ward 7\\\xE6\x97\xA5\xE6\x9C\xAC")));
  const std::string folder = Path("Ward 7\\\xE6\x97\xA5\xE6\x9C\xAC");
  Instance * dialog = Created(FileDialogType::open, folder);
  EXPECT_STREQ(FileDialog::currentDirectory.Get(dialog), folder.c_str());
  const std::vector<Shown> rows = LookInRows(dialog);
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows.front(), (Shown{"Entire Computer", FileNameType::computer, 0, "", -1}));
  EXPECT_EQ(rows.back(), (Shown{"Microsoft Windows Network", FileNameType::network, 0, "", -1}));
  /* The drive of the folder, then one row per component, the last one open and current. */
  std::vector<std::string> parts = Components(folder.substr(2));
  auto drive = std::find_if(rows.begin(), rows.end(), [&](const Shown & r) {
    // The drive row is found by indent 1 and by its first two characters, compared without case,
    // matching the folder's drive.
    return r.indent == 1 && !_strnicmp(r.name.c_str(), folder.c_str(), 2);
  });
  ASSERT_NE(drive, rows.end());
  for (size_t i = 0; i < parts.size(); i++) {
    // The component rows follow the drive row directly, at indents 2, 3 and so on.
    const Shown & row = *(drive + 1 + (long)i);
    EXPECT_EQ(row.name, parts[i]);
    EXPECT_EQ(row.indent, 2 + (int)i);
    EXPECT_EQ(row.type, i + 1 == parts.size() ? FileNameType::folderOpen : FileNameType::folder);
  }
  EXPECT_EQ(CurrentLookIn(dialog), parts.back());
  // Each indent-1 row, a drive among them, has a place kind other than plain folder.
  for (const Shown & row : rows)
    if (row.indent == 1) {
      EXPECT_TRUE(IsFolderType(row.type) && row.type != FileNameType::folder) << row;
    }
}

TEST_F(FileDialogTest, TheRootListsDrivesAndTheNetwork) {
  // "/" stands for the root of the whole computer, which lists drives instead of files.
  Instance * dialog = Created(FileDialogType::open, "/");
  EXPECT_STREQ(FileDialog::currentDirectory.Get(dialog), "/");
  const std::vector<Shown> rows = ListRows(dialog);
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows.back(), (Shown{"Microsoft Windows Network", FileNameType::network, 0, "", -1}));
  for (size_t i = 0; i + 1 < rows.size(); i++) {
    // Every row but the last is a drive, so its second character is ':'.
    EXPECT_EQ(rows[i].name[1], ':') << rows[i];
    EXPECT_NE(rows[i].type, FileNameType::folder) << rows[i];
  }
  /* Wine's C: drive is there. */
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const Shown & r) { return r.name.rfind("C:", 0) == 0; }));
  EXPECT_TRUE(Window::disabled.Get(FileDialog::Of(dialog)->upButton));
  EXPECT_EQ(CurrentLookIn(dialog), "Entire Computer");

  /* The look-in tree's drives are the root's, the same after a folder was listed with the drives
     the dialog kept, and after they were read again. */
  auto drivesIn = [](const std::vector<Shown> & shown, int indent) {
    // Collects the drive rows at one indent: 0 in the root's list, 1 in the look-in tree.
    std::vector<std::pair<std::string, FileNameType>> drives;
    for (const Shown & row : shown)
      if (row.indent == indent && row.name.size() >= 2 && row.name[1] == ':') drives.push_back({row.name, row.type});
    return drives;
  };
  const auto listed = drivesIn(rows, 0);
  EXPECT_EQ(drivesIn(LookInRows(dialog), 1), listed);
  // After a real folder is listed, the look-in tree is built again from the drives the dialog
  // kept, and they must match the root's.
  FileDialog::currentDirectory.Set(dialog, scratch.c_str());
  FileDialog_ListFiles(dialog);
  EXPECT_EQ(drivesIn(LookInRows(dialog), 1), listed);
  EXPECT_EQ(CurrentLookIn(dialog), Components(scratch).back());
  // Forgetting the drives and filling the look-in box again makes the dialog read them anew; the
  // result must still be the same.
  FileDialog_ForgetDrives(dialog);
  FileDialog_FillLookIn(dialog);
  EXPECT_EQ(drivesIn(LookInRows(dialog), 1), listed);

  // "\\\\" opens the network row; from there the up button stays enabled.
  Instance * network = Created(FileDialogType::open, "\\\\");
  EXPECT_EQ(CurrentLookIn(network), "Microsoft Windows Network");
  EXPECT_FALSE(Window::disabled.Get(FileDialog::Of(network)->upButton));
}

TEST_F(FileDialogTest, SelectingADirectoryListsFoldersOnly) {
  MakeMixedFolder();
  Instance * dialog = Created(FileDialogType::selectDir, scratch);
  std::vector<std::string> names;
  for (const Shown & row : ListRows(dialog)) names.push_back(row.name);
  // Only the three folders remain; all five files of the mixed folder are left out.
  EXPECT_EQ(names, (std::vector<std::string>{"alpha", "zeta", "\xC3\x9C" "ber"}));
}

/* Long paths list and show in the look-in box; a directory past the buffer is refused whole. */
TEST_F(FileDialogTest, LongPathsListAndTooLongOnesAreRefused) {
  // 255 characters is the longest single name NTFS allows.
  const std::string component(255, 'k');
  ASSERT_TRUE(MakeFolder(Path(component)));
  ASSERT_TRUE(WriteFileBytes(Path(component + "\\inside.txt"), "1"));
  std::string deep = Path(component);
  // Each step appends a separator and 60 characters until the path passes 500 characters; the loop
  // below checks it stays under maxDirectory.
  while (deep.size() < 500) {
    deep += "\\" + std::string(60, 'd');
    ASSERT_TRUE(MakeFolder(deep));
  }
  // The leaf's path is past MAX_PATH, so it is written through the "\\?\" form.
  ASSERT_TRUE(WriteFileBytes("\\\\?\\" + deep + "\\leaf.png", "22"));
  const struct {
    std::string directory;
    std::string listed;
  } cases[] = {{Path(component), "inside.txt"}, {deep, "leaf.png"}};
  for (const auto & c : cases) {
    SCOPED_TRACE(c.directory.size());
    ASSERT_LT(c.directory.size(), (size_t)maxDirectory);
    Instance * dialog = Created(FileDialogType::open, c.directory);
    EXPECT_EQ(FileDialog::currentDirectory.Get(dialog), c.directory);
    const std::vector<Shown> rows = ListRows(dialog);
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const Shown & r) { return r.name == c.listed; }));
    EXPECT_EQ(CurrentLookIn(dialog), Components(c.directory).back());
  }

  Instance * dialog = Dialog(FileDialogType::open, deep);
  // The length is deep + 1 + (maxDirectory - deep.size()), that is maxDirectory + 1 characters,
  // one past the buffer, so the setter keeps deep.
  const std::string tooLong = deep + "\\" + std::string(maxDirectory - deep.size(), 'x');
  FileDialog::currentDirectory.Set(dialog, tooLong.c_str());
  EXPECT_EQ(FileDialog::currentDirectory.Get(dialog), deep);
  // Adding 400 more characters is refused in the same way, with no partial copy.
  FileDialog::currentDirectory.Set(dialog, (tooLong + std::string(400, 'y')).c_str());
  EXPECT_EQ(FileDialog::currentDirectory.Get(dialog), deep);
}

/* A folder that cannot be listed leaves an empty list and a working dialog. */
TEST_F(FileDialogTest, AMissingFolderListsNothing) {
  // "gone" is never made, so listing fails and leaves no rows, while the look-in tree still names
  // the folder.
  Instance * dialog = Created(FileDialogType::open, Path("gone"));
  EXPECT_TRUE(ListRows(dialog).empty());
  EXPECT_EQ(CurrentLookIn(dialog), "gone");
  FileDialog::currentDirectory.Set(dialog, scratch.c_str());
  FileDialog_ListFiles(dialog);
  EXPECT_EQ(CurrentLookIn(dialog), Components(scratch).back());

  /* A component longer than any on a disk is refused by the property (joining would cut it into
     another name); written into the buffer it is shown cut to 273 bytes, on a character. */
  std::string overlong(150, 'a');
  // The name is 150 bytes of 'a' and 80 two-byte characters, 310 bytes in all; 150 + 2 * 61 = 272,
  // and the 62nd character would cross 273, so 272 bytes are kept.
  for (int i = 0; i < 80; i++) overlong += "\xC3\xA9"; /* é */
  FileDialog::currentDirectory.Set(dialog, Path(overlong).c_str());
  EXPECT_EQ(FileDialog::currentDirectory.Get(dialog), scratch);
  // strcpy writes straight into the buffer, past the setter's refusal, to reach the listing's own
  // handling of an overlong component.
  strcpy(FileDialog::Of(dialog)->currentDirectory, Path(overlong).c_str());
  FileDialog_ListFiles(dialog);
  EXPECT_TRUE(ListRows(dialog).empty());
  EXPECT_EQ(CurrentLookIn(dialog), overlong.substr(0, 150 + 2 * 61));
}

/* Links that lead nowhere or round in a circle are entries like any other; entering one lists
   nothing and the dialog goes on working. */
TEST_F(FileDialogTest, DanglingAndLoopingLinksLeaveTheDialogWorking) {
  ASSERT_TRUE(WriteFileBytes(Path("kept.txt"), "1"));
  // Directory links are used so the dialog sees "dead", "loopA" and "loopB" as folders.
  const DWORD directory = SYMBOLIC_LINK_FLAG_DIRECTORY;
  ASSERT_TRUE(CreateSymbolicLinkW(Wide(Path("dead")).c_str(), Wide(Path("missing")).c_str(), directory));
  // loopA and loopB point at each other, so following either goes round without an end.
  ASSERT_TRUE(CreateSymbolicLinkW(Wide(Path("loopA")).c_str(), Wide(Path("loopB")).c_str(), directory));
  ASSERT_TRUE(CreateSymbolicLinkW(Wide(Path("loopB")).c_str(), Wide(Path("loopA")).c_str(), directory));
  Instance * dialog = Created(FileDialogType::open, scratch);
  std::vector<std::string> names;
  for (const Shown & row : ListRows(dialog)) names.push_back(row.name);
  EXPECT_NE(std::find(names.begin(), names.end(), "kept.txt"), names.end());
  for (const char * link : {"dead", "loopA"}) {
    SCOPED_TRACE(link);
    FileDialog::currentDirectory.Set(dialog, Path(link).c_str());
    FileDialog_ListFiles(dialog);
    EXPECT_TRUE(ListRows(dialog).empty());
    EXPECT_EQ(CurrentLookIn(dialog), link);
  }
  FileDialog::currentDirectory.Set(dialog, scratch.c_str());
  FileDialog_ListFiles(dialog);
  // Back in scratch, the count matches the first listing, so entering the links left nothing
  // behind.
  EXPECT_EQ(ListRows(dialog).size(), names.size());
}

bool IsFolder(const std::string & path) {
  // A missing path gives INVALID_FILE_ATTRIBUTES, which this checks first so its set bits are not
  // read as a directory.
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

/* Whether listing `folder` gives no entry but "." and "..", or fails. */
bool ListsNothing(const std::string & folder) {
  WIN32_FIND_DATAW found;
  // Failing to open the folder counts as listing nothing.
  HANDLE find = FindFirstFileW(Wide(folder + "\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return true;
  bool nothing = true;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") nothing = false;
  } while (nothing && FindNextFileW(find, &found));
  FindClose(find);
  return nothing;
}

/* A folder the program may not list. The tests run as root, who reads a folder without
   permissions all the same; but the mapped files of process 1 are closed even to root where the
   container keeps that process's memory from it, and such a folder, never empty when readable,
   then lists nothing. Entering it shows an empty list, and the dialog goes on working: up, and
   a name typed inside it. Skipped where that folder can be read. */
TEST_F(FileDialogTest, AFolderThatMayNotBeListedLeavesTheDialogWorking) {
  const std::string denied = "Z:\\proc\\1\\map_files";
  // The test runs only where the folder exists and lists nothing.
  if (!IsFolder(denied) || !ListsNothing(denied)) GTEST_SKIP() << denied << " can be listed here";
  Instance * dialog = Created(FileDialogType::open, scratch);
  auto * d = FileDialog::Of(dialog);
  // A folder path typed in the name box enters that folder, and SelectFile returns true.
  EXPECT_TRUE(FileDialog_SelectFile(dialog, denied.c_str(), FileDialogSelectFrom::fromEditBox, false));
  EXPECT_EQ(std::string(d->currentDirectory), denied);
  EXPECT_TRUE(ListRows(dialog).empty());
  EXPECT_EQ(CurrentLookIn(dialog), "map_files");
  EXPECT_FALSE(Window::disabled.Get(d->upButton));

  // A file name typed inside the folder leaves the dialog created and the directory unchanged.
  EXPECT_TRUE(FileDialog_SelectFile(dialog, "page.png", FileDialogSelectFrom::fromEditBox, false));
  EXPECT_TRUE(Window::created.Get(dialog));
  EXPECT_EQ(std::string(d->currentDirectory), denied);

  // The click is delivered through NotifyClicked as the button would send it, moving up to the
  // parent folder.
  Button::NotifyClicked.Through(d->upButton, dialog, d->upButton, 0, 0, 0u);
  EXPECT_EQ(std::string(d->currentDirectory), "Z:\\proc\\1");
  const std::vector<Shown> rows = ListRows(dialog);
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const Shown & r) { return r.name == "map_files"; }));
}

/* ---- Layout and state ---- */

int Bottom(Instance * window) {
  // -1 marks a control with no bottom anchor, so it differs from any real distance.
  Anchor anchor = Window::anchor.Get(window);
  return anchor.bottom.type == AnchorValueType::none ? -1 : anchor.bottom.distance;
}

TEST_F(FileDialogTest, TypesAndSelectingDirectoriesMoveTheRows) {
  const FileType types[] = {{"Image", "png", FileForceExtension::whenNoneGiven},
                            {"JPEG", "jpg", FileForceExtension::always}};
  Instance * dialog = Dialog(FileDialogType::save, scratch);
  auto * d = FileDialog::Of(dialog);
  FileDialog::types.Set(dialog, types);
  // Set before the table, as in the filter test, but index 1 lies inside the two records, so it
  // survives.
  FileDialog::fileType.Set(dialog, 1);
  FileDialog::sizeTypes.Set(dialog, (int)sizeof types);
  EXPECT_EQ(FileDialog::fileType.Get(dialog), 1);
  EXPECT_EQ(ShownRow(d->typeDropBox), "JPEG");
  struct Layout {
    bool filterShown, typeShown, openShown;
    int filter, type, ok, cancel, list, name, nameLabel;
    bool operator==(const Layout &) const = default;
  };
  auto layout = [&] {
    return Layout{Window::visible.Get(d->filterDropBox), Window::visible.Get(d->typeDropBox),
                  Window::visible.Get(d->openButton), Bottom(d->filterDropBox), Bottom(d->typeDropBox),
                  Bottom(d->okButton), Bottom(d->cancelButton), Bottom(d->fileList), Bottom(d->fileNameBox),
                  Bottom(d->fileNameLabel)};
  };
  // A save dialog shows both drop boxes and hides the open button.
  EXPECT_EQ(layout(), (Layout{true, true, false, 48, 16, 79, 47, 112, 80, 83}));
  FileDialog::type.Set(dialog, FileDialogType::selectDir);
  // Choosing a folder hides both boxes and brings down ok, cancel, list, name box and label by 32
  // each: 79 becomes 47, 47 becomes 15, 112 becomes 80, 80 becomes 48 and 83 becomes 51.
  EXPECT_EQ(layout(), (Layout{false, false, true, 48, 16, 47, 15, 80, 48, 51}));
  EXPECT_STREQ(Window::text.Get(d->okButton), "Select");
  EXPECT_EQ(Window::id.Get(d->okButton), (int64)DialogResult::ok);
  EXPECT_TRUE(Window::isDefault.Get(d->openButton));
  EXPECT_FALSE(Window::isDefault.Get(d->okButton));
  EXPECT_STREQ(Window::text.Get(d->fileNameBox), "Directory:");
  // multiOpen makes the list multi-select and gives ok back its "OK" text and default role.
  FileDialog::type.Set(dialog, FileDialogType::multiOpen);
  EXPECT_TRUE(ListBox::multiSelect.Get(d->fileList));
  EXPECT_STREQ(Window::text.Get(d->okButton), "OK");
  EXPECT_TRUE(Window::isDefault.Get(d->okButton));
  // With no types the type box hides, and the filter box's bottom drops from 48 to 16, taking the
  // type box's place.
  FileDialog::sizeTypes.Set(dialog, 0);
  EXPECT_EQ(layout(), (Layout{true, false, false, 16, 16, 47, 15, 80, 48, 51}));
}

TEST_F(FileDialogTest, TheNameBoxHoldsThePathRelativeByWholeComponents) {
  ASSERT_TRUE(MakeFolder(Path("a")));
  // A path is shown relative only when the directory matches whole components, compared without
  // case; "ab" keeps its full path and another drive stays as given.
  const struct {
    std::string filePath;
    std::string shown;
  } cases[] = {
      {Path("a\\b\\c.png"), "b\\c.png"},
      {Path("ab\\c.png"), Path("ab\\c.png")}, /* "a" is not a folder of "ab" */
      {Path("A\\x.png"), "x.png"},
      {"D:\\elsewhere.png", "D:\\elsewhere.png"},
      {"", ""},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.filePath);
    Instance * dialog = Dialog(FileDialogType::open, Path("a"));
    FileDialog::filePath.Set(dialog, c.filePath.c_str());
    Window::size.Set(dialog, {640, 480});
    ASSERT_TRUE(Window::Create(dialog));
    auto * d = FileDialog::Of(dialog);
    EXPECT_EQ(std::string(EditBox::contents.Get(d->fileNameBox)), c.shown);
    // OK is disabled exactly when the name box is empty.
    EXPECT_EQ(Window::disabled.Get(d->okButton), c.shown.empty());
    EXPECT_EQ(d->selectFrom, FileDialogSelectFrom::fromEditBox);
    // The name box has the focus once the dialog is created.
    EXPECT_EQ(Window::activeChild.Get(dialog), d->fileNameBox);
  }
}

TEST_F(FileDialogTest, TheOkStateFollowsTheListAndTheNameBox) {
  MakeMixedFolder();
  Instance * dialog = Created(FileDialogType::multiOpen, scratch);
  auto * d = FileDialog::Of(dialog);
  EXPECT_TRUE(Window::disabled.Get(d->okButton));
  EditBox::contents.Set(d->fileNameBox, "typed.png");
  // false reads the name box, which now holds text, so OK is enabled.
  FileDialog_UpdateOkState(dialog, false);
  EXPECT_FALSE(Window::disabled.Get(d->okButton));
  // true reads the list, where nothing is selected, so OK is disabled while selectFrom stays
  // fromEditBox.
  FileDialog_UpdateOkState(dialog, true); /* nothing selected in the list */
  EXPECT_TRUE(Window::disabled.Get(d->okButton));
  EXPECT_EQ(d->selectFrom, FileDialogSelectFrom::fromEditBox);
  // The first row is the folder "alpha"; selecting it switches selectFrom to the list and enables
  // both OK and open.
  ListBox::SelectRow(d->fileList, ListBox::firstRow.Get(d->fileList));
  FileDialog_UpdateOkState(dialog, true);
  EXPECT_EQ(d->selectFrom, FileDialogSelectFrom::fromListBox);
  EXPECT_FALSE(Window::disabled.Get(d->okButton));
  EXPECT_FALSE(Window::disabled.Get(d->openButton));
}

/* ---- Fuzz ---- */

/* An independent reading of a filter: the name's extension (after the last dot of its last
   component) against the list's tokens, with a final empty token after trailing separators. */
bool ModelPasses(const std::string & list, bool nullList, const std::string & name) {
  // The same three names fail before the list is looked at, so even a null list refuses them.
  if (name.empty() || name == "." || name == "..") return false;
  if (nullList) return true;
  std::string extension;
  const size_t dot = name.rfind('.');
  // A dot counts only when no separator follows it, so "dir.png\\file" has no extension.
  if (dot != std::string::npos && name.find_first_of("/\\", dot) == std::string::npos) extension = name.substr(dot + 1);
  // An extension longer than 16 never matches, because tokens longer than 16 are skipped below.
  if (extension.size() > 16) return false;
  auto token = [](char c) { return isalnum((unsigned char)c) || c == '_'; };
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && !token(list[i])) i++;
    const size_t start = i;
    while (i < list.size() && token(list[i])) i++;
    const std::string t = list.substr(start, i - start);
    // At the end of a list such as "png, ", the final pass starts and stops at the list's end,
    // giving an empty token that matches a name without an extension; an empty list never enters
    // the loop and passes nothing.
    if (t.size() <= 16 && t.size() == extension.size() && !_strnicmp(t.c_str(), extension.c_str(), t.size()))
      return true;
  }
  return false;
}

std::string RandomText(fuzz::Rng & rng, size_t maxLength) {
  // The two bytes of ü are separate alphabet entries, so split multibyte sequences show up too;
  // sizeof alphabet - 1 leaves out the terminating null.
  static const char alphabet[] = "aZ09_.,; |*\\/\xC3\xBC-pngJPG";
  std::string text;
  const size_t length = rng.Below(maxLength + 1);
  for (size_t i = 0; i < length; i++)
    text += rng.OneIn(8) ? (char)(rng.Byte() | 1) : alphabet[rng.Below(sizeof alphabet - 1)];
  return text;
}

TEST_F(FileDialogTest, FuzzExtensionsAndFilterLists) {
  // 3000 seeded runs: any text must map to a file kind, and the filter must agree with ModelPasses
  // on every list and name.
  fuzz::Run(3000, [&](fuzz::Rng & rng, uint64_t) {
    const std::string extension = RandomText(rng, 24);
    const FileNameType type = FileNameType_SelectByExtension(extension.c_str());
    ASSERT_TRUE(IsFileType(type));
    const std::string list = RandomText(rng, 40);
    const bool nullList = rng.OneIn(10);
    const std::string name = RandomText(rng, 30);
    FileFilter filter{"f", nullList ? nullptr : list.c_str()};
    ASSERT_EQ(FileFilter_ValidateFileName(&filter, name.c_str()), ModelPasses(list, nullList, name))
        << "list [" << list << "] name [" << name << "]";
  });
}

/* Odd filter tables given to a live dialog: any size, any index, odd extension lists. */
TEST_F(FileDialogTest, FuzzOddFilterTables) {
  MakeMixedFolder();
  Instance * dialog = Created(FileDialogType::open, scratch);
  // texts and filters live outside the runs, so the pointers handed to the dialog stay valid while
  // it lists.
  std::vector<std::string> texts(4);
  std::vector<FileFilter> filters(4);
  fuzz::Run(25, [&](fuzz::Rng & rng, uint64_t) {
    for (size_t i = 0; i < filters.size(); i++) {
      texts[i] = RandomText(rng, 40);
      // Either the filter's name or its extension list may be null, each independently.
      filters[i] = {rng.OneIn(5) ? nullptr : texts[i].c_str(), rng.OneIn(4) ? nullptr : texts[i].c_str()};
    }
    FileDialog::filters.Set(dialog, rng.OneIn(8) ? nullptr : filters.data());
    FileDialog::filter.Set(dialog, (int)fuzz::InterestingNumber(rng) - (rng.OneIn(2) ? 1 : 0));
    // Any byte count up to four records is possible, so partial records and an empty table both
    // occur.
    FileDialog::sizeFilters.Set(dialog, (int)rng.Below(sizeof(FileFilter) * filters.size() + 1));
    FileDialog_ListFiles(dialog);
    // A table without a whole record still counts as one row, the "All files" fallback, so the
    // index must lie in [0, count).
    const int count = std::max(1, FileDialog::sizeFilters.Get(dialog) / (int)sizeof(FileFilter));
    ASSERT_GE(FileDialog::filter.Get(dialog), 0);
    ASSERT_LT(FileDialog::filter.Get(dialog), count);
    /* Folders are always listed. */
    ASSERT_GE(ListRows(dialog).size(), 3u);
  });
}

}  // namespace
