/* Fuzzing the readers of date and time texts: OnGetDataFromString of Month, Date, DayOfTheWeek,
 * DateTime and the time units (Time, Seconds, SecSince1970, TimeStamp32, TimeStamp).
 *
 * Each input is one type's text: a written value mutated, month and weekday names, numbers and
 * separators strung together, or random bytes (under a stopped clock, so that "today" reads the
 * same on every run). Nothing may crash or allocate for good. A date read from any text is
 * written, and its text reads back as the same date; a date of any fields (each field at the
 * edges of its range and beyond, years before 1 included) is either written so that its text
 * reads back as itself, or refused by the writer. The time units are written as dates and
 * durations but read as plain numbers, so only their reading is fuzzed.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "object/types/dataTypes.h"
#include "system/date.h"
#include "system/dateTime.h"
#include "tests/common/textFuzz.h"
#include "tests/common/runtimeModules.h"
#include "tests/object/registryFixture.h"
#include "tests/system/fixedClock.h"

using namespace zovra::com;
using namespace zovra::sys;

namespace {

struct DateType {
  const char * name;
  bool readsBack; /* its written form is its reader's */
};
const DateType dateTypes[] = {
    {"zovra::sys::Month", true},         {"zovra::sys::Date", true},         {"zovra::sys::DayOfTheWeek", true},
    {"zovra::sys::DateTime", true},      {"zovra::sys::Time", false},        {"zovra::sys::Seconds", false},
    {"zovra::sys::SecSince1970", false}, {"zovra::sys::TimeStamp32", false}, {"zovra::sys::TimeStamp", false},
};

const std::vector<std::string> pieces = {"0",
                                         "1",
                                         "12",
                                         "31",
                                         "29",
                                         "1970",
                                         "2024",
                                         "99999",
                                         "-1",
                                         "2147483648",
                                         "/",
                                         "-",
                                         ":",
                                         " ",
                                         ",",
                                         ".",
                                         "AM",
                                         "PM",
                                         "am",
                                         "Jan",
                                         "january",
                                         "FEB",
                                         "Dec",
                                         "Sun",
                                         "monday",
                                         "Thu",
                                         "today",
                                         "now",
                                         "tomorrow",
                                         "yesterday",
                                         "next",
                                         "\xC3\xA9t\xC3\xA9",
                                         "\xE2\x80\xAF",
                                         "T",
                                         "Z",
                                         "+01:00",
                                         "24:00:00",
                                         "0x10",
                                         "1e9",
                                         "nan"};

/* The instants of 0001-01-01 00:00:00 and 9999-12-31 23:59:59. */
const SecSince1970 firstSecondOf1 = -62135596800ll;
const SecSince1970 lastSecondOf9999 = 253402300799ll;

/* Room for any of these values, aligned for the widest field. */
struct Value {
  uint64 words[8] = {};
};

/* Values of a field at the edges of its range and beyond it. A weekday inside its range is the
   date's own (the reader computes it), so only weekdays outside it are tried. */
const std::vector<int> yearEdges = {INT_MIN, -10000, -1, 0, 1, 99, 100, 9999, 10000, INT_MAX};
const std::vector<int> monthEdges = {INT_MIN, -1, 0, 1, 11, 12, INT_MAX};
const std::vector<int> dayEdges = {INT_MIN, -1, 0, 1, 28, 29, 30, 31, 32, INT_MAX};
const std::vector<int> hourEdges = {INT_MIN, -1, 0, 1, 11, 12, 13, 23, 24, INT_MAX};
const std::vector<int> sixtyEdges = {INT_MIN, -1, 0, 59, 60, INT_MAX};
const std::vector<int> weekdayEdges = {INT_MIN, -1, 7, INT_MAX};

