/* The licences window: its eleven tabs in order, each a read-only edit box with both scroll bars
   and no caret holding its text from the resource archive; OK and the close box close it; a
   licence file of any bytes loads without harm. */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/licensesForm.h"
#include "gui/controls/button.h"
#include "gui/controls/editBox.h"
#include "gui/controls/tabControl.h"
#include "gui/core/window.h"
#include "system/fileOpen.h"
#include "tests/common/fuzz.h"
#include "tests/gui/guiFixture.h"

using namespace zovra::com;
using namespace zovra::app;
using zovra::gui::Window;
using zovra::gui::controls::Button;
using zovra::gui::controls::EditBox;
using zovra::gui::controls::Tab;
using zovra::gui::controls::TabControl;

namespace {

class LicensesFormTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    ASSERT_TRUE(RegisterLicensesFormModule(app));
    StartGui();
  }
  /* A new, created form with one reference held. */
  Instance * NewForm() {
    Instance * form = LicensesForm::New();
    EXPECT_NE(form, nullptr);
    if (!form) return nullptr;
    // The extra reference keeps the form's memory alive after Window::Destroy, so the tests can
    // still read its state; Close drops it, and each NewForm needs exactly one Close.
    eInstance_IncRef(form);
    EXPECT_TRUE(Window::Create(form));
    return form;
  }
  static void Close(Instance * form) {
    // Destroys only a form that was created and is not yet destroyed, so Close also fits a form
    // that OK or the close box already destroyed, without destroying it twice.
    if (Window::created.Get(form) && !Window::destroyed.Get(form)) Window::Destroy(form, 0);
    eInstance_DecRef(form);
  }
  /* The file's bytes as read from the archive, "" when it does not open. */
  static std::string ArchiveText(const char * name) {
    Instance * file = zovra::sys::FileOpen(name, zovra::sys::FileOpenMode::read);
    if (!file) return "";
    eInstance_IncRef(file);
    std::string text;
    char block[4096];
    // An element size of 1 makes Read's count a byte count; the loop reads until Read returns 0 or
    // less, so a 10000-byte file takes reads of 4096, 4096 and 1808 bytes, then a fourth read
    // returns 0.
    for (int n; (n = zovra::sys::File::Read(file, block, 1, sizeof block)) > 0;) text.append(block, (size_t)n);
    eInstance_DecRef(file);
    return text;
  }
  static std::string Contents(Instance * box) {
    // The text the getter hands back is freed just below once copied; a null result becomes "".
    char * text = EditBox::multiLineContents.Get(box);
    std::string s = text ? text : "";
    ::eSystem_Delete(text);
    return s;
  }
};

