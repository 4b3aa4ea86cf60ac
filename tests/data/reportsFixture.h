/* Reports over an SQLite database the test makes, on the Test driver: groups (GroupsN: Id, Name,
 * Active, Members) and their items (ItemsN: Id, GroupId, Tags, Active, Kind; N counts the tables
 * a test made), a report of two
 * groupings over them (the groups, then the items linked by GroupId), band classes whose height
 * and keepTogether each test chooses, and a destination that records each page's bands (class,
 * level, top, last mark) before it destroys the page, as a printed report does.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/dataTypes.h"
#include "data/sqlite/sqliteDriver.h"
#include "data/ui/reports.h"
#include "gui/controls/progressBar.h"
#include "gui/core/guiApplication.h"
#include "tests/data/zdbFixture.h"
#include "tests/gui/testDisplay.h"
#include "tests/gui/testInterface.h"

namespace reports_fixture {

using zovra::com::Instance;
using zovra::gui::Window;

/* The bands: their kinds, short names (as recorded) and, per test, height and keepTogether. */
enum BandKind { reportHeader, reportFooter, pageHeader, pageFooter, groupHeader, groupContinuation, groupFooter,
                itemContinuation, rowBand, bandKinds };
inline constexpr const char * bandShort[bandKinds] = {"RH", "RF", "PH", "PF", "GH", "GC", "GF", "IC", "R"};
inline constexpr const char * bandClassName[bandKinds] = {
    "ReportsTestRH", "ReportsTestRF", "ReportsTestPH", "ReportsTestPF", "ReportsTestGH",
    "ReportsTestGC", "ReportsTestGF", "ReportsTestIC", "ReportsTestR"};
struct BandLook {
  int height;
  bool keepTogether;
};
inline BandLook bandLook[bandKinds];

template <int kind>
struct Band : zovra::com::RuntimeClass<Band<kind>> {
  static constexpr zovra::com::ClassDeclaration declaration{bandClassName[kind], "zda::Detail",
                                                            zovra::com::normalClass};
  static bool Construct(Instance * self) {
    Window::size.Set(self, {100, bandLook[kind].height});
    zda::Detail::Of(self)->keepTogether = bandLook[kind].keepTogether;
    return true;
  }
};

/* What the destination saw: each page as "PH(0)@0 R(1)@50* ...", in child order (the order the
   bands were created in: the page footer is created when its page ends); the progress
   bar's value at each page end. */
inline std::vector<std::string> pages;
inline std::vector<zovra::com::uint32> progressAtPageEnd;
inline bool progressShownAtPageStart;

inline std::string BandText(Instance * band) {
  std::string name = band->_class->name ? band->_class->name : "?";
  for (int k = 0; k < bandKinds; k++)
    if (name == bandClassName[k]) name = bandShort[k];
  auto * d = zda::Detail::Of(band);
  return name + "(" + std::to_string(d->level) + ")@" + std::to_string(Window::position.Get(band).y) +
         (d->isLast ? "*" : "");
}

struct Recorder : zovra::com::RuntimeClass<Recorder> {
  static constexpr zovra::com::ClassDeclaration declaration{"ReportsTestRecorder", "zda::ReportDestination",
                                                            zovra::com::normalClass};
  static void AddPage(Instance * self, Instance * page) {
    Instance * progress = zda::ReportProgressWindow();
    progressShownAtPageStart = progress && Window::created.Get(progress);
    Window::master.Set(page, self);
    Window::parent.Set(page, self);
    Window::Create(page);
  }
  static void EndPage(Instance *, Instance * page) {
    std::string text;
    Instance * inside = zda::Page::Of(page)->inside;
    for (Instance * c = inside ? Window::firstChild.Get(inside) : nullptr; c; c = Window::Of(c)->next)
      text += (text.empty() ? "" : " ") + BandText(c);
    pages.push_back(text);
    progressAtPageEnd.push_back(zda::ReportProgressCounter());
    Window::DestroyTree(page, 0);
  }
  static void Describe(zovra::com::ClassBuilder<Recorder> & c) {
    c.Override(zda::ReportDestination::AddPage, AddPage);
    c.Override(zda::ReportDestination::EndPage, EndPage);
  }
};

