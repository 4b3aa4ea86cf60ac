/* The edit box's repaint band and the caret's report. The band collects the rows an edit changed
 * and is handed to Window_Update as one box. SetViewToCursor keeps the caret on its line and
 * reports it; scrolling the view and placing the caret in pixels come with the box's drawing.
 */
#include "gui/controls/editBoxInternal.h"
#include "gui/core/control.h"

namespace zovra::gui::controls::edit {

namespace {

int RowHeight(Instance * self) { return D(self)->space.h > 0 ? D(self)->space.h : 1; }

void Band(Instance * self, int top, int bottom) {
  Model * d = D(self);
  if (d->endY < d->startY) {
    d->startY = top;
    d->endY = bottom;
    return;
  }
  if (top < d->startY) d->startY = top;
  if (bottom > d->endY) d->endY = bottom;
}

}  // namespace

void DirtyRow(Instance * self, int y) {
  int top = (y - D(self)->viewY) * RowHeight(self);
  Band(self, top, top + RowHeight(self) - 1);
}

void DirtyFrom(Instance * self, int y) {
  int top = (y - D(self)->viewY) * RowHeight(self);
  int bottom = Window::Of(self)->clientSize.h;
  Band(self, top, bottom > top ? bottom : top + RowHeight(self) - 1);
}

void DirtyAll(Instance * self) {
  int bottom = Window::Of(self)->clientSize.h;
  Band(self, 0, bottom > 0 ? bottom : RowHeight(self) - 1);
}

void FlushDirty(Instance * self) {
  Model * d = D(self);
  if (d->endY < d->startY) return;
  if (Window::State(self, StateFlags::created) && !Window::State(self, StateFlags::destroyed)) {
    Box area{0, d->startY, Window::Of(self)->clientSize.w - 1, d->endY};
    Window_Update(self, &area);
  }
  d->startY = 0;
  d->endY = -1;
}

void NotifyCaret(Instance * self) {
  Model * d = D(self);
  Notify(EditBox::NotifyCaretMove, self, d->y + 1, d->x + 1);
}

}  // namespace zovra::gui::controls::edit

namespace zovra::gui::controls {

using namespace edit;

void EditBox_SetViewToCursor(Instance * self, bool) {
  if (!self) return;
  ClampPositions(self);
  ComputeColumn(self);
  FlushDirty(self);
  NotifyCaret(self);
}

}  // namespace zovra::gui::controls
