/* ListSection and EditSection: the list of a table's records with New and Delete, and the field
 * boxes of the selected record with Save and Revert. The edit section's modifiedDocument flag is
 * the pair's one mark of unsaved changes; selecting, closing or New ask before losing them.
 *
 * Both report to their master through notifications that run on the master with the section
 * first; the defaults here make the pair work alone. A save writes every box in one transaction;
 * when a write or the commit fails, nothing of it stays, the editor stays modified and the step
 * that asked for the save stops.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "data/dataAccess.h"
#include "data/dataTypes.h"
#include "data/dataTypesInternal.h"
#include "data/library.h"
#include "data/texts.h"
#include "data/ui/dataWidgets.h"
#include "data/ui/fieldWidgets.h"
#include "data/ui/fieldWidgetsInternal.h"
#include "gui/controls/button.h"
#include "gui/controls/listBox.h"
#include "gui/core/key.h"
#include "gui/core/windowModal.h"
#include "gui/dialogs/messageBox.h"
#include "object/text/stringUtilities.h"

namespace zda {

using zovra::gui::DialogResult;
using zovra::gui::KeyCode;
using zovra::gui::KeyModifier;
using zovra::gui::Point;
using zovra::gui::Size;
using zovra::gui::Window;
using zovra::gui::controls::Button;
using zovra::gui::controls::DataRow;
using zovra::gui::controls::ListBox;
using zovra::gui::dialogs::MessageBox;
using zovra::gui::dialogs::MessageBoxType;
using zovra::sys::OldList;
using namespace widgets;

namespace {

auto * L(Instance * self) { return ListSection::Of(self); }
auto * E(Instance * self) { return EditSection::Of(self); }

/* A child the section makes and holds. */
Instance * Held(Instance * child) {
  if (child) eInstance_IncRef(child);
  return child;
}
void Drop(Instance *& child) {
  // The member is cleared before the release, so code reached while the child is destroyed sees
  // nullptr rather than a pointer to a dying child.
  Instance * held = child;
  child = nullptr;
  if (held) eInstance_DecRef(held);
}

/* A section button: its text, hot key and click. */
template <typename Clicked>
Instance * SectionButton(Instance * parent, const char * text, uint32 hotKey, zovra::gui::Anchor anchor,
                         Clicked clicked) {
  // The button is made only when ButtonStyle is registered; otherwise the section simply has no
  // such button. The reference Held adds is the one the section's Destruct gives back through
  // Drop.
  Instance * button = ButtonStyle::_class ? Held(ButtonStyle::New()) : nullptr;
  if (!button) return nullptr;
  Window::parent.Set(button, parent);
  Window::anchor.Set(button, anchor);
  Window::hotKey.Set(button, hotKey);
  Window::caption.Set(button, DataText(text));
  Button::NotifyClicked.SetOn(button, clicked);
  return button;
}

/* A section's modal box over `master`; its answer. */
DialogResult Ask(Instance * master, MessageBoxType type, const char * contents) {
  Instance * box = MessageBox::_class ? Held(MessageBox::New()) : nullptr;
  // When no box can be made, the answer is cancel. Callers then keep the current row, refuse to
  // close, or refuse to delete.
  if (!box) return DialogResult::cancel;
  Window::master.Set(box, master);
  Window::isModal.Set(box, true);
  MessageBox::type.Set(box, type);
  Window::caption.Set(box, DataText("List Editor"));
  MessageBox::contents.Set(box, DataText(contents));
  // Window_Modal blocks until the box is closed, and its numeric result is read back as a
  // DialogResult. The box's reference is released only after the answer is taken.
  const int64 answer = zovra::gui::Window_Modal(box);
  eInstance_DecRef(box);
  return (DialogResult)answer;
}

Instance * MasterOfSection(Instance * self) { return MasterOf(self); }

/* Finds the record whose id field holds `id` (read in the field's own type). */
bool FindRecord(Instance * row, Instance * idField, int64 id) {
  if (!row || !idField) return false;
  Class * type = Field::GetType(idField);
  uint64 value = (uint64)id; /* the low bytes come first: an id of 4 bytes reads the same */
  // On success the row stands on the matching record. Callers treat false as "no such record" and
  // stop before loading or deleting.
  return Row_Find(row, idField, MoveOptions::middle, MatchOptions::nil, TypedObject{type, &value});
}

