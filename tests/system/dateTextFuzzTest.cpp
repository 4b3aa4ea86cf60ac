/* Fuzzing the readers of date and time texts: OnGetDataFromString of Month, Date, DayOfTheWeek,
 * DateTime and the time units (Time, Seconds, SecSince1970, TimeStamp32, TimeStamp).
 *
 * Each input is one type's text: a written value mutated, month and weekday names, numbers and
 * separators strung together, or random bytes (under a stopped clock, so that "today" reads the
 * same on every run). Nothing may crash or allocate for good, and the dates' texts read back to
 * the same text. The time units are written as dates and durations but read as plain numbers,
 * so only their reading is fuzzed.
 */
#include <gtest/gtest.h>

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

  /* A date holding fields out of their ranges (an hour of 35314, read from a text all the same)
     has no valid form; every year 1-9999 has one. */
  static bool IsValidDate(const Class * type, const Value & value) {
    if (type->type != structClass) return true;
    DateTime dt{};
    memcpy(&dt, value.words, (size_t)type->structSize);
    const bool time = type->structSize != (int)sizeof(Date);
    return dt.year >= 1 && dt.year <= 9999 && dt.month >= 0 && dt.month <= 11 && dt.day >= 1 && dt.day <= 31 &&
           (!time ||
            (dt.hour >= 0 && dt.hour <= 23 && dt.minute >= 0 && dt.minute <= 59 && dt.second >= 0 && dt.second <= 59));
  }

  static void ExpectReadsBack(Class * type, const Value & value, const std::string & input) {
    if (!IsValidDate(type, value)) return;
    std::string text, again;
    if (!Write(type, value, text)) return;
    Value back;
    EXPECT_TRUE(CallOnGetDataFromString(type, back.words, text.c_str()))
        << type->name << " '" << text << "' from '" << input << "'";
    if (Write(type, back, again)) {
      EXPECT_EQ(again, text) << type->name << " from '" << input << "'";
    }
  }

  /* A value of `type` from random fields: dates of the years 1 to 9999, or any bits. */
  static Value RandomValue(fuzz::Rng & rng, Class * type) {
    Value value;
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
    if (CallOnGetDataFromString(type, value.words, input.c_str()) && dateTypes[which].readsBack)
      ExpectReadsBack(type, value, input);
    if (dateTypes[which].readsBack) ExpectReadsBack(type, RandomValue(rng, type), "a random value");
    EXPECT_EQ(LivePooledBlocks(), live) << type->name << " '" << input << "'";
  });
}

}  // namespace
