/* The types' default display and editing hooks, the enumeration editor's entry and the module
 * that gives them to the root type.
 */
#include "gui/controls/typeHooks.h"

#include <algorithm>
#include <cstring>

#include "gui/controls/dataBox.h"
#include "gui/controls/dropBox.h"
#include "gui/controls/editBox.h"
#include "gui/controls/listBox.h"
#include "gui/core/control.h"
#include "gui/core/guiApplication.h"
#include "gui/core/skin.h"
#include "object/types/dataTypes.h"

namespace zovra::gui::controls {

using zovra::com::CallOnFree;
using zovra::com::CallOnGetDataFromString;
using zovra::com::CallOnGetString;
using zovra::com::MAX_F_STRING;
using zovra::com::onDisplaySlot;
using zovra::com::onEditSlot;
using zovra::com::onGetDataFromStringSlot;
using zovra::com::onSaveEditSlot;

namespace {

/* The scratch text of OnDisplay: the GUI draws on one thread. */
char displayText[MAX_F_STRING];

/* zovra::com::Instance's text reader: a type still holding it cannot parse text. */
zovra::com::Function instanceTextReader;

// Looks up the body `_class`'s table holds for a standard slot; ClassBody, UsesDefaultOnDisplay,
// UsesDefaultOnEdit and the module registration all read slots through this one call.
zovra::com::Function SlotBody(Class * _class, zovra::com::StandardSlot slot) {
  return zovra::com::StandardBody(_class, slot);
}

// Normal and no-head classes keep their values behind a pointer, so Default_OnSaveEdit parses into
// a single pointer slot for them instead of typeSize bytes.
bool HoldsPointer(Class * _class) { return _class->type == normalClass || _class->type == noHeadClass; }

/* What OnGetString gives for the value, cut to `limit` bytes of whole characters into `buffer`
   (MAX_F_STRING bytes); null when the type has no text. */
const char * TextOf(Class * _class, void * data, char * buffer, void * fieldData, size_t limit) {
  // OnGetString gets a blank buffer; it may write its text there or return a pointer to text it
  // holds elsewhere.
  bool needClass = false;
  buffer[0] = 0;
  const char * text = CallOnGetString(_class, data, buffer, fieldData, &needClass);
  if (!text) return nullptr;
  const size_t length = strlen(text);
  // The copy is skipped only when the text already sits in `buffer` and fits; text from anywhere
  // else is always copied so the caller gets `buffer` back.
  if (length <= limit && text == buffer) return text;
  // Example: a 1500-byte text from a string the type owns, with limit 1024, keeps at most 1024
  // bytes, cut back to the last whole character; memmove is used because `text` may point into
  // `buffer` itself.
  const size_t kept = CutOnCharacter(text, length, limit);
  memmove(buffer, text, kept);
  buffer[kept] = 0;
  return buffer;
}

/* The body `_class` has for a window slot, run as the class's own (not an instance's override). */
template <typename Body>
Body ClassBody(Class * _class, zovra::com::StandardSlot slot) {
  zovra::com::Function body = SlotBody(_class, slot);
  // A slot holding the shared empty body counts as no body, so the Call* wrappers skip it just as
  // they skip a null one.
  if (!body || body == zovra::com::EmptySlot()) return nullptr;
  return reinterpret_cast<Body>(body);
}

/* The edit box's changes reach the data box it edits for (its master). */
void Editor_NotifyUpdate(Instance * master, Instance *) {
  if (!master) return;
  // DataBox::_class is null when no data box class is registered, so the derivation test runs only
  // when it is set; any master is still marked as a modified document.
  if (DataBox::_class && eClass_IsDerived(master->_class, DataBox::_class)) DataBox_Modified(master);
  Window::modifiedDocument.Set(master, true);
}

bool Editor_OnActivate(Instance * self, bool active, Instance * previous, bool * goOn, bool direct) {
  Instance * parent = Window::Of(self)->parent;
  // A writable editor becomes fully opaque while it has the focus; a read-only or inactive one
  // takes its parent's opacity so it blends into the data box.
  if (active && !EditBox::Bit(self, EditBoxBits::readOnly))
    Window::opacity.Set(self, 1.0f);
  else if (parent)
    Window::opacity.Set(self, Window::opacity.Get(parent));
  // The edit box class's own OnActivate runs afterwards, so the override adds the opacity change
  // without replacing normal activation; when there is no such body, activation is accepted.
  if (const auto own = Window::OnActivate.Of(EditBox::_class)) return own(self, active, previous, goOn, direct);
  return true;
}

// Forces the alpha byte to full over a 24-bit colour; for example 0x000000 becomes 0xFF000000.
void SetOpaque(Instance * surface, uint32 color) { zovra::gfx::Surface_SetForeground(surface, 0xFF000000u | color); }

/* An enumeration's editor saved when the value was chosen; only typed text is left to hand over. */
bool SaveEnumeration(Class *, int *, Instance * window, void *) {
  // Only a drop box can hold an enumeration's pending typed text; any other window saves nothing.
  if (!DropBox::_class || !eClass_IsDerived(window->_class, DropBox::_class)) return false;
  return DropBox::Save(window);
}

/* A choice writes the value at once, telling the data box whether it closed the pull-down. */
bool Enum_NotifySelect(Instance * master, Instance *, Instance * row, uint32 mods) {
  if (master && DataBox::_class && eClass_IsDerived(master->_class, DataBox::_class))
    DataBox::SetData(master, row ? DataRow::GetData(row, nullptr) : nullptr, (mods & (1u << 9)) != 0);
  return true;
}

// Closing the pull-down is always allowed.
bool Enum_NotifyClose(Instance *, Instance *) { return true; }

}  // namespace

bool UsesDefaultOnDisplay(Class * _class) {
  // The slot is compared by address with the default, so a type that inherits the root's hook
  // answers true and one with its own body answers false.
  return SlotBody(_class, onDisplaySlot) == reinterpret_cast<zovra::com::Function>(Default_OnDisplay);
}
bool UsesDefaultOnEdit(Class * _class) {
  return SlotBody(_class, onEditSlot) == reinterpret_cast<zovra::com::Function>(Default_OnEdit);
}

void CallOnDisplay(Class * _class, void * data, Instance * surface, int x, int y, int width, void * fieldData,
                   zovra::gfx::Alignment alignment, uint displayFlags) {
  using Body = void (*)(Class *, void *, Instance *, int, int, int, void *, zovra::gfx::Alignment, uint);
  // Nothing is drawn when the class has no display body.
  if (Body body = ClassBody<Body>(_class, onDisplaySlot))
    body(_class, data, surface, x, y, width, fieldData, alignment, displayFlags);
}

// Returns null when the class has no edit body, so the caller gets no editor.
Instance * CallOnEdit(Class * _class, void * data, Instance * dataBox, Instance * obsolete, int x, int y, int w, int h,
                      void * userData) {
  using Body = Instance * (*)(Class *, void *, Instance *, Instance *, int, int, int, int, void *);
  Body body = ClassBody<Body>(_class, onEditSlot);
  return body ? body(_class, data, dataBox, obsolete, x, y, w, h, userData) : nullptr;
}

bool CallOnSaveEdit(Class * _class, void * data, Instance * window, void * object) {
  using Body = bool (*)(Class *, void *, Instance *, void *);
  Body body = ClassBody<Body>(_class, onSaveEditSlot);
  // With no save body, false is returned and the stored value stays as it was.
  return body ? body(_class, data, window, object) : false;
}

void Default_OnDisplay(Class * _class, void * data, Instance * surface, int x, int y, int width, void * fieldData,
                       zovra::gfx::Alignment alignment, uint flags) {
  // A null surface draws nothing; the text is not fetched.
  if (!surface) return;
  displayText[0] = 0;
  bool needClass = false;
  const char * text = CallOnGetString(_class, data, displayText, fieldData, &needClass);
  // The length is clamped to the largest int because the surface calls take an int count.
  const int length = text ? (int)std::min<size_t>(strlen(text), 0x7FFFFFFF) : 0;
  const bool fullRow = DataDisplayFlags::fullRow.Get(flags);
  const bool current = DataDisplayFlags::current.Get(flags);
  const bool header = DataDisplayFlags::header.Get(flags);
  const bool firstField = DataDisplayFlags::firstField.Get(flags);
  int textWidth = 0, height = 0;
  // The text is measured only when the focus or selection rectangles can use the result; in a
  // full-row cell that is not the current header, textWidth and height stay 0, but then neither
  // rectangle is drawn.
  if (!fullRow || (header && current)) {
    if (length) zovra::gfx::Surface_TextExtent(surface, text, length, &textWidth, &height);
    // An empty text still gets a 16-pixel height, so the focus box of an empty cell spans y to
    // y+15 and x-3 to x+1.
    height = std::max(height, 16);
    // The selection area is filled before the text is written, so the text draws over it; this
    // happens only in the first field of a cell-by-cell row.
    if (!fullRow && (DataDisplayFlags::selected.Get(flags)) && firstField)
      zovra::gfx::Surface_Area(surface, x - 3, y, x + textWidth + 1, y + height - 1);
  }
  if (length) zovra::gfx::Surface_WriteTextDots(surface, alignment, x, y + 1, width, text, length);

  // guiApp may be null; in text mode the item focus box is skipped, but the header focus box is
  // still drawn.
  const bool textMode = guiApp && GuiApplication::Of(guiApp)->textMode;
  const bool focus = !textMode && current && firstField && !fullRow;
  const bool headerFocus = header && current && (fullRow || firstField);
  if (!focus && !headerFocus) return;
  // The foreground is saved here and restored at the end, because both rectangles change it.
  const uint32 foreground = zovra::gfx::Surface_GetForeground(surface);
  if (focus) {
    // An active view draws a dotted 0x5555 box in the selected colour or in colour 0; an inactive
    // one draws a solid box in the skin's selection colour.
    if (DataDisplayFlags::active.Get(flags)) {
      zovra::gfx::Surface_LineStipple(surface, 0x5555);
      SetOpaque(surface, (DataDisplayFlags::selected.Get(flags)) ? 0xFFFF80u : 0);
    } else {
      SetOpaque(surface, CurrentSkinColor(Skin::selectionColor, 0));
    }
    zovra::gfx::Surface_Rectangle(surface, x - 3, y, x + textWidth + 1, y + height - 1);
    // The stipple is reset so that later drawing on the surface is solid.
    zovra::gfx::Surface_LineStipple(surface, 0);
  }
  if (headerFocus) {
    // The header focus uses the opposite 0xAAAA dot phase and sits one pixel further in on the
    // left and top than the item box.
    zovra::gfx::Surface_LineStipple(surface, 0xAAAA);
    SetOpaque(surface, 0);
    zovra::gfx::Surface_Rectangle(surface, x - 2, y + 1, x + textWidth + 1, y + height - 1);
    zovra::gfx::Surface_LineStipple(surface, 0);
  }
  SetOpaque(surface, foreground);
}

Instance * Default_OnEdit(Class * _class, void * data, Instance * dataBox, Instance * obsolete, int x, int y, int w,
                          int h, void * userData) {
  if (!_class) return nullptr;
  // Enumerations get the drop-box editor; every other type gets an edit box over its text.
  if (_class->type == enumClass) return Enum_OnEdit(_class, (int *)data, dataBox, obsolete, x, y, w, h, userData);
  if (!EditBox::_class) return nullptr;
  Instance * editor = EditBox::New();
  if (!editor) return nullptr;
  // The editor is a child of the data box and stays hidden while its properties and text are set;
  // it is shown and created only once its contents are in place.
  Window::parent.Set(editor, dataBox);
  Window::master.Set(editor, obsolete);
  Window::visible.Set(editor, false);
  Window::borderStyle.Set(editor, BorderStyle::none);
  Window::modifyVirtualArea.Set(editor, false);
  // Auto-sizing is copied only from a real DataBox; any other parent gives a fixed-size editor.
  const bool autoSize =
      dataBox && DataBox::_class && eClass_IsDerived(dataBox->_class, DataBox::_class) && DataBox::Of(dataBox)->autoSize;
  EditBox::autoSize.Set(editor, autoSize);
  EditBox::NotifyUpdate.SetOn(editor, Editor_NotifyUpdate);
  Window::OnActivate.SetOn(editor, Editor_OnActivate);

  // Anchoring all four edges at offset 0 makes the editor fill the box; an auto-sizing editor is
  // pinned only at the top left, so it can grow with its text.
  Anchor anchor{};
  anchor.left = {AnchorValueType::offset, {0}};
  anchor.top = {AnchorValueType::offset, {0}};
  if (!autoSize) {
    anchor.right = {AnchorValueType::offset, {0}};
    anchor.bottom = {AnchorValueType::offset, {0}};
  }
  Window::anchor.Set(editor, anchor);

  char buffer[MAX_F_STRING] = {};
  // With no data, or a type that gives no text, the editor starts empty; otherwise it starts with
  // at most editTextLimit bytes.
  const char * text = data ? TextOf(_class, data, buffer, userData, editTextLimit) : nullptr;
  EditBox::contents.Set(editor, text ? text : "");

  Window::visible.Set(editor, true);
  Window::Create(editor);
  // In a box that does not have the focus, the selection is cleared and the cursor is moved to the
  // start, so the text shows from its beginning.
  if (dataBox && !Window::State(dataBox, StateFlags::active)) {
    EditBox_Deselect(editor);
    EditBox_Home(editor);
  }
  return editor;
}

bool Default_OnSaveEdit(Class * _class, void * data, Instance * window, void * object) {
  if (!_class || !window) return false;
  // Enumerations save through the drop box, whatever the modified flag says.
  if (_class->type == enumClass) return SaveEnumeration(_class, (int *)data, window, object);
  // An editor the user has not changed saves nothing, so the stored value is not re-parsed.
  if (!Window::State(window, StateFlags::modifiedDocument)) return false;
  // A no-expansion type whose text reader is still Instance's cannot turn text into a value, so it
  // is refused before any memory is allocated.
  if (_class->noExpansion && SlotBody(_class, onGetDataFromStringSlot) == instanceTextReader) return false;
  if (!data || !EditBox::_class || !eClass_IsDerived(window->_class, EditBox::_class)) return false;
  EditLine * line = EditBox::Of(window)->line;
  const char * text = line && line->buffer ? line->buffer : "";

  /* The parser writes into a zeroed value of its own. A text it refuses leaves the stored value
     as it was (whatever the parser left is freed); an accepted one replaces the old value once
     the old one is freed. */
  const bool pointer = HoldsPointer(_class);
  // A negative typeSize counts as 0, and a size of 0 is refused. Example: a 4-byte value type
  // parses into 4 zeroed bytes, which are copied over `data` on success.
  const size_t size = pointer ? sizeof(void *) : (size_t)std::max(_class->typeSize, 0);
  if (!size) return false;
  void * parsed = eSystem_New0(size);
  if (!parsed) return false;
  if (!CallOnGetDataFromString(_class, parsed, text)) {
    if (!pointer)
      CallOnFree(_class, parsed);
    else if (void * partial = *(void **)parsed; partial && partial != *(void **)data)
      CallOnFree(_class, partial);
    eSystem_Delete(parsed);
    return false;
  }
  if (pointer) {
    void * old = *(void **)data;
    // When the parser handed back the stored object itself, it is not freed, because it becomes
    // the new value.
    if (old && old != *(void **)parsed) CallOnFree(_class, old);
  } else {
    // A value type's old contents are freed in place before the new bytes are copied over them.
    CallOnFree(_class, data);
  }
  memcpy(data, parsed, size);
  eSystem_Delete(parsed);
  return true;
}

Instance * Enum_OnEdit(Class * _class, int * data, Instance * window, Instance * master, int, int, int, int,
                       void * userData) {
  // Without a drop box class, no editor is made and null is returned.
  if (!_class || !DropBox::_class) return nullptr;
  Instance * box = DropBox::New();
  if (!box) return nullptr;
  Window::parent.Set(box, window);
  Window::master.Set(box, master);
  Window::borderStyle.Set(box, BorderStyle::none);
  Window::modifyVirtualArea.Set(box, false);
  DropBox::activeStipple.Set(box, false);
  Anchor anchor{};
  // The drop box fills the data box on all four edges.
  anchor.left = anchor.top = anchor.right = anchor.bottom = {AnchorValueType::offset, {0}};
  Window::anchor.Set(box, anchor);
  DropBox::NotifySelect.SetOn(box, Enum_NotifySelect);
  DropBox::NotifyClose.SetOn(box, Enum_NotifyClose);
  // For a read-only data box, the drop box is returned with no field or rows and with autoCreate
  // off, so it is not created with its parent.
  if (window && DataBox::_class && eClass_IsDerived(window->_class, DataBox::_class) && DataBox::Of(window)->readOnly) {
    Window::autoCreate.Set(box, false);
    return box;
  }
  Instance * field = DataField::New();
  if (field) {
    // The field carries the enumeration class and the user data, so the rows are drawn through the
    // class's own OnDisplay.
    DataField::dataType.Set(field, _class);
    DataField::userData.Set(field, userData);
    DropBox::AddField(box, field);
  }
  // The box is created before any rows are added.
  Window::Create(box);
  const auto * values = static_cast<const zovra::com::EnumClassData *>(_class->data);
  for (auto * v = values ? static_cast<zovra::com::EnumValue *>(values->values.first) : nullptr; v; v = v->next) {
    // Each value is stored in its row as an int; when several values equal `*data`, the last of
    // them becomes the current row.
    const int value = (int)v->data;
    Instance * row = DropBox::AddRow(box);
    // If a row cannot be added, listing stops and the box keeps the rows made so far.
    if (!row) break;
    DataRow::SetData(row, nullptr, &value);
    if (data && *data == value) DropBox::currentRow.Set(box, row);
  }
  return box;
}

bool RegisterGuiTypeHooksModule(Module * module) {
  // `ok` collects the result of every registration step, but a missing root class returns false at
  // once, before any hook is installed.
  bool ok = RegisterRuntimeClasses<Enumeration>(module);
  ok &= PublishFunction("zovra::gui::Enum_OnEdit",
                        "zovra::gui::Window zovra::gui::Enum_OnEdit(zovra::com::Class _class, int * data, "
                        "zovra::gui::Window window, zovra::gui::Window master, int x, int y, int w, int h, "
                        "void * userData)",
                        AsEntry(Enum_OnEdit), module, privateAccess);
  Class * root = eSystem_FindClass(module, "class");
  if (!root) return false;
  Class * instance = eSystem_FindClass(module, "zovra::com::Instance");
  // The Instance reader is cached for the check in Default_OnSaveEdit; it is null when the
  // Instance class is not found.
  instanceTextReader = instance ? SlotBody(instance, onGetDataFromStringSlot) : nullptr;
  // The hooks go on the root class, so every type that sets no hooks of its own inherits them; the
  // result is true only if every step succeeded.
  zovra::com::ClassEntries hooks(root, module);
  hooks.OnDisplay(Default_OnDisplay);
  hooks.OnEdit(Default_OnEdit);
  hooks.OnSaveEdit(Default_OnSaveEdit);
  return hooks.Succeeded() && ok;
}

// Nothing is undone here: the hooks stay in the root class's table.
void UnregisterGuiTypeHooksModule() {}

}  // namespace zovra::gui::controls
