/* OperatorSeam: what the DICOM services show the operator and read from the operator's windows.
 *
 * The services raise message boxes, fill and sort the study-selection list, read the main
 * window's look-up fields and print console diagnostics. The program installs one that reaches
 * its windows; the console tools and the tests keep the default one, which writes boxes and lines
 * to standard output and has no study window and empty fields.
 */
#pragma once

#include <string>

#include "object/form/runtime.h"

namespace zovra::dicom {

/* One answer of a study look-up, as the study-selection list shows it. */
struct StudyRow {
  std::string tag; /* the Study Instance UID; empty when the answer had none */
  bool hasTag = false;
  std::string name, patientID, birthDate, sex, accessionNumber, modality, date, time, description;
  /* The answer's Specific Character Set, and its texts that set could not decode (left empty). */
  std::string characterSet;
  bool unreadName = false, unreadPatientID = false, unreadAccessionNumber = false, unreadDescription = false;
};

/* The main window's look-up fields. Dates are "YYYYMMDD" texts, empty when not set. */
struct StudyQuery {
  std::string studyDate, studyTime, accessionNumber, modality, studyDescription;
  std::string lastName, firstName, middleName, patientID, birthDate, sex;
  bool useCircumflexForCFind = false;
};

struct OperatorSeam {
  virtual ~OperatorSeam() = default;
  /* A message box with its caption and text; `wait` blocks until the operator closes it. */
  virtual void ShowMessage(const char * caption, const char * text, bool wait);
  /* The main window takes input again after a box about its own exchange. */
  virtual void EnableMainWindow() {}
  /* One console line, its line end included. */
  virtual void Print(const char * text);

  /* The study-selection window. */
  virtual bool StudyWindowCreated() { return false; }
  virtual int StudyRowCount() { return 0; }
  virtual void AddStudyRow(const StudyRow &) {}
  /* Sorts by the "Time" column, then by the "Date" column, both descending. */
  virtual void SortStudyRows() {}
  virtual void DestroyStudyWindow() {}
  virtual void SetLookUpFlag(bool) {}
  /* The fields a study look-up is built from. */
  virtual StudyQuery LookUpFields() { return {}; }
};

/* The seam in use; never null. */
OperatorSeam & Operator();
/* Replaces the seam (null restores the default); answers the one it replaces. */
OperatorSeam * SetOperatorSeam(OperatorSeam * seam);
/* The module whose application's catalogue translates the box texts. */
void SetTranslationModule(Module * module);
/* A box text in the user's language, looked up with the application's module. */
const char * TranslatedText(const char * text);
/* Shows a box through the seam with its caption and text translated. */
void ShowTranslatedMessage(const char * caption, const char * text, bool wait);
/* Prints a formatted console line through the seam. */
void OperatorPrintf(const char * format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace zovra::dicom
