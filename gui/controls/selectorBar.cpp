/* SelectorBar's buttons, their selection in bold and the in-place rename of an editable one. */
#include "gui/controls/selectorBar.h"

#include <cstdlib>
#include <cstring>

#include "graphics/graphicsResources.h"
#include "gui/controls/editBox.h"
#include "gui/core/control.h"
#include "gui/core/key.h"
#include "object/text/stringUtilities.h"

namespace zovra::gui::controls {

namespace {

using zovra::gfx::FontResource;

/* The body `base`'s table holds for a window slot, run on `self`; `own` is never called back. */
template <typename Result, typename... Args>
Result CallBase(Class * base, const VirtualMethod<Result(Instance *, Args...)> & method, Instance * self,
                Result (*own)(Instance *, Args...), Args... args) {
  // Looks up the body that `base`'s table holds for the slot. An empty slot yields the slot's
  // empty result. A body that is `own` itself is treated as empty too, because calling it would
  // only re-enter the caller without end.
  const auto body = method.Of(base);
  if (!body || body == own) return com::EmptySlotResult<Result>();
  return body(self, args...);
}

// Tolerates null on both sides: a null object or a null class gives false, so callers may pass
// whatever a lookup returned.
bool IsA(Instance * object, Class * cls) { return object && cls && eInstance_IsDerived(object, cls); }

// Tells the button's master that it was clicked, with zero arguments, and passes on NotifyMaster's
// result.
bool Click(Instance * button) { return NotifyMaster(Button::NotifyClicked, button, 0, 0, 0u); }

// All other anchor fields stay zeroed, so only the type and the distance carry meaning.
AnchorValue Offset(int distance) {
  AnchorValue v{};
  v.type = AnchorValueType::offset;
  v.distance = distance;
  return v;
}

// Gives the parent only when it derives from SelectorBar. A button placed in any other window gets
// null, and every bar step is skipped for it.
Instance * BarOf(Instance * button) {
  Instance * parent = Window::Of(button)->parent;
  return IsA(parent, SelectorBar::_class) ? parent : nullptr;
}

// The focus holder is not held by the button, so nothing is activated when none was set.
void ActivateFocusHolder(Instance * button) {
  if (Instance * holder = SelectorButton::Of(button)->focusHolder) Window_Activate(holder);
}

/* ---- SelectorBar ---- */

bool SelectorBar_OnCreate(Instance * self) {
  // The stacker's own creation runs first. If it failed or destroyed the bar, its result is
  // returned without the layout below.
  const bool ok = CallBase(Stacker::_class, Window::OnCreate, self, SelectorBar_OnCreate);
  if (!ok || Destroyed(self)) return ok;
  /* Laid out at once: the stacker would wait for the end of the creation. */
  auto * d = Stacker::Of(self);
  // Keeps the old bits so that only holdChildMonitoring is changed back afterwards. Clearing the
  // flag lets OnResize place the children now rather than later.
  const uint32 bits = d->bits;
  d->bits = (uint32)StackerBits::holdChildMonitoring.Set(d->bits, false);
  Size client = Window::Of(self)->clientSize;
  Window::OnResize(self, client.w, client.h);
  // Skipped when the resize destroyed the bar, since its data must not be written then.
  if (!Destroyed(self))
    d->bits = (uint32)StackerBits::holdChildMonitoring.Set(d->bits, StackerBits::holdChildMonitoring.Get(bits));
  return ok;
}

// Thin entries that Describe registers as the class's methods, each forwarding to the static
// member of the same name.
void AddButtonEntry(Instance * self, Instance * button) { SelectorBar::AddButton(self, button); }
void RemoveButtonEntry(Instance * self, Instance * button) { SelectorBar::RemoveButton(self, button); }
void SelectEntry(Instance * self, Instance * button) { SelectorBar::Select(self, button); }
Instance * FindButtonByIDEntry(Instance * self, int64 id) { return SelectorBar::FindButtonByID(self, id); }
void ClearEntry(Instance * self) { SelectorBar::Clear(self); }

/* ---- SelectorButton ---- */

void SelectorButton_ParentSet(Instance * self) {
  // Runs whenever the parent changes. It does nothing unless the new parent is a SelectorBar.
  Instance * bar = BarOf(self);
  if (!bar) return;
  auto * w = Window::Of(self);
  if (w->cycleItem) Window::Of(bar)->cycleList.Move(w->cycleItem, nullptr);
  // Creates the button if it is not yet created, so a button given a bar as its parent appears
  // without a separate Create.
  SelectorBar::AddButton(bar, self);
}

void SelectorButton_CheckedSet(Instance * self) {
  // Unchecking drops the bold font set below. Each sibling unchecked by the loop comes back
  // through here and only loses its font.
  if (!Button::checked.Get(self)) {
    Window::font.Set(self, nullptr);
    return;
  }
  Instance * bar = BarOf(self);
  if (!bar) return;
  // Both are held because unchecking siblings and changing the font run watchers that could
  // destroy the bar or this button.
  HeldInstance holdBar(bar), holdSelf(self);
  const int n = Stacker::Count(bar);
  // The count is read again on each step because sibling watchers may shrink the child list. `n`
  // stops the loop from following children added meanwhile.
  for (int i = 0; i < n && i < Stacker::Count(bar); i++) {
    Instance * c = Stacker::At(bar, i);
    if (c != self && IsA(c, SelectorButton::_class) && Button::checked.Get(c)) Button::checked.Set(c, false);
  }
  // The bold font copies the face and size of the current one, so only the weight changes. With no
  // current font, it keeps FontResource's defaults.
  if (FontResource::_class) {
    Instance * bold = FontResource::New();
    if (bold) {
      if (Instance * current = Window::font.Get(self)) {
        FontResource::faceName.Set(bold, FontResource::Of(current)->faceName);
        FontResource::size.Set(bold, FontResource::Of(current)->size);
      }
      FontResource::bold.Set(bold, true);
      Window::font.Set(self, bold);
    }
  }
  // The bar is laid out again because the bold caption can be wider, and only then is the button
  // scrolled into view.
  if (Destroyed(bar)) return;
  Size client = Window::Of(bar)->clientSize;
  Window::OnResize(bar, client.w, client.h);
  if (!Destroyed(bar)) Stacker::MakeControlVisible(bar, self);
}

bool SelectorButton_OnLeftButtonDown(Instance * self, int x, int y, uint32 mods) {
  // Activation happens before the press reaches Button, and may destroy the button, hence the
  // hold.
  HeldInstance hold(self);
  Window_Activate(self);
  return CallBase(Button::_class, Window::OnLeftButtonDown, self, SelectorButton_OnLeftButtonDown, x, y, mods);
}

/* The focus holder is activated once the click has selected the button: activated during the
   press, it would deactivate the button, and a deactivation cancels a press before its release
   selects. */
bool SelectorButton_OnLeftButtonUp(Instance * self, int x, int y, uint32 mods) {
  HeldInstance hold(self);
  // Only a release that turns an unselected button into the selected one hands over the focus. A
  // click on the button already selected leaves the focus where it is.
  const bool wasChecked = Button::checked.Get(self);
  const bool result = CallBase(Button::_class, Window::OnLeftButtonUp, self, SelectorButton_OnLeftButtonUp, x, y, mods);
  if (!Destroyed(self) && !wasChecked && Button::checked.Get(self)) ActivateFocusHolder(self);
  return result;
}

/* ---- EditableSelectorButton and its editor ---- */

bool Editor_OnKeyDown(Instance * editor, uint32 key, uint32 ch) {
  // Compares only the low 16 bits, the key code without the higher bits. Escape clears the
  // modified flag before deactivation, Enter keeps it. Either key returns false instead of
  // reaching the edit box.
  const uint32 code = key & 0xFFFFu;
  if (code == KeyCode::enter || code == KeyCode::escape) {
    HeldInstance hold(editor);
    if (code == KeyCode::escape) EditBox_SetModified(editor, false);
    Window_Deactivate(editor);
    return false;
  }
  return CallBase(EditBox::_class, Window::OnKeyDown, editor, Editor_OnKeyDown, key, ch);
}

/* Runs on the button, the editor's master. */
bool Editor_NotifyModified(Instance * button, Instance * editor) {
  // A master that is not an editable button is left untouched and the notice counts as handled.
  if (!IsA(button, EditableSelectorButton::_class)) return true;
  HeldInstance holdButton(button), holdEditor(editor);
  const char * caption = Window::caption.Get(button), * typed = EditBox::contents.Get(editor);
  /* The master gets copies it may replace: from the runtime's allocator, freed here. */
  char * oldName = zovra::sys::CopyString(caption ? caption : "");
  char * newName = zovra::sys::CopyString(typed ? typed : "");
  // If either copy failed, the master is not asked and the caption stays. Both pointers are still
  // passed to eSystem_Delete below.
  if (oldName && newName) {
    // The caption takes `newName` as it stands after the call, which may be a string the master
    // put in its place. A new caption can change the width, hence the scroll into view.
    const bool accepted = NotifyMaster(EditableSelectorButton::OnRename, button, &oldName, &newName);
    if (accepted && !Destroyed(button)) {
      Window::caption.Set(button, newName);
      if (Instance * bar = BarOf(button)) Stacker::MakeControlVisible(bar, button);
    }
  }
  eSystem_Delete(oldName);
  eSystem_Delete(newName);
  if (!Destroyed(button)) ActivateFocusHolder(button);
  return true;
}

// The base edit box handles the activation first. Only a deactivation of the live editor tears it
// down.
bool Editor_OnActivate(Instance * editor, bool active, Instance * previous, bool * goOn, bool direct) {
  HeldInstance hold(editor);
  const bool result =
      CallBase(EditBox::_class, Window::OnActivate, editor, Editor_OnActivate, active, previous, goOn, direct);
  if (active || Destroyed(editor)) return result;
  Instance * button = Window::Of(editor)->parent;
  // Leaves the editor alone unless it is still its button's current editBox, so a second
  // deactivation after the teardown does nothing.
  if (!IsA(button, EditableSelectorButton::_class) || EditableSelectorButton::Of(button)->editBox != editor)
    return result;
  HeldInstance holdButton(button);
  // Cleared before Destroy, so anything re-entering during the destruction sees no editor.
  EditableSelectorButton::Of(button)->editBox = nullptr;
  Window::Destroy(editor, 0);
  ActivateFocusHolder(button);
  eInstance_DecRef(editor); /* the button's reference */
  return result;
}

// Without a registered EditBox class the rename silently does not start.
void OpenEditor(Instance * self) {
  if (!EditBox::_class) return;
  Instance * editor = EditBox::New();
  if (!editor) return;
  // This reference belongs to the button. It is dropped in Editor_OnActivate when the editor
  // closes, or in the button's Destruct.
  eInstance_IncRef(editor);
  EditableSelectorButton::Of(self)->editBox = editor;
  Window::parent.Set(editor, self);
  Window::master.Set(editor, self);
  Anchor anchor{};
  // Insets the editor by 2 pixels on every side, inside the button's borders.
  anchor.left = anchor.top = anchor.right = anchor.bottom = Offset(2);
  Window::anchor.Set(editor, anchor);
  Window::borderStyle.Set(editor, BorderStyle::none);
  EditBox::textHorzScroll.Set(editor, true);
  EditBox::contents.Set(editor, Window::caption.Get(self));
  EditBox_SetModified(editor, false);
  // These handlers are set on this editor instance alone, not on the EditBox class.
  Window::OnKeyDown.SetOn(editor, Editor_OnKeyDown);
  EditBox::NotifyModified.SetOn(editor, Editor_NotifyModified);
  Window::OnActivate.SetOn(editor, Editor_OnActivate);
  // The editor is created now only if the button already exists; otherwise it waits for the
  // button's own creation.
  if (Created(self) && !Created(editor)) Window::Create(editor);
  // Creating the editor can run handlers that close it again. It is activated and its text
  // selected only if it is still the button's live editor, so typing replaces the old name.
  if (EditableSelectorButton::Of(self)->editBox == editor && !Destroyed(editor)) {
    Window_Activate(editor);
    if (!Destroyed(editor)) EditBox_SelectAll(editor);
  }
}

bool Editable_OnLeftButtonDown(Instance * self, int x, int y, uint32 mods) {
  HeldInstance hold(self);
  Window_Activate(self);
  auto * d = EditableSelectorButton::Of(self);
  // Opens the editor only when the button was already selected before this press. A press on an
  // unselected button does not rename, since only its release selects. A second press on the same
  // button then does.
  if (!Destroyed(self) && d->renameable && Button::checked.Get(self) && !d->editBox) OpenEditor(self);
  // The press is dropped when activation or the editor destroyed the button.
  if (Destroyed(self)) return false;
  return CallBase(Button::_class, Window::OnLeftButtonDown, self, Editable_OnLeftButtonDown, x, y, mods);
}

/* No hand-over to the focus holder: the clicked button keeps the focus, so F2 reaches it. */
bool Editable_OnLeftButtonUp(Instance * self, int x, int y, uint32 mods) {
  return CallBase(Button::_class, Window::OnLeftButtonUp, self, Editable_OnLeftButtonUp, x, y, mods);
}

bool Editable_OnKeyDown(Instance * self, uint32 key, uint32 ch) {
  // F2 is acted on only while no editor is open. An unselected button is first checked and
  // clicked, then a synthetic press at 0,0 opens the editor through the normal press path.
  if ((key & 0xFFFFu) == KeyCode::f2 && !EditableSelectorButton::Of(self)->editBox) {
    HeldInstance hold(self);
    if (!Button::checked.Get(self)) {
      Button::checked.Set(self, true);
      Click(self);
    }
    if (!Destroyed(self)) Window::OnLeftButtonDown(self, 0, 0, 0u);
    return false;
  }
  return CallBase(Button::_class, Window::OnKeyDown, self, Editable_OnKeyDown, key, ch);
}

// Property accessors that read and write the button's data directly.
void SetRenameable(Instance * self, bool v) { EditableSelectorButton::Of(self)->renameable = v; }
bool GetRenameable(Instance * self) { return EditableSelectorButton::Of(self)->renameable; }
Instance * GetEditBox(Instance * self) { return EditableSelectorButton::Of(self)->editBox; }
Instance * GetSelectedButton(Instance * self) { return SelectorBar::SelectedButton(self); }

}  // namespace

void SelectorBar::AddButton(Instance * self, Instance * button) {
  // Ignores a null button or a bar that is not live. It only creates the button; parenting is what
  // places it in the stacker.
  if (!button || !Live(self)) return;
  if (!Created(button) && !Destroyed(button)) Window::Create(button);
}

void SelectorBar::RemoveButton(Instance * self, Instance * button) {
  const int n = Stacker::Count(self);
  int at = -1;
  for (int i = 0; i < n && at < 0; i++)
    if (Stacker::At(self, i) == button) at = i;
  if (at < 0) return;
  HeldInstance holdSelf(self), holdButton(button);
  // Takes the next button, or the previous one when `button` is last. For A B C, removing C picks
  // B and removing A picks B.
  Instance * neighbour = at + 1 < n ? Stacker::At(self, at + 1) : Stacker::At(self, at - 1);
  if (IsA(neighbour, Button::_class)) {
    HeldInstance hold(neighbour);
    Button::checked.Set(neighbour, true);
    if (!Destroyed(neighbour)) Click(neighbour);
  }
  // The button is destroyed only if the neighbour's click did not already destroy it.
  if (!Destroyed(button)) Window::Destroy(button, 0);
}

void SelectorBar::Select(Instance * self, Instance * button) {
  if (!button) return;
  HeldInstance holdSelf(self), holdButton(button);
  // Checking runs SelectorButton_CheckedSet, which unchecks the others and sets the bold font
  // before the activation and the click.
  Button::checked.Set(button, true);
  if (Live(button)) Window_Activate(button);
  if (!Destroyed(button)) Click(button);
  if (!Destroyed(self) && !Destroyed(button)) Stacker::MakeControlVisible(self, button);
}

// Linear search that returns the first SelectorButton child whose id matches. Other children are
// skipped, and no match gives null.
Instance * SelectorBar::FindButtonByID(Instance * self, int64 id) {
  const int n = Stacker::Count(self);
  for (int i = 0; i < n; i++) {
    Instance * c = Stacker::At(self, i);
    if (IsA(c, SelectorButton::_class) && Window::Of(c)->id == id) return c;
  }
  return nullptr;
}

void SelectorBar::Clear(Instance * self) { Stacker::DestroyChildren(self); }

// Returns the first checked SelectorButton. The checked watcher keeps at most one of them checked.
Instance * SelectorBar::SelectedButton(Instance * self) {
  const int n = Stacker::Count(self);
  for (int i = 0; i < n; i++) {
    Instance * c = Stacker::At(self, i);
    if (IsA(c, SelectorButton::_class) && Button::checked.Get(c)) return c;
  }
  return nullptr;
}

bool SelectorBar::Construct(Instance * self) {
  // A horizontal stacker with a fixed client height of 40; its children are laid out along the
  // width.
  Stacker::direction.Set(self, ScrollDirection::horizontal);
  Window::background.Set(self, 0xE5EAF5);
  Window::clientSize.Set(self, Size{0, 40});
  return true;
}

void SelectorBar::Destruct(Instance * self) { Stacker::DestroyChildren(self); }

void SelectorBar::Describe(ClassBuilder<SelectorBar> & c) {
  c.Override(Window::OnCreate, SelectorBar_OnCreate);
  c.Method("void AddButton(zovra::gui::controls::SelectorButton button)", AddButtonEntry);
  c.Method("void RemoveButton(zovra::gui::controls::SelectorButton button)", RemoveButtonEntry);
  c.Method("void Select(zovra::gui::controls::SelectorButton button)", SelectEntry);
  c.Method("zovra::gui::controls::SelectorButton FindButtonByID(int64 id)", FindButtonByIDEntry);
  c.Method("void Clear(void)", ClearEntry);
  c.Property<nullptr, GetSelectedButton>(selectedButton);
}

bool SelectorButton::Construct(Instance * self) {
  Button::bevelOver.Set(self, true);
  Button::isRadio.Set(self, true);
  Button::bitmap.Set(self, nullptr);
  // Keeps each button at least 44 by 22 however short its caption.
  Window::minClientSize.Set(self, Size{44, 22});
  Window::isRemote.Set(self, true);
  return true;
}

void SelectorButton::Describe(ClassBuilder<SelectorButton> & c) {
  c.Member("focusHolder", "zovra::gui::Window", &Data::focusHolder, publicAccess);
  c.Override(Window::OnLeftButtonDown, SelectorButton_OnLeftButtonDown);
  c.Override(Window::OnLeftButtonUp, SelectorButton_OnLeftButtonUp);
  c.Watch(Window::parent, SelectorButton_ParentSet);
  // These watchers keep the bar's selection, font and layout in step with the `parent` and
  // `checked` properties.
  c.Watch(Button::checked, SelectorButton_CheckedSet);
}

void EditableSelectorButton::Destruct(Instance * self) {
  auto * d = Of(self);
  // Drops the button's reference to an editor still open when the button goes away, clearing the
  // field first.
  if (Instance * editor = d->editBox) {
    d->editBox = nullptr;
    eInstance_DecRef(editor);
  }
}

void EditableSelectorButton::Describe(ClassBuilder<EditableSelectorButton> & c) {
  c.Member("editBox", "zovra::gui::controls::EditBox", &Data::editBox, privateAccess);
  c.Member("renameable", "bool", &Data::renameable, privateAccess);
  c.Virtual(OnRename);
  c.Override(Window::OnLeftButtonDown, Editable_OnLeftButtonDown);
  c.Override(Window::OnLeftButtonUp, Editable_OnLeftButtonUp);
  c.Override(Window::OnKeyDown, Editable_OnKeyDown);
  c.Property<SetRenameable, GetRenameable>(renameable);
  c.Property<nullptr, GetEditBox>(editBox);
}

bool RegisterSelectorBarModule(Module * module) {
  // Registers SelectorBar before the buttons that derive from Stacker's and Button's line, in the
  // order given.
  return RegisterRuntimeClasses<SelectorBar, SelectorButton, EditableSelectorButton>(module);
}

}  // namespace zovra::gui::controls