uint ReadUint(Instance * row, Instance * field) {
  uint value = 0;
  // The uint class is looked up by name through ListSection's class. If the field is null or the
  // read fails, the result is 0, the same as a stored id of 0.
  Class * uintClass = NamedClass(ListSection::_class, "uint");
  TypedObject out{uintClass, &value};
  return field && Row_GetData(row, field, &out) ? value : 0;
}

// Names come from the name field only when its type is a string type. Otherwise each entry is
// named from its id by EntryName.
bool NamedByText(Instance * self) { return L(self)->fldName && IsStringType(Field::GetType(L(self)->fldName)); }

/* The entry's name: the name field's text, or "Entry" and its id. A new heap text. */
char * EntryName(Instance * section, Instance * row, uint64 id, bool byText) {
  if (byText) {
    char * text = nullptr;
    Class * type = Field::GetType(L(section)->fldName);
    TypedObject out{type, &text};
    // Anything the failed read left in `text` is freed. An empty copy is returned instead, so
    // every caller can free the result with eSystem_Delete.
    if (!Row_GetData(row, L(section)->fldName, &out)) {
      eSystem_Delete(text);
      text = nullptr;
    }
    return text ? text : zovra::sys::CopyString("");
  }
  char buffer[64];
  // For id 12 this gives the translated "Entry" followed by " 12". The 64-byte buffer holds the
  // longest 64-bit number.
  snprintf(buffer, sizeof buffer, "%s %llu", DataText("Entry"), (unsigned long long)id);
  return zovra::sys::CopyString(buffer);
}

void SortList(Instance * list) { ListBox::Sort(list, ListBox::firstField.Get(list), 1); }

/* ---- ListSection's defaults (run on the master) ---- */

DialogResult ListSection_NotifySaveConfirmation(Instance * master, Instance *) {
  // This is the default when the master installs no handler of its own. It offers yes, no and
  // cancel, and callers act on each of the three.
  return Ask(master, MessageBoxType::yesNoCancel,
             "You have modified this entry. Would you like to save it before proceeding?");
}

bool ListSection_NotifyDeleteConfirmation(Instance * master, Instance *) {
  // Only an explicit yes confirms. No, or a box that could not be made, leaves the entry in place.
  return Ask(master, MessageBoxType::yesNo, "You are about to delete an entry.\nDo you wish to continue?") ==
         DialogResult::yes;
}

void ListSection_NotifyRefillList(Instance *, Instance * section, Instance * row) {
  auto * s = L(section);
  // Listing needs both the id and name fields and a row. Otherwise the list stays as RefillList
  // cleared it, empty.
  if (!s->fldId || !s->fldName || !row) return;
  const bool byText = NamedByText(section);
  while (Row_Next(row)) {
    const uint id = ReadUint(row, s->fldId);
    char * text = EntryName(section, row, id, byText);
    Instance * entry = ListBox::AddString(s->list, text);
    // The tag carries the record's id, which SelectListRow later gives to FindRecord to load the
    // record into the editor.
    if (entry) DataRow::tag.Set(entry, (int64)id);
    eSystem_Delete(text);
    // The first entry the list fails to add ends the listing, so later records are left out.
    if (!entry) break;
  }
}

/* ---- The notifications' calls ---- */

DialogResult SaveConfirmation(Instance * self) {
  Instance * master = MasterOfSection(self);
  // Without a master, no box appears and the answer is no. Callers then drop the unsaved changes
  // and go on.
  return master ? ListSection::NotifySaveConfirmation.Through(self, master, self) : DialogResult::no;
}

/* ---- ListSection's handlers ---- */

