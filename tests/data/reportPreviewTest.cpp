/* The report preview: the sheet each page format and orientation lies on, the sheets one under
   the other with their pages inside, the scroll area and position each page's end sets, the
   centring on resize, and the sheet's drawing, saved for the golden comparison against
   tests/gui/goldens.py (ReportPreviewSheetGoldens). */
#include <gtest/gtest.h>

#include <string>

#include "graphics/bitmap.h"
#include "graphics/display.h"
#include "gui/core/windowInternal.h"
#include "object/modules/module.h"
#include "tests/data/reportDestinationFixture.h"

namespace report_preview_test {

using zda::Orientation;
using zda::PageFormat;
using zovra::com::Instance;
using zovra::gui::Window;
using zovra::sys::Size;

class ReportPreview : public ReportDestinationFixture {
 protected:
  /* The sheet made for a page of the report as it is set up now. */
  Size SheetFor() {
    Instance * page = zda::Page::New();
    zovra::com::eInstance_IncRef(page);
    zda::Page::report.Set(page, report);
    Instance * sheet = zda::PreviewPage::New();
    zovra::com::eInstance_IncRef(sheet);
    zda::PreviewPage::page.Set(sheet, page);
    const Size size = Window::Of(sheet)->size;
    zovra::com::eInstance_DecRef(sheet);
    zovra::com::eInstance_DecRef(page);
    return size;
  }
  void SetUpReport(PageFormat format, Orientation orientation, Size custom) {
    zda::Report::pageFormat.Set(report, format);
    if (format == PageFormat::custom) zda::Report::Of(report)->pageSize = custom;
    zda::Report::orientation.Set(report, orientation);
  }
};

TEST_F(ReportPreview, SheetOfEachFormatAndOrientation) {
  const struct {
    PageFormat format;
    Orientation orientation;
    Size custom; /* the custom page's size */
    Size sheet;
  } cases[] = {
      {PageFormat::letter, Orientation::portrait, {}, {874, 1124}},
      {PageFormat::letter, Orientation::landscape, {}, {1124, 874}},
      {PageFormat::legal, Orientation::portrait, {}, {874, 1424}},
      {PageFormat::legal, Orientation::landscape, {}, {1424, 874}},
      {PageFormat::ledger, Orientation::portrait, {}, {1124, 1724}},
      {PageFormat::ledger, Orientation::landscape, {}, {1724, 1124}},
      {PageFormat::custom, Orientation::portrait, {300, 200}, {324, 224}},
      {PageFormat::custom, Orientation::landscape, {300, 200}, {324, 224}},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << (int)c.format << ", orientation " << (int)c.orientation);
    SetUpReport(c.format, c.orientation, c.custom);
    const Size sheet = SheetFor();
    EXPECT_EQ(sheet.w, c.sheet.w);
    EXPECT_EQ(sheet.h, c.sheet.h);
  }
}

/* Three letter pages: each sheet under the one before, the page inside its margins, and after
   each page the scroll area down to that sheet's bottom, the view centred across the sheet at
   the top. A resize keeps the sheets centred and the vertical position. */
