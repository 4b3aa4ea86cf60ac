/* A report's title band: its label names the title (and so shows its text) while the title is
   made, and goes with the title whether it was ever made or not. */
#include <gtest/gtest.h>

#include "gui/controls/label.h"
#include "tests/data/reportDestinationFixture.h"
#include "tests/object/registryFixture.h"

namespace report_title_test {

using zovra::com::Instance;
using zovra::gui::Window;
using zovra::gui::controls::Label;

class ReportTitleTest : public ReportDestinationFixture {};

TEST_F(ReportTitleTest, TheLabelGoesWithTheTitle) {
  struct Case {
    const char * what;
    bool made;
  };
  const Case cases[] = {{"never made", false}, {"made, then destroyed", true}};
  /* The first round makes the records the first title keeps (fonts, the label's watchers); the
     second counts. */
  for (int round = 0; round < 2; round++)
    for (const Case & c : cases) {
      SCOPED_TRACE(c.what);
      const int before = LivePooledBlocks();
      Instance * title = zda::ReportTitle::New();
      ASSERT_NE(title, nullptr);
      zovra::com::eInstance_IncRef(title);
      Instance * label = zda::ReportTitle::Of(title)->label;
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(Window::Of(label)->parent, title);
      EXPECT_EQ(Label::labeledWindow.Get(label), nullptr) << "a title not made is not held by its label";
      if (c.made) {
        Window::caption.Set(title, "Title");
        ASSERT_TRUE(Window::Create(title));
        EXPECT_EQ(Label::labeledWindow.Get(label), title);
        Window::Destroy(title, 0);
        EXPECT_EQ(Label::labeledWindow.Get(label), nullptr);
      }
      zovra::com::eInstance_DecRef(title);
      if (round) {
        EXPECT_EQ(LivePooledBlocks(), before);
      }
    }
}

}  // namespace report_title_test