/* The list's selection, run on the section. */
bool List_NotifySelect(Instance * self, Instance * list, Instance * row, uint32) {
  auto * s = L(self);
  // Clicking the row already being edited changes nothing and asks nothing.
  if (row == s->lastRow) return true;
  Instance * editor = s->editor;
  if (!Modified(editor)) {
    ListSection_SelectListRow(self, row);
    return true;
  }
  // The section is kept alive across the modal box and the save, because either can run handlers
  // that release it.
  HeldInstance held(self);
  // The highlight goes back to the edited row while the question is open. On cancel or a failed
  // save, the list then still shows the record the editor holds.
  if (row) ListBox::SetCurrentRow(list, s->lastRow, false);
  switch (SaveConfirmation(self)) {
    case DialogResult::yes:
      // When the save fails, the editor stays modified and the old row stays current. The new row
      // is not selected.
      if (!EditSection_EditSave(editor)) break;
      [[fallthrough]];
    case DialogResult::no:
      SetModified(editor, false);
      if (row) ListBox::SetCurrentRow(list, row, false);
      ListSection_SelectListRow(self, row);
      break;
    case DialogResult::cancel:
      break;
    // Any other answer selects the new row, leaving the modified flag as it was.
    default:
      ListSection_SelectListRow(self, row);
      break;
  }
  return false;
}

bool New_NotifyClicked(Instance * self, Instance *, int, int, uint32) {
  ListSection_New(self);
  return true;
}
bool Delete_NotifyClicked(Instance * self, Instance *, int, int, uint32) {
  ListSection_Delete(self);
  return true;
}

bool ListSection_OnClose(Instance * self, bool) {
  Instance * editor = L(self)->editor;
  // With no editor, or nothing unsaved, the window may close without asking.
  if (!editor || !Modified(editor)) return true;
  switch (SaveConfirmation(self)) {
    case DialogResult::yes:
      // A failed save keeps the section open, with its changes still marked.
      if (!EditSection_EditSave(editor)) return false;
      SetModified(editor, false);
      return true;
    case DialogResult::no:
      SetModified(editor, false);
      return true;
    case DialogResult::cancel:
      return false;
    default:
      return true;
  }
}

void ListSection_OnResize(Instance * self, int width, int height) {
  // Group's own resize runs first, so the buttons' positions read below are current.
  if (auto base = Window::OnResize.Of(Group::_class)) base(self, width, height);
  auto * s = L(self);
  if (!s->btnDelete) return;
  const Size del = Window::size.Get(s->btnDelete);
  const int y = Window::position.Get(s->btnDelete).y;
  // Delete's left edge is set 20 px from the right edge, at its current height. For width 710 and
  // a Delete 80 wide, its x is 610.
  Window::anchor.Set(s->btnDelete, Offsets(width - del.w - 20, y, none, none));
  if (s->btnNew && Window::visible.Get(s->btnNew)) {
    const Size add = Window::size.Get(s->btnNew);
    // New sits 6 px left of Delete. With both 80 wide in a 710 width, New's x is 710-80-80-26 =
    // 524, so its right edge is at 604 and Delete starts at 610. A hidden New is not moved.
    Window::anchor.Set(s->btnNew, Offsets(width - del.w - add.w - 26, Window::position.Get(s->btnNew).y, none, none));
  }
}

bool ListSection_OnPostCreate(Instance * self) {
  const Size client = Window::Of(self)->clientSize;
  // The buttons are laid out once from the client size before anything is shown. Then the first
  // record is selected, which loads it into the editor.
  Window::OnResize(self, client.w, client.h);
  ListSection_SelectFirst(self);
  SetModified(L(self)->editor, false);
  auto base = Window::OnPostCreate.Of(Group::_class);
  return base ? base(self) : true;
}

/* ---- Properties ---- */

void SetListEditor(Instance * self, Instance * editor) {
  L(self)->editor = editor;
  // The back link is set only when the editor is an EditSection. Any other editor is stored but
  // does not learn its list.
  if (IsA(editor, EditSection::_class)) E(editor)->list = self;
}

void SetListTable(Instance * self, Instance * table) {
  // A null table is ignored, and the previous table and fields stay.
  if (!table) return;
  auto * s = L(self);
  s->table = table;
  // Fields already set are kept. Only missing ones take the default names, so a field assigned
  // before the table wins.
  if (!s->fldId) s->fldId = Table::FindField(table, DefaultIdField());
  if (!s->fldName) s->fldName = Table::FindField(table, DefaultNameField());
  if (!s->fldActive) s->fldActive = Table::FindField(table, DefaultActiveField());
  if (s->fldId) {
    FieldIndex key{s->fldId, IndexOrder::ascending, nullptr, nullptr, nullptr};
    // The table is indexed on the id field, ascending. This is the field FindRecord searches and
    // whose last value New adds 1 to.
    Table_Index(table, 1, &key);
  }
  // The editor's row is bound to the same table, so FindRecord on it reaches the listed records.
  if (s->editor) Row::tbl.Set(E(s->editor)->editRow, table);
  ListSection_RefillList(self);
}

