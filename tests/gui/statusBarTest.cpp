/* The status bar: its record and properties as registered, its fields' widths, texts and
   references, the strip it lays out in a window that has one, and its drawing on the
   "TestDisplay" driver: each field's sunken white box and centred text, cut at its edges, the
   caption cut where the fields begin. */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gui/controls/statusBar.h"
#include "tests/gui/paintFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;
using namespace zovra::gui::testing;
using namespace paint_test;
using zovra::sys::Box;

namespace {

class StatusBarTest : public PaintFixture {
 protected:
  void TearDown() override {
    for (auto it = made.rbegin(); it != made.rend(); ++it) Window::Destroy(*it, 0);
    for (Instance * f : fields) eInstance_DecRef(f);
    PaintFixture::TearDown();
  }
  /* A field of `width` held by the test, with `text`. */
  Instance * Field(int width, const char * text = nullptr) {
    Instance * f = StatusField::New();
    eInstance_IncRef(f);
    fields.push_back(f);
    StatusField::width.Set(f, width);
    if (text) StatusField::text.Set(f, text);
    return f;
  }
  std::vector<Instance *> made, fields;
};

std::string Members(Class * cls) {
  std::string all;
  for (auto * m = static_cast<DataMember *>(cls->membersAndProperties.first); m; m = m->next) {
    if (m->isProperty) {
      auto * p = reinterpret_cast<Property *>(m);
      all +=
          std::string("[") + p->name + " " + p->dataTypeString + (p->Get ? " get" : "") + (p->Set ? " set" : "") + "] ";
    } else {
      all += std::string(m->name) + " " + m->dataTypeString + "; ";
    }
  }
  return all;
}

TEST_F(StatusBarTest, RecordsAndPropertiesAsRegistered) {
  EXPECT_EQ(Members(StatusField::_class),
            "prev zovra::gui::controls::StatusField; next zovra::gui::controls::StatusField; text char *; width int; "
            "color zovra::gfx::Color; statusBar zovra::gui::controls::StatusBar; colorSet bool; "
            "[statusBar zovra::gui::controls::StatusBar set] [color zovra::gfx::Color set] [text char * set] "
            "[width int set] ");
  EXPECT_EQ(Members(StatusBar::_class), "captionText char *; fields zovra::sys::OldList; totalWidth int; ");
  std::vector<std::string> methods;
  for (const char * name : {"AddField", "Clear", "RemoveField"}) {
    Method * m = eClass_FindMethod(StatusBar::_class, name, app);
    ASSERT_NE(m, nullptr) << name;
    methods.push_back(m->dataTypeString);
  }
  EXPECT_EQ(methods,
            (std::vector<std::string>{"void AddField(zovra::gui::controls::StatusField field)", "void Clear(void)",
                                      "void RemoveField(zovra::gui::controls::StatusField field)"}));
  Method * textf = eClass_FindMethod(StatusField::_class, "SetTextf", app);
  ASSERT_NE(textf, nullptr);
  EXPECT_STREQ(textf->dataTypeString, "void SetTextf(char * format, ...)");
  Instance * bar = StatusBar::New();
  EXPECT_STREQ(Window::classIcon.Get(StatusBar::_class), "<:zovra>controls/statusBar.png");
  EXPECT_EQ(Window::Of(bar)->background & 0xFFFFFF, 0xE5EAF5u);
  eInstance_Delete(bar);
}

/* Widths 100 and 50 take 162 with their gaps; a width changed in the bar moves the total; the
   bar holds one reference to each field, and a field held elsewhere outlives Clear unlisted. */
TEST_F(StatusBarTest, FieldsWidthsAndReferences) {
  const int live = LivePooledBlocks();
  {
    Instance * bar = StatusBar::New();
    eInstance_IncRef(bar);
    Instance * first = Field(100);
    Instance * second = StatusField::New();
    StatusField::width.Set(second, 50);
    StatusBar::AddField(bar, first);
    StatusField::statusBar.Set(second, bar);
    EXPECT_EQ(StatusBar::Of(bar)->totalWidth, 162);
    EXPECT_EQ(StatusBar::Of(bar)->fields.count, 2);
    EXPECT_EQ(StatusField::Of(second)->statusBar, bar);
    StatusField::width.Set(second, 80);
    EXPECT_EQ(StatusBar::Of(bar)->totalWidth, 192);
    StatusBar::AddField(bar, nullptr);
    StatusBar::RemoveField(bar, nullptr);
    EXPECT_EQ(StatusBar::Of(bar)->fields.count, 2);
    /* Moved to another bar: out of the first one. */
    Instance * other = StatusBar::New();
    eInstance_IncRef(other);
    StatusField::statusBar.Set(first, other);
    EXPECT_EQ(StatusBar::Of(bar)->totalWidth, 86);
    EXPECT_EQ(StatusBar::Of(other)->totalWidth, 106);
    StatusBar::RemoveField(bar, first); /* not in this bar: nothing */
    EXPECT_EQ(StatusBar::Of(other)->fields.count, 1);
    StatusField::statusBar.Set(first, bar);
    /* Added again, to this bar or another, a field moves: it is never listed twice. */
    StatusBar::AddField(bar, first);
    StatusBar::AddField(other, second);
    StatusBar::AddField(bar, second);
    EXPECT_EQ(StatusBar::Of(bar)->fields.count, 2);
    EXPECT_EQ(StatusBar::Of(other)->fields.count, 0);
    EXPECT_EQ(StatusBar::Of(bar)->totalWidth, 192);
    EXPECT_EQ(StatusBar::Of(bar)->fields.first, first);
    EXPECT_EQ(StatusBar::Of(bar)->fields.last, second);
    StatusBar::Clear(bar);
    EXPECT_EQ(StatusBar::Of(bar)->fields.count, 0);
    EXPECT_EQ(StatusBar::Of(bar)->totalWidth, 0);
    EXPECT_EQ(StatusField::Of(first)->statusBar, nullptr);
    EXPECT_EQ(StatusField::Of(first)->width, 100) << "the test's reference keeps it";
    eInstance_DecRef(other);
    eInstance_DecRef(bar);
  }
  for (Instance * f : fields) eInstance_DecRef(f);
  fields.clear();
  EXPECT_EQ(LivePooledBlocks(), live) << "blocks left by the fields";
}

TEST_F(StatusBarTest, FieldTextsAreCopies) {
  Instance * f = Field(40);
  char text[] = "50% done";
  StatusField::text.Set(f, text);
  text[0] = 'X';
  EXPECT_STREQ(StatusField::Of(f)->text, "50% done");
  StatusField::text.Set(f, StatusField::Of(f)->text); /* its own text */
  EXPECT_STREQ(StatusField::Of(f)->text, "50% done");
  StatusField::SetTextf(f, "%d of %d", 3, 12);
  EXPECT_STREQ(StatusField::Of(f)->text, "3 of 12");
  std::string wide(3000, 'w');
  StatusField::SetTextf(f, "%s", wide.c_str());
  EXPECT_EQ(std::string(StatusField::Of(f)->text), std::string(1024, 'w'));
  /* Cut on a whole character: an é that would end past 1024 bytes is left out. */
  StatusField::SetTextf(f, "%s\xC3\xA9", std::string(1023, 'w').c_str());
  EXPECT_EQ(std::string(StatusField::Of(f)->text), std::string(1023, 'w'));
  StatusField::SetTextf(f, "%s\xE2\x82\xAC", std::string(1021, 'w').c_str());
  EXPECT_EQ(std::string(StatusField::Of(f)->text), std::string(1021, 'w') + "\xE2\x82\xAC");
  StatusField::SetTextf(f, nullptr);
  EXPECT_EQ(StatusField::Of(f)->text, nullptr);
  StatusField::text.Set(f, nullptr);
  EXPECT_EQ(StatusField::Of(f)->text, nullptr);
}

/* A window with a status bar gives it an 18-pixel strip along its bottom. */
TEST_F(StatusBarTest, AWindowLaysItsBarOut18High) {
  Instance * root = Window::New();
  made.push_back(root);
  Window::displayDriver.Set(root, testDisplayName);
  Window::borderStyle.Set(root, BorderStyle::sizable);
  Window::hasStatusBar.Set(root, true);
  Window::size.Set(root, Size{300, 200});
  ASSERT_TRUE(Window::Create(root));
  Instance * bar = Window::Of(root)->statusBar;
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(eClass_IsDerived(bar->_class, StatusBar::_class));
  EXPECT_EQ(Window::Of(bar)->size.h, 18);
  const auto * w = Window::Of(root);
  EXPECT_EQ(Window::Of(bar)->absPosition.y, w->absPosition.y + w->clientStart.y + w->clientSize.h);
}

/* A 600-pixel bar with fields of 100 and 50: the first at 497..596, the second at 441..490, each
   text centred in its box (7 pixels a glyph here) and cut at it, the caption cut at 435; a text
   with a percent sign is written as it is. */
TEST_F(StatusBarTest, FieldsAndCaptionAreWrittenInTheirBoxes) {
  Instance * root = Live(NamedWindow::_class, nullptr, "root", 0, 0, 640, 60, testDisplayName);
  made.push_back(root);
  Instance * bar = StatusBar::New();
  Window::parent.Set(bar, root);
  Anchor anchor{};
  anchor.left = {AnchorValueType::offset, {10}};
  anchor.top = {AnchorValueType::offset, {20}};
  Window::anchor.Set(bar, anchor);
  Window::size.Set(bar, Size{600, 18});
  Window::foreground.Set(bar, 0x102030);
  const std::string caption(80, 'c');
  Window::caption.Set(bar, caption.c_str());
  Instance * ready = Field(100, "Ready");
  StatusBar::AddField(bar, ready);
  Instance * percent = Field(50, "100% of 9");
  StatusField::color.Set(percent, 0xAA0000);
  StatusBar::AddField(bar, percent);
  ASSERT_TRUE(Window::Create(bar));
  ASSERT_EQ(Window::Of(bar)->clientSize.w, 600);
  FullRepaint(root);

  std::vector<std::string> texts;
  for (const TextCall & t : TestDisplayCalls().texts) {
    if (t.text.empty() || t.text == "root") continue;
    char line[200];
    snprintf(line, sizeof line, " at %d,%d clip %d..%d,%d..%d in %06x", t.displayX, t.displayY,
             t.clip.left + t.displayX - t.x, t.clip.right + t.displayX - t.x, t.clip.top + t.displayY - t.y,
             t.clip.bottom + t.displayY - t.y, t.foreground & 0xFFFFFF);
    texts.push_back((t.text.size() > 12 ? t.text.substr(0, 3) + "..." : t.text) + line);
  }
  /* "Ready" is 35 wide: 497 + 32; "100% of 9" is 63 wide, more than its 50: 441 - 6. */
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "Ready at 539,22 clip 507..606,22..37 in 102030",
                       "100% of 9 at 445,22 clip 451..500,22..37 in aa0000",
                       "ccc... at 12,22 clip 12..445,22..37 in 102030",
                   }));

  const std::vector<uint> pixels = BackBufferOf(root);
  auto at = [&](int x, int y) { return pixels[(size_t)(20 + y) * 640 + 10 + x] & 0xFFFFFF; };
  /* The strip raised (white along its top), each field's box sunken (grey on its top and left,
     white on its right and bottom edges, 2 pixels around the field), the bar's colour between. */
  EXPECT_EQ(at(300, 0), 0xFFFFFFu);
  struct {
    int x, y;
    uint colour;
  } expected[] = {{495, 10, 0x808080}, {598, 10, 0xFFFFFF}, {550, 2, 0x808080},  {550, 17, 0xFFFFFF},
                  {550, 10, 0xE5EAF5}, {439, 10, 0x808080}, {492, 10, 0xFFFFFF}, {493, 10, 0xE5EAF5},
                  {494, 10, 0xE5EAF5}, {300, 10, 0xE5EAF5}};
  for (const auto & e : expected) EXPECT_EQ(at(e.x, e.y), e.colour) << e.x << "," << e.y;
}

}  // namespace
