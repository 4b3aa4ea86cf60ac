/* Numbers the tests take from the environment: how many times a test runs (fuzz inputs, leak
 * loop rounds) and the seeds they draw from. tests/common/runCount.sh is the same rule for scripts.
 *
 * A setting that is set but is not a plain decimal number fails the test that reads it, naming
 * the setting: a typing slip never turns a count into zero runs that pass. Under CI (CI=true) a
 * count may only raise the test's own count: a lower one fails the test too, so no CI setting
 * makes a test run less than it was written to.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace runCount {

/* `text` as a decimal number; nothing when it is not one (a sign, spaces, hex or too many digits). */
inline std::optional<uint64_t> Decimal(const char * text) {
  if (!text || !*text) return std::nullopt;
  uint64_t value = 0;
  for (const char * c = text; *c; c++) {
    if (*c < '0' || *c > '9') return std::nullopt;
    const uint64_t digit = (uint64_t)(*c - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

inline bool UnderCI() {
  const char * ci = std::getenv("CI");
  return ci && std::strcmp(ci, "true") == 0;
}

/* The setting `name` read as a number: nothing when it is unset or empty; 0, with the current
   test failed, when it is not a number. */
inline std::optional<uint64_t> Read(const char * name) {
  const char * text = std::getenv(name);
  if (!text || !*text) return std::nullopt;
  if (const std::optional<uint64_t> value = Decimal(text)) return value;
  ADD_FAILURE() << name << "=\"" << text << "\" is not a number: refused";
  return 0;
}

/* The number the setting `name` gives (a seed, say), or `fallback` when it is unset. */
inline uint64_t Setting(const char * name, uint64_t fallback) { return Read(name).value_or(fallback); }

/* How many times to run: the setting `name`, or `builtIn` when it is unset. Gives 0, with the
   current test failed, for a value that is not a number, and under CI for one below `builtIn`. */
inline uint64_t Runs(const char * name, uint64_t builtIn) {
  const std::optional<uint64_t> runs = Read(name);
  if (!runs) return builtIn;
  const bool refusedAlready = !Decimal(std::getenv(name));
  if (*runs < builtIn && UnderCI() && !refusedAlready) {
    ADD_FAILURE() << name << "=" << *runs << " is below this test's own count of " << builtIn
                  << ": refused under CI, where a setting may only raise it";
    return 0;
  }
  return *runs;
}

}  // namespace runCount
