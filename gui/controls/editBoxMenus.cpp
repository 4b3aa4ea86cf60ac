/* The edit box's menus, clipboard and focus: the "Edit" menu the box carries as its window menu
 * (merged into the bar of the window holding it), the right-click pop-up with the same handlers,
 * Copy, Cut and Paste through the system clipboard, and what gaining and losing the focus does.
 * The find, replace and go-to items open their dialogs (gui/dialogs); Find Next and Find Previous
 * repeat the shared search without one.
 */
#include <cstring>

#include "gui/controls/editBoxInternal.h"
#include "gui/controls/menu.h"
#include "gui/controls/popupMenu.h"
#include "gui/core/clipBoard.h"
#include "gui/core/control.h"
#include "gui/core/guiApplication.h"
#include "gui/core/timer.h"
#include "gui/dialogs/findDialog.h"
#include "gui/dialogs/goToDialog.h"
#include "gui/dialogs/replaceDialog.h"
#include "system/translations.h"

namespace zovra::gui::controls {

using namespace edit;

namespace {

// Looks the label up in the translations of the module that registered the box's class.
const char * Tr(Instance * self, const char * text) {
  return zovra::GetTranslatedString(self->_class->module, text, nullptr);
}

// Serves both the Edit menu and the pop-up, returning true whatever happened; Cut, Paste and
// Delete test read-only themselves, so they change nothing on a read-only box.
bool MenuCut(Instance * self, Instance *, uint32) {
  if (!Has(self, Bits::readOnly)) EditBox_Cut(self);
  return true;
}
bool MenuCopy(Instance * self, Instance *, uint32) {
  EditBox_Copy(self);
  return true;
}
bool MenuPaste(Instance * self, Instance *, uint32) {
  if (!Has(self, Bits::readOnly)) EditBox_Paste(self);
  return true;
}
bool MenuDelete(Instance * self, Instance *, uint32) {
  if (!Has(self, Bits::readOnly)) EditBox_DeleteSelection(self);
  return true;
}
bool MenuSelectAll(Instance * self, Instance *, uint32) {
  EditBox_SelectAll(self);
  return true;
}
bool MenuUndo(Instance * self, Instance *, uint32) {
  EditBox_Undo(self);
  return true;
}
bool MenuRedo(Instance * self, Instance *, uint32) {
  EditBox_Redo(self);
  return true;
}
/* The Find dialog over this box, from the shared settings, which it writes back when it goes. */
void FindDialogDestroyed(Instance *, Instance * dialog, int64) {
  using dialogs::FindDialog;
  // Copies the dialog's final settings into the shared search state, which the next Find, Find
  // Next, Find Previous and Replace start from.
  editBoxSearch.lastSearchUp = FindDialog::searchUp.Get(dialog);
  CopySearchString(editBoxSearch.lastSearchString, FindDialog::searchString.Get(dialog));
  editBoxSearch.lastMatchCase = FindDialog::matchCase.Get(dialog);
  editBoxSearch.lastWholeWord = FindDialog::wholeWord.Get(dialog);
}

/* A dialog made for one showing: it lives while shown, and goes if it could not be shown. */
void ShowOnce(Instance * dialog) {
  eInstance_IncRef(dialog);
  Window::Create(dialog);
  eInstance_DecRef(dialog);
}

bool MenuFind(Instance * self, Instance *, uint32) {
  using dialogs::FindDialog;
  // With no FindDialog class registered, the item does nothing.
  Instance * dialog = FindDialog::_class ? FindDialog::New() : nullptr;
  if (!dialog) return true;
  // The dialog's master is the box's own master, the window holding the box.
  FindDialog::editBox.Set(dialog, self);
  Window::master.Set(dialog, Window::Of(self)->master);
  Window::isModal.Set(dialog, true);
  FindDialog::searchString.Set(dialog, editBoxSearch.lastSearchString);
  FindDialog::matchCase.Set(dialog, editBoxSearch.lastMatchCase);
  FindDialog::wholeWord.Set(dialog, editBoxSearch.lastWholeWord);
  FindDialog::searchUp.Set(dialog, editBoxSearch.lastSearchUp);
  Window::NotifyDestroyed.SetOn(dialog, FindDialogDestroyed);
  ShowOnce(dialog);
  return true;
}

/* F3 and Shift+F3 repeat the last search silently; with none yet they open the Find dialog. */
bool RepeatSearch(Instance * self, bool down) {
  // An empty stored search string means no search yet, so the Find dialog opens with the stored
  // Find item as source. Otherwise the direction comes from the key, not from lastSearchUp: after
  // a Find for "foo", Shift+F3 searches up for "foo" whatever direction the dialog had.
  if (!editBoxSearch.lastSearchString[0]) return MenuFind(self, D(self)->itemEditFind, 0);
  EditBox_Find(self, editBoxSearch.lastSearchString, editBoxSearch.lastWholeWord, editBoxSearch.lastMatchCase, down);
  return true;
}
bool MenuFindNext(Instance * self, Instance *, uint32) { return RepeatSearch(self, true); }
bool MenuFindPrevious(Instance * self, Instance *, uint32) { return RepeatSearch(self, false); }

// Unlike the Find write-back, this leaves lastSearchUp alone, and a null replacement keeps the
// previous one.
void ReplaceDialogDestroyed(Instance *, Instance * dialog, int64) {
  using dialogs::ReplaceDialog;
  if (const char * replacement = ReplaceDialog::replaceString.Get(dialog))
    CopySearchString(editBoxSearch.lastReplaceString, replacement);
  CopySearchString(editBoxSearch.lastSearchString, ReplaceDialog::searchString.Get(dialog));
  editBoxSearch.lastMatchCase = ReplaceDialog::matchCase.Get(dialog);
  editBoxSearch.lastWholeWord = ReplaceDialog::wholeWord.Get(dialog);
}

bool MenuReplace(Instance * self, Instance *, uint32) {
  using dialogs::ReplaceDialog;
  // The stored options are set before the box is linked so that, as the note below says, a
  // one-line selection can still replace the stored search text.
  Instance * dialog = ReplaceDialog::_class ? ReplaceDialog::New() : nullptr;
  if (!dialog) return true;
  Window::master.Set(dialog, Window::Of(self)->master);
  Window::isModal.Set(dialog, true);
  ReplaceDialog::searchString.Set(dialog, editBoxSearch.lastSearchString);
  ReplaceDialog::replaceString.Set(dialog, editBoxSearch.lastReplaceString);
  ReplaceDialog::matchCase.Set(dialog, editBoxSearch.lastMatchCase);
  ReplaceDialog::wholeWord.Set(dialog, editBoxSearch.lastWholeWord);
  /* last: a selection within one line becomes the search text */
  ReplaceDialog::editBox.Set(dialog, self);
  Window::NotifyDestroyed.SetOn(dialog, ReplaceDialogDestroyed);
  ShowOnce(dialog);
  return true;
}

// Created through EditBoxGoToDialog, not made modal, and given no extra reference like ShowOnce's;
// a null dialog makes the item a no-op.
bool MenuGoTo(Instance * self, Instance *, uint32) {
  Instance * dialog = EditBoxGoToDialog();
  if (!dialog) return true;
  dialogs::GoToDialog::editBox.Set(dialog, self);
  Window::master.Set(dialog, Window::Of(self)->master);
  Window::Create(dialog);
  return true;
}
// Copies the item's checked state into useTab; UpdateInsertTabsItem does the reverse.
bool MenuInsertTabs(Instance * self, Instance * item, uint32) {
  EditBox::useTab.Set(self, MenuItem::Of(item)->checked != 0);
  return true;
}

// Makes an item with its translated label, hot key, starting disabled state and handler, and
// attaches it by setting its parent; an accelerator of 0 sets none. Returns null when the item
// cannot be made, so the items stored in the model may be null.
Instance * AddItem(Instance * self, Instance * menu, const char * text, Key hotKey, Key accelerator, bool disabled,
                   Menu::NotifySelectBody handler) {
  Instance * item = MenuItem::New();
  if (!item) return nullptr;
  MenuItem::text.Set(item, Tr(self, text));
  MenuItem::hotKey.Set(item, hotKey);
  if (accelerator) MenuItem::accelerator.Set(item, accelerator);
  MenuItem::disabled.Set(item, disabled);
  MenuItem::NotifySelect.SetOn(item, handler);
  MenuItem::parent.Set(item, menu);
  return item;
}

void AddDivider(Instance * menu) {
  if (Instance * divider = MenuDivider::New()) MenuItem::parent.Set(divider, menu);
}

// Writes only a change: an item already disabled (1) that is asked to be disabled compares true
// with true and is left alone.
void SetDisabled(Instance * item, bool disabled) {
  if (item && (MenuItem::Of(item)->disabled != 0) != disabled) MenuItem::disabled.Set(item, disabled);
}

bool Inactive(Instance * self) { return Window::Flag(self, WindowBits::inactive); }

}  // namespace

namespace edit {

// Builds a menu bar holding one Edit submenu and installs it as the box's window menu. Returns
// false only if a menu cannot be made, deleting the one that was. The items stored in the model
// are those the Update functions change later. Cut, Copy, Delete, Undo and Redo start disabled.
bool BuildEditMenu(Instance * self) {
  Model * d = D(self);
  Instance * menu = Menu::New();
  Instance * edit = Menu::New();
  if (!menu || !edit) {
    if (menu) eInstance_Delete(menu);
    if (edit) eInstance_Delete(edit);
    return false;
  }
  Menu::text.Set(edit, Tr(self, "Edit"));
  Menu::hotKey.Set(edit, KeyCode::e);
  Menu::parent.Set(edit, menu);
  d->editMenu = edit;
  d->itemEditCut = AddItem(self, edit, "Cut\tCtrl+X", KeyCode::t, 0, true, MenuCut);
  d->itemEditCopy = AddItem(self, edit, "Copy\tCtrl+C", KeyCode::c, 0, true, MenuCopy);
  d->itemEditPaste = AddItem(self, edit, "Paste\tCtrl+V", KeyCode::p, 0, false, MenuPaste);
  d->itemEditDelete = AddItem(self, edit, "Delete\tDel", KeyCode::d, 0, true, MenuDelete);
  AddDivider(edit);
  d->itemEditSelectAll = AddItem(self, edit, "Select All\tCtrl+A", KeyCode::a, 0, false, MenuSelectAll);
  AddDivider(edit);
  d->itemEditUndo = AddItem(self, edit, "Undo\tCtrl+Z", KeyCode::u, 0, true, MenuUndo);
  d->itemEditRedo = AddItem(self, edit, "Redo\tCtrl+Y", KeyCode::o, 0, true, MenuRedo);
  AddDivider(edit);
  AddItem(self, edit, "Find Previous\tShift-F3", KeyCode::e, PredefinedKey::shiftF3, false, MenuFindPrevious);
  AddItem(self, edit, "Find Next\tF3", KeyCode::n, KeyCode::f3, false, MenuFindNext);
  // RepeatSearch passes this item as the source when no search is stored.
  d->itemEditFind = AddItem(self, edit, "Find...\tCtrl+F", KeyCode::f, PredefinedKey::ctrlF, false, MenuFind);
  AddItem(self, edit, "Replace...\tCtrl+R", KeyCode::r, PredefinedKey::ctrlR, false, MenuReplace);
  AddDivider(edit);
  AddItem(self, edit, "Go To...\tCtrl+G", KeyCode::g, PredefinedKey::ctrlG, false, MenuGoTo);
  AddDivider(edit);
  d->itemEditInsertTab = AddItem(self, edit, "Insert Tabs", KeyCode::i, 0, false, MenuInsertTabs);
  if (d->itemEditInsertTab) MenuItem::checkable.Set(d->itemEditInsertTab, true);
  Window::menu.Set(self, menu);
  return true;
}

// Undo is enabled while curAction is above 0, Redo while it is below count; with count 3,
// curAction 0 enables only Redo, 2 enables both, 3 only Undo.
void UpdateHistoryItems(Instance * self) {
  Model * d = D(self);
  UndoBuffer::Data * h = UndoBuffer::Of(d->undoBuffer);
  SetDisabled(d->itemEditUndo, h->curAction <= 0);
  SetDisabled(d->itemEditRedo, h->curAction >= h->count);
}

// Paste follows read-only alone; Cut and Delete also need itemsEnabled; the Copy item is left as
// it is.
void UpdateReadOnlyItems(Instance * self) {
  Model * d = D(self);
  bool readOnly = Has(self, Bits::readOnly);
  SetDisabled(d->itemEditPaste, readOnly);
  SetDisabled(d->itemEditCut, readOnly || !d->itemsEnabled);
  SetDisabled(d->itemEditDelete, readOnly || !d->itemsEnabled);
}

void UpdateInsertTabsItem(Instance * self) {
  Model * d = D(self);
  bool on = Has(self, Bits::useTab);
  if (d->itemEditInsertTab && (MenuItem::Of(d->itemEditInsertTab)->checked != 0) != on)
    MenuItem::checked.Set(d->itemEditInsertTab, on);
}

}  // namespace edit

// Does nothing without text lines, with an empty selection or with a size of 0x7FFFFFFF or more.
// The block is size + 1 bytes, which leaves room for the terminator EditBox_GetSel writes. The
// text gets a CR before each newline and, in free-caret mode, padding spaces: the same form
// EditBox_SelSize counted.
void EditBox_Copy(Instance * self) {
  if (!self || !D(self)->line) return;
  uint size = EditBox_SelSize(self);
  if (!size || size >= 0x7FFFFFFF) return;
  Instance * clip = ClipBoard::New();
  if (!clip) return;
  if (ClipBoard::Allocate(clip, size + 1) && ClipBoard::Of(clip)->text) {
    EditBox_GetSel(self, ClipBoard::Of(clip)->text, true);
    ClipBoard::Save(clip);
  }
  // Released whether or not allocation or saving succeeded.
  ClipBoard::DeleteBlock(clip);
}

// Copies before deleting; the view follows the caret and the modified notification fires only when
// DelSel reports that something was removed.
void EditBox_Cut(Instance * self) {
  if (!self || !D(self)->line) return;
  EditBox_Copy(self);
  ClampPositions(self);
  if (DelSel(self, nullptr)) {
    EditBox_SetViewToCursor(self, true);
    EditBox_Modified(self);
  }
}

// A failed load or null text leaves the box unchanged; the block is released either way.
void EditBox_Paste(Instance * self) {
  if (!self || !D(self)->line) return;
  Instance * clip = ClipBoard::New();
  if (!clip) return;
  if (ClipBoard::Load(clip) && ClipBoard::Of(clip)->text) EditBox_PutS(self, ClipBoard::Of(clip)->text);
  ClipBoard::DeleteBlock(clip);
}

// A press only arms the pop-up; it opens on release.
bool EditBox_OnRightButtonDown(Instance * self, int, int, uint32) {
  D(self)->rightButtonDown = true;
  return true;
}

// The pop-up needs a press on this box first and an active window; the flag is cleared on every
// release, so a stray release does nothing.
bool EditBox_OnRightButtonUp(Instance * self, int x, int y, uint32) {
  Model * d = D(self);
  if (!Inactive(self) && d->rightButtonDown) {
    d->rightButtonDown = false;
    bool readOnly = Has(self, Bits::readOnly);
    Instance * menu = Menu::New();
    if (!menu) return true;
    eInstance_IncRef(menu);
    // Built fresh for each pop-up, with disabled states taken from itemsEnabled and readOnly at
    // this moment, so it needs no later updates; Copy is disabled only by itemsEnabled.
    AddItem(self, menu, "Cut\tCtrl+X", KeyCode::t, 0, !d->itemsEnabled || readOnly, MenuCut);
    AddItem(self, menu, "Copy\tCtrl+C", KeyCode::c, 0, !d->itemsEnabled, MenuCopy);
    AddItem(self, menu, "Paste\tCtrl+V", KeyCode::p, 0, readOnly, MenuPaste);
    AddItem(self, menu, "Delete\tDel", KeyCode::d, 0, !d->itemsEnabled || readOnly, MenuDelete);
    AddDivider(menu);
    AddItem(self, menu, "Select All\tCtrl+A", KeyCode::a, 0, false, MenuSelectAll);
    const auto * w = Window::Of(self);
    Point origin{0, 0};
    if (Instance * desktop = guiApp ? GuiApplication::Of(guiApp)->desktop : nullptr) origin = Window::Of(desktop)->position;
    // Client coordinates become desktop coordinates: the box's absolute position and client offset
    // are added and the desktop's position is subtracted, in 64 bits before narrowing. E.g. x 10,
    // absPosition.x 200, clientStart.x 2 and a desktop at 0 give 212.
    Point at{(int)((int64)x + w->absPosition.x + w->clientStart.x - origin.x),
             (int)((int64)y + w->absPosition.y + w->clientStart.y - origin.y)};
    if (Instance * popup = PopupMenu::New()) {
      // The pop-up belongs to the box and is interim; the references taken on it and on the menu
      // span only its creation.
      eInstance_IncRef(popup);
      Window::master.Set(popup, self);
      Window::interim.Set(popup, true);
      Window::position.Set(popup, at);
      PopupMenu::menu.Set(popup, menu);
      Window::Create(popup);
      eInstance_DecRef(popup);
    }
    eInstance_DecRef(menu);
  }
  d->rightButtonDown = false;
  return true;
}

bool EditBox_OnMiddleButtonDown(Instance *, int, int, uint32) { return true; }

bool EditBox_OnActivate(Instance * self, bool active, Instance *, bool * goOn, bool) {
  Model * d = D(self);
  if (!d->line) return true;
  // Single-line only: gaining activation in an active window on an editable box selects all text,
  // with the anchor at the start and the caret at the end; "abc" gives selX 0, x 3. Any other case
  // collapses caret and anchor to the start.
  if (!Has(self, Bits::multiLine)) {
    if (active && Window::State(self, StateFlags::active) && !Has(self, Bits::readOnly)) {
      EditLine * last = LastLine(self);
      d->selLine = FirstLine(self), d->selY = 0, d->selX = 0;
      d->line = last, d->y = d->lineCount - 1, d->x = last->count;
    } else {
      d->line = d->selLine = FirstLine(self);
      d->y = d->selY = 0;
      d->x = d->selX = 0;
    }
    ComputeColumn(self);
    DirtyLine(self, d->y);
    EditBox_SetViewToCursor(self, true);
  }
  // On losing activation, pending changes are reported first; modified is cleared before the call
  // and restored only on refusal. Then mouse capture, the auto-scroll timer and any mouse or word
  // selection end.
  if (!active) {
    if (d->modified) {
      d->modified = false;
      /* A master that refuses the text keeps the focus here: the activation stops. */
      if (!NotifyMaster(EditBox::NotifyModified, self)) {
        d->modified = true;
        if (goOn) *goOn = false;
        return false;
      }
    }
    Window::ReleaseCapture(self);
    if (d->timer) Timer::Stop(d->timer);
    d->mouseSelect = false;
    d->wordSelect = false;
  }
  return true;
}

}  // namespace zovra::gui::controls
