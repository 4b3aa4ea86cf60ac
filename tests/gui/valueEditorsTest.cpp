/* The editors of colours, files, pictures and multi-line texts in data boxes on the Test driver:
   the colour drop box's rows, current row, toggles, choices, "Custom" and typed colours; the File
   editor's buttons, and a file with a non-ASCII name imported and exported elsewhere byte for
   byte; the picture editor's "..." and its dialog; the multi-line editors' lines and saving; and
   seeded fuzzes of typed colours and of texts of random bytes. */
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "graphics/colorNames.h"
#include "graphics/graphicsResources.h"
#include "gui/controls/button.h"
#include "gui/controls/colorDropBox.h"
#include "gui/controls/dataBox.h"
#include "gui/controls/dropBox.h"
#include "gui/controls/editBox.h"
#include "gui/controls/listBox.h"
#include "gui/controls/valueEditors.h"
#include "gui/core/control.h"
#include "gui/core/keyCodes.h"
#include "gui/dialogs/colorPicker.h"
#include "gui/dialogs/fileDialog.h"
#include "object/memory/memory.h"
#include "object/types/dataTypes.h"
#include "system/file.h"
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
using zovra::gfx::Color;
using zovra::gfx::ColorClass;
using zovra::sys::File;
using zovra::gui::dialogs::ColorPicker;
using zovra::gui::dialogs::FileDialog;
using zovra::gui::dialogs::FileDialogType;

namespace {

/* The texts the data types of the data-access library are, as far as their editors go. */
struct MultiLineText : RuntimeClass<MultiLineText> {
  static constexpr ClassDeclaration declaration{"zda::MultiLineString", "String", normalClass, publicAccess};
};
struct FixedMultiLineText : RuntimeClass<FixedMultiLineText> {
  static constexpr ClassDeclaration declaration{"zda::FixedMultiLineString", "String", normalClass, publicAccess};
};

/* What the file dialog was set to when it ran, and what the "user" answers. */
struct DialogRun {
  FileDialogType type;
  std::string path, caption;
  Instance * master;
};
std::vector<DialogRun> runs;
std::string answerPath;
int64 answer;

int64 AnswerDialog(Instance * dialog) {
  const char * caption = Window::Of(dialog)->caption;
  runs.push_back({FileDialog::Of(dialog)->type, FileDialog::Of(dialog)->filePath, caption ? caption : "",
                  Window::Of(dialog)->master});
  if (answer) FileDialog::filePath.Set(dialog, answerPath.c_str());
  return answer;
}

/* The colour the picker was given and the one it answers. */
std::vector<Color> pickerGiven;
Color pickerAnswer;
int64 pickerResult;
int64 AnswerPicker(Instance * picker) {
  pickerGiven.push_back(ColorPicker::color.Get(picker));
  ColorPicker::color.Set(picker, pickerAnswer);
  return pickerResult;
}

/* Every dialog runs through one runner: the picker answers as the picker, the rest as file dialogs. */
int64 Answer(Instance * dialog) {
  if (eClass_IsDerived(dialog->_class, ColorPicker::_class)) return AnswerPicker(dialog);
  return AnswerDialog(dialog);
}

std::vector<Color> changes; /* the colours the data box told its master of */
bool NoteChanged(Instance *, Instance * dataBox, bool) {
  changes.push_back(*static_cast<Color *>(DataBox::Of(dataBox)->data));
  return true;
}

std::string Capitalised(const char * name) {
  std::string text = name;
  if (!text.empty()) text[0] = (char)toupper((unsigned char)text[0]);
  return text;
}

class ValueEditorsTest : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    ASSERT_TRUE((RegisterRuntimeClasses<MultiLineText, FixedMultiLineText>(app)));
    ASSERT_TRUE(HookMultiLineEditors(app));
    CreateFileModuleInstances();
    CreateBitmapResourceModuleInstances();
    answering.emplace(Answer);
    runs.clear();
    pickerGiven.clear();
    changes.clear();
    answerPath.clear();
    answer = 0;
    pickerResult = 0;
    root = Live(NamedWindow::_class, nullptr, "root", 20, 20, 420, 320, testDisplayName);
  }
  void TearDown() override {
    if (root) Window::Destroy(root, 0);
    root = nullptr;
    answering.reset();
    DestroyFileModuleInstances();
    DestroyBitmapResourceModuleInstances();
    PaintFixture::TearDown();
  }
  /* A created data box of `type` over `value`, w x 20 at (10, 10) of the root. */
  Instance * Box(Class * type, void * value, int w = 200, int h = 20) {
    Instance * box = DataBox::New();
    Window::parent.Set(box, root);
    Window::master.Set(box, root);
    Window::position.Set(box, {10, 10});
    Window::size.Set(box, {w, h});
    DataBox::Of(box)->type = type;
    DataBox::Of(box)->data = value;
    if (type == ColorClass::_class) DataBox::NotifyChanged.SetOn(box, NoteChanged);
    EXPECT_TRUE(Window::Create(box));
    return box;
  }
  static Instance * Editor(Instance * box) { return DataBox::Of(box)->editor; }
  /* The box's buttons, in the order they were made. */
  static std::vector<Instance *> Buttons(Instance * box) {
    std::vector<Instance *> found;
    for (auto * c = static_cast<Instance *>(Window::Of(box)->children.first); c; c = Window::Of(c)->next)
      if (eClass_IsDerived(c->_class, Button::_class) && !Window::State(c, StateFlags::destroyed)) found.push_back(c);
    return found;
  }
  static void Click(Instance * button) {
    Button::NotifyClicked.Through(button, Window::Of(button)->master, button, 0, 0, 0u);
  }

  Instance * root = nullptr;
  std::optional<testkit::DialogRunnerPatch> answering;
};

