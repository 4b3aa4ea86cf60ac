/* Typed serialisation: byte channels and the wire form of every type.
 *
 * Every registered type writes a value of itself to a channel and reads it back through two of the
 * root type's standard methods, OnSerialize (slot 7) and OnUnserialize (slot 8). A channel is an
 * instance of a class derived from IOChannel that overrides WriteData and ReadData: files, the
 * in-memory SerialBuffer below, PDUs and data sets built on SerialBuffer. The byte form is shared
 * by all of them and is the same on every target:
 *   - numbers most significant byte first; 64-bit values high word first;
 *   - float and double as their IEEE-754 bit patterns, in the same order;
 *   - texts as their bytes and one NUL; a null text as the NUL alone; a text read back that is
 *     not valid UTF-8 is taken as ISO-8859-1 and converted;
 *   - objects and structures as their data members, base class first (basicSerialization.cpp).
 * A reader given fewer bytes than its form needs stores zero (numbers) or what arrived (texts);
 * no length read from a channel is trusted for an allocation.
 *
 * The functions here take the channel as an Instance (any IOChannel); a null channel takes and
 * gives nothing.
 */
#pragma once

#include <cstdint>

#include "object/registry/records.h"
#include "object/form/runtimeClass.h"

namespace zovra::com {

/* ---- Channels ---- */

/* The byte channel every serialiser writes to and reads from. No data of its own; derived
   channels override both virtual methods (the class itself gives no bodies). */
struct IOChannel : RuntimeClass<IOChannel> {
  static constexpr ClassDeclaration declaration{"zovra::com::IOChannel", "", normalClass};
  struct Data {};

  /* Writes numBytes bytes from data; answers how many were written. */
  static inline VirtualMethod<uint(Instance *, const void *, uint)> WriteData{
      "WriteData", "uint WriteData(byte * data, unsigned int numBytes)"};
  /* Reads at most numBytes bytes into data; answers how many were read (0 at the end). */
  static inline VirtualMethod<uint(Instance *, void *, uint)> ReadData{
      "ReadData", "uint ReadData(byte * data, unsigned int numBytes)"};

  static void Describe(ClassBuilder<IOChannel> & c);
};

/* WriteData and ReadData through the channel's own table; a null channel answers 0. Every read
   through ReadChannel is counted for this thread (see ChannelElementReads). */
uint WriteChannel(Instance * channel, const void * data, uint numBytes);
uint ReadChannel(Instance * channel, void * data, uint numBytes);

/* Follows the element reads of a loop driven by a count read from a channel, so that the count
   never drives the loop past the data actually there. Made before the loop; after each element,
   Dry() says whether a read came back short since the last call (the channel ran dry: the element
   is incomplete) and Empty() whether the element took no byte at all (it would repeat forever).
   Both end the loop. Counts the reads of this thread, whatever the channel. */
class ChannelElementReads {
 public:
  ChannelElementReads();
  /* Takes in the reads since the last element; then Dry and Empty describe that element. */
  void Next();
  bool Dry() const { return dry; }
  bool Empty() const { return empty; }
  /* Next(), then whether another element may be read. */
  bool ElementComplete() {
    Next();
    return !dry && !empty;
  }

 private:
  uint64 bytes, shortReads;
  bool dry = false, empty = false;
};

/* The wire form of a number of `width` bytes (1 to 8; larger widths are cut to 8): most
   significant byte first, written with one WriteData call. */
void WriteBigEndian(Instance * channel, uint64 value, int width);
/* Reads a number of `width` bytes in its wire form with one ReadData call. A short read gives 0
   and false (the bytes that came are consumed). */
bool ReadBigEndian(Instance * channel, int width, uint64 * value);

/* The value's class's OnSerialize and OnUnserialize, through the class's table. `data` follows the
   value-passing rule (the object or structure pointer, the address of a number, a by-value
   class's value); `destination` is the address of the variable that receives the value (for
   normal and noHead classes: of the pointer; for structures: the structure). Nothing happens for
   a null class. */
void CallOnSerialize(Class * _class, const void * data, Instance * channel);
void CallOnUnserialize(Class * _class, void * destination, Instance * channel);

/* IOChannel's methods Serialize and Put (the same), Unserialize and Get (the same): the value's
   class's OnSerialize or OnUnserialize with this channel. */
void IOChannel_Serialize(Instance * channel, Class * _class, const void * data);
void IOChannel_Put(Instance * channel, Class * _class, const void * data);
void IOChannel_Unserialize(Instance * channel, Class * _class, void * destination);
void IOChannel_Get(Instance * channel, Class * _class, void * destination);

/* A growable byte buffer with a read position: writing appends at `count`, reading consumes from
   `pos`. Nothing moves `pos` back and nothing discards consumed bytes. */
struct SerialBuffer : RuntimeClass<SerialBuffer> {
  static constexpr ClassDeclaration declaration{"zovra::com::SerialBuffer", "zovra::com::IOChannel", normalClass};
  struct Data {
    byte * _buffer; /* the storage, from the pooled allocator; released by Free */
    uint count;     /* bytes stored: the write position */
    uint _size;     /* bytes allocated at _buffer */
    uint pos;       /* read position, 0 <= pos <= count */
    bool _lent;     /* _buffer was installed through `buffer`: its lender's, never resized nor
                       released here (not a registered member) */
  };

