/* A window that records what it is told, for the tests of input, activation and a window's life.
 *
 * A RecordingWindow named in `recording::log.names` logs each handler call as "name Handler value":
 * keys and mouse calls and its activation changes in `events` (the key, or the client point "x,y";
 * with `details`, the key's modifiers and character, the point's buttons and modifiers), its
 * creation, graphics and destruction in `lifecycle`, its state changes in `states` ("name state").
 * Windows it does not name record nothing, and no window records the handlers in `quiet`. What it
 * answers is set by the log: false for the input calls a test lists in `consume` ("name Handler")
 * and for the creation steps it lists in `refuse` ("OnCreate", "OnLoadGraphics"); a move by the
 * title and a resize by the edges for the windows in `titles` and `edges`. A test builds a tree of
 * them, drives it (Window::KeyMessage, MouseMessage, Create, Destroy, or the system's messages)
 * and compares the logs.
 */
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gui/core/key.h"
#include "gui/core/window.h"

namespace recording {

using zovra::com::Instance;
using zovra::com::int64;
using zovra::com::uint32;

struct Log {
  std::vector<std::string> events;    /* keys, mouse calls and activation */
  std::vector<std::string> lifecycle; /* creation, graphics loads and destruction */
  std::vector<std::string> states;    /* "name state" for each OnStateChange */
  std::map<Instance *, std::string> names;
  std::set<std::string> consume;                         /* "name Handler" answered false */
  std::set<std::string> quiet;                           /* "Handler"s answered as by a plain window */
  std::set<std::string> refuse;                          /* "OnCreate", "OnLoadGraphics": answered false */
  std::set<std::string> stop;                            /* "name OnActivate" / "name OnDeactivate" clearing goOn */
  std::set<Instance *> edges;                            /* windows whose 4-pixel border resizes */
  std::set<Instance *> titles;                           /* windows whose top 10 pixels move them */
  bool details = false;                                  /* keys and points with their modifiers */
  bool skinHitTests = false;                             /* others' moves and resizes as a plain window's */
  std::function<void(Instance *, const char *)> onEvery; /* run at every input call, before `actions` */
  std::map<Instance *, std::function<void(Instance *, const char *)>> actions; /* run at each input call */

  std::string Name(Instance * w) const {
    auto it = names.find(w);
    return it == names.end() ? "?" : it->second;
  }
  bool Named(Instance * w) const { return names.count(w) > 0; }

