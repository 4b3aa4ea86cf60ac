/* The visibility walk shared by method, property and data-member lookup.
 *
 * eClass_FindMethod, eClass_FindProperty and eClass_FindDataMember all climb from a class through
 * its bases asking each class for an entry of the name, and all decide by the same rules whether
 * the entry found answers, is passed over, or ends the search. Only the per-class search differs,
 * so it is handed in. Internal to methods.cpp, properties.cpp and dataMembers.cpp.
 */
#pragma once

#include "object/registry/records.h"
#include "object/registry/registryInternal.h"

namespace zovra::com {

/* Walks `_class` and its bases (each read through Class_LookupClass). `find(lookupClass,
   inModule)` answers the entry of the name in that class alone, or null; an Entry has
   `memberAccess` and `dataTypeString`.
   - An entry with a type text answers when it is public or the caller is in the class's module;
     otherwise it is passed over and the walk goes on.
   - An entry without a type text (an override entry) never answers: when it is public or the
     caller is in the class's module, the walk goes on as though asked from the class's module;
     otherwise the answer is null.
   - A class inheriting its base privately ends the walk for callers from other modules.
   `*foundIn` (when given) receives the class where the answer was found. */
template <typename Entry, typename Find>
Entry * FindVisibleEntry(Class * _class, Module * module, Find find, Class ** foundIn = nullptr) {
  for (Class * c = _class; c; c = c->base) {
    c = Class_LookupClass(c);
    const bool inModule = module == c->module;
    Entry * entry = find(c, inModule);
    if (entry) {
      const bool open = entry->memberAccess == publicAccess || inModule;
      if (entry->dataTypeString) {
        if (open) {
          if (foundIn) *foundIn = c;
          return entry;
        }
      } else {
        if (!open) return nullptr;
        module = c->module;
      }
    }
    if (c->inheritanceAccess == privateAccess && module != c->module) return nullptr;
  }
  return nullptr;
}

}  // namespace zovra::com
