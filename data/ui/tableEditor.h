/* The table editor: a window that draws nothing and binds one table's records to a list box (the
 * records), to field boxes (the current record's fields) and to other table editors (related
 * records). It loads, writes, creates, removes and steps through records, keeps a document's
 * modified state and asks before unsaved changes go.
 *
 * The list is filled by a timer, a slice of records per tick (recordListing.cpp), from every
 * record, from the ids a word search found, or from an SQL search over one or more tables
 * (sqlSearch.cpp). The search texts fold case and accents with ToASCII (textFolding.cpp).
 *
 * The search-index records (StringSearchField, StringSearchTable) are declared here because the
 * editor's `searchFields` and `searchTables` take them; the word index they feed is wordIndex.h.
 */
#pragma once

#include <string>
#include <vector>

#include "data/ui/dataWidgets.h"
#include "object/form/runtime.h"

namespace zda {

/* ---- Text folding ---- */

/* The ASCII letter a Latin-1 letter with an accent stands for; code points below 128 as they are;
   0 for every other code point. */
char ToASCII(unichar ch);
/* Writes ToASCII of each UTF-8 character of `string` (lower-cased with `lowerCase`) into
   `newString`, which has room for strlen(string) + 1 bytes, and a NUL; the text therefore ends at
   the first character without a form. `*len` (when given) gets the number of characters read,
   a byte that starts no valid character counting as one. Null `string` writes nothing. Answers
   null. */
char * ConvertToASCII(const char * string, char * newString, int * len, bool lowerCase);

/* An SQL function object answering the folded, lower-cased form of its text (valid until the
   next call). */
struct NoCaseAccent : RuntimeClass<NoCaseAccent> {
  static constexpr ClassDeclaration declaration{"zda::NoCaseAccent", "zda::SQLCustomFunction", normalClass,
                                                publicAccess};
  struct Data {
    char * buffer;
    uint bufferSize;
  };
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<NoCaseAccent> & c);
};
char * NoCaseAccent_Function(Instance * self, const char * text);

/* The default type of GetMemberString: an object with one text member, `name`. */
struct MemberStringSample : RuntimeClass<MemberStringSample> {
  static constexpr ClassDeclaration declaration{"zda::MemberStringSample", "", normalClass, publicAccess};
  struct Data {
    char * name;
  };
  static void Describe(ClassBuilder<MemberStringSample> & c);
};

/* A class template of SQL function objects: `function` answers the folded form of the text member
   `name` (the template's data-member argument, "NT::name" by default) of an object of type NT,
   as NoCaseAccent folds it ("" for no object, or for a member that is not a text). Registered on
   a database, it lets SQL compare a member of a serialised object without case and accents. */
struct GetMemberString : RuntimeClass<GetMemberString> {
  static constexpr ClassDeclaration declaration{"zda::GetMemberString", "zda::NoCaseAccent", normalClass, publicAccess};
  static void Describe(ClassBuilder<GetMemberString> & c);
};
char * GetMemberString_Function(Instance * self, void * object);

/* ---- Search set-up records ---- */

#define ZDA_STRING_SEARCH_METHODS(X) \
  X(fullString, 0)                   \
  X(allSubstrings, 1)
