/* A table editor over a table of people, on the Test driver: the data library loaded, the
 * application made a GuiApplication, and a form of a list, an editor and two field boxes (the
 * name and the age), built over a database of the engine the test asks for ("SQLite" or "ZDB").
 * The people's ids are written by hand (1, 2, 3), so that both engines hold the same records.
 * Boxes the editor shows are answered through the Test driver's queued input, their caption and
 * text recorded.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/sqlite/sqliteDriver.h"
#include "data/ui/fieldBox.h"
#include "data/ui/tableEditor.h"
#include "gui/controls/dataBox.h"
#include "gui/controls/editBox.h"
#include "gui/controls/listBox.h"
#include "gui/core/control.h"
#include "gui/core/guiApplication.h"
#include "gui/core/timer.h"
#include "gui/dialogs/messageBox.h"
#include "system/clock.h"
#include "tests/data/sqliteShell.h"
#include "tests/data/zdbFixture.h"
#include "tests/gui/testDisplay.h"
#include "tests/gui/testInterface.h"

#ifdef MessageBox
#undef MessageBox
#endif

struct PersonEntry : zovra::com::RuntimeClass<PersonEntry> {
  static constexpr zovra::com::ClassDeclaration declaration{"PersonEntry", "zda::Id", zovra::com::unitClass};
};

struct PersonRecord {
  const char * name;
  int age;
};

class TableEditorFixture : public ZDBFixture {
 public:
  using Instance = zovra::com::Instance;

  void SetUp() override {
    ZDBFixture::SetUp();
    ASSERT_TRUE(zda::RegisterSQLiteModule(zda));
    ASSERT_TRUE((zovra::com::RegisterRuntimeClasses<PersonEntry>(app)));
    peopleTable = nullptr;
    eClass_SetProperty(PersonEntry::_class, "table", (zovra::com::int64)(zovra::com::uintptr)&peopleTable);
    ASSERT_TRUE(zovra::gui::testing::StartGuiOnTestDriver(app));
  }
  void TearDown() override {
    DestroyForm();
    if (sqlite) zovra::com::eInstance_DecRef(sqlite);
    sqlite = nullptr;
    zda::DestroySQLiteInstances();
    zovra::gui::testing::ResetTestDriver();
    ZDBFixture::TearDown();
  }

  /* The database "people" of `engine` with its table People (Id, Name, Age), created with
     `people` unless it exists. */
  void OpenPeople(const std::string & engine, const std::vector<PersonRecord> & people,
                  zda::CreateOptions create = zda::CreateOptions::create) {
    using namespace zda;
    if (engine == "SQLite") {
      if (!sqlite) sqlite = NewDataSource("SQLite", scratch.c_str());
      db = DataSource_OpenDatabase(sqlite, "people", create);
    } else {
      db = create == CreateOptions::create ? Create("people") : Open("people");
    }
    ASSERT_NE(db, nullptr);
    peopleTable = OpenTable(db, "People", create == CreateOptions::create);
    ASSERT_NE(peopleTable, nullptr);
    const bool fresh = !Table::FindField(peopleTable, "Name");
    id = Field(peopleTable, "Id", PersonEntry::_class);
    name = Field(peopleTable, "Name", ClassNamed("String"));
    age = Field(peopleTable, "Age", ClassNamed("int"));
    FieldIndex key{id, IndexOrder::ascending, nullptr, nullptr, nullptr};
    Table_Index(peopleTable, 1, &key);
    if (!fresh) return;
    Instance * row = NewRow(peopleTable);
    zovra::com::uint number = 0;
    for (const PersonRecord & p : people) {
      ASSERT_TRUE(Row_Add(row));
      number++;
      ASSERT_TRUE(Row_SetData(row, id, {ClassNamed("uint"), &number}));
      ASSERT_TRUE(SetText(row, name, p.name));
      ASSERT_TRUE(SetInt(row, age, p.age));
    }
    Drop(row);
  }

  Instance * Field(Instance * table, const char * fieldName, zovra::com::Class * type) {
    Instance * f = zda::Table::FindField(table, fieldName);
    return f ? f : zda::Table::AddField(table, fieldName, type, 0);
  }

  /* The list selects through the editor, as a form wires it. */
  static bool ListNotifySelect(Instance * editor, Instance *, Instance * row, zovra::com::uint32) {
    return zda::TableEditor_ListSelect(editor, row);
  }

  /* The form: a root, a list and an editor over People, named by Name, with a box for the name and
     one for the age. */
  void BuildForm(bool withList = true) {
    using zovra::gui::Window;
    root = zovra::com::eInstance_New(Window::_class);
    zovra::com::eInstance_IncRef(root);
    Window::displayDriver.Set(root, zovra::gui::testing::testDisplayName);
    Window::size.Set(root, {400, 300});
    if (withList) {
      list = zovra::gui::controls::ListBox::New();
      Window::parent.Set(list, root);
      Window::size.Set(list, {150, 200});
    }
    editor = zda::TableEditor::New();
    zovra::com::eInstance_IncRef(editor);
    Window::parent.Set(editor, root);
    Window::position.Set(editor, {160, 0});
    Window::size.Set(editor, {200, 100});
    zda::TableEditor::table.Set(editor, peopleTable);
    zda::TableEditor::idField.Set(editor, id);
    zda::TableEditor::stringField.Set(editor, name);
    if (list) {
      zda::TableEditor::list.Set(editor, list);
      Window::master.Set(list, editor);
      zovra::gui::controls::ListBox::NotifySelect.SetOn(list, ListNotifySelect);
    }
    nameBox = NewBox(name, 0);
    ageBox = NewBox(age, 30);
  }
  Instance * NewBox(Instance * field, int y) {
    using zovra::gui::Window;
    Instance * box = zda::FieldBox::New();
    Window::parent.Set(box, editor);
    Window::position.Set(box, {0, y});
    Window::size.Set(box, {150, 22});
    zda::FieldBox::field.Set(box, field);
    return box;
  }
  /* Creates the form and runs its listing to the end; true when the list was filled. */
  bool Show() {
    if (!zovra::gui::Window::Create(root)) return false;
    RunListing();
    return true;
  }
  /* Closes the database, so that the shell may read it. */
  void CloseSQLite() {
    DestroyForm();
    if (sqlite) zovra::com::eInstance_DecRef(sqlite);
    sqlite = nullptr;
  }
  void DestroyForm() {
    if (root) zovra::gui::Window::DestroyTree(root, 0);
    if (editor) zovra::com::eInstance_DecRef(editor);
    if (root) zovra::com::eInstance_DecRef(root);
    root = editor = list = nameBox = ageBox = nullptr;
  }

  /* Ticks of the main loop's timers until the editor's listing ends. */
  int RunListing(int limit = 10000) {
    int ticks = 0;
    while (zda::TableEditor_Listing(editor) && ticks < limit) {
      /* A timer is due by the clock its start read. */
      now = std::max(now, zovra::sys::GetTimeMonotonic()) + 1;
      zovra::gui::ProcessTimers(app, now);
      ticks++;
    }
    return ticks;
  }

  std::vector<std::string> ListTexts() {
    using zovra::gui::controls::DataRow;
    std::vector<std::string> texts;
    for (Instance * r = zovra::gui::controls::ListBox::firstRow.Get(list); r; r = DataRow::GetNextRow(r)) {
      const char * text = DataRow::string.Get(r);
      texts.push_back(text ? text : "-");
    }
    return texts;
  }
  Instance * ListRow(const std::string & text) {
    using zovra::gui::controls::DataRow;
    for (Instance * r = zovra::gui::controls::ListBox::firstRow.Get(list); r; r = DataRow::GetNextRow(r))
      if (DataRow::string.Get(r) && text == DataRow::string.Get(r)) return r;
    return nullptr;
  }
  std::string CurrentText() {
    Instance * r = zovra::gui::controls::ListBox::currentRow.Get(list);
    const char * text = r ? zovra::gui::controls::DataRow::string.Get(r) : nullptr;
    return text ? text : "-";
  }

  /* The text a string box shows: its edit box's, else its value's. */
  static std::string BoxText(Instance * box) {
    auto * d = zovra::gui::controls::DataBox::Of(box);
    Instance * edit = d->editor;
    if (edit && zovra::gui::controls::EditBox::_class &&
        eClass_IsDerived(edit->_class, zovra::gui::controls::EditBox::_class)) {
      const char * shown = zovra::gui::controls::EditBox::contents.Get(edit);
      return shown ? shown : "";
    }
    const char * text = d->data ? *(char **)d->data : nullptr;
    return text ? text : "-";
  }
  /* Types `text` over the box's text, as the user would. */
  static void Type(Instance * box, const char * text) {
    Instance * edit = zovra::gui::controls::DataBox::Of(box)->editor;
    ASSERT_NE(edit, nullptr);
    zovra::gui::controls::EditBox_SelectAll(edit);
    zovra::gui::controls::EditBox_DeleteSelection(edit);
    zovra::gui::controls::EditBox_PutS(edit, text);
  }
  bool Modified() { return zovra::gui::Window::modifiedDocument.Get(editor); }

  /* Answers the next box over the editor with `answer`, recording "caption|text". */
  void Answer(zovra::gui::DialogResult answer) {
    zovra::gui::testing::QueueInput([this, answer] {
      Instance * box = zovra::gui::Window::GetModalBlocker(editor);
      if (!box) return;
      const char * caption = zovra::gui::Window::text.Get(box);
      std::string contents;
      for (auto * line =
               static_cast<zovra::gui::dialogs::MsgLine *>(zovra::gui::dialogs::MessageBox::Of(box)->lines.first);
           line; line = line->next)
        contents += std::string(contents.empty() ? "" : "\n") + (line->text ? line->text : "");
      asked.push_back(std::string(caption ? caption : "") + "|" + contents);
      zovra::gui::Window::Destroy(box, (zovra::com::int64)answer);
    });
  }

  /* The stored names by id, read through a fresh row. */
  std::vector<std::string> StoredNames() {
    std::vector<std::string> names;
    Instance * row = NewRow(peopleTable);
    for (bool on = zda::Row_First(row); on; on = zda::Row_Next(row)) names.push_back(Text(row, name));
    Drop(row);
    return names;
  }

  Instance * sqlite = nullptr;
  Instance * db = nullptr;
  static inline Instance * peopleTable = nullptr;
  Instance *id = nullptr, *name = nullptr, *age = nullptr;
  Instance *root = nullptr, *list = nullptr, *editor = nullptr, *nameBox = nullptr, *ageBox = nullptr;
  std::vector<std::string> asked;
  double now = 0;
};
