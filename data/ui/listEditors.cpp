/* The list editors of the data types: IdList, StringList and DataList are edited in a list box
 * laid over the data box, one row per element and a trailing empty row to type a new one into;
 * a row emptied is taken out. Each cell edits through its element type's own editor (an Id's
 * through its type, a text's in an edit box). Saving reads the rows back into the value.
 *
 * The list's notifications run with the data box as their object (the box is its master); the
 * handlers find the box as the list's parent all the same, whoever the master is.
 */
#include <cstring>

#include "data/dataTypes.h"
#include "data/dataTypesInternal.h"
#include "data/ui/dataWidgets.h"
#include "data/ui/fieldWidgets.h"
#include "gui/controls/dataBox.h"
#include "gui/controls/listBox.h"
#include "gui/controls/valueEditors.h"
#include "gui/core/control.h"
#include "gui/core/key.h"
#include "object/text/stringUtilities.h"
#include "object/types/dataTypes.h"

namespace zda {

using zovra::com::CallOnFree;
using zovra::gui::Anchor;
using zovra::gui::AnchorValueType;
using zovra::gui::BorderStyle;
using zovra::gui::Window;
using zovra::gui::controls::DataBox;
using zovra::gui::controls::DataField;
using zovra::gui::controls::DataRow;
using zovra::gui::controls::ListBox;
using zovra::sys::BTNode;
using zovra::sys::OldLink;
using zovra::sys::OldList;

namespace {

/* ---- What every list editor shares ---- */

Instance * Editor(Instance * list) { return list ? Window::Of(list)->parent : nullptr; }

Instance * Column(Instance * list) { return list ? ListBox::firstField.Get(list) : nullptr; }

bool IsListBox(Instance * window) {
  return window && ListBox::_class && eClass_IsDerived(window->_class, ListBox::_class);
}

void Modified(Instance * list) {
  Instance * box = Editor(list);
  if (box && DataBox::_class && eClass_IsDerived(box->_class, DataBox::_class))
    zovra::gui::controls::DataBox_Modified(box);
}

void ScrollToBottom(Instance * list) {
  const zovra::gui::Size area = Window::scrollArea.Get(list);
  Window::scroll.Set(list, zovra::gui::Point{Window::scroll.Get(list).x, area.h});
}

/* The cell editor takes the keys again (the list's first child, unless its scroll bars came
   first). */
void ActivateCellEditor(Instance * list) {
  Instance * cell = ListBox::Of(list)->editData;
  if (!cell) cell = Window::firstChild.Get(list);
  if (cell && Window::visible.Get(cell)) zovra::gui::Window_Activate(cell);
}

/* Enter would close the data box's editor: the list keeps it, so that the cell editor's Enter
   only ends the cell. */
bool List_OnKeyHit(Instance * list, uint32 key, uint32 ch) {
  if (key == (uint32)zovra::gui::KeyCode::enter || key == (uint32)zovra::gui::KeyCode::keyPadEnter) return false;
  const auto body = Window::OnKeyHit.Of(list->_class);
  return body ? body(list, key, ch) : true;
}

bool List_NotifyEdited(Instance *, Instance * list, Instance *) {
  ActivateCellEditor(list);
  return true;
}

/* A list box over the whole data box, with one editable column of `type`. */
Instance * NewListEditor(Instance * dataBox, Instance * master, Class * type, bool ownsValues) {
  if (!ListBox::_class || !DataField::_class || !type) return nullptr;
  Instance * list = ListBox::New();
  if (!list) return nullptr;
  Window::parent.Set(list, dataBox);
  Window::master.Set(list, master ? master : dataBox);
  Window::borderStyle.Set(list, BorderStyle::none);
  Anchor anchor{};
  anchor.left = {AnchorValueType::offset, {0}};
  anchor.top = {AnchorValueType::offset, {0}};
  anchor.right = {AnchorValueType::offset, {0}};
  anchor.bottom = {AnchorValueType::offset, {0}};
  Window::anchor.Set(list, anchor);
  ListBox::alwaysEdit.Set(list, true);
  Instance * column = DataField::New();
  if (!column) {
    eInstance_Delete(list);
    return nullptr;
  }
  DataField::dataType.Set(column, type);
  DataField::editable.Set(column, true);
  DataField::freeData.Set(column, ownsValues);
  ListBox::AddField(list, column);
  return list;
}

/* The text lists' own: Enter kept from the data box, the cell editor active on each opening. */
void KeepEnter(Instance * list) {
  Window::OnKeyHit.SetOn(list, List_OnKeyHit);
  ListBox::NotifyEdited.SetOn(list, List_NotifyEdited);
}

/* Created at once, and as yet unmodified. */
Instance * Finish(Instance * list) {
  Window::Create(list);
  Window::modifiedDocument.Set(list, false);
  return list;
}

/* The cell being edited is written back before the rows are read. */
void SaveActiveCell(Instance * list) {
  Instance * active = Window::Of(list)->activeChild;
  if (active && DataBox::_class && eClass_IsDerived(active->_class, DataBox::_class))
    zovra::gui::controls::DataBox_SaveData(active);
}

/* The list editor a saving hook was handed, when it is one and was modified. */
bool ModifiedList(Instance * window) {
  return IsListBox(window) && Window::State(window, zovra::gui::StateFlags::modifiedDocument);
}

const char * RowText(Instance * row, Instance * column) {
  void * data = DataRow::GetData(row, column);
  return data ? static_cast<const char *>(data) : nullptr;
}

bool Empty(const char * text) { return !text || !*text; }

/* A new instance of `cls` held by the value it becomes. */
Instance * NewHeldValue(Class * cls) {
  Instance * value = eInstance_New(cls);
  if (value) eInstance_IncRef(value);
  return value;
}

/* ---- IdList ---- */

uint RowId(Instance * row, Instance * column) {
  const void * data = DataRow::GetData(row, column);
  return data ? *static_cast<const uint *>(data) : 0;
}

bool IdList_NotifyChanged(Instance *, Instance * list, Instance * row) {
  if (!row) return true;
  Instance * column = Column(list);
  const uint id = RowId(row, column);
  Instance * next = DataRow::GetNextRow(row);
  if (id && !next) {
    const uint zero = 0;
    if (Instance * added = ListBox::AddRow(list)) DataRow::SetData(added, column, &zero);
    ScrollToBottom(list);
  } else if (id && next && !DataRow::GetNextRow(next)) {
    ScrollToBottom(list);
  } else if (!id && next) {
    ListBox::DeleteRow(list, row);
  }
  Modified(list);
  return true;
}

Instance * IdList_OnEdit(Class * cls, Instance * value, Instance * dataBox, Instance * master, int, int, int, int,
                         void *) {
  Class * idType = cls ? IdList::type.Get(cls) : nullptr;
  Instance * list = NewListEditor(dataBox, master, idType, true);
  if (!list) return nullptr;
  Instance * column = Column(list);
  if (value)
    for (int i = 0; i < IdList::Of(value)->count; i++)
      if (Instance * row = ListBox::AddRow(list)) DataRow::SetData(row, column, &IdList::Of(value)->ids[i]);
  const uint zero = 0;
  if (Instance * row = ListBox::AddRow(list)) DataRow::SetData(row, column, &zero);
  ListBox::NotifyChanged.SetOn(list, IdList_NotifyChanged);
  return Finish(list);
}

bool IdList_OnSaveEdit(Class * cls, Instance ** value, Instance * window, void *) {
  if (!value || !ModifiedList(window)) return false;
  if (!*value) *value = NewHeldValue(cls);
  if (!*value) return false;
  IdList_Clear(*value);
  Instance * column = Column(window);
  for (Instance * row = ListBox::firstRow.Get(window); row; row = DataRow::GetNextRow(row))
    if (const uint id = RowId(row, column)) IdList_Add(*value, id);
  return true;
}

/* ---- StringList ---- */

bool StringList_NotifyChanged(Instance *, Instance * list, Instance * row) {
  if (!row) return true;
  Instance * column = Column(list);
  Instance * next = DataRow::GetNextRow(row);
  if (!Empty(RowText(row, column))) {
    if (!next) {
      Instance * added = ListBox::AddRow(list);
      ScrollToBottom(list);
      if (added) ListBox::SelectRow(list, added);
    } else {
      ListBox::SelectRow(list, next);
    }
  } else if (next) {
    ListBox::DeleteRow(list, row);
    ActivateCellEditor(list);
  }
  Modified(list);
  return true;
}

bool StringList_NotifyModified(Instance *, Instance * list, Instance * row) {
  if (!row) return true;
  Instance * column = Column(list);
  Instance * next = DataRow::GetNextRow(row);
  if (!Empty(RowText(row, column))) {
    if (!next) {
      ListBox::AddRow(list);
      ScrollToBottom(list);
    } else if (!DataRow::GetNextRow(next)) {
      ScrollToBottom(list);
    }
  } else if (next) {
    ListBox::DeleteRow(list, row);
    ActivateCellEditor(list);
  }
  Modified(list);
  return true;
}

Instance * StringList_OnEdit(Class *, Instance * value, Instance * dataBox, Instance * master, int, int, int, int,
                             void *) {
  Class * text = eSystem_FindClass(DataField::_class ? DataField::_class->module : nullptr, "char *");
  Instance * list = NewListEditor(dataBox, master, text, true);
  if (!list) return nullptr;
  if (value)
    for (BTNode * node = StringList::Of(value)->tree.first(); node; node = node->next())
      ListBox::AddString(list, reinterpret_cast<const char *>(node->key));
  ListBox::AddRow(list);
  KeepEnter(list);
  ListBox::NotifyChanged.SetOn(list, StringList_NotifyChanged);
  ListBox::NotifyModified.SetOn(list, StringList_NotifyModified);
  return Finish(list);
}

bool StringList_OnSaveEdit(Class * cls, Instance ** value, Instance * window, void *) {
  if (!value || !ModifiedList(window)) return false;
  HeldInstance held(window);
  SaveActiveCell(window);
  if (!*value) *value = NewHeldValue(cls);
  if (!*value) return false;
  StringList_Clear(*value);
  Instance * column = Column(window);
  /* An emptied row that was not taken out (the last) adds nothing. */
  for (Instance * row = ListBox::firstRow.Get(window); row; row = DataRow::GetNextRow(row))
    if (const char * text = RowText(row, column); !Empty(text)) StringList_Add(*value, text);
  return true;
}

/* ---- DataList ---- */

/* A normal class that is no text: the rows hold the objects the list's items hold. */
bool HoldsObjects(Class * type) { return type && type->type == normalClass && !IsStringType(type); }

Class * ElementOf(Instance * list) {
  Instance * column = Column(list);
  return column ? DataField::dataType.Get(column) : nullptr;
}

/* No value: a null pointer or text (or an empty text), or a value whose bytes are all zero. */
bool NoValue(Instance * row, Instance * column, Class * type) {
  const void * data = DataRow::GetData(row, column);
  if (!data) return true;
  if (IsStringType(type)) return Empty(static_cast<const char *>(data));
  if (type->type == normalClass || type->type == noHeadClass) return false;
  const int size = type->type == structClass ? type->structSize : type->typeSize;
  for (int i = 0; i < size; i++)
    if (static_cast<const byte *>(data)[i]) return false;
  return true;
}

/* A new last row: empty, or a zero value for types held in the cell itself. */
Instance * AddEmptyRow(Instance * list) {
  Instance * row = ListBox::AddRow(list);
  Class * type = ElementOf(list);
  if (row && type && type->type != normalClass && type->type != noHeadClass) DataRow::SetData(row, Column(list), nullptr);
  return row;
}

/* Rows change while the editor is open: alwaysEdit would reopen it on each change. */
struct AlwaysEditOff {
  explicit AlwaysEditOff(Instance * list) : list(list) { ListBox::alwaysEdit.Set(list, false); }
  ~AlwaysEditOff() { ListBox::alwaysEdit.Set(list, true); }
  Instance * list;
};

bool DataList_NotifyEditing(Instance *, Instance * list, Instance * row) {
  if (!row) return true;
  Class * type = ElementOf(list);
  Instance * column = Column(list);
  if (HoldsObjects(type) && !DataRow::GetData(row, column)) DataRow::SetData(row, column, eInstance_New(type));
  if (!DataRow::GetNextRow(row)) {
    AlwaysEditOff off(list);
    AddEmptyRow(list);
    ScrollToBottom(list);
  }
  return true;
}

bool DataList_NotifyEditDone(Instance *, Instance * list, Instance * row) {
  if (row && DataRow::GetNextRow(row) && NoValue(row, Column(list), ElementOf(list))) {
    AlwaysEditOff off(list);
    ListBox::DeleteRow(list, row);
  }
  Modified(list);
  return true;
}

bool DataList_NotifyChanged(Instance *, Instance * list, Instance * row) {
  if (!row || !IsStringType(ElementOf(list))) return true;
  if (Empty(RowText(row, Column(list)))) return true;
  Instance * next = DataRow::GetNextRow(row);
  ListBox::SelectRow(list, next ? next : row);
  return true;
}

/* An object made for the last row and never saved goes with the editor. */
void DataList_OnDestroy(Instance * list) {
  Class * type = ElementOf(list);
  Instance * column = Column(list);
  if (Instance * last = ListBox::lastRow.Get(list)) {
    if (HoldsObjects(type))
      if (void * object = DataRow::GetData(last, column)) {
        DataRow::UnsetData(last, column);
        CallOnFree(type, object);
      }
    DataRow::UnsetData(last, column);
  }
  if (const auto body = Window::OnDestroy.Of(list->_class)) body(list);
}

Instance * DataList_OnEdit(Class * cls, OldList * value, Instance * dataBox, Instance * master, int, int, int, int,
                           void *) {
  Class * type = DataList_ElementClass(cls);
  /* The rows share the items' objects; only texts are copies of the list's own. */
  Instance * list = NewListEditor(dataBox, master, type, !HoldsObjects(type));
  if (!list) return nullptr;
  Instance * column = Column(list);
  if (value)
    for (auto * item = static_cast<OldLink *>(value->first); item; item = item->next)
      if (Instance * row = ListBox::AddRow(list))
        DataRow::SetData(row, column, IsByValueType(type) ? static_cast<void *>(&item->data) : item->data);
  AddEmptyRow(list);
  KeepEnter(list);
  ListBox::NotifyEditing.SetOn(list, DataList_NotifyEditing);
  ListBox::NotifyEditDone.SetOn(list, DataList_NotifyEditDone);
  ListBox::NotifyChanged.SetOn(list, DataList_NotifyChanged);
  Window::OnDestroy.SetOn(list, DataList_OnDestroy);
  return Finish(list);
}

bool DataList_OnSaveEdit(Class * cls, OldList * value, Instance * window, void *) {
  if (!value || !ModifiedList(window)) return false;
  HeldInstance held(window);
  SaveActiveCell(window);
  Class * type = DataList_ElementClass(cls);
  if (!type) return false;
  if (HoldsObjects(type)) {
    /* The objects stay: the rows hand them back below. */
    while (auto * item = static_cast<OldLink *>(value->first)) {
      value->Remove(item);
      eSystem_Delete(item);
    }
  } else {
    CallOnFree(cls, value);
  }
  Instance * column = Column(window);
  for (Instance * row = ListBox::firstRow.Get(window); row; row = DataRow::GetNextRow(row)) {
    if (NoValue(row, column, type)) continue;
    void * data = DataRow::GetData(row, column);
    OldLink * item = DataList_NewItem(type);
    if (!item) break;
    if (IsStringType(type)) {
      item->data = zovra::sys::CopyString(static_cast<const char *>(data));
    } else if (type->type == structClass) {
      item->data = eSystem_New0((uint)(type->structSize > 0 ? type->structSize : 1));
      if (item->data) zovra::com::CallOnCopy(type, item->data, data);
    } else if (IsByValueType(type)) {
      memcpy(&item->data, data, (size_t)(type->typeSize > 0 ? type->typeSize : 0));
    } else {
      item->data = data;
    }
    value->Add(item);
  }
  return true;
}

}  // namespace

bool RegisterDataTypeEditors(Module * module) {
  bool ok = true;
  if (Class * cls = eSystem_FindClass(module, "zda::IdList")) {
    zovra::com::ClassEntries idList(cls, module);
    idList.OnEdit(IdList_OnEdit);
    idList.OnSaveEdit(IdList_OnSaveEdit);
    ok &= idList.Succeeded();
  } else {
    ok = false;
  }
  if (Class * cls = eSystem_FindClass(module, "zda::StringList")) {
    zovra::com::ClassEntries stringList(cls, module);
    stringList.OnEdit(StringList_OnEdit);
    stringList.OnSaveEdit(StringList_OnSaveEdit);
    ok &= stringList.Succeeded();
  } else {
    ok = false;
  }
  if (Class * cls = eSystem_FindClass(module, "zda::DataList")) {
    zovra::com::ClassEntries dataList(cls, module);
    dataList.OnEdit(DataList_OnEdit);
    dataList.OnSaveEdit(DataList_OnSaveEdit);
    ok &= dataList.Succeeded();
  } else {
    ok = false;
  }
  /* An Id is edited by name in a table drop box. */
  ok &= RegisterIdEditor(module);
  /* The two multi-line texts are edited in a multi-line edit box. */
  return zovra::gui::controls::HookMultiLineEditors(module) && ok;
}

}  // namespace zda