enum class StringSearchIndexingMethod : int { ZDA_STRING_SEARCH_METHODS(ZOVRA_ENUMERATOR) };
struct StringSearchIndexingMethodClass : RuntimeClass<StringSearchIndexingMethodClass> {
  static constexpr ClassDeclaration declaration{"zda::StringSearchIndexingMethod", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {ZDA_STRING_SEARCH_METHODS(ZOVRA_ENUM_ENTRY)};
};

struct StringSearchFieldRecord {
  Instance * field;
  StringSearchIndexingMethod method;
  Instance * lookupFindField;
  Instance * lookupValueField;
};
struct StringSearchField : RuntimeClass<StringSearchField> {
  static constexpr ClassDeclaration declaration{"zda::StringSearchField", "", structClass, publicAccess};
  using Data = StringSearchFieldRecord;
  static void Describe(ClassBuilder<StringSearchField> & c);
};

struct SQLiteSearchFieldRecord {
  Instance * field;
};
struct SQLiteSearchField : RuntimeClass<SQLiteSearchField> {
  static constexpr ClassDeclaration declaration{"zda::SQLiteSearchField", "", structClass, publicAccess};
  using Data = SQLiteSearchFieldRecord;
  static void Describe(ClassBuilder<SQLiteSearchField> & c);
};

/* A table searched for the edited records: `idField` holds the edited record's id; `searchFields`
   (an Array of the matching field records) is referenced and let go with the table record. */
struct SearchTableData {
  Instance * table;
  Instance * idField;
  Instance * searchFields;
};
struct StringSearchTable : RuntimeClass<StringSearchTable> {
  static constexpr ClassDeclaration declaration{"zda::StringSearchTable", "", normalClass, publicAccess};
  using Data = SearchTableData;
  static inline PropertyRef<Instance *> table{"table", "zda::Table"};
  static inline PropertyRef<Instance *> idField{"idField", "zda::Field"};
  static inline PropertyRef<Instance *> searchFields{"searchFields", "zovra::com::Array<zda::StringSearchField>"};
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<StringSearchTable> & c);
};
struct SQLiteSearchTable : RuntimeClass<SQLiteSearchTable> {
  static constexpr ClassDeclaration declaration{"zda::SQLiteSearchTable", "", normalClass, publicAccess};
  using Data = SearchTableData;
  static inline PropertyRef<Instance *> table{"table", "zda::Table"};
  static inline PropertyRef<Instance *> idField{"idField", "zda::Field"};
  static inline PropertyRef<Instance *> searchFields{"searchFields", "zovra::com::Array<zda::SQLiteSearchField>"};
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<SQLiteSearchTable> & c);
};

/* ---- List fields and look-ups ---- */

/* How one list column is filled: `field` of the table shown in `dataField` (referenced, let go with
   the record); an id field shows `lookupValueField` of the related record whose `lookupFindField`
   equals it (through `lookupFindIndex` when set), or what `CustomLookup` answers for the value. */
using CustomLookupFunction = char * (*)(uint64 value);
struct ListFieldRecord {
  Instance * field;
  Instance * dataField;
  Instance * lookupFindField;
  Instance * lookupValueField;
  Instance * lookupFindIndex;
  CustomLookupFunction CustomLookup;
};
struct ListField : RuntimeClass<ListField> {
  static constexpr ClassDeclaration declaration{"zda::ListField", "", structClass, publicAccess};
  using Data = ListFieldRecord;
  static void Describe(ClassBuilder<ListField> & c);
};

/* A related record the editor keeps in step: its row over the related table goes to the record
   whose `findField` equals the edited record's `valueField`. */
struct Lookup : RuntimeClass<Lookup> {
  static constexpr ClassDeclaration declaration{"zda::Lookup", "", normalClass, publicAccess};
  struct Data {
    Instance * valueField;
    Instance * findField;
    Instance * findIndex;
    Instance * row; /* owned, made on first use */
  };
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<Lookup> & c);
};

/* Sub-editors made per loaded record: one `editorClass` editor in `parentWindow` per related
   record whose `lookupFindField` equals the edited record's `lookupValueField`. */
struct LookupEditorRecord {
  Class * editorClass;
  Instance * parentWindow;
  Instance * lookupValueField;
  Instance * lookupFindField;
  Instance * lookupIdField;
  Instance * lookupFindIndex;
};
struct LookupEditor : RuntimeClass<LookupEditor> {
  static constexpr ClassDeclaration declaration{"zda::LookupEditor", "", structClass, publicAccess};
  using Data = LookupEditorRecord;
  static void Describe(ClassBuilder<LookupEditor> & c);
};

/* ---- The editor ---- */

/* A private array of held instances. */
struct HeldList {
  Instance ** items;
  int count;
  int capacity; /* room in `items` */
};

