/* The data-bound widgets: boxes that show and edit one field of one record, drop boxes that list a
 * table's records by name, and the list and edit sections that make a simple master-detail editor
 * of one table.
 *
 * - Group: a titled frame with a drop shadow; ButtonStyle: the sections' buttons.
 * - FieldDataBox: a DataBox bound to a Field of a Row; Load reads the field into the box, Save writes
 *   the box back (and answers whether the row took it), Clear empties it. FieldCheckButton is the same
 *   box drawn as a check box (the CheckBool type).
 * - TableDropBox: a DropBox listing a table's records by their name field, tagged with their ids,
 *   optionally only those linked to an id (through an Id or IdList field) and leaving one out, with
 *   type-ahead completion when it has an edit line. Id values are edited through it.
 * - DropDataBox / EditDropDataBox (free data boxes) and FieldDropDataBox / EditFieldDropDataBox (field
 *   boxes) configure that drop box; the Edit forms accept typed text, and EditFieldDropDataBox adds a
 *   record for a name that matches no entry.
 * - ListSection and EditSection: the list of a table's records with New and Delete, and the editors
 *   of the selected record with Save (Alt+V) and Revert (Alt+R). EditSave writes in one transaction; a
 *   failed write leaves the editor modified and says so.
 *
 * The default field names (id "Id", name "Name", active "Active") are process-wide; the setters
 * keep copies of their own.
 */
#pragma once

#include "gui/controls/editBox.h"
#include "gui/core/windowTypes.h"
#include "object/containers/oldList.h"
#include "object/form/runtime.h"

namespace zda {

/* ---- Visual pieces ---- */

struct ButtonStyle : RuntimeClass<ButtonStyle> {
  static constexpr ClassDeclaration declaration{"zda::ButtonStyle", "zovra::gui::controls::Button", normalClass,
                                                publicAccess};
  struct Data {};
  static bool Construct(Instance * self);
  static void Describe(ClassBuilder<ButtonStyle> & c);
};

struct Group : RuntimeClass<Group> {
  static constexpr ClassDeclaration declaration{"zda::Group", "zovra::gui::Window", normalClass, publicAccess};
  struct Data {
    Instance * title; /* Label, one reference */
  };
  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<Group> & c);
};

/* A bool edited with a check box. */
struct CheckBool : RuntimeClass<CheckBool> {
  static constexpr ClassDeclaration declaration{"zda::CheckBool", "bool", enumClass, publicAccess};
  static void Describe(ClassBuilder<CheckBool> & c);
};

/* ---- Field data boxes ---- */

struct FieldDataBox : RuntimeClass<FieldDataBox> {
  static constexpr ClassDeclaration declaration{"zda::FieldDataBox", "zovra::gui::controls::DataBox", normalClass,
                                                publicAccess};
  struct Data {
    Instance * field; /* not held */
    uint64 store;     /* the value object (normal, noHead), a struct buffer, or the value itself */
    Instance * row;   /* not held */
  };

  /* ORDER FieldDataBox slots */
  static inline VirtualMethod<bool(Instance *)> Save{"bool Save(void)"};

  /* ORDER FieldDataBox properties */
  static inline PropertyRef<Instance *> row{"row", "zda::Row"};
  static inline PropertyRef<Instance *> editor{"editor", "zda::EditSection"};
  static inline PropertyRef<Instance *> field{"field", "zda::Field"};

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<FieldDataBox> & c);
};

void FieldDataBox_Clear(Instance * self);
void FieldDataBox_Init(Instance * self);
void FieldDataBox_Load(Instance * self);
/* The class's own Save (what an override falls back to): true when the row took the value. */
bool FieldDataBox_Save(Instance * self);

struct FieldCheckButton : RuntimeClass<FieldCheckButton> {
  static constexpr ClassDeclaration declaration{"zda::FieldCheckButton", "zda::FieldDataBox", normalClass,
                                                publicAccess};
  struct Data {};
  static bool Construct(Instance * self);
  static void Describe(ClassBuilder<FieldCheckButton> & c);
};

/* ---- Table drop boxes ---- */

struct TableDropBox : RuntimeClass<TableDropBox> {
  static constexpr ClassDeclaration declaration{"zda::TableDropBox", "zovra::gui::controls::DropBox", normalClass,
                                                publicAccess};
  struct Data {
    uint filter;            /* the id listed records are linked to */
    bool32 filtered;        /* whether filter applies */
    Instance * nameField;   /* the field shown as each entry's text */
    uint exclusion;         /* an id left out; 0: none */
    Instance * table;       /* the source table, not held */
    Instance * filterField; /* the field compared with filter */
  };

  /* ORDER TableDropBox slots */
  static inline VirtualMethod<void(Instance *)> Refill{"void Refill(void)"};

  /* ORDER TableDropBox properties */
  static inline PropertyRef<uint> filter{"filter", "uint"};
  static inline PropertyRef<Instance *> nameField{"nameField", "zda::Field"};
  static inline PropertyRef<uint> exclusion{"exclusion", "uint"};
  static inline PropertyRef<Instance *> table{"table", "zda::Table"};
  static inline PropertyRef<Instance *> filterField{"filterField", "zda::Field"};

