/* OldArray: element storage resized to `size` elements of its `type`, new bytes zeroed; elements
 * that are objects are freed through their class when the array goes.
 */
#include "gui/controls/oldArray.h"

#include <cstring>

#include "object/memory/memory.h"
#include "object/types/dataTypes.h"

namespace zovra::gui::controls {

namespace {

/* Bytes of one element; 0 without a type. */
size_t ElementSize(const OldArray::Data * d) {
  return d->type && d->type->typeSize > 0 ? (size_t)d->type->typeSize : 0;
}

bool HoldsObjects(const Class * type) { return type && (type->type == normalClass || type->type == noHeadClass); }

/* A size whose bytes would not fit the allocator's 32-bit sizes is refused: the array stays. */
constexpr uint64 maxBytes = 0x7FFFFFFF;

void SetSize(Instance * self, uint value) {
  OldArray::Data * d = OldArray::Of(self);
  if (value == d->impl.size) return;
  const size_t element = ElementSize(d);
  const uint64 newBytes = (uint64)value * element, oldBytes = (uint64)d->impl.size * element;
  if (newBytes > maxBytes) return;
  if (!newBytes) {
    eSystem_Delete(d->impl.array);
    d->impl.array = nullptr;
  } else {
    auto * grown = (byte *)eSystem_Renew(d->impl.array, (size_t)newBytes);
    if (!grown) return;
    if (newBytes > oldBytes) memset(grown + oldBytes, 0, (size_t)(newBytes - oldBytes));
    d->impl.array = grown;
  }
  d->impl.size = value;
}

uint GetSize(Instance * self) { return OldArray::Of(self)->impl.size; }

void SetData(Instance * self, void * value) {
  OldArray::Data * d = OldArray::Of(self);
  if (value && d->impl.array) memcpy(d->impl.array, value, (size_t)d->impl.size * ElementSize(d));
}

}  // namespace

void ArrayImpl::Describe(ClassBuilder<ArrayImpl> & c) {
  c.Member("array", "byte *", &Data::array);
  c.Member("size", "uint", &Data::size);
}

void OldArray::Destruct(Instance * self) {
  Data * d = Of(self);
  if (HoldsObjects(d->type) && d->impl.array) {
    auto ** elements = reinterpret_cast<void **>(d->impl.array);
    for (uint i = 0; i < d->impl.size; i++) CallOnFree(d->type, elements[i]);
  }
  eSystem_Delete(d->impl.array);
  d->impl = {};
}

void OldArray::Describe(ClassBuilder<OldArray> & c) {
  c.Member("type", "zovra::com::Class", &Data::type);
  c.Member("impl", "EditBox_zc}zovra::gui::controls::ArrayImpl", &Data::impl, privateAccess);
  c.Property<SetSize, GetSize>(size);
  c.Property<SetData, nullptr>(data);
}

}  // namespace zovra::gui::controls
