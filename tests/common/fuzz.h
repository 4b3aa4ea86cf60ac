/* Seeded fuzzing for the readers of outside data.
 *
 * A fuzz test feeds one reader many inputs, valid forms changed by a few mutations and random
 * bytes, and checks what must hold for any input (no crash, no hang, nothing leaked, valid forms
 * read back). Every input comes from a seed, so a failing run can be repeated exactly:
 *
 *   SHEETRELAY_FUZZ_ITERATIONS=N   inputs per fuzz test (default: the test's own small count, a
 *                                  few seconds at most, which is what CI runs; under CI, N may
 *                                  only raise it)
 *   SHEETRELAY_FUZZ_SEED=S         the run's seed (default: fixed, taken from the test's name)
 * Both are decimal numbers: any other value fails the test (tests/common/runCount.h).
 *
 * fuzz::Run prints the seed and the count before the first input and the number of the input
 * that failed, and stops at the first failure. Input i draws from a generator of its own, seeded
 * from (seed, i), so input i is the same whatever the count: a crash at input i is repeated with
 * the same seed and SHEETRELAY_FUZZ_ITERATIONS=i+1.
 *
 * Usage:
 *   fuzz::Run(2000, [&](fuzz::Rng & rng, uint64_t) {
 *     fuzz::Bytes input = fuzz::Input(rng, validForms);
 *     ... read `input`, check ...
 *   });
 */
#pragma once

#include <gtest/gtest.h>

#include "tests/common/runCount.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz {

using Bytes = std::vector<uint8_t>;

/* A small, fast generator with the same sequence on every target (splitmix64). */
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}

  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  /* A number in [0, n); 0 for n = 0. */
  uint64_t Below(uint64_t n) { return n ? Next() % n : 0; }
  /* True once in n draws on average. */
  bool OneIn(uint64_t n) { return Below(n) == 0; }
  uint8_t Byte() { return (uint8_t)Next(); }

 private:
  uint64_t state_;
};

/* Inputs per fuzz test: SHEETRELAY_FUZZ_ITERATIONS, or the test's CI count. */
inline uint64_t Iterations(uint64_t ciCount) { return runCount::Runs("SHEETRELAY_FUZZ_ITERATIONS", ciCount); }

/* The run's seed: SHEETRELAY_FUZZ_SEED, or a hash of `name` (so each test has its own fixed one). */
inline uint64_t Seed(const std::string & name) {
  uint64_t hash = 0xCBF29CE484222325ull; /* FNV-1a */
  for (unsigned char c : name) hash = (hash ^ c) * 0x100000001B3ull;
  return runCount::Setting("SHEETRELAY_FUZZ_SEED", hash);
}

/* Values that make readers of counts, lengths and indexes take their edge paths. */
inline uint32_t InterestingNumber(Rng & rng) {
  static const uint32_t numbers[] = {0,          1,          2,          3,          7,          16,
                                     0x7F,       0x80,       0xFF,       0x100,      0xFFFF,     0x10000,
                                     0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF, 0x00006100, 0x30000000};
  return numbers[rng.Below(sizeof numbers / sizeof numbers[0])];
}

/* Up to `maxLength` random bytes; sometimes all of one value. */
inline Bytes RandomBytes(Rng & rng, size_t maxLength) {
  Bytes bytes(rng.Below(maxLength + 1));
  if (rng.OneIn(8)) {
    const uint8_t fill = rng.OneIn(2) ? 0 : 0xFF;
    for (uint8_t & b : bytes) b = fill;
  } else {
    for (uint8_t & b : bytes) b = rng.Byte();
  }
  return bytes;
}

/* Changes `bytes` by one to four small edits: a bit flipped, a byte set, bytes inserted or
   erased, a range repeated, a big-endian 32-bit edge number written, the tail cut, or the tail
   replaced by the tail of another form of `corpus`. */