/* ---- EditSection ---- */

template <typename Each>
void ForEachBox(Instance * self, Each each) {
  // The editor's box links are walked in order. Links whose box is null are skipped.
  for (auto * link = static_cast<EditSection::BoxLink *>(E(self)->editBoxes.first); link; link = link->next)
    if (link->box) each(link->box);
}

bool Save_NotifyClicked(Instance * self, Instance *, int, int, uint32) {
  // The result is not used here: EditSave has already shown its error box when it fails.
  EditSection_EditSave(self);
  return true;
}
bool Reload_NotifyClicked(Instance * self, Instance *, int, int, uint32) {
  EditSection_EditLoad(self);
  return true;
}

void EditSection_NotifyEditSave(Instance *, Instance * section, const char * name) {
  // This is the default for NotifyEditSave. It renames the list row being edited, and does nothing
  // when no row is being edited.
  if (Instance * listRow = E(section)->listRow) DataRow::string.Set(listRow, name);
}

bool EditSection_OnPostCreate(Instance * self) {
  auto base = Window::OnPostCreate.Of(Group::_class);
  const bool result = base ? base(self) : true;
  Window::anchor.Set(self, Window::anchor.Get(self));
  // Modified is cleared after Group's creation, so values the boxes took while being created do
  // not count as unsaved changes.
  SetModified(self, false);
  return result;
}

void SetEditTable(Instance * self, Instance * table) {
  E(self)->table = table;
  // With a null table only the member is cleared. The boxes are not initialised.
  if (table) EditSection_InitFields(self);
}

void ReportFailedSave(Instance * self) {
  Ask(MasterOfSection(self), MessageBoxType::ok, "Error saving entry");
}

}  // namespace

/* ---- ListSection's methods ---- */

bool ListSection_FilterNotifyChanged(Instance * self, Instance *, bool) {
  if (!self) return true;
  HeldInstance held(self);
  // The editor is cleared before the refill, because the record it showed may no longer be listed
  // under the new filter.
  if (Instance * editor = L(self)->editor) EditSection_EditClear(editor);
  ListSection_RefillList(self);
  // The first row is selected only when the refilled list has one. RefreshState then disables the
  // buttons for an empty list.
  if (ListBox::firstRow.Get(L(self)->list)) ListSection_SelectFirst(self);
  ListSection_RefreshState(self);
  return true;
}

void ListSection_RefillList(Instance * self) {
  auto * s = L(self);
  if (!s->list) return;
  // Both remembered rows are forgotten before Clear deletes the list rows they point to.
  s->lastRow = nullptr;
  if (s->editor) E(s->editor)->listRow = nullptr;
  ListBox::Clear(s->list);
  if (Instance * row = NewBoundRow(s->table)) {
    // The records are listed by the master's NotifyRefillList. With no master, the list stays
    // empty.
    if (Instance * master = MasterOfSection(self)) ListSection::NotifyRefillList.Through(self, master, self, row);
    ReleaseRow(row);
  }
  SortList(s->list);
  // A refill always leaves the editor unmodified, whatever it held.
  SetModified(s->editor, false);
}

void ListSection_RefreshState(Instance * self) {
  auto * s = L(self);
  Instance * editor = s->editor;
  // Without an editor, no button is enabled or disabled, including Delete.
  if (!editor) return;
  const bool none = !ListBox::currentRow.Get(s->list);
  // Save, Revert and Delete need a current row. The editor itself is disabled only when the list
  // has no rows at all.
  for (Instance * button : {E(editor)->btnSave, E(editor)->btnReload, s->btnDelete})
    if (button) Window::disabled.Set(button, none);
  Window::disabled.Set(editor, !ListBox::firstRow.Get(s->list));
}

void ListSection_SelectFirst(Instance * self) {
  if (Instance * first = ListBox::firstRow.Get(L(self)->list)) ListSection_SelectListRow(self, first);
  ListSection_RefreshState(self);
}