  static bool Construct(Instance * self);
  static void Describe(ClassBuilder<TableDropBox> & c);
};

/* The class's own Refill: the table's records (filtered, less the exclusion) sorted by name. */
void TableDropBox_Refill(Instance * self);
/* Installed as the drop box's edit box's NotifyCharsAdded: arms the completion for the next update
   (run with the drop box as the object, the edit box's master). */
bool TableDropBox_EditNotifyCharsAdded(Instance * self, Instance * editBox, zovra::gui::controls::BufferLocation before,
                                       zovra::gui::controls::BufferLocation after, bool pasteOperation);
/* The type-ahead completion, run once as the edit box's NotifyUpdate, which it then gives back. */
void TableDropBox_EditNotifyUpdate(Instance * self, Instance * editBox);

/* What the four data boxes below share, in the same order in each. */
struct DropConfiguration {
  Instance * nameField;
  Instance * filterField;
  uint exclusion;
  uint filter;
  bool32 filtered;
  bool32 showNone;
};

struct DropDataBox : RuntimeClass<DropDataBox> {
  static constexpr ClassDeclaration declaration{"zda::DropDataBox", "zovra::gui::controls::DataBox", normalClass,
                                                publicAccess};
  using Data = DropConfiguration;

  /* ORDER DropDataBox slots: run with the TableDropBox as the object */
  static inline VirtualMethod<void(Instance *)> RefillFunction{"void RefillFunction(void)"};

  /* ORDER DropDataBox properties */
  static inline PropertyRef<uint> filter{"filter", "uint"};
  static inline PropertyRef<bool> filtered{"filtered", "bool"};
  static inline PropertyRef<uint> exclusion{"exclusion", "uint"};
  static inline PropertyRef<Instance *> filterField{"filterField", "zda::Field"};
  static inline PropertyRef<Instance *> nameField{"nameField", "zda::Field"};
  static inline PropertyRef<bool> showNone{"showNone", "bool"};

  static bool Construct(Instance * self);
  static void Describe(ClassBuilder<DropDataBox> & c);
};

/* Refills the box's drop box and selects the id it held again; the refill is not reported as a
   change of the value. */
void DropDataBox_Refill(Instance * self);

struct EditDropDataBox : RuntimeClass<EditDropDataBox> {
  static constexpr ClassDeclaration declaration{"zda::EditDropDataBox", "zda::DropDataBox", normalClass,
                                                publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<EditDropDataBox> & c);
};

struct FieldDropDataBox : RuntimeClass<FieldDropDataBox> {
  static constexpr ClassDeclaration declaration{"zda::FieldDropDataBox", "zda::FieldDataBox", normalClass,
                                                publicAccess};
  using Data = DropConfiguration;

  /* ORDER FieldDropDataBox slots */
  static inline VirtualMethod<void(Instance *)> RefillFunction{"void RefillFunction(void)"};

  /* ORDER FieldDropDataBox properties */
  static inline PropertyRef<uint> filter{"filter", "uint"};
  static inline PropertyRef<bool> filtered{"filtered", "bool"};
  static inline PropertyRef<uint> exclusion{"exclusion", "uint"};
  static inline PropertyRef<Instance *> filterField{"filterField", "zda::Field"};
  static inline PropertyRef<Instance *> nameField{"nameField", "zda::Field"};
  static inline PropertyRef<bool> showNone{"showNone", "bool"};

  static bool Construct(Instance * self);
  static void Describe(ClassBuilder<FieldDropDataBox> & c);
};

void FieldDropDataBox_Refill(Instance * self);

struct EditFieldDropDataBox : RuntimeClass<EditFieldDropDataBox> {
  static constexpr ClassDeclaration declaration{"zda::EditFieldDropDataBox", "zda::FieldDropDataBox", normalClass,
                                                publicAccess};
  struct Data {};

  /* ORDER EditFieldDropDataBox slots */
  static inline VirtualMethod<bool(Instance *, Instance *, Instance *, const char *)> OnAddTextEntry{
      "bool OnAddTextEntry(zda::Row row, zda::TableDropBox dropBox, char * entry)"};

  static void Describe(ClassBuilder<EditFieldDropDataBox> & c);
};

/* ---- List and edit sections ---- */

struct ListSection : RuntimeClass<ListSection> {
  static constexpr ClassDeclaration declaration{"zda::ListSection", "zda::Group", normalClass, publicAccess};
  struct Data {
    Instance * fldId;      /* the id field */
    Instance * fldName;    /* the name field */
    Instance * fldActive;  /* the active flag, or null */
    Instance * btnNew;     /* ButtonStyle, one reference */
    Instance * btnDelete;  /* ButtonStyle, one reference */
    Instance * list;       /* ListBox, one reference */
    Instance * editor;     /* EditSection, not held */
    Instance * table;      /* not held */
    Instance * lastRow;    /* the DataRow selected last */
  };

