/* StatusBar's construction: a non-client, inactive strip anchored to the left, right and bottom
 * edges of its parent.
 */
#include "gui/controls/statusBar.h"

#include "gui/core/windowControls.h"

namespace zovra::gui::controls {

bool StatusBar::Construct(Instance * self) {
  Window::background.Set(self, 0xE5EAF5);
  Window::nonClient.Set(self, true);
  Window::inactive.Set(self, true);
  Anchor anchor{};
  anchor.left = {AnchorValueType::offset, {0}};
  anchor.right = {AnchorValueType::offset, {0}};
  anchor.bottom = {AnchorValueType::offset, {0}};
  Window::anchor.Set(self, anchor);
  return true;
}

namespace {

Instance * NewStatusBar() { return StatusBar::_class ? StatusBar::New() : nullptr; }

constexpr StatusBarCalls statusBarCalls{NewStatusBar};

}  // namespace

bool RegisterStatusBarModule(Module * module) {
  windowControls.statusBars = &statusBarCalls;
  return RegisterRuntimeClasses<StatusBar>(module);
}

}  // namespace zovra::gui::controls
