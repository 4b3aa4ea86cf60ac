/* Cases that end a test program the ways a broken test does, that skip, that are disabled, and
 * that run as many times as a setting says, for harnessVerdict.sh, which runs each through the
 * launcher of the test programs (tests/common/gtestVerdict.sh) and ctest, and checks how each is
 * judged. They are not ctest tests of their own: most would fail.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "tests/common/fuzz.h"
#include "tests/common/runCount.h"

namespace {

/* Never reached: keeps the recursion from being seen as endless by the compiler. */
volatile int depthLimit = INT_MAX;

int Deeper(int depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  if (depth == depthLimit) return frame[0];
  return Deeper(depth + 1) + frame[0];
}

/* HARNESS_AT_START=exit or =overflow ends the program while it starts, before GoogleTest lists or
   runs anything: Wine gives exit code 0 for both. */
[[maybe_unused]] const bool endedAtStart = [] {
  const char * how = std::getenv("HARNESS_AT_START");
  if (how && std::strcmp(how, "exit") == 0) std::exit(0);
  if (how && std::strcmp(how, "overflow") == 0) return Deeper(0) == 1;
  return false;
}();

TEST(Harness, Passes) { EXPECT_EQ(2 + 2, 4); }

TEST(Harness, Skips) { GTEST_SKIP() << "nothing to run here"; }

/* Skips, and the program then ends with exit code 3 after GoogleTest's summary. */
TEST(Harness, SkipsThenExitsWithThree) {
  std::atexit([] {
    std::fflush(stdout);
    std::_Exit(3);
  });
  GTEST_SKIP() << "skipped before a bad end";
}

TEST(Harness, OverflowsTheStack) { EXPECT_NE(Deeper(0), 1); }

TEST(Harness, Aborts) { std::abort(); }

TEST(Harness, ExitsWithZeroInTheMiddle) {
  std::fflush(stdout);
  std::exit(0);
}

/* Prints a line and waits for the kill that line calls for (the queue's crash kit kills a program
   a while after a line): ending by itself is no part of the plan. */
TEST(Harness, WaitsToBeKilled) {
  std::puts("Waiting for its kill");
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::seconds(20));
  FAIL() << "was not killed";
}

/* A parameterised case's failure line carries its parameter after the name. */
class HarnessParameter : public ::testing::TestWithParam<int> {};
TEST_P(HarnessParameter, Fails) { EXPECT_EQ(GetParam(), 0); }
INSTANTIATE_TEST_SUITE_P(Harness, HarnessParameter, ::testing::Values(1));

/* A failing case renamed to be disabled: GoogleTest neither runs it nor calls it failed. */
TEST(Harness, DISABLED_Fails) { FAIL() << "a disabled case ran"; }

/* A fuzz loop of two inputs of its own, SHEETRELAY_FUZZ_ITERATIONS changing how many; prints how
   many ran. */
TEST(Harness, Fuzzes) {
  uint64_t ran = 0;
  fuzz::Run(2, [&](fuzz::Rng &, uint64_t) { ran++; });
  std::printf("ran %" PRIu64 "\n", ran);
}

/* A leak loop of two rounds of its own, SHEETRELAY_STRESS_RUNS changing how many; prints how many
   ran. */
TEST(Harness, Repeats) {
  const uint64_t runs = runCount::Runs("SHEETRELAY_STRESS_RUNS", 2);
  uint64_t ran = 0;
  for (uint64_t i = 0; i < runs; i++) ran++;
  std::printf("ran %" PRIu64 "\n", ran);
}

/* Fails when the file HARNESS_MARKER names does not exist yet, and makes it: a second run of the
   same case would pass. */
TEST(Harness, FailsOnce) {
  const char * marker = std::getenv("HARNESS_MARKER");
  ASSERT_NE(marker, nullptr);
  if (FILE * file = std::fopen(marker, "r")) {
    std::fclose(file);
    return;
  }
  FILE * file = std::fopen(marker, "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  FAIL() << "the first run fails";
}

}  // namespace
