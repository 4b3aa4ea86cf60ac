/* The form's field types read and shown through their classes' standard methods, as a data box
 * calls them: the cases people type, the texts shown, numbers too large for an int, and random
 * text (an accepted text read again gives the same value).
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "app/fieldTypes.h"
#include "object/text/stringUtilities.h"
#include "object/types/dataTypes.h"
#include "tests/common/fuzz.h"
#include "tests/system/fileFixture.h"

using namespace zovra::com;
using zovra::sys::DateTime;

namespace {

// Sets up each test's registry with the field-type classes under test, and gives every test one
// way to render a value as its class displays it.
class FieldTypesTest : public FileFixture {
 protected:
  // Registration runs after the file fixture's own setup, and every test looks the classes up by
  // name in app. If registration fails, the assertion stops the test before any of those lookups.
  void SetUp() override {
    FileFixture::SetUp();
    ASSERT_TRUE((RegisterRuntimeClasses<zovra::app::TimeOnly, zovra::app::NonZero, zovra::app::MonthInt,
                                        zovra::app::DayInt>(app)));
  }
  // Fills a zeroed buffer through the class's string method. A null answer becomes "(null)", so an
  // expected "" can only match text that really is empty.
  static std::string Shown(Class * cls, const void * value) {
    char buffer[zovra::sys::MAX_F_STRING] = {};
    const char * text = CallOnGetString(cls, value, buffer, nullptr, nullptr);
    return text ? text : "(null)";
  }
};

// One typed text for one class: whether the read accepts it, the int it leaves behind, and the
// text then shown for that int.
struct IntCase {
  const char * type;
  const char * typed;
  bool accepted;
  int value;
  const char * shown;
};

/* Each unit type, by its class: what a typed text gives and how the value is shown again. */
const IntCase intCases[] = {
    {"MonthInt", "12", true, 12, "12"},
    {"MonthInt", "13", false, 0, ""},
    {"MonthInt", "0", false, 0, ""},
    {"MonthInt", "1", true, 1, "1"},
    {"MonthInt", "99999999999", false, 0, ""},
    {"MonthInt", "-99999999999", false, 0, ""},
    {"MonthInt", "4294967300", false, 0, ""},
    {"DayInt", "31", true, 31, "31"},
    {"DayInt", "32", false, 0, ""},
    {"DayInt", " 7th", true, 7, "7"},
    {"DayInt", "4294967297", false, 0, ""},
    {"NonZero", " 1975abc", true, 1975, "1975"},
    {"NonZero", "0", true, 0, ""},
    {"NonZero", "abc", false, 0, ""},
    {"NonZero", "", false, 0, ""},
    {"NonZero", "-5", true, -5, "-5"},
    {"NonZero", "+12", true, 12, "12"},
    {"NonZero", "99999999999", true, INT_MAX, "2147483647"},
    {"NonZero", "-99999999999", true, INT_MIN, "-2147483648"},
};

// The value starts at 77, so the 0 expected after a refused text (for example MonthInt "13")
// proves the read wrote it. NonZero "0" is accepted as 0 but shows as "", and out-of-range NonZero
// texts clamp to INT_MAX or INT_MIN.
TEST_F(FieldTypesTest, UnitTypesReadAndShowTheirValues) {
  for (const IntCase & c : intCases) {
    Class * cls = eSystem_FindClass(app, c.type);
    ASSERT_NE(cls, nullptr) << c.type;
    int value = 77;
    EXPECT_EQ(CallOnGetDataFromString(cls, &value, c.typed), c.accepted) << c.type << " '" << c.typed << "'";
    EXPECT_EQ(value, c.value) << c.type << " '" << c.typed << "'";
    EXPECT_EQ(Shown(cls, &value), c.shown) << c.type << " '" << c.typed << "'";
  }
}

// Month and day get their shown text through NonZero as their base class, and TimeOnly is built on
// DateTime.
TEST_F(FieldTypesTest, MonthAndDayInheritTheDisplayOfNonZero) {
  EXPECT_EQ(eSystem_FindClass(app, "MonthInt")->base, eSystem_FindClass(app, "NonZero"));
  EXPECT_EQ(eSystem_FindClass(app, "DayInt")->base, eSystem_FindClass(app, "NonZero"));
  EXPECT_EQ(eSystem_FindClass(app, "TimeOnly")->base, eSystem_FindClass(app, "zovra::sys::DateTime"));
}

// set is whether the day stays non-zero after the read; each case starts with day 1. The hour,
// minute and second are checked only when it is set.
struct TimeCase {
  const char * typed;
  bool set; /* day 1 */
  int hour, minute, second;
  const char * shown;
};

