/* The key, mouse and focus tests' fixture: a tree of recording windows (recordingWindow.h) on the
 * Test driver, into which a test injects events through Window::KeyMessage or Window::MouseMessage
 * and whose log it compares. The windows log their key and mouse calls as values alone ("x,y", the
 * key's number), double clicks not at all.
 */
#pragma once

#include "gui/core/window.h"
#include "gui/core/windowInternal.h"
#include "tests/gui/guiFixture.h"
#include "tests/gui/recordingWindow.h"

/* A GUI application with the RecordingWindow class and an empty log. */
class InputFixture : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    ASSERT_NE(zovra::com::RegisterRuntimeClass<recording::RecordingWindow>(app), nullptr);
    RegisterMore();
    StartGui();
    recording::log = {};
    recording::log.quiet = {"OnLeftDoubleClick", "OnRightDoubleClick", "OnMiddleDoubleClick"};
  }
  void TearDown() override {
    recording::log = {};
    GuiFixture::TearDown();
  }
  /* A test's own classes, registered before the application becomes a GUI one. */
  virtual void RegisterMore() {}
  /* A window named `name` at (x, y) in its parent, of the given size; not created yet. */
  zovra::com::Instance * Make(const char * name, zovra::com::Instance * parent, int x = 0, int y = 0, int w = 100,
                              int h = 80) {
    using zovra::gui::Window;
    zovra::com::Instance * window = recording::RecordingWindow::New();
    recording::log.names[window] = name;
    if (parent) Window::parent.Set(window, parent);
    Window::position.Set(window, {x, y});
    Window::size.Set(window, {w, h});
    return window;
  }
};