/* One item record. */
struct ItemRecord {
  zovra::com::uint groupId;
  std::vector<zovra::com::uint> tags;
  bool active;
  zovra::com::uint kind;
};

class ReportFixture : public ZDBFixture {
 public:
  void SetUp() override {
    ZDBFixture::SetUp();
    ASSERT_TRUE(zda::RegisterSQLiteModule(zda));
    ASSERT_TRUE((zovra::com::RegisterRuntimeClasses<Band<0>, Band<1>, Band<2>, Band<3>, Band<4>, Band<5>, Band<6>,
                                                    Band<7>, Band<8>, Recorder>(app)));
    ASSERT_TRUE(zovra::gui::testing::StartGuiOnTestDriver(app));
    Reset();
    sqlite = NewDataSource("SQLite", scratch.c_str());
    db = zda::DataSource_OpenDatabase(sqlite, "reports", zda::CreateOptions::create);
    ASSERT_NE(db, nullptr);
  }
  void TearDown() override {
    Reset();
    if (sqlite) zovra::com::eInstance_DecRef(sqlite);
    sqlite = nullptr;
    zda::DestroySQLiteInstances();
    zovra::gui::testing::ResetTestDriver();
    ZDBFixture::TearDown();
  }

  /* Lets the report, the rows and the destination go and forgets what was recorded, for the next
     case of a table (which makes tables of its own). */
  void Reset() {
    if (report) zovra::com::eInstance_DecRef(report);
    report = nullptr;
    for (Instance * row : rows) Drop(row);
    rows.clear();
    if (destination) {
      Window::DestroyTree(destination, 0);
      zovra::com::eInstance_DecRef(destination);
    }
    destination = nullptr;
    for (BandLook & look : bandLook) look = {0, false};
    pages.clear();
    progressAtPageEnd.clear();
    progressShownAtPageStart = false;
  }

  Instance * FieldOf(Instance * table, const char * name, zovra::com::Class * type) {
    Instance * f = zda::Table::FindField(table, name);
    return f ? f : zda::Table::AddField(table, name, type, 0);
  }
  bool SetUint(Instance * row, Instance * field, zovra::com::uint value) {
    return zda::Row_SetData(row, field, {ClassNamed("uint"), &value});
  }
  bool SetBool(Instance * row, Instance * field, bool value) {
    int on = value ? 1 : 0;
    return zda::Row_SetData(row, field, {ClassNamed("bool"), &on});
  }
  bool SetIdList(Instance * row, Instance * field, const std::vector<zovra::com::uint> & ids) {
    Instance * list = zda::IdList::New();
    zovra::com::eInstance_IncRef(list);
    for (zovra::com::uint id : ids) zda::IdList_Add(list, id);
    const bool ok = zda::Row_SetData(row, field, {zda::IdList::_class, list});
    zovra::com::eInstance_DecRef(list);
    return ok;
  }

