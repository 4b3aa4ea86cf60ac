/* WindowList's construction values. */
#include "gui/dialogs/windowList.h"

#include "gui/core/windowControls.h"
#include "system/translations.h"

namespace zovra::gui::dialogs {

bool WindowList::Construct(Instance * self) {
  Window::minClientSize.Set(self, Size{300, 300});
  Window::text.Set(self, GetTranslatedString(self->_class->module, "Windows", nullptr));
  Window::tabCycle.Set(self, true);
  Window::borderStyle.Set(self, BorderStyle::sizable);
  Window::hasClose.Set(self, true);
  Window::background.Set(self, 0xE5EAF5);
  return true;
}

namespace {

/* The window core's Windows... command (gui/core/windowControls.h). */
Instance * NewWindowList() { return WindowList::_class ? WindowList::New() : nullptr; }

constexpr WindowListCalls windowListCalls{NewWindowList};

}  // namespace

bool RegisterWindowListModule(Module * module) {
  windowControls.windowLists = &windowListCalls;
  return RegisterRuntimeClasses<WindowList>(module);
}

}  // namespace zovra::gui::dialogs