const TimeCase timeCases[] = {
    {"3:15pm", true, 15, 15, 0, " 3:15:00 PM"},
    {"3:15 pm", true, 15, 15, 0, " 3:15:00 PM"},
    {" 3:15:30 PM", true, 15, 15, 30, " 3:15:30 PM"},
    {"12 am", true, 0, 0, 0, "12:00:00 AM"},
    {"12 pm", true, 12, 0, 0, "12:00:00 PM"},
    {"12:00:00 AM", true, 0, 0, 0, "12:00:00 AM"},
    {"24:00", true, 0, 0, 0, "12:00:00 AM"},
    {"25:00", false, 0, 0, 0, ""},
    {"10:75", false, 0, 0, 0, ""},
    {"10:30:60", false, 0, 0, 0, ""},
    {"10:-1", false, 0, 0, 0, ""},
    {"14h30", true, 14, 30, 0, " 2:30:00 PM"},
    {"9", true, 9, 0, 0, " 9:00:00 AM"},
    {"11:59:59 PM", true, 23, 59, 59, "11:59:59 PM"},
    {"", false, 0, 0, 0, ""},
    {"pm", false, 0, 0, 0, ""},
    {"x pm", false, 0, 0, 0, ""},
    {"-5 pm", false, 0, 0, 0, ""},
    {"99999999999", false, 0, 0, 0, ""},
    {"99999999999 pm", false, 0, 0, 0, ""},
    {"10:99999999999", false, 0, 0, 0, ""},
    {"10:-99999999999", false, 0, 0, 0, ""},
    {"4294967306:00", false, 0, 0, 0, ""},
    {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 pm", true, 1, 2, 3, " 1:02:03 AM"},
};

// The read must return true for every text, even one it cannot use. A refused text shows up only
// as day cleared to 0 and an empty shown text. Shown times use twelve hours with a leading space
// before a one-digit hour, and "24:00" comes back as midnight.
TEST_F(FieldTypesTest, TimesReadAsTypedAndShowInTwelveHours) {
  Class * cls = eSystem_FindClass(app, "TimeOnly");
  ASSERT_NE(cls, nullptr);
  for (const TimeCase & c : timeCases) {
    DateTime time{};
    time.hour = 5, time.day = 1;
    EXPECT_TRUE(CallOnGetDataFromString(cls, &time, c.typed)) << "'" << c.typed << "'";
    EXPECT_EQ(time.day != 0, c.set) << "'" << c.typed << "'";
    if (c.set) {
      EXPECT_EQ(time.hour, c.hour) << "'" << c.typed << "'";
      EXPECT_EQ(time.minute, c.minute) << "'" << c.typed << "'";
      EXPECT_EQ(time.second, c.second) << "'" << c.typed << "'";
    }
    EXPECT_EQ(Shown(cls, &time), c.shown) << "'" << c.typed << "'";
  }
}

// Compares the text "now" against the local clock read just before and just after it.
TEST_F(FieldTypesTest, NowIsTheLocalTime) {
  Class * cls = eSystem_FindClass(app, "TimeOnly");
  DateTime before{}, time{}, after{};
  before.GetLocalTime();
  ASSERT_TRUE(CallOnGetDataFromString(cls, &time, "now"));
  after.GetLocalTime();
  EXPECT_NE(time.day, 0);
  // Seconds since midnight; for example, 15:15:30 gives 15*3600 + 15*60 + 30 = 54930.
  const long long t = (long long)time.hour * 3600 + time.minute * 60 + time.second;
  const long long b = (long long)before.hour * 3600 + before.minute * 60 + before.second;
  const long long a = (long long)after.hour * 3600 + after.minute * 60 + after.second;
  /* across midnight the three are not ordered; otherwise the read time lies between */
  if (b <= a) {
    EXPECT_LE(b, t);
    EXPECT_LE(t, a);
  }
}

// Runs 3000 rounds, each reading a generated text (drawn with the listed texts as its corpus) with
// one of the four classes picked at random.
TEST_F(FieldTypesTest, RandomTextsNeverCrashAndAcceptedValuesReadBackTheSame) {
  const char * const types[] = {"NonZero", "MonthInt", "DayInt", "TimeOnly"};
  const std::vector<fuzz::Bytes> corpus = {
      {'3', ':', '1', '5', 'p', 'm'}, {'1', '2', ' ', 'a', 'm'}, {'1', '4', 'h', '3', '0'},
      {'9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9'}, {'-', '1'}, {'3', '1'}, {'n', 'o', 'w'}};
  fuzz::Run(3000, [&](fuzz::Rng & rng, uint64_t) {
    fuzz::Bytes input = fuzz::Input(rng, corpus);
    const std::string text(input.begin(), input.end());
    const char * name = types[rng.Below(4)];
    Class * cls = eSystem_FindClass(app, name);
    if (std::string(name) == "TimeOnly") {
      DateTime time{};
      EXPECT_TRUE(CallOnGetDataFromString(cls, &time, text.c_str()));
      if (text == "now") return;
      // Only a time that was set must lie in 0–23 hours and 0–59 minutes and seconds.
      if (time.day) {
        EXPECT_GE(time.hour, 0);
        EXPECT_LE(time.hour, 23);
        EXPECT_GE(time.minute, 0);
        EXPECT_LE(time.minute, 59);
        EXPECT_GE(time.second, 0);
        EXPECT_LE(time.second, 59);
      }
      // The shown text, read into a fresh DateTime, must give the same set or unset state and the
      // same hour, minute and second.
      const std::string shown = Shown(cls, &time);
      DateTime again{};
      EXPECT_TRUE(CallOnGetDataFromString(cls, &again, shown.c_str()));
      EXPECT_EQ(again.day != 0, time.day != 0) << "'" << shown << "'";
      if (time.day) {
        EXPECT_EQ(again.hour, time.hour) << "'" << shown << "'";
        EXPECT_EQ(again.minute, time.minute);
        EXPECT_EQ(again.second, time.second);
      }
      return;
    }
    // Starting from 0, a refused text must leave the int at 0.
    int value = 0;
    const bool accepted = CallOnGetDataFromString(cls, &value, text.c_str());
    if (!accepted) {
      EXPECT_EQ(value, 0);
    }
    if (std::string(name) == "MonthInt" && accepted) {
      EXPECT_TRUE(value >= 1 && value <= 12);
    }
    if (std::string(name) == "DayInt" && accepted) {
      EXPECT_TRUE(value >= 1 && value <= 31);
    }
    // Zero is left out of the round trip because NonZero shows 0 as "", and reading "" is refused.
    if (accepted && value) {
      int again = 0;
      EXPECT_TRUE(CallOnGetDataFromString(cls, &again, Shown(cls, &value).c_str()));
      EXPECT_EQ(again, value);
    }
  });
}

}  // namespace
