/* zda::IdList: a set of record ids in the order they were added, kept in an array of exactly as
 * many ids as it holds.
 *
 * Its text form joins the ids' texts (those of the class's `type`, an Id class) with ", "; a class
 * without `type` shows the plain numbers. Its reader takes every run of letters and digits that
 * begins with a digit as a decimal id, dropping repeats. Its wire form is the count as a 4-byte
 * int, then each id as a 4-byte unsigned int; a null list is the count -1 alone. A count read
 * back only bounds the ids read: the array grows with the ids that actually arrive.
 */
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/dataTypes.h"
#include "data/dataTypesInternal.h"
#include "object/types/dataTypes.h"
#include "object/serialization/serialization.h"
#include "system/unicode.h"

namespace zda {

using zovra::com::MAX_F_STRING;

/* ---- Operations ---- */

bool IdList_Includes(Instance * self, uint id) {
  if (!self) return false;
  const IdList::Data * d = IdList::Of(self);
  for (int i = 0; i < d->count; i++)
    if (d->ids[i] == id) return true;
  return false;
}

bool IdList_Add(Instance * self, uint id) {
  if (!self || IdList_Includes(self, id)) return false;
  IdList::Data * d = IdList::Of(self);
  if (d->count >= INT_MAX / (int)sizeof(uint)) return false;
  uint * grown = (uint *)eSystem_Renew(d->ids, (uint)((d->count + 1) * sizeof(uint)));
  if (!grown) return false;
  grown[d->count++] = id;
  d->ids = grown;
  return true;
}

bool IdList_Delete(Instance * self, uint id) {
  if (!self) return false;
  IdList::Data * d = IdList::Of(self);
  int at = 0;
  while (at < d->count && d->ids[at] != id) at++;
  if (at == d->count) return false;
  memmove(d->ids + at, d->ids + at + 1, (size_t)(d->count - at - 1) * sizeof(uint));
  if (--d->count == 0) {
    eSystem_Delete(d->ids);
    d->ids = nullptr;
  } else if (uint * shrunk = (uint *)eSystem_Renew(d->ids, (uint)(d->count * sizeof(uint)))) {
    d->ids = shrunk;
  }
  return true;
}

void IdList_Clear(Instance * self) {
  if (!self) return;
  IdList::Data * d = IdList::Of(self);
  eSystem_Delete(d->ids);
  d->ids = nullptr;
  d->count = 0;
}

void IdList::Destruct(Instance * self) { IdList_Clear(self); }

/* ---- Standard methods ---- */

/* Null lists first; then the longer list is greater; then the first differing id, as signed. */
static int IdList_OnCompare(Class *, Instance * a, Instance * b) {
  if (!a || !b) return a == b ? 0 : a ? 1 : -1;
  const IdList::Data *x = IdList::Of(a), *y = IdList::Of(b);
  if (x->count != y->count) return x->count > y->count ? 1 : -1;
  for (int i = 0; i < x->count; i++) {
    const int p = (int)x->ids[i], q = (int)y->ids[i];
    if (p != q) return p > q ? 1 : -1;
  }
  return 0;
}

static char * IdList_OnGetString(Class * listClass, Instance * self, char * tempString, void *, bool *) {
  tempString[0] = '\0';
  if (!self) return tempString;
  Class * type = IdList::ClassDataOf(listClass)->type;
  /* The elements are ids: only a class whose values are numbers held by value can show them. */
  if (type && !IsByValueType(type)) type = nullptr;
  const IdList::Data * d = IdList::Of(self);
  for (int i = 0; i < d->count; i++) {
    char text[MAX_F_STRING];
    text[0] = '\0';
    const char * shown = text;
    if (type)
      shown = zovra::com::CallOnGetString(type, &d->ids[i], text, nullptr, nullptr);
    else
      snprintf(text, sizeof text, "%u", d->ids[i]);
    zovra::sys::strcatf(tempString, MAX_F_STRING, "%s%s", i ? ", " : "", shown ? shown : "");
  }
  return tempString;
}

/* A new zda::IdList (one reference, held by `*data`) of the decimal runs of the text. */
static bool IdList_OnGetDataFromString(Class *, Instance ** data, const char * string) {
  Instance * list = IdList::New();
  if (list) eInstance_IncRef(list);
  *data = list;
  char run[256];
  for (const char * p = string; list && p && zovra::sys::GetAlNum(&p, run, sizeof run);)
    if (run[0] >= '0' && run[0] <= '9') IdList_Add(list, (uint)strtoul(run, nullptr, 10));
  return true;
}

static void IdList_OnSerialize(Class *, Instance * self, Instance * channel) {
  if (!self) {
    zovra::com::WriteBigEndian(channel, 0xFFFFFFFFu, 4);
    return;
  }
  const IdList::Data * d = IdList::Of(self);
  zovra::com::WriteBigEndian(channel, (uint)d->count, 4);
  for (int i = 0; i < d->count; i++) zovra::com::WriteBigEndian(channel, d->ids[i], 4);
}

/* A count of -1 gives a null list; any other count a new list of `listClass` (one reference,
   held by `*destination`) with the ids that arrive, at most `count` of them. A count that cannot
   be read whole, or below -1, reads as a null list. */
static void IdList_OnUnserialize(Class * listClass, Instance ** destination, Instance * channel) {
  if (destination) *destination = nullptr;
  uint64 value = 0;
  if (!zovra::com::ReadBigEndian(channel, 4, &value)) return;
  const int count = (int)(uint32_t)value;
  if (count < 0) return;
  Instance * list = eInstance_New(listClass);
  if (!list) return;
  eInstance_IncRef(list);
  IdList::Data * d = IdList::Of(list);
  int capacity = 0;
  while (d->count < count && zovra::com::ReadBigEndian(channel, 4, &value)) {
    if (d->count == capacity) {
      const int larger = capacity ? (capacity > count / 2 ? count : capacity * 2) : (count < 64 ? count : 64);
      uint * grown = (uint *)eSystem_Renew(d->ids, (uint)larger * sizeof(uint));
      if (!grown) break;
      d->ids = grown;
      capacity = larger;
    }
    d->ids[d->count++] = (uint)value;
  }
  if (!d->count) {
    eSystem_Delete(d->ids);
    d->ids = nullptr;
  } else if (d->count < capacity) {
    if (uint * fitted = (uint *)eSystem_Renew(d->ids, (uint)d->count * sizeof(uint))) d->ids = fitted;
  }
  if (destination)
    *destination = list;
  else
    eInstance_DecRef(list);
}

void IdList::Describe(ClassBuilder<IdList> & c) {
  c.Member("count", "int", &Data::count);
  c.Member("ids", "zda::Id *", &Data::ids);
  c.ClassDataProperty<&ClassData::type>(type);
  c.OnCompare(IdList_OnCompare);
  c.OnGetString(IdList_OnGetString);
  c.OnGetDataFromString(IdList_OnGetDataFromString);
  c.OnSerialize(IdList_OnSerialize);
  c.OnUnserialize(IdList_OnUnserialize);
  c.Method("bool Add(zda::Id id)", IdList_Add);
  c.Method("bool Delete(zda::Id id)", IdList_Delete);
  c.Method("bool Includes(zda::Id id)", IdList_Includes);
  c.Method("void Clear()", IdList_Clear);
}

}  // namespace zda
