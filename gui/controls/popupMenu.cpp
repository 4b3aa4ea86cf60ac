/* PopupMenu's record and its properties. */
#include "gui/controls/popupMenu.h"

namespace zovra::gui::controls {

namespace {

void SetMenu(Instance * self, Instance * menu) {
  auto * d = PopupMenu::Of(self);
  if (menu) eInstance_IncRef(menu);
  Instance * old = d->menu;
  d->menu = menu;
  d->selected = nullptr;
  if (old) eInstance_DecRef(old);
}
Instance * GetMenu(Instance * self) { return PopupMenu::Of(self)->menu; }
void SetIsMenuBar(Instance * self, bool value) { PopupMenu::Of(self)->isMenuBar = value; }
bool GetFocus(Instance * self) { return PopupMenu::Of(self)->focus; }

}  // namespace

bool PopupMenu::Construct(Instance * self) {
  Window::borderStyle.Set(self, BorderStyle::bevel);
  Window::interim.Set(self, true);
  return true;
}

void PopupMenu::Destruct(Instance * self) { SetMenu(self, nullptr); }

void PopupMenu::Describe(ClassBuilder<PopupMenu> & c) {
  c.Property<SetMenu, GetMenu>(menu);
  c.Property<SetIsMenuBar, nullptr>(isMenuBar);
  c.Property<nullptr, GetFocus>(focus);
}

}  // namespace zovra::gui::controls
