/* What the list box's own files share: short names for the records, the walk over visible rows,
 * the cells and the upkeep after a change of the rows. Nothing outside gui/controls/listBox*.cpp
 * includes it.
 */
#pragma once

#include "gui/controls/listBox.h"

namespace zovra::gui::controls::listbox {

using zovra::sys::OldList;

inline ListBox::Data * L(Instance * list) { return ListBox::Of(list); }
inline DataRow::Data * R(Instance * row) { return DataRow::Of(row); }
inline DataField::Data * F(Instance * field) { return DataField::Of(field); }
inline ListBoxCell * NextCell(ListBoxCell * cell) { return cell->next; }

/* Where the links of a row or a column sit inside its instance: the lists link through them. */
inline uint32 RowLinksOffset() { return (uint32)DataRow::_class->offset; }
inline uint32 FieldLinksOffset() { return (uint32)DataField::_class->offset; }

/* Normal and noHead types keep a pointer in the cell; every other type keeps its value inline. */
bool HoldsPointer(Class * type);
/* The value as the type's methods take it: the pointer, or the inline value's address; null for
   an unset cell. */
const void * CellValue(Class * type, ListBoxCell * cell);
/* A new zeroed, unset cell for a column of `type`. */
ListBoxCell * NewCell(Class * type);
/* Frees what the cell's value owns (as a deleted row does) and the cell itself. */
void FreeCell(Instance * field, ListBoxCell * cell);

/* The column whose `index` is `index`, or null. */
Instance * FieldAt(Instance * list, int index);
/* The cell of `row` for `field` after the defaults (the current row, then currentField, then the
   column of index 0); null when there is none. */
ListBoxCell * FindCell(Instance * list, Instance ** row, Instance ** field);

bool IsVisible(Instance * row);
/* True when `row` is `ancestor` or lies under it. */
bool IsWithin(Instance * row, Instance * ancestor);
/* The last visible row, or null. */
Instance * LastVisible(Instance * list);
/* Numbers the visible rows from 0 and counts them. */
void Renumber(Instance * list);
/* The scroll area after a change of the rows, then the view's end with autoScroll. */
void UpdateScrollArea(Instance * list);
void AutoScrollToEnd(Instance * list);
/* The current row into view (the scroll position, then the first row shown). */
void ScrollCurrentIntoView(Instance * list);
void Redraw(Instance * list);
/* The header height: rowHeight with a header, else 0. */
int HeaderHeight(Instance * list);
/* Column positions, the width of all columns and the header buttons' places. */
void LayOut(Instance * list);
/* Closes in-place editing (nothing while no editor is shown): with `save` the editor is written
   back into the cell; an alwaysEdit list reopens it on currentField unless `noReopen`, quietly
   (without the editing notices) with `quietReopen`. */
void EndEditing(Instance * list, bool save, bool noReopen, bool quietReopen);
/* Opens the editor over the current row's cell of `field` (closing one open elsewhere, saving);
   `quiet` sends no editing notices and keeps the editor as made. Null `field` only closes. */
void StartEditing(Instance * list, Instance * field, bool quiet);
/* The list holds `row` (already linked) as one of its rows. */
void AdoptRow(Instance * list, Instance * row);
/* Collapses or expands `row` with the upkeep and the notification. */
void SetCollapsed(Instance * row, bool value);
/* Moves `row` under `parent` (null: top level); nothing for itself or one of its descendants. */
void SetParent(Instance * row, Instance * parent);

/* The header button of a column (the list has a header). */
void MakeHeaderButton(Instance * list, Instance * field);
/* Takes the column out of its list: its button goes, the columns after it renumber, the layout
   follows (the list's reference stays with the caller). */
void TakeOutField(Instance * list, Instance * field);

}  // namespace zovra::gui::controls::listbox

namespace zovra::gui::controls::listbox {
/* Painting (listBoxDrawing.cpp). */
void ListBox_OnRedraw(Instance * self, Instance * surface);
void ListBox_OnDrawOverChildren(Instance * self, Instance * surface);
void ListBox_OnApplyGraphics(Instance * self);
}  // namespace zovra::gui::controls::listbox

namespace zovra::gui::controls::listbox {
/* The mouse and the header buttons (listBoxMouse.cpp). */
bool ListBox_OnLeftButtonDown(Instance * self, int x, int y, uint32 mods);
bool ListBox_OnRightButtonDown(Instance * self, int x, int y, uint32 mods);
bool ListBox_OnLeftButtonUp(Instance * self, int x, int y, uint32 mods);
bool ListBox_OnRightButtonUp(Instance * self, int x, int y, uint32 mods);
bool ListBox_OnLeftDoubleClick(Instance * self, int x, int y, uint32 mods);
bool ListBox_OnMouseMove(Instance * self, int x, int y, uint32 mods);
bool ListBox_OnMouseOver(Instance * self, int x, int y, uint32 mods);
bool ListBox_ScrollTimerExpired(Instance * self);
/* The list's handlers on a header button or the filler. */
void InstallHeaderHandlers(Instance * button);
}  // namespace zovra::gui::controls::listbox

namespace zovra::gui::controls::listbox {
/* In-place editing (listBoxEditing.cpp). */
bool EditorShown(Instance * list);
bool EditorActive(Instance * list);
/* The first editable column in display order, or null. */
Instance * FirstEditableField(Instance * list);
/* The shown editor follows its cell after the columns moved or changed width. */
void PlaceEditor(Instance * list);
/* Keys (listBoxKeys.cpp). */
bool ListBox_OnKeyDown(Instance * self, uint32 key, uint32 ch);
bool ListBox_OnKeyHit(Instance * self, uint32 key, uint32 ch);
bool ListBox_OnActivate(Instance * self, bool active, Instance * previous, bool * goOn, bool direct);
}  // namespace zovra::gui::controls::listbox