/* ---- The colour drop box ---- */

struct ListShown {
  Instance * list;
  const EnumEntry * values;
  size_t count;
};

TEST_F(ValueEditorsTest, ColorEditorListsEveryNamedColourAndChoosesTheCurrentOne) {
  const struct {
    Color color;
    const char * text;
    bool system;
    const char * current; /* the chosen row's name, or null for none */
  } cases[] = {
      {0xFF0000, "Red", false, "Red"},
      {0x00FFFF, "Aqua", false, "Aqua"}, /* the first of two names */
      {0xD4D0C8, "Control", true, "Control"},
      {0xE5EAF5, "FormColor", true, "FormColor"},
      {0x102030, "r = 16, g = 32, b = 48", false, nullptr},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.text);
    Color value = c.color;
    Instance * box = Box(ColorClass::_class, &value, 300);
    Instance * editor = Editor(box);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(eClass_IsDerived(editor->_class, ColorDropBox::_class));
    EXPECT_EQ(Window::Of(editor)->anchor.left.distance, 24);
    EXPECT_STREQ(DropBox::contents.Get(editor), c.text);
    Instance * edit = DropBox::editBox.Get(editor);
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(Window::State(edit, StateFlags::modifiedDocument));

    Window::OnKeyDown(editor, KeyCode::hotKey, 0);
    auto * d = ColorDropBox::Of(editor);
    Instance * pullDown = DropBox::pullDown.Get(editor);
    ASSERT_NE(pullDown, nullptr);
    EXPECT_EQ(pullDown, d->pullDownWindow);
    EXPECT_TRUE(Window::State(pullDown, StateFlags::created));
    EXPECT_EQ(Window::Of(pullDown)->size.w, Window::Of(editor)->size.w + 24);
    EXPECT_GE(Window::Of(pullDown)->clientSize.w, 204);
    EXPECT_EQ(Window::Of(pullDown)->background & 0xFFFFFF, 0xE5EAF5u);
    EXPECT_EQ(Button::checked.Get(d->systemButton), c.system);
    EXPECT_EQ(Button::checked.Get(d->definedButton), !c.system);
    EXPECT_EQ(d->listBox, c.system ? d->systemList : d->definedList);
    EXPECT_EQ(Window::visible.Get(d->systemList), c.system);
    EXPECT_EQ(Window::visible.Get(d->definedList), !c.system);

    /* Both lists hold every value in registration order, named with a capital. */
    const ListShown lists[] = {
        {d->definedList, zovra::gfx::DefinedColorClass::values, std::size(zovra::gfx::DefinedColorClass::values)},
        {d->systemList, zovra::gfx::SystemColorClass::values, std::size(zovra::gfx::SystemColorClass::values)}};
    for (const ListShown & l : lists) {
      Instance * valueField = l.list == d->systemList ? d->systemValueField : d->definedValueField;
      Instance * nameField = l.list == d->systemList ? d->systemNameField : d->definedNameField;
      size_t i = 0;
      for (Instance * row = ListBox::firstRow.Get(l.list); row; row = DataRow::Of(row)->next, i++) {
        ASSERT_LT(i, l.count);
        EXPECT_EQ(*static_cast<Color *>(DataRow::GetData(row, valueField)), (Color)l.values[i].value);
        EXPECT_EQ(static_cast<const char *>(DataRow::GetData(row, nameField)), Capitalised(l.values[i].name));
      }
      EXPECT_EQ(i, l.count);
    }
    Instance * current = ListBox::currentRow.Get(d->listBox);
    Instance * nameField = c.system ? d->systemNameField : d->definedNameField;
    if (c.current) {
      ASSERT_NE(current, nullptr);
      EXPECT_STREQ(static_cast<const char *>(DataRow::GetData(current, nameField)), c.current);
    } else {
      EXPECT_EQ(current, nullptr);
    }
    /* The toggles show one list at a time. */
    Click(d->systemButton);
    EXPECT_TRUE(Window::visible.Get(d->systemList));
    EXPECT_FALSE(Window::visible.Get(d->definedList));
    Click(d->definedButton);
    EXPECT_TRUE(Window::visible.Get(d->definedList));
    EXPECT_FALSE(Window::visible.Get(d->systemList));
    EXPECT_EQ(d->listBox, d->definedList);

    /* Escape in the pull-down closes it and keeps the value. */
    Window::OnKeyDown(pullDown, KeyCode::escape, 0);
    EXPECT_EQ(DropBox::pullDown.Get(editor), nullptr);
    EXPECT_FALSE(Window::State(pullDown, StateFlags::created) && !Window::State(pullDown, StateFlags::destroyed));
    EXPECT_EQ(value, c.color);
    Window::Destroy(box, 0);
  }
}

