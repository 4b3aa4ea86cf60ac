/* The report model and its rendering: page sizes, the title and nil, the record walk of a
 * grouping over an SQLite database, the bands the normal renderer places on each page and the
 * progress it shows. Band heights are chosen so that the pages' breaks fall where the case needs:
 * a page is 1100 pixels high, 950 inside its margins.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/common/fuzz.h"
#include "tests/data/reportsFixture.h"

namespace reports_test {

using namespace reports_fixture;
using zovra::com::Instance;
using zovra::com::uint;
using zovra::gui::Window;
using zovra::gui::controls::ProgressBar;

/* ---- The model ---- */

struct PageSizeCase {
  zda::PageFormat format;
  zda::Orientation orientation;
  // The expected page size in pixels once format and orientation are both set; for the custom rows
  // it is the size the test writes by hand, which must survive an orientation change.
  int width, height;
};

class ReportModelTest : public ReportFixture {};

TEST_F(ReportModelTest, FormatAndOrientationGiveThePageSizeAndCustomKeepsTheUsersSize) {
  using zda::Orientation;
  using zda::PageFormat;
  // Landscape swaps portrait's two sides, so letter 850 by 1100 becomes 1100 by 850. Legal and
  // ledger follow the same rule. The custom rows give 123 by 456 in both orientations because that
  // size is set directly and must not be swapped.
  const PageSizeCase cases[] = {
      {PageFormat::letter, Orientation::portrait, 850, 1100},  {PageFormat::letter, Orientation::landscape, 1100, 850},
      {PageFormat::legal, Orientation::portrait, 850, 1400},   {PageFormat::legal, Orientation::landscape, 1400, 850},
      {PageFormat::ledger, Orientation::portrait, 1100, 1700}, {PageFormat::ledger, Orientation::landscape, 1700, 1100},
      {PageFormat::custom, Orientation::portrait, 123, 456},   {PageFormat::custom, Orientation::landscape, 123, 456},
  };
  // The reference taken next keeps the report alive across every Set below; it is released by the
  // DecRef at the end of the test.
  Instance * r = zda::Report::New();
  zovra::com::eInstance_IncRef(r);
  // A new report starts as letter portrait, 850 by 1100, before any property is set.
  EXPECT_EQ(zda::Report::Of(r)->pageSize.w, 850);
  EXPECT_EQ(zda::Report::Of(r)->pageSize.h, 1100);
  EXPECT_EQ(zda::Report::pageFormat.Get(r), PageFormat::letter);
  for (const PageSizeCase & c : cases) {
    // Packs format and orientation into one number, format times ten plus orientation, so a
    // failure shows which case it came from.
    SCOPED_TRACE((int)c.format * 10 + (int)c.orientation);
    if (c.format == PageFormat::custom) {
      /* The user's size stays whatever the orientation. */
      zda::Report::orientation.Set(r, Orientation::portrait);
      zda::Report::pageFormat.Set(r, PageFormat::custom);
      zda::Report::Of(r)->pageSize = {123, 456};
      zda::Report::orientation.Set(r, c.orientation);
      EXPECT_EQ(zda::Report::Of(r)->pageSize.w, c.width);
      EXPECT_EQ(zda::Report::Of(r)->pageSize.h, c.height);
      continue;
    }
    /* Both orders of setting the two properties. */
    for (int order = 0; order < 2; order++) {
      // Going back to letter portrait before each pass makes the result depend only on this pass's
      // two sets, not on the previous case.
      zda::Report::pageFormat.Set(r, PageFormat::letter);
      zda::Report::orientation.Set(r, Orientation::portrait);
      // Order 0 sets the format first and order 1 sets the orientation first. Both must give the
      // same size, so neither setter may rely on being called second.
      if (order == 0) {
        zda::Report::pageFormat.Set(r, c.format);
        zda::Report::orientation.Set(r, c.orientation);
      } else {
        zda::Report::orientation.Set(r, c.orientation);
        zda::Report::pageFormat.Set(r, c.format);
      }
      EXPECT_EQ(zda::Report::Of(r)->pageSize.w, c.width);
      EXPECT_EQ(zda::Report::Of(r)->pageSize.h, c.height);
    }
  }
  zovra::com::eInstance_DecRef(r);
}