  /* An input or activation call: logged, the test's actions run, the answer given. */
  bool Record(Instance * w, const char * handler, const std::string & value) {
    if (!Named(w) || quiet.count(handler)) return true;
    events.push_back(Line(w, handler, value));
    if (onEvery) onEvery(w, handler);
    auto action = actions.find(w);
    if (action != actions.end()) action->second(w, handler);
    return !consume.count(Name(w) + " " + handler);
  }
  /* A step of the window's life: logged; the answer is false for a refused step. */
  bool RecordLife(Instance * w, const char * handler, const std::string & value = "") {
    if (Named(w) && !quiet.count(handler)) lifecycle.push_back(Line(w, handler, value));
    return !refuse.count(handler);
  }
  std::string Line(Instance * w, const char * handler, const std::string & value) const {
    return Name(w) + " " + handler + (value.empty() ? "" : " " + value);
  }
  /* Whether `line` was logged as a lifecycle step. */
  bool Lived(const std::string & line) const {
    for (const std::string & l : lifecycle)
      if (l == line) return true;
    return false;
  }
  /* Whether `line` ("name state") was logged as a state change. */
  bool StateArrived(const std::string & line) const {
    for (const std::string & l : states)
      if (l == line) return true;
    return false;
  }
};
inline Log log;

/* The key as logged: its number; with details, "code", the modifiers as "+s", "+c", "+a", then
   the character's number. */
inline std::string KeyText(uint32 key, uint32 ch) {
  if (!log.details) return std::to_string(key);
  using zovra::gui::KeyModifier;
  std::string text = std::to_string(zovra::gui::KeyCodeOf(key));
  if (key & KeyModifier::shift) text += "+s";
  if (key & KeyModifier::ctrl) text += "+c";
  if (key & KeyModifier::alt) text += "+a";
  return text + " " + std::to_string(ch);
}

/* The point as logged: "x,y" in client coordinates; with details, then the buttons and
   modifiers, and "side" for a consequential move. */
inline std::string PointText(int x, int y, uint32 mods) {
  std::string text = std::to_string(x) + "," + std::to_string(y);
  if (!log.details) return text;
  using zovra::gui::ModifierFlag;
  const std::pair<uint32, const char *> flags[] = {{ModifierFlag::left, " L"},           {ModifierFlag::middle, " M"},
                                                   {ModifierFlag::right, " R"},          {ModifierFlag::shift, " s"},
                                                   {ModifierFlag::ctrl, " c"},           {ModifierFlag::alt, " a"},
                                                   {ModifierFlag::isSideEffect, " side"}};
  for (const auto & [flag, name] : flags)
    if (mods & flag) text += name;
  return text;
}

#define RECORDING_KEY_HANDLER(Handler)                                   \
  inline bool Record_##Handler(Instance * self, uint32 key, uint32 ch) { \
    return log.Record(self, #Handler, KeyText(key, ch));                 \
  }
RECORDING_KEY_HANDLER(OnKeyDown)
RECORDING_KEY_HANDLER(OnKeyHit)
RECORDING_KEY_HANDLER(OnKeyUp)
RECORDING_KEY_HANDLER(OnSysKeyDown)
RECORDING_KEY_HANDLER(OnSysKeyHit)
RECORDING_KEY_HANDLER(OnSysKeyUp)
#undef RECORDING_KEY_HANDLER

#define RECORDING_MOUSE_HANDLER(Handler)                                     \
  inline bool Record_##Handler(Instance * self, int x, int y, uint32 mods) { \
    return log.Record(self, #Handler, PointText(x, y, mods));                \
  }
RECORDING_MOUSE_HANDLER(OnMouseMove)
RECORDING_MOUSE_HANDLER(OnMouseOver)
RECORDING_MOUSE_HANDLER(OnLeftButtonDown)
RECORDING_MOUSE_HANDLER(OnLeftButtonUp)
RECORDING_MOUSE_HANDLER(OnLeftDoubleClick)
RECORDING_MOUSE_HANDLER(OnRightButtonDown)
RECORDING_MOUSE_HANDLER(OnRightDoubleClick)
RECORDING_MOUSE_HANDLER(OnMiddleButtonDown)
RECORDING_MOUSE_HANDLER(OnMiddleDoubleClick)
#undef RECORDING_MOUSE_HANDLER

inline bool Record_OnMouseLeave(Instance * self, uint32) { return log.Record(self, "OnMouseLeave", ""); }
inline bool Record_OnActivate(Instance * self, bool active, Instance *, bool * goOn, bool) {
  const char * handler = active ? "OnActivate" : "OnDeactivate";
  if (goOn && log.stop.count(log.Name(self) + " " + handler)) *goOn = false;
  return log.Record(self, handler, "");
}

/* What a plain window answers: the body Window's own table holds (the skin's, while one is
   applied), or what an empty slot answers. */
template <typename Handle, typename... Args>
auto AsPlainWindow(const Handle & handle, Instance * self, Args... args) {
  using Body = typename Handle::Body;
  using Result = decltype(std::declval<Body>()(self, args...));
  const zovra::com::Function body = zovra::gui::Window::_class->_vTbl[handle.Slot()];
  if (body == zovra::com::EmptySlot()) return zovra::com::EmptySlotResult<Result>();
  return reinterpret_cast<Body>(body)(self, args...);
}

inline bool Record_IsMouseMoving(Instance * self, int x, int y, int w, int h) {
  if (log.titles.count(self)) return y < 10;
  return log.skinHitTests && AsPlainWindow(zovra::gui::Window::IsMouseMoving, self, x, y, w, h);
}
inline bool Record_IsMouseResizing(Instance * self, int x, int y, int w, int h, bool * rx, bool * ry, bool * rex,
                                   bool * rey) {
  if (!log.edges.count(self))
    return log.skinHitTests && AsPlainWindow(zovra::gui::Window::IsMouseResizing, self, x, y, w, h, rx, ry, rex, rey);
  *rx = x < 4, *ry = y < 4, *rex = x >= w - 4, *rey = y >= h - 4;
  return *rx || *ry || *rex || *rey;
}

inline bool Record_OnCreate(Instance * self) { return log.RecordLife(self, "OnCreate"); }
inline bool Record_OnLoadGraphics(Instance * self) { return log.RecordLife(self, "OnLoadGraphics"); }
inline bool Record_OnPostCreate(Instance * self) { return log.RecordLife(self, "OnPostCreate"); }
inline void Record_OnApplyGraphics(Instance * self) { log.RecordLife(self, "OnApplyGraphics"); }
inline void Record_OnUnloadGraphics(Instance * self) { log.RecordLife(self, "OnUnloadGraphics"); }
inline void Record_OnDestroy(Instance * self) { log.RecordLife(self, "OnDestroy"); }
inline void Record_OnDestroyed(Instance * self) { log.RecordLife(self, "OnDestroyed"); }
inline void Record_OnChildAddedOrRemoved(Instance * self, Instance * child, bool removed) {
  log.RecordLife(self, "OnChildAddedOrRemoved", log.Name(child) + (removed ? " removed" : " added"));
}
inline void Record_NotifyDestroyed(Instance * master, Instance * window, int64 result) {
  log.RecordLife(master, "NotifyDestroyed", log.Name(window) + " " + std::to_string(result));
}
inline bool Record_OnStateChange(Instance * self, zovra::gui::WindowState state, uint32) {
  if (log.Named(self)) log.states.push_back(log.Name(self) + " " + std::to_string((int)state));
  return true;
}

struct RecordingWindow : zovra::com::RuntimeClass<RecordingWindow> {
  static constexpr zovra::com::ClassDeclaration declaration{"test::RecordingWindow", "zovra::gui::Window",
                                                            zovra::com::normalClass};
  static void Describe(zovra::com::ClassBuilder<RecordingWindow> & c) {
    using zovra::gui::Window;
    c.Override(Window::OnKeyDown, Record_OnKeyDown);
    c.Override(Window::OnKeyHit, Record_OnKeyHit);
    c.Override(Window::OnKeyUp, Record_OnKeyUp);
    c.Override(Window::OnSysKeyDown, Record_OnSysKeyDown);
    c.Override(Window::OnSysKeyHit, Record_OnSysKeyHit);
    c.Override(Window::OnSysKeyUp, Record_OnSysKeyUp);
    c.Override(Window::OnMouseMove, Record_OnMouseMove);
    c.Override(Window::OnMouseOver, Record_OnMouseOver);
    c.Override(Window::OnMouseLeave, Record_OnMouseLeave);
    c.Override(Window::OnLeftButtonDown, Record_OnLeftButtonDown);
    c.Override(Window::OnLeftButtonUp, Record_OnLeftButtonUp);
    c.Override(Window::OnLeftDoubleClick, Record_OnLeftDoubleClick);
    c.Override(Window::OnRightButtonDown, Record_OnRightButtonDown);
    c.Override(Window::OnRightDoubleClick, Record_OnRightDoubleClick);
    c.Override(Window::OnMiddleButtonDown, Record_OnMiddleButtonDown);
    c.Override(Window::OnMiddleDoubleClick, Record_OnMiddleDoubleClick);
    c.Override(Window::OnActivate, Record_OnActivate);
    c.Override(Window::IsMouseMoving, Record_IsMouseMoving);
    c.Override(Window::IsMouseResizing, Record_IsMouseResizing);
    c.Override(Window::OnCreate, Record_OnCreate);
    c.Override(Window::OnLoadGraphics, Record_OnLoadGraphics);
    c.Override(Window::OnPostCreate, Record_OnPostCreate);
    c.Override(Window::OnApplyGraphics, Record_OnApplyGraphics);
    c.Override(Window::OnUnloadGraphics, Record_OnUnloadGraphics);
    c.Override(Window::OnDestroy, Record_OnDestroy);
    c.Override(Window::OnDestroyed, Record_OnDestroyed);
    c.Override(Window::OnChildAddedOrRemoved, Record_OnChildAddedOrRemoved);
    c.Override(Window::NotifyDestroyed, Record_NotifyDestroyed);
    c.Override(Window::OnStateChange, Record_OnStateChange);
  }
};

}  // namespace recording