TEST_F(ReportPreview, PagesOnSheetsAndTheScrollArea) {
  Instance * area = Root(zda::ReportPreviewArea::_class, 600, 400);
  zda::ReportDestination::report.Set(area, report);
  ASSERT_TRUE(Window::Create(area));
  const int clientWidth = Window::Of(area)->clientSize.w;
  ASSERT_LT(clientWidth, 874);
  EXPECT_EQ(zda::ReportDestination::GetReport(area), report);
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    Instance * page = NewPage();
    zda::ReportDestination::AddPage(area, page);
    ASSERT_TRUE(Window::created.Get(page));
    Instance * sheet = Window::Of(page)->master;
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(Window::Of(page)->parent, sheet);
    EXPECT_EQ(Window::Of(sheet)->parent, area);
    EXPECT_EQ(Window::Of(sheet)->position.y, i * (1100 + 14));
    EXPECT_EQ(Window::Of(sheet)->size.w, 874);
    EXPECT_EQ(Window::Of(sheet)->size.h, 1124);
    EXPECT_EQ(Window::Of(page)->position.x, 10);
    EXPECT_EQ(Window::Of(page)->position.y, 10);
    EXPECT_EQ(Window::Of(page)->size.w, 850);
    EXPECT_EQ(Window::Of(page)->size.h, 1100);
    EXPECT_EQ(Window::Of(zda::Page::Of(page)->inside)->size.h, 1100 - 150) << "the renderer's margins";

    Window::scroll.Set(area, zovra::sys::Point{0, 300});
    zda::ReportDestination::EndPage(area, page);
    const Size scrollArea = Window::scrollArea.Get(area);
    EXPECT_EQ(scrollArea.w, 874);
    EXPECT_EQ(scrollArea.h, i * 1114 + 1124);
    EXPECT_EQ(Window::Of(area)->scroll.x, (874 - clientWidth) / 2);
    EXPECT_EQ(Window::Of(area)->scroll.y, 0);
  }
  EXPECT_EQ(zda::ReportDestination::Of(area)->pageCount, 3);

  Window::scroll.Set(area, zovra::sys::Point{0, 500});
  Window::size.Set(area, Size{700, 400});
  const int resized = Window::Of(area)->clientSize.w;
  ASSERT_NE(resized, clientWidth);
  EXPECT_EQ(Window::Of(area)->scroll.x, (874 - resized) / 2);
  EXPECT_EQ(Window::Of(area)->scroll.y, 500);
}

/* ---- The sheets' pictures for goldens.py ---- */

std::string ProgramFolder() {
  char path[zovra::sys::MAX_LOCATION];
  if (!zovra::com::LocateModule(nullptr, path)) return "";
  std::string program = path;
  return program.substr(0, program.find_last_of("\\/") + 1);
}

using ReportPreviewGoldens = ReportPreview;

/* Each sheet alone on a borderless stage, repainted as the main loop repaints it and grabbed;
   the names and sizes are goldens.py's REPORT_SHEETS. */
TEST_F(ReportPreviewGoldens, Sheets) {
  const char * named = getenv("SHEETRELAY_GOLDEN_FOLDER");
  const std::string folder = named && *named ? std::string(named) : ProgramFolder() + "sheetsOutput";
  CreateDirectoryA(folder.c_str(), nullptr);
  const struct {
    const char * name;
    PageFormat format;
    Orientation orientation;
  } cases[] = {
      {"sheetCustom", PageFormat::custom, Orientation::portrait},
      {"sheetLetterPortrait", PageFormat::letter, Orientation::portrait},
      {"sheetLegalLandscape", PageFormat::legal, Orientation::landscape},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    SetUpReport(c.format, c.orientation, Size{300, 200});
    Instance * page = zda::Page::New();
    zovra::com::eInstance_IncRef(page);
    zda::Page::report.Set(page, report);
    Instance * stage = Root(Window::_class, 1500, 1200);
    Window::borderStyle.Set(stage, zovra::gui::BorderStyle::none);
    Window::SetState(stage, zovra::gui::StateFlags::nativeDecorations, false);
    ASSERT_TRUE(Window::Create(stage));
    Instance * sheet = zda::PreviewPage::New();
    Window::parent.Set(sheet, stage);
    zda::PreviewPage::page.Set(sheet, page);
    ASSERT_TRUE(Window::Create(sheet));

    Instance * display = Window::Of(stage)->display;
    ASSERT_NE(display, nullptr);
    zovra::gfx::Display_Lock(display, true);
    zovra::gui::UpdateDisplay(stage);
    zovra::gfx::Display_Unlock(display);
    Instance * bitmap = zovra::gfx::Bitmap::New();
    zovra::com::eInstance_IncRef(bitmap);
    EXPECT_TRUE(zovra::gui::Grab(sheet, bitmap, nullptr, true));
    const std::string file = folder + "\\" + c.name + ".png";
    DeleteFileA(file.c_str());
    EXPECT_TRUE(zovra::gfx::Bitmap_Save(bitmap, file.c_str(), "png", nullptr));
    zovra::com::eInstance_DecRef(bitmap);
    Window::Destroy(stage, 0);
    zovra::com::eInstance_DecRef(page);
  }
}

}  // namespace report_preview_test
