/* ListBox: the multi-column list and tree of the toolkit (the study list of a look-up, the queue
 * log, every drop-down list).
 *
 * Columns are DataFields, each with a data type; rows are DataRows, one cell per column, each row
 * optionally holding sub-rows. The list never knows what its values are: it stores, compares,
 * turns into text and frees each cell through its column type's standard methods.
 *
 * Its parts: the records, slots and properties in their final order, the data model (cells,
 * rows, the tree, collapsing, re-parenting, moves, columns), the current row and selection as the
 * model changes them, stable sorting, the searches and type-ahead's search, the column layout with
 * the header buttons' places, the row height and the preferred size, and the drawing
 * (listBoxDrawing.cpp), the keys and type-ahead (listBoxKeys.cpp) and in-place editing through a
 * data box laid over the current cell (listBoxEditing.cpp), and the mouse with row drags and the
 * header buttons' sorting, resizing and column moves (listBoxMouse.cpp).
 */
#pragma once

#include "gui/controls/typeHooks.h"
#include "gui/core/commonControl.h"
#include "graphics/surface.h"
#include "object/containers/oldList.h"
#include "system/dateTime.h"

namespace zovra::gui::controls {

/* One cell: a heap block (no instance header). `data` holds the pointer of a normal or noHead
   type, or the value itself, inline, for any other type (as many bytes as the type's size, which
   may run past the member). */
struct ListBoxCell {
  ListBoxCell *prev, *next;
  bool32 isSet;
  void * data;
};
/* What a cell block holds before its value. */
constexpr size_t listBoxCellHeaderSize = offsetof(ListBoxCell, data);

struct ListBoxCellClass : RuntimeClass<ListBoxCellClass> {
  static constexpr ClassDeclaration declaration{"ListBox_zc}zovra::gui::controls::ListBoxCell", "", noHeadClass,
                                                privateAccess};
  using Data = ListBoxCell;
  static void Describe(ClassBuilder<ListBoxCellClass> & c);
};

#define ZOVRA_LIST_BOX_BITS(X)     \
  X(header, "bool", 1, 0)          \
  X(freeSelect, "bool", 1, 1)      \
  X(fullRowSelect, "bool", 1, 2)   \
  X(multiSelect, "bool", 1, 3)     \
  X(autoScroll, "bool", 1, 4)      \
  X(alwaysHL, "bool", 1, 5)        \
  X(moveRows, "bool", 1, 6)        \
  X(resizable, "bool", 1, 7)       \
  X(moveFields, "bool", 1, 8)      \
  X(clearHeader, "bool", 1, 9)     \
  X(alwaysEdit, "bool", 1, 10)     \
  X(collapse, "bool", 1, 11)       \
  X(treeBranch, "bool", 1, 12)     \
  X(rootCollapse, "bool", 1, 13)   \
  X(heightSet, "bool", 1, 14)      \
  X(sortable, "bool", 1, 15)       \
  X(noDragging, "bool", 1, 16)     \
  X(fillLastField, "bool", 1, 17)  \
  X(expandOnAdd, "bool", 1, 18)

struct ListBoxBits : RuntimeClass<ListBoxBits> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::ListBoxBits", "", bitClass, privateAccess};
  ZOVRA_LIST_BOX_BITS(ZOVRA_BIT_FIELD)
  static constexpr BitField bits[] = {ZOVRA_LIST_BOX_BITS(ZOVRA_BIT_FIELD_NAME)};
};

/* ORDER SelectedFlag: the two temporary states hold a multi-selection gesture in progress. */
#define ZOVRA_SELECTED_FLAGS(X) \
  X(unselected, 0)              \
  X(selected, 1)                \
  X(tempSelected, 2)            \
  X(tempUnselected, 3)
enum class SelectedFlag : int { ZOVRA_SELECTED_FLAGS(ZOVRA_ENUMERATOR) };

struct SelectedFlagClass : RuntimeClass<SelectedFlagClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::SelectedFlag", "", enumClass, privateAccess};
  static constexpr EnumEntry values[] = {ZOVRA_SELECTED_FLAGS(ZOVRA_ENUM_ENTRY)};
};