TEST_F(ValueEditorsTest, AChosenRowACustomColourOrATypedNameGoesToTheDataBox) {
  Color value = 0xFF0000;
  Instance * box = Box(ColorClass::_class, &value);
  Instance * editor = Editor(box);
  ASSERT_NE(editor, nullptr);
  auto rowNamed = [&](Instance * list, Instance * field, const char * name) -> Instance * {
    for (Instance * row = ListBox::firstRow.Get(list); row; row = DataRow::Of(row)->next)
      if (!strcmp(static_cast<const char *>(DataRow::GetData(row, field)), name)) return row;
    return nullptr;
  };

  /* A click on a row. */
  Window::OnKeyDown(editor, KeyCode::hotKey, 0);
  auto * d = ColorDropBox::Of(editor);
  Instance * navy = rowNamed(d->definedList, d->definedNameField, "Navy");
  ASSERT_NE(navy, nullptr);
  ListBox::SetCurrentRow(d->definedList, navy, false);
  ListBox::NotifySelect.Through(d->definedList, editor, d->definedList, navy, 0u);
  EXPECT_EQ(value, 0x000080u);
  EXPECT_EQ(changes, std::vector<Color>{0x000080});
  EXPECT_STREQ(DropBox::contents.Get(editor), "Navy");
  EXPECT_EQ(DropBox::pullDown.Get(editor), nullptr);

  /* Enter on the system list's current row. */
  Window::OnKeyDown(editor, KeyCode::hotKey, 0);
  Click(d->systemButton);
  Instance * menu = rowNamed(d->systemList, d->systemNameField, "Menu");
  ASSERT_NE(menu, nullptr);
  ListBox::SetCurrentRow(d->systemList, menu, false);
  Window::OnKeyDown(d->pullDownWindow, KeyCode::enter, 0);
  EXPECT_EQ(value, 0xD4D0C8u);
  EXPECT_STREQ(DropBox::contents.Get(editor), "Control");
  EXPECT_EQ(DropBox::pullDown.Get(editor), nullptr);

  /* "Custom": the picker gets the colour; OK brings its colour, Cancel nothing. */
  const struct {
    int64 result;
    Color answered, after;
  } customs[] = {{3, 0x123456, 0x123456}, {0, 0x654321, 0x123456}};
  for (const auto & c : customs) {
    Window::OnKeyDown(editor, KeyCode::hotKey, 0);
    pickerGiven.clear();
    pickerAnswer = c.answered;
    pickerResult = c.result;
    const Color before = value;
    Click(d->customButton);
    EXPECT_EQ(pickerGiven, std::vector<Color>{before});
    EXPECT_STREQ(Window::Of(d->picker)->caption, "Select Color");
    EXPECT_EQ(value, c.after);
    EXPECT_EQ(DropBox::pullDown.Get(editor), nullptr) << "closed before the picker ran";
  }

  /* Typed text: confirmed names and numbers are read, anything else is ignored. */
  const struct {
    const char * typed;
    Color after;
  } typed[] = {
      {"Blue", 0x0000FF}, {"lightpink", 0xFFB6C1}, {"r = 1, g = 2, b = 3", 0x010203},
      {"no such colour", 0x010203}, {"menu", 0xD4D0C8},
  };
  Instance * edit = DropBox::editBox.Get(editor);
  for (const auto & t : typed) {
    SCOPED_TRACE(t.typed);
    EditBox::contents.Set(edit, t.typed);
    Window::modifiedDocument.Set(edit, true);
    EXPECT_TRUE(DropBox::Save(editor));
    EXPECT_EQ(value, t.after);
    EXPECT_FALSE(Window::State(edit, StateFlags::modifiedDocument));
  }
  /* Saving through the data box passes a typed text on once; unmodified saves nothing. */
  EditBox::contents.Set(DropBox::editBox.Get(Editor(box)), "white");
  Window::modifiedDocument.Set(DropBox::editBox.Get(Editor(box)), true);
  changes.clear();
  DataBox_SaveData(box);
  EXPECT_EQ(value, 0xFFFFFFu);
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.front(), 0xFFFFFFu);
  EXPECT_FALSE(DataBox_SaveData(box));
  EXPECT_EQ(value, 0xFFFFFFu);
  Window::Destroy(box, 0);
}

