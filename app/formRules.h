/* What the main window's form may hold, so that every value goes out valid for its element.
 *
 * Each text field has the longest value its element takes (Patient's Name: 64 characters for the
 * group of last, first and middle name; LO 64; SH 16) and never holds "\", the value delimiter; a
 * name part never holds "^" or "=", which would change the name's structure. Dates are real
 * calendar dates with a year 1-9999 (DA has four digits of year) and the study time a time of
 * the day. The edit boxes refuse what breaks their rule as it is typed or pasted; the date boxes
 * refuse a date out of range when they read it; Send names the first field that still does not
 * fit, or whose typed text could not be read. A looked-up study's UID is used only when it is a
 * valid UID.
 */
#pragma once

#include <string>

#include "object/form/runtime.h"
#include "system/date.h"
#include "system/dateTime.h"

namespace zovra::app {

/* A text field's rule: its name for the operator, its most characters, the characters it refuses. */
struct FieldRule {
  const char * name;
  int maxCharacters;
  const char * refused;
};

constexpr int MAX_NAME_GROUP = 64; /* characters of a PN component group */
constexpr FieldRule NAME_PART_RULE{"Patient's Name", MAX_NAME_GROUP, "\\^="};
constexpr FieldRule PATIENT_ID_RULE{"Patient ID", 64, "\\"};
constexpr FieldRule ACCESSION_NUMBER_RULE{"Accession Number", 16, "\\"};
constexpr FieldRule DESCRIPTION_RULE{"Study Description", 64, "\\"};
constexpr int MAX_UID = 64;

/* `text` (UTF-8) keeps `rule`: its characters counted, none refused, no control character. */
bool KeepsRule(const char * text, const FieldRule & rule);

/* A date the form keeps: none (year 0), or a real date of the years 1-9999. */
bool IsFormDate(const zovra::sys::Date & date);
/* A birth date of the form's three fields (month 1-12): none (all 0), or a real date. */
bool IsFormBirthDate(int year, int month, int day);
/* A time the form keeps: none (day 0), or a time of the day. */
bool IsFormTime(const zovra::sys::DateTime & time);

/* A UID: at most 64 characters, components of digits separated by dots, none empty, none with a
   leading zero but "0" itself. */
bool IsValidUID(const std::string & uid);

/* Whether the form keeps `value`, read from the text typed into its data box `box` (a value of the
   box's type): a date of the years 1-9999, a time of the day, a birth year of four digits at most. */
bool KeepsTypedValue(Instance * mainWindow, Instance * box, const void * value);
/* The field of a data box of the form, as the operator knows it ("Study Date"). */
const char * TypedFieldName(Instance * mainWindow, Instance * box);

/* Makes the main window's text boxes refuse what breaks their rules before it goes in, and its
   date boxes a date out of range (on creation of the form). */
void LimitFormFields(Instance * mainWindow);

/* The name of the first field of the form that does not fit its element; null when all fit. */
const char * FieldThatDoesNotFit(Instance * mainWindow);

/* What identifies the patient shown in the form: a chosen study stays chosen only while it is the
   same (look-up and Last Study keep it; Send compares). */
std::string PatientShown(Instance * mainWindow);

}  // namespace zovra::app
