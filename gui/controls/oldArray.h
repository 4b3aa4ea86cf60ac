/* OldArray: a block of elements of one type, sized by its `size` property and filled from an
 * address by its write-only `data` property. Registered by the edit box's module, used by nothing
 * in the toolkit; kept for code that stores a plain array of values of a registered type.
 */
#pragma once

#include "object/form/runtime.h"

namespace zovra::gui::controls {

/* The storage of an OldArray, private to the module. */
struct ArrayImplData {
  byte * array; /* size * the element type's size bytes, owned; null while empty */
  uint size;    /* elements */
};

struct ArrayImpl : RuntimeClass<ArrayImpl> {
  static constexpr ClassDeclaration declaration{"EditBox_zc}zovra::gui::controls::ArrayImpl", "", structClass,
                                                privateAccess};
  using Data = ArrayImplData;
  static void Describe(ClassBuilder<ArrayImpl> & c);
};

struct OldArray : RuntimeClass<OldArray> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::OldArray", "", normalClass, publicAccess};
  struct Data {
    Class * type; /* the elements' class; set before `size` */
    ArrayImplData impl;
  };
  /* ORDER OldArray properties */
  static inline PropertyRef<uint> size{"size", "uint"};
  /* Set only: copies `size` elements from the given address. */
  static inline PropertyRef<void *> data{"data", "void *"};

  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<OldArray> & c);
};

/* The storage, for reading the elements back. */
inline byte * OldArray_Storage(Instance * self) { return OldArray::Of(self)->impl.array; }

}  // namespace zovra::gui::controls