TEST_F(ReportModelTest, TitleIsAnOwnCopyAndNilFollowsTheFirstGroupingsRow) {
  // One group size leaves the groups table a single record. The two Row_Next calls below rely on
  // this: the first steps onto it and the second runs past it.
  MakeGroups({1});
  report = zda::Report::New();
  zovra::com::eInstance_IncRef(report);
  // The title is set from a writable array that is then changed. It must still read "Monthly
  // scans", so Set keeps its own copy rather than the caller's pointer.
  char text[] = "Monthly scans";
  zda::Report::title.Set(report, text);
  text[0] = 'X';
  EXPECT_STREQ(zda::Report::Of(report)->title, "Monthly scans");
  // Setting a null title leaves the title null instead of holding an empty copy.
  zda::Report::title.Set(report, nullptr);
  EXPECT_EQ(zda::Report::Of(report)->title, nullptr);

  EXPECT_TRUE(zda::Report::nil.Get(report)) << "no grouping";
  Instance * g = NewGrouping(groups);
  // The test drops its own reference right after adding and goes on using g, relying on the report
  // holding one.
  zda::Report_AddGrouping(report, g);
  zovra::com::eInstance_DecRef(g);
  EXPECT_TRUE(zda::Report::nil.Get(report)) << "a row on no record";
  // From here nil follows the first grouping's row: false while it is on the record, true again
  // once Row_Next runs past the last one.
  ASSERT_TRUE(zda::Row_Next(zda::Grouping::Of(g)->row));
  EXPECT_FALSE(zda::Report::nil.Get(report));
  EXPECT_FALSE(zda::Row_Next(zda::Grouping::Of(g)->row));
  EXPECT_TRUE(zda::Report::nil.Get(report)) << "past the last record";
}

/* ---- Grouping::Advance ---- */

/* Items (GroupId, Tags, Active, Kind) and groups' members for the walks below. */
const std::vector<ItemRecord> walkItems = {
    {1, {2}, true, 7}, {1, {1, 2}, false, 8}, {1, {}, true, 7}, {2, {2}, true, 8}, {2, {1}, true, 7},
};
// Each group's member list of item ids: group 1 lists items 5 and 2, group 2 lists item 1, and
// group 3 lists none.
const std::vector<std::vector<uint>> walkMembers = {{5, 2}, {1}, {}};

struct WalkCase {
  const char * name;
  /* Sets the grouping up; `enclosing` is a grouping over the groups. */
  std::function<void(ReportFixture &, zda::Grouping::Data &, Instance * enclosing)> setUp;
  // A link of 0 leaves the enclosing grouping unmoved and is passed to Advance as is.
  std::vector<uint> links; /* the enclosing group ids walked, in order */
  // Groups are separated by spaces and ids by commas; a group that accepts nothing ends in a bare
  // colon, as in "3:".
  const char * walked;     /* per link "link:ids", the ids of the items accepted */
};

class GroupingAdvanceTest : public ReportFixture {};