/* Random texts typed into the colour editor and confirmed or abandoned: the value is always the
   last colour one of them read as, and the box shows text from then on. */
TEST_F(ValueEditorsTest, FuzzTypedColourTexts) {
  static const char * const pieces[] = {"red",  "Navy", "r = ", "g = ", "b = ", ", ", "0x", "255", "-1",
                                        "999999999999", "formColor", "#", " ", "\xC3\xA9", "aqua"};
  Color value = 0;
  Instance * box = Box(ColorClass::_class, &value);
  Instance * editor = Editor(box);
  ASSERT_NE(editor, nullptr);
  Instance * edit = DropBox::editBox.Get(editor);
  fuzz::Run(300, [&](fuzz::Rng & rng, uint64_t) {
    std::string text;
    const int n = (int)rng.Below(6);
    for (int i = 0; i < n; i++) {
      if (rng.OneIn(3)) {
        const fuzz::Bytes bytes = fuzz::RandomBytes(rng, 12);
        for (uint8_t b : bytes) text += b ? (char)b : ' ';
      } else {
        text += pieces[rng.Below(std::size(pieces))];
      }
    }
    Color expected = value;
    Color read = 0;
    const bool confirmed = !rng.OneIn(4);
    if (confirmed && zovra::gfx::Color_OnGetDataFromString(ColorClass::_class, &read, text.c_str())) expected = read;
    EditBox::contents.Set(edit, text.c_str());
    Window::modifiedDocument.Set(edit, true);
    if (confirmed)
      DropBox::Save(editor);
    else
      Window::OnKeyDown(editor, KeyCode::escape, 0);
    EXPECT_EQ(value, expected) << text;
    EXPECT_NE(DropBox::contents.Get(editor), nullptr);
  });
  Window::Destroy(box, 0);
}

