/* The list box's in-place editing: a data box laid over the current cell, opened by F2, by
 * typing, by DataRow::Edit and (alwaysEdit) whenever the current row changes; closed saving or
 * not, and reopened on an alwaysEdit list.
 */
#include <algorithm>

#include "gui/controls/dataBox.h"
#include "gui/controls/listBoxInternal.h"
#include "gui/core/control.h"
#include "gui/core/key.h"

namespace zovra::gui::controls {

using namespace listbox;

namespace {

constexpr uint32 editorBackground = 0x4386C6;
constexpr uint32 editorForeground = 0xFFFFE0;

/* The width a column takes on screen (the last one filling the list with fillLastField). */
int ShownWidth(Instance * list, Instance * field) {
  const int clientW = Window::Of(list)->clientSize.w;
  int w = F(field)->width + 8;
  if (!F(field)->next && ListBox::Bit(list, ListBoxBits::fillLastField) &&
      (!Window::Of(list)->sbh || w <= clientW - F(field)->x))
    w = clientW - F(field)->x;
  return w;
}

/* The current row's cell of `field`, in list coordinates. */
Box CellBox(Instance * list, Instance * field) {
  auto * d = L(list);
  const bool gutter = ListBox::Bit(list, ListBoxBits::collapse) && !ListBox::Bit(list, ListBoxBits::treeBranch);
  int x = gutter ? 15 : 0;
  for (auto * f = static_cast<Instance *>(d->fields.first); f && f != field; f = F(f)->next) x += ShownWidth(list, f);
  const int index = d->currentRow ? std::max(R(d->currentRow)->index, 0) : 0;
  const int y = (int)std::min<int64>((int64)index * d->rowHeight + HeaderHeight(list), INT32_MAX / 2);
  const int h = ListBox::Bit(list, ListBoxBits::alwaysEdit) ? d->rowHeight - 1 : d->rowHeight;
  const int w = ShownWidth(list, field);
  return Box{x, y, x + w - 1, y + h - 1};
}

/* Over the cell; a bordered editor puts its border outside it. */
void PlaceOver(Instance * list, Instance * box, const Box & cell) {
  const int w = cell.right - cell.left + 1, h = cell.bottom - cell.top + 1;
  if (ListBox::Bit(list, ListBoxBits::alwaysEdit)) {
    Window::position.Set(box, Point{cell.left, cell.top});
    Window::size.Set(box, Size{std::max(w, 0), std::max(h, 0)});
  } else {
    const int border = Window::Of(box)->clientStart.y;
    Window::position.Set(box, Point{cell.left, cell.top - border});
    Window::size.Set(box, Size{std::max(w, 0), std::max(h + 2 * border, 0)});
  }
}

/* The cell the editor writes into: the block around the value's address. */
ListBoxCell * EditedCell(Instance * box) {
  void * data = DataBox::Of(box)->data;
  return data ? reinterpret_cast<ListBoxCell *>(static_cast<char *>(data) - listBoxCellHeaderSize) : nullptr;
}

/* ---- The editor's handlers: they run with the list as their object ---- */

bool EditorChanged(Instance * list, Instance * box, bool) {
  if (!list || !box) return true;
  if (ListBoxCell * cell = EditedCell(box)) cell->isSet = true;
  Window::modifiedDocument.Set(list, true);
  Redraw(list);
  NotifyMaster(ListBox::NotifyChanged, list, L(list)->currentRow);
  return true;
}

bool EditorModified(Instance * list) {
  if (!list) return true;
  Window::modifiedDocument.Set(list, true);
  NotifyMaster(ListBox::NotifyModified, list, L(list)->currentRow);
  return true;
}

bool IsPlain(uint32 key, Key code) { return key == code; }

/* The data box's own handling first (Enter saves, Escape reverts); Enter and Escape then go on to
   the list, which closes the editor. */
void SaveEdit(Instance * list, Instance * box);

bool EditorKeyDown(Instance * box, uint32 key, uint32 ch) {
  bool result = true;
  const bool enter = IsPlain(key, KeyCode::enter) || IsPlain(key, KeyCode::keyPadEnter);
  if (enter && Window::Of(box)->master) {
    /* Enter saves through the list, which knows whether the column owns the cell's value. */
    HeldInstance held(box);
    SaveEdit(Window::Of(box)->master, box);
    result = false;
  } else if (const auto body = Window::OnKeyDown.Of(box->_class)) {
    HeldInstance held(box);
    result = body(box, key, ch);
  }
  if (Live(box) && Window::visible.Get(box) && Window::active.Get(box) &&
      (IsPlain(key, KeyCode::enter) || IsPlain(key, KeyCode::keyPadEnter) || IsPlain(key, KeyCode::escape)))
    return true;
  return result;
}

Instance * NewEditor(Instance * list) {
  Instance * box = DataBox::New();
  if (!box) return nullptr;
  eInstance_IncRef(box);
  Window::parent.Set(box, list);
  Window::master.Set(box, list);
  Window::background.Set(box, editorBackground);
  Window::foreground.Set(box, editorForeground);
  Window::visible.Set(box, false);
  DataBox::NotifyChanged.SetOn(box, EditorChanged);
  DataBox::NotifyModified.SetOn(box, EditorModified);
  Window::OnKeyDown.SetOn(box, EditorKeyDown);
  return box;
}

/* Reads the editor back into the current cell. A column that does not own its values
   (freeData off) holds the caller's pointer: the edit is read into an empty value, so the new
   value replaces the caller's without freeing it; a refused text puts the caller's back. */
void SaveEdit(Instance * list, Instance * box) {
  Instance * field = L(list)->currentField;
  auto * b = DataBox::Of(box);
  if (!field || F(field)->freeData || !b->data || !HoldsPointer(b->type)) {
    DataBox_SaveData(box);
    return;
  }
  void ** cell = static_cast<void **>(b->data);
  void * callers = *cell;
  *cell = nullptr;
  if (!DataBox_SaveData(box) && !*cell) *cell = callers;
}

}  // namespace

namespace listbox {

bool EditorShown(Instance * list) {
  Instance * box = L(list)->editData;
  return Live(box) && Window::visible.Get(box);
}

bool EditorActive(Instance * list) { return EditorShown(list) && Window::active.Get(L(list)->editData); }

Instance * FirstEditableField(Instance * list) {
  for (auto * f = static_cast<Instance *>(L(list)->fields.first); f; f = F(f)->next)
    if (F(f)->editable) return f;
  return nullptr;
}

void StartEditing(Instance * list, Instance * field, bool quiet) {
  if (!list) return;
  auto * d = L(list);
  if ((EditorShown(list) && field == d->currentField) || !d->currentRow) return;
  HeldInstance heldList(list);
  EndEditing(list, true, true, false);
  if (!field || F(field)->listBox != list || !d->currentRow) return;
  const Box cell = CellBox(list, field);
  d->currentField = field;
  Instance * row = d->currentRow;
  Instance * f = field;
  ListBoxCell * data = FindCell(list, &row, &f);
  if (!d->editData) {
    d->editData = NewEditor(list);
    if (!d->editData) return;
  } else if (Created(d->editData)) {
    Window::Destroy(d->editData, 0);
  }
  Instance * box = d->editData;
  HeldInstance heldBox(box);
  auto * b = DataBox::Of(box);
  b->type = F(field)->dataType;
  b->fieldData = F(field)->userData;
  b->data = data ? static_cast<void *>(&data->data) : nullptr;
  Window::borderStyle.Set(box, ListBox::Bit(list, ListBoxBits::alwaysEdit) ? BorderStyle::none : BorderStyle::deep);
  Window::visible.Set(box, false);
  if (!quiet) NotifyMaster(ListBox::NotifyEditing, list, d->currentRow);
  if (d->editData != box || !Created(list)) return;
  PlaceOver(list, box, cell);
  if (!Window::Create(box) || !Live(box)) return; /* a type without an editor */
  PlaceOver(list, box, cell);
  if (!quiet) DataBox_Refresh(box);
  if (!Live(box)) return;
  Window::visible.Set(box, true);
  if (ListBox::Bit(list, ListBoxBits::alwaysEdit) && Live(box)) Window_Deactivate(box);
  if (!quiet) NotifyMaster(ListBox::NotifyEdited, list, d->currentRow);
}

void EndEditing(Instance * list, bool save, bool noReopen, bool quietReopen) {
  if (!list) return;
  auto * d = L(list);
  Instance * box = d->editData;
  if (!EditorShown(list)) return;
  HeldInstance heldList(list);
  HeldInstance heldBox(box);
  if (save) SaveEdit(list, box);
  if (Live(box)) Window::visible.Set(box, false);
  NotifyMaster(ListBox::NotifyEditDone, list, d->currentRow);
  if (ListBox::Bit(list, ListBoxBits::alwaysEdit) && !noReopen && d->currentField)
    StartEditing(list, d->currentField, quietReopen);
}

/* After a change of the columns' places: the editor follows its cell. */
void PlaceEditor(Instance * list) {
  auto * d = L(list);
  if (!EditorShown(list) || !d->currentField) return;
  if (ListBox::Bit(list, ListBoxBits::alwaysEdit)) {
    EndEditing(list, true, true, false);
    StartEditing(list, d->currentField, true);
  } else {
    PlaceOver(list, d->editData, CellBox(list, d->currentField));
  }
}

}  // namespace listbox

void DataRow::Edit(Instance * self, Instance * field) {
  if (!self) return;
  Instance * list = R(self)->listBox;
  if (!list) return;
  if (field && F(field)->listBox != list) return;
  if (!field || !F(field)->editable) field = FirstEditableField(list);
  if (!field) return;
  HeldInstance held(list);
  ListBox::SetCurrentRow(list, self, true);
  StartEditing(list, field, false);
}

}  // namespace zovra::gui::controls