TEST_F(GroupingAdvanceTest, WalksTheRecordsTheLinksFiltersAndActiveFlagAccept) {
  MakeTables(walkMembers, walkItems);
  // With the items above, fieldLink splits items 1–3 (group 1) from 4–5 (group 2), and group 3
  // gets nothing. activeOnly drops item 2, the one inactive record. A list link of 1 matches the
  // tags of items 2 and 5, and a link of 2 matches items 1, 2 and 4. Kind 7 keeps items 1, 3 and
  // 5.
  const WalkCase cases[] = {
      {"no link walks every record", [](ReportFixture &, zda::Grouping::Data &, Instance *) {}, {0}, "0:1,2,3,4,5"},
      {"fieldLink walks each group's records",
       [](ReportFixture & f, zda::Grouping::Data & g, Instance *) { g.fieldLink = f.itemGroup; }, {1, 2, 3},
       "1:1,2,3 2:4,5 3:"},
      {"activeOnly leaves out the records not active",
       [](ReportFixture & f, zda::Grouping::Data & g, Instance *) {
         g.fieldLink = f.itemGroup;
         g.activeOnly = true;
       },
       {1, 2}, "1:1,3 2:4,5"},
      {"listFieldLink accepts the records whose list holds the link",
       [](ReportFixture & f, zda::Grouping::Data & g, Instance *) { g.listFieldLink = f.itemTags; }, {1, 2, 3},
       "1:2,5 2:1,2,4 3:"},
      {"reverseLink accepts the records the enclosing record lists",
       [](ReportFixture & f, zda::Grouping::Data & g, Instance * enclosing) {
         // The item's Id is matched against the enclosing group's member list. Group 1's list {5,
         // 2} yields 2 then 5, because the walk follows table order, not list order.
         g.fieldLink = f.itemId;
         g.reverseLink = enclosing;
         g.reverseListFieldLink = f.groupMembers;
       },
       {1, 2, 3}, "1:2,5 2:1 3:"},
      {"an id filter keeps its kind",
       [](ReportFixture & f, zda::Grouping::Data & g, Instance *) {
         g.filtered = true;
         void * filter = zda::IdFilter::New();
         zda::IdFilter::Of(filter)->id = 7;
         zda::IdFilter::Of(filter)->field = f.itemKind;
         zovra::com::Container::Add(g.filters, (zovra::com::ElementSlot)(zovra::com::uintptr)filter);
       },
       {0}, "0:1,3,5"},
      {"a filter without a field ends the filter tests",
       [](ReportFixture & f, zda::Grouping::Data & g, Instance *) {
         // The filter with no field comes first. All five records pass, so that filter stops the
         // checks before the kind filter after it can reject any.
         g.filtered = true;
         void * open = zda::IdFilter::New();
         zda::IdFilter::Of(open)->id = 99;
         void * kind = zda::IdFilter::New();
         zda::IdFilter::Of(kind)->id = 7;
         zda::IdFilter::Of(kind)->field = f.itemKind;
         zovra::com::Container::Add(g.filters, (zovra::com::ElementSlot)(zovra::com::uintptr)open);
         zovra::com::Container::Add(g.filters, (zovra::com::ElementSlot)(zovra::com::uintptr)kind);
       },
       {0}, "0:1,2,3,4,5"},
      {"filters unused while not filtered",
       [](ReportFixture & f, zda::Grouping::Data & g, Instance *) {
         // filtered stays false here. The kind-7 filter is in the container, yet all five records
         // come back.
         void * kind = zda::IdFilter::New();
         zda::IdFilter::Of(kind)->id = 7;
         zda::IdFilter::Of(kind)->field = f.itemKind;
         zovra::com::Container::Add(g.filters, (zovra::com::ElementSlot)(zovra::com::uintptr)kind);
       },
       {0}, "0:1,2,3,4,5"},
  };
  for (const WalkCase & c : cases) {
    SCOPED_TRACE(c.name);
    // The enclosing grouping walks the groups and reads groupId from its field, so its groupId can
    // be compared with each link after the inner walk.
    Instance * enclosing = NewGrouping(groups);
    zda::Grouping::Of(enclosing)->field = groupId;
    Instance * g = NewGrouping(itemsTable);
    c.setUp(*this, *zda::Grouping::Of(g), enclosing);
    std::string walked;
    for (uint link : c.links) {
      // Before walking a nonzero link, the enclosing grouping steps to its next group, which is
      // the record the reverseLink case reads. The links 1, 2 and 3 therefore have to match the
      // groups' table order.
      if (link) {
        ASSERT_TRUE(zda::Grouping::Advance(enclosing, 0, nullptr));
      }
      walked += (walked.empty() ? "" : " ") + std::to_string(link) + ":";
      std::string ids;
      // The guard of 20 stops a walk that never ends, so the mismatch shows in the compared string
      // instead of hanging; five items end every correct walk well before 20.
      for (int guard = 0; guard < 20 && zda::Grouping::Advance(g, link, nullptr); guard++)
        ids += (ids.empty() ? "" : ",") + std::to_string(ItemIdOf(g));
      walked += ids;
      if (link) {
        EXPECT_EQ(zda::Grouping::Of(enclosing)->groupId, link);
      }
    }
    EXPECT_EQ(walked, c.walked);
    zovra::com::eInstance_DecRef(g);
    zovra::com::eInstance_DecRef(enclosing);
  }
}

