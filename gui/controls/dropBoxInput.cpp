/* DropBox: the keys, the press on the box and the drawing. */
#include <cstring>

#include "gui/controls/button.h"
#include "gui/controls/dataBox.h"
#include "gui/controls/dropBoxInternal.h"
#include "gui/controls/editBox.h"
#include "gui/controls/listBox.h"
#include "gui/controls/scrollBar.h"
#include "gui/controls/typeHooks.h"
#include "gui/core/control.h"
#include "gui/core/guiApplication.h"
#include "gui/core/key.h"
#include "gui/core/keyCodes.h"
#include "gui/core/skin.h"

namespace zovra::gui::controls {

using namespace dropbox;

namespace {

// Both tests are null-safe and come out false while the list or data box class has no registered
// class, so EditsListCell is then false.
bool IsListBox(Instance * w) { return w && ListBox::_class && eClass_IsDerived(w->_class, ListBox::_class); }
bool IsDataBox(Instance * w) { return w && DataBox::_class && eClass_IsDerived(w->_class, DataBox::_class); }

/* The box edits a list cell: its master, or its data box's master, is a list. */
bool EditsListCell(Instance * self) {
  Instance * master = Master(self);
  if (IsListBox(master)) return true;
  return IsDataBox(master) && IsListBox(Window::Of(master)->master);
}

// Returns the handler's result: true leaves the key to others, as it does for Right and Space
// while editText is on, so the edit box gets them. Otherwise the key opens or closes the pull-down
// and returns false.
bool Toggle(Instance * self, Key code) {
  auto * d = DropBox::Of(self);
  const bool editText = DropBox::Bit(self, DropBoxBits::editText);
  if (editText && (code == KeyCode::right || code == KeyCode::space)) return true;
  // Keeps the box alive through Close, whose NotifyClose may destroy it; that is why Destroyed is
  // checked before the text is handed over.
  HeldInstance held(self);
  if (d->pullDown) {
    Close(self, true);
    if (editText && !Destroyed(self)) {
      // Closing by key abandons typed text: modified text goes out unconfirmed, then the focus
      // goes back to the edit box if it still exists.
      SendTextIfModified(self, false);
      if (Instance * edit = d->editBox)
        if (Created(edit)) Window_Activate(edit);
    }
  } else {
    // Opening by key sets the list to the box's choice first and gives no press, unlike a click.
    Open(self, true, false);
  }
  Redraw(self);
  return false;
}

bool Navigation(Key code) {
  return code == KeyCode::up || code == KeyCode::down || code == KeyCode::wheelUp || code == KeyCode::wheelDown ||
         code == KeyCode::home || code == KeyCode::end || code == KeyCode::pageUp || code == KeyCode::pageDown;
}

/* The row a navigation key reaches among the starting row's siblings, or null for none. */
Instance * Reach(Instance * self, Instance * start, Key code) {
  auto * d = DropBox::Of(self);
  Instance * parent = DataRow::Of(start)->parent;
  // Home and End stay on the start's level: the parent's sub-rows, or the list's top rows for a
  // row with no parent.
  auto & siblings = parent ? DataRow::Of(parent)->subRows : ListBox::Of(d->listBox)->rows;
  auto next = [](Instance * r) { return DataRow::Of(r)->next; };
  auto prev = [](Instance * r) { return DataRow::Of(r)->prev; };
  // A page key moves up to maxShown rows and stops at the end. With maxShown 5 and ten rows,
  // pageDown from row 2 reaches row 7, and from row 8 it reaches row 10. A step of zero returns
  // the start, which OnKeyHit treats as no move.
  const int step = d->maxShown > 0 ? d->maxShown : 0;
  switch (code) {
    case KeyCode::up:
    // Up and down give null at either end, which the caller takes as nothing to do.
    case KeyCode::wheelUp: return prev(start);
    case KeyCode::down:
    case KeyCode::wheelDown: return next(start);
    case KeyCode::home: return static_cast<Instance *>(siblings.first);
    case KeyCode::end: return static_cast<Instance *>(siblings.last);
    case KeyCode::pageUp:
    case KeyCode::pageDown: {
      Instance * r = start;
      for (int i = 0; i < step; i++) {
        Instance * further = code == KeyCode::pageUp ? prev(r) : next(r);
        if (!further) break;
        r = further;
      }
      return r;
    }
    default: return nullptr;
  }
}

}  // namespace

bool DropBox_OnKeyDown(Instance * self, uint32 key, uint32) {
  auto * d = DropBox::Of(self);
  const Key code = KeyCodeOf(key);
  const bool open = d->pullDown != nullptr;
  // Right goes untouched to a list whose cell the box edits, so the list can move between its
  // cells.
  if (code == KeyCode::right && EditsListCell(self)) return true;
  if (code == KeyCode::space || code == KeyCode::hotKey || code == KeyCode::right || (code == KeyCode::escape && open))
    return Toggle(self, code);
  if (code == KeyCode::escape) {
    if (DropBox::Bit(self, DropBoxBits::editText)) SendTextIfModified(self, false);
    return true;
  }
  if (code == KeyCode::enter || code == KeyCode::keyPadEnter) {
    if (!open) {
      if (DropBox::Bit(self, DropBoxBits::editText)) SendTextIfModified(self, true);
      return true;
    }
    // Enter closes the box in place rather than through Close, so the choice can follow the close.
    // NotifySelect goes out only when NotifyClose returns true and the box still exists.
    HeldInstance held(self);
    Instance * pullDown = d->pullDown;
    d->pullDown = nullptr;
    DropBox::OnCloseDropDown(self, pullDown);
    if (d->button) Button::checked.Set(d->button, false);
    Redraw(self);
    if (NotifyMaster(DropBox::NotifyClose, self) && !Destroyed(self)) {
      // The choice comes from the list's current row through ChoiceOf, so the none row becomes
      // null. This keeps the box's row and the list's row the same.
      d->currentRow = d->listBox ? ChoiceOf(ListBox::Of(d->listBox)->currentRow) : nullptr;
      TextFromRow(self, d->currentRow);
      NotifyMaster(DropBox::NotifySelect, self, d->currentRow, ModifierFlag::closingDropDown);
    }
    return false;
  }
  return true;
}

bool DropBox_OnKeyHit(Instance * self, uint32 key, uint32 ch) {
  auto * d = DropBox::Of(self);
  const Key code = KeyCodeOf(key);
  Instance * list = d->listBox;
  if (!list) return true;
  HeldInstance held(self);
  if (d->pullDown) {
    // While the box is open, the wheel scrolls the list's vertical bar, and every key still goes
    // to the list for its type-ahead.
    if (code == KeyCode::wheelUp || code == KeyCode::wheelDown)
      if (Instance * bar = Window::Of(list)->sbv)
        ScrollBar::Action(bar, code == KeyCode::wheelUp ? ScrollBarAction::up : ScrollBarAction::down, 0, key);
    return Window::OnKeyHit(list, key, ch);
  }
  if (Navigation(code)) {
    // With no choice, navigation starts from the none row only while showNone is on; otherwise
    // there is nothing to move from.
    Instance * start = d->currentRow ? d->currentRow : (DropBox::Bit(self, DropBoxBits::showNone) ? d->noneRow : nullptr);
    if (!start) return false;
    Instance * reached = Reach(self, start, code);
    if (!reached || reached == start) return false;
    DropBox::currentRow.Set(self, reached);
    // The master is told the choice, not the list row, so reaching the none row is reported as
    // null.
    NotifyMaster(DropBox::NotifySelect, self, ChoiceOf(reached), ModifiersOf(key));
    return false;
  }
  Instance * edit = d->editBox;
  // An active edit box sees keys first, unless the button is active. The list gets a key only when
  // the edit box returns true.
  if (edit && Window::State(edit, StateFlags::active) && !(d->button && Window::State(d->button, StateFlags::active)))
    if (!Window::OnKeyHit(edit, key, ch)) return false;
  return Window::OnKeyHit(list, key, ch);
}

bool DropBox_OnLeftButtonDown(Instance * self, int, int, uint32) {
  auto * d = DropBox::Of(self);
  HeldInstance held(self);
  Redraw(self);
  if (!d->pullDown) {
    // A click on a closed box opens it with the list showing the choice and a press, so the
    // pull-down follows the held mouse.
    Open(self, true, true);
    return true;
  }
  // A click on an open box closes it without NotifySelect or text handling, and returns the
  // master's answer to NotifyClose.
  Instance * pullDown = d->pullDown;
  d->pullDown = nullptr;
  DropBox::OnCloseDropDown(self, pullDown);
  if (d->button) Button::checked.Set(d->button, false);
  return NotifyMaster(DropBox::NotifyClose, self);
}

void DropBox_OnRedraw(Instance * self, Instance * surface) {
  // With editText on, the edit box shows the text, so the box draws nothing.
  if (!surface || DropBox::Bit(self, DropBoxBits::editText)) return;
  auto * d = DropBox::Of(self);
  const auto * w = Window::Of(self);
  const bool active = Window::State(self, StateFlags::active);
  // The selection fill is used only when the box is active and closed and activeColor is on. A
  // chosen row under noHighlight skips both the fill and the stipple.
  const bool lit = active && !d->pullDown && DropBox::Bit(self, DropBoxBits::activeColor);
  const bool plain = DropBox::Bit(self, DropBoxBits::noHighlight) && d->currentRow;
  const int cw = w->clientSize.w, ch = w->clientSize.h;

  uint32 background = w->background | 0xFF000000u;
  if (lit) {
    // A selection colour with no RGB bits, black included, falls back to the skin's selection
    // colour.
    uint32 color = d->selectionColor & 0xFFFFFF;
    if (!color) color = CurrentSkinColor(Skin::selectionColor, 0);
    background = 0xFF000000u | color;
    zovra::gfx::Surface_SetBackground(surface, background);
    if (!plain) zovra::gfx::Surface_Area(surface, 0, 0, cw - 1, ch - 1);
  }
  zovra::gfx::Surface_SetBackground(surface, background);
  uint32 foreground = w->foreground;
  // A disabled box draws grey whatever its foreground; a lit box uses selectionText.
  if (!Window::IsEnabled(self))
    foreground = 0x555555;
  else if (lit)
    foreground = d->selectionText;
  zovra::gfx::Surface_SetForeground(surface, 0xFF000000u | (foreground & 0xFFFFFF));
  zovra::gfx::Surface_TextOpacity(surface, true);

  if (!d->currentRow) {
    zovra::gfx::Surface_WriteText(surface, 2, 2, "(none)", 6);
  } else if (d->dataType) {
    void * value = DataRow::GetData(d->currentRow, d->field);
    // Values of normal or no-head classes are drawn even when GetData gives null. Other types need
    // a value.
    const bool byPointer = d->dataType->type == normalClass || d->dataType->type == noHeadClass;
    if (value || byPointer) {
      // The row is centred vertically. With a client height of 20 and rows of 16, it is drawn at y
      // = (20 - 16) / 2 + 1 = 3. A width of 120 with a 16-wide visible button leaves 120 - 16 - 3
      // = 101.
      const int rowH = d->listBox ? ListBox::Of(d->listBox)->rowHeight : 16;
      const bool buttonShown = d->button && Window::visible.Get(d->button);
      const int width = cw - (buttonShown ? Window::Of(d->button)->size.w : 0) - 3;
      uint flags = 0;
      flags = (uint)DataDisplayFlags::selected.Set(flags, true);
      flags = (uint)DataDisplayFlags::fullRow.Set(flags, true);
      flags = (uint)DataDisplayFlags::current.Set(flags, true);
      flags = (uint)DataDisplayFlags::dropBox.Set(flags, true);
      if (active) flags = (uint)DataDisplayFlags::active.Set(flags, true);
      CallOnDisplay(d->dataType, value, surface, 3, (ch - rowH) / 2 + 1, width,
                    d->field ? DataField::Of(d->field)->userData : nullptr, d->alignment, flags);
    }
  }

  // The focus frame is a half-transparent white rectangle, then a black one stippled over it. It
  // ends at cw - 17, clear of a 16-pixel strip on the right.
  if (!DropBox::Bit(self, DropBoxBits::noStipple) && !plain && active && !d->pullDown) {
    zovra::gfx::Surface_SetForeground(surface, 0xFFFFFF80u);
    zovra::gfx::Surface_Rectangle(surface, 0, 0, cw - 17, ch - 1);
    zovra::gfx::Surface_SetForeground(surface, 0xFF000000u);
    zovra::gfx::Surface_LineStipple(surface, 0xAAAA);
    zovra::gfx::Surface_Rectangle(surface, 0, 0, cw - 17, ch - 1);
    zovra::gfx::Surface_LineStipple(surface, 0);
  }
}

}  // namespace zovra::gui::controls