void ListSection_SelectListRow(Instance * self, Instance * row) {
  auto * s = L(self);
  // A null row changes nothing, not even lastRow. This is how the null row from New or Delete ends
  // here.
  if (!row || !s->list) return;
  // lastRow is set even when no record is found. This is the row List_NotifySelect compares
  // against and returns to on cancel.
  s->lastRow = row;
  if (ListBox::currentRow.Get(s->list) != row) ListBox::SetCurrentRow(s->list, row, false);
  Instance * editor = s->editor;
  if (!editor) return;
  const int64 id = DataRow::tag.Get(row);
  // If the row's tag matches no record, the editor keeps its previous contents and listRow.
  if (!FindRecord(E(editor)->editRow, s->fldId, id)) return;
  E(editor)->listRow = row;
  HeldInstance held(self);
  // The master learns the selected id before the boxes reload. EditLoad then clears the modified
  // flag.
  if (Instance * master = MasterOfSection(self)) ListSection::NotifySelectListRow.Through(self, master, self, (uint64)id);
  EditSection_EditLoad(editor);
}

void ListSection_New(Instance * self) {
  auto * s = L(self);
  Instance * editor = s->editor;
  if (!s->list || !s->table) return;
  HeldInstance held(self);
  // A null row runs only the save question for unsaved changes. After a cancel or a failed save
  // the editor is still modified, and New stops.
  List_NotifySelect(self, s->list, nullptr, 0u);
  if (Modified(editor)) return;
  Instance * row = NewBoundRow(s->table);
  if (!row) return;
  // The proposed id is the last record's id plus 1, or 1 for an empty table. For example, a last
  // id of 41 gives 42.
  const uint proposed = Row_Last(row) ? ReadUint(row, s->fldId) + 1 : 1;
  if (editor) EditSection_EditClear(editor);
  uint id = proposed;
  if (Row_Add(row)) {
    int assigned = 0;
    Class * intClass = NamedClass(ListSection::_class, "int");
    TypedObject out{intClass, &assigned};
    // If the id field already holds a nonzero value after Row_Add, that value is kept. Only
    // otherwise is the proposed id written.
    if (s->fldId && Row_GetData(row, s->fldId, &out) && assigned) {
      id = (uint)assigned;
    } else if (s->fldId) {
      Class * uintClass = NamedClass(ListSection::_class, "uint");
      Row_SetData(row, s->fldId, TypedObject{uintClass, &id});
    }
    if (NamedByText(self)) {
      Class * text = NamedClass(ListSection::_class, "char *");
      // A text name field gets "[New]", the same text as the list entry added below.
      Row_SetData(row, s->fldName, TypedObject{text, const_cast<char *>(DataText("[New]"))});
    }
    if (s->fldActive) {
      Class * boolClass = NamedClass(ListSection::_class, "bool");
      int on = 1;
      // The active field takes 1, so a new record starts active.
      Row_SetData(row, s->fldActive, TypedObject{boolClass, &on});
    }
  }
  Instance * added = nullptr;
  Instance * master = MasterOfSection(self);
  // Without a master the entry is always added. When the master's NotifyNew returns false, no
  // entry is added or selected, but the record Row_Add made remains.
  if (!master || ListSection::NotifyNew.Through(self, master, self, row)) {
    added = ListBox::AddString(s->list, DataText("[New]"));
    if (added) ListBox::SetCurrentRow(s->list, added, false);
  }
  ReleaseRow(row);
  // Sorting happens before the new entry is tagged and selected, so the selection lands on it
  // where the sort placed it.
  SortList(s->list);
  /* Only the row just added takes the new id: another current row keeps its own. */
  if (added) {
    DataRow::tag.Set(added, (int64)id);
    ListSection_SelectListRow(self, added);
  }
  ListSection_RefreshState(self);
}