/* ---- File ---- */

TEST_F(ValueEditorsTest, FileEditorPlacesImportAndExportButtons) {
  const struct {
    int w;
    int importX, exportX;
  } cases[] = {{200, 176, 152}, {60, 36, 24}, {40, 24, 24}, {10, 24, 24}};
  for (const auto & c : cases) {
    SCOPED_TRACE(c.w);
    Instance * file = nullptr;
    Instance * box = Box(zovra::sys::File::_class, &file, c.w);
    Instance * editor = Editor(box);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(eClass_IsDerived(editor->_class, EditBox::_class));
    EXPECT_EQ(Window::Of(editor)->anchor.left.distance, 24);
    EXPECT_EQ(Window::Of(editor)->anchor.right.distance, 24);
    const std::vector<Instance *> buttons = Buttons(box);
    ASSERT_EQ(buttons.size(), 2u);
    const struct {
      const char * caption;
      int x;
    } expected[] = {{"Imp", c.importX}, {"Exp", c.exportX}};
    for (int i = 0; i < 2; i++) {
      EXPECT_STREQ(Window::Of(buttons[i])->caption, expected[i].caption);
      EXPECT_EQ(Window::Of(buttons[i])->position.x, expected[i].x);
      EXPECT_EQ(Window::Of(buttons[i])->position.y, 0);
      EXPECT_EQ(Window::Of(buttons[i])->size.w, 24);
      EXPECT_EQ(Window::Of(buttons[i])->size.h, Window::Of(box)->clientSize.h);
      EXPECT_TRUE(Window::inactive.Get(buttons[i]));
      EXPECT_EQ(Window::hotKey.Get(buttons[i]), (uint32)KeyCode::f2);
      EXPECT_EQ(Window::Of(buttons[i])->master, box);
    }
    Window::Destroy(box, 0);
  }
}

TEST_F(ValueEditorsTest, AFileWithANonAsciiNameImportedThenExportedElsewhereIsEqual) {
  std::string content;
  for (int i = 0; i < 10000; i++) content += (char)((i * 131 + i / 7) & 0xFF); /* past two copy steps */
  const std::string source = Path("pi\xC3\xA8" "ce-\xD0\xB4.bin"), target = Path("copie-\xE2\x82\xAC.bin");
  ASSERT_TRUE(WriteFileBytes(source, content));

  Instance * file = nullptr;
  Instance * box = Box(zovra::sys::File::_class, &file);
  std::vector<Instance *> buttons = Buttons(box);
  ASSERT_EQ(buttons.size(), 2u);

  /* Cancelled: nothing changes. */
  answer = 0;
  Click(buttons[0]);
  EXPECT_EQ(file, nullptr);
  answer = 3;
  answerPath = source;
  Click(buttons[0]);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(File::GetSize(file), content.size());
  /* The box was refreshed, and keeps one pair of buttons. */
  buttons = Buttons(box);
  ASSERT_EQ(buttons.size(), 2u);

  answerPath = target;
  Click(buttons[1]);
  EXPECT_EQ(ReadFileBytes(target), content);
  /* Exporting again from the same value writes it whole again. */
  ASSERT_TRUE(WriteFileBytes(target, "stale"));
  Click(buttons[1]);
  EXPECT_EQ(ReadFileBytes(target), content);

  ASSERT_EQ(runs.size(), 4u);
  const FileDialogType types[] = {FileDialogType::open, FileDialogType::open, FileDialogType::save,
                                  FileDialogType::save};
  for (size_t i = 0; i < runs.size(); i++) {
    EXPECT_EQ(runs[i].type, types[i]);
    EXPECT_EQ(runs[i].path, "") << "every run starts from an empty path";
    EXPECT_EQ(runs[i].caption, "Select File");
    EXPECT_EQ(runs[i].master, root);
  }
  Window::Destroy(box, 0);
  if (file) CallOnFree(zovra::sys::File::_class, file);
}

