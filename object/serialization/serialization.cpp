/* Channels: IOChannel, the in-memory SerialBuffer, StaticString, and the texts' wire form.
 *
 * IOChannel is the abstract byte channel; SerialBuffer is the channel over a growable block that
 * the DICOM PDUs and data sets build on. Both are run-time classes declared in serialization.h.
 * The standard methods reach a channel only through WriteChannel and ReadChannel, so any class
 * derived from IOChannel (a file, a buffered file) serves every serialiser. The numbers' forms and
 * the generic member walk are in basicSerialization.cpp.
 */
#include "object/serialization/serialization.h"

#include <cstring>

#include "object/types/dataTypesInternal.h"
#include "object/memory/memory.h"
#include "object/registry/registry.h"
#include "object/text/textConversion.h"

namespace zovra::com {

using zovra::sys::ISO8859_1toUTF8;
using zovra::sys::UTF8Validate;

/* ---- Channels ---- */

uint WriteChannel(Instance * channel, const void * data, uint numBytes) {
  return channel && numBytes ? IOChannel::WriteData(channel, data, numBytes) : 0;
}

/* This thread's reads through ReadChannel: bytes delivered and reads that came back short. */
thread_local uint64 channelBytesRead = 0;
thread_local uint64 channelShortReads = 0;

uint ReadChannel(Instance * channel, void * data, uint numBytes) {
  const uint read = channel && numBytes ? IOChannel::ReadData(channel, data, numBytes) : 0;
  channelBytesRead += read;
  if (read < numBytes) channelShortReads++;
  return read;
}

ChannelElementReads::ChannelElementReads() : bytes(channelBytesRead), shortReads(channelShortReads) {}

void ChannelElementReads::Next() {
  dry = channelShortReads != shortReads;
  empty = channelBytesRead == bytes;
  bytes = channelBytesRead;
  shortReads = channelShortReads;
}

void WriteBigEndian(Instance * channel, uint64 value, int width) {
  if (width > 8) width = 8;
  if (width < 1) return;
  byte bytes[8];
  for (int i = 0; i < width; i++) bytes[i] = (byte)(value >> (8 * (width - 1 - i)));
  WriteChannel(channel, bytes, (uint)width);
}

bool ReadBigEndian(Instance * channel, int width, uint64 * value) {
  if (width > 8) width = 8;
  *value = 0;
  if (width < 1) return true;
  byte bytes[8] = {};
  if (ReadChannel(channel, bytes, (uint)width) != (uint)width) return false;
  for (int i = 0; i < width; i++) *value = *value << 8 | bytes[i];
  return true;
}

typedef void (*OnSerializeFunction)(Class * _class, const void * data, Instance * channel);
typedef void (*OnUnserializeFunction)(Class * _class, void * destination, Instance * channel);

/* ORDER standard slots: OnSerialize is slot 7, OnUnserialize slot 8. */
constexpr int serializeSlot = 7;
constexpr int unserializeSlot = 8;

void CallOnSerialize(Class * _class, const void * data, Instance * channel) {
  if (_class && _class->_vTbl && _class->vTblSize > serializeSlot)
    reinterpret_cast<OnSerializeFunction>(_class->_vTbl[serializeSlot])(_class, data, channel);
}

void CallOnUnserialize(Class * _class, void * destination, Instance * channel) {
  if (_class && _class->_vTbl && _class->vTblSize > unserializeSlot)
    reinterpret_cast<OnUnserializeFunction>(_class->_vTbl[unserializeSlot])(_class, destination, channel);
}

void IOChannel_Serialize(Instance * channel, Class * _class, const void * data) {
  CallOnSerialize(_class, data, channel);
}

void IOChannel_Put(Instance * channel, Class * _class, const void * data) { CallOnSerialize(_class, data, channel); }

void IOChannel_Unserialize(Instance * channel, Class * _class, void * destination) {
  CallOnUnserialize(_class, destination, channel);
}

void IOChannel_Get(Instance * channel, Class * _class, void * destination) {
  CallOnUnserialize(_class, destination, channel);
}

void IOChannel::Describe(ClassBuilder<IOChannel> & c) {
  c.Virtual(WriteData);
  c.Virtual(ReadData);
  c.Method("Serialize", "void Serialize(typed_object data)", IOChannel_Serialize);
  c.Method("Put", "void Put(typed_object data)", IOChannel_Put);
  c.Method("Unserialize", "void Unserialize(typed_object & data)", IOChannel_Unserialize);
  c.Method("Get", "void Get(typed_object & data)", IOChannel_Get);
}

/* ---- SerialBuffer ---- */

uint SerialBuffer_WriteData(Instance * self, const void * data, uint numBytes) {
  if (!self) return 0;
  SerialBuffer::Data * b = SerialBuffer::Of(self);
  /* Lent storage is its lender's, and its room is unknown: it is neither written nor resized. */
  if (b->_lent) return 0;
  if (!b->_buffer) b->_size = 0;
  const uint64 needed = (uint64)b->count + numBytes;
  if (needed > UINT32_MAX) return 0;
  if (needed > b->_size) {
    /* Growing by half the need keeps appending amortised constant; the half is dropped when it
       would not fit in 32 bits. */
    uint64 grown = needed + needed / 2;
    if (grown > UINT32_MAX) grown = needed;
    byte * storage = static_cast<byte *>(eSystem_Renew(b->_buffer, (uint)grown));
    if (!storage) return 0;
    b->_buffer = storage;
    b->_size = (uint)grown;
  }
  if (numBytes) memcpy(b->_buffer + b->count, data, numBytes);
  b->count += numBytes;
  return numBytes;
}

uint SerialBuffer_ReadData(Instance * self, void * data, uint numBytes) {
  if (!self) return 0;
  SerialBuffer::Data * b = SerialBuffer::Of(self);
  const uint unread = b->count > b->pos ? b->count - b->pos : 0;
  const uint read = numBytes < unread ? numBytes : unread;
  if (read) memcpy(data, b->_buffer + b->pos, read);
  b->pos += read;
  return read;
}

void SerialBuffer_Free(Instance * self) {
  if (!self) return;
  SerialBuffer::Data * b = SerialBuffer::Of(self);
  if (!b->_lent) eSystem_Delete(b->_buffer);
  b->_buffer = nullptr;
  b->_lent = false;
  b->count = 0;
  b->_size = 0;
  b->pos = 0;
}

void SerialBuffer::Destruct(Instance * self) { SerialBuffer_Free(self); }

static byte * SerialBuffer_GetBuffer(Instance * self) {
  SerialBuffer::Data * b = SerialBuffer::Of(self);
  return b->_buffer + b->pos;
}

static void SerialBuffer_SetBuffer(Instance * self, byte * value) {
  SerialBuffer::Data * b = SerialBuffer::Of(self);
  b->_buffer = value;
  b->_lent = value != nullptr;
}

static uint SerialBuffer_GetSize(Instance * self) {
  SerialBuffer::Data * b = SerialBuffer::Of(self);
  return b->count - b->pos;
}

static void SerialBuffer_SetSize(Instance * self, uint value) { SerialBuffer::Of(self)->count = value; }

void SerialBuffer::Describe(ClassBuilder<SerialBuffer> & c) {
  c.Member("_buffer", "byte *", &Data::_buffer, privateAccess);
  c.Member("count", "uint", &Data::count);
  c.Member("_size", "uint", &Data::_size, privateAccess);
  c.Member("pos", "uint", &Data::pos);
  c.Override(IOChannel::WriteData, SerialBuffer_WriteData);
  c.Override(IOChannel::ReadData, SerialBuffer_ReadData);
  c.Method("Free", "void Free()", SerialBuffer_Free);
  c.Property<SerialBuffer_SetBuffer, SerialBuffer_GetBuffer>(buffer);
  c.Property<SerialBuffer_SetSize, SerialBuffer_GetSize>(size);
}

/* ---- Texts ---- */

void String_OnSerialize(Class *, const char * string, Instance * channel) {
  static const byte nul = 0;
  if (!string)
    WriteChannel(channel, &nul, 1);
  else
    WriteChannel(channel, string, (uint)strlen(string) + 1);
}

/* First size of a text block being read; it grows by half (64, 96, 144, ...). */
constexpr uint firstTextBlock = 64;

/* Reads bytes up to a NUL or the end of the channel into a new block. When the block cannot grow,
   the rest of the text is read and dropped so the channel stays at the next value. Null only when
   not even the first block can be had. */
static char * ReadRawText(Instance * channel, uint * length) {
  uint capacity = firstTextBlock;
  char * text = static_cast<char *>(eSystem_New(capacity));
  bool dropping = !text;
  uint n = 0;
  for (;;) {
    byte c = 0;
    if (!ReadChannel(channel, &c, 1) || !c) break;
    if (dropping) continue;
    if (n + 1 >= capacity) {
      /* Growth never wraps: past 32 bits the rest of the text is dropped. */
      const uint64 wanted = (uint64)capacity + capacity / 2;
      const uint grown = wanted > UINT32_MAX ? UINT32_MAX : (uint)wanted;
      char * bigger = grown > capacity ? static_cast<char *>(eSystem_Renew(text, grown)) : nullptr;
      if (!bigger) {
        dropping = true;
        continue;
      }
      text = bigger;
      capacity = grown;
    }
    text[n++] = (char)c;
  }
  if (text) text[n] = '\0';
  *length = n;
  return text;
}

/* Shrinks a text block to its length and NUL; keeps the block when it cannot be moved. */
static char * Shrink(char * text, uint length) {
  char * shrunk = static_cast<char *>(eSystem_Renew(text, length + 1));
  return shrunk ? shrunk : text;
}

void String_OnUnserialize(Class *, char ** destination, Instance * channel) {
  uint length = 0;
  char * text = ReadRawText(channel, &length);
  if (text && !UTF8Validate(text)) {
    /* Taken as ISO-8859-1: every byte becomes at most two, except 0x96, which becomes the three
       bytes of an en dash. */
    const uint room = 3 * (length + 1);
    char * converted = static_cast<char *>(eSystem_New(room));
    if (converted) {
      const int written = ISO8859_1toUTF8(text, converted, (int)room);
      eSystem_Delete(text);
      text = converted;
      length = (uint)written;
    }
  }
  if (text) text = Shrink(text, length);
  if (destination)
    *destination = text;
  else
    eSystem_Delete(text);
}

/* ---- StaticString ---- */

void StaticString_OnSerialize(Class * _class, const StaticString * data, Instance * channel) {
  String_OnSerialize(_class, data ? data->string : nullptr, channel);
}

void StaticString_Read(StaticString * data, uint capacity, Instance * channel) {
  if (!data || !capacity) return;
  uint n = 0;
  for (;;) {
    byte c = 0;
    if (!ReadChannel(channel, &c, 1) || !c) break;
    if (n + 1 < capacity) data->string[n++] = (char)c;
  }
  data->string[n] = '\0';
}

void StaticString_OnUnserialize(Class * _class, StaticString * data, Instance * channel) {
  const int room = _class && _class->structSize > 0 ? _class->structSize : 1;
  StaticString_Read(data, (uint)room, channel);
}

static int StaticString_OnCompare(Class *, const StaticString * data1, const StaticString * data2) {
  if (!data1 && !data2) return 0;
  if (!data1) return -1;
  if (!data2) return 1;
  const int result = CompareNoCase(data1->string, data2->string);
  return result > 0 ? 1 : result < 0 ? -1 : 0;
}

static void StaticString_OnFree(Class *, void *) {}

static char * StaticString_OnGetString(Class *, const StaticString * data, char *, void *, bool *) {
  return data ? const_cast<char *>(data->string) : nullptr;
}

namespace {

/* A text held inline in its holder: the structure is its first byte. */
struct StaticStringClass : RuntimeClass<StaticStringClass> {
  static constexpr ClassDeclaration declaration{"zovra::com::StaticString", "", structClass};
  using Data = StaticString;
  static void Describe(ClassBuilder<StaticStringClass> & c) {
    c.Member("string", "char[1]", &Data::string);
    c.OnCompare(StaticString_OnCompare);
    c.OnFree(StaticString_OnFree);
    c.OnGetString(StaticString_OnGetString);
    c.OnSerialize(StaticString_OnSerialize);
    c.OnUnserialize(StaticString_OnUnserialize);
  }
};

}  // namespace

static bool RegisterStaticString(Module * module) { return RegisterRuntimeClass<StaticStringClass>(module) != nullptr; }

/* ---- Registration ---- */

/* ORDER the basic types' serialisers as published by name. */
static const struct {
  const char * name;
  const char * prototype;
  void * function;
} namedSerializers[] = {
    {"zovra::com::Byte_OnSerialize",
     "void zovra::com::Byte_OnSerialize(zovra::com::Class _class, byte * data, zovra::com::IOChannel channel)",
     AsEntry(Byte_OnSerialize)},
    {"zovra::com::Byte_OnUnserialize",
     "void zovra::com::Byte_OnUnserialize(zovra::com::Class _class, byte * data, zovra::com::IOChannel channel)",
     AsEntry(Byte_OnUnserialize)},
    {"zovra::com::Word_OnSerialize",
     "void zovra::com::Word_OnSerialize(zovra::com::Class _class, uint16 * data, zovra::com::IOChannel channel)",
     AsEntry(Word_OnSerialize)},
    {"zovra::com::Word_OnUnserialize",
     "void zovra::com::Word_OnUnserialize(zovra::com::Class _class, uint16 * data, zovra::com::IOChannel channel)",
     AsEntry(Word_OnUnserialize)},
    {"zovra::com::Int_OnSerialize",
     "void zovra::com::Int_OnSerialize(zovra::com::Class _class, int * data, zovra::com::IOChannel channel)",
     AsEntry(Int_OnSerialize)},
    {"zovra::com::Int_OnUnserialize",
     "void zovra::com::Int_OnUnserialize(zovra::com::Class _class, int * data, zovra::com::IOChannel channel)",
     AsEntry(Int_OnUnserialize)},
    {"zovra::com::IntPtr32_OnSerialize",
     "void zovra::com::IntPtr32_OnSerialize(zovra::com::Class _class, int data, zovra::com::IOChannel channel)",
     AsEntry(IntPtr32_OnSerialize)},
    {"zovra::com::Int64_OnSerialize",
     "void zovra::com::Int64_OnSerialize(zovra::com::Class _class, int64 * data, zovra::com::IOChannel channel)",
     AsEntry(Int64_OnSerialize)},
    {"zovra::com::Int64_OnUnserialize",
     "void zovra::com::Int64_OnUnserialize(zovra::com::Class _class, int64 * data, zovra::com::IOChannel channel)",
     AsEntry(Int64_OnUnserialize)},
    {"zovra::com::Enum_OnSerialize",
     "void zovra::com::Enum_OnSerialize(zovra::com::Class _class, int * data, zovra::com::IOChannel channel)",
     AsEntry(Enum_OnSerialize)},
    {"zovra::com::Enum_OnUnserialize",
     "void zovra::com::Enum_OnUnserialize(zovra::com::Class _class, int * data, zovra::com::IOChannel channel)",
     AsEntry(Enum_OnUnserialize)},
};

bool RegisterSerializationTypes(Module * module) {
  bool ok = RegisterRuntimeClass<IOChannel>(module) && RegisterRuntimeClass<SerialBuffer>(module) &&
            RegisterStaticString(module);
  for (const auto & f : namedSerializers)
    ok &= PublishFunction(f.name, f.prototype, f.function, module, baseSystemAccess);
  return ok;
}

}  // namespace zovra::com