void ListSection_Delete(Instance * self) {
  auto * s = L(self);
  Instance * current = s->list ? ListBox::currentRow.Get(s->list) : nullptr;
  Instance * editor = s->editor;
  // Deleting needs both a current row and an editor. Otherwise nothing is asked or removed.
  if (!current || !editor) return;
  HeldInstance held(self);
  Instance * master = MasterOfSection(self);
  // The question comes only from the master's handler. Without a master the entry is deleted
  // without asking.
  if (master && !ListSection::NotifyDeleteConfirmation.Through(self, master, self)) return;
  if (master) ListSection::NotifyDeleting.Through(self, master, self);
  /* The record deleted is the row's own, found again: the editing row may stand elsewhere. */
  current = ListBox::currentRow.Get(s->list);
  if (current && FindRecord(E(editor)->editRow, s->fldId, DataRow::tag.Get(current))) Row_Delete(E(editor)->editRow);
  if (current) {
    // Both remembered pointers are cleared before DeleteRow frees the row they name.
    if (s->lastRow == current) s->lastRow = nullptr;
    if (E(editor)->listRow == current) E(editor)->listRow = nullptr;
    ListBox::DeleteRow(s->list, current);
  }
  EditSection_EditClear(editor);
  if (master) ListSection::NotifyDeleted.Through(self, master, self);
  // Whatever row the list makes current after the deletion is selected. When none is current,
  // SelectListRow returns at once.
  ListSection_SelectListRow(self, ListBox::currentRow.Get(s->list));
  ListSection_RefreshState(self);
}

/* ---- EditSection's methods ---- */

void EditSection_AddFieldEditor(Instance * self, Instance * box) {
  if (!self || !box) return;
  // The link is zero-filled. If it cannot be allocated, the box is silently not added. The box
  // takes no extra reference: Destruct frees only the links.
  auto * link = static_cast<EditSection::BoxLink *>(eSystem_New0(sizeof(EditSection::BoxLink)));
  if (!link) return;
  link->box = box;
  E(self)->editBoxes.Add(link);
}

void EditSection_InitFields(Instance * self) {
  ForEachBox(self, [](Instance * box) { FieldDataBox_Init(box); });
  // Every box is initialised before the master's NotifyInitFields runs, so the master sees
  // prepared boxes.
  if (Instance * master = MasterOfSection(self)) EditSection::NotifyInitFields.Through(self, master, self);
}

void EditSection_EditLoad(Instance * self) {
  if (!self) return;
  HeldInstance held(self);
  ForEachBox(self, [](Instance * box) { FieldDataBox_Load(box); });
  if (Instance * master = MasterOfSection(self)) EditSection::NotifyEditLoad.Through(self, master, self);
  // Modified is cleared last, so values set by loading and by the master's NotifyEditLoad do not
  // count as edits.
  SetModified(self, false);
}

void EditSection_EditClear(Instance * self) {
  if (!self) return;
  HeldInstance held(self);
  ForEachBox(self, [self](Instance * box) {
    // The editing row is moved to no record before each box is cleared, so cleared boxes stand on
    // no record.
    Row_Select(E(self)->editRow, MoveOptions::nil);
    FieldDataBox_Clear(box);
  });
  if (Instance * master = MasterOfSection(self)) EditSection::NotifyEditClear.Through(self, master, self);
  SetModified(self, false);
}

// New only marks the editor as unmodified; no field is changed.
void EditSection_EditNew(Instance * self) { SetModified(self, false); }

bool EditSection_EditSave(Instance * self) {
  if (!self) return false;
  HeldInstance held(self);
  auto * e = E(self);
  Instance * section = e->list;
  const bool byText = section && NamedByText(section);
  Instance * table = Row::tbl.Get(e->editRow);
  Instance * db = table ? Table::Of(table)->db : nullptr;
  // Without a table, a database, or a transaction that begins, nothing is written. The error box
  // appears, and there is no rollback since nothing began.
  bool written = db && Database::Begin(db);
  const bool began = written;
  ForEachBox(self, [&written](Instance * box) {
    /* A hidden or unbound box has nothing to write. */
    const auto * d = FieldDataBox::Of(box);
    // After the first failed box, later boxes are not written. The loop only checks `written`.
    if (written && Window::visible.Get(box) && d->field && d->row) written = FieldDataBox::Save(box);
  });
  if (written) written = Database::Commit(db);
  if (!written) {
    // A rollback happens only when a transaction began. After a failed write or commit, the editor
    // keeps its modified flag and EditSave returns false.
    if (began) RollBack(table);
    ReportFailedSave(self);
    return false;
  }
  if (section) {
    Instance * list = L(section)->list;
    Instance * current = list ? ListBox::currentRow.Get(list) : nullptr;
    // With no current row the tag is 0. The name is then read with the editing row wherever
    // FindRecord leaves it.
    const int64 tag = current ? DataRow::tag.Get(current) : 0;
    // The editing row is moved back to the current row's record, so the name read next is that
    // record's.
    FindRecord(e->editRow, L(section)->fldId, tag);
    char * name = EntryName(section, e->editRow, (uint64)tag, byText);
    if (Instance * master = MasterOfSection(self)) EditSection::NotifyEditSave.Through(self, master, self, name);
    eSystem_Delete(name);
    if (list) {
      SortList(list);
      if (current) {
        ListBox::SetCurrentRow(list, nullptr, false);
        ListBox::SetCurrentRow(list, current, false);
      }
    }
  }
  // Modified is cleared only after a save that wrote and committed everything.
  SetModified(self, false);
  return true;
}