/* ---- BitmapResource ---- */

TEST_F(ValueEditorsTest, PictureEditorRunsSelectImageAndTakesThePngChosen) {
  Instance * dialog = ImageEditorDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_STREQ(Window::Of(dialog)->caption, "Select Image");
  const auto * filters = FileDialog::filters.Get(dialog);
  ASSERT_NE(filters, nullptr);
  EXPECT_EQ(FileDialog::sizeFilters.Get(dialog), (int)sizeof(zovra::gui::dialogs::FileFilter));
  EXPECT_STREQ(filters[0].name, "Image Files (*.jpg, *.jpeg, *.bmp, *.pcx, *.png, *.gif)");
  EXPECT_STREQ(filters[0].extensions, "jpg, jpeg, bmp, pcx, png, gif");
  const auto * types = FileDialog::types.Get(dialog);
  ASSERT_NE(types, nullptr);
  EXPECT_EQ(FileDialog::sizeTypes.Get(dialog), (int)sizeof(zovra::gui::dialogs::FileType));
  EXPECT_STREQ(types[0].name, "Image");
  EXPECT_STREQ(types[0].typeExtension, "jpg");

  Instance * picture = nullptr;
  Instance * box = Box(zovra::gfx::BitmapResource::_class, &picture, 150);
  Instance * editor = Editor(box);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(Window::Of(editor)->anchor.left.distance, 24);
  EXPECT_EQ(Window::Of(editor)->anchor.right.distance, 24);
  std::vector<Instance *> buttons = Buttons(box);
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_STREQ(Window::Of(buttons[0])->caption, "...");
  EXPECT_EQ(Window::Of(buttons[0])->position.x, 126);
  EXPECT_TRUE(Window::inactive.Get(buttons[0]));
  EXPECT_EQ(Window::hotKey.Get(buttons[0]), (uint32)KeyCode::f2);

  answer = 0;
  Click(buttons[0]);
  EXPECT_EQ(picture, nullptr);
  const std::string png = Path("scan-\xC3\xA9.png");
  answer = 3;
  answerPath = png;
  Click(buttons[0]);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(zovra::gfx::BitmapResource::fileName.Get(picture), png);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].caption, "Select Image");
  EXPECT_EQ(runs[1].master, root);
  EXPECT_EQ(Buttons(box).size(), 1u) << "a refreshed box keeps one button";
  Window::Destroy(box, 0);
  if (picture) CallOnFree(zovra::gfx::BitmapResource::_class, picture);
}

/* ---- Multi-line texts ---- */

std::vector<std::string> LinesOf(Instance * editor) {
  std::vector<std::string> lines;
  for (EditLine * line = EditBox::firstLine.Get(editor); line; line = line->next)
    lines.emplace_back(line->buffer ? line->buffer : "", (size_t)line->count);
  return lines;
}