  /* get: the first unread byte; set: installs a block as the storage, without copying. The
     block stays its lender's: the buffer reads from it but never writes to it, resizes it or
     releases it. A block the buffer owned before is not released by the set. */
  static inline PropertyRef<byte *> buffer{"buffer", "byte *"};
  /* get: the unread bytes (count - pos); set: stores the value into count. */
  static inline PropertyRef<uint> size{"size", "uint"};

  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<SerialBuffer> & c);
};

/* Appends the bytes, growing the storage to n + n / 2 bytes (n = count + numBytes) when they do
   not fit; answers numBytes, or 0 (nothing written) for a null buffer, lent storage, or when the
   storage cannot grow. */
uint SerialBuffer_WriteData(Instance * self, const void * data, uint numBytes);
/* Copies up to numBytes unread bytes and advances pos past them; answers the count copied. */
uint SerialBuffer_ReadData(Instance * self, void * data, uint numBytes);
/* Releases the storage the buffer owns and empties the buffer; lent storage is only let go. */
void SerialBuffer_Free(Instance * self);

/* ---- StaticString ---- */

/* A text held inline in a structure; the holder provides the room behind `string`. */
struct StaticString {
  char string[1]; /* the text's first byte; the rest follows in the holder's room */
};

/* Writes the inline text and its NUL. */
void StaticString_OnSerialize(Class * _class, const StaticString * data, Instance * channel);
/* Reads a text into the inline room of `data`, which holds `capacity` bytes: at most capacity - 1
   characters are kept (then the NUL); the rest of the text, up to its NUL, is read and dropped so
   that the channel stays at the next value. A null `data` or a capacity of 0 reads nothing. */
void StaticString_Read(StaticString * data, uint capacity, Instance * channel);
/* The OnUnserialize slot: the room is the structure size of `_class` (the holder's own class when
   it registered a larger structure), at least 1 byte. */
void StaticString_OnUnserialize(Class * _class, StaticString * data, Instance * channel);

/* ---- The basic types (basicSerialization.cpp) ---- */

/* Each number is written with one WriteData call of its width and read with one ReadData call of
   the same width; a short read stores 0. A null `data` writes zeros of the width, so that a member
   of a missing object still takes its bytes. */
void Byte_OnSerialize(Class * _class, const byte * data, Instance * channel);
void Byte_OnUnserialize(Class * _class, byte * data, Instance * channel);
void Word_OnSerialize(Class * _class, const uint16 * data, Instance * channel);
void Word_OnUnserialize(Class * _class, uint16 * data, Instance * channel);
void Int_OnSerialize(Class * _class, const int * data, Instance * channel);
void Int_OnUnserialize(Class * _class, int * data, Instance * channel);
/* intptr and uintptr come by value; their low 32 bits are written. */
void IntPtr32_OnSerialize(Class * _class, int data, Instance * channel);
void Int64_OnSerialize(Class * _class, const int64 * data, Instance * channel);
void Int64_OnUnserialize(Class * _class, int64 * data, Instance * channel);
/* Enumerations: through the class named by the enumeration's data type text when that is not
   "int" (bool is written as a uint), else the 4-byte int form. */
void Enum_OnSerialize(Class * _class, const int * data, Instance * channel);
void Enum_OnUnserialize(Class * _class, int * data, Instance * channel);

/* Texts (char * and String): the bytes and one NUL; a null text as the NUL alone. */
void String_OnSerialize(Class * _class, const char * string, Instance * channel);
/* Reads up to a NUL or the end of the channel into a new text stored at `destination` (what was
   there is overwritten, not released); invalid UTF-8 is taken as ISO-8859-1 and converted. A null
   destination reads the text and drops it. */
void String_OnUnserialize(Class * _class, char ** destination, Instance * channel);

/* The generic member walk of an intrusive record (a list item, a tree node) limited to the
   classes derived from `links`, the class of its chain that holds the links (a template class or
   an instantiation of it): its members and those of its bases are left out. The links belong to
   the structure the record sits in, not to its value: written, they would walk the whole
   structure, and read, they would link records that the structure never made. The write side
   takes a null record as the generic serialiser does; the read side reads into a record made by
   the caller. Both count in the generic walk's bounds. */
void Record_WriteMembersBelow(Class * _class, Class * links, const void * data, Instance * channel);
void Record_ReadMembersBelow(Class * _class, Class * links, void * object, Instance * channel);

/* Gives `class` the generic OnSerialize and OnUnserialize, which every class inherits: by the
   class's data type for bit, unit and enumeration classes, by data members for normal, noHead and
   struct classes. Called once the standard methods are registered on the root. */
void InstallGenericSerialization(Class * root);

/* Gives the basic types (registered by InitializeDataTypes) and "enum" their own serialisers. */
void InstallBasicSerialization(Module * module);

/* Registers IOChannel, SerialBuffer and StaticString into `module`, and the basic types'
   serialisers by name. Part of the data-types module's registration. */
bool RegisterSerializationTypes(Module * module);

/* ---- Adapter for code templated over a channel ---- */

/* An IOChannel instance seen as the plain byte channel that C++ templates over a channel expect
   (BinaryTree's and StringBinaryTree's serialisers in object/containers/binaryTree.h). */
struct ChannelStream {
  Instance * channel; /* any IOChannel; null takes and gives nothing */

  unsigned WriteData(const uint8_t * bytes, unsigned count) { return WriteChannel(channel, bytes, count); }
  unsigned ReadData(uint8_t * bytes, unsigned count) { return ReadChannel(channel, bytes, count); }
};

}  // namespace zovra::com