/* ---- Declarations ---- */

bool ListSection::Construct(Instance * self) {
  auto * s = Of(self);
  Window::caption.Set(self, DataText("List"));
  Window::size.Set(self, Size{710, 287});
  Window::anchor.Set(self, Offsets(3, 41, none, 64));
  // New answers Alt+W and Delete answers Alt+D. Both are anchored to the top, and OnResize later
  // places them from the right edge.
  s->btnNew = SectionButton(self, "New", KeyModifier::alt | KeyCode::w, Offsets(none, 24, 10, none), New_NotifyClicked);
  s->btnDelete =
      SectionButton(self, "Delete", KeyModifier::alt | KeyCode::d, Offsets(none, 24, 10, none), Delete_NotifyClicked);
  // The list exists only when ListBox is registered. Without it, most list methods return early on
  // the null member.
  if (ListBox::_class && (s->list = Held(ListBox::New()))) {
    Window::parent.Set(s->list, self);
    Window::anchor.Set(s->list, Offsets(6, 56, 10, 10));
    ListBox::alwaysHighLight.Set(s->list, true);
    // Selections reach List_NotifySelect on the section, which asks about unsaved changes before
    // letting the row change.
    ListBox::NotifySelect.SetOn(s->list, List_NotifySelect);
  }
  return true;
}

void ListSection::Destruct(Instance * self) {
  auto * s = Of(self);
  // Each held child is released once, through Drop, which clears the member first.
  Drop(s->btnNew);
  Drop(s->btnDelete);
  Drop(s->list);
}

void ListSection::Describe(ClassBuilder<ListSection> & c) {
  c.Member("fldId", "zda::Field", &Data::fldId);
  c.Member("fldName", "zda::Field", &Data::fldName);
  c.Member("fldActive", "zda::Field", &Data::fldActive);
  c.Member("btnNew", "zda::ButtonStyle", &Data::btnNew);
  c.Member("btnDelete", "zda::ButtonStyle", &Data::btnDelete);
  c.Member("list", "zovra::gui::controls::ListBox", &Data::list);
  // The editor, table and last row are private. They are changed through the editor and table
  // properties, or by the section's own methods.
  c.Member("editor", "zda::EditSection", &Data::editor, privateAccess);
  c.Member("table", "zda::Table", &Data::table, privateAccess);
  c.Member("lastRow", "zovra::gui::controls::DataRow", &Data::lastRow, privateAccess);
  // Four notifications get default bodies: save confirmation, list refill, delete confirmation
  // and, on EditSection, EditSave. NotifyNew, NotifyDeleting, NotifyDeleted and
  // NotifySelectListRow have none unless the master sets them.
  c.Virtual(NotifySaveConfirmation, ListSection_NotifySaveConfirmation);
  c.Virtual(NotifyRefillList, ListSection_NotifyRefillList);
  c.Virtual(NotifyNew);
  c.Virtual(NotifyDeleteConfirmation, ListSection_NotifyDeleteConfirmation);
  c.Virtual(NotifyDeleting);
  c.Virtual(NotifyDeleted);
  c.Virtual(NotifySelectListRow);
  // Editor and table have setters only. Setting them runs SetListEditor and SetListTable, which
  // link the pair and refill the list.
  c.Property<SetListEditor, nullptr>(editor);
  c.Property<SetListTable, nullptr>(table);
  c.Method("bool FilterNotifyChanged(zovra::gui::controls::DataBox dataBox, bool closeDropDown)",
           ListSection_FilterNotifyChanged);
  c.Method("void RefillList(void)", ListSection_RefillList);
  c.Method("void RefreshState(void)", ListSection_RefreshState);
  c.Method("void SelectFirst(void)", ListSection_SelectFirst);
  c.Method("void SelectListRow(zovra::gui::controls::DataRow row)", ListSection_SelectListRow);
  c.Override(Window::OnClose, ListSection_OnClose);
  c.Override(Window::OnPostCreate, ListSection_OnPostCreate);
  c.Override(Window::OnResize, ListSection_OnResize);
}

