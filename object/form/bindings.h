/* The life of a declaration's handles, and the checks that wait for a class's bases.
 *
 * A walk of a declaration fills its handles; they stay bound to the class they came from and are
 * unset when it goes (runtimeClass.cpp). Checks that need a class's whole chain (overrides, shared
 * slots, a structure's layout) wait here while a base is only declared forward.
 */
#pragma once

#include <vector>

#include "object/form/handles.h"

namespace zovra::com {

/* The handles one walk of a description filled: the declaration's class reference, and the
   method records of its VirtualMethod and ClassVirtual objects and property records of its
   PropertyRef objects. */
struct DeclarationHandles {
  Class ** classHandle = nullptr;
  std::vector<Method **> slots;
  std::vector<Property **> properties;

  /* Unsets every handle: no class, no method record, no property record. */
  void Unset() const;
};

/* The virtual method `name` a base of `cls` declares, when it is the one meant (declared by the
   class named `declaredBy`, when that is known); null otherwise, with what the class and its
   bases have under that name written into `found`. */
Method * InheritedVirtual(Class * cls, const char * name, const char * declaredBy, char * found, size_t size);

/* The first base of `cls` that is only declared forward (an instantiation counts as its
   template), or null when every base is registered. */
Class * ForwardBaseOf(Class * cls);

/* Slot checks that wait for a class not registered yet (runtimeClass.cpp). An override whose
   class has a base only declared forward is checked once every base is registered: its body must
   be in the slot of the virtual method `handle` names, declared by a base. A slot filled to match
   another class's (VirtualAt) is checked once that class has described the method `handle`
   names. A check that fails is reported at once. */
void AwaitOverride(Class * cls, const SlotHandle * handle, Function body);
/* A structure registered before a base of its chain: once every base is registered, each member
   must sit at its C++ offset and the structure be `size` bytes (-1: no data to check). A layout
   that fails is reported and refused: the class's handles are unset, and the load answers false.
   A structure that does not name its base's C++ data (BaseData) cannot know its own size before
   its base comes, and fails this check. */
struct MemberPlace {
  const char * name; /* the declaration's text */
  int offset;        /* where C++ has it */
};
void AwaitLayout(Class * cls, std::vector<MemberPlace> && members, int size);
void AwaitSharedSlot(Class * cls, const SlotHandle * handle);
/* Runs the waiting checks whose classes are complete now (after each registration), layouts
   first. */
void CheckAwaitedSlots();
/* At the end of a load: reports every check of `module`'s classes that failed or still waits
   (an override or a structure whose base never came); true when there is none. */
bool AwaitedSlotsLanded(Module * module);

/* Keeps the handles bound to `cls` (runtimeClass.cpp): they are unset when the class is
   unregistered. A binding of the same declaration to the same class is replaced; while the
   declaration is bound to another class (registered first, by another module), the handles are
   put back to that class's. */
void BindDeclaration(Class * cls, DeclarationHandles && handles);

/* A walk of the declaration whose class reference is `classHandle` failed: its handles go back
   to the class they are bound to, or are unset when they are bound to none. */
void ForgetDeclaration(Class ** classHandle);

}  // namespace zovra::com
