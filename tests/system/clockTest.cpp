/* Tests of the clock functions and random numbers: GetRandom's bounds for any range (the draw's
 * extremes included), seeding, sleeping with nothing to wait for, the tick count's wrap, and the
 * registered functions.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "system/clock.h"
#include "tests/common/tickWrap.h"
#include "tests/common/waitFor.h"
#include "tests/object/registryFixture.h"

using namespace zovra::sys;

TEST(ClockRandom, EmptyAndReversedRanges) {
  RandomSeed(1);
  for (int i = 0; i < 100; i++) {
    EXPECT_EQ(GetRandom(5, 5), 5);
    EXPECT_EQ(GetRandom(7, 3), 7);
  }
}

TEST(ClockRandom, DrawsStayWithinTheirRange) {
  const struct {
    int lo, hi;
  } ranges[] = {
      {0, 9}, {-5, 5}, {-10, -1}, {0, 100000}, {INT_MIN, INT_MAX}, {INT_MIN, INT_MIN + 3}, {INT_MAX - 3, INT_MAX},
      {-1, 0}};
  for (unsigned seed : {1u, 2u, 12345u}) {
    RandomSeed(seed);
    for (const auto & r : ranges)
      for (int i = 0; i < 2000; i++) {
        const int value = GetRandom(r.lo, r.hi);
        ASSERT_GE(value, r.lo) << r.lo << ".." << r.hi;
        ASSERT_LE(value, r.hi) << r.lo << ".." << r.hi;
      }
  }
}

TEST(ClockRandom, ExtremeDrawsReachBothEndsAndNoFurther) {
  const struct {
    int lo, hi, atZero, atTop;
  } cases[] = {
      {0, 9, 0, 9},
      {-10, -1, -10, -1},  // rounding down: the top draw gives hi, never hi + 1
      {-5, 5, -5, 5},
      {0, 32767, 0, 32767},
      {0, 65535, 0, 65534},  // wider than the draw: covered with gaps
      {INT_MIN, INT_MAX, INT_MIN, INT_MAX - 131071},
  };
  for (const auto & c : cases) {
    EXPECT_EQ(RandomInRange(c.lo, c.hi, 0), c.atZero) << c.lo << ".." << c.hi;
    EXPECT_EQ(RandomInRange(c.lo, c.hi, 32767), c.atTop) << c.lo << ".." << c.hi;
  }
  EXPECT_EQ(RandomInRange(7, 3, 32767), 7);
}

TEST(ClockRandom, SmallRangeIsCoveredAndSeedsRepeat) {
  RandomSeed(42);
  std::vector<int> first;
  std::vector<bool> seen(10, false);
  for (int i = 0; i < 1000; i++) {
    first.push_back(GetRandom(0, 9));
    seen[first.back()] = true;
  }
  for (int v = 0; v < 10; v++) EXPECT_TRUE(seen[v]) << v;
  RandomSeed(42);
  for (int i = 0; i < 1000; i++) ASSERT_EQ(GetRandom(0, 9), first[i]);
}

TEST(ClockSleep, NothingToWaitForReturns) {
  for (Time seconds : {-1.0 /* forever as an unsigned millisecond count */, -0.0005, 0.0, 0.0004})
    EXPECT_TRUE(testkit::ReturnsWithin([seconds] { Sleep(seconds); })) << seconds;
}

TEST(ClockTime, ReadingsAreInRange) {
  const Time tick = GetTime();
  EXPECT_GE(tick, 0.0);
  EXPECT_LT(tick, 4294967.296);
  const Time a = GetTimeMonotonic();
  const Time b = GetTimeMonotonic();
  EXPECT_GE(b, a);
}

/* Across the wrap a deadline on GetTime is out of reach for another 49.7 days, while the same
   deadline on GetTimeMonotonic passes on time. */
TEST(ClockTime, OnlyTheMonotonicClockMeasuresAcrossTheTickWrap) {
  testkit::WrapTickIn(0.3);
  const Time tickStart = GetTime();
  const Time start = GetTimeMonotonic();
  ASSERT_GT(tickStart, 4294966.0);
  ASSERT_TRUE(testkit::WaitFor([&] { return GetTimeMonotonic() >= start + 0.6; }));
  /* Wrapped to near 0: a wait for GetTime to pass tickStart + 0.6 would still be waiting. */
  EXPECT_LT(GetTime(), 60.0);
  const Time elapsed = GetTimeMonotonic() - start;
  EXPECT_GE(elapsed, 0.6);
  EXPECT_LT(elapsed, testkit::waitBound);
}

class ClockRegistration : public RegistryFixture {};

TEST_F(ClockRegistration, FunctionsAreRegistered) {
  using namespace zovra::com;
  RegisterClockModule(app);
  for (const char * name : {"zovra::sys::GetTime", "zovra::sys::GetTimeMonotonic", "zovra::sys::Sleep",
                            "zovra::sys::RandomSeed", "zovra::sys::GetRandom"})
    EXPECT_NE(eSystem_FindFunction(app, name), nullptr) << name;
  GlobalFunction * random = eSystem_FindFunction(app, "zovra::sys::GetRandom");
  ASSERT_NE(random, nullptr);
  EXPECT_EQ(((int (*)(int, int))random->function)(4, 4), 4);
}
