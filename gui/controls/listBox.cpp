/* The list box's classes: their records, construction and destruction, properties, the column
 * layout and the header buttons, and the module's registration. The rows and columns themselves
 * are in listBoxModel.cpp.
 */
#include "gui/controls/listBox.h"

#include <algorithm>
#include <cstring>

#include "graphics/display.h"
#include "graphics/graphicsResources.h"
#include "gui/controls/button.h"
#include "gui/controls/listBoxInternal.h"
#include "gui/core/control.h"
#include "gui/core/timer.h"
#include "object/registry/heldReference.h"
#include "object/types/dataTypes.h"

namespace zovra::gui::controls {

using namespace listbox;
using zovra::sys::MAX_F_STRING;

namespace listbox {

// Places the columns left to right with 8 pixels between them. Then it sizes the header buttons
// and the filler after the last column, and moves the editor.
void LayOut(Instance * list) {
  auto * d = L(list);
  // The rows keep a 15-pixel gutter on the left when collapse buttons are shown without tree
  // branches.
  int x = ListBox::Bit(list, ListBoxBits::collapse) && !ListBox::Bit(list, ListBoxBits::treeBranch) ? 15 : 0;
  const int clientW = Window::Of(list)->clientSize.w;
  bool anyButton = false;
  for (auto * f = static_cast<Instance *>(d->fields.first); f; f = F(f)->next) {
    F(f)->x = x;
    // For example, with the gutter on and widths 100 and 50, the columns sit at x 15 and 123, and
    // fieldsWidth ends at 181.
    x += F(f)->width + 8;
  }
  d->fieldsWidth = x;
  if (ListBox::Bit(list, ListBoxBits::header)) {
    for (auto * f = static_cast<Instance *>(d->fields.first); f; f = F(f)->next) {
      Instance * button = F(f)->headButton;
      if (!button) continue;
      anyButton = true;
      int w = F(f)->width + 8;
      // The last button stretches to the client edge. With a horizontal scrollbar it is only ever
      // widened, never narrowed. For example, with clientW 300 and a last column at x 123 and 50
      // wide, w grows from 58 to 177.
      if (!F(f)->next && ListBox::Bit(list, ListBoxBits::fillLastField) &&
          (!Window::Of(list)->sbh || w <= clientW - F(f)->x))
        w = clientW - F(f)->x;
      Window::position.Set(button, Point{F(f)->x, 0});
      Window::size.Set(button, Size{std::max(w, 0), d->rowHeight});
      // A column of width -8 gives w 0, so its button is hidden.
      Window::visible.Set(button, w > 0);
    }
  }
  if (Instance * filler = d->headerFiller) {
    // The filler covers the header past the last column, overlapping by 2 pixels. It is hidden
    // when the last column already fills the width or when there are no buttons.
    if (ListBox::Bit(list, ListBoxBits::fillLastField) || !anyButton) {
      Window::visible.Set(filler, false);
    } else {
      Window::position.Set(filler, Point{d->fieldsWidth, 0});
      Window::size.Set(filler, Size{clientW - d->fieldsWidth + 2, d->rowHeight});
      Window::visible.Set(filler, true);
    }
  }
  // Called last so the editor follows the columns' new x positions.
  PlaceEditor(list);
}

/* Header buttons stay on top of the rows and out of their vertical scrolling. */
Instance * NewHeaderButton(Instance * list) {
  // The caller stores the one reference this takes, in headButton or headerFiller. The function
  // returns null if the button cannot be made.
  Instance * button = Button::New();
  if (!button) return nullptr;
  eInstance_IncRef(button);
  Window::parent.Set(button, list);
  Window::master.Set(button, list);
  Window::stayOnTop.Set(button, true);
  Window::inactive.Set(button, true);
  Window::dontScrollVert.Set(button, true);
  // The bevel is read from clearHeader only when the button is created.
  Button::bevel.Set(button, !ListBox::Bit(list, ListBoxBits::clearHeader));
  InstallHeaderHandlers(button);
  return button;
}

void MakeHeaderButton(Instance * list, Instance * field) {
  Instance * button = NewHeaderButton(list);
  if (!button) return;
  F(field)->headButton = button;
  // The id carries the field's address, so the field can be found from its button.
  Window::id.Set(button, (int64)(intptr_t)field);
  Button::ellipsis.Set(button, true);
  Button::alignment.Set(button, F(field)->alignment);
  Window::caption.Set(button, F(field)->header);
  // The button is only created now if the list already exists.
  if (Created(list)) Window::Create(button);
}

}  // namespace listbox

namespace {

/* Releasing a row lets its sub-rows go and frees its cells' values by their columns' types. */
void FreeRowCells(Instance * row) {
  // Cells are taken from the head of the list, one at a time, and cell n is freed with column n's
  // type. This relies on the cells being in the same order as the fields. A row outside a list
  // frees its cells with a null field.
  auto * r = R(row);
  Instance * list = r->listBox;
  int i = 0;
  while (auto * cell = static_cast<ListBoxCell *>(r->cells.first)) {
    r->cells.Remove(cell);
    FreeCell(list ? FieldAt(list, i) : nullptr, cell);
    i++;
  }
}

/* The typed string empties when the typing pause has passed. */
bool TypingExpired(Instance * list) {
  // The typed string is cleared in place, keeping its buffer, and the timer is stopped so it does
  // not fire again until restarted.
  auto * d = L(list);
  if (d->typedString) d->typedString[0] = '\0';
  if (d->typingTimer) Timer::Stop(d->typingTimer);
  return true;
}

// Holds one reference on the timer, released in ListBox::Destruct. The list is stored as userData
// so the expiry callbacks can reach it.
Instance * NewTimer(Instance * list, double delay) {
  Instance * timer = Timer::New();
  if (!timer) return nullptr;
  eInstance_IncRef(timer);
  Timer::userData.Set(timer, list);
  Timer::delay.Set(timer, delay);
  return timer;
}

/* ---- ListBox properties ---- */

template <const BitField & Bit>
void SetSwitch(Instance * self, bool value) {
  // Only redraws. A bit that changes the layout takes effect at the next LayOut.
  ListBox::SetBit(self, Bit, value);
  Redraw(self);
}
template <const BitField & Bit>
bool GetSwitch(Instance * self) {
  return ListBox::Bit(self, Bit);
}

void SetCurrentRowProperty(Instance * self, Instance * row) { ListBox::SetCurrentRow(self, row, false); }
Instance * GetCurrentRow(Instance * self) { return L(self)->currentRow; }

/* The open editor closes saving; an editable column is edited at once. */
void SetCurrentField(Instance * self, Instance * field) {
  // A field that belongs to another list is ignored; null clears the current field. The open
  // editor is closed with saving before an editable field starts editing.
  if (field && F(field)->listBox != self) return;
  L(self)->currentField = field;
  EndEditing(self, true, true, false);
  if (field && F(field)->editable) StartEditing(self, field, false);
}
Instance * GetCurrentField(Instance * self) { return L(self)->currentField; }

void SetRowHeight(Instance * self, int value) {
  auto * d = L(self);
  // 0 returns to the automatic height, max(fontHeight + 2, 16), plus 1 for alwaysEdit. For
  // example, a font height of 13 gives 16 (17 with alwaysEdit), and 20 gives 22.
  if (value) {
    ListBox::SetBit(self, ListBoxBits::heightSet, true);
    d->rowHeight = value;
  } else {
    ListBox::SetBit(self, ListBoxBits::heightSet, false);
    d->rowHeight = std::max(d->fontHeight + 2, 16) + (ListBox::Bit(self, ListBoxBits::alwaysEdit) ? 1 : 0);
  }
  // The vertical scroll step is one row, and header buttons take the row height, so layout and the
  // scroll area follow.
  Window::Of(self)->scrollLineStep.y = d->rowHeight;
  LayOut(self);
  UpdateScrollArea(self);
  Redraw(self);
}
int GetRowHeight(Instance * self) { return L(self)->rowHeight; }
bool RowHeightIsSet(Instance * self) { return ListBox::Bit(self, ListBoxBits::heightSet); }

void SetTypingTimeout(Instance * self, zovra::sys::Seconds value) {
  auto * d = L(self);
  // A new timeout throws away whatever has been typed so far.
  d->typingTimeout = value;
  if (d->typedString) d->typedString[0] = '\0';
  if (d->typingTimer) Timer::delay.Set(d->typingTimer, value);
}
zovra::sys::Seconds GetTypingTimeout(Instance * self) { return L(self)->typingTimeout; }

void SetHasHeader(Instance * self, bool value) {
  auto * d = L(self);
  const bool was = ListBox::Bit(self, ListBoxBits::header);
  ListBox::SetBit(self, ListBoxBits::header, value);
  // The filler is made only on the first switch-on and kept afterwards. Turning the header off
  // leaves the buttons in place, because LayOut only places them while the bit is set.
  if (value && !was && !d->headerFiller) {
    d->headerFiller = NewHeaderButton(self);
    if (d->headerFiller) {
      Window::size.Set(d->headerFiller, Size{0, d->rowHeight});
      Window::visible.Set(d->headerFiller, false);
      if (Created(self)) Window::Create(d->headerFiller);
    }
  }
  /* Columns added while the list had no header get their buttons now, as AddField gives them. */
  if (value)
    for (auto * field = static_cast<Instance *>(d->fields.first); field; field = F(field)->next)
      if (!F(field)->headButton) MakeHeaderButton(self, field);
  LayOut(self);
  UpdateScrollArea(self);
  Redraw(self);
}

void SetHasClearHeader(Instance * self, bool value) {
  ListBox::SetBit(self, ListBoxBits::clearHeader, value);
  // A clear header turns the header on as well.
  if (value) ListBox::hasHeader.Set(self, true);
  Redraw(self);
}

int GetNumSelections(Instance * self) {
  // Without multiSelect the count is 0 whatever the rows' flags. Rows marked selected or
  // temporarily selected both count.
  if (!ListBox::Bit(self, ListBoxBits::multiSelect)) return 0;
  int count = 0;
  for (auto * r = static_cast<Instance *>(L(self)->rows.first); r; r = DataRow::GetNextRow(r))
    if (R(r)->selectedFlag == SelectedFlag::selected || R(r)->selectedFlag == SelectedFlag::tempSelected) count++;
  return count;
}
// Returns -1 when there is no current row.
int GetCurrentIndex(Instance * self) { return L(self)->currentRow ? DataRow::VisibleIndex(L(self)->currentRow) : -1; }
Instance * GetLastRow(Instance * self) { return static_cast<Instance *>(L(self)->rows.last); }
Instance * GetFirstRow(Instance * self) { return static_cast<Instance *>(L(self)->rows.first); }
int GetRowCount(Instance * self) { return L(self)->rowCount; }
Instance * GetFirstField(Instance * self) { return static_cast<Instance *>(L(self)->fields.first); }

/* Colours are kept opaque; 0 leaves the skin's. */
void SetSelectionColor(Instance * self, uint32 value) { L(self)->selectionColor = value ? value | 0xFF000000u : 0; }
uint32 GetSelectionColor(Instance * self) { return L(self)->selectionColor; }
bool SelectionColorIsSet(Instance * self) { return L(self)->selectionColor != 0; }
void SetSelectionText(Instance * self, uint32 value) { L(self)->selectionText = value ? value | 0xFF000000u : 0; }
uint32 GetSelectionText(Instance * self) { return L(self)->selectionText; }
bool SelectionTextIsSet(Instance * self) { return L(self)->selectionText != 0; }
void SetStippleColor(Instance * self, uint32 value) { L(self)->stippleColor = value | 0xFF000000u; }
uint32 GetStippleColor(Instance * self) { return L(self)->stippleColor; }

/* A list hidden in the middle of a free selection lets the mouse go. */
void WatchVisible(Instance * self) {
  auto * d = L(self);
  // Acts only when the list was hidden during a free selection. Otherwise the mouse capture stays.
  if (Window::visible.Get(self) || !ListBox::Bit(self, ListBoxBits::freeSelect)) return;
  Window::ReleaseCapture(self);
  d->mouseHeld = d->mouseInside = false;
}

/* A new font gives the bold one of header texts and header rows, the row height and the size
   asked again. */
void WatchFont(Instance * self) {
  auto * d = L(self);
  Instance * font = Window::font.Get(self);
  // The old bold font is removed before the new one is made, so at most one is held as a resource.
  if (d->boldFont) {
    Instance * old = d->boldFont;
    d->boldFont = nullptr;
    Window_RemoveResource(self, old);
  }
  // The bold font copies the face and size of the list's font. Without a font there is no bold
  // font, and TextWidth falls back to the used font.
  if (font) {
    Instance * bold = zovra::gfx::FontResource::New();
    if (bold) {
      zovra::gfx::FontResource::faceName.Set(bold, zovra::gfx::FontResource::Of(font)->faceName);
      zovra::gfx::FontResource::size.Set(bold, zovra::gfx::FontResource::Of(font)->size);
      zovra::gfx::FontResource::bold.Set(bold, true);
      d->boldFont = bold;
      Window_AddResource(self, bold);
    }
  }
  // Reloading graphics measures the new font height and row height before the size is asked for
  // again.
  Window::OnLoadGraphics(self);
  Window_ApplySize(self);
}

/* ---- Window events ---- */

void ListBox_OnResize(Instance * self, int, int) {
  // The last column's fill width and the filler depend on the client width.
  LayOut(self);
  UpdateScrollArea(self);
}

/* The row height follows the font's unless it was given. */
bool ListBox_OnLoadGraphics(Instance * self) {
  auto * d = L(self);
  Instance * display = Window::DisplayOf(self);
  Instance * font = Window::Of(self)->usedFont;
  int tw = 0, th = 0;
  // The height of "W" stands for the font height. Without a display or font it is 0, which still
  // gives the 16-pixel minimum row.
  if (display && font) zovra::gfx::Display_FontExtent(display, zovra::gfx::FontResource::Of(font)->font, "W", 1, &tw, &th);
  d->fontHeight = th;
  if (!ListBox::Bit(self, ListBoxBits::heightSet))
    d->rowHeight = std::max(d->fontHeight + 2, 16) + (ListBox::Bit(self, ListBoxBits::alwaysEdit) ? 1 : 0);
  // Scrolling moves 8 pixels across and one row down.
  Window::Of(self)->scrollLineStep = Point{8, d->rowHeight};
  return true;
}

/* The width of a text in the list's font, or in its bold one; 0 without a display. */
int TextWidth(Instance * self, const char * text, bool bold = false) {
  Instance * display = Window::DisplayOf(self);
  Instance * font = bold && L(self)->boldFont ? L(self)->boldFont : Window::Of(self)->usedFont;
  int tw = 0, th = 0;
  // A null text measures 0.
  if (display && font && text)
    zovra::gfx::Display_FontExtent(display, zovra::gfx::FontResource::Of(font)->font, text, (int)strlen(text), &tw,
                                   &th);
  return tw;
}

/* The indent of a row: 20 (tree lines) or 15 per ancestor, header rows' ancestors skipped. */
int Indent(Instance * self, Instance * row) {
  int indent = 0;
  // For example, a row with a parent and a grandparent, neither of them a header, indents 40 with
  // tree branches or 30 without. The root collapse button adds 20 more.
  for (Instance * p = R(row)->parent; p; p = R(p)->parent)
    if (!R(p)->isHeader) indent += ListBox::Bit(self, ListBoxBits::treeBranch) ? 20 : 15;
  if (ListBox::Bit(self, ListBoxBits::rootCollapse)) indent += 20;
  return indent;
}

/* The size a list asks for when its size is not given: rows of its height, at most
   maxShownRows of them, the widest row across; an empty list 5 x 5 rows. */
bool ListBox_OnResizing(Instance * self, int * w, int * h) {
  auto * d = L(self);
  // An empty list asks for 5 rows each way. For example, a row height of 16 gives 80 x 80.
  if (!d->rows.first) {
    if (!*w) *w = 5 * d->rowHeight;
    if (!*h) *h = 5 * d->rowHeight;
    return true;
  }
  const Anchor & anchor = Window::Of(self)->anchor;
  const bool stretched =
      anchor.left.type != AnchorValueType::none && anchor.right.type != AnchorValueType::none;
  // Width is computed only when the list is not anchored on both sides and has no size-anchor
  // width.
  if (!*w && !stretched && !Window::Of(self)->sizeAnchor.size.w) {
    const bool gutter = ListBox::Bit(self, ListBoxBits::collapse) && !ListBox::Bit(self, ListBoxBits::treeBranch);
    char buffer[MAX_F_STRING];
    int widest = 0;
    for (auto * r = static_cast<Instance *>(d->rows.first); r; r = DataRow::GetNextRow(r)) {
      // Each row starts at 3 pixels, less the horizontal scroll, plus its indent, the collapse
      // gutter and 20 for an icon.
      int width = 3 - Window::Of(self)->scroll.x + Indent(self, r) + (gutter ? 15 : 0) + (R(r)->icon ? 20 : 0);
      int column = 0;
      for (auto * f = static_cast<Instance *>(d->fields.first); f; f = F(f)->next, column++) {
        // Columns are measured by their text in header rows, in zero-width columns of a list that
        // cannot be resized, and in the last column under alwaysEdit. Any other column counts its
        // set width.
        const bool measure = R(r)->isHeader || (F(f)->width == 0 && !ListBox::Bit(self, ListBoxBits::resizable)) ||
                             (!F(f)->next && ListBox::Bit(self, ListBoxBits::alwaysEdit));
        if (measure) {
          Instance *row = r, *field = f;
          ListBoxCell * cell = FindCell(self, &row, &field);
          Class * type = F(f)->dataType;
          const char * text = nullptr;
          // An unset cell or an untyped column leaves text null, so it adds 0.
          if (type && cell && cell->isSet) {
            bool needClass = false;
            buffer[0] = '\0';
            text = zovra::com::CallOnGetString(type, CellValue(type, cell), buffer, F(f)->userData, &needClass);
          }
          width += TextWidth(self, text, R(r)->isHeader);
          // A header row is measured in bold by its first column only.
          if (R(r)->isHeader) break;
        } else {
          // The first column's width already holds the indent counted above, so it is taken off
          // here to avoid counting it twice.
          width += F(f)->width - (column == 0 ? Indent(self, r) : 0);
        }
        width += 8;
      }
      widest = std::max(widest, width);
    }
    *w = widest;
  }
  // At most maxShownRows rows tall. For example, 25 rows of 16 with the default of 10 give 160.
  if (!*h) *h = d->rowHeight * std::min(d->maxShownRows, d->rowCount);
  return true;
}

void ListBox_OnVScroll(Instance * self, int, int position, uint32) {
  // The scrollbar's new position goes to ScrollTo before the redraw.
  ListBox::ScrollTo(self, position);
  Redraw(self);
}

void ListBox_OnHScroll(Instance * self, int, int, uint32) { Redraw(self); }

/* ---- Methods published for reflection ---- */

Instance * AddStringfEntry(Instance * self, const char * format, ...) __attribute__((format(printf, 2, 3)));
Instance * AddStringfEntry(Instance * self, const char * format, ...) {
  // The buffer leaves 8 bytes beyond the limit. The formatted text is then cut by CutOnCharacter
  // to at most listBoxTextLimit. A null format adds an empty string.
  char buffer[listBoxTextLimit + 8];
  va_list args;
  va_start(args, format);
  buffer[0] = '\0';
  if (format) vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  buffer[CutOnCharacter(buffer, strlen(buffer), listBoxTextLimit)] = '\0';
  return ListBox::AddString(self, buffer);
}
Instance * RowAddStringfEntry(Instance * self, const char * format, ...) __attribute__((format(printf, 2, 3)));
Instance * RowAddStringfEntry(Instance * self, const char * format, ...) {
  char buffer[listBoxTextLimit + 8];
  va_list args;
  va_start(args, format);
  buffer[0] = '\0';
  if (format) vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  buffer[CutOnCharacter(buffer, strlen(buffer), listBoxTextLimit)] = '\0';
  // Adds a sub-row of this row and writes the text with a null field.
  Instance * row = DataRow::AddRow(self);
  if (row) DataRow::SetData(row, nullptr, buffer);
  return row;
}
// These adapters give the reflected methods their void signatures over the class functions.
void SelectRowEntry(Instance * self, Instance * row) { ListBox::SelectRow(self, row); }
void StopEditingEntry(Instance * self, bool save) { ListBox::StopEditing(self, save); }
void SortEntry(Instance * self, Instance * field, int order) { ListBox::Sort(self, field, order); }
void GetMultiSelectionEntry(Instance * self, zovra::sys::OldList * list) { ListBox::GetMultiSelection(self, list); }
void DeleteRowEntry(Instance * self, Instance * row) { ListBox::DeleteRow(self, row); }
void RemoveFieldEntry(Instance * self, Instance * field) { ListBox::RemoveField(self, field); }
void ClearEntry(Instance * self) { ListBox::Clear(self); }
void ClearFieldsEntry(Instance * self) { ListBox::ClearFields(self); }
void RowEditEntry(Instance * self, Instance * field) { DataRow::Edit(self, field); }
void FieldAutoSizeEntry(Instance * self) { DataField::AutoSize(self); }
void RowMoveEntry(Instance * self, Instance * after) { DataRow::Move(self, after); }
void FieldMoveEntry(Instance * self, Instance * after) { DataField::Move(self, after); }
void RowSortSubRowsEntry(Instance * self, bool scrollToCurrent) { DataRow::SortSubRows(self, scrollToCurrent); }
void RowUnsetDataEntry(Instance * self, Instance * field) { DataRow::UnsetData(self, field); }

/* ---- DataField properties ---- */

void SetDataType(Instance * self, Class * type) {
  F(self)->dataType = type;
  // Setting a type resets the alignment to the type's default, so an alignment must be set after
  // the type.
  if (type) F(self)->alignment = (zovra::gfx::Alignment)type->defaultAlignment;
}
Class * GetDataType(Instance * self) { return F(self)->dataType; }

void SetFieldAlignment(Instance * self, zovra::gfx::Alignment value) {
  F(self)->alignment = value;
  // Keeps the header button's alignment in step with the column.
  if (F(self)->headButton) Button::alignment.Set(F(self)->headButton, value);
  if (F(self)->listBox) Redraw(F(self)->listBox);
}
zovra::gfx::Alignment GetFieldAlignment(Instance * self) { return F(self)->alignment; }

void SetFieldWidth(Instance * self, int value) {
  // Widths below -8 are raised to -8, so width + 8 in LayOut is never negative.
  F(self)->width = std::max(value, -8);
  if (Instance * list = F(self)->listBox) {
    LayOut(list);
    UpdateScrollArea(list);
    Redraw(list);
  }
}
int GetFieldWidth(Instance * self) { return F(self)->width; }
int GetFieldIndex(Instance * self) { return F(self)->index; }

int GetPosition(Instance * self) {
  Instance * list = F(self)->listBox;
  if (!list) return -1;
  // Positions count from 1. A field attached to a list but not found in its chain gets count + 1;
  // a detached field gets -1.
  int position = 1;
  for (auto * f = static_cast<Instance *>(L(list)->fields.first); f && f != self; f = F(f)->next) position++;
  return position;
}
void SetPosition(Instance * self, int value) {
  Instance * list = F(self)->listBox;
  if (!list) return;
  const int count = L(list)->fields.count;
  Instance * after = nullptr;
  // For example, value 3 stops on the second field and moves this one after it. Value 1 and any
  // value outside 2 to count + 1 pass null.
  if (value > 1 && value <= count + 1) {
    int position = 1;
    after = static_cast<Instance *>(L(list)->fields.first);
    while (after && position < value - 1) {
      after = F(after)->next;
      position++;
    }
  }
  DataField::Move(self, after);
}

int GetSortOrder(Instance * self) { return F(self)->sortOrder; }

void SetHeader(Instance * self, const char * value) {
  // Keeps the caller's pointer without copying it, so the string must outlive the column.
  F(self)->header = const_cast<char *>(value);
  if (F(self)->headButton) Window::caption.Set(F(self)->headButton, value);
}
const char * GetHeader(Instance * self) { return F(self)->header; }
Instance * GetFieldPrev(Instance * self) { return F(self)->prev; }
Instance * GetFieldNext(Instance * self) { return F(self)->next; }
void SetEditable(Instance * self, bool value) { F(self)->editable = value; }
bool GetEditable(Instance * self) { return F(self)->editable; }
void SetFixed(Instance * self, bool value) { F(self)->fixed = value; }
bool GetFixed(Instance * self) { return F(self)->fixed; }
void SetFreeData(Instance * self, bool value) { F(self)->freeData = value; }
bool GetFreeData(Instance * self) { return F(self)->freeData; }

/* ---- DataRow properties ---- */

Instance * GetRowPrevious(Instance * self) { return R(self)->prev; }
Instance * GetRowNext(Instance * self) { return R(self)->next; }
int GetRowIndex(Instance * self) { return DataRow::VisibleIndex(self); }

void SetRowString(Instance * self, const char * value) {
  // The row's string is its first column's cell. A row outside any list ignores a set and reads
  // null.
  if (Instance * list = R(self)->listBox)
    DataRow::SetData(self, static_cast<Instance *>(L(list)->fields.first), value);
}
const char * GetRowString(Instance * self) {
  Instance * list = R(self)->listBox;
  if (!list) return nullptr;
  return static_cast<const char *>(DataRow::GetData(self, static_cast<Instance *>(L(list)->fields.first)));
}

void SetIsHeader(Instance * self, bool value) {
  R(self)->isHeader = value;
  if (R(self)->listBox) Redraw(R(self)->listBox);
}
bool GetIsHeader(Instance * self) { return R(self)->isHeader; }

void SetIcon(Instance * self, Instance * value) {
  R(self)->icon = value;
  if (R(self)->listBox) Redraw(R(self)->listBox);
}
Instance * GetIcon(Instance * self) { return R(self)->icon; }

void SetRowCollapsed(Instance * self, bool value) { SetCollapsed(self, value); }
bool GetRowCollapsed(Instance * self) { return R(self)->collapsed; }

void SetRowSelected(Instance * self, bool value) {
  // Setting either way clears a temporary selection.
  R(self)->selectedFlag = value ? SelectedFlag::selected : SelectedFlag::unselected;
  if (R(self)->listBox) Redraw(R(self)->listBox);
}
bool GetRowSelected(Instance * self) {
  return R(self)->selectedFlag == SelectedFlag::selected || R(self)->selectedFlag == SelectedFlag::tempSelected;
}

void SetRowParent(Instance * self, Instance * value) { SetParent(self, value); }
Instance * GetRowParent(Instance * self) { return R(self)->parent; }
Instance * GetRowLastRow(Instance * self) { return static_cast<Instance *>(R(self)->subRows.last); }
Instance * GetRowFirstRow(Instance * self) { return static_cast<Instance *>(R(self)->subRows.first); }

}  // namespace

/* ---- Classes ---- */

/* The widest of the header text (bold) and the column's texts over the visible rows. */
void DataField::AutoSize(Instance * self) {
  // Starts from the bold header width plus 8 and takes the widest set cell, with header rows
  // measured in bold. Unset cells are skipped. The width goes through the property so the list is
  // laid out again.
  Instance * list = self ? F(self)->listBox : nullptr;
  Class * type = self ? F(self)->dataType : nullptr;
  if (!list || !type) return;
  int width = TextWidth(list, F(self)->header, true) + 8;
  char buffer[MAX_F_STRING];
  for (auto * r = static_cast<Instance *>(L(list)->rows.first); r; r = DataRow::GetNextRow(r)) {
    Instance *row = r, *field = self;
    ListBoxCell * cell = FindCell(list, &row, &field);
    if (!cell || !cell->isSet) continue;
    bool needClass = false;
    buffer[0] = '\0';
    const char * text = zovra::com::CallOnGetString(type, CellValue(type, cell), buffer, F(self)->userData, &needClass);
    width = std::max(width, TextWidth(list, text, R(r)->isHeader));
  }
  DataField::width.Set(self, width);
}

void ListBoxCellClass::Describe(ClassBuilder<ListBoxCellClass> & c) {
  c.Member("prev", "ListBox_zc}zovra::gui::controls::ListBoxCell", &ListBoxCell::prev);
  c.Member("next", "ListBox_zc}zovra::gui::controls::ListBoxCell", &ListBoxCell::next);
  c.Member("isSet", "bool", &ListBoxCell::isSet);
  c.Member("data", "void *", &ListBoxCell::data);
}

bool DataField::Construct(Instance * self) {
  auto * f = F(self);
  f->freeData = true;
  // A new column holds strings it frees itself, typed by the "char *" class of its own module. The
  // type's default alignment comes with it.
  SetDataType(self, eSystem_FindClass(self->_class->module, "char *"));
  return true;
}

void DataField::Destruct(Instance * self) {
  // A column still in a list is taken out of it first.
  if (Instance * list = F(self)->listBox) TakeOutField(list, self);
}

void DataField::Describe(ClassBuilder<DataField> & c) {
  c.Member("prev", "zovra::gui::controls::DataField", &Data::prev);
  c.Member("next", "zovra::gui::controls::DataField", &Data::next);
  c.Member("header", "char *", &Data::header);
  c.Member("dataType", "zovra::com::Class", &Data::dataType);
  c.Member("width", "int", &Data::width);
  c.Member("index", "int", &Data::index);
  c.Member("x", "int", &Data::x);
  c.Member("headButton", "zovra::gui::controls::Button", &Data::headButton);
  c.Member("sortOrder", "int", &Data::sortOrder);
  c.Member("alignment", "zovra::gfx::Alignment", &Data::alignment);
  c.Member("editable", "bool", &Data::editable);
  c.Member("listBox", "zovra::gui::controls::ListBox", &Data::listBox);
  c.Member("defaultField", "bool", &Data::defaultField);
  c.Member("userData", "void *", &Data::userData);
  c.Member("freeData", "bool", &Data::freeData);
  c.Member("fixed", "bool", &Data::fixed);
  c.Method("void AutoSize(void)", FieldAutoSizeEntry);
  c.Method("void Move(zovra::gui::controls::DataField after)", FieldMoveEntry);
  c.Property<SetDataType, GetDataType>(dataType);
  c.Property<SetEditable, GetEditable>(editable);
  c.Property<SetFixed, GetFixed>(fixed);
  c.Property<SetFieldAlignment, GetFieldAlignment>(alignment);
  c.Property<SetFieldWidth, GetFieldWidth>(width);
  c.Property<nullptr, GetFieldIndex>(index);
  c.Property<SetPosition, GetPosition>(position);
  c.Property<nullptr, GetSortOrder>(sortOrder);
  c.Property<SetHeader, GetHeader>(header);
  c.Property<&Data::userData>(userData);
  c.Property<SetFreeData, GetFreeData>(freeData);
  c.Property<nullptr, GetFieldPrev>(prev);
  c.Property<nullptr, GetFieldNext>(next);
}

bool DataRow::Construct(Instance * self) {
  // Sub-rows link through the same offset as the list's rows. A cell's links sit at its start.
  R(self)->subRows.offset = RowLinksOffset();
  R(self)->cells.offset = 0;
  return true;
}

void DataRow::Destruct(Instance * self) {
  auto * r = R(self);
  // Each sub-row is unlinked and its links are cleared before it is released, so a sub-row that
  // outlives its parent carries no stale neighbours.
  while (auto * sub = static_cast<Instance *>(r->subRows.first)) {
    r->subRows.Remove(sub);
    R(sub)->prev = R(sub)->next = nullptr;
    eInstance_DecRef(sub);
  }
  FreeRowCells(self);
}

void DataRow::Describe(ClassBuilder<DataRow> & c) {
  c.Member("prev", "zovra::gui::controls::DataRow", &Data::prev);
  c.Member("next", "zovra::gui::controls::DataRow", &Data::next);
  c.Member("cells", "zovra::sys::OldList", &Data::cells);
  c.Member("tag", "int64", &Data::tag);
  c.Member("selectedFlag", "zovra::gui::controls::SelectedFlag", &Data::selectedFlag);
  c.Member("listBox", "zovra::gui::controls::ListBox", &Data::listBox);
  c.Member("isHeader", "bool", &Data::isHeader);
  c.Member("subRows", "zovra::sys::OldList", &Data::subRows);
  c.Member("parent", "zovra::gui::controls::DataRow", &Data::parent);
  c.Member("collapsed", "bool", &Data::collapsed);
  c.Member("icon", "zovra::gfx::BitmapResource", &Data::icon);
  c.Member("index", "int", &Data::index);
  c.Member("noneRow", "bool", &Data::noneRow);
  c.Method("zovra::gui::controls::DataRow AddRow(void)", DataRow::AddRow);
  c.Method("zovra::gui::controls::DataRow AddRowAfter(zovra::gui::controls::DataRow after)", DataRow::AddRowAfter);
  c.Method("zovra::gui::controls::DataRow AddString(char * string)", DataRow::AddString);
  c.Method("zovra::gui::controls::DataRow AddStringf(char * format, ...)", RowAddStringfEntry);
  c.Method("void Edit(zovra::gui::controls::DataField field)", RowEditEntry);
  c.Method("zovra::gui::controls::DataRow FindRow(int64 tag)", DataRow::FindRow);
  c.Method("zovra::gui::controls::DataRow FindSubRow(int64 tag)", DataRow::FindSubRow);
  c.Method("any_object GetData(zovra::gui::controls::DataField field)", DataRow::GetData);
  c.Method("zovra::gui::controls::DataRow GetNextRow(void)", DataRow::GetNextRow);
  c.Method("zovra::gui::controls::DataRow GetPrevRow(void)", DataRow::GetPrevRow);
  c.Method("void Move(zovra::gui::controls::DataRow after)", RowMoveEntry);
  c.Method("void * SetData(zovra::gui::controls::DataField field, any_object newData)", DataRow::SetData);
  c.Method("void SortSubRows(bool scrollToCurrent)", RowSortSubRowsEntry);
  c.Method("void UnsetData(zovra::gui::controls::DataField field)", RowUnsetDataEntry);
  c.Property<&Data::tag>(tag);
  c.Property<nullptr, GetRowPrevious>(previous);
  c.Property<nullptr, GetRowNext>(next);
  c.Property<nullptr, GetRowIndex>(index);
  c.Property<SetRowString, GetRowString>(string);
  c.Property<SetIsHeader, GetIsHeader>(isHeader);
  c.Property<SetIcon, GetIcon>(icon);
  c.Property<SetRowCollapsed, GetRowCollapsed>(collapsed);
  c.Property<SetRowSelected, GetRowSelected>(selected);
  c.Property<SetRowParent, GetRowParent>(parent);
  c.Property<nullptr, GetRowLastRow>(lastRow);
  c.Property<nullptr, GetRowFirstRow>(firstRow);
}

bool ListBox::Construct(Instance * self) {
  auto * d = L(self);
  d->fields.offset = FieldLinksOffset();
  d->rows.offset = RowLinksOffset();
  d->rowHeight = 16;
  d->typingTimeout = 0.5;
  // One zeroed byte, so the typed string starts empty and can be cleared in place.
  d->typedString = static_cast<char *>(eSystem_New0(1));
  // -1 marks no drop position.
  d->dropIndex = -1;
  d->maxShownRows = 10;
  d->stippleColor = 0xFFFFFF80;
  d->bits = 0;
  // Full-row selection, filling the last column and expanding on add start on.
  SetBit(self, ListBoxBits::fullRowSelect, true);
  SetBit(self, ListBoxBits::fillLastField, true);
  SetBit(self, ListBoxBits::expandOnAdd, true);
  d->scrollTimer = NewTimer(self, 0.1);
  d->typingTimer = NewTimer(self, 0.5);
  if (d->typingTimer) Timer::DelayExpired.SetOn(d->typingTimer, &TypingExpired);
  if (d->scrollTimer) Timer::DelayExpired.SetOn(d->scrollTimer, &ListBox_ScrollTimerExpired);
  Window::hasVertScroll.Set(self, true);
  Window::borderStyle.Set(self, BorderStyle::deep);
  Window::snapVertScroll.Set(self, true);
  Window::Of(self)->scrollLineStep = Point{8, d->rowHeight};
  // Every list starts with one default column. If it cannot be made or added, construction fails.
  Instance * automatic = DataField::New();
  if (!automatic) return false;
  F(automatic)->defaultField = true;
  return AddField(self, automatic) != nullptr;
}

void ListBox::Destruct(Instance * self) {
  auto * d = L(self);
  // The editor goes first, then the row pointers are cleared so nothing points at rows about to be
  // released.
  ReleaseHeld(d->editData);
  eSystem_Delete(d->typedString);
  d->typedString = nullptr;
  ReleaseHeld(d->headerFiller);
  d->currentRow = d->firstRowShown = d->selectionAnchor = nullptr;
  while (auto * row = static_cast<Instance *>(d->rows.first)) {
    d->rows.Remove(row);
    eInstance_DecRef(row);
  }
  while (auto * field = static_cast<Instance *>(d->fields.first)) {
    // Each column is taken out of the list before its reference is given back.
    TakeOutField(self, field);
    eInstance_DecRef(field);
  }
  // Timers are stopped before they are released, so no expiry reaches a list being destroyed.
  for (Instance ** timer : {&d->scrollTimer, &d->typingTimer}) {
    if (*timer) Timer::Stop(*timer);
    ReleaseHeld(*timer);
  }
}

void ListBox::Describe(ClassBuilder<ListBox> & c) {
  c.ClassLevelValue(Window::classIcon, "<:zovra>controls/listBox.png");
  c.Member("fields", "zovra::sys::OldList", &Data::fields, privateAccess);
  c.Member("rows", "zovra::sys::OldList", &Data::rows, privateAccess);
  c.Member("numFields", "int", &Data::numFields, privateAccess);
  c.Member("firstRowShown", "zovra::gui::controls::DataRow", &Data::firstRowShown, privateAccess);
  c.Member("selectionAnchor", "zovra::gui::controls::DataRow", &Data::selectionAnchor, privateAccess);
  c.Member("currentRow", "zovra::gui::controls::DataRow", &Data::currentRow, privateAccess);
  c.Member("fieldsWidth", "int", &Data::fieldsWidth, privateAccess);
  c.Member("sortField", "zovra::gui::controls::DataField", &Data::sortField, privateAccess);
  c.Member("rowCount", "int", &Data::rowCount, privateAccess);
  c.Member("rowHeight", "int", &Data::rowHeight, privateAccess);
  c.Member("fontHeight", "int", &Data::fontHeight, privateAccess);
  c.Member("typingTimeout", "double", &Data::typingTimeout, privateAccess);
  c.Member("typedString", "char *", &Data::typedString, privateAccess);
  c.Member("lastMouseX", "int", &Data::lastMouseX, privateAccess);
  c.Member("lastMouseY", "int", &Data::lastMouseY, privateAccess);
  c.Member("scrollTimer", "zovra::gui::Timer", &Data::scrollTimer, privateAccess);
  c.Member("typingTimer", "zovra::gui::Timer", &Data::typingTimer, privateAccess);
  c.Member("mouseHeld", "bool", &Data::mouseHeld, privateAccess);
  c.Member("mouseInside", "bool", &Data::mouseInside, privateAccess);
  c.Member("headerFiller", "zovra::gui::controls::Button", &Data::headerFiller, privateAccess);
  c.Member("dragRow", "zovra::gui::controls::DataRow", &Data::dragRow, privateAccess);
  c.Member("dropIndex", "int", &Data::dropIndex, privateAccess);
  c.Member("rowsMoved", "bool", &Data::rowsMoved, privateAccess);
  c.Member("editData", "zovra::gui::Window", &Data::editData, privateAccess);
  c.Member("currentField", "zovra::gui::controls::DataField", &Data::currentField, privateAccess);
  c.Member("reclickRow", "zovra::gui::controls::DataRow", &Data::reclickRow, privateAccess);
  c.Member("movingField", "zovra::gui::controls::DataField", &Data::movingField, privateAccess);
  c.Member("dropField", "zovra::gui::controls::DataField", &Data::dropField, privateAccess);
  c.Member("fieldMoved", "bool", &Data::fieldMoved, privateAccess);
  c.Member("resizingField", "zovra::gui::controls::DataField", &Data::resizingField, privateAccess);
  c.Member("resizeX", "int", &Data::resizeX, privateAccess);
  c.Member("resizeLastX", "int", &Data::resizeLastX, privateAccess);
  c.Member("resizeWidth", "int", &Data::resizeWidth, privateAccess);
  c.Member("bits", "zovra::gui::controls::ListBoxBits", &Data::bits, privateAccess);
  c.Member("boldFont", "zovra::gfx::FontResource", &Data::boldFont, privateAccess);
  c.Member("maxShownRows", "int", &Data::maxShownRows, privateAccess);
  c.Member("inNotify", "bool", &Data::inNotify, privateAccess);
  c.Member("selectionColor", "zovra::gfx::ColorAlpha", &Data::selectionColor, privateAccess);
  c.Member("selectionText", "zovra::gfx::ColorAlpha", &Data::selectionText, privateAccess);
  c.Member("stippleColor", "zovra::gfx::ColorAlpha", &Data::stippleColor, privateAccess);
  c.Virtual(NotifySelect);
  c.Virtual(NotifyHighlight);
  c.Virtual(NotifyReclick);
  c.Virtual(NotifySort);
  c.Virtual(NotifyChanged);
  c.Virtual(NotifyKeyDown);
  c.Virtual(NotifyEdited);
  c.Virtual(NotifyEditDone);
  c.Virtual(NotifyMovedField);
  c.Virtual(NotifyMove);
  c.Virtual(NotifyDoubleClick);
  c.Virtual(NotifyRightClick);
  c.Virtual(NotifyResized);
  c.Virtual(NotifyCollapse);
  c.Virtual(NotifyKeyHit);
  c.Virtual(NotifyModified);
  c.Virtual(NotifyEditing);
  c.Override(Window::OnResizing, ListBox_OnResizing);
  c.Override(Window::OnResize, ListBox_OnResize);
  c.Override(Window::OnLoadGraphics, ListBox_OnLoadGraphics);
  c.Override(Window::OnRedraw, ListBox_OnRedraw);
  c.Override(Window::OnDrawOverChildren, ListBox_OnDrawOverChildren);
  c.Override(Window::OnApplyGraphics, ListBox_OnApplyGraphics);
  c.Override(Window::OnVScroll, ListBox_OnVScroll);
  c.Override(Window::OnHScroll, ListBox_OnHScroll);
  c.Override(Window::OnLeftButtonDown, ListBox_OnLeftButtonDown);
  c.Override(Window::OnRightButtonDown, ListBox_OnRightButtonDown);
  c.Override(Window::OnLeftButtonUp, ListBox_OnLeftButtonUp);
  c.Override(Window::OnRightButtonUp, ListBox_OnRightButtonUp);
  c.Override(Window::OnLeftDoubleClick, ListBox_OnLeftDoubleClick);
  c.Override(Window::OnMouseMove, ListBox_OnMouseMove);
  c.Override(Window::OnMouseOver, ListBox_OnMouseOver);
  c.Override(Window::OnKeyDown, ListBox_OnKeyDown);
  c.Override(Window::OnKeyHit, ListBox_OnKeyHit);
  c.Override(Window::OnActivate, ListBox_OnActivate);
  c.Method("zovra::gui::controls::DataField AddField(zovra::gui::controls::DataField field)", ListBox::AddField);
  c.Method("zovra::gui::controls::DataRow AddRow(void)", ListBox::AddRow);
  c.Method("zovra::gui::controls::DataRow AddRowAfter(zovra::gui::controls::DataRow after)", ListBox::AddRowAfter);
  c.Method("zovra::gui::controls::DataRow AddRowNone(void)", ListBox::AddRowNone);
  c.Method("zovra::gui::controls::DataRow AddString(char * string)", ListBox::AddString);
  c.Method("zovra::gui::controls::DataRow AddStringf(char * format, ...)", AddStringfEntry);
  c.Method("void Clear(void)", ClearEntry);
  c.Method("void ClearFields(void)", ClearFieldsEntry);
  c.Method("void DeleteRow(zovra::gui::controls::DataRow row)", DeleteRowEntry);
  c.Method("zovra::gui::controls::DataRow FindRow(int64 tag)", ListBox::FindRow);
  c.Method("zovra::gui::controls::DataRow FindString(char * searchedString)", ListBox::FindString);
  c.Method("zovra::gui::controls::DataRow FindSubRow(int64 tag)", ListBox::FindSubRow);
  c.Method("zovra::gui::controls::DataRow FindSubString(char * subString)", ListBox::FindSubString);
  c.Method(
      "zovra::gui::controls::DataRow FindSubStringAfter(zovra::gui::controls::DataRow after, char * subString)",
      ListBox::FindSubStringAfter);
  c.Method("zovra::gui::controls::DataRow FindSubStringi(char * subString)", ListBox::FindSubStringi);
  c.Method("any_object GetData(zovra::gui::controls::DataField field)", ListBox::GetData);
  c.Method("void GetMultiSelection(zovra::sys::OldList list)", GetMultiSelectionEntry);
  c.Method("int64 GetTag(void)", ListBox::GetTag);
  c.Method("void RemoveField(zovra::gui::controls::DataField field)", RemoveFieldEntry);
  c.Method("void SelectRow(zovra::gui::controls::DataRow row)", SelectRowEntry);
  c.Method("void * SetData(zovra::gui::controls::DataField field, any_object data)", ListBox::SetData);
  c.Method("void Sort(zovra::gui::controls::DataField field, int order)", SortEntry);
  c.Method("void StopEditing(bool save)", StopEditingEntry);
  c.Property<SetSwitch<ListBoxBits::freeSelect>, GetSwitch<ListBoxBits::freeSelect>>(freeSelect).Category("Behavior");
  c.Property<SetCurrentRowProperty, GetCurrentRow>(currentRow).Category("Private");
  c.Property<SetCurrentField, GetCurrentField>(currentField);
  // IsSet reports whether a height was given rather than computed from the font.
  c.Property<SetRowHeight, GetRowHeight>(rowHeight).Category("Appearance").IsSet(RowHeightIsSet);
  c.Property<SetTypingTimeout, GetTypingTimeout>(typingTimeout).Category("Behavior");
  c.Property<SetSwitch<ListBoxBits::moveRows>, GetSwitch<ListBoxBits::moveRows>>(moveRows).Category("Behavior");
  c.Property<SetSwitch<ListBoxBits::moveFields>, GetSwitch<ListBoxBits::moveFields>>(moveFields).Category("Behavior");
  c.Property<SetSwitch<ListBoxBits::resizable>, GetSwitch<ListBoxBits::resizable>>(resizable).Category("Behavior");
  c.Property<SetSwitch<ListBoxBits::autoScroll>, GetSwitch<ListBoxBits::autoScroll>>(autoScroll).Category("Behavior");
  c.Property<SetSwitch<ListBoxBits::alwaysHL>, GetSwitch<ListBoxBits::alwaysHL>>(alwaysHighLight)
      .Category("Appearance");
  // Setting a clear header also turns on the header, through SetHasClearHeader.
  c.Property<SetHasClearHeader, GetSwitch<ListBoxBits::clearHeader>>(hasClearHeader).Category("Appearance");
  c.Property<SetHasHeader, GetSwitch<ListBoxBits::header>>(hasHeader).Category("Appearance");
  c.Property<SetSwitch<ListBoxBits::multiSelect>, GetSwitch<ListBoxBits::multiSelect>>(multiSelect)
      .Category("Behavior");
  c.Property<SetSwitch<ListBoxBits::alwaysEdit>, GetSwitch<ListBoxBits::alwaysEdit>>(alwaysEdit).Category("Behavior");
  c.Property<SetSwitch<ListBoxBits::fullRowSelect>, GetSwitch<ListBoxBits::fullRowSelect>>(fullRowSelect)
      .Category("Appearance");
  c.Property<SetSwitch<ListBoxBits::collapse>, GetSwitch<ListBoxBits::collapse>>(collapseControl)
      .Category("Appearance");
  c.Property<SetSwitch<ListBoxBits::treeBranch>, GetSwitch<ListBoxBits::treeBranch>>(treeBranches)
      .Category("Appearance");
  c.Property<SetSwitch<ListBoxBits::rootCollapse>, GetSwitch<ListBoxBits::rootCollapse>>(rootCollapseButton)
      .Category("Appearance");
  c.Property<SetSwitch<ListBoxBits::sortable>, GetSwitch<ListBoxBits::sortable>>(sortable).Category("Behavior");
  c.Property<SetSwitch<ListBoxBits::noDragging>, GetSwitch<ListBoxBits::noDragging>>(noDragging).Category("Behavior");
  c.Property<SetSwitch<ListBoxBits::fillLastField>, GetSwitch<ListBoxBits::fillLastField>>(fillLastField)
      .Category("Behavior");
  c.Property<nullptr, GetNumSelections>(numSelections);
  c.Property<nullptr, GetCurrentIndex>(currentIndex);
  c.Property<nullptr, GetLastRow>(lastRow);
  c.Property<nullptr, GetFirstRow>(firstRow);
  c.Property<nullptr, GetRowCount>(rowCount);
  c.Property<nullptr, GetFirstField>(firstField);
  // Both colours report unset while they are 0, so the skin's colours apply.
  c.Property<SetSelectionColor, GetSelectionColor>(selectionColor).IsSet(SelectionColorIsSet);
  c.Property<SetSelectionText, GetSelectionText>(selectionText).IsSet(SelectionTextIsSet);
  c.Property<SetStippleColor, GetStippleColor>(stippleColor);
  c.Property<SetSwitch<ListBoxBits::expandOnAdd>, GetSwitch<ListBoxBits::expandOnAdd>>(expandOnAdd);
  // Hiding the list and changing its font run WatchVisible and WatchFont.
  c.Watch(Window::visible, WatchVisible);
  c.Watch(Window::font, WatchFont);
}

// Registers the list box's classes, from the cell record through to ListBox, in one call.
bool RegisterListBoxModule(Module * module) {
  return RegisterRuntimeClasses<ListBoxCellClass, ListBoxBits, DataDisplayFlags, SelectedFlagClass, DataField, DataRow,
                                ListBox>(module);
}

}  // namespace zovra::gui::controls