/* One column. */
struct DataField : RuntimeClass<DataField> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::DataField", "", normalClass, publicAccess};
  struct Data {
    Instance *prev, *next; /* in the list's columns, display order */
    char * header;         /* not copied */
    Class * dataType;
    int width; /* content width; the column takes width + 8 */
    int index; /* the column's place in every row's cells */
    int x;
    Instance * headButton; /* one reference */
    int sortOrder;         /* 1 or -1 */
    zovra::gfx::Alignment alignment;
    bool32 editable;
    Instance * listBox;
    bool32 defaultField; /* the automatic column of a new list */
    void * userData;     /* field data for the type's methods */
    bool32 freeData;     /* the list owns pointer values */
    bool32 fixed;
  };

  /* ORDER DataField properties */
  static inline PropertyRef<Class *> dataType{"dataType", "zovra::com::Class"};
  static inline PropertyRef<bool> editable{"editable", "bool"};
  static inline PropertyRef<bool> fixed{"fixed", "bool"};
  static inline PropertyRef<zovra::gfx::Alignment> alignment{"alignment", "zovra::gfx::Alignment"};
  static inline PropertyRef<int> width{"width", "int"};
  static inline PropertyRef<int> index{"index", "int"};
  static inline PropertyRef<int> position{"position", "int"};
  static inline PropertyRef<int> sortOrder{"sortOrder", "int"};
  static inline PropertyRef<const char *> header{"header", "char *"};
  static inline PropertyRef<void *> userData{"userData", "void *"};
  static inline PropertyRef<bool> freeData{"freeData", "bool"};
  static inline PropertyRef<Instance *> prev{"prev", "zovra::gui::controls::DataField"};
  static inline PropertyRef<Instance *> next{"next", "zovra::gui::controls::DataField"};

  static void Move(Instance * self, Instance * after);
  /* The width that shows the header text and every visible cell's text. */
  static void AutoSize(Instance * self);

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<DataField> & c);
};

/* One row. */
struct DataRow : RuntimeClass<DataRow> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::DataRow", "", normalClass, publicAccess};
  struct Data {
    Instance *prev, *next; /* among its siblings */
    zovra::sys::OldList cells;
    int64 tag;
    SelectedFlag selectedFlag;
    Instance * listBox;
    bool32 isHeader;
    zovra::sys::OldList subRows;
    Instance * parent;
    bool32 collapsed;
    Instance * icon; /* BitmapResource */
    int index;       /* among the visible rows; stale under a collapsed row */
    bool32 noneRow;
  };

  /* ORDER DataRow properties */
  static inline PropertyRef<int64> tag{"tag", "int64"};
  static inline PropertyRef<Instance *> previous{"previous", "zovra::gui::controls::DataRow"};
  static inline PropertyRef<Instance *> next{"next", "zovra::gui::controls::DataRow"};
  static inline PropertyRef<int> index{"index", "int"};
  static inline PropertyRef<const char *> string{"string", "char *"};
  static inline PropertyRef<bool> isHeader{"isHeader", "bool"};
  static inline PropertyRef<Instance *> icon{"icon", "zovra::gfx::BitmapResource"};
  static inline PropertyRef<bool> collapsed{"collapsed", "bool"};
  static inline PropertyRef<bool> selected{"selected", "bool"};
  static inline PropertyRef<Instance *> parent{"parent", "zovra::gui::controls::DataRow"};
  static inline PropertyRef<Instance *> lastRow{"lastRow", "zovra::gui::controls::DataRow"};
  static inline PropertyRef<Instance *> firstRow{"firstRow", "zovra::gui::controls::DataRow"};

  static Instance * AddRow(Instance * self);
  static Instance * AddRowAfter(Instance * self, Instance * after);
  static Instance * AddString(Instance * self, const char * string);
  static Instance * AddStringf(Instance * self, const char * format, ...) __attribute__((format(printf, 2, 3)));
  static Instance * FindRow(Instance * self, int64 tag);
  static Instance * FindSubRow(Instance * self, int64 tag);
  static void * GetData(Instance * self, Instance * field);
  static void * SetData(Instance * self, Instance * field, const void * newData);
  static void UnsetData(Instance * self, Instance * field);
  static Instance * GetNextRow(Instance * self);
  static Instance * GetPrevRow(Instance * self);
  static void Move(Instance * self, Instance * after);
  static void SortSubRows(Instance * self, bool scrollToCurrent);
  /* The row's index, -1 for null or when an ancestor is collapsed. */
  static int VisibleIndex(Instance * self);
  /* Makes the row current and edits its cell of `field` in place (null or not editable: the
     first editable column). */
  static void Edit(Instance * self, Instance * field);

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<DataRow> & c);
};

