/* FieldBox: the field editor of a table editor. A data box over one field of the editor's current
 * record, or of the related record one of the editor's look-ups points to; the editor loads,
 * clears, saves and initialises it. It holds its value as a field data box does: the object for
 * normal and noHead types, a zeroed buffer for a structure, the value itself for the others, with
 * the data box's `type` and `data` describing that store.
 */
#pragma once

#include "object/form/runtime.h"

namespace zda {

struct FieldBox : RuntimeClass<FieldBox> {
  static constexpr ClassDeclaration declaration{"zda::FieldBox", "zovra::gui::controls::DataBox", normalClass,
                                                publicAccess, publicAccess, ClassFlags::noExpansion};
  struct Data {
    Instance * field;
    alignas(8) uint64 store; /* the value, the object's pointer or the structure's buffer */
    Instance * editor;       /* the TableEditor, which holds the box */
  };

  /* ORDER FieldBox slots */
  static inline VirtualMethod<bool(Instance *)> Save{"bool Save(void)"};

  /* ORDER FieldBox properties */
  static inline PropertyRef<Instance *> row{"row", "zda::Row"};
  static inline PropertyRef<Instance *> editor{"editor", "zda::TableEditor"};
  static inline PropertyRef<Instance *> field{"field", "zda::Field"};

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<FieldBox> & c);
};

/* The row the box reads and writes: the editor's editing row for a field of the editor's table,
   else the row of the editor's look-up over the field's table when that row is on a record. */
Instance * FieldBox_Row(Instance * self);

}  // namespace zda