inline void Mutate(Rng & rng, Bytes & bytes, const std::vector<Bytes> & corpus = {}) {
  const int edits = 1 + (int)rng.Below(4);
  for (int e = 0; e < edits; e++) {
    const size_t size = bytes.size();
    const size_t at = (size_t)rng.Below(size + 1); /* a position, the end included */
    switch (rng.Below(9)) {
    case 0:
      if (size) bytes[at % size] ^= (uint8_t)(1u << rng.Below(8));
      break;
    case 1:
      if (size) bytes[at % size] = rng.OneIn(2) ? rng.Byte() : (uint8_t)InterestingNumber(rng);
      break;
    case 2: {
      const size_t n = 1 + (size_t)rng.Below(8);
      for (size_t i = 0; i < n; i++) bytes.insert(bytes.begin() + (ptrdiff_t)at, rng.Byte());
      break;
    }
    case 3:
      if (at < size)
        bytes.erase(bytes.begin() + (ptrdiff_t)at, bytes.begin() + (ptrdiff_t)(at + 1 + rng.Below(size - at)));
      break;
    case 4:
      if (at < size && size < 4096) {
        const Bytes range(bytes.begin() + (ptrdiff_t)at, bytes.begin() + (ptrdiff_t)(at + 1 + rng.Below(size - at)));
        bytes.insert(bytes.begin() + (ptrdiff_t)rng.Below(size + 1), range.begin(), range.end());
      }
      break;
    case 5: {
      const uint32_t n = InterestingNumber(rng);
      const uint8_t word[4] = {(uint8_t)(n >> 24), (uint8_t)(n >> 16), (uint8_t)(n >> 8), (uint8_t)n};
      for (size_t i = 0; i < 4; i++) {
        if (at + i < size)
          bytes[at + i] = word[i];
        else
          bytes.push_back(word[i]);
      }
      break;
    }
    case 6: bytes.resize(at); break;
    case 7:
      if (!corpus.empty()) {
        const Bytes & other = corpus[rng.Below(corpus.size())];
        const size_t from = (size_t)rng.Below(other.size() + 1);
        bytes.resize(at);
        bytes.insert(bytes.end(), other.begin() + (ptrdiff_t)from, other.end());
      }
      break;
    default:
      if (size >= 2) std::swap(bytes[at % size], bytes[rng.Below(size)]);
      break;
    }
  }
}

/* One input: three times in four a form of `corpus` mutated, else random bytes (up to
   `maxRandom` of them). An empty corpus gives random bytes only. */
inline Bytes Input(Rng & rng, const std::vector<Bytes> & corpus, size_t maxRandom = 64) {
  if (corpus.empty() || rng.OneIn(4)) return RandomBytes(rng, maxRandom);
  Bytes bytes = corpus[rng.Below(corpus.size())];
  Mutate(rng, bytes, corpus);
  return bytes;
}

/* Runs `body(rng, index)` for each input of this test (Iterations(ciCount) of them), each with
   its own generator; stops at the first failure and names the input. Call it inside a test. */
template <typename Body>
void Run(uint64_t ciCount, Body body) {
  const ::testing::TestInfo * info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "fuzz";
  const uint64_t seed = Seed(name);
  const uint64_t count = Iterations(ciCount);
  std::printf("fuzz %s: SHEETRELAY_FUZZ_SEED=%" PRIu64 ", %" PRIu64 " inputs\n", name.c_str(), seed, count);
  std::fflush(stdout);
  for (uint64_t i = 0; i < count; i++) {
    Rng rng(Rng(seed ^ (i * 0xD1B54A32D192ED03ull)).Next());
    body(rng, i);
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "fuzz " << name << ": failed at input " << i << " of SHEETRELAY_FUZZ_SEED=" << seed;
      return;
    }
  }
}

/* Hex text of bytes, for failure messages. */
inline std::string Hex(const Bytes & bytes, size_t max = 64) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (size_t i = 0; i < bytes.size() && i < max; i++) {
    if (i) text += ' ';
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  if (bytes.size() > max) text += " ...";
  return text;
}

}  // namespace fuzz
