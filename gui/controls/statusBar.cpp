/* StatusBar's fields, its height and its drawing: a raised thin bevel over the strip, each field a
 * sunken white box with its text centred and cut at the box, the caption cut where the fields
 * begin. When the strip is narrower than the fields plus 300 pixels the fields run past its right
 * edge and the caption keeps its 300 pixels.
 */
#include "gui/controls/statusBar.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "graphics/surface.h"
#include "gui/core/control.h"
#include "gui/core/guiApplication.h"
#include "gui/core/windowControls.h"
#include "object/memory/memory.h"
#include "object/text/stringUtilities.h"

namespace zovra::gui::controls {

namespace {

using namespace zovra::gfx;

// False when there is no GUI application.
bool TextMode() { return guiApp && GuiApplication::Of(guiApp)->textMode; }
// 6 pixels between fields in graphics; none in text mode.
int Gap() { return TextMode() ? 0 : 6; }

/* The room a field takes in the bar's row, its gap included. */
int64 RowWidth(Instance * field) { return (int64)StatusField::Of(field)->width + Gap(); }

// Saturates to the int range so that width sums cannot wrap.
int Clamp64(int64 value) { return (int)std::clamp<int64>(value, INT32_MIN, INT32_MAX); }

void Repaint(Instance * bar) {
  if (bar && !Destroyed(bar)) Window_Update(bar, nullptr);
}

Instance * FirstField(Instance * bar) { return static_cast<Instance *>(StatusBar::Of(bar)->fields.first); }

// The field owns its text: the new pointer is stored before the old one is freed.
void ReplaceText(Instance * field, char * copy) {
  auto * d = StatusField::Of(field);
  char * old = d->text;
  d->text = copy;
  eSystem_Delete(old);
}

void SetStatusBar(Instance * self, Instance * bar) {
  HeldInstance held(self); /* the old bar's reference may be the last */
  // RemoveField drops the old bar's reference; the hold keeps the field alive through that.
  if (Instance * current = StatusField::Of(self)->statusBar) StatusBar::RemoveField(current, self);
  if (bar) StatusBar::AddField(bar, self);
  StatusField::Of(self)->statusBar = bar;
}

void SetColor(Instance * self, uint32 value) {
  auto * d = StatusField::Of(self);
  d->color = value;
  // With colorSet, redraw uses this colour instead of the bar's foreground.
  d->colorSet = true;
  Repaint(d->statusBar);
}

/* Copied before the old text goes: a field may be given its own text. */
void SetText(Instance * self, const char * value) {
  ReplaceText(self, value ? zovra::sys::CopyString(value) : nullptr);
  Repaint(StatusField::Of(self)->statusBar);
}

void SetWidth(Instance * self, int value) {
  auto * d = StatusField::Of(self);
  if (Instance * bar = d->statusBar) {
    auto * b = StatusBar::Of(bar);
    // The total moves by the difference: total 100, width 30 changed to 50, gives 120.
    b->totalWidth = Clamp64((int64)b->totalWidth + value - d->width);
    Repaint(bar);
  }
  d->width = value;
}

/* The colour a text is written in: in text mode a sizable parent in its normal state shows black
   as white. */
uint32 TextColor(Instance * bar, uint32 color) {
  // Only black (0) is changed, and only in text mode.
  if (!TextMode() || color != 0) return color;
  Instance * parent = Window::Of(bar)->parent;
  if (!parent) return color;
  const bool sizable =
      ((uint32)Window::borderStyle.Get(parent) & (uint32)BorderStyle::sizable) == (uint32)BorderStyle::sizable;
  return sizable && Window::Of(parent)->state == WindowState::normal ? 0xFFFFFF : color;
}

void WriteClipped(Instance * surface, const Box & clip, int x, int y, const char * text) {
  Surface_Clip(surface, &clip);
  Surface_WriteText(surface, x, y, text, (int)strlen(text));
  // The clip is cleared again so later drawing isn't cut.
  Surface_Clip(surface, nullptr);
}

bool StatusBar_OnResizing(Instance *, int * width, int * height) {
  *height = std::max(*height, 18);
  if (*width == 0) *width = 80;
  return true;
}

bool StatusBar_OnLoadGraphics(Instance * self) {
  int64 total = 0;
  for (Instance * f = FirstField(self); f; f = StatusField::Of(f)->next) total += RowWidth(f);
  StatusBar::Of(self)->totalWidth = Clamp64(total);
  return true;
}

void StatusBar_OnRedraw(Instance * self, Instance * surface) {
  auto * d = StatusBar::Of(self);
  const Size client = Window::Of(self)->clientSize;
  const uint32 foreground = Window::Of(self)->foreground & 0xFFFFFF;
  // Fields are laid right to left from W - 3. With client 500 and total 100, W is 500; a 40-wide
  // field goes at x 457, and r drops to 451.
  const int64 W = std::max<int64>(client.w, (int64)d->totalWidth + 300);
  int64 r = W - 3;
  // A raised bevel just larger than the client area, drawn only in graphics mode.
  if (!TextMode()) Surface_ThinBevel(surface, false, -1, 0, client.w + 2, client.h + 1);
  Surface_TextOpacity(surface, false);
  for (Instance * f = FirstField(self); f; f = StatusField::Of(f)->next) {
    const auto * field = StatusField::Of(f);
    const int x = Clamp64(r - field->width);
    Surface_SetBackground(surface, OpaqueColor(0xFFFFFF));
    // A sunken box 2 pixels outside the field on each side, rows 2 to 17.
    if (!TextMode()) Surface_ThinBevel(surface, true, x - 2, 2, Clamp64((int64)field->width + 4), 16);
    Surface_SetForeground(surface, OpaqueColor(TextColor(self, field->colorSet ? field->color : foreground)));
    if (field->text) {
      int tw = 0, th = 0;
      Surface_TextExtent(surface, field->text, (int)strlen(field->text), &tw, &th);
      // Text is centred in the field's width and cut at its edges.
      const Box clip{x, 2, Clamp64((int64)x + field->width - 1), 17};
      WriteClipped(surface, clip, Clamp64(x + ((int64)field->width - tw) / 2), 2, field->text);
    }
    r -= RowWidth(f);
  }
  if (const char * caption = d->captionText) {
    Surface_SetForeground(surface, OpaqueColor(TextColor(self, foreground)));
    // The caption is cut at r, where the leftmost field's room begins.
    WriteClipped(surface, Box{2, 2, Clamp64(r), 17}, 2, 2, caption);
  }
}

/* The bar shows the window's caption as it changes. */
void StatusBar_CaptionChanged(Instance * bar) {
  // Keeps the caption property's pointer; the text isn't copied.
  StatusBar::Of(bar)->captionText = const_cast<char *>(Window::caption.Get(bar));
  Repaint(bar);
}

}  // namespace

void StatusField::SetTextf(Instance * self, const char * format, ...) {
  // The old text is freed first; a null format leaves the field without text.
  ReplaceText(self, nullptr);
  if (format) {
    char text[formattedTextLimit + 4];
    va_list args;
    va_start(args, format);
    // Formats into a stack buffer of formattedTextLimit + 4 bytes, then copies the result to the
    // heap.
    FormatOnCharacter(text, format, args);
    va_end(args);
    ReplaceText(self, zovra::sys::CopyString(text));
  }
  Repaint(Of(self)->statusBar);
}

// Frees the field's own text.
void StatusField::Destruct(Instance * self) { ReplaceText(self, nullptr); }

void StatusField::Describe(ClassBuilder<StatusField> & c) {
  c.Member("prev", "zovra::gui::controls::StatusField", &Data::prev);
  c.Member("next", "zovra::gui::controls::StatusField", &Data::next);
  c.Member("text", "char *", &Data::text);
  c.Member("width", "int", &Data::width);
  c.Member("color", "zovra::gfx::Color", &Data::color);
  c.Member("statusBar", "zovra::gui::controls::StatusBar", &Data::statusBar);
  c.Member("colorSet", "bool", &Data::colorSet);
  c.Property<SetStatusBar, nullptr>(statusBar);
  c.Property<SetColor, nullptr>(color);
  c.Property<SetText, nullptr>(text);
  c.Property<SetWidth, nullptr>(width);
  c.Method("void SetTextf(char * format, ...)", SetTextf);
}

void StatusBar::AddField(Instance * self, Instance * field) {
  if (!field) return;
  auto * d = Of(self);
  auto * f = StatusField::Of(field);
  // Leaving the old bar drops that bar's reference, which may be the last.
  eInstance_IncRef(field); /* the bar's reference, taken first: leaving a bar may drop the last one */
  /* Linked into a second list, or twice into one, the links would break both: a listed field moves. */
  if (Instance * current = f->statusBar) RemoveField(current, field);
  f->statusBar = self;
  d->totalWidth = Clamp64(d->totalWidth + RowWidth(field));
  // The list links through the field's prev/next members, found by their offset in the field.
  d->fields.offset = (uint32)(reinterpret_cast<char *>(&f->prev) - reinterpret_cast<char *>(field));
  d->fields.Add(field);
  Repaint(self);
}

void StatusBar::RemoveField(Instance * self, Instance * field) {
  // A field that belongs to another bar, or to none, is ignored.
  if (!field || StatusField::Of(field)->statusBar != self) return;
  auto * d = Of(self);
  // Cleared before the reference goes, so a field that outlives the bar doesn't point at it.
  StatusField::Of(field)->statusBar = nullptr;
  d->totalWidth = Clamp64(d->totalWidth - RowWidth(field));
  d->fields.Remove(field);
  eInstance_DecRef(field);
  Repaint(self);
}

void StatusBar::Clear(Instance * self) {
  while (Instance * first = FirstField(self)) RemoveField(self, first);
}

bool StatusBar::Construct(Instance * self) {
  Window::background.Set(self, 0xE5EAF5);
  // Non-client and anchored at 0 to the left, right and bottom, so it spans the parent's bottom
  // edge.
  Window::nonClient.Set(self, true);
  Window::inactive.Set(self, true);
  Anchor anchor{};
  anchor.left = {AnchorValueType::offset, {0}};
  anchor.right = {AnchorValueType::offset, {0}};
  anchor.bottom = {AnchorValueType::offset, {0}};
  Window::anchor.Set(self, anchor);
  return true;
}

void StatusBar::Destruct(Instance * self) { Clear(self); }

void StatusBar::Describe(ClassBuilder<StatusBar> & c) {
  c.Member("captionText", "char *", &Data::captionText, privateAccess);
  c.Member("fields", "zovra::sys::OldList", &Data::fields, privateAccess);
  c.Member("totalWidth", "int", &Data::totalWidth, privateAccess);
  c.Method("void AddField(zovra::gui::controls::StatusField field)", AddField);
  c.Method("void Clear(void)", Clear);
  c.Method("void RemoveField(zovra::gui::controls::StatusField field)", RemoveField);
  c.Override(Window::OnResizing, StatusBar_OnResizing);
  c.Override(Window::OnLoadGraphics, StatusBar_OnLoadGraphics);
  c.Override(Window::OnRedraw, StatusBar_OnRedraw);
  c.ClassLevelValue(Window::classIcon, "<:zovra>controls/statusBar.png");
  // Each change of the bar's caption updates the text it draws.
  c.Watch(Window::caption, StatusBar_CaptionChanged);
}

namespace {

// Null when the StatusBar class isn't registered.
Instance * NewStatusBar() { return StatusBar::_class ? StatusBar::New() : nullptr; }

constexpr StatusBarCalls statusBarCalls{NewStatusBar};

}  // namespace

bool RegisterStatusBarModule(Module * module) {
  // Makes status-bar creation available through windowControls before the classes are registered.
  windowControls.statusBars = &statusBarCalls;
  return RegisterRuntimeClasses<StatusField, StatusBar>(module);
}

}  // namespace zovra::gui::controls
