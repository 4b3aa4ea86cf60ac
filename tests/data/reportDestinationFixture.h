/* The report destinations on the Test driver: the data-access library loaded as start-up loads
 * it, a GUI application, a report, and band classes of the test (subclasses of zda::Detail) to
 * fill pages by hand as the renderer fills them: the page's inside anchored 75 from each side,
 * the bands one under the other in it, each with labels. Windows the test makes as roots are
 * destroyed after it.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/ui/reports.h"
#include "gui/controls/label.h"
#include "gui/core/guiApplication.h"
#include "gui/core/window.h"
#include "tests/data/dataFixture.h"
#include "tests/gui/testInterface.h"

struct ReportTestBand : zovra::com::RuntimeClass<ReportTestBand> {
  static constexpr zovra::com::ClassDeclaration declaration{"ReportTestBand", "zda::Detail", zovra::com::normalClass};
};
struct ReportTestGroupHeader : zovra::com::RuntimeClass<ReportTestGroupHeader> {
  static constexpr zovra::com::ClassDeclaration declaration{"ReportTestGroupHeader", "zda::Detail",
                                                            zovra::com::normalClass};
};
struct ReportTestPageHeader : zovra::com::RuntimeClass<ReportTestPageHeader> {
  static constexpr zovra::com::ClassDeclaration declaration{"ReportTestPageHeader", "zda::Detail",
                                                            zovra::com::normalClass};
};
struct ReportTestPageFooter : zovra::com::RuntimeClass<ReportTestPageFooter> {
  static constexpr zovra::com::ClassDeclaration declaration{"ReportTestPageFooter", "zda::Detail",
                                                            zovra::com::normalClass};
};

class ReportDestinationFixture : public DataFixture {
 public:
  using Instance = zovra::com::Instance;
  using Window = zovra::gui::Window;

  void SetUp() override {
    DataFixture::SetUp();
    ASSERT_TRUE(zovra::gui::testing::StartGuiOnTestDriver(app));
    ASSERT_TRUE((zovra::com::RegisterRuntimeClasses<ReportTestBand, ReportTestGroupHeader, ReportTestPageHeader,
                                                    ReportTestPageFooter>(app)));
    report = zda::Report::New();
    zovra::com::eInstance_IncRef(report);
  }
  void TearDown() override {
    zovra::gui::testing::TestDriver().input.clear();
    for (Instance * root : roots) {
      if (Window::created.Get(root)) Window::Destroy(root, 0);
      zovra::com::eInstance_DecRef(root);
    }
    roots.clear();
    zovra::com::eInstance_DecRef(report);
    report = nullptr;
    zovra::gui::testing::ResetTestDriver();
    DataFixture::TearDown();
  }

  /* A root window of `cls` at (0, 0) of w x h, held until the test ends; not created. */
  Instance * Root(zovra::com::Class * cls, int w, int h) {
    Instance * root = zovra::com::eInstance_New(cls);
    zovra::com::eInstance_IncRef(root);
    roots.push_back(root);
    Place(root, 0, 0, w, h);
    return root;
  }
  static void Place(Instance * window, int x, int y, int w, int h) {
    zovra::gui::Anchor anchor{};
    anchor.left = {zovra::gui::AnchorValueType::offset, {x}};
    anchor.top = {zovra::gui::AnchorValueType::offset, {y}};
    Window::anchor.Set(window, anchor);
    Window::size.Set(window, zovra::sys::Size{w, h});
  }
  /* A new page of the report, its inside anchored 75 from each side, as the renderer makes it. */
  Instance * NewPage() {
    Instance * page = zda::Page::New();
    zda::Page::report.Set(page, report);
    zovra::gui::Anchor margins{};
    margins.left = margins.top = margins.right = margins.bottom = {zovra::gui::AnchorValueType::offset, {75}};
    Window::anchor.Set(zda::Page::Of(page)->inside, margins);
    bandTop = 0;
    return page;
  }
  /* A band of `cls` under the ones before in the (created) page's inside, 20 high, with a child
     per text: a label with that caption (none for null), or a plain window for "<window>". */
  Instance * Band(Instance * page, zovra::com::Class * cls, const std::vector<const char *> & texts) {
    Instance * inside = zda::Page::Of(page)->inside;
    Instance * band = zovra::com::eInstance_New(cls);
    Window::parent.Set(band, inside);
    zovra::gui::Anchor anchor{};
    anchor.left = {zovra::gui::AnchorValueType::offset, {0}};
    anchor.top = {zovra::gui::AnchorValueType::offset, {bandTop}};
    anchor.right = {zovra::gui::AnchorValueType::offset, {0}};
    Window::anchor.Set(band, anchor);
    Window::size.Set(band, zovra::sys::Size{0, 20});
    bandTop += 20;
    int x = 0;
    for (const char * text : texts) {
      const bool plain = text && std::string(text) == "<window>";
      Instance * child = plain ? Window::New() : zovra::gui::controls::Label::New();
      Window::parent.Set(child, band);
      if (!plain && text) Window::caption.Set(child, text);
      Place(child, x, 0, 60, 16);
      x += 64;
    }
    EXPECT_TRUE(Window::Create(band));
    return band;
  }

  Instance * report = nullptr;
  std::vector<Instance *> roots;
  int bandTop = 0;
};
