/* StudyInfo: the patient and study record of one queued study.
 *
 * The main window fills it, the image queue stores it serialised in the study row's "Info" field
 * (the standard serialisation of a class without a serialiser of its own: the members in order,
 * texts as UTF-8 with their NUL, numbers as 4 bytes big-endian, `sex` as one byte) and reads it
 * back to build the page data sets. The record owns its eight texts.
 */
#pragma once

#include "object/form/runtime.h"

namespace zovra::app {

/* The size of every patient-name buffer GetPatientName writes. */
constexpr int PATIENT_NAME_SIZE = 1024;

struct StudyInfo : RuntimeClass<StudyInfo> {
  static constexpr ClassDeclaration declaration{"StudyInfo", "", normalClass, publicAccess};
  /* ORDER StudyInfo members: the serialised form follows it. */
  struct Data {
    char * studyUID; /* Study Instance UID; null until chosen or queued */
    int32_t year;    /* study date */
    int32_t month;   /* zovra::sys::Month, 0 = January */
    int32_t day;     /* 0: no study date */
    int32_t hour;    /* study time */
    int32_t minute;
    int32_t second;
    char * accessionNumber;
    char * modality; /* may be null */
    char * description;
    char * lastName;
    char * middleName;
    char * firstName;
    char * patientID;
    int32_t bdYear; /* birth date; month 1 = January */
    int32_t bdMonth;
    int32_t bdDay;
    char sex; /* 'F', 'M' or 0 */
  };

  /* Writes "Last, First" (or the empty last name alone), then " Middle" when a middle name is
     set, into `patientName` (PATIENT_NAME_SIZE bytes), cut to fit. */
  static void GetPatientName(Instance * self, char * patientName);

  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<StudyInfo> & c);
};

}  // namespace zovra::app
