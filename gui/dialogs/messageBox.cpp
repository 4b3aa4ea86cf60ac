/* MessageBox's lines, buttons, measuring and drawing.
 *
 * The contents split at every line feed: a text ending in one gives a final empty line, the
 * empty text one empty line. The buttons come from one table per type; the positive button is
 * the default one from its creation on, and a button taking or losing the focus becomes it, so
 * Enter acts on the button last tabbed to. The lines are drawn left-aligned in a block centred
 * above the buttons' 33-pixel strip; the block's width only grows, so a box never shrinks.
 */
#include "gui/dialogs/messageBox.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "graphics/display.h"
#include "graphics/graphicsResources.h"
#include "graphics/surface.h"
#include "gui/controls/button.h"
#include "gui/core/control.h"
#include "gui/core/keyCodes.h"
#include "gui/core/windowControls.h"
#include "gui/core/windowModal.h"
#include "object/memory/memory.h"
#include "system/translations.h"

namespace zovra::gui::dialogs {

namespace {

using controls::Button;

struct BoxButton {
  MessageBoxType type;
  const char * text;
  DialogResult id;
  Key hotKey;
  int offset; /* from the client area's horizontal middle; negative is left of it */
  bool isDefault;
};

/* ORDER message box buttons: per type, in the order they are created. */
constexpr BoxButton boxButtons[] = {
    {MessageBoxType::ok, "OK", DialogResult::ok, KeyCode::o, 0, true},
    {MessageBoxType::yesNo, "No", DialogResult::no, KeyCode::n, 40, false},
    {MessageBoxType::yesNo, "Yes", DialogResult::yes, KeyCode::y, -40, true},
    {MessageBoxType::okCancel, "Cancel", DialogResult::cancel, KeyCode::escape, 40, false},
    {MessageBoxType::okCancel, "OK", DialogResult::ok, KeyCode::o, -40, true},
    {MessageBoxType::yesNoCancel, "No", DialogResult::no, KeyCode::n, 0, false},
    {MessageBoxType::yesNoCancel, "Cancel", DialogResult::cancel, KeyCode::escape, 72, false},
    {MessageBoxType::yesNoCancel, "Yes", DialogResult::yes, KeyCode::y, -72, true},
};

constexpr int buttonWidth = 64;
constexpr int buttonBottom = 7;
constexpr int buttonStrip = 33;   /* the client area's bottom pixels the buttons take */
constexpr int minTextWidth = 144; /* two buttons side by side */
constexpr int minTextWidthThree = 208;
constexpr int sideMargins = 24;
constexpr int topAndBottom = 40;
constexpr int textLimit = INT_MAX / 4;

void FreeLines(Instance * self) {
  auto & lines = MessageBox::Of(self)->lines;
  while (auto * line = static_cast<MsgLine *>(lines.first)) {
    lines.Remove(line);
    eSystem_Delete(line->text);
    eSystem_Delete(line);
  }
}

void AppendLine(Instance * self, const char * start, size_t length) {
  auto * line = static_cast<MsgLine *>(eSystem_New0(sizeof(MsgLine)));
  char * text = line ? static_cast<char *>(eSystem_New(length + 1)) : nullptr;
  if (!text) {
    eSystem_Delete(line);
    return;
  }
  memcpy(text, start, length);
  text[length] = '\0';
  line->text = text;
  line->len = (int)length;
  MessageBox::Of(self)->lines.Add(line);
}

void SetContents(Instance * self, const char * text) {
  FreeLines(self);
  if (!text) return;
  size_t n = strlen(text), start = 0;
  for (size_t i = 0; i <= n; i++) {
    if (i < n && text[i] != '\n') continue;
    AppendLine(self, text + start, i - start);
    start = i + 1;
  }
}

void SetType(Instance * self, MessageBoxType type) { MessageBox::Of(self)->type = type; }

/* The button that takes or loses the focus becomes the box's default one. */
bool MessageBox_NotifyActivate(Instance *, Instance * button, bool, Instance *) {
  if (!Destroyed(button)) Window::isDefault.Set(button, true);
  return true;
}

bool MessageBox_OnPostCreate(Instance * self) {
  MessageBoxType type = MessageBox::Of(self)->type;
  for (const BoxButton & b : boxButtons) {
    if (b.type != type) continue;
    Instance * button = Button::New();
    if (!button) continue;
    Window::parent.Set(button, self);
    Window::master.Set(button, self);
    Window::text.Set(button, GetTranslatedString(self->_class->module, b.text, nullptr));
    Window::id.Set(button, (int64)b.id);
    Window::hotKey.Set(button, b.hotKey);
    Window::isDefault.Set(button, b.isDefault);
    SizeAnchor size{{buttonWidth, 0}, false, false};
    Window::sizeAnchor.Set(button, size);
    Anchor anchor{};
    /* Centred: without a left or right edge the distance is taken from the middle. */
    anchor.horz.type = AnchorValueType::none;
    anchor.horz.distance = b.offset;
    anchor.bottom = {AnchorValueType::offset, {buttonBottom}};
    Window::anchor.Set(button, anchor);
    Button::NotifyClicked.SetOn(button, &Window_ButtonCloseDialog);
    Window::NotifyActivate.SetOn(button, &MessageBox_NotifyActivate);
    Window::Create(button);
  }
  return true;
}

bool MessageBox_OnResizing(Instance * self, int * width, int * height) {
  auto * d = MessageBox::Of(self);
  const int floor = d->type == MessageBoxType::yesNoCancel ? minTextWidthThree : minTextWidth;
  *width = std::max(*width, std::max(d->textWidth, floor) + sideMargins);
  *height = std::max(*height, std::max(d->textHeight, buttonStrip) + topAndBottom);
  return true;
}

bool MessageBox_OnLoadGraphics(Instance * self) {
  auto * d = MessageBox::Of(self);
  d->textHeight = 0;
  Instance * display = Window::DisplayOf(self);
  Instance * font = Window::Of(self)->usedFont;
  if (!display || !font) return true;
  for (auto * line = static_cast<MsgLine *>(d->lines.first); line; line = line->next) {
    const bool empty = line->len == 0;
    int w = 0, h = 0;
    zovra::gfx::Display_FontExtent(display, zovra::gfx::FontResource::Of(font)->font, empty ? " " : line->text,
                                   empty ? 1 : line->len, &w, &h);
    if (h) d->lineHeight = h;
    /* held far below the int range: the sizes and places computed from them cannot wrap */
    d->textHeight = std::min(d->textHeight + h, textLimit);
    d->textWidth = std::min(std::max(d->textWidth, w), textLimit);
  }
  return true;
}

void MessageBox_OnRedraw(Instance * self, Instance * surface) {
  if (!surface) return;
  auto * d = MessageBox::Of(self);
  auto * w = Window::Of(self);
  int y = (w->clientSize.h - buttonStrip - d->textHeight) / 2;
  const int x = (w->clientSize.w - d->textWidth) / 2;
  for (auto * line = static_cast<MsgLine *>(d->lines.first); line; line = line->next) {
    zovra::gfx::Surface_WriteText(surface, x, y, line->text, line->len);
    if (y > textLimit) break; /* past any surface */
    y += d->lineHeight;
  }
}

}  // namespace

void MsgLineClass::Describe(ClassBuilder<MsgLineClass> & c) {
  c.Member("prev", "MessageBox_zc}zovra::gui::dialogs::MsgLine", &Data::prev);
  c.Member("next", "MessageBox_zc}zovra::gui::dialogs::MsgLine", &Data::next);
  c.Member("text", "char *", &Data::text);
  c.Member("len", "int", &Data::len);
}

bool MessageBox::Construct(Instance * self) {
  Window::background.Set(self, 0xE5EAF5);
  Window::hasClose.Set(self, true);
  Window::tabCycle.Set(self, true);
  Window::nativeDecorations.Set(self, true);
  return true;
}

void MessageBox::Destruct(Instance * self) { FreeLines(self); }

void MessageBox::Describe(ClassBuilder<MessageBox> & c) {
  c.Override(Window::OnPostCreate, MessageBox_OnPostCreate);
  c.Override(Window::OnResizing, MessageBox_OnResizing);
  c.Override(Window::OnLoadGraphics, MessageBox_OnLoadGraphics);
  c.Override(Window::OnRedraw, MessageBox_OnRedraw);
  c.Property<SetType, nullptr>(type);
  c.Property<SetContents, nullptr>(contents);
}

namespace {

/* The window core's question before closing a modified document (gui/core/windowControls.h). */
Instance * Question(Instance * master, const char * caption, const char * contents) {
  Instance * box = MessageBox::_class ? MessageBox::New() : nullptr;
  if (!box) return nullptr;
  Window::master.Set(box, master);
  MessageBox::type.Set(box, MessageBoxType::yesNoCancel);
  Window::caption.Set(box, caption);
  MessageBox::contents.Set(box, contents);
  return box;
}

constexpr MessageBoxCalls messageBoxCalls{Question};

}  // namespace

bool RegisterMessageBoxModule(Module * module) {
  windowControls.messageBoxes = &messageBoxCalls;
  return RegisterRuntimeClasses<MessageBoxTypeClass, MsgLineClass, MessageBox>(module);
}

}  // namespace zovra::gui::dialogs
