/* The program's boxes: a box shown without waiting is still modal over its master (the C-Echo
   reply over the configuration dialog), so the keys that answer it cannot reach the dialog
   under it; a box shown with waiting runs its own loop. */
#include <gtest/gtest.h>

#include <io.h>

#include <cstdio>
#include <string>
#include <thread>

#include "app/programBoxes.h"
#include "dicom/operatorSeam.h"
#include "gui/core/window.h"
#include "tests/gui/guiFixture.h"

using namespace zovra::com;
using zovra::gui::Window;

namespace {

class ProgramBoxesTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    StartGui();
    dialog = Window::New();
    ASSERT_NE(dialog, nullptr);
    eInstance_IncRef(dialog);
    Window::caption.Set(dialog, "DICOM Configuration");
    ASSERT_TRUE(Window::Create(dialog));
  }
  void TearDown() override {
    if (dialog) {
      if (!Window::destroyed.Get(dialog)) Window::Destroy(dialog, 0);
      eInstance_DecRef(dialog);
    }
    GuiFixture::TearDown();
  }
  Instance * dialog = nullptr;
};

TEST_F(ProgramBoxesTest, ABoxNotWaitedForIsModalOverItsMaster) {
  zovra::app::ShowProgramBox(dialog, "C-Echo Reply", "C-Echo Successful", zovra::app::DIALOG_BACKGROUND, false);
  Instance * box = Window::GetModalBlocker(dialog);
  ASSERT_NE(box, nullptr) << "the dialog still takes input under the box";
  EXPECT_EQ(std::string(Window::text.Get(box)), "C-Echo Reply");
  EXPECT_TRUE(Window::isModal.Get(box));
  EXPECT_TRUE(Window::created.Get(box));
  Window::Destroy(box, 0);
  EXPECT_EQ(Window::GetModalBlocker(dialog), nullptr);
  EXPECT_FALSE(Window::destroyed.Get(dialog));
}

/* The program's seam reaches windows: a DICOM socket served on another thread (the queue's)
   that calls it is a bug, which a debug build stops on. On the GUI thread it is served. */
TEST_F(ProgramBoxesTest, TheOperatorSeamStopsWhenCalledOffTheGuiThread) {
#ifdef NDEBUG
  GTEST_SKIP() << "release builds do not check the thread";
#endif
  zovra::app::InstallOperatorSeam();
  zovra::dicom::Operator().SetLookUpFlag(false);
  EXPECT_FALSE(zovra::dicom::Operator().StudyWindowCreated());
  /* The check reports on standard output; a death test reads the child's standard error. */
  EXPECT_DEATH(
      {
        std::fflush(stdout);
        _dup2(_fileno(stderr), _fileno(stdout));
        std::thread([] { zovra::dicom::Operator().SetLookUpFlag(false); }).join();
      },
      "SetLookUpFlag called off the GUI thread");
  zovra::app::RemoveOperatorSeam();
}

}  // namespace