TEST_F(ValueEditorsTest, MultiLineEditorsShowLinesAndSaveThemJoined) {
  const struct {
    Class * type;
    bool scrollBars;
  } cases[] = {{MultiLineText::_class, true}, {FixedMultiLineText::_class, false}};
  for (const auto & c : cases) {
    SCOPED_TRACE(c.type->name);
    char * value = zovra::sys::CopyString("first\nsecond line\nthird");
    Instance * box = Box(c.type, &value, 200, 100); /* room for four lines */
    Instance * editor = Editor(box);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(eClass_IsDerived(editor->_class, EditBox::_class));
    EXPECT_TRUE(EditBox::multiLine.Get(editor));
    EXPECT_EQ(Window::hasHorzScroll.Get(editor), c.scrollBars);
    EXPECT_EQ(Window::hasVertScroll.Get(editor), c.scrollBars);
    if (!c.scrollBars) {
      EXPECT_TRUE(EditBox::textHorzScroll.Get(editor));
    }
    EXPECT_EQ(LinesOf(editor), (std::vector<std::string>{"first", "second line", "third"}));

    /* Unmodified: nothing saved. */
    char * before = value;
    EXPECT_FALSE(DataBox_SaveData(box));
    EXPECT_EQ(value, before);

    /* Marked modified without a change, the text comes back as it was. */
    Window::modifiedDocument.Set(Editor(box), true);
    EXPECT_TRUE(DataBox_SaveData(box));
    EXPECT_STREQ(value, "first\nsecond line\nthird");

    /* An edit: typed at the end and a line added. */
    editor = Editor(box);
    EditBox_End(editor);
    EditBox_PutS(editor, "!\nfourth");
    EXPECT_TRUE(Window::State(editor, StateFlags::modifiedDocument));
    EXPECT_TRUE(DataBox_SaveData(box));
    EXPECT_STREQ(value, "first\nsecond line\nthird!\nfourth");
    Window::Destroy(box, 0);
    eSystem_Delete(value);
  }
}

/* A value with more lines than the fixed editor shows: an edit on a line it shows saves that
   line changed and every other line byte for byte, those below its last row included. */
TEST_F(ValueEditorsTest, FixedEditorKeepsTheLinesBelowItsLastRow) {
  std::vector<std::string> lines;
  for (int i = 0; i < 12; i++)
    lines.push_back("line " + std::to_string(i) + (i % 3 ? " \xC3\xBC\t\xE4\xB8\xAD  " : ""));
  lines[7] = "";
  auto Joined = [](const std::vector<std::string> & parts) {
    std::string text;
    for (size_t i = 0; i < parts.size(); i++) text += (i ? "\n" : "") + parts[i];
    return text;
  };
  const struct {
    const char * name;
    std::vector<uint32> keys; /* then a typed '!' unless it is a Backspace */
    bool backSpace;
    int line; /* the line changed */
  } cases[] = {
      {"typed at the second line's end", {KeyCode::down, KeyCode::end}, false, 1},
      {"typed at the first line's start", {}, false, 0},
      {"Backspace at the first line's end", {KeyCode::end}, true, 0},
      {"down past the last row, then typed",
       {KeyCode::down, KeyCode::down, KeyCode::down, KeyCode::down, KeyCode::down, KeyCode::down, KeyCode::down,
        KeyCode::home},
       false,
       -1},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    char * value = zovra::sys::CopyString(Joined(lines).c_str());
    Instance * box = Box(FixedMultiLineText::_class, &value, 200, 40);
    Instance * editor = Editor(box);
    ASSERT_NE(editor, nullptr);
    const int rows = Window::Of(editor)->clientSize.h / testGlyphHeight;
    ASSERT_GE(rows, 2);
    ASSERT_LT(rows, (int)lines.size()) << "the box shows fewer lines than the value has";
    EXPECT_EQ(LinesOf(editor), lines);

    for (uint32 key : c.keys) Window::OnKeyHit(editor, key, 0);
    std::vector<std::string> expected = lines;
    const int line = c.line >= 0 ? c.line : rows - 1; /* the caret stays on a row that shows */
    EXPECT_EQ(EditBox::lineNumber.Get(editor), line);
    if (c.backSpace) {
      Window::OnKeyHit(editor, KeyCode::backSpace, 0);
      expected[(size_t)line].pop_back();
    } else {
      Window::OnKeyHit(editor, KeyCode::k1 | KeyModifier::shift, '!');
      const size_t at = c.keys.empty() || c.keys.back() == KeyCode::home ? 0 : expected[(size_t)line].size();
      expected[(size_t)line].insert(at, "!");
    }
    /* Enter adds no line to a box already past its rows. */
    Window::OnKeyHit(editor, KeyCode::enter, 0);
    EXPECT_TRUE(DataBox_SaveData(box));
    EXPECT_EQ(std::string(value), Joined(expected));
    /* The box made anew over the saved value holds every line again. */
    EXPECT_EQ(LinesOf(Editor(box)), expected);
    Window::Destroy(box, 0);
    eSystem_Delete(value);
  }
}