TEST_F(GroupingAdvanceTest, FieldLinksFirstMismatchEndsTheGroupAndTheNextGroupSearchesAgain) {
  MakeTables(walkMembers, walkItems);
  Instance * g = NewGrouping(itemsTable);
  auto * d = zda::Grouping::Of(g);
  // Records are linked by their group, while groupId is read from the kind field; the check on
  // groupId below shows which field it comes from.
  d->fieldLink = itemGroup;
  d->field = itemKind;
  /* On the first record already: the walk goes on from there instead of searching. */
  ASSERT_TRUE(zda::Row_Next(d->row));
  // The row already sits on record 1, so the walk goes on from there. It yields 2 and 3, then
  // stops at item 4, which belongs to group 2.
  std::vector<uint> ids;
  while (zda::Grouping::Advance(g, 1, nullptr)) ids.push_back(ItemIdOf(g));
  EXPECT_EQ(ids, (std::vector<uint>{2, 3}));
  EXPECT_TRUE(zda::Row::nil.Get(d->row)) << "the mismatch puts the row past the end";
  // A new link searches again instead of going on from the mismatch, and lands on item 4, the
  // first record of group 2.
  ASSERT_TRUE(zda::Grouping::Advance(g, 2, nullptr));
  EXPECT_EQ(ItemIdOf(g), 4u);
  EXPECT_EQ(d->groupId, 8u) << "groupId is read from field";
  /* A band that went to the next page: the grouping stays once, and the flag is cleared. */
  bool dontAdvance = true;
  // With the flag set, Advance stays on item 4, still returns true and clears the flag, so the
  // next call moves on to item 5.
  EXPECT_TRUE(zda::Grouping::Advance(g, 2, &dontAdvance));
  EXPECT_FALSE(dontAdvance);
  EXPECT_EQ(ItemIdOf(g), 4u);
  EXPECT_TRUE(zda::Grouping::Advance(g, 2, &dontAdvance));
  EXPECT_EQ(ItemIdOf(g), 5u);
  EXPECT_FALSE(zda::Grouping::Advance(g, 2, nullptr));
  // Once the walk has ended, asking to stay returns false because there is no record to stay on.
  dontAdvance = true;
  EXPECT_FALSE(zda::Grouping::Advance(g, 2, &dontAdvance)) << "staying on no record";
  zovra::com::eInstance_DecRef(g);
}

/* Random items and walks: Advance accepts exactly the records the same tests made over the
   generated records accept, in table order, whatever the lists, flags and kinds hold. */