  /* The groups 1..members.size(), group g listing the item ids members[g - 1], and the items
     1..items.size(). */
  void MakeTables(const std::vector<std::vector<zovra::com::uint>> & members, const std::vector<ItemRecord> & items) {
    const std::string suffix = std::to_string(++tablesMade);
    groups = OpenTable(db, ("Groups" + suffix).c_str());
    itemsTable = OpenTable(db, ("Items" + suffix).c_str());
    ASSERT_NE(groups, nullptr);
    ASSERT_NE(itemsTable, nullptr);
    groupId = FieldOf(groups, "Id", ClassNamed("uint"));
    groupName = FieldOf(groups, "Name", ClassNamed("String"));
    groupActive = FieldOf(groups, "Active", ClassNamed("bool"));
    groupMembers = FieldOf(groups, "Members", zda::IdList::_class);
    itemId = FieldOf(itemsTable, "Id", ClassNamed("uint"));
    itemGroup = FieldOf(itemsTable, "GroupId", zda::Id::_class);
    itemTags = FieldOf(itemsTable, "Tags", zda::IdList::_class);
    itemActive = FieldOf(itemsTable, "Active", ClassNamed("bool"));
    itemKind = FieldOf(itemsTable, "Kind", zda::Id::_class);
    Instance * row = NewRow(groups);
    for (zovra::com::uint g = 1; g <= members.size(); g++) {
      ASSERT_TRUE(zda::Row_Add(row));
      ASSERT_TRUE(SetUint(row, groupId, g));
      ASSERT_TRUE(SetText(row, groupName, ("group " + std::to_string(g)).c_str()));
      ASSERT_TRUE(SetBool(row, groupActive, true));
      ASSERT_TRUE(SetIdList(row, groupMembers, members[g - 1]));
    }
    Drop(row);
    row = NewRow(itemsTable);
    zovra::com::uint number = 0;
    for (const ItemRecord & item : items) {
      ASSERT_TRUE(zda::Row_Add(row));
      ASSERT_TRUE(SetUint(row, itemId, ++number));
      ASSERT_TRUE(zda::Row_SetData(row, itemGroup, {zda::Id::_class, const_cast<zovra::com::uint *>(&item.groupId)}));
      ASSERT_TRUE(SetIdList(row, itemTags, item.tags));
      ASSERT_TRUE(SetBool(row, itemActive, item.active));
      ASSERT_TRUE(zda::Row_SetData(row, itemKind, {zda::Id::_class, const_cast<zovra::com::uint *>(&item.kind)}));
    }
    Drop(row);
  }
  /* Groups 1..counts.size() with counts[g - 1] items each, every item active. */
  void MakeGroups(const std::vector<int> & counts) {
    std::vector<ItemRecord> items;
    for (size_t g = 0; g < counts.size(); g++)
      for (int i = 0; i < counts[g]; i++) items.push_back({(zovra::com::uint)g + 1, {}, true, 0});
    MakeTables(std::vector<std::vector<zovra::com::uint>>(counts.size()), items);
  }

  /* A new grouping over `table` with a row of its own (the fixture keeps a hold on the row and
     lets it go after the report). */
  Instance * NewGrouping(Instance * table) {
    Instance * g = zda::Grouping::New();
    zovra::com::eInstance_IncRef(g);
    Instance * row = NewRow(table);
    rows.push_back(row);
    zovra::com::eInstance_IncRef(row);
    zda::Grouping::Of(g)->row = row;
    return g;
  }
  zovra::com::uint ItemIdOf(Instance * grouping) {
    zovra::com::uint id = 0;
    zda::TypedObject out{ClassNamed("uint"), &id};
    zda::Row_GetData(zda::Grouping::Of(grouping)->row, itemId, &out);
    return id;
  }

  /* The report of two groupings (groups by Id, their items by GroupId) with the row band. */
  void MakeReport() {
    report = zda::Report::New();
    zovra::com::eInstance_IncRef(report);
    outer = NewGrouping(groups);
    zda::Grouping::Of(outer)->field = groupId;
    inner = NewGrouping(itemsTable);
    zda::Grouping::Of(inner)->fieldLink = itemGroup;
    zda::Report_AddGrouping(report, outer);
    zda::Report_AddGrouping(report, inner);
    zovra::com::eInstance_DecRef(outer);
    zovra::com::eInstance_DecRef(inner);
    zda::Report::Of(report)->rowDetail = Band<rowBand>::_class;
  }
  /* The destination: a root window on the Test display, created. */
  void MakeDestination() {
    destination = Recorder::New();
    zovra::com::eInstance_IncRef(destination);
    Window::displayDriver.Set(destination, zovra::gui::testing::testDisplayName);
    Window::size.Set(destination, {900, 1200});
    ASSERT_TRUE(Window::Create(destination));
  }
  void Render() {
    Instance * renderer = zda::ReportRenderNormal::New();
    zovra::com::eInstance_IncRef(renderer);
    zda::ReportRender::Render(renderer, destination, report);
    zovra::com::eInstance_DecRef(renderer);
  }

  Instance * sqlite = nullptr;
  Instance * db = nullptr;
  Instance *groups = nullptr, *itemsTable = nullptr;
  Instance *groupId = nullptr, *groupName = nullptr, *groupActive = nullptr, *groupMembers = nullptr;
  Instance *itemId = nullptr, *itemGroup = nullptr, *itemTags = nullptr, *itemActive = nullptr, *itemKind = nullptr;
  Instance * report = nullptr;
  Instance *outer = nullptr, *inner = nullptr;
  Instance * destination = nullptr;
  std::vector<Instance *> rows;
  int tablesMade = 0;
};

}  // namespace reports_fixture
