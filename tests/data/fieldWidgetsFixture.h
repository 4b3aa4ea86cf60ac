/* The data widgets on the Test driver over an SQLite database the test makes: the library loaded as
 * start-up loads it, a GUI application on the Test driver with one root window, and a table of
 * items (Id, Name, Count, Active, Kind, Tags) beside a table of kinds (Id, Name, Group), each with
 * an id class that names its table and name field. Message boxes are answered from the modal
 * loop's input, as a user would answer them, and recorded as "caption | text".
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/dataAccess.h"
#include "data/dataTypes.h"
#include "data/ui/fieldWidgets.h"
#include "gui/controls/dataBox.h"
#include "gui/controls/dropBox.h"
#include "gui/controls/listBox.h"
#include "gui/core/control.h"
#include "gui/core/guiApplication.h"
#include "gui/core/key.h"
#include "gui/dialogs/messageBox.h"
#include "tests/data/sqliteFixture.h"
#include "tests/gui/testInterface.h"

#ifdef MessageBox
#undef MessageBox
#endif

struct ItemId : zovra::com::RuntimeClass<ItemId> {
  static constexpr zovra::com::ClassDeclaration declaration{"ItemId", "zda::Id", zovra::com::unitClass};
};
struct KindId : zovra::com::RuntimeClass<KindId> {
  static constexpr zovra::com::ClassDeclaration declaration{"KindId", "zda::Id", zovra::com::unitClass};
};
struct KindIds : zovra::com::RuntimeClass<KindIds> {
  static constexpr zovra::com::ClassDeclaration declaration{"KindIds", "zda::IdList", zovra::com::normalClass};
};

class FieldWidgetsFixture : public SQLiteFixture {
 public:
  using Instance = zovra::com::Instance;
  using Window = zovra::gui::Window;

  void SetUp() override {
    SQLiteFixture::SetUp();
    ASSERT_TRUE((zovra::com::RegisterRuntimeClasses<ItemId, KindId, KindIds>(app)));
    ASSERT_TRUE(zovra::gui::testing::StartGuiOnTestDriver(app));
    items = kinds = nullptr;
    SetClassProperty(ItemId::_class, "table", &items);
    SetClassProperty(ItemId::_class, "nameField", &itemName);
    SetClassProperty(KindId::_class, "table", &kinds);
    SetClassProperty(KindId::_class, "nameField", &kindName);
    zda::IdList::type.Set(KindIds::_class, KindId::_class);
    OpenDatabase(zda::CreateOptions::create);
    root = Window::New();
    zovra::com::eInstance_IncRef(root);
    Window::size.Set(root, zovra::gui::Size{800, 600});
    Window::tabCycle.Set(root, true);
  }
  void TearDown() override {
    zovra::gui::testing::TestDriver().input.clear();
    if (root) {
      Window::Destroy(root, 0);
      zovra::com::eInstance_DecRef(root);
    }
    root = nullptr;
    items = kinds = nullptr;
    zovra::gui::testing::ResetTestDriver();
    SQLiteFixture::TearDown();
  }

  static void SetClassProperty(zovra::com::Class * cls, const char * name, void * address) {
    eClass_SetProperty(cls, name, (zovra::com::int64)(zovra::com::uintptr)address);
  }

  /* The database "widgets" with both tables and their fields. */
  void OpenDatabase(zda::CreateOptions create) {
    using namespace zda;
    db = DataSource_OpenDatabase(ds, "widgets", create);
    ASSERT_NE(db, nullptr);
    kinds = Database::OpenTable(db, "Kinds", 257);
    items = Database::OpenTable(db, "Items", 257);
    ASSERT_NE(kinds, nullptr);
    ASSERT_NE(items, nullptr);
    kindId = FieldOf(kinds, "Id", KindId::_class);
    kindName = FieldOf(kinds, "Name", ClassNamed("String"));
    kindGroup = FieldOf(kinds, "Group", KindId::_class);
    itemId = FieldOf(items, "Id", ItemId::_class);
    itemName = FieldOf(items, "Name", ClassNamed("String"));
    itemCount = FieldOf(items, "Count", ClassNamed("int"));
    itemActive = FieldOf(items, "Active", ClassNamed("bool"));
    itemKind = FieldOf(items, "Kind", KindId::_class);
    itemTags = FieldOf(items, "Tags", KindIds::_class);
  }
  Instance * FieldOf(Instance * table, const char * name, zovra::com::Class * type) {
    Instance * field = zda::Table::FindField(table, name);
    return field ? field : zda::Table::AddField(table, name, type, 0);
  }

  /* ---- Records ---- */

  /* Adds a kind; its id. */
  zovra::com::uint AddKind(const char * name, zovra::com::uint group = 0) {
    Instance * row = NewRow(kinds);
    EXPECT_TRUE(zda::Row_Add(row));
    SetText(row, kindName, name);
    if (group) SetUint(row, kindGroup, KindId::_class, group);
    const zovra::com::uint id = zda::Row::sysID.Get(row);
    Drop(row);
    return id;
  }
  /* Adds an item; its id. */
  zovra::com::uint AddItem(const char * name, int count = 0, zovra::com::uint kind = 0,
                           const std::vector<zovra::com::uint> & tags = {}) {
    Instance * row = NewRow(items);
    EXPECT_TRUE(zda::Row_Add(row));
    if (name) SetText(row, itemName, name);
    zovra::com::Class * intClass = ClassNamed("int");
    EXPECT_TRUE(zda::Row_SetData(row, itemCount, {intClass, &count}));
    if (kind) SetUint(row, itemKind, KindId::_class, kind);
    if (!tags.empty()) {
      Instance * list = zovra::com::eInstance_New(KindIds::_class);
      zovra::com::eInstance_IncRef(list);
      for (zovra::com::uint t : tags) zda::IdList_Add(list, t);
      EXPECT_TRUE(zda::Row_SetData(row, itemTags, {KindIds::_class, list}));
      zovra::com::eInstance_DecRef(list);
    }
    const zovra::com::uint id = zda::Row::sysID.Get(row);
    Drop(row);
    return id;
  }
  void SetText(Instance * row, Instance * field, const char * text) {
    EXPECT_TRUE(zda::Row_SetData(row, field, {ClassNamed("char *"), const_cast<char *>(text)}));
  }
  void SetUint(Instance * row, Instance * field, zovra::com::Class * type, zovra::com::uint value) {
    EXPECT_TRUE(zda::Row_SetData(row, field, {type, &value}));
  }
  static void Drop(Instance * row) {
    zda::Row::tbl.Set(row, nullptr);
    zovra::com::eInstance_DecRef(row);
  }

  /* What sqlite3 lists for `sql` on the database file as committed. The shell reads a copy: the
     program's open statements hold locks that a process outside Wine sees as a writer's. */
  std::string Sql(const std::string & sql) {
    static int copies;
    const std::string copy = "widgetsCopy" + std::to_string(++copies);
    if (!CopyFileW(Wide(Path("widgets.sqlite")).c_str(), Wide(Path(copy + ".sqlite")).c_str(), FALSE)) return "<no copy>";
    SetFileAttributesW(Wide(Path(copy + ".sqlite")).c_str(), FILE_ATTRIBUTE_NORMAL);
    return Shell(".mode list\n" + sql + "\n", copy.c_str());
  }

  /* ---- Windows and input ---- */

  void Key(zovra::gui::Key key, zovra::com::unichar ch = 0) {
    Window::KeyMessage(root, Window::OnKeyDown, key, ch);
    Window::KeyMessage(root, Window::OnKeyUp, key, ch);
  }

  /* Runs `action` with the message boxes it shows answered in turn by the keys of `answers`
     (the answer's button key); `asked` gets each box as "caption | text". A box beyond the answers
     is closed with cancel and recorded with "(unanswered)". */
  void Answering(const std::vector<zovra::gui::DialogResult> & answers, const std::function<void()> & action) {
    using zovra::gui::DialogResult;
    using zovra::gui::testing::QueueInput;
    for (size_t i = 0; i <= answers.size(); i++) {
      const bool extra = i == answers.size();
      const DialogResult answer = extra ? DialogResult::cancel : answers[i];
      QueueInput([this, answer, extra] {
        Instance * box = Window::GetModalBlocker(root);
        if (!box) return;
        asked.push_back(BoxText(box) + (extra ? " (unanswered)" : ""));
        zovra::gui::Key key = answer == DialogResult::yes  ? zovra::gui::KeyCode::y
                              : answer == DialogResult::no ? zovra::gui::KeyCode::n
                              : answer == DialogResult::ok ? zovra::gui::KeyCode::o
                                                           : zovra::gui::KeyCode::escape;
        zovra::com::eInstance_IncRef(box);
        Window::KeyMessage(box, Window::OnKeyDown, key, 0);
        if (!Window::State(box, zovra::gui::StateFlags::destroyed)) Window::KeyMessage(box, Window::OnKeyUp, key, 0);
        if (!Window::State(box, zovra::gui::StateFlags::destroyed)) {
          asked.back() += " (key not taken)";
          Window::Destroy(box, (zovra::com::int64)answer);
        }
        zovra::com::eInstance_DecRef(box);
      });
    }
    action();
    zovra::gui::testing::TestDriver().input.clear();
  }
  static std::string BoxText(Instance * box) {
    using zovra::gui::dialogs::MessageBox;
    using zovra::gui::dialogs::MsgLine;
    const char * caption = Window::Of(box)->caption;
    std::string contents;
    if (MessageBox::_class && eClass_IsDerived(box->_class, MessageBox::_class))
      for (auto * l = static_cast<MsgLine *>(MessageBox::Of(box)->lines.first); l; l = l->next)
        contents += std::string(contents.empty() ? "" : "\\n") + (l->text ? l->text : "");
    return std::string(caption ? caption : "") + " | " + contents;
  }

  /* Each row of a list box as "text#tag", in order. */
  static std::vector<std::string> Rows(Instance * listBox) {
    using zovra::gui::controls::DataRow;
    std::vector<std::string> rows;
    for (Instance * r = listBox ? zovra::gui::controls::ListBox::firstRow.Get(listBox) : nullptr; r;
         r = DataRow::GetNextRow(r)) {
      const char * s = DataRow::string.Get(r);
      rows.push_back(std::string(s ? s : "-") + "#" + std::to_string(DataRow::tag.Get(r)));
    }
    return rows;
  }
  /* A drop box's entries, without its "(none)" row. */
  static std::vector<std::string> Entries(Instance * dropBox) {
    using zovra::gui::controls::DataRow;
    std::vector<std::string> entries;
    Instance * list = zovra::gui::controls::DropBox::listBox.Get(dropBox);
    for (Instance * r = list ? zovra::gui::controls::ListBox::firstRow.Get(list) : nullptr; r;
         r = DataRow::GetNextRow(r)) {
      if (DataRow::Of(r)->noneRow) continue;
      const char * s = DataRow::string.Get(r);
      entries.push_back(std::string(s ? s : "-") + "#" + std::to_string(DataRow::tag.Get(r)));
    }
    return entries;
  }

  Instance * db = nullptr;
  Instance * root = nullptr;
  static inline Instance * items = nullptr;
  static inline Instance * kinds = nullptr;
  static inline Instance * itemName = nullptr;
  static inline Instance * kindName = nullptr;
  Instance *kindId = nullptr, *kindGroup = nullptr;
  Instance *itemId = nullptr, *itemCount = nullptr, *itemActive = nullptr, *itemKind = nullptr, *itemTags = nullptr;
  std::vector<std::string> asked;
};