TEST_F(GroupingAdvanceTest, FuzzedRecordsWalkAsTheirTestsSay) {
  std::vector<ItemRecord> items;
  // A fixed seed gives the same 40 items on every run. Each item gets a group below 4, is active
  // unless OneIn(3) hits, gets a kind below 3 and up to three tags from 1 to 4.
  fuzz::Rng setup(0x5EED);
  for (int i = 0; i < 40; i++) {
    ItemRecord item{(uint)setup.Below(4), {}, setup.OneIn(3) == false, (uint)setup.Below(3)};
    for (uint t = 0, n = (uint)setup.Below(4); t < n; t++) item.tags.push_back((uint)setup.Below(4) + 1);
    items.push_back(item);
  }
  // The four groups have no members; no walk here uses a reverse link, so only the items matter.
  MakeTables({{}, {}, {}, {}}, items);
  fuzz::Run(200, [&](fuzz::Rng & rng, uint64_t) {
    Instance * g = NewGrouping(itemsTable);
    auto * d = zda::Grouping::Of(g);
    // Without the list link there is no link field, so every record is checked against the flags
    // and filter alone, whatever the link value.
    const bool byList = rng.OneIn(2);
    if (byList) d->listFieldLink = itemTags;
    d->activeOnly = rng.OneIn(2);
    // The kind is drawn below 4 while items only have kinds 0 to 2. A filtered kind of 3 therefore
    // expects an empty walk, which tests a walk that accepts nothing.
    const uint kind = (uint)rng.Below(4);
    if (rng.OneIn(2)) {
      d->filtered = true;
      void * filter = zda::IdFilter::New();
      zda::IdFilter::Of(filter)->id = kind;
      zda::IdFilter::Of(filter)->field = itemKind;
      zovra::com::Container::Add(d->filters, (zovra::com::ElementSlot)(zovra::com::uintptr)filter);
    }
    const uint link = (uint)rng.Below(4) + 1;
    std::vector<uint> expected, walked;
    // The expected ids use position plus one, which assumes the items get ids 1 to 40 in the order
    // they were added.
    for (size_t i = 0; i < items.size(); i++) {
      const ItemRecord & item = items[i];
      bool listed = false;
      for (uint t : item.tags) listed |= t == link;
      if (byList && !listed) continue;
      if (d->activeOnly && !item.active) continue;
      if (d->filtered && item.kind != kind) continue;
      expected.push_back((uint)i + 1);
    }
    // The guard allows one call more than the 40 items, so a walk that overruns shows up as an
    // extra id instead of looping.
    for (size_t guard = 0; guard <= items.size() && zda::Grouping::Advance(g, link, nullptr); guard++)
      walked.push_back(ItemIdOf(g));
    EXPECT_EQ(walked, expected);
    zovra::com::eInstance_DecRef(g);
  });
}

/* ---- Rendering ---- */

struct RenderCase {
  const char * name;
  // One entry per group, passed to MakeGroups.
  std::vector<int> groupSizes;
  std::vector<std::pair<BandKind, BandLook>> bands; /* the bands the report uses, with their looks */
  // False makes Use clear the report's rowDetail, leaving the report without a row band.
  bool rowDetail;
  // One string per page, listing its bands in order; after "@" comes the band's vertical position
  // on the page.
  std::vector<std::string> pages;
};

class ReportRenderTest : public ReportFixture {
 protected:
  // Each listed band gets its look recorded in bandLook and its class, found by name, put in the
  // matching slot on the report, the outer grouping or the inner grouping.
  void Use(const RenderCase & c) {
    auto * r = zda::Report::Of(report);
    auto * o = zda::Grouping::Of(outer);
    auto * i = zda::Grouping::Of(inner);
    if (!c.rowDetail) r->rowDetail = nullptr;
    for (const auto & [kind, look] : c.bands) {
      bandLook[kind] = look;
      zovra::com::Class * cls = eSystem_FindClass(app, bandClassName[kind]);
      switch (kind) {
        case reportHeader: r->reportHeader = cls; break;
        case reportFooter: r->reportFooter = cls; break;
        case pageHeader: r->pageHeader = cls; break;
        case pageFooter: r->pageFooter = cls; break;
        case groupHeader: o->header = cls; break;
        case groupContinuation: o->continuation = cls; break;
        case groupFooter: o->footer = cls; break;
        case itemContinuation: i->continuation = cls; break;
        // Kinds without a slot here, such as rowBand, only get their look recorded.
        default: break;
      }
    }
  }
};

/* Page header and footer 50 (the footer's 50 reserved at the bottom), rows 200 that keep
   together, group headers 100 that keep together. */