struct ListBox : RuntimeClass<ListBox> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::ListBox", "zovra::gui::CommonControl",
                                                normalClass, publicAccess};
  struct Data {
    zovra::sys::OldList fields; /* DataFields, display order, one reference each */
    zovra::sys::OldList rows;   /* top-level DataRows, one reference each */
    int numFields;              /* the index the next column gets */
    Instance * firstRowShown;
    Instance * selectionAnchor;
    Instance * currentRow;
    int fieldsWidth;
    Instance * sortField;
    int rowCount; /* visible rows */
    int rowHeight;
    int fontHeight;
    zovra::sys::Seconds typingTimeout;
    char * typedString;
    int lastMouseX, lastMouseY;
    Instance * scrollTimer; /* one reference */
    Instance * typingTimer; /* one reference */
    bool32 mouseHeld, mouseInside;
    Instance * headerFiller; /* Button, one reference */
    Instance * dragRow;
    int dropIndex;
    bool32 rowsMoved;
    Instance * editData; /* the in-place editor's data box, one reference */
    Instance * currentField;
    Instance * reclickRow;
    Instance *movingField, *dropField;
    bool32 fieldMoved;
    Instance * resizingField;
    int resizeX, resizeLastX, resizeWidth;
    uint32 bits;         /* ListBoxBits */
    Instance * boldFont; /* FontResource */
    int maxShownRows;
    bool32 inNotify;
    uint32 selectionColor, selectionText, stippleColor; /* ColorAlpha; 0: the skin's */
  };

  /* ORDER ListBox slots: each declared as a window's method and run on the list's master. */
  using RowNotice = VirtualMethod<bool(Instance *, Instance *, Instance *, uint32)>;
  using FieldNotice = VirtualMethod<bool(Instance *, Instance *, Instance *, uint32)>;
  using PointNotice = VirtualMethod<bool(Instance *, Instance *, int, int, uint32)>;
  using KeyNotice = VirtualMethod<bool(Instance *, Instance *, Instance *, uint32, unichar)>;
  using EditNotice = VirtualMethod<bool(Instance *, Instance *, Instance *)>;
  static inline RowNotice NotifySelect{
      "bool zovra::gui::Window::NotifySelect(zovra::gui::controls::ListBox listBox, zovra::gui::controls::DataRow row, "
      "zovra::gui::Modifiers mods)"};
  static inline RowNotice NotifyHighlight{
      "bool zovra::gui::Window::NotifyHighlight(zovra::gui::controls::ListBox listBox, zovra::gui::controls::DataRow "
      "row, zovra::gui::Modifiers mods)"};
  static inline RowNotice NotifyReclick{
      "bool zovra::gui::Window::NotifyReclick(zovra::gui::controls::ListBox listBox, zovra::gui::controls::DataRow "
      "row, zovra::gui::Modifiers mods)"};
  static inline FieldNotice NotifySort{
      "bool zovra::gui::Window::NotifySort(zovra::gui::controls::ListBox listBox, zovra::gui::controls::DataField "
      "field, zovra::gui::Modifiers mods)"};
  static inline EditNotice NotifyChanged{
      "bool zovra::gui::Window::NotifyChanged(zovra::gui::controls::ListBox listBox, zovra::gui::controls::DataRow "
      "row)"};
  static inline KeyNotice NotifyKeyDown{
      "bool zovra::gui::Window::NotifyKeyDown(zovra::gui::controls::ListBox listBox, zovra::gui::controls::DataRow "
      "row, zovra::gui::Key key, zovra::com::unichar ch)"};
  static inline EditNotice NotifyEdited{
      "bool zovra::gui::Window::NotifyEdited(zovra::gui::controls::ListBox listBox, zovra::gui::controls::DataRow "
      "row)"};
  static inline EditNotice NotifyEditDone{
      "bool zovra::gui::Window::NotifyEditDone(zovra::gui::controls::ListBox listBox, zovra::gui::controls::DataRow "
      "row)"};
  static inline FieldNotice NotifyMovedField{
      "bool zovra::gui::Window::NotifyMovedField(zovra::gui::controls::ListBox listBox, "
      "zovra::gui::controls::DataField field, zovra::gui::Modifiers mods)"};
  static inline RowNotice NotifyMove{
      "bool zovra::gui::Window::NotifyMove(zovra::gui::controls::ListBox listBox, zovra::gui::controls::DataRow row, "
      "zovra::gui::Modifiers mods)"};
  static inline PointNotice NotifyDoubleClick{
      "bool zovra::gui::Window::NotifyDoubleClick(zovra::gui::controls::ListBox listBox, int x, int y, "
      "zovra::gui::Modifiers mods)"};
  static inline PointNotice NotifyRightClick{
      "bool zovra::gui::Window::NotifyRightClick(zovra::gui::controls::ListBox listBox, int x, int y, "
      "zovra::gui::Modifiers mods)"};
  static inline FieldNotice NotifyResized{
      "bool zovra::gui::Window::NotifyResized(zovra::gui::controls::ListBox listBox, zovra::gui::controls::DataField "
      "field, zovra::gui::Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *, Instance *, Instance *, bool)> NotifyCollapse{
      "bool zovra::gui::Window::NotifyCollapse(zovra::gui::controls::ListBox listBox, zovra::gui::controls::DataRow "
      "row, bool collapsed)"};
  static inline KeyNotice NotifyKeyHit{
      "bool zovra::gui::Window::NotifyKeyHit(zovra::gui::controls::ListBox listBox, zovra::gui::controls::DataRow "
      "row, zovra::gui::Key key, zovra::com::unichar ch)"};
  static inline EditNotice NotifyModified{
      "bool zovra::gui::Window::NotifyModified(zovra::gui::controls::ListBox listBox, zovra::gui::controls::DataRow "
      "row)"};
  static inline EditNotice NotifyEditing{
      "bool zovra::gui::Window::NotifyEditing(zovra::gui::controls::ListBox listBox, zovra::gui::controls::DataRow "
      "row)"};

  /* ORDER ListBox properties */
  static inline PropertyRef<bool> freeSelect{"freeSelect", "bool"};
  static inline PropertyRef<Instance *> currentRow{"currentRow", "zovra::gui::controls::DataRow"};
  static inline PropertyRef<Instance *> currentField{"currentField", "zovra::gui::controls::DataField"};
  static inline PropertyRef<int> rowHeight{"rowHeight", "int"};
  static inline PropertyRef<zovra::sys::Seconds> typingTimeout{"typingTimeout", "zovra::sys::Seconds"};
  static inline PropertyRef<bool> moveRows{"moveRows", "bool"};
  static inline PropertyRef<bool> moveFields{"moveFields", "bool"};
  static inline PropertyRef<bool> resizable{"resizable", "bool"};
  static inline PropertyRef<bool> autoScroll{"autoScroll", "bool"};
  static inline PropertyRef<bool> alwaysHighLight{"alwaysHighLight", "bool"};
  static inline PropertyRef<bool> hasClearHeader{"hasClearHeader", "bool"};
  static inline PropertyRef<bool> hasHeader{"hasHeader", "bool"};
  static inline PropertyRef<bool> multiSelect{"multiSelect", "bool"};
  static inline PropertyRef<bool> alwaysEdit{"alwaysEdit", "bool"};
  static inline PropertyRef<bool> fullRowSelect{"fullRowSelect", "bool"};
  static inline PropertyRef<bool> collapseControl{"collapseControl", "bool"};
  static inline PropertyRef<bool> treeBranches{"treeBranches", "bool"};
  static inline PropertyRef<bool> rootCollapseButton{"rootCollapseButton", "bool"};
  static inline PropertyRef<bool> sortable{"sortable", "bool"};
  static inline PropertyRef<bool> noDragging{"noDragging", "bool"};
  static inline PropertyRef<bool> fillLastField{"fillLastField", "bool"};
  static inline PropertyRef<int> numSelections{"numSelections", "int"};
  static inline PropertyRef<int> currentIndex{"currentIndex", "int"};
  static inline PropertyRef<Instance *> lastRow{"lastRow", "zovra::gui::controls::DataRow"};
  static inline PropertyRef<Instance *> firstRow{"firstRow", "zovra::gui::controls::DataRow"};
  static inline PropertyRef<int> rowCount{"rowCount", "int"};
  static inline PropertyRef<Instance *> firstField{"firstField", "zovra::gui::controls::DataField"};
  static inline PropertyRef<uint32> selectionColor{"selectionColor", "zovra::gfx::Color"};
  static inline PropertyRef<uint32> selectionText{"selectionText", "zovra::gfx::Color"};
  static inline PropertyRef<uint32> stippleColor{"stippleColor", "zovra::gfx::Color"};
  static inline PropertyRef<bool> expandOnAdd{"expandOnAdd", "bool"};

  static bool Bit(Instance * self, const BitField & bit) { return bit.Get(Of(self)->bits); }
  static void SetBit(Instance * self, const BitField & bit, bool on) {
    Of(self)->bits = (uint32)bit.Set(Of(self)->bits, on);
  }

  static Instance * AddField(Instance * self, Instance * field);
  static void RemoveField(Instance * self, Instance * field);
  static Instance * AddRow(Instance * self);
  static Instance * AddRowAfter(Instance * self, Instance * after);
  static Instance * AddRowNone(Instance * self);
  static Instance * AddString(Instance * self, const char * string);
  static Instance * AddStringf(Instance * self, const char * format, ...) __attribute__((format(printf, 2, 3)));
  static void Clear(Instance * self);
  static void ClearFields(Instance * self);
  static void DeleteRow(Instance * self, Instance * row);
  static Instance * FindRow(Instance * self, int64 tag);
  static Instance * FindSubRow(Instance * self, int64 tag);
  static Instance * FindString(Instance * self, const char * string);
  static Instance * FindSubString(Instance * self, const char * string);
  static Instance * FindSubStringAfter(Instance * self, Instance * after, const char * string);
  static Instance * FindSubStringi(Instance * self, const char * string);
  static void * GetData(Instance * self, Instance * field);
  static void * SetData(Instance * self, Instance * field, const void * data);
  static int64 GetTag(Instance * self);
  /* Empties `list` without freeing what it held; with multiSelect, fills it with OldLinks (the
     caller owns them) naming the selected visible rows in display order. */
  static void GetMultiSelection(Instance * self, zovra::sys::OldList * list);
  static void SelectRow(Instance * self, Instance * row);
  static void StopEditing(Instance * self, bool save);
  static void Sort(Instance * self, Instance * field, int order);
  /* The comparison of two rows by a column, the none row first. */
  static int CompareRows(Instance * self, Instance * field, Instance * row1, Instance * row2);

  /* The current row's choice and selection; `notify` tells the master. */
  static void SetCurrentRow(Instance * self, Instance * row, bool notify);
  /* Type-ahead: adds the character (lower case) to the typed string, or restarts with it, and
     looks for a row whose text in some column starts with the whole typed string; true when a
     row was found (it becomes current, with notification). */
  static bool TypeAhead(Instance * self, unichar ch, bool restart);
  /* The first visible row at or after index * rowHeight for a vertical scroll position. */
  static void ScrollTo(Instance * self, int position);

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<ListBox> & c);
};

/* Texts longer than this are cut (on a UTF-8 boundary) when a list formats one. */
constexpr size_t listBoxTextLimit = 1024;

bool RegisterListBoxModule(Module * module);

/* Window::FillWindowListBox: a row of `listBox` for each child of `window`, first to last, that is a
   visible client window in its parent's cycle (not non-client); the row's tag is the child, its
   text the child's caption text. Lives with the list: the window core stands below the controls. */
void Window_FillWindowListBox(Instance * window, Instance * listBox);

}  // namespace zovra::gui::controls
