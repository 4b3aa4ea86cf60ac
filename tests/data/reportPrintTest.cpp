/* Printing a report through the printer driver of the tests ("Win32Printer", tests/gui/
   testPrinter.h): the title names the printed document, each page after the first starts a new
   sheet, and each sheet holds its page's pixels. Without a printer driver, as in the program, a
   printed report is refused at creation and never falls back to the screen. */
#include <gtest/gtest.h>

#include "tests/data/reportDestinationFixture.h"
#include "tests/gui/testPrinter.h"

namespace report_print_test {

using zovra::com::Instance;
using zovra::gui::Window;
using zovra::gui::testing::TestPrinterJobs;

constexpr zovra::com::uint white = 0xFFFFFFu;
/* Each page's band colour, so that a sheet shows whose page it is. */
constexpr zovra::com::uint pageColours[] = {0xC00000u, 0x00A000u, 0x0000C0u};

class ReportPrinting : public ReportDestinationFixture {
 protected:
  void SetUp() override {
    ReportDestinationFixture::SetUp();
    zovra::gui::testing::ClearTestPrinterJobs();
  }
  void TearDown() override {
    ReportDestinationFixture::TearDown();
    zovra::gui::testing::ClearTestPrinterJobs();
  }
};

TEST_F(ReportPrinting, EachPageOnASheetOfTheNamedDocument) {
  ASSERT_TRUE(zovra::gui::testing::RegisterTestPrinterDriver(app));
  zda::Report::title.Set(report, "Monthly figures");
  Instance * printed = Root(zda::PrintedReport::_class, 10, 10);
  zda::ReportDestination::report.Set(printed, report);
  EXPECT_EQ(Window::Of(printed)->size.w, 850) << "the report's page size";
  EXPECT_EQ(Window::Of(printed)->size.h, 1100);
  ASSERT_TRUE(Window::Create(printed));
  EXPECT_EQ(Window::Of(printed)->systemHandle, nullptr) << "a printed window gets no system window";
  EXPECT_EQ(zda::ReportDestination::GetReport(printed), report);

  for (zovra::com::uint colour : pageColours) {
    Instance * page = NewPage();
    zda::ReportDestination::AddPage(printed, page);
    ASSERT_TRUE(Window::created.Get(page));
    Instance * band = Band(page, ReportTestBand::_class, {});
    Window::background.Set(band, colour);
    zda::ReportDestination::EndPage(printed, page);
  }
  Window::Destroy(printed, 0);

  ASSERT_EQ(TestPrinterJobs().size(), 1u);
  const auto & job = TestPrinterJobs()[0];
  EXPECT_TRUE(job.ended);
  EXPECT_EQ(job.documentName, "Monthly figures");
  EXPECT_EQ(job.nextPages, 2);
  ASSERT_EQ(job.sheets.size(), 3u);
  const int clientX = 0, clientY = 0;
  for (size_t i = 0; i < job.sheets.size(); i++) {
    SCOPED_TRACE(i);
    const auto & sheet = job.sheets[i];
    ASSERT_EQ(sheet.w, 850);
    ASSERT_EQ(sheet.h, 1100);
    auto at = [&](int x, int y) { return sheet.pixels[(size_t)y * sheet.w + x] & 0xFFFFFFu; };
    /* The band lies at the top of the page's inside, 75 from the page's edges. */
    EXPECT_EQ(at(clientX + 75, clientY + 75), pageColours[i]);
    EXPECT_EQ(at(clientX + 850 - 76, clientY + 94), pageColours[i]);
    EXPECT_EQ(at(clientX + 74, clientY + 75), white) << "the margin";
    EXPECT_EQ(at(clientX + 75, clientY + 95), white) << "under the band";
    EXPECT_EQ(at(clientX + 849, clientY + 1099), white);
  }
}

/* The program has no printer driver: creation fails, and no display, screen or other, is left. */
TEST_F(ReportPrinting, WithoutAPrinterDriverCreationFails) {
  zda::Report::title.Set(report, "Nowhere");
  Instance * printed = Root(zda::PrintedReport::_class, 10, 10);
  zda::ReportDestination::report.Set(printed, report);
  EXPECT_FALSE(Window::Create(printed));
  EXPECT_FALSE(Window::created.Get(printed));
  EXPECT_EQ(Window::Of(printed)->display, nullptr);
  EXPECT_TRUE(TestPrinterJobs().empty());
}

}  // namespace report_print_test