bool EditSection::Construct(Instance * self) {
  auto * e = Of(self);
  e->editBoxes.offset = 0;
  Window::tabCycle.Set(self, true);
  Window::caption.Set(self, DataText("Entry"));
  Window::size.Set(self, Size{710, 55});
  Window::anchor.Set(self, Offsets(none, 41, 3, 64));
  // The editing row is held for the section's life. Destruct gives it back through ReleaseRow, not
  // Drop.
  e->editRow = Held(Row::New());
  // The edit area is a deep-bordered, always-scrolling window that tab-cycles, and the field boxes
  // can be placed in it.
  if ((e->editArea = Held(Window::New()))) {
    Window::parent.Set(e->editArea, self);
    Window::borderStyle.Set(e->editArea, zovra::gui::BorderStyle::deep);
    Window::tabCycle.Set(e->editArea, true);
    Window::anchor.Set(e->editArea, Offsets(8, 54, 10, 10));
    Window::hasVertScroll.Set(e->editArea, true);
    Window::dontHideScroll.Set(e->editArea, true);
  }
  // Save answers Alt+V.
  e->btnSave =
      SectionButton(self, "Save", KeyModifier::alt | KeyCode::v, Offsets(none, 24, 10, none), Save_NotifyClicked);
  /* Revert has a key of its own: sharing Save's would let one key both keep and drop the changes. */
  e->btnReload =
      SectionButton(self, "Revert", KeyModifier::alt | KeyCode::r, Offsets(10, 24, none, none), Reload_NotifyClicked);
  return true;
}

void EditSection::Destruct(Instance * self) {
  auto * e = Of(self);
  // Only the links are freed. The boxes they name are not released here.
  while (void * link = e->editBoxes.first) {
    e->editBoxes.Remove(link);
    eSystem_Delete(link);
  }
  if (Instance * row = e->editRow) {
    // The member is cleared before ReleaseRow, so nothing reached during the release finds the row
    // still set.
    e->editRow = nullptr;
    ReleaseRow(row);
  }
  Drop(e->editArea);
  Drop(e->btnSave);
  Drop(e->btnReload);
}

void EditSection::Describe(ClassBuilder<EditSection> & c) {
  c.Member("list", "zda::ListSection", &Data::list);
  c.Member("table", "zda::Table", &Data::table);
  c.Member("editRow", "zda::Row", &Data::editRow);
  c.Member("listRow", "zovra::gui::controls::DataRow", &Data::listRow);
  c.Member("editBoxes", "zovra::sys::OldList", &Data::editBoxes);
  c.Member("editArea", "zovra::gui::Window", &Data::editArea);
  c.Member("btnSave", "zda::ButtonStyle", &Data::btnSave);
  c.Member("btnReload", "zda::ButtonStyle", &Data::btnReload);
  c.Virtual(NotifyInitFields);
  // Only NotifyEditSave has a default body: it renames the list row. The other three notifications
  // run only when the master sets them.
  c.Virtual(NotifyEditSave, EditSection_NotifyEditSave);
  c.Virtual(NotifyEditLoad);
  c.Virtual(NotifyEditClear);
  // Setting the table runs SetEditTable, which initialises every box when the table is not null.
  c.Property<SetEditTable, nullptr>(table);
  c.Method("void AddFieldEditor(zda::FieldDataBox box)", EditSection_AddFieldEditor);
  c.Method("void EditClear(void)", EditSection_EditClear);
  c.Method("void EditLoad(void)", EditSection_EditLoad);
  c.Method("void EditNew(void)", EditSection_EditNew);
  c.Method("bool EditSave(void)", EditSection_EditSave);
  c.Method("void InitFields(void)", EditSection_InitFields);
  c.Override(Window::OnPostCreate, EditSection_OnPostCreate);
}

}  // namespace zda
