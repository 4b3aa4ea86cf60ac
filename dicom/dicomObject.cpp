/* DICOM command and data sets: encoding elements, walking the encoded bytes, decoding values.
 *
 * Every read walks from the object's first unread byte. The walk reads one header at a time and
 * stops at the first header or defined-length value that would pass the end of the bytes, so an
 * object cut short or lying about a length still answers for everything before the damage.
 * Undefined lengths only change a depth counter; no input makes the walk recurse or go back, so
 * each step moves forward by at least one header.
 */
#include "dicom/dicomObject.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "object/containers/container.h"
#include "object/types/dataTypes.h"
#include "object/memory/memory.h"
#include "object/text/printing.h"

namespace zovra::dicom {

using zovra::com::Container;
using zovra::com::Element_FromPointer;
using zovra::com::Element_Pointer;
using zovra::com::IteratorPointer;
using zovra::com::SerialBuffer;
using zovra::sys::Date;
using zovra::sys::DateTime;

/* ---- Little-endian numbers ---- */

static uint16 Get16(const byte * b) { return (uint16)(b[0] | b[1] << 8); }
static uint32 Get32(const byte * b) {
  return (uint32)b[0] | (uint32)b[1] << 8 | (uint32)b[2] << 16 | (uint32)b[3] << 24;
}
static void Put16(byte * b, uint16 v) {
  b[0] = (byte)v;
  b[1] = (byte)(v >> 8);
}
static void Put32(byte * b, uint32 v) {
  for (int i = 0; i < 4; i++) b[i] = (byte)(v >> (8 * i));
}

/* ---- VRs and UIDs ---- */

bool IsLongFormVR(const byte vr[2]) {
  /* PS3.5's VRs with the reserved bytes and a 32-bit length. */
  static const char * const longForms[] = {"OB", "OD", "OF", "OL", "OV", "OW", "SQ",
                                           "SV", "UC", "UN", "UR", "UT", "UV"};
  for (const char * form : longForms)
    if (vr[0] == (byte)form[0] && vr[1] == (byte)form[1]) return true;
  return false;
}

uint GetExplicitLength(const ExplicitHeader::Data * header) {
  if (!header) return 0;
  return IsLongFormVR(header->vr) ? header->length + 4 : header->len16;
}

/* The length of `text` without trailing NULs and spaces. */
static size_t TrimmedLength(const char * text, size_t length) {
  while (length && (text[length - 1] == ' ' || text[length - 1] == '\0')) length--;
  return length;
}

bool UIDsEqual(const char * a, const char * b) {
  if (!a || !b) return a == b;
  const size_t la = TrimmedLength(a, strlen(a)), lb = TrimmedLength(b, strlen(b));
  return la == lb && !memcmp(a, b, la);
}

/* ---- The object's bytes ---- */

const byte * DICOMObject::Bytes(Instance * self) { return self ? SerialBuffer::Of(self)->_buffer : nullptr; }
uint DICOMObject::Count(Instance * self) { return self ? SerialBuffer::Of(self)->count : 0; }

Instance * DICOMObject::Make(bool commandSet, bool explicitVR) {
  Instance * object = New();
  if (object) {
    Of(object)->commandSet = commandSet;
    Of(object)->explicitVR = explicitVR;
  }
  return object;
}

static void Append(Instance * self, const void * data, uint size) {
  if (size) zovra::com::SerialBuffer_WriteData(self, data, size);
}

/* ---- Adding ---- */

uint EncodeElementHeader(Instance * object, uint16 group, uint16 element, const char * vr, uint32 length,
                         byte header[MAX_ELEMENT_HEADER]) {
  if (!object) return 0;
  const DICOMObject::Data * d = DICOMObject::Of(object);
  Put16(header, group);
  Put16(header + 2, element);
  if (!d->explicitVR || d->commandSet) {
    Put32(header + 4, length);
    return 8;
  }
  /* The header form the reader expects for the VR; a value a 16-bit length cannot hold would be
     misread and take every element after it along, so it is not written. */
  const bool longForm = IsLongFormVR(reinterpret_cast<const byte *>(vr));
  if (!longForm && length > 0xFFFF) return 0;
  header[4] = (byte)vr[0];
  header[5] = (byte)vr[1];
  if (!longForm) {
    Put16(header + 6, (uint16)length);
    return 8;
  }
  header[6] = header[7] = 0;
  Put32(header + 8, length);
  return 12;
}

void DICOMObject::AddElement(Instance * self, uint16 group, uint16 element, const char * vr, uint32 length,
                             const void * value) {
  if (!self) return;
  Data * d = Of(self);
  if (d->commandSet && Count(self) == 0 && !(group == 0 && element == 0)) AddElement(self, 0, 0, "UL", 4, "\0\0\0\0");
  byte header[MAX_ELEMENT_HEADER];
  const uint headerSize = EncodeElementHeader(self, group, element, vr, length, header);
  if (!headerSize) return;
  Append(self, header, headerSize);
  Append(self, value, length);
  /* The command group length counts every byte after its own element (12 bytes). */
  if (d->commandSet && Count(self) >= 12) Put32(SerialBuffer::Of(self)->_buffer + 8, Count(self) - 12);
}

void DICOMObject::AddString(Instance * self, uint16 group, uint16 element, const char * vr, const char * value) {
  const size_t length = value ? strlen(value) : 0;
  if (length >= UINT32_MAX) return;
  if (length % 2 == 0) {
    AddElement(self, group, element, vr, (uint32)length, value);
    return;
  }
  char * padded = static_cast<char *>(eSystem_New((uint)length + 1));
  if (!padded) return;
  memcpy(padded, value, length);
  padded[length] = vr[0] == 'U' && vr[1] == 'I' ? '\0' : ' ';
  AddElement(self, group, element, vr, (uint32)length + 1, padded);
  eSystem_Delete(padded);
}

void DICOMObject::AddAE(Instance * self, uint16 g, uint16 e, const char * v) { AddString(self, g, e, "AE", v); }
void DICOMObject::AddCS(Instance * self, uint16 g, uint16 e, const char * v) { AddString(self, g, e, "CS", v); }
void DICOMObject::AddLO(Instance * self, uint16 g, uint16 e, const char * v) { AddString(self, g, e, "LO", v); }
void DICOMObject::AddPN(Instance * self, uint16 g, uint16 e, const char * v) { AddString(self, g, e, "PN", v); }
void DICOMObject::AddSH(Instance * self, uint16 g, uint16 e, const char * v) { AddString(self, g, e, "SH", v); }
void DICOMObject::AddUI(Instance * self, uint16 g, uint16 e, const char * v) { AddString(self, g, e, "UI", v); }

void DICOMObject::AddDS(Instance * self, uint16 group, uint16 element, float value) {
  /* The float type's own text form, as every other float of the system prints. */
  char text[zovra::com::MAX_F_STRING] = "";
  Class * floatClass = _class ? zovra::com::eSystem_FindClass(_class->module, "float") : nullptr;
  const char * form = floatClass ? zovra::com::CallOnGetString(floatClass, &value, text, nullptr, nullptr) : nullptr;
  AddString(self, group, element, "DS", form ? form : "");
}

void DICOMObject::AddIS(Instance * self, uint16 group, uint16 element, int value) {
  char text[16];
  snprintf(text, sizeof text, "%d", value);
  AddString(self, group, element, "IS", text);
}

void DICOMObject::AddDA(Instance * self, uint16 group, uint16 element, const Date * date) {
  char text[32] = "";
  /* DA has four digits of year: a date that does not exist, or beyond them, goes out empty. */
  const bool real = date && date->year >= 1 && date->year <= 9999 && date->month >= 0 && date->month <= 11 &&
                    date->day >= 1 && date->day <= zovra::sys::DaysInMonth(date->year, date->month);
  if (real) snprintf(text, sizeof text, "%04d%02d%02d", (int)date->year, (int)date->month + 1, (int)date->day);
  AddString(self, group, element, "DA", text);
}

void DICOMObject::AddTM(Instance * self, uint16 group, uint16 element, const DateTime * time) {
  char text[48] = "";
  if (time && time->day)
    snprintf(text, sizeof text, "%02d%02d%02d.0000", (int)time->hour, (int)time->minute, (int)time->second);
  AddString(self, group, element, "TM", text);
}

void DICOMObject::AddUL(Instance * self, uint16 group, uint16 element, uint32 value) {
  byte bytes[4];
  Put32(bytes, value);
  AddElement(self, group, element, "UL", 4, bytes);
}

void DICOMObject::AddUS(Instance * self, uint16 group, uint16 element, uint16 value) {
  byte bytes[2];
  Put16(bytes, value);
  AddElement(self, group, element, "US", 2, bytes);
}

void DICOMObject::AddOW(Instance * self, uint16 group, uint16 element, const byte * pixels) {
  const uint64 rows = GetUS(self, 0x0028, 0x0010), columns = GetUS(self, 0x0028, 0x0011);
  uint64 length = rows * columns * 3;
  if (rows % 2 && columns % 2) length++;
  /* Past 32 bits the length field could not say it. */
  if (length >= UNDEFINED_LENGTH || (length && !pixels)) return;
  AddElement(self, group, element, "OW", (uint32)length, pixels);
}

/* Calls `each` with every object of the container, then frees the container's objects and
   empties it. */
template <typename Each>
static void ForEachItemThenFree(Instance * items, Each each) {
  if (!items) return;
  for (IteratorPointer * i = Container::GetFirst(items); i; i = Container::GetNext(items, i))
    each(static_cast<Instance *>(Element_Pointer(Container::GetData(items, i))));
  Container::Free(items);
}

void DICOMObject::AddSQ(Instance * self, uint16 group, uint16 element, Instance * items) {
  Instance * value = zovra::com::SerialBuffer::New();
  if (!value) return;
  zovra::com::eInstance_IncRef(value);
  ForEachItemThenFree(items, [&](Instance * item) {
    byte header[8];
    Put16(header, ITEM_GROUP);
    Put16(header + 2, ITEM_TAG);
    Put32(header + 4, Count(item));
    Append(value, header, 8);
    Append(value, Bytes(item), Count(item));
  });
  AddElement(self, group, element, "SQ", SerialBuffer::Of(value)->count, SerialBuffer::Of(value)->_buffer);
  zovra::com::eInstance_DecRef(value);
}

static void AppendItemHeader(Instance * self, uint16 tag, uint32 length) {
  byte header[8];
  Put16(header, ITEM_GROUP);
  Put16(header + 2, tag);
  Put32(header + 4, length);
  Append(self, header, 8);
}

void DICOMObject::AddSQUndef(Instance * self, uint16 group, uint16 element, Instance * items) {
  if (!self) return;
  byte header[12];
  Put16(header, group);
  Put16(header + 2, element);
  if (Of(self)->explicitVR && !Of(self)->commandSet) {
    header[4] = 'S';
    header[5] = 'Q';
    header[6] = header[7] = 0;
    Put32(header + 8, UNDEFINED_LENGTH);
    Append(self, header, 12);
  } else {
    Put32(header + 4, UNDEFINED_LENGTH);
    Append(self, header, 8);
  }
  ForEachItemThenFree(items, [&](Instance * item) {
    AppendItemHeader(self, ITEM_TAG, UNDEFINED_LENGTH);
    Append(self, Bytes(item), Count(item));
    AppendItemHeader(self, ITEM_DELIMITER, 0);
  });
  AppendItemHeader(self, SEQUENCE_DELIMITER, 0);
}

/* ---- Walking ---- */

/* One element header read at `at`: its tag, its length field and where its value starts. */
struct Header {
  uint16 group, element;
  uint32 length;
  uint size; /* the header's own bytes: 8 or 12 */
  byte vr[2];
};

/* Reads the header at `at` if it fits before `end`. */
static bool ReadHeader(const byte * at, const byte * end, bool implicit, Header * h) {
  if (end - at < 8) return false;
  h->group = Get16(at);
  h->element = Get16(at + 2);
  h->vr[0] = h->vr[1] = 0;
  if (h->group == ITEM_GROUP || implicit) {
    h->length = Get32(at + 4);
    h->size = 8;
    return true;
  }
  h->vr[0] = at[4];
  h->vr[1] = at[5];
  if (IsLongFormVR(h->vr)) {
    if (end - at < 12) return false;
    h->length = Get32(at + 8);
    h->size = 12;
  } else {
    h->length = Get16(at + 6);
    h->size = 8;
  }
  return true;
}

/* The first element with the tag at depth 0 in [from, end), or null. */
static const byte * Walk(const byte * from, const byte * end, bool implicit, uint16 group, uint16 element) {
  uint64 depth = 0;
  const byte * at = from;
  Header h;
  while (at && at < end && ReadHeader(at, end, implicit, &h)) {
    if (depth == 0 && h.group == group && h.element == element) return at;
    if (h.group == ITEM_GROUP && h.element != ITEM_TAG) {
      /* Delimiters carry no value. */
      if (h.element == SEQUENCE_DELIMITER && depth) depth--;
      at += h.size;
    } else if (h.length == UNDEFINED_LENGTH) {
      /* A sequence opens a level; an item's elements simply follow. */
      if (h.group != ITEM_GROUP) depth++;
      at += h.size;
    } else {
      if ((uint64)(end - at) < (uint64)h.size + h.length) return nullptr;
      at += h.size + h.length;
    }
  }
  return nullptr;
}

static bool Implicit(Instance * self) {
  return !DICOMObject::Of(self)->explicitVR || DICOMObject::Of(self)->commandSet;
}

const byte * DICOMObject::FindElement(Instance * self, const byte * start, uint16 group, uint16 element) {
  if (!self || !Bytes(self)) return nullptr;
  const byte * end = Bytes(self) + Count(self);
  if (!start || start < Bytes(self) || start > end) return nullptr;
  return Walk(start, end, Implicit(self), group, element);
}

bool HasElement(Instance * object, uint16 group, uint16 element) {
  if (!object || !DICOMObject::Bytes(object)) return false;
  const SerialBuffer::Data * b = SerialBuffer::Of(object);
  return DICOMObject::FindElement(object, b->_buffer + b->pos, group, element) != nullptr;
}

/* The value of the element with the tag: its start and its length within the object's bytes. */
struct Value {
  const byte * bytes = nullptr;
  uint length = 0;     /* the bytes available, never past the object's end */
  uint32 declared = 0; /* the header's length field */
  bool found = false;
};

static Value FindValue(Instance * self, uint16 group, uint16 element) {
  Value v;
  if (!self || !DICOMObject::Bytes(self)) return v;
  const SerialBuffer::Data * b = SerialBuffer::Of(self);
  const byte * end = b->_buffer + b->count;
  const byte * at = DICOMObject::FindElement(self, b->_buffer + b->pos, group, element);
  Header h;
  if (!at || !ReadHeader(at, end, Implicit(self), &h)) return v;
  v.found = true;
  v.bytes = at + h.size;
  v.declared = h.length;
  const uint64 available = (uint64)(end - v.bytes);
  v.length = h.length < available ? h.length : (uint)available;
  return v;
}

uint32 DICOMObject::GetUL(Instance * self, uint16 group, uint16 element) {
  Value v = FindValue(self, group, element);
  return v.length >= 4 ? Get32(v.bytes) : 0;
}

uint16 DICOMObject::GetUS(Instance * self, uint16 group, uint16 element) {
  Value v = FindValue(self, group, element);
  return v.length >= 2 ? Get16(v.bytes) : 0;
}

/* At most `max` value bytes without trailing spaces, as a new text (empty when absent). A `uid`
   also drops trailing NULs (peers pad UIDs either way), and is null when nothing is left or when
   more than a UID's MAX_UID_LENGTH is: cut short it would name another instance. */
static char * GetText(Instance * self, uint16 group, uint16 element, uint max, bool uid) {
  Value v = FindValue(self, group, element);
  uint length = v.length < max ? v.length : max;
  const char * text = reinterpret_cast<const char *>(v.bytes);
  if (uid)
    length = (uint)TrimmedLength(text, length);
  else
    while (length && text[length - 1] == ' ') length--;
  if (uid && (!length || length > MAX_UID_LENGTH)) return nullptr;
  char * copy = static_cast<char *>(eSystem_New(length + 1));
  if (!copy) return nullptr;
  if (length) memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

char * DICOMObject::GetLO(Instance * self, uint16 g, uint16 e) { return GetText(self, g, e, 64, false); }
char * DICOMObject::GetPN(Instance * self, uint16 g, uint16 e) { return GetText(self, g, e, 64, false); }
char * DICOMObject::GetSH(Instance * self, uint16 g, uint16 e) { return GetText(self, g, e, 16, false); }
char * DICOMObject::GetCS(Instance * self, uint16 g, uint16 e) { return GetText(self, g, e, 16, false); }
char * DICOMObject::GetAE(Instance * self, uint16 g, uint16 e) { return GetText(self, g, e, 16, false); }
char * DICOMObject::GetWholeText(Instance * self, uint16 g, uint16 e, uint max) {
  return GetText(self, g, e, max, false);
}
char * DICOMObject::GetUI(Instance * self, uint16 g, uint16 e) { return GetText(self, g, e, UNDEFINED_LENGTH, true); }

/* A short value's text in a local buffer: at most `max` bytes, trailing spaces removed. */
static void ShortText(Instance * self, uint16 group, uint16 element, uint max, char * text) {
  Value v = FindValue(self, group, element);
  uint length = v.length < max ? v.length : max;
  if (length) memcpy(text, v.bytes, length);
  while (length && text[length - 1] == ' ') length--;
  text[length] = '\0';
}

int DICOMObject::GetIS(Instance * self, uint16 group, uint16 element) {
  char text[20];
  ShortText(self, group, element, 19, text);
  const char * c = text;
  while (*c == ' ') c++;
  bool negative = *c == '-';
  if (*c == '-' || *c == '+') c++;
  /* Saturates instead of overflowing: the digits come from a peer. */
  int64 value = 0;
  for (; *c >= '0' && *c <= '9'; c++) {
    value = value * 10 + (*c - '0');
    if (value > (int64)INT32_MAX + 1) value = (int64)INT32_MAX + 1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return (int)value;
}

float DICOMObject::GetDS(Instance * self, uint16 group, uint16 element) {
  char text[100];
  ShortText(self, group, element, 99, text);
  return (float)strtod(text, nullptr);
}

/* `count` decimal digits at `text` as a number. */
static int Digits(const char * text, int count) {
  int value = 0;
  for (int i = 0; i < count; i++) value = value * 10 + (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : 0);
  return value;
}

Date DICOMObject::GetDA(Instance * self, uint16 group, uint16 element) {
  char text[9];
  ShortText(self, group, element, 8, text);
  Date date{};
  if (strlen(text) == 8) {
    date.year = Digits(text, 4);
    date.month = (zovra::sys::Month)(Digits(text + 4, 2) - 1);
    date.day = Digits(text + 6, 2);
  }
  return date;
}

DateTime DICOMObject::GetTM(Instance * self, uint16 group, uint16 element) {
  char text[17];
  ShortText(self, group, element, 16, text);
  DateTime time{};
  if (strlen(text) >= 6) {
    time.hour = Digits(text, 2);
    time.minute = Digits(text + 2, 2);
    time.second = Digits(text + 4, 2);
    /* A time read back is written again: AddTM writes nothing for day 0. */
    time.day = 1;
  }
  return time;
}

const byte * DICOMObject::GetOW(Instance * self, uint16 group, uint16 element) {
  Value v = FindValue(self, group, element);
  /* A value cut short would have its reader run past the object. */
  if (!v.found || v.declared == UNDEFINED_LENGTH || v.length < v.declared) return nullptr;
  return v.bytes;
}

Instance * DICOMObject::GetSQ(Instance * self, uint16 group, uint16 element) {
  Value v = FindValue(self, group, element);
  if (!v.found) return nullptr;
  Class * listClass = zovra::com::eSystem_FindClass(_class->module, "zovra::com::List<DICOMObject>");
  Instance * list = listClass ? zovra::com::eInstance_New(listClass) : nullptr;
  if (!list) return nullptr;
  /* An undefined length runs to the sequence delimiter, which the item walk stops at. */
  const byte * end = v.declared == UNDEFINED_LENGTH ? Bytes(self) + Count(self) : v.bytes + v.length;
  const byte * at = v.bytes;
  const bool explicitVR = Of(self)->explicitVR && !Of(self)->commandSet;
  while (end - at >= 8 && Get16(at) == ITEM_GROUP && Get16(at + 2) == ITEM_TAG) {
    const uint32 length = Get32(at + 4);
    const byte * content = at + 8;
    const byte * contentEnd;
    const byte * next;
    if (length == UNDEFINED_LENGTH) {
      contentEnd = Walk(content, end, !explicitVR, ITEM_GROUP, ITEM_DELIMITER);
      if (!contentEnd) break;
      next = contentEnd + 8;
    } else {
      if ((uint64)(end - content) < length) break;
      contentEnd = content + length;
      next = contentEnd;
    }
    Instance * item = Make(false, explicitVR);
    if (!item) break;
    Append(item, content, (uint)(contentEnd - content));
    Container::Add(list, Element_FromPointer(item));
    at = next;
  }
  return list;
}

void DICOMObject::Dump(Instance * self) {
  if (!self || !Bytes(self)) return;
  const SerialBuffer::Data * b = SerialBuffer::Of(self);
  const byte * end = b->_buffer + b->count;
  const byte * at = b->_buffer + b->pos;
  const bool implicit = Implicit(self);
  uint64 depth = 0;
  Header h;
  while (at < end && ReadHeader(at, end, implicit, &h)) {
    if (h.group == ITEM_GROUP) {
      if (h.element == ITEM_TAG) {
        for (uint64 i = 0; i < depth; i++) printf(">");
        printf("Item %d\n", 1);
      }
      if (h.element == SEQUENCE_DELIMITER && depth) depth--;
      if (h.element != ITEM_TAG || h.length == UNDEFINED_LENGTH) {
        at += h.size;
        continue;
      }
    } else {
      for (uint64 i = 0; i < depth; i++) printf(">");
      printf("(0x%04x, 0x%04x) %d\n", h.group, h.element, (int)h.length);
      if (h.length == UNDEFINED_LENGTH) {
        depth++;
        at += h.size;
        continue;
      }
    }
    if ((uint64)(end - at) < (uint64)h.size + h.length) break;
    at += h.size + h.length;
  }
}

/* ---- Registration ---- */

void MessageFieldHeader::Describe(ClassBuilder<MessageFieldHeader> & c) {
  c.Member("group", "uint16", &Data::group);
  c.Member("element", "uint16", &Data::element);
  c.Member("length", "uint", &Data::length);
}

void ExplicitHeader::Describe(ClassBuilder<ExplicitHeader> & c) {
  c.Member("group", "uint16", &Data::group);
  c.Member("element", "uint16", &Data::element);
  c.Member("vr", "byte[2]", &Data::vr);
  c.Member("len16", "uint16", &Data::len16);
  c.Member("length", "uint", &Data::length);
}

void DICOMObject::Describe(ClassBuilder<DICOMObject> & c) {
  c.Member("commandSet", "bool", &Data::commandSet);
  c.Member("explicitVR", "bool", &Data::explicitVR);
  c.Property<&Data::commandSet>(commandSet);
  c.Property<&Data::explicitVR>(explicitVR);
  c.Method("void AddString(uint16 group, uint16 element, char * vr, String value)", AddString);
  c.Method("void AddAE(uint16 group, uint16 element, String value)", AddAE);
  c.Method("void AddCS(uint16 group, uint16 element, String value)", AddCS);
  c.Method("void AddLO(uint16 group, uint16 element, String value)", AddLO);
  c.Method("void AddPN(uint16 group, uint16 element, String value)", AddPN);
  c.Method("void AddSH(uint16 group, uint16 element, String value)", AddSH);
  c.Method("void AddUI(uint16 group, uint16 element, String value)", AddUI);
  c.Method("void AddDS(uint16 group, uint16 element, float value)", AddDS);
  c.Method("void AddIS(uint16 group, uint16 element, int value)", AddIS);
  c.Method("void AddDA(uint16 group, uint16 element, zovra::sys::Date value)", AddDA);
  c.Method("void AddTM(uint16 group, uint16 element, zovra::sys::DateTime value)", AddTM);
  c.Method("void AddUL(uint16 group, uint16 element, uint32 value)", AddUL);
  c.Method("void AddUS(uint16 group, uint16 element, uint16 value)", AddUS);
  c.Method("void AddOW(uint16 group, uint16 element, byte * value)", AddOW);
  c.Method("void AddSQ(uint16 group, uint16 element, zovra::com::Container<DICOMObject> value)", AddSQ);
  c.Method("void AddSQUndef(uint16 group, uint16 element, zovra::com::Container<DICOMObject> value)", AddSQUndef);
  c.Method("byte * FindElement(byte * start, uint16 group, uint16 element)", FindElement);
  c.Method("uint32 GetUL(uint16 group, uint16 element)", GetUL);
  c.Method("uint16 GetUS(uint16 group, uint16 element)", GetUS);
  c.Method("String GetLO(uint16 group, uint16 element)", GetLO);
  c.Method("String GetPN(uint16 group, uint16 element)", GetPN);
  c.Method("String GetSH(uint16 group, uint16 element)", GetSH);
  c.Method("String GetCS(uint16 group, uint16 element)", GetCS);
  c.Method("String GetAE(uint16 group, uint16 element)", GetAE);
  c.Method("String GetUI(uint16 group, uint16 element)", GetUI);
  c.Method("int GetIS(uint16 group, uint16 element)", GetIS);
  c.Method("float GetDS(uint16 group, uint16 element)", GetDS);
  c.Method("byte * GetOW(uint16 group, uint16 element)", GetOW);
  c.Method("zovra::com::List<DICOMObject> GetSQ(uint16 group, uint16 element)", GetSQ);
  c.Method("void Dump()", Dump);
  DescribeAttributes(c);
}

bool RegisterDICOMObjectModule(Module * module) {
  bool ok = zovra::com::RegisterRuntimeClasses<MessageFieldHeader, ExplicitHeader>(module);
  ok = zovra::com::PublishFunction("GetExplicitLength", "uint GetExplicitLength(ExplicitHeader header)",
                                   zovra::com::AsEntry(GetExplicitLength), module, publicAccess) &&
       ok;
  return zovra::com::RegisterRuntimeClass<DICOMObject>(module) != nullptr && ok;
}

}  // namespace zovra::dicom