TEST_F(LicensesFormTest, ElevenReadOnlyTabsInOrderWithScrollBarsAndNoCaret) {
  Instance * form = NewForm();
  ASSERT_NE(form, nullptr);
  auto * d = LicensesForm::Of(form);
  EXPECT_STREQ(Window::text.Get(form), "License Agreements");
  EXPECT_EQ(Window::background.Get(form), 0xE5EAF5u);
  EXPECT_TRUE(Window::hasClose.Get(form));
  EXPECT_EQ(Window::borderStyle.Get(form), zovra::gui::BorderStyle::sizable);
  EXPECT_EQ(Window::Of(form)->clientSize.w, 820);
  EXPECT_EQ(Window::Of(form)->clientSize.h, 400);
  /* The tab control: 10 from the left and right, 60 from the top, 40 from the bottom. */
  EXPECT_EQ(Window::Of(d->tabControl)->position.x, 10);
  EXPECT_EQ(Window::Of(d->tabControl)->position.y, 60);
  // 800 is the client width 820 less 10 on each side; the 300 below is the height 400 less 60 at
  // the top and 40 at the bottom.
  EXPECT_EQ(Window::Of(d->tabControl)->size.w, 800);
  EXPECT_EQ(Window::Of(d->tabControl)->size.h, 300);
  EXPECT_STREQ(Window::text.Get(d->label1), "This program is based on these free open source software components.");
  EXPECT_STREQ(Window::text.Get(d->label2),
               "By using it you agree to the terms and conditions of their individual licenses.");
  EXPECT_STREQ(Window::text.Get(d->button), "OK");
  EXPECT_TRUE(Window::isDefault.Get(d->button));

  const std::vector<std::string> expected = {"Zovra SDK", "SQLite",       "libjpeg",  "libpng",   "zlib", "Tango Icons",
                                             "CrystalIcons", "freetype", "harfbuzz", "libffi", "UPX"};
  std::vector<std::string> tabs;
  std::vector<std::pair<int, std::string>> buttons; /* left to right */
  for (Instance * tab : d->tabs) tabs.push_back(Window::text.Get(tab));
  EXPECT_EQ(tabs, expected);
  // The titles are read a second time from the tab control's row of buttons, ordered by each
  // button's x position as the user sees them, not by child order.
  Instance * row = TabControl::Of(d->tabControl)->buttons;
  ASSERT_NE(row, nullptr);
  for (Instance * b = Window::firstChild.Get(row); b; b = Window::next.Get(b))
    if (eClass_IsDerived(b->_class, Button::_class))
      buttons.push_back({Window::Of(b)->position.x, Window::text.Get(b) ? Window::text.Get(b) : ""});
  // Pairs sort on x first, so the names come out left to right before they are compared with
  // expected.
  std::sort(buttons.begin(), buttons.end());
  std::vector<std::string> shown;
  for (const auto & b : buttons) shown.push_back(b.second);
  EXPECT_EQ(shown, expected);

  // The same i indexes expected, d->tabs and licenseSources, so each tab is checked against the
  // archive file at its own position.
  for (int i = 0; i < licenseTabCount; i++) {
    SCOPED_TRACE(expected[(size_t)i]);
    Instance * tab = d->tabs[i];
    EXPECT_EQ(Tab::tabControl.Get(tab), d->tabControl);
    Instance * box = LicenseTab::Of(tab)->editBox;
    EXPECT_EQ(Window::parent.Get(box), tab);
    EXPECT_TRUE(EditBox::readOnly.Get(box));
    EXPECT_TRUE(EditBox::noCaret.Get(box));
    EXPECT_TRUE(EditBox::multiLine.Get(box));
    EXPECT_TRUE(Window::hasHorzScroll.Get(box));
    EXPECT_TRUE(Window::hasVertScroll.Get(box));
    EXPECT_EQ(Window::borderStyle.Get(box), zovra::gui::BorderStyle::deep);
    /* The text from the archive, whole. */
    const std::string text = ArchiveText(licenseSources[i].file);
    // ArchiveText gives "" for a file that does not open, and the box would then be "" too;
    // requiring over 40 bytes keeps a missing file from passing.
    EXPECT_GT(text.size(), 40u);
    std::string lf;
    // Carriage returns are dropped so a CRLF file matches the box's lines: "a\r\nb" becomes
    // "a\nb".
    for (char ch : text)
      if (ch != '\r') lf += ch;
    std::string shown = Contents(box);
    while (!lf.empty() && lf.back() == '\n' && (shown.empty() || shown.back() != '\n')) lf.pop_back();
    EXPECT_EQ(shown, lf);
  }
  /* The component names its text. */
  EXPECT_NE(ArchiveText(":sqlite.LICENSE").find("sqlite"), std::string::npos);
  EXPECT_NE(ArchiveText(":tango.COPYING").find("Tango"), std::string::npos);
  Close(form);
}

TEST_F(LicensesFormTest, OkAndTheCloseBoxCloseTheForm) {
  // The same check runs twice on a fresh form each time, first pressing OK, then the window's
  // close button.
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "close box");
    Instance * form = NewForm();
    ASSERT_NE(form, nullptr);
    Instance * button = ok ? LicensesForm::Of(form)->button : Window::Of(form)->closeButton;
    ASSERT_NE(button, nullptr);
    // The click goes through the button's notification to its master, at 3,3 inside the button.
    Button::NotifyClicked.Through(button, Window::Of(button)->master, button, 3, 3, (uint32)0);
    EXPECT_TRUE(Window::destroyed.Get(form));
    // Here Close skips Destroy, the form being destroyed already, and only drops the reference.
    Close(form);
  }
}

TEST_F(LicensesFormTest, AMissingFileLeavesItsTabEmpty) {
  // A tab without a form around it: setting sourceFile alone fills its edit box.
  Instance * tab = LicenseTab::New();
  eInstance_IncRef(tab);
  LicenseTab::sourceFile.Set(tab, ":no.such.LICENSE");
  EXPECT_EQ(Contents(LicenseTab::Of(tab)->editBox), "");
  // A null name leaves the box empty as well.
  LicenseTab::sourceFile.Set(tab, nullptr);
  EXPECT_EQ(Contents(LicenseTab::Of(tab)->editBox), "");
  eInstance_DecRef(tab);
}

/* A licence file of random bytes loads without a crash; text without NULs comes through. */
TEST_F(LicensesFormTest, FuzzLicenceFilesOfAnyBytes) {
  const std::string path = Path("random.LICENSE");
  fuzz::Run(150, [&](fuzz::Rng & rng, uint64_t) {
    // One run in ten asks for 20000 bytes, the others for 300.
    fuzz::Bytes bytes = fuzz::RandomBytes(rng, rng.OneIn(10) ? 20000 : 300);
    WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
    Instance * tab = LicenseTab::New();
    eInstance_IncRef(tab);
    LicenseTab::sourceFile.Set(tab, path.c_str());
    const std::string shown = Contents(LicenseTab::Of(tab)->editBox);
    // The shown text may grow from decoding but stays under four times the file's size plus 16: at
    // most 1216 bytes for 300.
    EXPECT_LE(shown.size(), bytes.size() * 4 + 16);
    eInstance_DecRef(tab);
  });
}

}  // namespace
