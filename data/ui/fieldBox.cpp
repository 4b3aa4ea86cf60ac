/* FieldBox: where its row comes from, loading, clearing and saving its value, joining a table
 * editor, the keys, and the field box module's registration.
 */
#include "data/ui/fieldBox.h"

#include <cstring>

#include "data/dataAccess.h"
#include "data/dataTypesInternal.h"
#include "data/library.h"
#include "data/ui/tableEditor.h"
#include "gui/controls/dataBox.h"
#include "gui/core/control.h"
#include "gui/core/key.h"
#include "object/text/stringUtilities.h"
#include "object/types/dataTypes.h"

namespace zda {

using zovra::com::CallOnFree;
using zovra::gui::BorderStyle;
using zovra::gui::Live;
using zovra::gui::Window;
using zovra::gui::controls::DataBox;

namespace {

// Normal and noHead types keep a pointer in the store, structures keep a separately allocated
// buffer, and every other type keeps its value in the store itself; a null type is none of these.
bool HoldsPointer(const Class * type) { return type && (type->type == normalClass || type->type == noHeadClass); }
bool IsStruct(const Class * type) { return type && type->type == structClass; }

bool Visible(Instance * self) { return Window::visible.Get(self); }

/* The value as the type's hooks and the row take it: the object itself for normal and noHead
   types, the address of the value otherwise. */
void * ValueOf(Instance * self) {
  auto * d = DataBox::Of(self);
  if (!d->type || !d->data) return nullptr;
  // For a pointer-holding type `data` points at the slot with the object, so it is read through
  // once; for a structure `data` is the buffer itself, and for other types the slot is the value.
  return HoldsPointer(d->type) ? *(void **)d->data : d->data;
}

/* A new empty value in the store of a normal or noHead type that holds none. */
void FillEmpty(Instance * self) {
  auto * d = DataBox::Of(self);
  Class * type = d->type;
  // Nothing happens when the slot already holds an object, so a value read from a row is never
  // replaced; a null type fails HoldsPointer first.
  if (!HoldsPointer(type) || !d->data || *(void **)d->data) return;
  void * value = nullptr;
  // String types get an empty copy; a noHead type that is not a string stays null, since only
  // normal classes are instantiated here, each given one reference held by the store.
  if (IsStringType(type)) {
    value = zovra::sys::CopyString("");
  } else if (type->type == normalClass) {
    Instance * instance = eInstance_New(type);
    if (instance) eInstance_IncRef(instance);
    value = instance;
  }
  *(void **)d->data = value;
}

/* Releases what the store holds with the box's type and zeroes it. */
void ReleaseStore(Instance * self) {
  auto * f = FieldBox::Of(self);
  auto * d = DataBox::Of(self);
  Class * type = d->type;
  if (type) {
    // A pointer-holding value is freed through the type's hooks; a structure's buffer has its
    // contents freed, then the buffer itself. The store is zeroed even without a type.
    if (HoldsPointer(type)) {
      if (void * value = PointerIn(f->store)) CallOnFree(type, value);
    } else if (IsStruct(type)) {
      if (void * buffer = PointerIn(f->store)) {
        CallOnFree(type, buffer);
        eSystem_Delete(buffer);
      }
    }
  }
  f->store = 0;
}

void Empty(Instance * self) {
  auto * d = DataBox::Of(self);
  // Every type but a pointer-holding one is always handed to SetData; a pointer-holding store that
  // is already null is skipped.
  if (d->type && d->data && (!HoldsPointer(d->type) || *(void **)d->data)) DataBox::SetData(self, nullptr, false);
}

bool IsEnter(uint32 key) {
  const auto code = zovra::gui::KeyCodeOf(key);
  // Both the main Enter key and the keypad's Enter count.
  return code == (uint32)zovra::gui::KeyCode::enter || code == (uint32)zovra::gui::KeyCode::keyPadEnter;
}

/* ---- Properties ---- */

void SetField(Instance * self, Instance * field) {
  auto * f = FieldBox::Of(self);
  auto * d = DataBox::Of(self);
  // A box that had a field releases the old store and forgets the old type, so the new field's
  // type is taken below; a box without a field keeps a type set on it beforehand.
  if (f->field) {
    ReleaseStore(self);
    d->type = nullptr;
    d->data = nullptr;
  }
  f->field = field;
  Class * type = field ? Field::GetType(field) : nullptr;
  if (field) {
    const char * text = Window::text.Get(self);
    // The caption is filled from the field's name only when empty, so a text given to the box is
    // kept.
    if (!text || !*text) Window::text.Set(self, Field::GetName(field));
  }
  if (!d->type) d->type = type;
  // The store is laid out by the type held, which can differ from the field's when a type was set
  // before any field.
  Class * held = d->type;
  if (HoldsPointer(held)) {
    d->data = &f->store;
    FillEmpty(self);
  } else if (IsStruct(held)) {
    // A structure gets a zeroed buffer of its size, at least one byte, and the store keeps its
    // pointer for ReleaseStore.
    void * buffer = eSystem_New0((uint)(held->structSize > 0 ? held->structSize : 1));
    PutPointer(f->store, buffer);
    d->data = buffer;
  } else {
    d->data = &f->store;
  }
}

void SetEditor(Instance * self, Instance * editor) {
  auto * f = FieldBox::Of(self);
  if (editor == f->editor) return;
  // Keeps a hold on the box across the switch, during which it leaves one editor's held list and
  // may join another's.
  HeldInstance held(self);
  if (Instance * old = f->editor) {
    f->editor = nullptr;
    HeldList_Remove(TableEditor::Of(old)->fieldBoxes, self);
  }
  // Only a table editor is joined; anything else leaves the box without one. The box is
  // initialised only when that editor already has a table.
  if (editor && IsTableEditor(editor)) {
    f->editor = editor;
    HeldList_Add(TableEditor::Of(editor)->fieldBoxes, self);
    if (TableEditor::Of(editor)->table) FieldBox_Init(self);
  }
}

Instance * GetRow(Instance * self) { return FieldBox_Row(self); }

/* A box put into a table editor (as its child or slave) joins it. */
void FollowParent(Instance * self) {
  Instance * parent = Window::Of(self)->parent;
  // A box moved out of a table editor keeps its old editor, since nothing here clears it.
  if (parent && IsTableEditor(parent)) FieldBox::editor.Set(self, parent);
}
void FollowMaster(Instance * self) {
  Instance * master = Window::Of(self)->master;
  if (master && IsTableEditor(master)) FieldBox::editor.Set(self, master);
}

/* ---- Overrides ---- */

bool FieldBox_SaveBody(Instance * self) { return FieldBox_Save(self); }

bool FieldBox_OnActivate(Instance * self, bool active, Instance * previous, bool * goOn, bool direct) {
  // The data box's activation runs first; a modified box that loses focus saves its data, and is
  // refreshed when that save fails.
  if (const auto base = Window::OnActivate.Of(DataBox::_class)) base(self, active, previous, goOn, direct);
  if (!active && Window::modifiedDocument.Get(self) && !zovra::gui::controls::DataBox_SaveData(self))
    zovra::gui::controls::DataBox_Refresh(self);
  return true;
}

bool FieldBox_OnKeyDown(Instance * self, uint32 key, uint32 ch) {
  const auto base = Window::OnKeyDown.Of(DataBox::_class);
  const bool answer = base ? base(self, key, ch) : true;
  // Enter always counts as handled on key down, whatever the base answered.
  return IsEnter(key) ? true : answer;
}

bool FieldBox_OnKeyHit(Instance * self, uint32 key, uint32 ch) {
  if (IsEnter(key))
    if (Instance * parent = Window::Of(self)->parent) Window::CycleChildren(parent, true, false, false, true);
  const auto base = Window::OnKeyHit.Of(DataBox::_class);
  return base ? base(self, key, ch) : true;
}

/* Run on the box's master: its document is modified. */
bool FieldBox_NotifyModified(Instance * master) {
  // A null master is ignored; always true.
  if (master) Window::modifiedDocument.Set(master, true);
  return true;
}
// A change notice counts as a modification; its other arguments are ignored.
bool FieldBox_NotifyChanged(Instance * master, Instance *, bool) { return FieldBox_NotifyModified(master); }

}  // namespace

bool IsFieldBox(Instance * window) {
  // False for a null window and before the class is registered.
  return window && FieldBox::_class && eClass_IsDerived(window->_class, FieldBox::_class);
}

Instance * FieldBox_Row(Instance * self) {
  auto * f = FieldBox::Of(self);
  if (!f->field || !f->editor) return nullptr;
  auto * e = TableEditor::Of(f->editor);
  Instance * fieldTable = Field::GetTable(f->field);
  // A field of the editor's own table uses its editing row; a field without a table has no row.
  if (fieldTable && fieldTable == e->table) return e->editRow;
  if (!fieldTable) return nullptr;
  /* The look-ups are keyed by their related table. */
  for (int i = 0; i < ArrayCount(e->lookups); i++) {
    Instance * lookup = ArrayInstance(e->lookups, i);
    if (!lookup) continue;
    auto * l = Lookup::Of(lookup);
    // A look-up matches when its table, or its find field's table, is the field's table. The first
    // match decides: it gives its row only with value and find fields and a row not on nil, else
    // null, and later look-ups are not tried.
    if (LookupTable(lookup) != fieldTable && (!l->findField || Field::GetTable(l->findField) != fieldTable)) continue;
    if (l->valueField && l->findField && l->row && !Row::nil.Get(l->row)) return l->row;
    return nullptr;
  }
  return nullptr;
}

void FieldBox_Load(Instance * self) {
  Instance * row = FieldBox_Row(self);
  // A hidden box or one without a row keeps its value.
  if (!Visible(self) || !row) return;
  auto * d = DataBox::Of(self);
  // The old value is released first so Row_GetData writes into an empty store; FillEmpty then
  // supplies an empty object when the row gave none.
  Empty(self);
  if (d->type && d->data) {
    TypedObject out{FieldBox::Of(self)->field ? Field::GetType(FieldBox::Of(self)->field) : d->type, d->data};
    Row_GetData(row, FieldBox::Of(self)->field, &out);
  }
  FillEmpty(self);
  zovra::gui::controls::DataBox_Refresh(self);
}

void FieldBox_Clear(Instance * self) {
  if (!Visible(self)) return;
  Empty(self);
  FillEmpty(self);
  // The refresh waits until the box is live.
  if (Live(self)) zovra::gui::controls::DataBox_Refresh(self);
}

void FieldBox_Init(Instance * self) {
  if (Visible(self) && Live(self)) zovra::gui::controls::DataBox_Refresh(self);
}

/* Writes the value into the row's record; false only when the row refused it. */
bool FieldBox_Save(Instance * self) {
  Instance * row = FieldBox_Row(self);
  // A hidden box or one without a row counts as saved.
  if (!Visible(self) || !row) return true;
  // The edited text is taken into the value first; when that fails the box is refreshed, and the
  // value it then holds is still written.
  if (!zovra::gui::controls::DataBox_SaveData(self)) zovra::gui::controls::DataBox_Refresh(self);
  auto * d = DataBox::Of(self);
  Instance * field = FieldBox::Of(self)->field;
  bool written = true;
  if (d->type && d->data) written = Row_SetData(row, field, TypedObject{Field::GetType(field), ValueOf(self)});
  // The modified flag is cleared even when the row refused the value.
  Window::modifiedDocument.Set(self, false);
  return written;
}

bool FieldBox::Construct(Instance * self) {
  Window::size.Set(self, zovra::gui::Size{100, 22});
  Window::borderStyle.Set(self, BorderStyle::deep);
  return true;
}

void FieldBox::Destruct(Instance * self) {
  // The value is released through the data box before the store, and `data` is left null so it no
  // longer points at the freed store or buffer.
  Empty(self);
  ReleaseStore(self);
  DataBox::Of(self)->data = nullptr;
}

void FieldBox::Describe(ClassBuilder<FieldBox> & c) {
  c.Member("field", "zda::Field", &Data::field, privateAccess);
  c.Member("store", "uint64", &Data::store, privateAccess);
  c.Member("editor", "zda::TableEditor", &Data::editor, privateAccess);
  c.Virtual(Save, FieldBox_SaveBody, privateAccess);
  c.Override(Window::OnActivate, FieldBox_OnActivate);
  c.Override(Window::OnKeyDown, FieldBox_OnKeyDown);
  c.Override(Window::OnKeyHit, FieldBox_OnKeyHit);
  c.Override(DataBox::NotifyModified, FieldBox_NotifyModified);
  c.Override(DataBox::NotifyChanged, FieldBox_NotifyChanged);
  c.Property<nullptr, GetRow>(row);
  c.Property<SetEditor, nullptr>(editor);
  c.Property<SetField, nullptr>(field);
  // Placing a box under a table editor as child or slave makes it join that editor; row is
  // read-only, editor and field write-only.
  c.Watch(Window::parent, FollowParent);
  c.Watch(Window::master, FollowMaster);
}

bool RegisterFieldBoxModule(Module * module) { return RegisterRuntimeClasses<FieldBox>(module); }

}  // namespace zda
