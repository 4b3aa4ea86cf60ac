/* Cases that end a test program the ways a broken test does, for harnessVerdict.sh, which runs
 * each through the launcher of the test programs (tests/common/gtestVerdict.sh) and checks that
 * every one of them is judged failed. They are not ctest tests of their own: each would fail.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

/* Never reached: keeps the recursion from being seen as endless by the compiler. */
volatile int depthLimit = INT_MAX;

int Deeper(int depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  if (depth == depthLimit) return frame[0];
  return Deeper(depth + 1) + frame[0];
}

TEST(Harness, Passes) { EXPECT_EQ(2 + 2, 4); }

TEST(Harness, OverflowsTheStack) { EXPECT_NE(Deeper(0), 1); }

TEST(Harness, Aborts) { std::abort(); }

TEST(Harness, ExitsWithZeroInTheMiddle) {
  std::fflush(stdout);
  std::exit(0);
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
