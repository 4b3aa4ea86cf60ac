/* DICOM command and data sets: the element codec.
 *
 * A DICOMObject holds one command set or data set as the bytes of its encoded elements, in the
 * order they were added. Adding an element appends its encoding (little-endian numbers, implicit
 * or explicit VR); reading one walks the bytes from the first unread byte to the element with the
 * wanted tag at nesting depth 0 and decodes its value. Command sets always use implicit VR and
 * keep their leading group length (0000,0000) equal to the bytes after it.
 *
 * What we write uses the long explicit form only for OW and SQ. What we read may come from any
 * peer, so the walk knows every long-form VR, never reads past the object's bytes, and nesting of
 * undefined-length sequences is only counted (nothing recurses). The per-attribute properties
 * (attributes.cpp) are thin wrappers over the typed methods here.
 */
#pragma once

#include "object/form/runtime.h"
#include "object/serialization/serialization.h"
#include "system/date.h"
#include "system/dateTime.h"

namespace zovra::dicom {

/* Header layouts of an element, registered for reflection; the codec reads the bytes itself. */
struct MessageFieldHeader : RuntimeClass<MessageFieldHeader> {
  static constexpr ClassDeclaration declaration{"MessageFieldHeader", "", structClass, publicAccess};
  struct Data {
    uint16 group;
    uint16 element;
    uint length;
  };
  static void Describe(ClassBuilder<MessageFieldHeader> & c);
};
struct ExplicitHeader : RuntimeClass<ExplicitHeader> {
  static constexpr ClassDeclaration declaration{"ExplicitHeader", "", structClass, publicAccess};
  struct Data {
    uint16 group;
    uint16 element;
    byte vr[2];   /* the two VR letters */
    uint16 len16; /* the length in the short form; 0 in the long form */
    uint length;  /* the length in the long form only */
  };
  static void Describe(ClassBuilder<ExplicitHeader> & c);
};

constexpr uint32 UNDEFINED_LENGTH = 0xFFFFFFFF;
constexpr uint16 ITEM_GROUP = 0xFFFE;
constexpr uint16 ITEM_TAG = 0xE000;
constexpr uint16 ITEM_DELIMITER = 0xE00D;
constexpr uint16 SEQUENCE_DELIMITER = 0xE0DD;

/* Whether an explicit-VR element with these VR letters has the long (12-byte) header. */
bool IsLongFormVR(const byte vr[2]);
/* For a long-form header the 32-bit length plus 4, otherwise len16: the element's size is 8 plus
   this value. */
uint GetExplicitLength(const ExplicitHeader::Data * header);

/* The most bytes of an element's header: tag, VR letters, reserved bytes and 32-bit length. */
constexpr uint MAX_ELEMENT_HEADER = 12;
/* Writes into `header` the header an element of `object` with `length` bytes of value gets in
   the object's VR form (the one AddElement appends); answers its size, 8 or 12, or 0 when the
   VR's short form cannot hold `length` (such an element is never written). */
uint EncodeElementHeader(Instance * object, uint16 group, uint16 element, const char * vr, uint32 length,
                         byte header[MAX_ELEMENT_HEADER]);

/* The most characters a UID has; a longer value is no UID. */
constexpr uint MAX_UID_LENGTH = 64;

/* Whether two UIDs are the same once trailing NULs and spaces (padding) are dropped. Null equals
   only null. */
bool UIDsEqual(const char * a, const char * b);

struct DICOMObject : RuntimeClass<DICOMObject> {
  static constexpr ClassDeclaration declaration{"DICOMObject", "zovra::com::SerialBuffer", normalClass, publicAccess};
  struct Data {
    bool32 commandSet; /* a command set: implicit VR and a leading group length */
    bool32 explicitVR; /* data-set elements use explicit VR */
  };

  static inline PropertyRef<bool32> commandSet{"commandSet", "bool"};
  static inline PropertyRef<bool32> explicitVR{"explicitVR", "bool"};

  /* A new, empty object with no reference held. */
  static Instance * Make(bool commandSet, bool explicitVR);
  /* The encoded bytes and their count (the unread ones start at `pos`). */
  static const byte * Bytes(Instance * self);
  static uint Count(Instance * self);

