/* TableDropBox: a drop box listing a table's records by name, tagged with their ids, optionally
 * only those linked to an id and less one; with an edit line it completes a typed name. The four
 * data boxes that configure it, and the Id type's editor, which builds one for every Id value
 * shown in a data box.
 *
 * The drop box's master is the data box it edits for. Its listing opens a second table object for
 * an Id filter (the index it builds there is the filter's), which goes again once the list is
 * filled.
 */
#include <cstring>
#include <string>

#include "data/dataAccess.h"
#include "data/dataTypes.h"
#include "data/dataTypesInternal.h"
#include "data/library.h"
#include "data/ui/dataWidgets.h"
#include "data/ui/fieldWidgets.h"
#include "data/ui/fieldWidgetsInternal.h"
#include "gui/controls/dataBox.h"
#include "gui/controls/dropBox.h"
#include "gui/controls/editBox.h"
#include "gui/controls/listBox.h"
#include "gui/controls/typeHooks.h"
#include "gui/core/key.h"
#include "object/form/classEntries.h"
#include "object/text/stringUtilities.h"
#include "object/types/dataTypes.h"

namespace zda {

using zovra::com::CallOnFree;
using zovra::gui::BorderStyle;
using zovra::gui::KeyCode;
using zovra::gui::ModifierFlag;
using zovra::gui::Size;
using zovra::gui::Window;
using zovra::gui::controls::BufferLocation;
using zovra::gui::controls::DataBox;
using zovra::gui::controls::DataRow;
using zovra::gui::controls::DropBox;
using zovra::gui::controls::DropBoxBits;
using zovra::gui::controls::EditBox;
using zovra::gui::controls::ListBox;
using namespace widgets;

namespace {

auto * D(Instance * self) { return TableDropBox::Of(self); }

bool IsTableDropBox(Instance * window) { return IsA(window, TableDropBox::_class); }

/* The field of `table` named as `field` is (a second table object has fields of its own). */
Instance * SameField(Instance * table, Instance * field) {
  // Fields are matched by name, because the second table object has Field objects of its own. A
  // null field or an unknown name gives null.
  const char * name = field ? Field::GetName(field) : nullptr;
  return name ? Table::FindField(table, name) : nullptr;
}

uint ReadId(Instance * row, Instance * field) {
  uint id = 0;
  TypedObject out{Id::_class, &id};
  // The id is read as the Id class. A null field or a failed read gives 0, which listings use as
  // the entry's tag.
  if (!field || !Row_GetData(row, field, &out)) return 0;
  return id;
}

void AddEntry(Instance * self, Instance * row, Instance * nameField, uint id) {
  char * name = GetNameString(row, nameField);
  // A record without a name gets an empty entry. Its tag is the record's id, which Id_NotifySelect
  // later writes to the data box.
  Instance * entry = DropBox::AddString(self, name ? name : "");
  if (entry) DataRow::tag.Set(entry, (int64)id);
  eSystem_Delete(name);
}

/* The records linked to `filter` through an Id field, read from a second table object with an
   index on that field. */
void ListLinkedById(Instance * self, Instance * table) {
  auto * d = D(self);
  Instance * db = Table::Of(table)->db;
  const char * name = Table::GetName(table);
  // The second object is opened by the table's name from the same database. Without a database or
  // a name, nothing is listed.
  Instance * second = db && name ? Database::OpenTable(db, name, MakeOpenOptions(OpenType::tableRows)) : nullptr;
  if (!second) return;
  Instance * filterField = SameField(second, d->filterField);
  Instance * idField = Table::FindField(second, DefaultIdField());
  Instance * nameField = SameField(second, d->nameField);
  // The filter, id and name fields must all exist in the second table. Otherwise the table is
  // opened and released, and nothing is listed.
  Instance * row = filterField && idField && nameField ? NewBoundRow(second) : nullptr;
  if (row) {
    FieldIndex key{filterField, IndexOrder::ascending, nullptr, nullptr, nullptr};
    // The index on the filter field, ascending, is built on the second object only, so the first
    // table's own index stays as it was.
    Table::GenerateIndex(second, 1, &key, false);
    uint filter = d->filter;
    Class * uintClass = NamedClass(TableDropBox::_class, "uint");
    if (Row_Find(row, filterField, MoveOptions::middle, MatchOptions::nil, TypedObject{uintClass, &filter})) {
      while (!Row::nil.Get(row)) {
        // The walk ends at the first record with another filter value, since the index keeps equal
        // values together. For filter 7, exclusion 3 and records with ids 2, 3 and 5, the entries
        // are 2 and 5.
        if (ReadId(row, filterField) != d->filter) break;
        const uint id = ReadId(row, idField);
        // An exclusion of 0 excludes nothing.
        if (!d->exclusion || d->exclusion != id) AddEntry(self, row, nameField, id);
        if (!Row_Next(row)) break;
      }
    }
    ReleaseRow(row);
  }
  /* The database's reference is the table's only one: it goes with it. */
  eInstance_DecRef(second);
}

/* The records whose IdList field holds `filter`, less those whose list holds the exclusion. */
void ListLinkedByList(Instance * self, Instance * table, Instance * idField) {
  auto * d = D(self);
  Class * listType = Field::GetType(d->filterField);
  // This walk reads every record of the table itself, not a second object.
  Instance * row = NewBoundRow(table);
  if (!row) return;
  while (Row_Next(row)) {
    Instance * list = nullptr;
    TypedObject out{listType, &list};
    Row_GetData(row, d->filterField, &out);
    const uint id = ReadId(row, idField);
    // For filter 4 and exclusion 9: a list {4, 7} is listed, {4, 9} is not, and {7} is not. With
    // an exclusion of 0 only the filter counts.
    const bool listed = IdList_Includes(list, d->filter) && !(d->exclusion && IdList_Includes(list, d->exclusion));
    // Each list read is freed with its own type's free function, before the next record is read.
    if (list) CallOnFree(listType, list);
    if (listed) AddEntry(self, row, d->nameField, id);
  }
  ReleaseRow(row);
}

/* ---- Properties ---- */

void SetFilter(Instance * self, uint value) {
  D(self)->filter = value;
  // Setting a filter always turns filtering on. Only a configuration's filtered flag turns it off
  // again.
  D(self)->filtered = true;
}
uint GetFilter(Instance * self) { return D(self)->filter; }
void SetNameField(Instance * self, Instance * field) { D(self)->nameField = field; }
void SetExclusion(Instance * self, uint value) { D(self)->exclusion = value; }
void SetTable(Instance * self, Instance * table) {
  D(self)->table = table;
  // The default name field is chosen only when none is set yet. A name field set before the table
  // is kept.
  if (table && !D(self)->nameField) D(self)->nameField = Table::FindField(table, DefaultNameField());
}
void SetFilterField(Instance * self, Instance * field) { D(self)->filterField = field; }

/* ---- Overrides ---- */

bool TableDropBox_OnCreate(Instance * self) {
  // The DropBox creation runs first, and its failure stops the creation. The list is filled only
  // once the window exists.
  if (auto base = Window::OnCreate.Of(DropBox::_class))
    if (!base(self)) return false;
  TableDropBox::Refill(self);
  return true;
}

/* Run on the box's master. */
bool TableDropBox_NotifySelect(Instance * master, Instance *, Instance *, uint32) {
  // This runs on the master, the data box being edited, and marks it modified.
  SetModified(master, true);
  return true;
}

void MoveToNextField(Instance * self) {
  if (Instance * parent = Window::Of(self)->parent) Window::CycleChildren(parent, true, false, false, true);
}

bool TableDropBox_OnKeyHit(Instance * self, uint32 key, uint32 ch) {
  // Del clears the selection, but only when a row is current. It returns false and does not pass
  // the key to DropBox.
  if (key == (uint32)KeyCode::del) {
    /* The list's current row changes to none, which tells the master once. */
    if (DropBox::currentRow.Get(self)) DropBox::SelectRow(self, nullptr);
    return false;
  }
  // The box is held so that Destroyed can be asked after the focus moves, since the move can run
  // handlers that release it.
  HeldInstance held(self);
  if (key == (uint32)KeyCode::enter) {
    MoveToNextField(self);
    // Enter moves the focus on to the next field. Unless that destroyed the box, the key then also
    // reaches DropBox's own handler.
    if (Destroyed(self)) return false;
  }
  auto base = Window::OnKeyHit.Of(DropBox::_class);
  return base ? base(self, key, ch) : true;
}

/* ---- The data boxes that configure the drop box ---- */

/* What OnConfigure passes on, from the data box's configuration, for either family. */
void Configure(DropConfiguration * c, void (*refill)(Instance *), Instance * editor) {
  // Only TableDropBox editors are configured. The Id editor of any other kind keeps its settings.
  if (!IsTableDropBox(editor)) return;
  if (refill) TableDropBox::Refill.SetOn(editor, refill);
  // Name and filter fields are copied only when set, so fields the editor already had are kept.
  if (c->nameField) TableDropBox::nameField.Set(editor, c->nameField);
  if (c->filterField) TableDropBox::filterField.Set(editor, c->filterField);
  // A filtered configuration goes through the filter property, which also sets filtered. An
  // unfiltered one clears only the flag and leaves the old filter value.
  if (c->filtered)
    TableDropBox::filter.Set(editor, c->filter);
  else
    D(editor)->filtered = false;
  // The exclusion and showNone are always copied, including 0 and false.
  TableDropBox::exclusion.Set(editor, c->exclusion);
  DropBox::showNone.Set(editor, c->showNone);
}

/* The instance's or subclass's RefillFunction when it differs from the class's own (none). */
template <typename Handle>
void (*OwnRefill(const Handle & handle, Instance * self, Class * cls))(Instance *) {
  auto own = handle.BodyOn(self);
  // The result is null when the body is the class's own, so Configure leaves the drop box's Refill
  // in place.
  return own && own != handle.Of(cls) ? own : nullptr;
}

void DropDataBox_OnConfigure(Instance * self, Instance * editor) {
  Configure(DropDataBox::Of(self), OwnRefill(DropDataBox::RefillFunction, self, DropDataBox::_class), editor);
}
void FieldDropDataBox_OnConfigure(Instance * self, Instance * editor) {
  Configure(FieldDropDataBox::Of(self), OwnRefill(FieldDropDataBox::RefillFunction, self, FieldDropDataBox::_class),
            editor);
}

/* The typed text is taken as an entry: an edit line whose new characters are completed. */
void AcceptText(Instance * editor) {
  if (!IsTableDropBox(editor)) return;
  DropBox::editText.Set(editor, true);
  // Completion is hooked through NotifyCharsAdded on the drop box's edit line. It runs only when
  // that edit box exists.
  if (Instance * edit = DropBox::editBox.Get(editor))
    EditBox::NotifyCharsAdded.SetOn(edit, TableDropBox_EditNotifyCharsAdded);
}

void EditDropDataBox_OnConfigure(Instance * self, Instance * editor) {
  // The data box's configuration is applied before typing is enabled. Both orders run on every
  // OnConfigure.
  DropDataBox_OnConfigure(self, editor);
  AcceptText(editor);
}
void EditFieldDropDataBox_OnConfigure(Instance * self, Instance * editor) {
  FieldDropDataBox_OnConfigure(self, editor);
  AcceptText(editor);
}

/* The id the data box holds, when its value is one. */
bool CurrentId(Instance * self, uint * id) {
  auto * box = DataBox::Of(self);
  // Values held through class, no-head or struct types are not ids. For these, and for a box with
  // no data or type, there is no id to remember.
  if (!box->data || !box->type || box->type->type == normalClass || box->type->type == noHeadClass) return false;
  if (box->type->type == structClass) return false;
  *id = *static_cast<const uint *>(box->data);
  return true;
}

/* The drop box refilled under the box's configuration, the remembered id chosen again. */
void RefillEditor(Instance * self) {
  Instance * editor = DataBox::Of(self)->editor;
  if (!IsTableDropBox(editor)) return;
  HeldInstance held(self);
  HeldInstance heldEditor(editor);
  uint id = 0;
  // The id is read before the refill, because the refill clears the list and its selection.
  const bool hadId = CurrentId(self, &id);
  // The configuration is applied again first, so the refill uses the data box's current filter,
  // exclusion and fields.
  DataBox::OnConfigure(self, editor);
  TableDropBox::Refill(editor);
  // The remembered id is chosen again by its tag, but only when the editor survived the refill.
  if (hadId && !Destroyed(editor)) DropBox::SelectRow(editor, DropBox::FindSubRow(editor, (int64)id));
}

bool EditFieldDropDataBox_OnAddTextEntry(Instance *, Instance * row, Instance * dropBox, const char * entry) {
  if (!row || !IsTableDropBox(dropBox)) return false;
  // This is the default: it adds a record and writes the typed text to the drop box's name field.
  // It returns true even when there is no name field.
  Row_Add(row);
  Class * text = NamedClass(TableDropBox::_class, "char *");
  Instance * nameField = D(dropBox)->nameField;
  if (nameField) Row_SetData(row, nameField, TypedObject{text, const_cast<char *>(entry)});
  return true;
}

bool EditFieldDropDataBox_Save(Instance * self) {
  Instance * dropBox = DataBox::Of(self)->editor;
  // A text is added as a record only when no row is selected. A chosen entry is saved as usual.
  if (IsTableDropBox(dropBox) && !DropBox::currentRow.Get(dropBox)) {
    const char * typed = DropBox::contents.Get(dropBox);
    const std::string entry = typed ? typed : "";
    Instance * table = D(dropBox)->table;
    if (!entry.empty() && table) {
      HeldInstance held(self);
      HeldInstance heldBox(dropBox);
      Instance * row = NewBoundRow(table);
      if (row) {
        EditFieldDropDataBox::OnAddTextEntry(self, row, dropBox, entry.c_str());
        // The new record's system id is read before the row is released, then used to select the
        // refilled entry.
        const uint id = Row::sysID.Get(row);
        ReleaseRow(row);
        TableDropBox::Refill(dropBox);
        if (!Destroyed(dropBox)) DropBox::SelectRow(dropBox, DropBox::FindSubRow(dropBox, (int64)id));
      }
    }
  }
  // The ordinary field save always runs last, whether or not a record was added.
  return FieldDataBox_Save(self);
}

/* ---- The Id type's editor ---- */

/* Run on the data box, the drop box's master. */
bool Id_NotifySelect(Instance * dataBox, Instance *, Instance * row, uint32 mods) {
  // No row gives id 0. The closing-drop-down modifier decides SetData's second argument.
  uint id = row ? (uint)DataRow::tag.Get(row) : 0;
  DataBox::SetData(dataBox, &id, (mods & ModifierFlag::closingDropDown) != 0);
  return true;
}

bool Id_NotifyTextEntry(Instance *, Instance * dropBox, const char * text, bool) {
  std::string trimmed = text ? text : "";
  const size_t first = trimmed.find_first_not_of(' ');
  // Only spaces are trimmed, so "  Smith " becomes "Smith". The match against entries below is
  // exact and whole.
  trimmed = first == std::string::npos ? std::string() : trimmed.substr(first, trimmed.find_last_not_of(' ') - first + 1);
  Instance * list = DropBox::listBox.Get(dropBox);
  Instance * found = nullptr;
  for (Instance * r = list ? ListBox::firstRow.Get(list) : nullptr; r && !found; r = DataRow::GetNextRow(r)) {
    const char * s = DataRow::string.Get(r);
    if (s && trimmed == s) found = r;
  }
  if (found) {
    DropBox::SelectRow(dropBox, found);
  } else {
    // The contents are set with changeContents off, so the typed text stays shown while the
    // selection is cleared. Then it is turned back on.
    DropBox::changeContents.Set(dropBox, false);
    DropBox::contents.Set(dropBox, trimmed.c_str());
    DropBox::SelectRow(dropBox, nullptr);
    DropBox::changeContents.Set(dropBox, true);
  }
  return true;
}

Instance * Id_OnEdit(Class * cls, const uint * data, Instance * dataBox, Instance * obsolete, int x, int y, int w, int h,
                     void * userData) {
  /* An id of no table can only be typed as its number. */
  if (!IdTableOf(cls) || !TableDropBox::_class)
    return zovra::gui::controls::Default_OnEdit(cls, const_cast<uint *>(data), dataBox, obsolete, x, y, w, h, userData);
  // Without a data box there is nothing to edit in, so no editor is made.
  if (!dataBox) return nullptr;
  auto * box = DataBox::Of(dataBox);
  // An editor is reused only when the data box keeps its editor. Otherwise a new drop box is made
  // on each edit.
  Instance * editor = box->keepEditor ? box->editor : nullptr;
  if (!editor) {
    editor = TableDropBox::New();
    if (!editor) return nullptr;
    Window::parent.Set(editor, dataBox);
    Window::borderStyle.Set(editor, BorderStyle::none);
    Window::anchor.Set(editor, Offsets(0, 0, 0, 0));
    Window::modifyVirtualArea.Set(editor, false);
    DropBox::activeStipple.Set(editor, false);
    DropBox::showNone.Set(editor, true);
    // Class data is read only when `cls` derives from Id. Otherwise the name field and table stay
    // null and the list stays empty.
    Id::ClassData * c = cls && Id::_class && eClass_IsDerived(cls, Id::_class) ? Id::ClassDataOf(cls) : nullptr;
    TableDropBox::nameField.Set(editor, c && c->nameField ? *c->nameField : nullptr);
    TableDropBox::table.Set(editor, c && c->table ? *c->table : nullptr);
    DropBox::NotifySelect.SetOn(editor, Id_NotifySelect);
    DropBox::NotifyTextEntry.SetOn(editor, Id_NotifyTextEntry);
    if (c && c->refill) TableDropBox::Refill.SetOn(editor, c->refill);
  }
  HeldInstance held(editor);
  // The configuration is applied before Create, so the refill that OnCreate runs already uses the
  // data box's filter and fields.
  DataBox::OnConfigure(dataBox, editor);
  Window::Create(editor);
  const uint id = data ? *data : 0;
  Instance * row = DropBox::FindSubRow(editor, (int64)id);
  DropBox::SelectRow(editor, row);
  if (!row && id) {
    uint same = id;
    DataBox::SetData(dataBox, &same, false);
  }
  // Every parent of the selected row is expanded, so the selection is visible in the list.
  for (Instance * up = row ? DataRow::parent.Get(row) : nullptr; up; up = DataRow::parent.Get(up))
    DataRow::collapsed.Set(up, false);
  return editor;
}

}  // namespace

/* ---- Methods ---- */

void TableDropBox_Refill(Instance * self) {
  if (!self) return;
  HeldInstance held(self);
  // The list is cleared first. Without a table, an id field or a name field, it stays empty.
  DropBox::Clear(self);
  auto * d = D(self);
  Instance * table = d->table;
  Instance * idField = table ? Table::FindField(table, DefaultIdField()) : nullptr;
  if (table && idField && d->nameField) {
    // Filtering applies only with both a filter field and the filtered flag. A filter field that
    // is neither Id nor IdList leaves the list empty.
    if (d->filterField && d->filtered) {
      Class * filterType = Field::GetType(d->filterField);
      if (filterType && Id::_class && eClass_IsDerived(filterType, Id::_class))
        ListLinkedById(self, table);
      else if (filterType && IdList::_class && eClass_IsDerived(filterType, IdList::_class))
        ListLinkedByList(self, table, idField);
    } else if (Instance * row = NewBoundRow(table)) {
      while (Row_Next(row)) {
        const uint id = ReadId(row, idField);
        // An exclusion of 0 excludes nothing. Any other value drops that one id.
        if (d->exclusion && d->exclusion == id) continue;
        AddEntry(self, row, d->nameField, id);
      }
      ReleaseRow(row);
    }
  }
  DropBox::Sort(self, nullptr, 1);
}

bool TableDropBox_EditNotifyCharsAdded(Instance *, Instance * editBox, BufferLocation, BufferLocation, bool) {
  if (!editBox) return true;
  auto installed = EditBox::NotifyUpdate.BodyOn(editBox);
  // The update handler is installed only while the class's own is in place. Many added characters
  // before one update therefore install it only once.
  if (installed == EditBox::NotifyUpdate.Of(editBox->_class))
    EditBox::NotifyUpdate.SetOn(editBox, TableDropBox_EditNotifyUpdate);
  return true;
}

void TableDropBox_EditNotifyUpdate(Instance * self, Instance * editBox) {
  if (!editBox) return;
  /* Once: the handler goes before the text changes, so the change does not run it again. */
  EditBox::NotifyUpdate.SetOn(editBox, EditBox::NotifyUpdate.Of(editBox->_class));
  auto * e = EditBox::Of(editBox);
  const char * contents = EditBox::contents.Get(editBox);
  const std::string typed = contents ? contents : "";
  // Completion happens only when the text is not empty and the caret stands at its end.
  if (typed.empty() || EditBox::charPos.Get(editBox) != (int)typed.size()) return;
  // Completion is skipped when a selection exists, so text the user has marked is not replaced.
  if (e->selX != e->x || e->selY != e->y || e->selLine != e->line) return;
  Instance * list = self ? DropBox::listBox.Get(self) : nullptr;
  for (Instance * r = list ? ListBox::firstRow.Get(list) : nullptr; r; r = DataRow::GetNextRow(r)) {
    const char * s = DataRow::string.Get(r);
    if (!s || strlen(s) < typed.size()) continue;
    std::string text = s;
    // The first row whose text begins with the typed text is taken, as SearchString finds it at
    // position 0. Rows shorter than the typed text were already skipped.
    if (zovra::sys::SearchString(text.data(), 0, typed.c_str(), false, false) != text.data()) continue;
    EditBox::contents.Set(editBox, text.c_str());
    zovra::gui::controls::EditLine * line = EditBox::Of(editBox)->line;
    // Typed "Jo" with an entry "Jones" shows "Jones", with columns 2 to 5 selected, so the next
    // key replaces the completed part.
    EditBox_Select(editBox, line, 0, (int)typed.size(), line, 0, (int)text.size());
    break;
  }
}

void DropDataBox_Refill(Instance * self) {
  if (!self || !DataBox::Of(self)->editor) return;
  /* The list emptied and filled again is no change of the value. */
  auto own = DataBox::NotifyChanged.BodyOn(self);
  // The class's own NotifyChanged is in place during the refill. The instance's handler is
  // restored after, so the refill does not report a change.
  DataBox::NotifyChanged.SetOn(self, DataBox::NotifyChanged.Of(DataBox::_class));
  RefillEditor(self);
  DataBox::NotifyChanged.SetOn(self, own);
}

void FieldDropDataBox_Refill(Instance * self) {
  // This family refills without suspending NotifyChanged, so its handler sees the refill.
  if (self && DataBox::Of(self)->editor) RefillEditor(self);
}

/* ---- Declarations ---- */

bool TableDropBox::Construct(Instance * self) {
  // These are placement and border defaults. Id_OnEdit replaces both for the editors it makes.
  Window::anchor.Set(self, Offsets(130, 180, 10, none));
  Window::borderStyle.Set(self, BorderStyle::deep);
  return true;
}

void TableDropBox::Describe(ClassBuilder<TableDropBox> & c) {
  c.Member("filter", "uint", &Data::filter);
  c.Member("filtered", "bool", &Data::filtered);
  c.Member("nameField", "zda::Field", &Data::nameField);
  c.Member("exclusion", "uint", &Data::exclusion);
  c.Member("table", "zda::Table", &Data::table);
  c.Member("filterField", "zda::Field", &Data::filterField);
  c.Virtual(Refill, TableDropBox_Refill);
  // Setting filter through the property also sets filtered.
  c.Property<SetFilter, GetFilter>(filter);
  c.Property<SetNameField, nullptr>(nameField);
  c.Property<SetExclusion, nullptr>(exclusion);
  c.Property<SetTable, nullptr>(table);
  c.Property<SetFilterField, nullptr>(filterField);
  c.Method(
      "bool EditNotifyCharsAdded(zovra::gui::controls::EditBox editBox, zovra::gui::controls::BufferLocation before, "
      "zovra::gui::controls::BufferLocation after, bool pasteOperation)",
      TableDropBox_EditNotifyCharsAdded);
  c.Method("void EditNotifyUpdate(zovra::gui::controls::EditBox editBox)", TableDropBox_EditNotifyUpdate);
  c.Override(Window::OnCreate, TableDropBox_OnCreate);
  c.Override(Window::OnKeyHit, TableDropBox_OnKeyHit);
  // Selecting in any table drop box marks its master modified.
  c.Override(DropBox::NotifySelect, TableDropBox_NotifySelect);
}

namespace {

/* The configuration's members and properties, the same for both families. */
template <typename Self>
void DescribeConfiguration(ClassBuilder<Self> & c) {
  using Data = DropConfiguration;
  c.Member("nameField", "zda::Field", &Data::nameField);
  c.Member("filterField", "zda::Field", &Data::filterField);
  c.Member("exclusion", "uint", &Data::exclusion);
  // The configuration's filter and filtered pair behave like the drop box's own: the filter
  // property sets both.
  c.Member("filter", "uint", &Data::filter);
  c.Member("filtered", "bool", &Data::filtered);
  c.Member("showNone", "bool", &Data::showNone);
}

template <typename Self>
struct ConfigurationAccessors {
  static void SetFilter(Instance * self, uint v) {
    // As with the drop box, a filter set here always turns filtering on. The filtered property can
    // clear it again.
    Self::Of(self)->filter = v;
    Self::Of(self)->filtered = true;
  }
  static uint GetFilter(Instance * self) { return Self::Of(self)->filter; }
  static void SetFiltered(Instance * self, bool v) { Self::Of(self)->filtered = v; }
  static void SetExclusion(Instance * self, uint v) { Self::Of(self)->exclusion = v; }
  static void SetFilterField(Instance * self, Instance * v) { Self::Of(self)->filterField = v; }
  static void SetNameField(Instance * self, Instance * v) { Self::Of(self)->nameField = v; }
  static void SetShowNone(Instance * self, bool v) { Self::Of(self)->showNone = v; }
};

template <typename Self>
void DescribeProperties(ClassBuilder<Self> & c) {
  using A = ConfigurationAccessors<Self>;
  c.template Property<A::SetFilter, A::GetFilter>(Self::filter);
  c.template Property<A::SetFiltered, nullptr>(Self::filtered);
  c.template Property<A::SetExclusion, nullptr>(Self::exclusion);
  c.template Property<A::SetFilterField, nullptr>(Self::filterField);
  c.template Property<A::SetNameField, nullptr>(Self::nameField);
  c.template Property<A::SetShowNone, nullptr>(Self::showNone);
}

}  // namespace

bool DropDataBox::Construct(Instance * self) {
  // The box is 24 px high, keeping its width. keepEditor makes Id_OnEdit reuse the drop box it
  // made before.
  Window::size.Set(self, Size{Window::size.Get(self).w, 24});
  DataBox::Of(self)->keepEditor = true;
  Window::borderStyle.Set(self, BorderStyle::deep);
  // By default this family has no none entry, while FieldDropDataBox starts with one.
  Of(self)->showNone = false;
  return true;
}

void DropDataBox::Describe(ClassBuilder<DropDataBox> & c) {
  DescribeConfiguration(c);
  // The virtual has no body. OwnRefill passes one to the drop box only when an instance or
  // subclass sets it.
  c.Virtual(RefillFunction);
  DescribeProperties(c);
  c.Method("void Refill(void)", DropDataBox_Refill);
  c.Override(DataBox::OnConfigure, DropDataBox_OnConfigure);
}

void EditDropDataBox::Describe(ClassBuilder<EditDropDataBox> & c) {
  c.Override(DataBox::OnConfigure, EditDropDataBox_OnConfigure);
}

bool FieldDropDataBox::Construct(Instance * self) {
  Window::size.Set(self, Size{Window::size.Get(self).w, 24});
  DataBox::Of(self)->keepEditor = true;
  Of(self)->showNone = true;
  return true;
}

void FieldDropDataBox::Describe(ClassBuilder<FieldDropDataBox> & c) {
  DescribeConfiguration(c);
  c.Virtual(RefillFunction);
  DescribeProperties(c);
  c.Method("void Refill(void)", FieldDropDataBox_Refill);
  c.Override(DataBox::OnConfigure, FieldDropDataBox_OnConfigure);
}

void EditFieldDropDataBox::Describe(ClassBuilder<EditFieldDropDataBox> & c) {
  c.Override(DataBox::OnConfigure, EditFieldDropDataBox_OnConfigure);
  // The save override first adds a typed name as a new record, then saves as FieldDataBox does.
  c.Override(FieldDataBox::Save, EditFieldDropDataBox_Save);
  c.Virtual(OnAddTextEntry, EditFieldDropDataBox_OnAddTextEntry);
}

bool RegisterIdEditor(Module * module) {
  Class * cls = eSystem_FindClass(module, "zda::Id");
  // Without a registered zda::Id class nothing is installed, and registration reports failure.
  if (!cls) return false;
  zovra::com::ClassEntries id(cls, module);
  // Every Id value shown in a data box is then edited through Id_OnEdit.
  id.OnEdit(Id_OnEdit);
  return id.Succeeded();
}

}  // namespace zda
