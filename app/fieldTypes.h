/* The small value types the main window's form fields edit.
 *
 * NonZero is an int shown empty when 0 (a birth year not given); MonthInt and DayInt take only
 * 1-12 and 1-31 and are 0 otherwise. TimeOnly is a DateTime of which only the time of day is used,
 * `day` 1 meaning that a time is set; it reads what people type ("3:15pm", "14h30", "12 am", "now")
 * and shows a 12-hour text. All of them read typed text: numbers too large saturate instead of
 * wrapping, so an overlong number never turns into a valid value.
 */
#pragma once

#include "object/form/runtime.h"
#include "system/dateTime.h"

namespace zovra::app {

struct NonZero : RuntimeClass<NonZero> {
  static constexpr ClassDeclaration declaration{"NonZero", "int", unitClass, privateAccess};
  static void Describe(ClassBuilder<NonZero> & c);
};

struct MonthInt : RuntimeClass<MonthInt> {
  static constexpr ClassDeclaration declaration{"MonthInt", "NonZero", unitClass, privateAccess};
  static void Describe(ClassBuilder<MonthInt> & c);
};

struct DayInt : RuntimeClass<DayInt> {
  static constexpr ClassDeclaration declaration{"DayInt", "NonZero", unitClass, privateAccess};
  static void Describe(ClassBuilder<DayInt> & c);
};

struct TimeOnly : RuntimeClass<TimeOnly> {
  static constexpr ClassDeclaration declaration{"TimeOnly", "zovra::sys::DateTime", structClass, privateAccess};
  struct Data : zovra::sys::DateTime {};
  static void Describe(ClassBuilder<TimeOnly> & c);
};

/* The types' text forms, as their classes' standard methods answer them (also for tests). */
const char * NonZero_OnGetString(Class * c, const int * value, char * tempString, void * fieldData, bool * needClass);
bool NonZero_OnGetDataFromString(Class * c, int * value, const char * string);
bool MonthInt_OnGetDataFromString(Class * c, int * value, const char * string);
bool DayInt_OnGetDataFromString(Class * c, int * value, const char * string);
const char * TimeOnly_OnGetString(Class * c, const zovra::sys::DateTime * time, char * tempString, void * fieldData,
                                  bool * needClass);
bool TimeOnly_OnGetDataFromString(Class * c, zovra::sys::DateTime * time, const char * string);

}  // namespace zovra::app