  /* ---- Adding: each appends one element ---- */
  static void AddElement(Instance * self, uint16 group, uint16 element, const char * vr, uint32 length,
                         const void * value);
  /* Pads an odd length with a NUL for "UI", a space for any other VR. */
  static void AddString(Instance * self, uint16 group, uint16 element, const char * vr, const char * value);
  static void AddAE(Instance * self, uint16 group, uint16 element, const char * value);
  static void AddCS(Instance * self, uint16 group, uint16 element, const char * value);
  static void AddLO(Instance * self, uint16 group, uint16 element, const char * value);
  static void AddPN(Instance * self, uint16 group, uint16 element, const char * value);
  static void AddSH(Instance * self, uint16 group, uint16 element, const char * value);
  static void AddUI(Instance * self, uint16 group, uint16 element, const char * value);
  static void AddDS(Instance * self, uint16 group, uint16 element, float value);
  static void AddIS(Instance * self, uint16 group, uint16 element, int value);
  static void AddDA(Instance * self, uint16 group, uint16 element, const zovra::sys::Date * date);
  static void AddTM(Instance * self, uint16 group, uint16 element, const zovra::sys::DateTime * time);
  static void AddUL(Instance * self, uint16 group, uint16 element, uint32 value);
  static void AddUS(Instance * self, uint16 group, uint16 element, uint16 value);
  /* rows x columns x 3 bytes (plus one when both are odd) from `pixels`, rows and columns being
     the object's own (0028,0010) and (0028,0011). */
  static void AddOW(Instance * self, uint16 group, uint16 element, const byte * pixels);
  /* Sequences of the objects in `items` (a Container<DICOMObject>), which is then freed: its
     objects released and it emptied. */
  static void AddSQ(Instance * self, uint16 group, uint16 element, Instance * items);
  static void AddSQUndef(Instance * self, uint16 group, uint16 element, Instance * items);

  /* ---- Reading: the first element with the tag at depth 0 ---- */
  /* The header of that element at or after `start`, or null. */
  static const byte * FindElement(Instance * self, const byte * start, uint16 group, uint16 element);
  static uint32 GetUL(Instance * self, uint16 group, uint16 element);
  static uint16 GetUS(Instance * self, uint16 group, uint16 element);
  /* New texts the caller frees (eSystem_Delete); empty when absent. */
  static char * GetLO(Instance * self, uint16 group, uint16 element);
  static char * GetPN(Instance * self, uint16 group, uint16 element);
  static char * GetSH(Instance * self, uint16 group, uint16 element);
  static char * GetCS(Instance * self, uint16 group, uint16 element);
  static char * GetAE(Instance * self, uint16 group, uint16 element);
  /* A text value of any VR whole up to `max` bytes, trailing spaces removed (empty when absent):
     for values whose VR limit counts characters, not bytes, and multi-valued ones. */
  static char * GetWholeText(Instance * self, uint16 group, uint16 element, uint max);
  /* The whole value without trailing NULs and spaces; null when absent, empty or longer than
     MAX_UID_LENGTH. */
  static char * GetUI(Instance * self, uint16 group, uint16 element);
  static int GetIS(Instance * self, uint16 group, uint16 element);
  static float GetDS(Instance * self, uint16 group, uint16 element);
  static zovra::sys::Date GetDA(Instance * self, uint16 group, uint16 element);
  static zovra::sys::DateTime GetTM(Instance * self, uint16 group, uint16 element);
  /* A view of the value inside the object; null when absent or when its length runs past the
     object's bytes. */
  static const byte * GetOW(Instance * self, uint16 group, uint16 element);
  /* A new List<DICOMObject> (no reference held) with one new object per item, or null when
     absent. The caller frees it: Container::Free, then eInstance_DecRef. */
  static Instance * GetSQ(Instance * self, uint16 group, uint16 element);

  /* Prints the elements, one line each, '>' per nesting level. */
  static void Dump(Instance * self);

  static void Describe(ClassBuilder<DICOMObject> & c);
};

/* Whether `object` has an element with the tag at depth 0 (a Get* answers 0 or null alike for a
   missing element and an empty one). */
bool HasElement(Instance * object, uint16 group, uint16 element);

/* The attribute properties of DICOMObject (attributes.cpp), in the class's property order. */
void DescribeAttributes(ClassBuilder<DICOMObject> & c);

/* Registers the header layouts, GetExplicitLength and DICOMObject with its attribute properties
   into `module` (after Date, DateTime and the containers). False when the registry refused
   something. */
bool RegisterDICOMObjectModule(Module * module);

}  // namespace zovra::dicom