  /* ORDER ListSection slots: each runs on the section's master with the section first. */
  static inline VirtualMethod<zovra::gui::DialogResult(Instance *, Instance *)> NotifySaveConfirmation{
      "zovra::gui::DialogResult zovra::gui::Window::NotifySaveConfirmation(zda::ListSection listSection)"};
  static inline VirtualMethod<void(Instance *, Instance *, Instance *)> NotifyRefillList{
      "void zovra::gui::Window::NotifyRefillList(zda::ListSection listSection, zda::Row r)"};
  static inline VirtualMethod<bool(Instance *, Instance *, Instance *)> NotifyNew{
      "bool zovra::gui::Window::NotifyNew(zda::ListSection listSection, zda::Row r)"};
  static inline VirtualMethod<bool(Instance *, Instance *)> NotifyDeleteConfirmation{
      "bool zovra::gui::Window::NotifyDeleteConfirmation(zda::ListSection listSection)"};
  static inline VirtualMethod<void(Instance *, Instance *)> NotifyDeleting{
      "void zovra::gui::Window::NotifyDeleting(zda::ListSection listSection)"};
  static inline VirtualMethod<void(Instance *, Instance *)> NotifyDeleted{
      "void zovra::gui::Window::NotifyDeleted(zda::ListSection listSection)"};
  static inline VirtualMethod<void(Instance *, Instance *, uint64)> NotifySelectListRow{
      "void zovra::gui::Window::NotifySelectListRow(zda::ListSection listSection, uint64 id)"};

  /* ORDER ListSection properties */
  static inline PropertyRef<Instance *> editor{"editor", "zda::EditSection"};
  static inline PropertyRef<Instance *> table{"table", "zda::Table"};

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<ListSection> & c);
};

/* The filter box's NotifyChanged: the list refilled under the filter, its first entry selected. */
bool ListSection_FilterNotifyChanged(Instance * self, Instance * dataBox, bool closeDropDown);
void ListSection_RefillList(Instance * self);
void ListSection_RefreshState(Instance * self);
void ListSection_SelectFirst(Instance * self);
void ListSection_SelectListRow(Instance * self, Instance * row);
/* The New and Delete buttons' clicks. */
void ListSection_New(Instance * self);
void ListSection_Delete(Instance * self);

struct EditSection : RuntimeClass<EditSection> {
  static constexpr ClassDeclaration declaration{"zda::EditSection", "zda::Group", normalClass, publicAccess};
  /* A link of editBoxes: one field box, not held. */
  struct BoxLink {
    BoxLink * prev;
    BoxLink * next;
    Instance * box;
  };
  struct Data {
    Instance * list;       /* the ListSection it belongs to */
    Instance * table;      /* not held */
    Instance * editRow;    /* Row, one reference */
    Instance * listRow;    /* the DataRow of the record being edited */
    zovra::sys::OldList editBoxes; /* of BoxLink, owned */
    Instance * editArea;   /* Window, one reference */
    Instance * btnSave;    /* ButtonStyle, one reference */
    Instance * btnReload;  /* ButtonStyle, one reference */
  };

  /* ORDER EditSection slots: each runs on the section's master with the section first. */
  static inline VirtualMethod<void(Instance *, Instance *)> NotifyInitFields{
      "void zovra::gui::Window::NotifyInitFields(zda::EditSection editSection)"};
  static inline VirtualMethod<void(Instance *, Instance *, const char *)> NotifyEditSave{
      "void zovra::gui::Window::NotifyEditSave(zda::EditSection editSection, String name)"};
  static inline VirtualMethod<void(Instance *, Instance *)> NotifyEditLoad{
      "void zovra::gui::Window::NotifyEditLoad(zda::EditSection editSection)"};
  static inline VirtualMethod<void(Instance *, Instance *)> NotifyEditClear{
      "void zovra::gui::Window::NotifyEditClear(zda::EditSection editSection)"};

  /* ORDER EditSection properties */
  static inline PropertyRef<Instance *> table{"table", "zda::Table"};

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<EditSection> & c);
};

void EditSection_AddFieldEditor(Instance * self, Instance * box);
void EditSection_EditClear(Instance * self);
void EditSection_EditLoad(Instance * self);
void EditSection_EditNew(Instance * self);
/* Writes every field box in one transaction. False when a write or the commit failed: the editor
   stays modified, no list row is renamed and "Error saving entry" is shown. */
bool EditSection_EditSave(Instance * self);
void EditSection_InitFields(Instance * self);

/* ---- Module functions ---- */

/* The display text of `nameField` in the row's current record, as a new heap text (eSystem_Delete). */
char * GetNameString(Instance * row, Instance * nameField);

/* The default name and active fields the widgets look up ("Name", "Active"); the id field's is
   DefaultIdField (data/dataTypes.h). The setters keep copies. */
void SetDefaultNameField(const char * name);
const char * DefaultNameField();
const char * DefaultActiveField();

/* The Id type's editor: a TableDropBox over the table its class names. Registered with the data
   types' editors. */
bool RegisterIdEditor(Module * module);

}  // namespace zda