const std::pair<BandKind, BandLook> pageBands[] = {{pageHeader, {50, false}}, {pageFooter, {50, false}}};
// The page header and footer come first, then the case's own bands, so every case below has both.
std::vector<std::pair<BandKind, BandLook>> With(std::vector<std::pair<BandKind, BandLook>> more) {
  std::vector<std::pair<BandKind, BandLook>> all(std::begin(pageBands), std::end(pageBands));
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

TEST_F(ReportRenderTest, BandsAndPageBreaksFallWhereTheyFit) {
  // Trace of the first case: the page header takes 0 to 50 and the footer sits at 900, which is
  // 950 minus 50. The group header takes 50 to 150, and rows of 200 sit at 150, 350 and 550. A
  // fourth row would end at 950, past the footer at 900. It starts page two after the header, the
  // 30-high group continuation at 50 and the 20-high item continuation at 80, so at 100.
  const RenderCase cases[] = {
      {"a row that does not fit above the footer's reserve starts the next page after the continuations",
       {5, 1},
       With({{groupHeader, {100, true}},
             {groupContinuation, {30, false}},
             {itemContinuation, {20, false}},
             {groupFooter, {40, true}},
             {rowBand, {200, true}}}),
       true,
       {"PH(0)@0 GH(0)@50 R(1)@150 R(1)@350 R(1)@550* PF(0)@900",
        "PH(0)@0 GC(0)@50 IC(1)@80 R(1)@100 R(1)@300* GF(0)@500 GH(0)@540 R(1)@640* GF(0)@840 PF(0)@900"}},
      {"a group header that does not fit moves to the next page",
       {3, 1},
       With({{groupHeader, {100, true}}, {groupFooter, {40, true}}, {rowBand, {200, true}}}),
       true,
       {"PH(0)@0 GH(0)@50 R(1)@150 R(1)@350 R(1)@550* GF(0)@750 PF(0)@900",
        "PH(0)@0 GH(0)@50 R(1)@150* GF(0)@350 PF(0)@900"}},
      {"a group header left last on a page moves with the group's first row",
       {2, 2},
       With({{groupHeader, {100, true}}, {groupFooter, {100, true}}, {rowBand, {200, true}}}),
       true,
       {"PH(0)@0 GH(0)@50 R(1)@150 R(1)@350* GF(0)@550 PF(0)@900",
        "PH(0)@0 GH(0)@50 R(1)@150 R(1)@350* GF(0)@550 PF(0)@900"}},
      {"a group footer that does not fit goes to the next page, the last row mark staying on its page",
       {4},
       With({{groupContinuation, {30, false}}, {groupFooter, {100, true}}, {rowBand, {200, true}}}),
       true,
       {"PH(0)@0 R(1)@50 R(1)@250 R(1)@450 R(1)@650* PF(0)@900", "PH(0)@0 GC(0)@50 GF(0)@80 PF(0)@900"}},
      {"a row taller than a page is placed once per page instead of making pages for ever",
       {2},
       With({{rowBand, {1000, true}}}),
       true,
       {"PH(0)@0 R(1)@50* PF(0)@900", "PH(0)@0 R(1)@50* PF(0)@900"}},
      {"a group header taller than a page opens its page and its rows follow",
       {1},
       With({{groupHeader, {1000, true}}, {rowBand, {200, true}}}),
       true,
       {"PH(0)@0 GH(0)@50 R(1)@1050* PF(0)@900"}},
      {"rows without keepTogether run past the bottom",
       {5},
       With({{rowBand, {200, false}}}),
       true,
       {"PH(0)@0 R(1)@50 R(1)@250 R(1)@450 R(1)@650 R(1)@850* PF(0)@900"}},
      {"a report without a row band is one page of its headers and footers",
       {2},
       With({{reportHeader, {60, false}}, {reportFooter, {40, false}}, {groupHeader, {100, true}}}),
       false,
       {"RH(0)@0 PH(0)@60 PF(0)@900* RF(0)@950"}},
      {"the report header opens the first page only, the report footer closes the last",
       {4},
       With({{reportHeader, {60, false}}, {reportFooter, {40, false}}, {rowBand, {200, true}}}),
       true,
       {"RH(0)@0 PH(0)@60 R(1)@110 R(1)@310 R(1)@510* PF(0)@900", "PH(0)@0 R(1)@50* PF(0)@900 RF(0)@950"}},
  };
  // In the case where the header moves with the first row, the rows end at 550 and the footer
  // takes 550 to 650. A header at 650 would push its first row to 950, past 900, so the header
  // moves. Where the footer does not fit, four rows end at 850 and a footer of 100 would end at
  // 950, so it moves.
  for (const RenderCase & c : cases) {
    SCOPED_TRACE(c.name);
    MakeGroups(c.groupSizes);
    MakeReport();
    Use(c);
    MakeDestination();
    Render();
    EXPECT_EQ(pages, c.pages);
    // Reset clears the fixture before the next case, which builds its own groups, report and
    // destination.
    Reset();
  }
}

TEST_F(ReportRenderTest, OneGroupingsFooterEndsTheReportFittingOrNot) {
  // Without page header or footer, rows of 200 sit at 0, 200, 400 and 600. The 300-high footer
  // would end at 1100, past 950, yet it stays at 800 on the same page because it ends the report.
  MakeGroups({4});
  report = zda::Report::New();
  zovra::com::eInstance_IncRef(report);
  outer = NewGrouping(itemsTable);
  zda::Report_AddGrouping(report, outer);
  zovra::com::eInstance_DecRef(outer);
  zda::Report::Of(report)->rowDetail = Band<rowBand>::_class;
  bandLook[rowBand] = {200, true};
  bandLook[groupFooter] = {300, true};
  zda::Grouping::Of(outer)->footer = Band<groupFooter>::_class;
  MakeDestination();
  Render();
  EXPECT_EQ(pages, (std::vector<std::string>{"R(0)@0 R(0)@200 R(0)@400 R(0)@600* GF(0)@800"}));
}

TEST_F(ReportRenderTest, ProgressWindowShowsTheOutermostGroupingAndNeverPassesItsRange) {
  struct ProgressCase {
    const char * name;
    bool filtered;
    // A nonzero value is put in the grouping's rowsCount in place of the count taken from the row.
    uint rowsCount; /* 0: the row's count */
    bool shown;
    uint range;
  };
  // Three groups of one row give a range of 3. A given count of 1 sets the range to 1 even though
  // there are three records. A filtered first grouping shows no window.
  const ProgressCase cases[] = {
      {"counted from the row", false, 0, true, 3},
      {"a given count smaller than the records", false, 1, true, 1},
      {"a filtered first grouping shows none", true, 0, false, 0},
  };
  for (const ProgressCase & c : cases) {
    SCOPED_TRACE(c.name);
    MakeGroups({1, 1, 1});
    MakeReport();
    bandLook[rowBand] = {200, true};
    zda::Grouping::Of(outer)->filtered = c.filtered;
    zda::Grouping::Of(outer)->rowsCount = c.rowsCount;
    MakeDestination();
    // The window and its bar are fetched before Render, so they can still be read after the report
    // destroys the window.
    Instance * progress = zda::ReportProgressWindow();
    ASSERT_NE(progress, nullptr);
    Instance * bar = Window::firstChild.Get(progress);
    ASSERT_NE(bar, nullptr);
    Render();
    EXPECT_EQ(progressShownAtPageStart, c.shown);
    EXPECT_FALSE(Window::created.Get(progress)) << "destroyed when the report is done";
    if (c.shown) {
      EXPECT_EQ(ProgressBar::range.Get(bar), c.range);
      EXPECT_EQ(ProgressBar::progress.Get(bar), c.range) << "every group was examined";
      // Whatever the bar showed at each page's end must stay within the range, even when the count
      // is below the records.
      for (uint shown : progressAtPageEnd) EXPECT_LE(shown, c.range);
    }
    EXPECT_EQ(Window::caption.Get(progress), std::string("Please wait while the report is being generated..."));
    Reset();
  }
}

TEST_F(ReportRenderTest, ProgressStepsStartAtTwoAndStopAtTheRange) {
  // With a range of 5, six steps read 2, 3, 4, 5, 5, 5: the first step shows 2, and the counter
  // stops at the range.
  zda::ResetReportProgress(5);
  std::vector<uint> seen;
  for (int i = 0; i < 6; i++) {
    zda::ZRSProgressAdvance();
    seen.push_back(zda::ReportProgressCounter());
  }
  EXPECT_EQ(seen, (std::vector<uint>{2, 3, 4, 5, 5, 5}));
  /* Without a working renderer at level 0 the level check steps nothing. */
  zda::ResetReportProgress(5);
  zda::ZRSProgressAdvanceLevelCheck();
  EXPECT_EQ(zda::ReportProgressCounter(), 0u);
}

}  // namespace reports_test
