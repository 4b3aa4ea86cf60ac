/* StudySelection: the modal "Please select a study" window of a study look-up, and what a chosen
 * row puts into the main window's form.
 *
 * Each answer of the PACS is one row of `studyList`; its tag is the window's own copy of the
 * answer (the study's Instance UID among it). Closing the window while `lookUpInProgress` is set
 * cancels the look-up; choosing a row meanwhile leaves the window open. A chosen row
 * is outside data: its cells are read by ReadChosenStudy, which takes a value only when it is
 * valid for its field, so a PACS's malformed value never reaches the form; the form then holds
 * the answer's fields only, those it lacks emptied, and a box names the texts the answer's
 * character set could not decode.
 */
#pragma once

#include <string>
#include <vector>

#include "dicom/operatorSeam.h"
#include "object/form/runtime.h"

namespace zovra::app {

struct StudySelection : RuntimeClass<StudySelection> {
  static constexpr ClassDeclaration declaration{"StudySelection", "zovra::gui::Window", normalClass, privateAccess};
  struct Data {
    Instance * patientNameField; /* DataFields of studyList, one reference each */
    Instance * patientIDField;
    Instance * birthDateField;
    Instance * sexField;
    Instance * accessionField;
    Instance * modalityField;
    Instance * dateField;
    Instance * timeField;
    Instance * descriptionField;
    int32_t lookUpInProgress; /* a look-up runs: closing the window cancels it */
    Instance * studyList;     /* ListBox; one reference */
    Instance * okButton;      /* Button; one reference */
  };

  /* Frees every row's tag, then empties the list. */
  static void ClearList(Instance * self);
  /* Adds one answer as a row; its tag a copy of the answer (its UID and what went unread). */
  static Instance * AddStudyRow(Instance * self, const zovra::dicom::StudyRow & row);
  static int RowCount(Instance * self);
  /* Newest first: by time, then by date, both descending; equal rows keep their order. */
  static void SortRows(Instance * self);
  /* The cells and the tag of a row of the list. */
  static zovra::dicom::StudyRow CellsOf(Instance * self, Instance * row);
  /* Chooses the current row: fills the main window's form, then closes (not while the look-up
     runs). Nothing without a current row. */
  static void Choose(Instance * self);

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<StudySelection> & c);
};

/* A chosen row as the form takes it. */
struct ChosenStudy {
  bool hasUID = false; /* a valid UID */
  std::string uid;
  bool hasName = false; /* the name cell was not empty */
  std::string lastName, firstName, middleName;
  std::string accessionNumber, patientID, description;
  std::string modality; /* empty, or one no row has: no modality */
  char sex = 0;         /* the upper-cased first letter; 0: none */
  bool hasDate = false;
  int year = 0, month = 0, day = 0; /* month 0-based, as the form's Date keeps it */
  bool hasTime = false;
  int hour = 0, minute = 0, second = 0;
  bool hasBirthDate = false;
  int bdYear = 0, bdMonth = 0, bdDay = 0; /* bdMonth 1-12 */
  /* The fields the answer's character set could not decode (formRules.h's names), and the set. */
  std::vector<const char *> unread;
  /* The fields whose value broke their rule and were left empty (formRules.h's names). */
  std::vector<const char *> refused;
  std::string characterSet;
};

/* Reads a chosen row. The name's alphabetic group (before any "="; when it holds no name the
   ideographic one, else the phonetic one) splits at "^" (each part trimmed of blanks) with the
   switch on, at blanks and "^" (empty parts skipped) with it off; three parts at most. A text that
   breaks its field's rule (formRules.h) is empty, its field named in `refused`. Dates are taken
   only as 8 digits of a real date of the years 1-9999, the time only as 6 digits of a time of day,
   the UID only when it is a valid UID. */
ChosenStudy ReadChosenStudy(const zovra::dicom::StudyRow & row, bool useCircumflexForCFind);

/* Puts a chosen study into the main window's form, every patient and study field replaced (those
   the study lacks emptied), refreshes its boxes and chooses its study (formFields.cpp). */
void FillForm(Instance * mainWindow, const ChosenStudy & study);

/* The switch of the settings in use; false without settings. */
bool UseCircumflexForCFind();

}  // namespace zovra::app