/* Empty lines at either end and empty texts come back as they were. */
TEST_F(ValueEditorsTest, MultiLineEditorsKeepEmptyLines) {
  for (const char * text : {"", "\n", "\n\nA", "A\n", "A\n\n\nB\n"}) {
    SCOPED_TRACE(fuzz::Hex(fuzz::Bytes(text, text + strlen(text))));
    char * value = zovra::sys::CopyString(text);
    Instance * box = Box(MultiLineText::_class, &value, 200, 100);
    ASSERT_NE(Editor(box), nullptr);
    Window::modifiedDocument.Set(Editor(box), true);
    EXPECT_TRUE(DataBox_SaveData(box));
    EXPECT_STREQ(value, text);
    Window::Destroy(box, 0);
    eSystem_Delete(value);
  }
}

/* Texts of random bytes through the editor and back, often with far more lines than the box
   shows: printable lines come back exactly from either editor, also after text typed on the first
   line, and any bytes come back as a text the editor gives back unchanged a second time. */
TEST_F(ValueEditorsTest, FuzzMultiLineTextsOfRandomBytes) {
  fuzz::Run(120, [&](fuzz::Rng & rng, uint64_t) {
    const bool printable = rng.OneIn(2);
    std::string text;
    const size_t n = rng.Below(rng.OneIn(8) ? 3000 : 120);
    const uint32 lineBreaks = rng.OneIn(3) ? 2 : 10; /* one byte in this many breaks the line */
    for (size_t i = 0; i < n; i++) {
      char ch = printable ? (rng.OneIn(lineBreaks) ? '\n' : (char)(' ' + rng.Below(95))) : (char)rng.Byte();
      text += ch ? ch : '\n';
    }
    const bool scrolling = rng.OneIn(2);
    Class * type = scrolling ? MultiLineText::_class : FixedMultiLineText::_class;
    char * value = zovra::sys::CopyString(text.c_str());
    Instance * box = Box(type, &value, 200, 20 + (int)rng.Below(100));
    Instance * editor = Editor(box);
    ASSERT_NE(editor, nullptr);
    std::string expected = text;
    if (printable && rng.OneIn(2)) {
      /* typed at the first line's start or end */
      std::string typed;
      for (size_t i = 1 + rng.Below(4); i > 0; i--) typed += (char)(' ' + rng.Below(95));
      const bool atEnd = rng.OneIn(2);
      if (atEnd) Window::OnKeyHit(editor, KeyCode::end, 0);
      EditBox_PutS(editor, typed.c_str());
      const size_t lineEnd = expected.find('\n');
      expected.insert(atEnd ? (lineEnd == std::string::npos ? expected.size() : lineEnd) : 0, typed);
    } else {
      Window::modifiedDocument.Set(editor, true);
    }
    ASSERT_TRUE(DataBox_SaveData(box));
    const std::string once = value ? value : "";
    if (printable) {
      EXPECT_EQ(once, expected);
    }
    Window::modifiedDocument.Set(Editor(box), true);
    ASSERT_TRUE(DataBox_SaveData(box));
    EXPECT_EQ(std::string(value ? value : ""), once);
    Window::Destroy(box, 0);
    eSystem_Delete(value);
  });
}

}  // namespace
