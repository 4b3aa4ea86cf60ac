/* StudyInfo: the queued study's record and the display form of its patient's name. */
#include "app/studyInfo.h"

#include <cstdio>

#include "object/memory/memory.h"

namespace zovra::app {

void StudyInfo::GetPatientName(Instance * self, char * patientName) {
  const Data * d = Of(self);
  const char * last = d->lastName ? d->lastName : "";
  // With a last name, "Doe" and "Jane" give "Doe, Jane"; a null first name still leaves "Doe, ".
  // Without a last name the first name is dropped and the buffer holds "". n is the length
  // snprintf wanted, which exceeds the buffer when the text was cut.
  int n = last[0] ? snprintf(patientName, PATIENT_NAME_SIZE, "%s, %s", last, d->firstName ? d->firstName : "")
                  : snprintf(patientName, PATIENT_NAME_SIZE, "%s", last);
  // A negative result from snprintf is taken as nothing written, so the middle name starts at the
  // buffer's beginning.
  if (n < 0) n = 0;
  // The middle name is added only while a byte is left beyond n; a cut first part leaves n at
  // PATIENT_NAME_SIZE or more and skips it, keeping the offset inside the buffer. "Doe, Jane" (n =
  // 9) with middle name "Q" becomes "Doe, Jane Q".
  if (d->middleName && n < PATIENT_NAME_SIZE - 1)
    snprintf(patientName + n, (size_t)(PATIENT_NAME_SIZE - n), " %s", d->middleName);
}

void StudyInfo::Destruct(Instance * self) {
  Data * d = Of(self);
  for (char * text : {d->studyUID, d->accessionNumber, d->modality, d->description, d->lastName, d->middleName,
                      d->firstName, d->patientID})
    ::eSystem_Delete(text);
}

void StudyInfo::Describe(ClassBuilder<StudyInfo> & c) {
  c.Member("studyUID", "String", &Data::studyUID);
  c.Member("year", "int", &Data::year);
  c.Member("month", "zovra::sys::Month", &Data::month);
  c.Member("day", "int", &Data::day);
  c.Member("hour", "int", &Data::hour);
  c.Member("minute", "int", &Data::minute);
  c.Member("second", "int", &Data::second);
  c.Member("accessionNumber", "String", &Data::accessionNumber);
  c.Member("modality", "String", &Data::modality);
  c.Member("description", "String", &Data::description);
  c.Member("lastName", "String", &Data::lastName);
  c.Member("middleName", "String", &Data::middleName);
  c.Member("firstName", "String", &Data::firstName);
  c.Member("patientID", "String", &Data::patientID);
  c.Member("bdYear", "int", &Data::bdYear);
  c.Member("bdMonth", "int", &Data::bdMonth);
  c.Member("bdDay", "int", &Data::bdDay);
  c.Member("sex", "char", &Data::sex);
  c.Method("void GetPatientName(char * patientName)", GetPatientName);
}

}  // namespace zovra::app
