/* Windows that record the input they receive, for the key, mouse and focus tests.
 *
 * An InputWindow logs every key and mouse handler call as "name Handler value" (the key, or the
 * client point "x,y") and its activation changes, and answers "consumed" for the calls a test
 * lists in `consume` ("name Handler"). A test builds a small tree of them on the Test driver,
 * injects events through Window::KeyMessage or Window::MouseMessage and compares the log.
 */
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gui/core/window.h"
#include "gui/core/windowInternal.h"
#include "tests/gui/guiFixture.h"

namespace input_test {

using zovra::com::Instance;
using zovra::com::uint32;

struct Log {
  std::vector<std::string> events;
  std::map<Instance *, std::string> names;
  std::set<std::string> consume;                         /* "name Handler" answered false */
  std::set<std::string> stop;                            /* "name OnActivate" / "name OnDeactivate" clearing goOn */
  std::set<Instance *> edges;                            /* windows whose 4-pixel border resizes */
  std::set<Instance *> titles;                           /* windows whose top 10 pixels move them */
  std::function<void(Instance *, const char *)> onEvery; /* run at every call, before `actions` */
  std::map<Instance *, std::function<void(Instance *, const char *)>> actions; /* run at each call */

  std::string Name(Instance * w) {
    auto it = names.find(w);
    return it == names.end() ? "?" : it->second;
  }
  bool Record(Instance * w, const char * handler, const std::string & value) {
    if (!names.count(w)) return true;
    events.push_back(Name(w) + " " + handler + (value.empty() ? "" : " " + value));
    if (onEvery) onEvery(w, handler);
    auto action = actions.find(w);
    if (action != actions.end()) action->second(w, handler);
    return !consume.count(Name(w) + " " + handler);
  }
};
inline Log log;

#define INPUT_KEY_HANDLER(Handler)                                   \
  inline bool Input_##Handler(Instance * self, uint32 key, uint32) { \
    return log.Record(self, #Handler, std::to_string(key));          \
  }
INPUT_KEY_HANDLER(OnKeyDown)
INPUT_KEY_HANDLER(OnKeyHit)
INPUT_KEY_HANDLER(OnKeyUp)
INPUT_KEY_HANDLER(OnSysKeyDown)
INPUT_KEY_HANDLER(OnSysKeyHit)
INPUT_KEY_HANDLER(OnSysKeyUp)
#undef INPUT_KEY_HANDLER

#define INPUT_MOUSE_HANDLER(Handler)                                                \
  inline bool Input_##Handler(Instance * self, int x, int y, uint32) {              \
    return log.Record(self, #Handler, std::to_string(x) + "," + std::to_string(y)); \
  }
INPUT_MOUSE_HANDLER(OnMouseMove)
INPUT_MOUSE_HANDLER(OnMouseOver)
INPUT_MOUSE_HANDLER(OnLeftButtonDown)
INPUT_MOUSE_HANDLER(OnLeftButtonUp)
INPUT_MOUSE_HANDLER(OnRightButtonDown)
INPUT_MOUSE_HANDLER(OnMiddleButtonDown)
#undef INPUT_MOUSE_HANDLER

inline bool Input_OnMouseLeave(Instance * self, uint32) { return log.Record(self, "OnMouseLeave", ""); }
inline bool Input_OnActivate(Instance * self, bool active, Instance *, bool * goOn, bool) {
  const char * handler = active ? "OnActivate" : "OnDeactivate";
  if (goOn && log.stop.count(log.Name(self) + " " + handler)) *goOn = false;
  return log.Record(self, handler, "");
}

inline bool Input_IsMouseMoving(Instance * self, int, int y, int, int) { return log.titles.count(self) && y < 10; }
inline bool Input_IsMouseResizing(Instance * self, int x, int y, int w, int h, bool * rx, bool * ry, bool * rex,
                                  bool * rey) {
  if (!log.edges.count(self)) return false;
  *rx = x < 4, *ry = y < 4, *rex = x >= w - 4, *rey = y >= h - 4;
  return *rx || *ry || *rex || *rey;
}

struct InputWindow : zovra::com::RuntimeClass<InputWindow> {
  static constexpr zovra::com::ClassDeclaration declaration{"test::InputWindow", "zovra::gui::Window",
                                                            zovra::com::normalClass};
  static void Describe(zovra::com::ClassBuilder<InputWindow> & c) {
    using zovra::gui::Window;
    c.Override(Window::OnKeyDown, Input_OnKeyDown);
    c.Override(Window::OnKeyHit, Input_OnKeyHit);
    c.Override(Window::OnKeyUp, Input_OnKeyUp);
    c.Override(Window::OnSysKeyDown, Input_OnSysKeyDown);
    c.Override(Window::OnSysKeyHit, Input_OnSysKeyHit);
    c.Override(Window::OnSysKeyUp, Input_OnSysKeyUp);
    c.Override(Window::OnMouseMove, Input_OnMouseMove);
    c.Override(Window::OnMouseOver, Input_OnMouseOver);
    c.Override(Window::OnMouseLeave, Input_OnMouseLeave);
    c.Override(Window::OnLeftButtonDown, Input_OnLeftButtonDown);
    c.Override(Window::OnLeftButtonUp, Input_OnLeftButtonUp);
    c.Override(Window::OnRightButtonDown, Input_OnRightButtonDown);
    c.Override(Window::OnMiddleButtonDown, Input_OnMiddleButtonDown);
    c.Override(Window::OnActivate, Input_OnActivate);
    c.Override(Window::IsMouseMoving, Input_IsMouseMoving);
    c.Override(Window::IsMouseResizing, Input_IsMouseResizing);
  }
};

}  // namespace input_test

/* A GUI application with the InputWindow class and an empty log. */
class InputFixture : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    ASSERT_NE(zovra::com::RegisterRuntimeClass<input_test::InputWindow>(app), nullptr);
    RegisterMore();
    StartGui();
    input_test::log = {};
  }
  void TearDown() override {
    input_test::log = {};
    GuiFixture::TearDown();
  }
  /* A test's own classes, registered before the application becomes a GUI one. */
  virtual void RegisterMore() {}
  /* A window named `name` at (x, y) in its parent, of the given size; not created yet. */
  zovra::com::Instance * Make(const char * name, zovra::com::Instance * parent, int x = 0, int y = 0, int w = 100,
                              int h = 80) {
    using zovra::gui::Window;
    zovra::com::Instance * window = input_test::InputWindow::New();
    input_test::log.names[window] = name;
    if (parent) Window::parent.Set(window, parent);
    Window::position.Set(window, {x, y});
    Window::size.Set(window, {w, h});
    return window;
  }
};
