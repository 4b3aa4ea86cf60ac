/* The ZDB record format: a big-endian slot count c, c little-endian slots giving each field's
 * value position within the file (0: no value), then the values in their types' serialised form.
 *
 * A record comes from a file, so it is checked once when read: a slot array that does not fit
 * the file, or values that lie outside it or out of field order, make a record without values.
 * Writing a value keeps the other values' bytes and order and moves their slots with them.
 */
#include <algorithm>
#include <cstring>

#include "data/zdbInternal.h"
#include "object/types/dataTypes.h"
#include "object/serialization/serialization.h"

namespace zda {

static uint LittleEndian32(const byte * b) {
  return (uint)b[0] | (uint)b[1] << 8 | (uint)b[2] << 16 | (uint)b[3] << 24;
}

void ParseRecord(std::string bytes, Record * record) {
  record->bytes = std::move(bytes);
  record->count = 0;
  record->slots.clear();
  const std::string & b = record->bytes;
  if (b.size() < 4) return;
  const byte * p = reinterpret_cast<const byte *>(b.data());
  const uint count = (uint)p[0] << 24 | (uint)p[1] << 16 | (uint)p[2] << 8 | (uint)p[3];
  if (count > (b.size() - 4) / 4) return;
  const uint valuesStart = 4 + 4 * count;
  std::vector<uint> slots(count);
  uint previous = valuesStart;
  for (uint k = 0; k < count; k++) {
    slots[k] = LittleEndian32(p + 4 + 4 * k);
    if (!slots[k]) continue;
    if (slots[k] < previous || slots[k] > b.size()) return;
    previous = slots[k];
  }
  record->count = count;
  record->slots = std::move(slots);
}

/* Where field k's value ends: the next value's start, or the end of the file. */
static uint ValueEnd(const Record & record, int k) {
  for (uint j = (uint)k; j < record.count; j++)
    if (record.slots[j]) return record.slots[j];
  return (uint)record.bytes.size();
}

bool RecordValue(const Record & record, int k, const byte ** data, uint * size) {
  if (k < 1 || (uint)k > record.count || !record.slots[k - 1]) return false;
  const uint start = record.slots[k - 1], end = ValueEnd(record, k);
  if (end <= start) return false;
  *data = reinterpret_cast<const byte *>(record.bytes.data()) + start;
  *size = end - start;
  return true;
}

static void PutLittleEndian32(std::string & bytes, size_t at, uint value) {
  bytes[at] = (char)value;
  bytes[at + 1] = (char)(value >> 8);
  bytes[at + 2] = (char)(value >> 16);
  bytes[at + 3] = (char)(value >> 24);
}

std::string RecordWithValue(const Record & record, int k, int fieldsCount, const std::string & value) {
  const uint oldCount = record.count;
  const uint count = std::max({oldCount, (uint)std::max(fieldsCount, 0), (uint)k});
  std::vector<uint> slots(record.slots);
  slots.resize(count, 0);
  const std::string & r = record.bytes;
  const uint oldStart = 4 + 4 * oldCount;
  const uint size = oldCount ? (uint)r.size() : oldStart;

  /* Where field k's place begins in the old file. */
  uint s = size;
  if ((uint)k <= oldCount && slots[k - 1])
    s = slots[k - 1];
  else if ((uint)k < oldCount)
    for (uint j = (uint)k; j < oldCount; j++)
      if (slots[j]) {
        s = slots[j];
        break;
      }

  std::string n(4 + 4 * (size_t)count, '\0');
  if (oldCount && s > oldStart) n.append(r, oldStart, s - oldStart);
  slots[k - 1] = (uint)n.size();
  n += value;
  for (uint j = (uint)k; j < count; j++) {
    if (!slots[j]) continue;
    const uint from = slots[j];
    const uint shift = (uint)n.size() - from;
    n.append(r, from, std::string::npos);
    for (uint m = j; m < count; m++)
      if (slots[m]) slots[m] += shift;
    break;
  }
  if (count > oldCount && k > 1)
    for (int m = 0; m < k - 1; m++)
      if (slots[m]) slots[m] += 4 * (count - oldCount);

  n[0] = (char)(count >> 24);
  n[1] = (char)(count >> 16);
  n[2] = (char)(count >> 8);
  n[3] = (char)count;
  for (uint m = 0; m < count; m++) PutLittleEndian32(n, 4 + 4 * (size_t)m, slots[m]);
  return n;
}

/* ---- Values ---- */

bool PassedByPointer(Class * type) {
  return type && (type->type == normalClass || type->type == structClass || type->type == noHeadClass);
}

void UnserializeValue(Class * type, const byte * data, uint size, void * destination) {
  Instance * buffer = zovra::com::SerialBuffer::New();
  if (!buffer) return;
  eInstance_IncRef(buffer);
  zovra::com::SerialBuffer::buffer.Set(buffer, const_cast<byte *>(data));
  zovra::com::SerialBuffer::size.Set(buffer, size);
  zovra::com::CallOnUnserialize(type, destination, buffer);
  zovra::com::SerialBuffer::buffer.Set(buffer, nullptr);
  eInstance_DecRef(buffer);
}

ValueHolder::ValueHolder(Class * type_) : type(type_), storage(slot) {
  memset(slot, 0, sizeof slot);
  if (type && type->type == structClass && type->typeSize > (int)sizeof slot)
    storage = eSystem_New0((uint)type->typeSize);
  if (!storage) storage = slot;
}

ValueHolder::~ValueHolder() {
  if (filled && type) zovra::com::CallOnFree(type, const_cast<void *>(passed()));
  if (storage != slot) eSystem_Delete(storage);
}

const void * ValueHolder::passed() const {
  if (type && type->type != structClass && PassedByPointer(type)) return *static_cast<void * const *>(storage);
  return storage;
}

}  // namespace zda
