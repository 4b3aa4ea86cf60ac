/* FieldDataBox: a data box bound to one field of a row. The box keeps the value in a store of its
 * own (the object or text of normal and noHead types, a zeroed buffer of a structure, or the value
 * itself) and the DataBox's `type` and `data` always describe that store. Load reads the row's
 * field into it, Save writes it back, Clear empties it. FieldCheckButton shows a bool as a check
 * box.
 */
#include <cstring>

#include "data/dataAccess.h"
#include "data/dataTypes.h"
#include "data/dataTypesInternal.h"
#include "data/ui/fieldWidgets.h"
#include "data/ui/fieldWidgetsInternal.h"
#include "gui/controls/dataBox.h"
#include "gui/core/key.h"
#include "object/text/stringUtilities.h"
#include "object/types/dataTypes.h"

namespace zda {

using zovra::com::CallOnFree;
using zovra::gui::BorderStyle;
using zovra::gui::KeyCode;
using zovra::gui::Size;
using zovra::gui::Window;
using zovra::gui::controls::DataBox;
using zovra::gui::controls::DataBox_Refresh;
using zovra::gui::controls::DataBox_SaveData;
using namespace widgets;

namespace {

auto * D(Instance * self) { return FieldDataBox::Of(self); }

bool HoldsPointer(const Class * type) { return type && (type->type == normalClass || type->type == noHeadClass); }
bool IsStructure(const Class * type) { return type && type->type == structClass; }

/* The pointer the store holds (an object, a text or a structure's buffer). */
void * StoredPointer(FieldDataBox::Data * d) {
  void * pointer = nullptr;
  memcpy(&pointer, &d->store, sizeof pointer);
  return pointer;
}
void SetStoredPointer(FieldDataBox::Data * d, void * pointer) {
  d->store = 0;
  memcpy(&d->store, &pointer, sizeof pointer);
}

/* A new empty value of a normal or noHead type: an empty text, else a new object held by the store. */
void * NewEmptyValue(Class * type) {
  if (IsStringType(type)) return zovra::sys::CopyString("");
  if (type->type == normalClass) {
    Instance * object = eInstance_New(type);
    if (object) eInstance_IncRef(object);
    return object;
  }
  return eSystem_New0((uint)(type->structSize > 0 ? type->structSize : 1));
}

/* Points `data` at the store, or at the structure's buffer in it. */
void PointAtStore(Instance * self) {
  auto * d = D(self);
  auto * box = DataBox::Of(self);
  box->data = IsStructure(box->type) ? StoredPointer(d) : static_cast<void *>(&d->store);
}

/* Releases what the store holds with the box's type; the store is zeroed. */
void ReleaseStore(Instance * self) {
  auto * d = D(self);
  Class * type = DataBox::Of(self)->type;
  void * held = StoredPointer(d);
  if (held && HoldsPointer(type)) {
    CallOnFree(type, held);
  } else if (held && IsStructure(type)) {
    CallOnFree(type, held);
    eSystem_Delete(held);
  }
  d->store = 0;
  DataBox::Of(self)->data = &d->store;
}

/* The store made ready for the box's type: an empty value, a zeroed buffer, or zero. */
void PrepareStore(Instance * self) {
  auto * d = D(self);
  Class * type = DataBox::Of(self)->type;
  d->store = 0;
  if (HoldsPointer(type))
    SetStoredPointer(d, NewEmptyValue(type));
  else if (IsStructure(type))
    SetStoredPointer(d, eSystem_New0((uint)(type->structSize > 0 ? type->structSize : 1)));
  PointAtStore(self);
}

/* Whether the box holds a value to empty. */
bool HoldsData(Instance * self) {
  auto * box = DataBox::Of(self);
  if (!box->type || !box->data) return false;
  return HoldsPointer(box->type) ? StoredPointer(D(self)) != nullptr : true;
}

bool Visible(Instance * self) { return Window::visible.Get(self); }
bool Bound(Instance * self) { return D(self)->field && D(self)->row; }

Class * FieldType(Instance * self) { return D(self)->field ? Field::GetType(D(self)->field) : nullptr; }

/* An empty store of a normal or noHead type gets a new empty value, so the editor always has one. */
void FillEmpty(Instance * self) {
  auto * box = DataBox::Of(self);
  if (HoldsPointer(box->type) && !StoredPointer(D(self))) {
    SetStoredPointer(D(self), NewEmptyValue(box->type));
    PointAtStore(self);
  }
}

/* ---- Properties ---- */

void SetField(Instance * self, Instance * field) {
  auto * d = D(self);
  auto * box = DataBox::Of(self);
  if (d->field) {
    ReleaseStore(self);
    box->type = nullptr;
  }
  d->field = field;
  Class * type = FieldType(self);
  if (field && !Window::caption.Get(self)) Window::caption.Set(self, Field::GetName(field));
  if (!box->type) box->type = type;
  PrepareStore(self);
}

void SetRow(Instance * self, Instance * row) { D(self)->row = row; }
Instance * GetRow(Instance * self) { return D(self)->row; }

void SetEditor(Instance * self, Instance * section) {
  if (!section || !EditSection::_class || !IsA(section, EditSection::_class)) return;
  auto * e = EditSection::Of(section);
  Window::parent.Set(self, e->editArea);
  Window::master.Set(self, section);
  EditSection_AddFieldEditor(section, self);
  D(self)->row = e->editRow;
}

/* ---- Overrides ---- */

bool FieldDataBox_OnActivate(Instance * self, bool active, Instance * previous, bool * goOn, bool direct) {
  if (auto base = Window::OnActivate.Of(DataBox::_class)) base(self, active, previous, goOn, direct);
  if (!active && Modified(self) && !DataBox_SaveData(self)) DataBox_Refresh(self);
  return true;
}

bool IsEnter(uint32 key) { return key == (uint32)KeyCode::enter; }

bool FieldDataBox_OnKeyDown(Instance * self, uint32 key, uint32 ch) {
  auto base = Window::OnKeyDown.Of(DataBox::_class);
  const bool answer = base ? base(self, key, ch) : true;
  return IsEnter(key) ? true : answer;
}

bool FieldDataBox_OnKeyHit(Instance * self, uint32 key, uint32 ch) {
  if (IsEnter(key))
    if (Instance * parent = Window::Of(self)->parent) {
      HeldInstance held(self);
      Window::CycleChildren(parent, true, false, false, true);
      if (Destroyed(self)) return false;
    }
  auto base = Window::OnKeyHit.Of(DataBox::_class);
  return base ? base(self, key, ch) : true;
}

/* Run on the box's master: a field edited marks the master modified. */
bool FieldDataBox_NotifyModified(Instance * master) {
  SetModified(master, true);
  return true;
}
bool FieldDataBox_NotifyChanged(Instance * master, Instance *, bool) {
  SetModified(master, true);
  return true;
}

}  // namespace

/* ---- Methods ---- */

void FieldDataBox_Load(Instance * self) {
  if (!self || !Visible(self) || !Bound(self)) return;
  auto * d = D(self);
  HeldInstance held(self);
  DataBox::SetData(self, nullptr, false);
  SetModified(Window::master.Get(self), false);
  Class * type = FieldType(self);
  TypedObject out{type, DataBox::Of(self)->data};
  Row_GetData(d->row, d->field, &out);
  FillEmpty(self);
  DataBox_Refresh(self);
}

bool FieldDataBox_Save(Instance * self) {
  if (!self || !Visible(self) || !Bound(self)) return false;
  auto * d = D(self);
  HeldInstance held(self);
  if (!DataBox_SaveData(self)) DataBox_Refresh(self);
  Class * type = FieldType(self);
  auto * box = DataBox::Of(self);
  if (!type || !box->data) return false;
  void * value = HoldsPointer(type) ? StoredPointer(d) : box->data;
  return Row_SetData(d->row, d->field, TypedObject{type, value});
}

void FieldDataBox_Clear(Instance * self) {
  if (!self || !Visible(self)) return;
  HeldInstance held(self);
  if (HoldsData(self)) DataBox::SetData(self, nullptr, false);
  FillEmpty(self);
  if (Live(self)) DataBox_Refresh(self);
}

void FieldDataBox_Init(Instance * self) {
  if (self && Visible(self) && Live(self)) DataBox_Refresh(self);
}

/* ---- Declarations ---- */

bool FieldDataBox::Construct(Instance * self) {
  Window::size.Set(self, Size{100, 22});
  Window::anchor.Set(self, Offsets(110, none, 10, none));
  Window::borderStyle.Set(self, BorderStyle::deep);
  DataBox::Of(self)->data = &Of(self)->store;
  return true;
}

void FieldDataBox::Destruct(Instance * self) {
  if (HoldsData(self)) DataBox::SetData(self, nullptr, false);
  ReleaseStore(self);
  DataBox::Of(self)->data = nullptr;
}

void FieldDataBox::Describe(ClassBuilder<FieldDataBox> & c) {
  c.Member("field", "zda::Field", &Data::field, privateAccess);
  c.Member("store", "uint64", &Data::store, privateAccess);
  c.Member("row", "zda::Row", &Data::row, privateAccess);
  c.Virtual(Save, FieldDataBox_Save);
  c.Property<SetRow, GetRow>(row);
  c.Property<SetEditor, nullptr>(editor);
  c.Property<SetField, nullptr>(field);
  c.Method("void Clear(void)", FieldDataBox_Clear);
  c.Method("void Init(void)", FieldDataBox_Init);
  c.Method("void Load(void)", FieldDataBox_Load);
  c.Override(Window::OnActivate, FieldDataBox_OnActivate);
  c.Override(Window::OnKeyDown, FieldDataBox_OnKeyDown);
  c.Override(Window::OnKeyHit, FieldDataBox_OnKeyHit);
  c.Override(DataBox::NotifyModified, FieldDataBox_NotifyModified);
  c.Override(DataBox::NotifyChanged, FieldDataBox_NotifyChanged);
}

bool FieldCheckButton::Construct(Instance * self) {
  Window::borderStyle.Set(self, BorderStyle::none);
  DataBox::Of(self)->type = CheckBool::_class;
  Window::position.Set(self, zovra::gui::Point{0, 0});
  return true;
}

void FieldCheckButton::Describe(ClassBuilder<FieldCheckButton> &) {}

}  // namespace zda