struct TableEditor : RuntimeClass<TableEditor> {
  static constexpr ClassDeclaration declaration{"zda::TableEditor", "zovra::gui::Window", normalClass, publicAccess};
  struct Data {
    Instance * table;
    Instance * index;
    Instance * list;
    Instance * listFields; /* not referenced */
    int listSortOrder;
    Instance * listSortField;
    bool32 disabledFullListing;
    Instance * searchTables;       /* referenced, with each of its tables */
    Instance * sqliteSearchTables; /* referenced, with each of its tables */
    char * searchString;
    Instance * dynamicLookupEditors; /* not referenced */
    uint selectedId;
    Instance * idField;
    Instance * stringField;
    Instance * indexFilterField;
    bool32 readOnly;
    Instance * masterEditor;
    HeldList fieldBoxes;
    HeldList subEditors;
    HeldList dynamicEditors;
    bool32 internalUpdate;
    Instance * editRow;  /* owned */
    Instance * indexRow; /* owned */
    Instance * lastSelectedRow;
    bool32 filterNavigation;
    uint filterId;      /* the id the last Filter matched */
    Instance * lookups; /* Array<zda::Lookup>, referenced, with each look-up */
    char * foldedSearch;
    uint foldedSize;
    Instance * listTimer; /* owned */
    void * wordIndex;     /* the word index (wordIndex.h), owned; null until prepared */
    Instance * prepTimer; /* owned: builds the word index */
    bool32 initialized;
  };

  /* ORDER TableEditor slots */
  static inline VirtualMethod<void(Instance *)> OnInitialize{"void OnInitialize(void)"};
  static inline VirtualMethod<void(Instance *)> OnLoad{"void OnLoad(void)"};
  static inline VirtualMethod<void(Instance *)> OnStateChanged{"void OnStateChanged(void)"};
  static inline VirtualMethod<int(Instance *)> OnLeavingModifiedDocument{
      "zovra::gui::DialogResult OnLeavingModifiedDocument(void)"};
  static inline VirtualMethod<bool(Instance *)> OnRemovalRequest{"bool OnRemovalRequest(void)"};
  static inline VirtualMethod<void(Instance *, Instance *, Instance *)> OnList{
      "void OnList(zda::Row r, zovra::com::Array<zda::Id> matches)"};
  static inline VirtualMethod<void(Instance *)> OnCreateDynamicLookupEditors{"void OnCreateDynamicLookupEditors(void)"};

  /* ORDER TableEditor properties */
  static inline PropertyRef<Instance *> table{"table", "zda::Table"};
  static inline PropertyRef<Instance *> index{"index", "zda::Table"};
  static inline PropertyRef<Instance *> list{"list", "zovra::gui::controls::ListBox"};
  static inline PropertyRef<Instance *> listFields{"listFields", "zovra::com::Array<zda::ListField>"};
  static inline PropertyRef<int> listSortOrder{"listSortOrder", "int"};
  static inline PropertyRef<Instance *> listSortField{"listSortField", "zovra::gui::controls::DataField"};
  static inline PropertyRef<bool> disabledFullListing{"disabledFullListing", "bool"};
  static inline PropertyRef<Instance *> searchFields{"searchFields", "zovra::com::Array<zda::StringSearchField>"};
  static inline PropertyRef<Instance *> searchTables{"searchTables", "zovra::com::Array<zda::StringSearchTable>"};
  static inline PropertyRef<Instance *> sqliteSearchTables{"sqliteSearchTables",
                                                           "zovra::com::Array<zda::SQLiteSearchTable>"};
  static inline PropertyRef<const char *> searchString{"searchString", "String"};
  static inline PropertyRef<Instance *> dynamicLookupEditors{"dynamicLookupEditors",
                                                             "zovra::com::Array<zda::LookupEditor>"};
  static inline PropertyRef<uint> selectedId{"selectedId", "zda::Id"};
  static inline PropertyRef<Instance *> idField{"idField", "zda::Field"};
  static inline PropertyRef<Instance *> stringField{"stringField", "zda::Field"};
  static inline PropertyRef<Instance *> indexFilterField{"indexFilterField", "zda::Field"};
  static inline PropertyRef<bool> readOnly{"readOnly", "bool"};
  static inline PropertyRef<Instance *> masterEditor{"masterEditor", "zda::TableEditor"};
  /* The related records kept in step, each keyed by its related table (its findIndex, or the table
     of its findField). */
  static inline PropertyRef<Instance *> lookups{"lookups", "zovra::com::Array<zda::Lookup>"};

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<TableEditor> & c);
};

/* The editor's methods. Write and the steps that save answer false when the record could not be
   written (the editor stays modified and the user was told). */
