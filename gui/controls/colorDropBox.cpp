/* The colour editor: Color's OnEdit and OnSaveEdit and the ColorDropBox with its pull-down. */
#include "gui/controls/colorDropBox.h"

#include <cctype>
#include <cstring>

#include "graphics/colorNames.h"
#include "gui/controls/button.h"
#include "gui/controls/dataBox.h"
#include "gui/controls/dropBoxInternal.h"
#include "gui/controls/editBox.h"
#include "gui/controls/listBox.h"
#include "gui/core/control.h"
#include "gui/core/dialogRunner.h"
#include "gui/core/keyCodes.h"
#include "gui/dialogs/colorPicker.h"
#include "object/registry/heldReference.h"
#include "object/types/dataTypes.h"
#include "system/translations.h"

namespace zovra::gui::controls {

using zovra::gfx::Color;
using zovra::gui::dialogs::ColorPicker;

namespace {

constexpr int64 dialogOk = 3;
constexpr int nameLimit = 64; /* the longest colour name, with room */

// The ColorDropBox data of `self`; every handler below reaches the box's fields through it.
auto * C(Instance * self) { return ColorDropBox::Of(self); }

// False when either the window or the class is null, so callers can pass a parent or master that
// may be missing.
bool Is(Instance * window, Class * cls) { return window && cls && eClass_IsDerived(window->_class, cls); }

// Null when the instance or its class is null, which makes Named return null and Translated
// receive no module.
Module * ModuleOf(Instance * self) { return self && self->_class ? self->_class->module : nullptr; }

const char * Translated(Instance * self, const char * text) { return GetTranslatedString(ModuleOf(self), text, nullptr); }

// Looks a class up by name in the instance's own module; without a module the lookup is skipped
// and null comes back.
Class * Named(Instance * self, const char * name) {
  Module * module = ModuleOf(self);
  return module ? eSystem_FindClass(module, name) : nullptr;
}

Class * ColorClassOf(Instance * self) { return Named(self, "zovra::gfx::Color"); }

/* Whether `color` is one of the system colours' values. */
bool IsSystemColor(Instance * self, Color color) {
  Class * system = Named(self, "zovra::gfx::SystemColor");
  const auto * values = system ? static_cast<const zovra::com::EnumClassData *>(system->data) : nullptr;
  // Walks the enumeration's values in registration order. Only the low 24 bits of `color` take
  // part, so colours that differ only above those bits match the same value.
  for (auto * v = values ? static_cast<zovra::com::EnumValue *>(values->values.first) : nullptr; v; v = v->next)
    if ((Color)v->data == (color & 0xFFFFFF)) return true;
  return false;
}

// Formats the kept colour through Color's string conversion into a stack buffer; a null result
// shows as empty text.
void ShowText(Instance * self) {
  char text[zovra::com::MAX_F_STRING] = {};
  Class * type = ColorClassOf(self);
  const char * shown = zovra::gfx::Color_OnGetString(type, &C(self)->color, text, nullptr, nullptr);
  DropBox::contents.Set(self, shown ? shown : "");
  /* Written by the editor, not typed. */
  if (Instance * edit = DropBox::Of(self)->editBox) Window::modifiedDocument.Set(edit, false);
}

/* The data box the editor serves: its parent. */
void Deliver(Instance * self, Color color) {
  // Only a DataBox parent receives the colour; any other parent gets nothing.
  Instance * parent = Window::Of(self)->parent;
  if (Is(parent, DataBox::_class)) DataBox::SetData(parent, &color, false);
}

/* A chosen colour: the box takes it, the data box gets it, the pull-down closes and the box lets
   go of the focus. */
void Choose(Instance * self, Color color) {
  // The hold keeps the box alive while the data box handles the new value, and the Live check
  // stops the steps that follow if the box was destroyed in the meantime.
  HeldInstance held(self);
  C(self)->color = color;
  Deliver(self, color);
  if (!Live(self)) return;
  ShowText(self);
  // Closes the pull-down only when one is open, so a colour chosen from typed text or the picker
  // still works with no pull-down showing.
  if (DropBox::Of(self)->pullDown) dropbox::Close(self, true);
  Window_Deactivate(self);
}

Color RowColor(Instance * self, Instance * list, Instance * row) {
  // The value column is chosen by which list the row came from. With no row, or no data in the
  // row, the kept colour is returned and the choice changes nothing.
  Instance * field = list == C(self)->systemList ? C(self)->systemValueField : C(self)->definedValueField;
  const void * value = row ? DataRow::GetData(row, field) : nullptr;
  return value ? *static_cast<const Color *>(value) : C(self)->color;
}

// Returns true without choosing when no row was selected or the master is not a ColorDropBox;
// after a choice it returns false.
bool List_NotifySelect(Instance * self, Instance * list, Instance * row, uint32) {
  if (!row || !Is(self, ColorDropBox::_class)) return true;
  Choose(self, RowColor(self, list, row));
  return false;
}

/* Shows one list, hides the other, and sets the toggles to match. */
void ShowList(Instance * self, bool system) {
  auto * d = C(self);
  // listBox names the list on show, and Enter in the pull-down acts on that list's current row.
  d->listBox = system ? d->systemList : d->definedList;
  if (d->definedList) Window::visible.Set(d->definedList, !system);
  if (d->systemList) Window::visible.Set(d->systemList, system);
  if (d->definedButton) Button::checked.Set(d->definedButton, !system);
  if (d->systemButton) Button::checked.Set(d->systemButton, system);
}

bool Defined_Clicked(Instance * self, Instance *, int, int, uint32) {
  ShowList(self, false);
  return true;
}

bool System_Clicked(Instance * self, Instance *, int, int, uint32) {
  ShowList(self, true);
  return true;
}

// Order matters here. The picker gets the current colour first, then the pull-down closes before
// the modal run, and the picker's master becomes the root window. The colour is taken only on a
// dialogOk result while the box is still live.
bool Custom_Clicked(Instance * self, Instance *, int, int, uint32) {
  auto * d = C(self);
  Instance * picker = d->picker;
  if (!picker) return true;
  HeldInstance held(self);
  HeldInstance pickerHeld(picker);
  ColorPicker::color.Set(picker, d->color);
  if (DropBox::Of(self)->pullDown) dropbox::Close(self, true);
  Window::master.Set(picker, Window::rootWindow.Get(self));
  if (RunDialog(picker) != dialogOk || !Live(self)) return true;
  Choose(self, ColorPicker::color.Get(picker));
  return true;
}

/* Fills `list` with every value of `enumeration` in registration order, the names capitalised;
   the first row holding `current` becomes the list's current row. */
void Fill(Instance * self, Instance * list, Instance * valueField, Instance * nameField, const char * enumeration,
          Color current) {
  // A list that failed to build is skipped, so the pull-down opens with whatever lists exist.
  if (!list) return;
  ListBox::Clear(list);
  Class * type = Named(self, enumeration);
  const auto * values = type ? static_cast<const zovra::com::EnumClassData *>(type->data) : nullptr;
  Instance * chosen = nullptr;
  for (auto * v = values ? static_cast<zovra::com::EnumValue *>(values->values.first) : nullptr; v; v = v->next) {
    Instance * row = ListBox::AddRow(list);
    // If adding a row fails, filling stops; the rows added so far stay.
    if (!row) break;
    const Color color = (Color)v->data;
    char name[nameLimit] = {};
    // The name is cut to nameLimit - 1 characters and always ends in a terminator; a null name
    // becomes empty text.
    strncpy(name, v->name ? v->name : "", sizeof name - 1);
    // Only the first letter is raised, so a value named "aqua" shows as "Aqua".
    name[0] = (char)toupper((unsigned char)name[0]);
    DataRow::SetData(row, valueField, &color);
    DataRow::SetData(row, nameField, name);
    // The first row whose value equals the masked colour wins. When nothing matches, chosen stays
    // null and the list is left with no current row.
    if (!chosen && color == (current & 0xFFFFFF)) chosen = row;
  }
  ListBox::SetCurrentRow(list, chosen, false);
}

// Runs on every opening. Both lists are refilled so their current rows follow the kept colour, and
// the list that holds that colour is shown. Returning null keeps the pull-down from opening.
Instance * ColorDropBox_OnDropDown(Instance * self) {
  auto * d = C(self);
  Instance * pullDown = d->pullDownWindow;
  if (!pullDown) return nullptr;
  Fill(self, d->definedList, d->definedValueField, d->definedNameField, "zovra::gfx::DefinedColor", d->color);
  Fill(self, d->systemList, d->systemValueField, d->systemNameField, "zovra::gfx::SystemColor", d->color);
  ShowList(self, IsSystemColor(self, d->color));
  Size size = Window::Of(pullDown)->size;
  // The pull-down is 24 wider than the box: a box 180 wide gets a pull-down 204 wide.
  size.w = Window::Of(self)->size.w + 24;
  Window::size.Set(pullDown, size);
  // The pull-down is built with autoCreate off, so the first opening creates it here, and so does
  // any opening after a close destroyed it.
  if (!Live(pullDown) && !Window::Create(pullDown)) return nullptr;
  return pullDown;
}

void ColorDropBox_OnCloseDropDown(Instance * self, Instance * pullDown) {
  // A destroyed master is not asked to repaint.
  if (Instance * master = Window::Of(self)->master)
    if (!Destroyed(master)) Window_Update(master, nullptr);
  // Destroying the window keeps the box's reference, so the same pull-down object comes back on
  // the next opening.
  if (Live(pullDown)) Window::Destroy(pullDown, 0);
}

/* Typed text: a colour it reads as goes to the data box; an unconfirmed one puts the kept
   colour's text back. */
bool ColorDropBox_NotifyTextEntry(Instance *, Instance * self, const char * string, bool confirmed) {
  // When the text was not confirmed, the typed text is thrown away and the kept colour's text
  // comes back.
  if (!confirmed) {
    ShowText(self);
    return true;
  }
  Color read = 0;
  // The kept colour and the data box change only when the text reads as a colour. Unreadable text
  // leaves both as they were, and true is returned either way.
  if (string && zovra::gfx::Color_OnGetDataFromString(ColorClassOf(self), &read, string)) {
    C(self)->color = read;
    Deliver(self, read);
  }
  return true;
}

/* In the pull-down Enter chooses the shown list's current row and Escape is the box's. */
bool PullDown_OnKeyDown(Instance * pullDown, uint32 key, uint32 ch) {
  // The pull-down's master is the box, as set in Construct.
  Instance * self = Window::Of(pullDown)->master;
  if (!Is(self, ColorDropBox::_class)) return true;
  const uint32 code = KeyCodeOf(key);
  if (code == KeyCode::escape) return Window::OnKeyDown(self, key, ch);
  if ((code == KeyCode::enter || code == KeyCode::keyPadEnter) && C(self)->listBox) {
    Instance * list = C(self)->listBox;
    // Enter is consumed even when the shown list has no current row, in which case nothing is
    // chosen.
    if (Instance * row = ListBox::currentRow.Get(list)) Choose(self, RowColor(self, list, row));
    return false;
  }
  return true;
}

/* List keys reach the pull-down first for Enter and Escape; the rest stay the list's. */
bool List_OnKeyDown(Instance * list, uint32 key, uint32 ch);
// The list's own key handler, taken once from the first list NewList builds and then used by every
// list afterwards.
decltype(Window::OnKeyDown)::Body listKeyDown;

bool List_OnKeyDown(Instance * list, uint32 key, uint32 ch) {
  const uint32 code = KeyCodeOf(key);
  if (code == KeyCode::escape || code == KeyCode::enter || code == KeyCode::keyPadEnter) {
    Instance * pullDown = Window::Of(list)->parent;
    // Enter and Escape go to the pull-down's handler and never reach the list's own handler.
    if (pullDown) return PullDown_OnKeyDown(pullDown, key, ch);
  }
  // With no saved handler, the key is passed on unhandled.
  return listKeyDown ? listKeyDown(list, key, ch) : true;
}

// Takes one extra reference on a new instance; Destruct gives each one back through ReleaseHeld.
Instance * Own(Instance * made) {
  if (made) eInstance_IncRef(made);
  return made;
}

Instance * NewColumn(Class * type, int width) {
  Instance * field = Own(DataField::New());
  if (!field) return nullptr;
  DataField::dataType.Set(field, type);
  DataField::freeData.Set(field, true);
  // A width of 0 keeps the field's default width, which the name columns use.
  if (width) DataField::width.Set(field, width);
  return field;
}

Instance * NewList(Instance * self, Instance * pullDown, Instance * valueField, Instance * nameField) {
  Instance * list = Own(ListBox::New());
  if (!list) return nullptr;
  Window::parent.Set(list, pullDown);
  Window::master.Set(list, self);
  ListBox::freeSelect.Set(list, true);
  Window::hasVertScroll.Set(list, true);
  Anchor anchor{};
  anchor.left = {AnchorValueType::offset, {0}};
  anchor.top = {AnchorValueType::offset, {0}};
  anchor.right = {AnchorValueType::offset, {0}};
  // The 26-pixel gap at the bottom holds the button row. Buttons sit 2 above the edge and are 21
  // high, so 23 of the 26 pixels are used.
  anchor.bottom = {AnchorValueType::offset, {26}};
  Window::anchor.Set(list, anchor);
  if (valueField) ListBox::AddField(list, valueField);
  if (nameField) ListBox::AddField(list, nameField);
  ListBox::NotifySelect.SetOn(list, List_NotifySelect);
  if (!listKeyDown) listKeyDown = Window::OnKeyDown.BodyOn(list);
  // Installed after the original handler is saved, so List_OnKeyDown can pass other keys on to it.
  Window::OnKeyDown.SetOn(list, List_OnKeyDown);
  return list;
}

Instance * NewButton(Instance * self, Instance * pullDown, const char * text, uint32 hotKey, int x, bool toggle,
                     decltype(Button::NotifyClicked)::Body clicked) {
  Instance * button = Own(Button::New());
  if (!button) return nullptr;
  Window::parent.Set(button, pullDown);
  Window::master.Set(button, self);
  Window::caption.Set(button, text);
  Window::hotKey.Set(button, hotKey);
  Anchor anchor{};
  // With x at 2, 70 and 138 and a width of 64, the buttons leave 4-pixel gaps and end at 202,
  // inside the 204-wide client area.
  anchor.left = {AnchorValueType::offset, {x}};
  anchor.bottom = {AnchorValueType::offset, {2}};
  Window::anchor.Set(button, anchor);
  Window::size.Set(button, Size{64, 21});
  if (toggle) Button::toggle.Set(button, true);
  Button::NotifyClicked.SetOn(button, clicked);
  return button;
}

}  // namespace

// Builds the whole pull-down in advance without creating it on screen. The result is false when
// any column, list or button is missing. The picker is optional, and Custom then does nothing.
bool ColorDropBox::Construct(Instance * self) {
  auto * d = Of(self);
  Class * valueType = Named(self, "zovra::gfx::ColorValue");
  Class * nameType = Named(self, "char *");
  d->definedValueField = NewColumn(valueType, 20);
  d->definedNameField = NewColumn(nameType, 0);
  d->systemValueField = NewColumn(valueType, 20);
  d->systemNameField = NewColumn(nameType, 0);

  Instance * pullDown = Own(Window::New());
  d->pullDownWindow = pullDown;
  // Failing here returns before any list or button exists, so those fields stay unset for
  // Destruct.
  if (!pullDown) return false;
  Window::master.Set(pullDown, self);
  // An interim window with autoCreate off is created only when the pull-down opens.
  Window::interim.Set(pullDown, true);
  Window::autoCreate.Set(pullDown, false);
  Window::borderStyle.Set(pullDown, BorderStyle::contour);
  Window::background.Set(pullDown, 0xE5EAF5);
  Window::minClientSize.Set(pullDown, Size{204, 222});
  Window::clientSize.Set(pullDown, Size{204, 222});
  Window::OnKeyDown.SetOn(pullDown, PullDown_OnKeyDown);

  d->definedList = NewList(self, pullDown, d->definedValueField, d->definedNameField);
  d->systemList = NewList(self, pullDown, d->systemValueField, d->systemNameField);
  d->listBox = d->definedList;
  if (ColorPicker::_class) d->picker = Own(ColorPicker::New());
  if (d->picker) Window::caption.Set(d->picker, Translated(self, "Select Color"));
  d->customButton = NewButton(self, pullDown, Translated(self, "Custom"), KeyModifier::alt | KeyCode::c, 2, false,
                              Custom_Clicked);
  d->definedButton = NewButton(self, pullDown, Translated(self, "Defined"), KeyModifier::alt | KeyCode::d, 70, true,
                               Defined_Clicked);
  d->systemButton = NewButton(self, pullDown, Translated(self, "System"), KeyModifier::alt | KeyCode::s, 138, true,
                              System_Clicked);
  // The defined list is what a fresh box shows until OnDropDown picks by colour.
  ShowList(self, false);
  DropBox::NotifyTextEntry.SetOn(self, ColorDropBox_NotifyTextEntry);
  return d->definedValueField && d->definedNameField && d->systemValueField && d->systemNameField &&
         d->definedList && d->systemList && d->customButton && d->definedButton && d->systemButton;
}

// A live pull-down is destroyed before the references are released. listBox is cleared without a
// release because it only points at one of the two lists and holds no reference of its own.
void ColorDropBox::Destruct(Instance * self) {
  auto * d = Of(self);
  if (Live(d->pullDownWindow)) Window::Destroy(d->pullDownWindow, 0);
  d->listBox = nullptr;
  ReleaseHeld(d->customButton);
  ReleaseHeld(d->definedButton);
  ReleaseHeld(d->systemButton);
  ReleaseHeld(d->definedList);
  ReleaseHeld(d->systemList);
  ReleaseHeld(d->picker);
  ReleaseHeld(d->pullDownWindow);
  ReleaseHeld(d->definedValueField);
  ReleaseHeld(d->definedNameField);
  ReleaseHeld(d->systemValueField);
  ReleaseHeld(d->systemNameField);
}

void ColorDropBox::Describe(ClassBuilder<ColorDropBox> & c) {
  c.Member("listBox", "zovra::gui::controls::ListBox", &Data::listBox);
  c.Member("color", "zovra::gfx::Color", &Data::color);
  c.Member("dataField", "void *", &Data::dataField);
  c.Member("definedValueField", "zovra::gui::controls::DataField", &Data::definedValueField);
  c.Member("definedNameField", "zovra::gui::controls::DataField", &Data::definedNameField);
  c.Member("systemValueField", "zovra::gui::controls::DataField", &Data::systemValueField);
  c.Member("systemNameField", "zovra::gui::controls::DataField", &Data::systemNameField);
  c.Member("pullDownWindow", "zovra::gui::Window", &Data::pullDownWindow);
  c.Member("definedList", "zovra::gui::controls::ListBox", &Data::definedList);
  c.Member("systemList", "zovra::gui::controls::ListBox", &Data::systemList);
  c.Member("picker", "zovra::gui::dialogs::ColorPicker", &Data::picker);
  c.Member("customButton", "zovra::gui::controls::Button", &Data::customButton);
  c.Member("definedButton", "zovra::gui::controls::Button", &Data::definedButton);
  c.Member("systemButton", "zovra::gui::controls::Button", &Data::systemButton);
  c.Override(DropBox::OnDropDown, ColorDropBox_OnDropDown);
  c.Override(DropBox::OnCloseDropDown, ColorDropBox_OnCloseDropDown);
}

// The box becomes a child of the data box, anchored 24 from its left and filling the rest. The
// colour is copied in only when one is given. After creation the text is shown and selected, so
// typing replaces it.
Instance * Color_OnEdit(Class *, Color * color, Instance * dataBox, Instance * master, int, int, int, int,
                        void * userData) {
  if (!ColorDropBox::_class) return nullptr;
  Instance * box = ColorDropBox::New();
  if (!box) return nullptr;
  DropBox::editText.Set(box, true);
  Window::parent.Set(box, dataBox);
  Window::master.Set(box, master);
  Anchor anchor{};
  anchor.left = {AnchorValueType::offset, {24}};
  anchor.top = anchor.right = anchor.bottom = {AnchorValueType::offset, {0}};
  Window::anchor.Set(box, anchor);
  auto * d = C(box);
  if (color) d->color = *color;
  d->dataField = userData;
  Window::Create(box);
  ShowText(box);
  if (Instance * edit = DropBox::Of(box)->editBox) EditBox_SelectAll(edit);
  return box;
}

// Saves only when the editor is a ColorDropBox; any other editor reports failure.
bool Color_OnSaveEdit(Class *, Color *, Instance * editor, void *) {
  if (!Is(editor, ColorDropBox::_class)) return false;
  return DropBox::Save(editor);
}

bool RegisterColorEditor(Module * module) {
  bool ok = RegisterRuntimeClasses<ColorDropBox>(module);
  // Without the Color class the result is false even if the box's class registered; otherwise both
  // hooks and the class registration must all succeed.
  Class * color = module ? eSystem_FindClass(module, "zovra::gfx::Color") : nullptr;
  if (!color) return false;
  zovra::com::ClassEntries hooks(color, module);
  hooks.OnEdit(Color_OnEdit);
  hooks.OnSaveEdit(Color_OnSaveEdit);
  return hooks.Succeeded() && ok;
}

}  // namespace zovra::gui::controls
