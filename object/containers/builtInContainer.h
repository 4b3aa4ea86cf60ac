/* BuiltInContainer: a read-only container view of a plain array owned by somebody else.
 *
 * Built on the caller's stack around a constant table or a local array, it can be handed wherever
 * a Container is expected - most often as the source of Copy or of the copySrc property. It is not
 * derived from Container: it is a record laid out like an instance (header, then the view), whose
 * class registers the same 18 container operations in the same slots, so a caller holding it as a
 * Container calls it through the same slots. It owns nothing; Free frees the values through the
 * element class but never the plain array.
 */
#pragma once

#include "object/containers/container.h"

namespace zovra::com {

struct BuiltInContainer {
  Function * _vTbl;  /* the BuiltInContainer class's table */
  Class * _class;    /* the BuiltInContainer class */
  int32_t _refCount; /* 0: the view lives on its creator's stack */
  void * data;       /* the first element of the plain array */
  int32_t count;     /* number of elements */
  Class * type;      /* the element class; elements take Element_Size(type) bytes */

  /* A view of `count` elements of `type` at `data`. The BuiltInContainer class must be
     registered (or resolved). */
  static BuiltInContainer Of(void * data, int count, Class * type);

  /* The view as the container the operations take. */
  Instance * AsContainer() { return reinterpret_cast<Instance *>(this); }
};

static_assert(offsetof(BuiltInContainer, data) == INSTANCE_HEADER_SIZE, "the view follows an instance header");

/* The C++ declaration of the struct class zovra::com::BuiltInContainer. */
struct BuiltInContainerClass : RuntimeClass<BuiltInContainerClass> {
  static constexpr ClassDeclaration declaration{"zovra::com::BuiltInContainer", "", structClass};
  using Data = BuiltInContainer;
  static void Describe(ClassBuilder<BuiltInContainerClass> & c);
};

/* Registers zovra::com::BuiltInContainer into `module`, with the container operations in
   Container's slots; Container must be registered already. */
bool RegisterBuiltInContainerModule(Module * module);

/* Resolves the class by name in a module that uses it. */
bool ResolveBuiltInContainerModule(Module * module);

}  // namespace zovra::com
