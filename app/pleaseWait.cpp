/* PleaseWait: a fixed window with one progress bar filling it. */
#include "app/pleaseWait.h"

#include "gui/controls/progressBar.h"
#include "gui/core/anchor.h"
#include "gui/core/window.h"

namespace zovra::app {

using zovra::gui::Window;

// The window is not created automatically. It has a fixed border and a 400×30 client area filled
// by one progress bar, which is held with one reference.
bool PleaseWait::Construct(Instance * self) {
  Data * d = Of(self);
  Window::autoCreate.Set(self, false);
  Window::borderStyle.Set(self, zovra::gui::BorderStyle::fixed);
  Window::text.Set(self, "Please wait while adding image(s) to the queue...");
  Window::clientSize.Set(self, {400, 30});
  d->progress = zovra::gui::controls::ProgressBar::New();
  // Without its bar, construction fails.
  if (!d->progress) return false;
  eInstance_IncRef(d->progress);
  Window::parent.Set(d->progress, self);
  zovra::gui::Anchor fill{};
  // Zero offsets on all four sides make the bar fill the client area and follow its size.
  for (zovra::gui::AnchorValue * v : {&fill.left, &fill.top, &fill.right, &fill.bottom})
    *v = {zovra::gui::AnchorValueType::offset, {0}};
  Window::anchor.Set(d->progress, fill);
  return true;
}

void PleaseWait::Destruct(Instance * self) {
  Data * d = Of(self);
  // The bar's reference is released and the pointer cleared.
  if (d->progress) eInstance_DecRef(d->progress);
  d->progress = nullptr;
}

// Publishes the bar under the name "progressBar".
void PleaseWait::Describe(ClassBuilder<PleaseWait> & c) { c.Member("progressBar", "zovra::gui::controls::ProgressBar", &Data::progress); }

}  // namespace zovra::app