void TableEditor_CreateRow(Instance * self);
void TableEditor_Enumerate(Instance * self);
bool TableEditor_Filter(Instance * self, uint id);
bool TableEditor_ListSelect(Instance * self, Instance * row);
void TableEditor_Load(Instance * self);
bool TableEditor_NotifyClosing(Instance * self);
void TableEditor_NotifyModifiedDocument(Instance * self);
void TableEditor_Remove(Instance * self);
bool TableEditor_Select(Instance * self, uint id);
void TableEditor_SelectListRow(Instance * self, Instance * row);
bool TableEditor_SelectNext(Instance * self, bool loopAround);
bool TableEditor_SelectPrevious(Instance * self, bool loopAround);
bool TableEditor_Write(Instance * self);

/* Whether the last listing ran to its end. */
bool TableEditor_ListingDone(Instance * self);
/* Whether the listing timer runs. */
bool TableEditor_Listing(Instance * self);

/* ---- What the editor's files share ---- */

bool IsTableEditor(Instance * window);
/* The instances a HeldList holds; Add holds the instance once (false when it was there). */
bool HeldList_Add(HeldList & list, Instance * item);
bool HeldList_Remove(HeldList & list, Instance * item);
/* Lets every instance go and empties the list (the instances are taken out first, so that what
   their release does finds the list empty). */
void HeldList_Release(HeldList & list);

/* The number of elements of an Array instance, and the address of element `i` (struct elements
   inline, others as a pointer slot). */
int ArrayCount(Instance * array);
void * ArrayElement(Instance * array, int i, size_t stride);
/* The instance held at element `i` of an Array of instances. */
Instance * ArrayInstance(Instance * array, int i);

/* Fills `listRow` from the row's record through the editor's list fields; with `select`, a list
   without a current row selects the row of `selectedId`. */
void TableEditor_FillListRow(Instance * self, Instance * row, Instance * listRow, bool select);
/* Sorts the list by the editor's sort field and order. */
void TableEditor_SortList(Instance * self);
/* Clears the field boxes and destroys the sub-editors (selectedId kept when `keepSelection`). */
void TableEditor_ClearEditors(Instance * self, bool keepSelection);
/* The table a look-up relates to: its findIndex, else the table of its findField. */
Instance * LookupTable(Instance * lookup);
/* The id field (idField, or the table's field named like the default id field). */
Instance * TableEditor_IdField(Instance * self);

/* ---- Listing (recordListing.cpp) ---- */

/* The record's `idField` read as an Id into `*id`; false when it cannot be read. */
bool ReadRecordId(Instance * row, Instance * field, uint * id);
/* The text of the record's `field`: a string as it is, another type through its text form; a new
   heap text (never null). */
char * RecordFieldText(Instance * row, Instance * field);

/* Rows per listing tick, shared by every editor (at least 32). */
int ListingSlice();
void SetListingSlice(int rows);
/* The next slice: `delay` / `spent` x `slice`, a zero time counted as 1 ms, within 32..2^20. */
int AdaptSlice(double delay, double spent, int slice);
/* The listing timer's records and operations. */
Instance * NewListingTimer(Instance * editor);
void StopListing(Instance * self);
void StartListing(Instance * self, Instance * row, const uint * matches, int matchCount, bool sqlMode);
bool ListingTimerDone(Instance * timer);
void TableEditor_DefaultOnList(Instance * self, Instance * r, Instance * matches);

/* ---- SQL search (sqlSearch.cpp) ---- */

/* One search field as the statement sees it: its column name and whether its type is a person
   name. */
struct SearchColumn {
  std::string name;
  bool personName;
};
/* The statement over `tableName` for `columns` and the LIKE patterns it binds, in order, for the
   search text `typed` (plain fields) and its folded form `folded` (person names). */
struct SearchStatement {
  std::string sql;
  std::vector<std::string> patterns;
};
SearchStatement BuildSearchStatement(const std::string & tableName, const std::vector<SearchColumn> & columns,
                                     const char * typed, const char * folded);
/* A name inside backquotes, a backquote in it doubled. */
std::string BackQuoted(const char * name);

/* The field box's operations the editor drives (fieldBox.cpp). */
void FieldBox_Load(Instance * self);
void FieldBox_Clear(Instance * self);
void FieldBox_Init(Instance * self);
bool FieldBox_Save(Instance * self);
bool IsFieldBox(Instance * window);

/* The module lines' register functions are in library.h. */

}  // namespace zda
