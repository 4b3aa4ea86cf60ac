/* The study selection window: its list of answers, choosing a row and reading the chosen cells. */
#include "app/studySelection.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "app/formHelpers.h"
#include "app/formRules.h"
#include "app/programBoxes.h"
#include "app/settings.h"
#include "app/sheetrelay.h"
#include "dicom/dicomServices.h"
#include "gui/controls/button.h"
#include "gui/controls/listBox.h"
#include "gui/core/anchor.h"
#include "gui/core/control.h"
#include "gui/core/keyCodes.h"
#include "gui/core/window.h"
#include "object/memory/memory.h"
#include "object/registry/heldReference.h"
#include "object/text/stringUtilities.h"

namespace zovra::app {

namespace {

using zovra::dicom::StudyRow;
using zovra::gui::Window;
using zovra::gui::controls::Button;
using zovra::gui::controls::DataField;
using zovra::gui::controls::DataRow;
using zovra::gui::controls::ListBox;

/* ORDER study list columns: member, header, width. */
struct Column {
  // Pointer to the Data member that holds this column's DataField. Construct, AddStudyRow, CellsOf
  // and Destruct all walk the columns table, but Describe names the members by hand.
  Instance * StudySelection::Data::*field;
  const char * header;
  int width;
  // The StudyRow string this column shows; CellsOf writes the visible cell back into it.
  std::string StudyRow::*cell;
};
// The order here is the list's column order, because Construct adds the fields to the list in this
// order.
const Column columns[] = {
    {&StudySelection::Data::patientNameField, "Patient's Name", 120, &StudyRow::name},
    {&StudySelection::Data::patientIDField, "Patient ID", 100, &StudyRow::patientID},
    {&StudySelection::Data::birthDateField, "Birth Date", 65, &StudyRow::birthDate},
    {&StudySelection::Data::sexField, "Sex", 40, &StudyRow::sex},
    {&StudySelection::Data::accessionField, "Accession Number", 110, &StudyRow::accessionNumber},
    {&StudySelection::Data::modalityField, "Modality", 60, &StudyRow::modality},
    {&StudySelection::Data::dateField, "Date", 50, &StudyRow::date},
    {&StudySelection::Data::timeField, "Time", 50, &StudyRow::time},
    {&StudySelection::Data::descriptionField, "Description", 100, &StudyRow::description},
};

/* A row's tag: its answer as it came (the UID, and what its character set left unread). */
const StudyRow * RowTag(Instance * row) { return reinterpret_cast<const StudyRow *>((intptr_t)DataRow::Of(row)->tag); }

// Deletes the StudyRow copy that AddStudyRow allocated for each row, and zeroes the tag so a later
// call (ClearList, then Destruct) deletes nothing twice.
void FreeTags(Instance * list) {
  if (!list) return;
  for (Instance * row = ListBox::firstRow.Get(list); row; row = DataRow::Of(row)->next) {
    delete RowTag(row);
    DataRow::Of(row)->tag = 0;
  }
}

/* Closing the window (Escape, its close box, the main window closing) gives up a look-up still
   running: the archive is asked to stop, and aborted when it does not. */
bool StudySelection_OnClose(Instance * self, bool) {
  // The flag is cleared before cancelling, so a second close, or a Choose that follows, treats the
  // look-up as over and does not cancel it again.
  StudySelection::Data * d = StudySelection::Of(self);
  if (d->lookUpInProgress) {
    d->lookUpInProgress = false;
    zovra::dicom::CancelStudyLookUp(requestSocket);
  }
  return true;
}

bool StudySelection_OnPostCreate(Instance * self) {
  // Activates the list once the window exists, if Construct made one.
  if (Instance * list = StudySelection::Of(self)->studyList) zovra::gui::Window_Activate(list);
  return true;
}

bool StudySelection_OnKeyDown(Instance * self, uint32 key, uint32) {
  // Escape destroys the window with code 0; every key is reported as handled.
  if (key == zovra::gui::KeyCode::escape) Window::Destroy(self, 0);
  return true;
}

bool StudySelection_OkClicked(Instance * self, Instance *, int, int, uint32) {
  StudySelection::Choose(self);
  return true;
}

/* A double click does what the OK button does. */
bool StudySelection_DoubleClicked(Instance * self, Instance *, int x, int y, uint32 mods) {
  // Passes okButton as the sender, so the OK handler gets the same arguments a real click would.
  return StudySelection_OkClicked(self, StudySelection::Of(self)->okButton, x, y, mods);
}

// Requires exactly `count` ASCII digits. Signs and blanks are rejected, so Number's std::stoi only
// ever sees digits and cannot throw.
bool AllDigits(const std::string & text, size_t count) {
  if (text.size() != count) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// For example, text "12345678" with at 4 and count 2 reads "56", giving 56.
int Number(const std::string & text, size_t at, size_t count) { return std::stoi(text.substr(at, count)); }

/* "YYYYMMDD" of a real date of the years 1-9999; false for anything else. */
bool ReadDate(const std::string & text, int * year, int * month, int * day) {
  // Needs 8 digits. Year 0 is refused here (e.g. "00000101"); the check of month and day against
  // the calendar is left to IsFormBirthDate.
  if (!AllDigits(text, 8)) return false;
  const int y = Number(text, 0, 4), m = Number(text, 4, 2), d = Number(text, 6, 2);
  if (!y || !IsFormBirthDate(y, m, d)) return false;
  *year = y;
  *month = m;
  *day = d;
  return true;
}

/* "HHMMSS" of a time of day; false for anything else. */
bool ReadTime(const std::string & text, int * hour, int * minute, int * second) {
  // Takes 6 digits only, so no part can be negative. "235959" is accepted and "240000" is refused
  // on its hour.
  if (!AllDigits(text, 6)) return false;
  const int h = Number(text, 0, 2), m = Number(text, 2, 2), s = Number(text, 4, 2);
  if (h > 23 || m > 59 || s > 59) return false;
  *hour = h;
  *minute = m;
  *second = s;
  return true;
}

// Only space and tab count as blanks; other whitespace is kept.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A text made only of blanks trims to an empty string.
std::string TrimmedBlanks(const std::string & text) {
  size_t first = 0, last = text.size();
  while (first < last && IsBlank(text[first])) first++;
  while (last > first && IsBlank(text[last - 1])) last--;
  return text.substr(first, last - first);
}

/* The group of a name the form takes: the alphabetic one (before any "="), or when it holds no
   name the ideographic one, else the phonetic one. */
std::string NameGroup(const std::string & name) {
  // Splits at '=' into at most three groups; text after a third '=' is dropped, e.g. "a=b=c=d"
  // gives a, b, c. The first push always happens, so groups[0] exists.
  std::vector<std::string> groups;
  for (size_t at = 0; groups.size() < 3;) {
    const size_t end = name.find('=', at);
    groups.push_back(name.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  // A group made only of blanks and carets holds no name. For "^=A^B" the first group "^" is
  // skipped and "A^B" is returned.
  for (const std::string & group : groups)
    if (group.find_first_not_of(" \t^") != std::string::npos) return group;
  // When no group holds a name, the first one is returned as it is, possibly blanks or carets
  // only.
  return groups[0];
}

/* The box's text naming the fields left empty: those the answer's character set could not decode
   (with the set), then those whose value breaks the field's rule. */
std::string LeftOutText(const ChosenStudy & s) {
  // Builds ": a, b, c" from the field names, the colon going before the first one.
  const auto names = [](const std::vector<const char *> & fields) {
    std::string text;
    for (size_t i = 0; i < fields.size(); i++) text += (i ? ", " : ": ") + std::string(fields[i]);
    return text;
  };
  std::string text;
  // The singular or plural sentence follows the count; an empty character set is shown as
  // "(none)".
  if (!s.unread.empty()) {
    text = s.unread.size() > 1 ? "These values cannot be read in character set " :
                                 "This value cannot be read in character set ";
    text += (s.characterSet.empty() ? "(none)" : s.characterSet) + names(s.unread);
  }
  if (!s.refused.empty()) {
    // The undecoded fields and the refused fields are given on separate lines.
    if (!text.empty()) text += "\n";
    text += (s.refused.size() > 1 ? "These values do not fit their fields" : "This value does not fit its field") +
            names(s.refused);
  }
  return text;
}

/* Last, first and middle name of a name cell. */
std::vector<std::string> NameParts(const std::string & name, bool circumflex) {
  std::vector<std::string> parts;
  // Splits at '^' into three parts at most, each trimmed of blanks; text after a third '^' is
  // dropped, e.g. "A ^ B^C^D" gives "A", "B", "C".
  if (circumflex) {
    size_t at = 0;
    while (parts.size() < 3) {
      const size_t end = name.find('^', at);
      parts.push_back(TrimmedBlanks(name.substr(at, end == std::string::npos ? std::string::npos : end - at)));
      if (end == std::string::npos) break;
      at = end + 1;
    }
  } else {
    // TokenizeWith takes a writable char buffer, hence this NUL-terminated copy. The parts are
    // copied into strings before `copy` goes out of scope.
    std::vector<char> copy(name.begin(), name.end());
    copy.push_back('\0');
    char * tokens[3] = {};
    const int count = zovra::sys::TokenizeWith(copy.data(), 3, tokens, " ^", false);
    for (int i = 0; i < count; i++) parts.push_back(tokens[i]);
  }
  // Pads with empty strings, so callers can always index parts 0 to 2.
  parts.resize(3);
  return parts;
}

}  // namespace

/* ---- Reading a chosen row ---- */

/* A text cell as its field may hold it; empty when it breaks the field's rule, the field then
   named in `refused` (once). */
static std::string Kept(const std::string & text, const FieldRule & rule, std::vector<const char *> * refused) {
  // The three name parts share NAME_PART_RULE. Matching on rule.name means a rule's field is
  // listed once, however many of its values fail.
  if (KeepsRule(text.c_str(), rule)) return text;
  if (std::find(refused->begin(), refused->end(), rule.name) == refused->end()) refused->push_back(rule.name);
  return "";
}

ChosenStudy ReadChosenStudy(const StudyRow & row, bool useCircumflexForCFind) {
  ChosenStudy s;
  // The UID is taken only when the answer carried a tag and its trimmed text passes IsValidUID.
  const std::string uid = TrimmedBlanks(row.tag);
  s.hasUID = row.hasTag && IsValidUID(uid);
  if (s.hasUID) s.uid = uid;
  const std::string group = NameGroup(row.name);
  // An empty group leaves hasName false and the three name strings empty.
  if (!group.empty()) {
    s.hasName = true;
    const std::vector<std::string> parts = NameParts(group, useCircumflexForCFind);
    s.lastName = Kept(parts[0], NAME_PART_RULE, &s.refused);
    s.firstName = Kept(parts[1], NAME_PART_RULE, &s.refused);
    s.middleName = Kept(parts[2], NAME_PART_RULE, &s.refused);
  }
  s.patientID = Kept(row.patientID, PATIENT_ID_RULE, &s.refused);
  s.accessionNumber = Kept(row.accessionNumber, ACCESSION_NUMBER_RULE, &s.refused);
  s.description = Kept(row.description, DESCRIPTION_RULE, &s.refused);
  // Modality is taken as it came, with no rule applied.
  s.modality = row.modality;
  // The first character is cast to unsigned char before toupper, so bytes above 127 stay in
  // toupper's range.
  if (!row.sex.empty()) s.sex = (char)toupper((unsigned char)row.sex[0]);
  int month = 0;
  // ReadDate gives months 1-12 and the form keeps them 0-based, so 12 becomes 11. On failure
  // hasDate stays false and the fields stay 0.
  if (ReadDate(row.date, &s.year, &month, &s.day)) {
    s.hasDate = true;
    s.month = month - 1;
  }
  s.hasTime = ReadTime(row.time, &s.hour, &s.minute, &s.second);
  // The birth date keeps its month 1-12, unlike the study date.
  s.hasBirthDate = ReadDate(row.birthDate, &s.bdYear, &s.bdMonth, &s.bdDay);
  s.characterSet = row.characterSet;
  // The order of this table is the order in which the undecoded fields are named.
  const struct {
    bool unread;
    const char * field;
  } texts[] = {{row.unreadName, NAME_PART_RULE.name},
               {row.unreadPatientID, PATIENT_ID_RULE.name},
               {row.unreadAccessionNumber, ACCESSION_NUMBER_RULE.name},
               {row.unreadDescription, DESCRIPTION_RULE.name}};
  for (const auto & t : texts)
    if (t.unread) s.unread.push_back(t.field);
  return s;
}

// Read on each call, so it follows whatever settings are in use at that moment.
bool UseCircumflexForCFind() { return settings && DICOMScanSettings::Of(settings)->useCircumflexForCFind; }

/* ---- The window ---- */

void StudySelection::ClearList(Instance * self) {
  Data * d = Of(self);
  // The tags can only be reached through the rows, so they are freed before the list is emptied.
  FreeTags(d->studyList);
  if (d->studyList) ListBox::Clear(d->studyList);
}

Instance * StudySelection::AddStudyRow(Instance * self, const StudyRow & cells) {
  Data * d = Of(self);
  Instance * row = d->studyList ? ListBox::AddRow(d->studyList) : nullptr;
  if (!row) return nullptr;
  // The tag holds a heap copy of the whole answer as an integer; FreeTags and Destruct delete it.
  DataRow::Of(row)->tag = (int64)(intptr_t) new StudyRow(cells);
  for (const Column & c : columns) DataRow::SetData(row, d->*c.field, (cells.*c.cell).c_str());
  return row;
}

int StudySelection::RowCount(Instance * self) {
  int count = 0;
  // Counts by walking the row chain; without a list the count is 0.
  if (Instance * list = Of(self)->studyList)
    for (Instance * row = ListBox::firstRow.Get(list); row; row = DataRow::Of(row)->next) count++;
  return count;
}

void StudySelection::SortRows(Instance * self) {
  Data * d = Of(self);
  if (!d->studyList) return;
  // The sort applied last is the primary key. With a sort that keeps equal rows in place, rows end
  // up by date descending, and by time within one date.
  ListBox::Sort(d->studyList, d->timeField, -1);
  ListBox::Sort(d->studyList, d->dateField, -1);
}

StudyRow StudySelection::CellsOf(Instance * self, Instance * row) {
  Data * d = Of(self);
  StudyRow cells;
  if (!row) return cells;
  // The fields that are not shown (UID, character set, unread flags) come from the tag copy; the
  // visible cells below are read from the list itself.
  if (const StudyRow * answer = RowTag(row)) {
    cells.tag = answer->tag;
    cells.hasTag = answer->hasTag;
    cells.characterSet = answer->characterSet;
    cells.unreadName = answer->unreadName;
    cells.unreadPatientID = answer->unreadPatientID;
    cells.unreadAccessionNumber = answer->unreadAccessionNumber;
    cells.unreadDescription = answer->unreadDescription;
  }
  for (const Column & c : columns) {
    const char * text = static_cast<const char *>(DataRow::GetData(row, d->*c.field));
    cells.*c.cell = text ? text : "";
  }
  return cells;
}

void StudySelection::Choose(Instance * self) {
  Data * d = Of(self);
  // Without a list or a current row, nothing happens.
  Instance * row = d->studyList ? ListBox::currentRow.Get(d->studyList) : nullptr;
  if (!row) return;
  const ChosenStudy study = ReadChosenStudy(CellsOf(self, row), UseCircumflexForCFind());
  if (mainWindow) FillForm(mainWindow, study);
  /* The list stays while answers may still come. */
  if (!d->lookUpInProgress) Window::Destroy(self, 0);
  /* A value left empty is named, or the operator would take the empty field for the archive's. */
  if (!study.unread.empty() || !study.refused.empty())
    ShowProgramBox(mainWindow, "Study Look Up", LeftOutText(study).c_str());
}

bool StudySelection::Construct(Instance * self) {
  Data * d = Of(self);
  // autoCreate is off, so the window appears only when LookUp calls Window::Create.
  Window::caption.Set(self, "Please select a study");
  Window::borderStyle.Set(self, zovra::gui::BorderStyle::sizable);
  Window::hasClose.Set(self, true);
  Window::tabCycle.Set(self, true);
  Window::size.Set(self, {830, 300});
  Window::autoCreate.Set(self, false);

  // Each column's DataField is held once, in its Data member, and Destruct releases it.
  for (const Column & c : columns) {
    Instance * field = NewHeld(DataField::_class);
    if (!field) return false;
    DataField::header.Set(field, c.header);
    DataField::width.Set(field, c.width);
    d->*c.field = field;
  }
  d->studyList = NewHeld(ListBox::_class);
  d->okButton = NewHeld(Button::_class);
  if (!d->studyList || !d->okButton) return false;

  Instance * list = d->studyList;
  Window::parent.Set(list, self);
  // The list keeps 8 from the left, top and right, and 32 from the bottom: the button's 8 margin
  // plus its 22 height leaves 2 between the two.
  zovra::gui::Anchor around{};
  around.left = {zovra::gui::AnchorValueType::offset, {8}};
  around.top = {zovra::gui::AnchorValueType::offset, {8}};
  around.right = {zovra::gui::AnchorValueType::offset, {8}};
  around.bottom = {zovra::gui::AnchorValueType::offset, {32}};
  Window::anchor.Set(list, around);
  ListBox::hasHeader.Set(list, true);
  ListBox::resizable.Set(list, true);
  ListBox::sortable.Set(list, true);
  ListBox::alwaysHighLight.Set(list, true);
  Window::hasHorzScroll.Set(list, true);
  Window::hasVertScroll.Set(list, true);
  // A double click on a row chooses it, as OK does.
  ListBox::NotifyDoubleClick.SetOn(list, &StudySelection_DoubleClicked);
  for (const Column & c : columns) ListBox::AddField(list, d->*c.field);

  Instance * ok = d->okButton;
  Window::parent.Set(ok, self);
  Window::caption.Set(ok, "OK");
  Window::size.Set(ok, {80, 22});
  // As the default button, OK is the one Enter triggers.
  Window::isDefault.Set(ok, true);
  zovra::gui::Anchor bottomMiddle{};
  bottomMiddle.horz = {zovra::gui::AnchorValueType::none, {0}};
  bottomMiddle.bottom = {zovra::gui::AnchorValueType::offset, {8}};
  Window::anchor.Set(ok, bottomMiddle);
  Button::NotifyClicked.SetOn(ok, &StudySelection_OkClicked);
  return true;
}

void StudySelection::Destruct(Instance * self) {
  Data * d = Of(self);
  // The tags are freed before the list is released, since the rows are the only way to reach them.
  FreeTags(d->studyList);
  ReleaseHeld(d->okButton);
  ReleaseHeld(d->studyList);
  for (const Column & c : columns) ReleaseHeld(d->*c.field);
}

// Registers each Data member under a name and type, and hooks the window's close, post-create and
// key-down handlers.
void StudySelection::Describe(ClassBuilder<StudySelection> & c) {
  c.Member("patientNameField", "zovra::gui::controls::DataField", &Data::patientNameField);
  c.Member("patientIDField", "zovra::gui::controls::DataField", &Data::patientIDField);
  c.Member("birthDateField", "zovra::gui::controls::DataField", &Data::birthDateField);
  c.Member("sexField", "zovra::gui::controls::DataField", &Data::sexField);
  c.Member("accessionField", "zovra::gui::controls::DataField", &Data::accessionField);
  c.Member("modalityField", "zovra::gui::controls::DataField", &Data::modalityField);
  c.Member("dateField", "zovra::gui::controls::DataField", &Data::dateField);
  c.Member("timeField", "zovra::gui::controls::DataField", &Data::timeField);
  c.Member("descriptionField", "zovra::gui::controls::DataField", &Data::descriptionField);
  // Registered as "int", matching the int32_t in Data.
  c.Member("lookUpInProgress", "int", &Data::lookUpInProgress);
  c.Member("studyList", "zovra::gui::controls::ListBox", &Data::studyList);
  c.Member("okButton", "zovra::gui::controls::Button", &Data::okButton);
  c.Override(Window::OnClose, StudySelection_OnClose);
  c.Override(Window::OnPostCreate, StudySelection_OnPostCreate);
  c.Override(Window::OnKeyDown, StudySelection_OnKeyDown);
}

}  // namespace zovra::app
