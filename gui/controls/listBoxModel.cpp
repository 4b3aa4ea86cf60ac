/* The list box's data: cells, adding and deleting rows, the tree of sub-rows, collapsing,
 * re-parenting and moving, the visible rows' numbers, the current row and the selection as the
 * rows change.
 */
#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "gui/controls/listBoxInternal.h"
#include "gui/core/control.h"
#include "object/text/textConversion.h"
#include "object/types/dataTypes.h"
#include "system/unicode.h"

namespace zovra::gui::controls {

using namespace listbox;
using zovra::com::CallOnCompare;
using zovra::com::CallOnCopy;
using zovra::com::CallOnFree;
using zovra::com::CallOnGetString;
using zovra::sys::MAX_F_STRING;

namespace listbox {

// Normal and noHead class types are held by pointer. A null type counts as inline.
bool HoldsPointer(Class * type) { return type && (type->type == normalClass || type->type == noHeadClass); }

// An unset cell yields null, so the type's compare and string methods never see its stale bytes.
const void * CellValue(Class * type, ListBoxCell * cell) {
  if (!cell || !cell->isSet) return nullptr;
  return HoldsPointer(type) ? cell->data : static_cast<const void *>(&cell->data);
}

/* A cell holds the header and the type's size, never less than a pointer (the member it
   overlays). */
ListBoxCell * NewCell(Class * type) {
  // The size is typeSize when positive and a pointer otherwise; pointer-held types take exactly a
  // pointer, and nothing takes less. A 16-byte type gives header + 16; a 1-byte type gives header
  // + sizeof(void *). eSystem_New0 zeroes the cell, so it starts unset.
  size_t valueSize = type && type->typeSize > 0 ? (size_t)type->typeSize : sizeof(void *);
  if (HoldsPointer(type)) valueSize = sizeof(void *);
  valueSize = std::max(valueSize, sizeof(void *));
  return static_cast<ListBoxCell *>(eSystem_New0(listBoxCellHeaderSize + valueSize));
}

// Pointer values are freed through the type only when the column has freeData, and the pointer is
// cleared in either case. Inline values always get OnFree on their storage. A column with no type
// frees nothing.
void FreeValue(Instance * field, ListBoxCell * cell) {
  Class * type = field ? F(field)->dataType : nullptr;
  if (!type) return;
  if (HoldsPointer(type)) {
    if (cell->data && F(field)->freeData) CallOnFree(type, cell->data);
    cell->data = nullptr;
  } else {
    CallOnFree(type, &cell->data);
  }
}

void FreeCell(Instance * field, ListBoxCell * cell) {
  if (!cell) return;
  FreeValue(field, cell);
  eSystem_Delete(cell);
}

// Linear search by index. After DataField::Move, index and display order differ, so the first
// column shown need not be index 0.
Instance * FieldAt(Instance * list, int index) {
  if (!list) return nullptr;
  for (Instance * f = static_cast<Instance *>(L(list)->fields.first); f; f = F(f)->next)
    if (F(f)->index == index) return f;
  return nullptr;
}

// Cell number i of a row belongs to the column of index i: AddField appends a cell with the next
// index, and removal takes out the cell at the index before later indexes shift down. A none row
// has no cells, so it gives null.
ListBoxCell * FindCell(Instance * list, Instance ** row, Instance ** field) {
  if (!list) return nullptr;
  if (!*row) *row = L(list)->currentRow;
  if (!*row) return nullptr;
  if (!*field) *field = L(list)->currentField ? L(list)->currentField : FieldAt(list, 0);
  // A row or column of another list gives null.
  if (!*field || F(*field)->listBox != list || R(*row)->listBox != list) return nullptr;
  int i = 0;
  for (auto * cell = static_cast<ListBoxCell *>(R(*row)->cells.first); cell; cell = cell->next, i++)
    if (i == F(*field)->index) return cell;
  return nullptr;
}

// A row is visible when no ancestor is collapsed. The row's own collapsed flag hides only its
// sub-rows.
bool IsVisible(Instance * row) {
  for (Instance * p = R(row)->parent; p; p = R(p)->parent)
    if (R(p)->collapsed) return false;
  return true;
}

bool IsWithin(Instance * row, Instance * ancestor) {
  for (Instance * p = row; p; p = R(p)->parent)
    if (p == ancestor) return true;
  return false;
}

// Descends from the last top-level row into the last sub-row of each expanded row.
Instance * LastVisible(Instance * list) {
  auto * r = static_cast<Instance *>(L(list)->rows.last);
  while (r && !R(r)->collapsed && R(r)->subRows.last) r = static_cast<Instance *>(R(r)->subRows.last);
  return r;
}

// Visible rows get 0 to n-1 in display order. Rows under collapsed parents keep stale indexes, so
// only visible rows' indexes may be trusted.
void Renumber(Instance * list) {
  int i = 0;
  for (auto * r = static_cast<Instance *>(L(list)->rows.first); r; r = DataRow::GetNextRow(r)) R(r)->index = i++;
  L(list)->rowCount = i;
}

int HeaderHeight(Instance * list) { return ListBox::Bit(list, ListBoxBits::header) ? L(list)->rowHeight : 0; }

void UpdateScrollArea(Instance * list) {
  auto * d = L(list);
  const int rowHeight = std::max(d->rowHeight, 1);
  // Computed in 64 bits and capped at INT32_MAX / 2. When client height + 1 is a whole number of
  // rows, one row comes off. Example: 10 rows of 20 plus a 20 header gives 220; client height 199
  // gives 200, a multiple of 20, so the area becomes 200.
  int height = (int)std::min<int64>((int64)d->rowCount * rowHeight + HeaderHeight(list), INT32_MAX / 2);
  if ((Window::Of(list)->clientSize.h + 1) % rowHeight == 0) height -= rowHeight;
  Window::scrollArea.Set(list, Size{d->fieldsWidth, std::max(height, 0)});
}

void AutoScrollToEnd(Instance * list) {
  if (!ListBox::Bit(list, ListBoxBits::autoScroll)) return;
  // Asks for a scroll far past the end. ScrollTo then works from the scroll position read back
  // after the set.
  Window::scroll.Set(list, Point{0, 0x7FFFFFFF - L(list)->rowHeight});
  ListBox::ScrollTo(list, Window::Of(list)->scroll.y);
}

void ScrollCurrentIntoView(Instance * list) {
  auto * d = L(list);
  const Point scroll = Window::Of(list)->scroll;
  int y = scroll.y;
  // The same page as Navigate's, but not rounded down to whole rows.
  const int pageH = Window::Of(list)->clientSize.h + 1 - HeaderHeight(list);
  if (!d->currentRow) {
    y = 0;
  } else if (R(d->currentRow)->index >= 0) {
    const int64 top = (int64)R(d->currentRow)->index * d->rowHeight;
    if (top > (int64)scroll.y + pageH - d->rowHeight)
      y = (int)std::min<int64>(top + d->rowHeight - pageH, INT32_MAX);
    else if (top < scroll.y)
      y = (int)top;
  }
  if (y != scroll.y) Window::scroll.Set(list, Point{scroll.x, y});
  ListBox::ScrollTo(list, Window::Of(list)->scroll.y);
}

void Redraw(Instance * list) {
  // A list that is not live is not updated.
  if (Live(list)) Window_Update(list, nullptr);
}

// The list takes a reference on the row, dropped again by DeleteRow or Clear. The row gets one
// cell per column in index order, matching FindCell's rule that cell i belongs to column index i.
void AdoptRow(Instance * list, Instance * row) {
  eInstance_IncRef(row);
  R(row)->listBox = list;
  for (int i = 0; i < L(list)->numFields; i++) {
    Instance * field = FieldAt(list, i);
    if (ListBoxCell * cell = NewCell(field ? F(field)->dataType : nullptr)) R(row)->cells.Add(cell);
  }
}

}  // namespace listbox

namespace {

// Tentatively selected rows count and tentatively unselected ones do not, so a pending Ctrl+Shift
// range already shows in GetMultiSelection.
bool CountsSelected(Instance * row) {
  const SelectedFlag f = R(row)->selectedFlag;
  return f == SelectedFlag::selected || f == SelectedFlag::tempSelected;
}

// Only visible rows change; rows hidden under collapsed parents keep their flags.
void UnselectVisible(Instance * list) {
  for (auto * r = static_cast<Instance *>(L(list)->rows.first); r; r = DataRow::GetNextRow(r))
    R(r)->selectedFlag = SelectedFlag::unselected;
}

OldList & SiblingsOf(Instance * row) {
  // The list a row is linked in: its parent's subRows, or the list's top-level rows.
  return R(row)->parent ? R(R(row)->parent)->subRows : L(R(row)->listBox)->rows;
}

/* After rows were hidden by a move: the current row, the anchor and the first row shown go to
   the collapsed row that hides them (the outermost, which is seen). */
Instance * VisibleAncestor(Instance * row) {
  // The walk runs to the root, so the outermost collapsed ancestor wins. With A and B both
  // collapsed and C under B under A, C goes to A.
  Instance * seen = row;
  for (Instance * p = R(row)->parent; p; p = R(p)->parent)
    if (R(p)->collapsed) seen = p;
  return seen;
}

/* The text of a row in a column for the searches: null or empty for none. */
const char * RowText(Instance * row, Instance * field, char * buffer) {
  // A none row has no cells, so it has no text.
  if (R(row)->noneRow) return nullptr;
  Instance * r = row;
  Instance * f = field;
  ListBoxCell * cell = FindCell(R(row)->listBox, &r, &f);
  if (!cell) return nullptr;
  // Clears MAX_F_STRING bytes, so the caller's buffer must be at least that long.
  memset(buffer, 0, MAX_F_STRING);
  Class * type = F(field)->dataType;
  bool needClass = false;
  // Returns what OnGetString returns, which need not be `buffer`.
  return CallOnGetString(type, CellValue(type, cell), buffer, nullptr, &needClass);
}

bool StartsWith(const char * text, const char * prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

// Folds ASCII letters only; every other byte stays as it is. CompareNoCase and FindSubStringi
// therefore ignore case only for ASCII.
unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? (unsigned char)(c + 32) : c; }

/* The next character of `text`, folded, and the text moved past it; a byte that starts no valid
   sequence stands for itself, outside the code points, so it meets only the same byte. */
unichar NextFolded(const char ** text) {
  int bytes = 0;
  unichar ch = zovra::sys::UTF8GetChar(*text, &bytes);
  // An undecodable byte becomes 0x110000 plus the byte, past the last code point, so it can equal
  // only the same byte.
  if (bytes <= 0) {
    ch = 0x110000u + (unsigned char)**text;
    bytes = 1;
  }
  *text += bytes;
  return zovra::sys::FoldCase(ch);
}

bool StartsWithNoCase(const char * text, const char * prefix) {
  // Both sides advance one character per step. The prefix running out first means a match; the
  // text running out first means none.
  while (*prefix)
    if (!*text || NextFolded(&text) != NextFolded(&prefix)) return false;
  return true;
}

int CompareNoCase(const char * a, const char * b) {
  // Compares byte by byte with ASCII folding. It returns the difference at the first mismatch, or
  // 0 when both end together.
  for (;; a++, b++) {
    const int ca = Lower((unsigned char)*a), cb = Lower((unsigned char)*b);
    if (ca != cb || !ca) return ca - cb;
  }
}

/* Tries the columns in display order over the visible rows; a column in which some row gave a
   text ends the search. `match` answers whether a row's text is the one wanted. */
template <typename Match>
Instance * SearchColumns(Instance * list, Instance * start, Instance * stop, bool wrap, Match match) {
  char buffer[MAX_F_STRING];
  for (auto * field = static_cast<Instance *>(L(list)->fields.first); field; field = F(field)->next) {
    if (!F(field)->dataType) continue;
    bool hadText = false;
    Instance * row = start;
    bool wrapped = false;
    while (true) {
      if (!row) {
        if (!wrap || wrapped) break;
        wrapped = true;
        row = static_cast<Instance *>(L(list)->rows.first);
        if (!row) break;
      }
      if (wrap && row == stop) break;
      if (const char * text = RowText(row, field, buffer); text && *text) {
        hadText = true;
        if (match(row, text)) return row;
      }
      row = DataRow::GetNextRow(row);
    }
    if (hadText) break;
  }
  return nullptr;
}

// `data` carries the list and the sort column, in that order.
int SortCompare(void * a, void * b, void * data) {
  auto ** context = static_cast<Instance **>(data);
  return ListBox::CompareRows(context[0], context[1], static_cast<Instance *>(a), static_cast<Instance *>(b));
}

// Each level is sorted on its own, sub-rows first, so rows never change parents.
void SortLevel(Instance * list, Instance * field, OldList & rows) {
  for (auto * r = static_cast<Instance *>(rows.first); r; r = R(r)->next) SortLevel(list, field, R(r)->subRows);
  Instance * context[2] = {list, field};
  rows.Sort(SortCompare, context);
}

// Tags are compared only on rows that are not none rows. A deep search is depth-first and includes
// rows under collapsed parents.
Instance * FindByTag(OldList & rows, int64 tag, bool deep) {
  for (auto * r = static_cast<Instance *>(rows.first); r; r = R(r)->next) {
    if (!R(r)->noneRow && R(r)->tag == tag) return r;
    if (deep)
      if (Instance * found = FindByTag(R(r)->subRows, tag, true)) return found;
  }
  return nullptr;
}

// Appends a cell for the new column to every row at every depth; none rows hold no cells and get
// none.
void AddCellsForField(OldList & rows, Instance * field) {
  for (auto * r = static_cast<Instance *>(rows.first); r; r = R(r)->next) {
    if (!R(r)->noneRow)
      if (ListBoxCell * cell = NewCell(F(field)->dataType)) R(r)->cells.Add(cell);
    AddCellsForField(R(r)->subRows, field);
  }
}

// Removes the cell at the column's current index, so it must run before TakeOutField shifts the
// later indexes down.
void RemoveCellsForField(OldList & rows, Instance * field) {
  for (auto * r = static_cast<Instance *>(rows.first); r; r = R(r)->next) {
    int i = 0;
    for (auto * cell = static_cast<ListBoxCell *>(R(r)->cells.first); cell; cell = cell->next, i++)
      if (i == F(field)->index) {
        R(r)->cells.Remove(cell);
        FreeCell(field, cell);
        break;
      }
    RemoveCellsForField(R(r)->subRows, field);
  }
}

/* The text of a printf format, cut on a character within the list's limit. */
__attribute__((format(printf, 2, 0))) void Format(char (&buffer)[listBoxTextLimit + 8], const char * format,
                                                  va_list args) {
  // A null format gives an empty string. vsnprintf stops at the buffer's end, and the text is then
  // cut within listBoxTextLimit.
  buffer[0] = '\0';
  if (format) vsnprintf(buffer, sizeof buffer, format, args);
  buffer[CutOnCharacter(buffer, strlen(buffer), listBoxTextLimit)] = '\0';
}

/* Inserts a new row into `siblings` after `after` (null: first) with the list's cells. */
Instance * NewRowIn(Instance * list, Instance * parent, OldList & siblings, Instance * after, bool append) {
  // The parent is set before linking. Append adds at the end; otherwise the row is inserted after
  // `after`, and null puts it first.
  Instance * row = DataRow::New();
  if (!row) return nullptr;
  R(row)->parent = parent;
  if (append)
    siblings.Add(row);
  else
    siblings.Insert(after, row);
  AdoptRow(list, row);
  return row;
}

void AfterRowAdded(Instance * list, Instance * row, bool atTop) {
  auto * d = L(list);
  // A row added under a collapsed parent changes neither firstRowShown nor the scroll area, but
  // the document is still marked modified.
  if (IsVisible(row)) {
    // A row added at the very top becomes the first row shown.
    if (!d->firstRowShown || atTop) d->firstRowShown = row;
    UpdateScrollArea(list);
    AutoScrollToEnd(list);
  }
  Window::modifiedDocument.Set(list, true);
}

}  // namespace

/* ---- Cells ---- */

void * DataRow::SetData(Instance * self, Instance * field, const void * newData) {
  // FindCell fills a null `field` with currentField, or else column 0, so the code below uses the
  // column actually chosen.
  if (!self) return nullptr;
  Instance * list = R(self)->listBox;
  Instance * row = self;
  ListBoxCell * cell = FindCell(list, &row, &field);
  if (!cell) return nullptr;
  Class * type = F(field)->dataType;
  if (type) {
    // The old pointer is freed only under freeData. With freeData and a type derived from "char
    // *", the text is copied so the cell owns it; otherwise the caller's pointer is stored as
    // given.
    if (HoldsPointer(type)) {
      if (cell->data && F(field)->freeData) CallOnFree(type, cell->data);
      cell->data = nullptr;
      Class * text = eSystem_FindClass(DataField::_class->module, "char *");
      if (F(field)->freeData && text && eClass_IsDerived(type, text))
        CallOnCopy(type, &cell->data, newData);
      else
        cell->data = const_cast<void *>(newData);
    } else {
      // The inline value is freed, its storage zeroed to the type's size (at least a pointer), and
      // the new value copied in. A null newData leaves a zero value that still counts as set.
      CallOnFree(type, &cell->data);
      memset(&cell->data, 0, std::max<size_t>((size_t)std::max(type->typeSize, 0), sizeof(void *)));
      if (newData) CallOnCopy(type, &cell->data, newData);
    }
  }
  cell->isSet = true;
  Window::modifiedDocument.Set(list, true);
  Redraw(list);
  // Returns the address of the cell's storage. For pointer types that is the address of the
  // pointer, whereas GetData returns the pointer itself.
  return &cell->data;
}

void * DataRow::GetData(Instance * self, Instance * field) {
  if (!self) return nullptr;
  Instance * row = self;
  ListBoxCell * cell = FindCell(R(self)->listBox, &row, &field);
  // An unset cell gives null.
  if (!cell || !cell->isSet) return nullptr;
  return const_cast<void *>(CellValue(F(field)->dataType, cell));
}

void DataRow::UnsetData(Instance * self, Instance * field) {
  if (!self) return;
  Instance * row = self;
  ListBoxCell * cell = FindCell(R(self)->listBox, &row, &field);
  if (!cell) return;
  // The value is freed but the cell stays, marked unset; the document is not marked modified.
  FreeValue(field, cell);
  cell->isSet = false;
  Redraw(R(self)->listBox);
}

void * ListBox::SetData(Instance * self, Instance * field, const void * data) {
  // Both act on the current row only, and give null without one.
  if (!self || !L(self)->currentRow) return nullptr;
  return DataRow::SetData(L(self)->currentRow, field, data);
}

void * ListBox::GetData(Instance * self, Instance * field) {
  if (!self || !L(self)->currentRow) return nullptr;
  return DataRow::GetData(L(self)->currentRow, field);
}

/* ---- Adding rows ---- */

Instance * ListBox::AddRow(Instance * self) {
  // A list with no columns takes no rows.
  if (!self || !L(self)->fields.first) return nullptr;
  auto * d = L(self);
  Instance * last = LastVisible(self);
  Instance * row = NewRowIn(self, nullptr, d->rows, nullptr, true);
  if (!row) return nullptr;
  // An appended top-level row follows every visible row, so its index is one past the last visible
  // row's, with no renumbering. With 3 visible rows it gets 3.
  R(row)->index = last ? R(last)->index + 1 : 0;
  d->rowCount++;
  AfterRowAdded(self, row, false);
  return row;
}

Instance * ListBox::AddRowAfter(Instance * self, Instance * after) {
  if (!self || !L(self)->fields.first) return nullptr;
  // `after` must be a top-level row of this list; null inserts at the top.
  if (after && (R(after)->listBox != self || R(after)->parent)) return nullptr;
  Instance * row = NewRowIn(self, nullptr, L(self)->rows, after, false);
  if (!row) return nullptr;
  Renumber(self);
  AfterRowAdded(self, row, after == nullptr);
  return row;
}

// The none row has no cells and no column is needed. It goes in first and becomes the first row
// shown; CompareRows keeps it ahead of all others.
Instance * ListBox::AddRowNone(Instance * self) {
  if (!self) return nullptr;
  Instance * row = DataRow::New();
  if (!row) return nullptr;
  eInstance_IncRef(row);
  R(row)->listBox = self;
  R(row)->noneRow = true;
  L(self)->rows.Insert(nullptr, row);
  Renumber(self);
  AfterRowAdded(self, row, true);
  return row;
}

Instance * ListBox::AddString(Instance * self, const char * string) {
  Instance * row = AddRow(self);
  // The string goes into the first column in display order.
  if (row) DataRow::SetData(row, static_cast<Instance *>(L(self)->fields.first), string);
  return row;
}

Instance * ListBox::AddStringf(Instance * self, const char * format, ...) {
  // Sized to match Format's parameter.
  char buffer[listBoxTextLimit + 8];
  va_list args;
  va_start(args, format);
  Format(buffer, format, args);
  va_end(args);
  return AddString(self, buffer);
}

Instance * DataRow::AddRowAfter(Instance * self, Instance * after) {
  if (!self || !R(self)->listBox) return nullptr;
  Instance * list = R(self)->listBox;
  // A none row takes no sub-rows.
  if (!L(list)->fields.first || R(self)->noneRow) return nullptr;
  // `after` must be a sub-row of this row; null inserts it as the first sub-row.
  if (after && R(after)->parent != self) return nullptr;
  Instance * row = NewRowIn(list, self, R(self)->subRows, after, false);
  if (!row) return nullptr;
  // A row under a collapsed parent changes no visible index, so no renumbering is needed.
  if (IsVisible(row)) Renumber(list);
  AfterRowAdded(list, row, false);
  return row;
}

Instance * DataRow::AddRow(Instance * self) {
  if (!self) return nullptr;
  // Passing the last sub-row appends. With no sub-rows, null inserts first, which is the same
  // place.
  return AddRowAfter(self, static_cast<Instance *>(R(self)->subRows.last));
}

Instance * DataRow::AddString(Instance * self, const char * string) {
  Instance * row = AddRow(self);
  if (row) SetData(row, static_cast<Instance *>(L(R(self)->listBox)->fields.first), string);
  return row;
}

Instance * DataRow::AddStringf(Instance * self, const char * format, ...) {
  char buffer[listBoxTextLimit + 8];
  va_list args;
  va_start(args, format);
  Format(buffer, format, args);
  va_end(args);
  Instance * row = AddRow(self);
  // A null column makes SetData use currentField, or else column 0.
  if (row) SetData(row, nullptr, buffer);
  return row;
}

/* ---- Deleting rows ---- */

void ListBox::DeleteRow(Instance * self, Instance * row) {
  if (!self) return;
  auto * d = L(self);
  if (!row) row = d->currentRow;
  if (!row || R(row)->listBox != self) return;
  HeldInstance held(row);
  while (R(row)->subRows.first) DeleteRow(self, static_cast<Instance *>(R(row)->subRows.first));
  // Measured after the sub-rows are gone and before the row is unlinked.
  const bool visible = IsVisible(row);
  // The editor is closed without saving.
  EndEditing(self, false, false, true);
  if (visible) {
    Instance * after = DataRow::GetNextRow(row);
    Instance * before = DataRow::GetPrevRow(row);
    // The anchor and current row move to the next row in display order, or else the previous one;
    // firstRowShown prefers the previous row. SetCurrentRow also notifies the master.
    if (d->selectionAnchor == row) d->selectionAnchor = after ? after : before;
    if (d->currentRow == row) SetCurrentRow(self, after ? after : before, true);
    if (d->firstRowShown == row) d->firstRowShown = before ? before : after;
  }
  /* A notification may have deleted the row already. */
  if (R(row)->listBox == self && (R(row)->prev || R(row)->next || SiblingsOf(row).first == row)) {
    // The list's pointers to the row are cleared and the list's reference is dropped.
    SiblingsOf(row).Remove(row);
    R(row)->prev = R(row)->next = nullptr;
    if (d->currentRow == row) d->currentRow = nullptr;
    if (d->selectionAnchor == row) d->selectionAnchor = nullptr;
    if (d->firstRowShown == row) d->firstRowShown = nullptr;
    if (d->reclickRow == row) d->reclickRow = nullptr;
    if (d->dragRow == row) d->dragRow = nullptr;
    eInstance_DecRef(row);
  }
  // Only a visible row's removal shifts the visible indexes.
  if (visible) Renumber(self);
  UpdateScrollArea(self);
  Window::modifiedDocument.Set(self, true);
  Redraw(self);
}

void ListBox::Clear(Instance * self) {
  if (!self) return;
  auto * d = L(self);
  // The editor is closed without reopening and then destroyed.
  EndEditing(self, false, true, false);
  if (d->editData && Created(d->editData)) Window::Destroy(d->editData, 0);
  d->currentRow = d->firstRowShown = d->selectionAnchor = nullptr;
  d->reclickRow = d->dragRow = nullptr;
  // Empties the top-level list, dropping the list's reference on each row.
  while (auto * row = static_cast<Instance *>(d->rows.first)) {
    d->rows.Remove(row);
    eInstance_DecRef(row);
  }
  // The master is told the selection is now no row.
  if (Bit(self, ListBoxBits::freeSelect))
    NotifyMaster(NotifyHighlight, self, (Instance *)nullptr, 0u);
  else
    NotifyMaster(NotifySelect, self, (Instance *)nullptr, 0u);
  d->rowCount = 0;
  UpdateScrollArea(self);
  Redraw(self);
}

/* ---- The tree ---- */

Instance * DataRow::GetNextRow(Instance * self) {
  if (!self) return nullptr;
  // Display order: the first sub-row of an expanded row, or else the next sibling of the row or of
  // its nearest ancestor that has one. With A expanded over A1 and A2, then B, the row after A2 is
  // B.
  if (R(self)->subRows.first && !R(self)->collapsed) return static_cast<Instance *>(R(self)->subRows.first);
  for (Instance * r = self; r; r = R(r)->parent)
    if (R(r)->next) return R(r)->next;
  return nullptr;
}

Instance * DataRow::GetPrevRow(Instance * self) {
  if (!self) return nullptr;
  // The previous sibling's deepest last visible descendant, or the parent for a first sub-row.
  Instance * r = R(self)->prev;
  if (!r) return R(self)->parent;
  while (!R(r)->collapsed && R(r)->subRows.last) r = static_cast<Instance *>(R(r)->subRows.last);
  return r;
}

int DataRow::VisibleIndex(Instance * self) {
  // Hidden rows give -1, since their index is stale.
  if (!self || !IsVisible(self)) return -1;
  return R(self)->index;
}

void listbox::SetCollapsed(Instance * row, bool value) {
  auto * r = R(row);
  // No change means no upkeep and no notice.
  if ((bool)r->collapsed == value) return;
  r->collapsed = value;
  Instance * list = r->listBox;
  // The flag is stored even on a hidden or detached row. Only a visible row changes what is shown,
  // so only it gets the upkeep.
  if (!list || !IsVisible(row)) return;
  HeldInstance held(row);
  auto * d = L(list);
  if (value) {
    // Only direct sub-rows are unselected; deeper rows keep their flags.
    for (auto * sub = static_cast<Instance *>(r->subRows.first); sub; sub = R(sub)->next)
      R(sub)->selectedFlag = SelectedFlag::unselected;
    // With collapsed already set, GetNextRow skips the whole subtree, so an anchor inside goes to
    // the row after it.
    Instance * after = DataRow::GetNextRow(row);
    if (d->selectionAnchor && d->selectionAnchor != row && IsWithin(d->selectionAnchor, row))
      d->selectionAnchor = after ? after : row;
    // A current row inside the collapsed subtree gives way to the collapsed row itself, with a
    // notice.
    if (d->currentRow && d->currentRow != row && IsWithin(d->currentRow, row)) ListBox::SetCurrentRow(list, row, true);
    if (d->firstRowShown && d->firstRowShown != row && IsWithin(d->firstRowShown, row)) {
      Instance * before = DataRow::GetPrevRow(row);
      // A first row shown inside the subtree becomes the row before the collapsed one, or the
      // collapsed row when it is the first.
      d->firstRowShown = before ? before : row;
    }
  }
  Renumber(list);
  // The editor is closed without saving and reopened quietly.
  EndEditing(list, false, false, true);
  UpdateScrollArea(list);
  Redraw(list);
  // The new state goes with the notice.
  NotifyMaster(ListBox::NotifyCollapse, list, row, value);
}

void listbox::SetParent(Instance * row, Instance * parent) {
  auto * r = R(row);
  Instance * list = r->listBox;
  // Nothing happens for a detached row, a none row, or an unchanged parent.
  if (!list || r->noneRow || parent == r->parent) return;
  /* A row under itself would make a cycle: the row stays where it is. */
  if (parent && (IsWithin(parent, row) || R(parent)->listBox != list || R(parent)->noneRow)) return;
  HeldInstance held(row);
  auto * d = L(list);
  // SiblingsOf is read again after the parent changes, so the row leaves the old list and is
  // appended to the new one.
  SiblingsOf(row).Remove(row);
  r->prev = r->next = nullptr;
  r->parent = parent;
  SiblingsOf(row).Add(row);
  EndEditing(list, false, false, true);
  // With expandOnAdd, the new parent opens so the moved row shows.
  if (parent && ListBox::Bit(list, ListBoxBits::expandOnAdd)) SetCollapsed(parent, false);
  Renumber(list);
  /* Rows hidden by the move give their place to the nearest row still seen. */
  for (Instance ** kept : {&d->currentRow, &d->selectionAnchor, &d->firstRowShown})
    if (*kept && !IsVisible(*kept)) *kept = VisibleAncestor(*kept);
  if (IsVisible(row)) {
    UpdateScrollArea(list);
    AutoScrollToEnd(list);
  } else {
    UpdateScrollArea(list);
  }
  // A created list is sorted again, by sortField or, with none, the first column ascending, which
  // then becomes sortField.
  if (Created(list)) ListBox::Sort(list, d->sortField, d->sortField ? F(d->sortField)->sortOrder : 1);
  ScrollCurrentIntoView(list);
  Redraw(list);
}

void DataRow::Move(Instance * self, Instance * after) {
  // Only top-level rows that are not none rows move.
  if (!self || !R(self)->listBox || R(self)->parent || R(self)->noneRow) return;
  Instance * list = R(self)->listBox;
  // Moving after itself, or after its current predecessor, changes nothing. A null `after` puts
  // the row first.
  if (after == self || R(self)->prev == after) return;
  if (after && (R(after)->listBox != list || R(after)->parent)) return;
  HeldInstance held(self);
  L(list)->rows.Remove(self);
  R(self)->prev = R(self)->next = nullptr;
  L(list)->rows.Insert(after, self);
  Renumber(list);
  // The editor is saved and reopened quietly, so it follows the moved row.
  EndEditing(list, true, false, true);
  ScrollCurrentIntoView(list);
  Window::modifiedDocument.Set(list, true);
  Redraw(list);
}

// FindRow searches one level; FindSubRow also searches every level below.
Instance * ListBox::FindRow(Instance * self, int64 tag) { return self ? FindByTag(L(self)->rows, tag, false) : nullptr; }
Instance * ListBox::FindSubRow(Instance * self, int64 tag) { return self ? FindByTag(L(self)->rows, tag, true) : nullptr; }
Instance * DataRow::FindRow(Instance * self, int64 tag) { return self ? FindByTag(R(self)->subRows, tag, false) : nullptr; }
Instance * DataRow::FindSubRow(Instance * self, int64 tag) { return self ? FindByTag(R(self)->subRows, tag, true) : nullptr; }
// Gives 0 with no current row.
int64 ListBox::GetTag(Instance * self) { return self && L(self)->currentRow ? R(L(self)->currentRow)->tag : 0; }

/* ---- Columns ---- */

Instance * ListBox::AddField(Instance * self, Instance * field) {
  if (!self) return nullptr;
  auto * d = L(self);
  auto * first = static_cast<Instance *>(d->fields.first);
  // A default column in first place is removed when a column is added.
  if (first && F(first)->defaultField) RemoveField(self, first);
  if (!field) field = DataField::New();
  // Refused when no column could be made, or when the column already belongs to a list.
  if (!field || F(field)->listBox) return nullptr;
  eInstance_IncRef(field);
  F(field)->listBox = self;
  d->fields.Add(field);
  // The list takes a reference. The index is the next number, which is also the position of the
  // cell AddCellsForField appends to each row.
  F(field)->index = d->numFields++;
  // New columns sort ascending.
  F(field)->sortOrder = 1;
  if (Bit(self, ListBoxBits::header)) MakeHeaderButton(self, field);
  AddCellsForField(d->rows, field);
  LayOut(self);
  return field;
}

void listbox::TakeOutField(Instance * self, Instance * field) {
  auto * d = L(self);
  // The header button is destroyed, detached and released.
  if (Instance * button = F(field)->headButton) {
    F(field)->headButton = nullptr;
    Window::Destroy(button, 0);
    Window::parent.Set(button, nullptr);
    eInstance_DecRef(button);
  }
  d->fields.Remove(field);
  // Later indexes shift down by one, matching the cell that RemoveCellsForField took out.
  for (auto * f = static_cast<Instance *>(d->fields.first); f; f = F(f)->next)
    if (F(f)->index > F(field)->index) F(f)->index--;
  // Cleared through the property rather than the field.
  if (d->currentField == field) ListBox::currentField.Set(self, nullptr);
  d->numFields--;
  F(field)->prev = F(field)->next = nullptr;
  LayOut(self);
  // The column's list is cleared only after the layout has run.
  F(field)->listBox = nullptr;
}

void ListBox::RemoveField(Instance * self, Instance * field) {
  if (!self || !field || F(field)->listBox != self) return;
  auto * d = L(self);
  // Cleared so SetParent and SortSubRows never sort by a removed column.
  if (d->sortField == field) d->sortField = nullptr;
  /* The editor of this column's cell would write into a freed cell. */
  if (d->currentField == field) EndEditing(self, false, true, false);
  // Cells are removed while the column still has its old index.
  RemoveCellsForField(d->rows, field);
  TakeOutField(self, field);
  eInstance_DecRef(field);
  // The header filler hides once the last column is gone.
  if (!d->fields.first && d->headerFiller) Window::visible.Set(d->headerFiller, false);
}

void ListBox::ClearFields(Instance * self) {
  if (!self) return;
  auto * d = L(self);
  // Clearing the rows first leaves no cells to remove before the columns go.
  Clear(self);
  while (auto * field = static_cast<Instance *>(d->fields.first)) {
    TakeOutField(self, field);
    eInstance_DecRef(field);
  }
  if (d->headerFiller) Window::visible.Set(d->headerFiller, false);
  d->sortField = nullptr;
}

void DataField::Move(Instance * self, Instance * after) {
  // Only display order changes; the index and the cells' positions stay the same.
  if (!self || !F(self)->listBox || after == self || F(self)->prev == after) return;
  Instance * list = F(self)->listBox;
  if (after && F(after)->listBox != list) return;
  L(list)->fields.Remove(self);
  F(self)->prev = F(self)->next = nullptr;
  L(list)->fields.Insert(after, self);
  LayOut(list);
  Redraw(list);
}

/* ---- Sorting ---- */

int ListBox::CompareRows(Instance *, Instance * field, Instance * row1, Instance * row2) {
  const bool none1 = R(row1)->noneRow, none2 = R(row2)->noneRow;
  // A none row compares first in both sort orders, since this result ignores sortOrder.
  if (none1 || none2) return none1 == none2 ? 0 : none1 ? -1 : 1;
  Class * type = F(field)->dataType;
  if (!type) return 0;
  Instance *r1 = row1, *r2 = row2, *f1 = field, *f2 = field;
  Instance * list = R(row1)->listBox;
  const void * a = CellValue(type, FindCell(list, &r1, &f1));
  const void * b = CellValue(type, FindCell(list, &r2, &f2));
  // The result is reduced to -1, 0 or 1 and multiplied by sortOrder: a compare of 7 with sortOrder
  // -1 gives -1.
  const int order = CallOnCompare(type, a, b);
  return order == 0 ? 0 : (order < 0 ? -1 : 1) * F(field)->sortOrder;
}

void ListBox::Sort(Instance * self, Instance * field, int order) {
  if (!self) return;
  auto * d = L(self);
  // A null column means the first column in display order.
  if (!field) field = static_cast<Instance *>(d->fields.first);
  if (!field || F(field)->listBox != self) return;
  d->sortField = field;
  // Only the sign of `order` is kept.
  F(field)->sortOrder = order < 0 ? -1 : 1;
  SortLevel(self, field, d->rows);
  Renumber(self);
  /* The edited row has moved: the editor follows it. */
  PlaceEditor(self);
  ScrollCurrentIntoView(self);
}

void DataRow::SortSubRows(Instance * self, bool scrollToCurrent) {
  if (!self || !R(self)->listBox) return;
  Instance * list = R(self)->listBox;
  // Sub-rows follow the list's last sort column and its order. With no sort yet, nothing happens.
  Instance * field = L(list)->sortField;
  if (!field) return;
  SortLevel(list, field, R(self)->subRows);
  Renumber(list);
  PlaceEditor(list);
  if (scrollToCurrent) ScrollCurrentIntoView(list);
}

/* ---- Searching by text ---- */

Instance * ListBox::FindString(Instance * self, const char * string) {
  if (!self || !string || !*string) return nullptr;
  // Exact text in the first column where some row has text.
  return SearchColumns(self, static_cast<Instance *>(L(self)->rows.first), nullptr, false,
                       [&](Instance *, const char * text) { return strcmp(text, string) == 0; });
}

Instance * ListBox::FindSubString(Instance * self, const char * string) {
  if (!self || !string || !*string) return nullptr;
  // Prefix match, case-sensitive, under the same column rule.
  return SearchColumns(self, static_cast<Instance *>(L(self)->rows.first), nullptr, false,
                       [&](Instance *, const char * text) { return StartsWith(text, string); });
}

/* From the row after `after`, round to it again; a row that is not a visible row of this list
   would never come round (one under a collapsed row, one of another list): the search then runs
   once from the first row. */
Instance * ListBox::FindSubStringAfter(Instance * self, Instance * after, const char * string) {
  if (!self || !string || !*string) return nullptr;
  // A row that is not linked is treated the same as one not in the list.
  if (!after || R(after)->listBox != self || !IsVisible(after) || (!R(after)->prev && !R(after)->next &&
                                                                   SiblingsOf(after).first != after))
    return FindSubString(self, string);
  // Starts at the row after `after`, wrapping to the first row after the last.
  Instance * start = DataRow::GetNextRow(after);
  if (!start) start = static_cast<Instance *>(L(self)->rows.first);
  // With `after` the only visible row, there is nothing else to search.
  if (start == after) return nullptr;
  return SearchColumns(self, start, after, true,
                       [&](Instance *, const char * text) { return StartsWith(text, string); });
}

Instance * ListBox::FindSubStringi(Instance * self, const char * string) {
  if (!self || !string || !*string) return nullptr;
  const size_t wanted = strlen(string);
  Instance * held = nullptr;
  size_t heldLength = 0;
  std::string heldText;
  SearchColumns(self, static_cast<Instance *>(L(self)->rows.first), nullptr, false,
                [&](Instance * row, const char * text) {
                  // Compares only min(wanted, text length) bytes, ASCII-folded, so a text shorter
                  // than the string matches when it is a prefix of it.
                  const size_t c = std::min(wanted, strlen(text));
                  for (size_t i = 0; i < c; i++)
                    if (Lower((unsigned char)text[i]) != Lower((unsigned char)string[i])) return false;
                  // The held row is replaced on a longer common part, or on text sorting before
                  // the held text. For "ab" over "abc", "a", "abd": "abc" is held, then "a" sorts
                  // before it, then "abd" is longer than "a", so the result is "abd".
                  if (!held || c > heldLength || CompareNoCase(text, heldText.c_str()) < 0) {
                    held = row;
                    heldLength = c;
                    heldText = text;
                  }
                  // Always false, so every row of the first column with text is visited.
                  return false;
                });
  return held;
}

/* ---- Selection ---- */

void ListBox::GetMultiSelection(Instance * self, OldList * list) {
  if (!list) return;
  // The list is emptied even when nothing gets added.
  list->Clear();
  // A single-select list reports no rows.
  if (!self || !Bit(self, ListBoxBits::multiSelect)) return;
  for (auto * r = static_cast<Instance *>(L(self)->rows.first); r; r = DataRow::GetNextRow(r)) {
    if (!CountsSelected(r)) continue;
    // One new link per selected visible row, in display order. A failed allocation ends the list
    // early.
    auto * link = static_cast<zovra::sys::OldLink *>(eSystem_New0(sizeof(zovra::sys::OldLink)));
    if (!link) return;
    link->data = r;
    list->Add(link);
  }
}

void ListBox::SetCurrentRow(Instance * self, Instance * row, bool notify) {
  if (!self) return;
  auto * d = L(self);
  // A row of another list, or one under a collapsed parent, is ignored.
  if (row && (R(row)->listBox != self || !IsVisible(row))) return;
  // Nothing happens for the same row when it is already selected. The same row while unselected
  // goes on and becomes selected.
  if (row == d->currentRow && (!row || R(row)->selectedFlag != SelectedFlag::unselected)) return;
  // Any edit is saved without reopening.
  EndEditing(self, true, true, false);
  if (!Bit(self, ListBoxBits::multiSelect)) {
    if (d->currentRow) R(d->currentRow)->selectedFlag = SelectedFlag::unselected;
    d->currentRow = row;
    if (row) R(row)->selectedFlag = SelectedFlag::selected;
  } else {
    // In a multi-select list, every visible row is unselected and the anchor moves to the new row.
    UnselectVisible(self);
    if (row) R(row)->selectedFlag = SelectedFlag::selected;
    d->currentRow = row;
    d->selectionAnchor = row;
  }
  ScrollCurrentIntoView(self);
  // Notices and the alwaysEdit reopen happen only when the list has a master.
  if (notify && Window::Of(self)->master) {
    HeldInstance held(self);
    // A freeSelect list sends a highlight only while it is visible, and a select otherwise.
    if (Bit(self, ListBoxBits::freeSelect) && Window::visible.Get(self))
      NotifyMaster(NotifyHighlight, self, row, 0u);
    else
      NotifyMaster(NotifySelect, self, row, 0u);
    if (Bit(self, ListBoxBits::alwaysEdit) && row && R(row)->listBox == self) DataRow::Edit(row, d->currentField);
  }
  Redraw(self);
}

void ListBox::SelectRow(Instance * self, Instance * row) { SetCurrentRow(self, row, true); }

void ListBox::StopEditing(Instance * self, bool save) {
  // The editor reopens quietly in alwaysEdit lists.
  if (self) EndEditing(self, save, false, true);
}

/* The walk starts from the row nearest the wanted one among the first row shown and the two ends,
   so a scroll costs the rows it passes: page by page through the queue log stays linear. Visible
   rows are numbered in display order, which is all the walk relies on. */
void ListBox::ScrollTo(Instance * self, int position) {
  auto * d = L(self);
  const int64 rowHeight = std::max(d->rowHeight, 1);
  // A row is reached when its top lies at or below `position`.
  auto reached = [&](Instance * r) { return (int64)R(r)->index * rowHeight >= position; };
  auto * first = static_cast<Instance *>(d->rows.first);
  if (!first) {
    d->firstRowShown = nullptr;
    return;
  }
  // The wanted index is position / rowHeight rounded up: 45 with rowHeight 20 gives 3.
  const int64 wanted = position <= 0 ? 0 : ((int64)position + rowHeight - 1) / rowHeight;
  auto distance = [&](Instance * r) { return std::llabs((int64)R(r)->index - wanted); };
  Instance * start = first;
  Instance * shown = d->firstRowShown;
  if (shown && R(shown)->listBox == self && IsVisible(shown) && distance(shown) < distance(start)) start = shown;
  if (Instance * last = LastVisible(self); last && distance(last) < distance(start)) start = last;
  Instance * row = start;
  // The walk goes back while the previous row is also reached, or forward until a row is reached,
  // ending on the first row whose top is at or below the position, or on the last row. With
  // position 45 and rowHeight 20, row 2's top is 40 and row 3's is 60, so row 3 is shown first.
  if (reached(row)) {
    for (Instance * prev = DataRow::GetPrevRow(row); prev && reached(prev); prev = DataRow::GetPrevRow(row)) row = prev;
  } else {
    for (Instance * next = DataRow::GetNextRow(row); next && !reached(row); next = DataRow::GetNextRow(row)) row = next;
  }
  d->firstRowShown = row;
}

/* ---- Type-ahead ---- */

bool ListBox::TypeAhead(Instance * self, unichar ch, bool restart) {
  if (!self) return false;
  auto * d = L(self);
  // The folded character is encoded as UTF-8 into `added`, with at least one byte left for the
  // terminator.
  ch = zovra::sys::FoldCase(ch);
  char added[8] = {};
  const int addedLength = (int)zovra::sys::UTF32toUTF8Len(&ch, 1, reinterpret_cast<byte *>(added), (int)sizeof added - 1);
  const size_t oldLength = d->typedString ? strlen(d->typedString) : 0;
  // A restart drops what was typed before.
  const size_t keep = restart ? 0 : oldLength;
  /* A typed string never grows past the longest text compared. */
  const bool room = keep + (size_t)addedLength <= listBoxTextLimit;
  // With no room, the string stays as it was and no search runs.
  if (room) {
    char * grown = static_cast<char *>(eSystem_Renew(d->typedString, keep + (size_t)addedLength + 1));
    if (!grown) return false;
    memcpy(grown + keep, added, (size_t)addedLength);
    grown[keep + (size_t)addedLength] = '\0';
    d->typedString = grown;
  }
  const char * typed = d->typedString;
  Instance * found = nullptr;
  if (room && typed && *typed) {
    // A single character starts from the row after the current one, so repeating a letter steps
    // through the rows that start with it. A longer string starts from the current row, which
    // stays current while it still matches.
    const bool oneCharacter = keep == 0;
    Instance * start = d->currentRow ? d->currentRow : static_cast<Instance *>(d->rows.first);
    if (oneCharacter && d->currentRow) {
      start = DataRow::GetNextRow(d->currentRow);
      if (!start) start = static_cast<Instance *>(d->rows.first);
    }
    if (start) {
      /* Round the visible rows once from `start`: the row before it ends the round. */
      Instance * stop = start;
      found = nullptr;
      char buffer[MAX_F_STRING];
      /* Every column is tried with the whole typed string before the character comes off. */
      for (auto * field = static_cast<Instance *>(d->fields.first); field && !found; field = F(field)->next) {
        if (!F(field)->dataType) continue;
        Instance * row = start;
        do {
          if (const char * text = RowText(row, field, buffer); text && *text) {
            // Case-folded prefix comparison.
            if (StartsWithNoCase(text, typed)) {
              found = row;
              break;
            }
          }
          row = DataRow::GetNextRow(row);
          if (!row) row = static_cast<Instance *>(d->rows.first);
        } while (row != stop);
      }
    }
  }
  if (found) {
    // In a multi-select list, the match becomes the only selected row and the anchor.
    if (Bit(self, ListBoxBits::multiSelect)) {
      UnselectVisible(self);
      R(found)->selectedFlag = SelectedFlag::selected;
      d->selectionAnchor = found;
    }
    SetCurrentRow(self, found, true);
  }
  // The timer is stopped, and restarted only when there is a timeout and this was not a restart.
  if (d->typingTimer) {
    Timer::Stop(d->typingTimer);
    if (d->typingTimeout != 0 && !restart) Timer::Start(d->typingTimer);
  }
  // The typed string is cut back to the part kept before this character when nothing matched, when
  // there is no timeout, or on a restart. After a restart it is empty, so the next character
  // starts afresh.
  if (room && (!found || d->typingTimeout == 0 || restart) && d->typedString) d->typedString[keep] = '\0';
  return found != nullptr;
}

void Window_FillWindowListBox(Instance * window, Instance * listBox) {
  if (!window || !listBox) return;
  // The walk is bounded by maxChainSteps.
  int steps = 0;
  for (auto * c = static_cast<Instance *>(Window::Of(window)->children.first); c && steps < maxChainSteps;
       c = Window::Of(c)->next, steps++) {
    /* one being destroyed is no window to go to */
    if (!Window::Of(c)->cycleItem || Window::Flag(c, WindowBits::nonClient) ||
        !Window::Flag(c, WindowBits::isActiveClient) || !Window::visible.Get(c) || Destroyed(c))
      continue;
    Instance * row = ListBox::AddRow(listBox);
    if (!row) return;
    // The tag holds the window's pointer, so FindRow can locate its row.
    DataRow::tag.Set(row, (int64)(intptr_t)c);
    char caption[captionBufferSize];
    Window_GetCaptionText(c, caption);
    // A null column puts the caption into currentField, or else column 0.
    DataRow::SetData(row, nullptr, caption);
  }
}

}  // namespace zovra::gui::controls
