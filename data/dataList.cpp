/* zda::DataList: a list of values of one element type, named by the list class's `type` and
 * found in the application on first use.
 *
 * Items are OldLinks. Values of object and structure types are held through their pointer (a
 * structure in a heap block of its own); numbers, units, enumerations and bit values inline in
 * the item. The wire form writes each item as the bool true (4 bytes) and its value in the
 * element type's form, and closes the list with the bool false whatever it held, so that a list
 * followed by more data reads back whole. The reader stops at a false bool, at the end of the
 * data, or at a value the data could not give whole (that value is dropped): each item costs at
 * least its 4-byte bool, so nothing read drives the reader past the bytes there.
 */
#include <cstring>

#include "data/dataAccessInternal.h"
#include "data/dataTypes.h"
#include "data/dataTypesInternal.h"
#include "object/types/dataTypes.h"
#include "object/serialization/serialization.h"

namespace zda {

using zovra::sys::OldLink;
using zovra::sys::OldList;

/* Lists read inside lists (an element type that is itself a list) go no deeper than this. */
constexpr int maxReadNesting = 32;
static thread_local int readNesting = 0;

/* ---- Class data ---- */

static void SetType(Class * cls, int64 value) {
  DataList::ClassData * d = DataList::ClassDataOf(cls);
  d->type = (const char *)(uintptr)value;
  d->dataType = nullptr; /* found again from the new name */
}

static int64 GetDataType(Class * cls) { return (int64)(uintptr)DataList_ElementClass(cls); }

Class * DataList_ElementClass(Class * listClass) {
  if (!listClass || !DataList::_class) return nullptr;
  DataList::ClassData * d = DataList::ClassDataOf(listClass);
  if (!d->dataType && d->type) {
    Module * module = listClass->module ? listClass->module : LibraryModule();
    if (module) d->dataType = eSystem_FindClass(module->module.application, d->type);
    if (!d->dataType && module) d->dataType = eSystem_FindClass(module, d->type);
  }
  return d->dataType;
}

/* ---- Items ---- */

OldLink * DataList_NewItem(Class * type) {
  /* Room after the links for a pointer or any inline value, at least 8 bytes on every target. */
  size_t room = sizeof(void *) > 8 ? sizeof(void *) : 8;
  if (IsByValueType(type) && type->typeSize > 0 && (size_t)type->typeSize > room) room = (size_t)type->typeSize;
  return (OldLink *)eSystem_New0((uint)(zovra::sys::linkPairSize + room));
}

const void * DataList_ItemArgument(Class * type, OldLink * item) { return HeldArgument(type, &item->data); }

/* Releases an item's value (not the item). A structure's block is handed to its type's OnFree
   first, so that a structure holding a list of its own releases it. */
static void FreeValue(Class * type, OldLink * item) {
  if (IsStringType(type))
    zovra::com::CallOnFree(type, item->data);
  else if (type->type == normalClass) {
    if (item->data) eInstance_Delete((Instance *)item->data);
  } else if (type->type == structClass) {
    if (item->data) zovra::com::CallOnFree(type, item->data);
    eSystem_Delete(item->data);
  } else
    zovra::com::CallOnFree(type, item->data);
  item->data = nullptr;
}

/* ---- Standard methods ---- */

static int DataList_OnCompare(Class * listClass, const OldList * a, const OldList * b) {
  Class * type = DataList_ElementClass(listClass);
  OldLink * x = a ? (OldLink *)a->first : nullptr;
  OldLink * y = b ? (OldLink *)b->first : nullptr;
  for (; x && y; x = x->next, y = y->next) {
    if (!type) continue;
    const int order = zovra::com::CallOnCompare(type, DataList_ItemArgument(type, x), DataList_ItemArgument(type, y));
    if (order) return order;
  }
  return x ? 1 : y ? -1 : 0;
}

static void DataList_OnFree(Class * listClass, OldList * list) {
  if (!list) return;
  Class * type = DataList_ElementClass(listClass);
  for (OldLink *item = (OldLink *)list->first, *next; item; item = next) {
    next = item->next == list->first ? nullptr : item->next; /* one lap of a circular list */
    if (type) FreeValue(type, item);
    eSystem_Delete(item);
  }
  list->Clear();
}

/* Without an element class no value can be written: the list is written as an empty one. */
static void DataList_OnSerialize(Class * listClass, const OldList * list, Instance * channel) {
  Class * type = DataList_ElementClass(listClass);
  if (type && list)
    for (OldLink * item = (OldLink *)list->first; item; item = item->next) {
      zovra::com::WriteBigEndian(channel, 1, 4);
      zovra::com::CallOnSerialize(type, DataList_ItemArgument(type, item), channel);
      if (item->next == list->first) break;
    }
  zovra::com::WriteBigEndian(channel, 0, 4);
}

/* Reads one item's value; null when the data could not give it whole. */
static OldLink * ReadItem(Class * type, Instance * channel) {
  OldLink * item = DataList_NewItem(type);
  if (!item) return nullptr;
  void * destination = &item->data;
  if (type->type == structClass) {
    item->data = eSystem_New0((uint)(type->structSize > 0 ? type->structSize : 1));
    if (!item->data) {
      eSystem_Delete(item);
      return nullptr;
    }
    destination = item->data;
  }
  zovra::com::ChannelElementReads reads;
  zovra::com::CallOnUnserialize(type, destination, channel);
  reads.Next();
  if (!reads.Dry()) return item;
  FreeValue(type, item);
  eSystem_Delete(item);
  return nullptr;
}

/* The list is emptied first: its header is reset, not freed, as the readers of structures
   receive zero-filled storage. */
static void DataList_OnUnserialize(Class * listClass, OldList * list, Instance * channel) {
  if (!list) return;
  list->Clear();
  Class * type = DataList_ElementClass(listClass);
  if (readNesting >= maxReadNesting) return;
  readNesting++;
  for (;;) {
    uint64 more = 0;
    if (!zovra::com::ReadBigEndian(channel, 4, &more) || !more || !type) break;
    OldLink * item = ReadItem(type, channel);
    if (!item) break;
    list->Add(item);
  }
  readNesting--;
}

void DataList::Describe(ClassBuilder<DataList> & c) {
  c.ClassDataProperty(type, SetType, nullptr);
  c.ClassDataProperty(dataType, nullptr, GetDataType);
  c.OnCompare(DataList_OnCompare);
  c.OnFree(DataList_OnFree);
  c.OnSerialize(DataList_OnSerialize);
  c.OnUnserialize(DataList_OnUnserialize);
}

}  // namespace zda
