/* ProgressBar's drawing, its sizing (80 x 20 unless asked otherwise) and its two values. */
#include "gui/controls/progressBar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "graphics/surface.h"
#include "gui/core/control.h"

namespace zovra::gui::controls {

namespace {

/* A double truncated toward zero and held inside int. */
int SaturatedInt(double value) {
  // A NaN compares unequal to itself and becomes 0. The two bounds catch values a plain cast could
  // not represent, so 3e9 gives 2147483647 and -3e9 gives the int minimum.
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return (int)value;
}

void ProgressBar_OnRedraw(Instance * self, Instance * surface) {
  auto * d = ProgressBar::Of(self);
  // A zero range leaves the client area undrawn, with neither fill nor percentage.
  if (!surface || !d->range) return;
  auto * w = Window::Of(self);
  const int cw = w->clientSize.w, ch = w->clientSize.h;
  const int barEnd = ProgressBarEnd(cw, d->progress, d->range);
  zovra::gfx::Surface_SetBackground(surface, 0xFF0000AAu);
  zovra::gfx::Surface_Area(surface, 0, 0, barEnd, ch - 1);
  char text[16];
  // The percentage is saturated to at most 2147483647, so its ten digits, the percent sign and the
  // terminator fit in 16 bytes.
  const int len = snprintf(text, sizeof text, "%d%%", ProgressBarPercent(d->progress, d->range));
  int tw = 0, th = 0;
  zovra::gfx::Surface_TextExtent(surface, text, len, &tw, &th);
  zovra::gfx::Surface_SetForeground(surface, 0xFFFFFFFFu);
  // The text ends where the fill ends. It starts at column 0 instead when it is wider than the
  // fill.
  zovra::gfx::Surface_WriteText(surface, std::max(0, barEnd - tw), (ch - th) / 2, text, len);
}

bool ProgressBar_OnResizing(Instance *, int * width, int * height) {
  // A zero width or height takes the default 80 x 20; any other size passes unchanged.
  if (!*width) *width = 80;
  if (!*height) *height = 20;
  return true;
}

void Redraw(Instance * self) {
  // Setting a property on a destroyed bar stores the value without asking for a redraw.
  if (!Destroyed(self)) Window_Update(self, nullptr);
}

void SetProgress(Instance * self, uint32 value) {
  ProgressBar::Of(self)->progress = value;
  Redraw(self);
}
uint32 GetProgress(Instance * self) { return ProgressBar::Of(self)->progress; }

void SetRange(Instance * self, uint32 value) {
  ProgressBar::Of(self)->range = value;
  Redraw(self);
}
uint32 GetRange(Instance * self) { return ProgressBar::Of(self)->range; }

}  // namespace

int ProgressBarEnd(int width, uint32 progress, uint32 range) {
  if (!range) return 0;
  // Done in double, so width * progress cannot wrap. Width 200, progress 30 and range 120 give 50;
  // progress 300 gives 500, which the min cuts to 200.
  const double end = (double)width * progress / range;
  return SaturatedInt(std::min(end, (double)width));
}

int ProgressBarPercent(uint32 progress, uint32 range) {
  if (!range) return 0;
  // The 100.0 makes the product double, so 4294967295 * 100 cannot wrap; progress 300 over range
  // 120 shows 250%.
  return SaturatedInt(progress * 100.0 / range);
}

bool ProgressBar::Construct(Instance * self) {
  Window::background.Set(self, 0xE5EAF5);
  Window::borderStyle.Set(self, BorderStyle::deep);
  return true;
}

void ProgressBar::Describe(ClassBuilder<ProgressBar> & c) {
  c.ClassLevelValue(Window::classIcon, "<:zovra>controls/progressBar.png");
  c.Member("progress", "uint", &Data::progress, privateAccess);
  c.Member("range", "uint", &Data::range, privateAccess);
  c.Override(Window::OnRedraw, ProgressBar_OnRedraw);
  c.Override(Window::OnResizing, ProgressBar_OnResizing);
  c.Property<SetProgress, GetProgress>(progress).Category("Data");
  c.Property<SetRange, GetRange>(range).Category("Data");
}

bool RegisterProgressBarModule(Module * module) { return RegisterRuntimeClasses<ProgressBar>(module); }

}  // namespace zovra::gui::controls