class DateTextFuzz : public RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    ASSERT_TRUE(StartRuntime(app));
  }
  void TearDown() override {
    StopRuntime();
    RegistryFixture::TearDown();
  }

  /* The value's text as a caller alone writes it; false for none or one cut to the buffer. */
  static bool Write(Class * type, const Value & value, std::string & text) {
    char buffer[MAX_F_STRING];
    buffer[0] = '\0';
    const char * written = CallOnGetString(type, value.words, buffer, nullptr, nullptr);
    if (!written) return false;
    text = written;
    return text.size() < (size_t)MAX_F_STRING - 1;
  }

  static bool IsDateTime(const Class * type) { return type->structSize == (int)sizeof(DateTime); }

  /* The fields a date's text stands for (a DateTime's day of the year is not written). */
  static std::vector<int> Fields(const Class * type, const Value & value) {
    if (type->type != structClass) return {};
    DateTime dt{};
    memcpy(&dt, value.words, (size_t)type->structSize);
    if (!IsDateTime(type)) return {dt.year, dt.month, dt.day};
    return {dt.year, dt.month, dt.day, dt.hour, dt.minute, dt.second, dt.dayOfTheWeek};
  }

  /* Written, the value reads back as itself and its text again; or the writer refuses it (an
     empty text, which reads as the empty value). */
  static void ExpectReadsBack(Class * type, const Value & value, const std::string & input) {
    std::string text, again;
    if (!Write(type, value, text) || text.empty()) return;
    Value back;
    EXPECT_TRUE(CallOnGetDataFromString(type, back.words, text.c_str()))
        << type->name << " '" << text << "' from '" << input << "'";
    EXPECT_EQ(Fields(type, back), Fields(type, value)) << type->name << " '" << text << "' from '" << input << "'";
    if (Write(type, back, again)) {
      EXPECT_EQ(again, text) << type->name << " from '" << input << "'";
    }
  }

  /* A date the reader gave is written: the reader gives nothing the writer refuses. */
  static void ExpectWritten(Class * type, const Value & value, const std::string & input) {
    if (type->type != structClass || !memcmp(value.words, Value{}.words, sizeof value.words)) return;
    std::string text;
    EXPECT_TRUE(Write(type, value, text) && !text.empty()) << type->name << " from '" << input << "'";
  }

  /* A valid date with one or two fields set to an edge of their ranges; the weekday follows the
     date while the month stays in its range. */
  static Value EdgeValue(fuzz::Rng & rng, Class * type) {
    DateTime dt{};
    dt.FromSeconds((SecSince1970)(rng.Next() % (uint64)(lastSecondOf9999 - firstSecondOf1 + 1)) + firstSecondOf1);
    const bool time = IsDateTime(type);
    const int fieldCount = time ? 7 : 3;
    bool weekdaySet = false;
    for (int changes = 1 + (int)rng.Below(2); changes > 0; changes--) {
      const int field = (int)rng.Below((uint64)fieldCount);
      auto pick = [&](const std::vector<int> & edges) { return edges[(size_t)rng.Below(edges.size())]; };
      switch (field) {
      case 0: dt.year = pick(yearEdges); break;
      case 1: dt.month = (Month)pick(monthEdges); break;
      case 2: dt.day = pick(dayEdges); break;
      case 3: dt.hour = pick(hourEdges); break;
      case 4: dt.minute = pick(sixtyEdges); break;
      case 5: dt.second = pick(sixtyEdges); break;
      default: dt.dayOfTheWeek = (DayOfTheWeek)pick(weekdayEdges); weekdaySet = true;
      }
    }
    if (!weekdaySet && dt.month >= january && dt.month <= december)
      dt.dayOfTheWeek = (DayOfTheWeek)DayOfTheWeekOf(dt.year, dt.month, dt.day);
    Value value;
    if (time) {
      memcpy(value.words, &dt, sizeof dt);
    } else {
      Date date{dt.year, dt.month, dt.day};
      memcpy(value.words, &date, sizeof date);
    }
    return value;
  }

  /* A value of `type` from random fields: dates of the years 1 to 9999, or any bits. */
  static Value RandomValue(fuzz::Rng & rng, Class * type) {
    Value value;
    if (type->type == structClass && rng.OneIn(3)) return EdgeValue(rng, type);
    if (type->type == structClass && rng.OneIn(2)) {
      DateTime dt{};
      dt.FromSeconds((SecSince1970)(rng.Next() % (uint64)(lastSecondOf9999 - firstSecondOf1 + 1)) + firstSecondOf1);
      if (type->structSize == (int)sizeof(Date)) {
        Date date{dt.year, dt.month, dt.day};
        memcpy(value.words, &date, sizeof date);
      } else {
        memcpy(value.words, &dt, sizeof dt);
      }
      return value;
    }
    for (uint64 & word : value.words) word = rng.Next();
    return value;
  }
};

TEST_F(DateTextFuzz, DateTypesReadAnyTextAndTheirOwnBack) {
  FixedClock clock(2026, may, 14, 10, 20, 30);
  std::vector<Class *> types;
  std::vector<std::vector<std::string>> corpora;
  fuzz::Rng corpusRng(fuzz::Seed("DateTextFuzz corpus"));
  for (const DateType & d : dateTypes) {
    Class * type = eSystem_FindClass(app, d.name);
    ASSERT_NE(type, nullptr) << d.name;
    types.push_back(type);
    std::vector<std::string> corpus = {"", "1/2/2024", "2024-02-29", "Thu May 14 10:20:30 AM 2026", "today"};
    for (int k = 0; k < 12; k++) {
      std::string text;
      if (Write(type, RandomValue(corpusRng, type), text)) corpus.push_back(text);
    }
    corpora.push_back(corpus);
  }

  const int live = LivePooledBlocks();
  fuzz::Run(20000, [&](fuzz::Rng & rng, uint64_t) {
    const size_t which = (size_t)rng.Below(types.size());
    Class * type = types[which];
    const std::string input = fuzz::TextInput(rng, corpora[which], pieces, 80);
    Value value;
    if (CallOnGetDataFromString(type, value.words, input.c_str()) && dateTypes[which].readsBack) {
      ExpectWritten(type, value, input);
      ExpectReadsBack(type, value, input);
    }
    if (dateTypes[which].readsBack) ExpectReadsBack(type, RandomValue(rng, type), "a random value");
    EXPECT_EQ(LivePooledBlocks(), live) << type->name << " '" << input << "'";
  });
}

}  // namespace
