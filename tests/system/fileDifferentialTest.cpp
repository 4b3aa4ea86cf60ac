/* One random run of Seek, Read, Write, Getc and Truncate on a plain File, on a BufferedFile with a
   tiny window and on a readWrite TempFile, each checked step by step against a byte-vector model.

   The three differ where their descriptions differ, and the model follows each: a TempFile in
   readWrite mode grows (with zeros) when it seeks past its end and cuts its position when it
   shrinks; the others grow only when written there. After a read that reaches the end the run
   seeks to the model's position again, so that the end-of-file flags (sticky in some, not in
   others) never decide a later answer. SHEETRELAY_FUZZ_ITERATIONS sets the number of runs. */
#include <gtest/gtest.h>
#include "tests/common/fuzz.h"

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/system/fileFixture.h"

using namespace zovra::com;
using namespace zovra::sys;

namespace {

struct Model {
  std::vector<char> bytes;
  uint64_t pos = 0;
  bool seekGrows = false;      /* a seek past the end grows the content */
  bool truncateClamps = false; /* a shrinking Truncate pulls the position back */
};

int Iterations(int fallback) { return (int)fuzz::Iterations(fallback); }

class FileDifferentialTest : public FileFixture {
 protected:
  /* Runs `steps` random operations on `file` and `model`; answers false at the first difference,
     with `trace` telling the way there. */
  bool Run(Instance * file, Model & model, uint32_t seed, int steps, std::string & trace) {
    std::mt19937 random(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int step = 0; step < steps; step++) {
      const int size = (int)model.bytes.size();
      const int op = pick(0, 9);
      char line[96];
      if (op <= 1) { /* Seek */
        int target = pick(0, size + 8);
        int mode = pick(0, 2);
        int offset = mode == 0 ? target : mode == 1 ? target - (int)model.pos : target - size;
        snprintf(line, sizeof(line), "Seek(%d,%d) ", offset, mode);
        trace += line;
        if (!File::Seek(file, offset, (FileSeekMode)mode)) return false;
        if (model.seekGrows && target > size) model.bytes.resize(target, 0);
        model.pos = target;
      } else if (op <= 3) { /* Read */
        int count = pick(0, 12);
        snprintf(line, sizeof(line), "Read(%d) ", count);
        trace += line;
        char buffer[16];
        int read = File::Read(file, buffer, 1, count);
        int expected = model.pos < (uint64_t)size ? std::min<int>(count, size - (int)model.pos) : 0;
        if (read != expected) return false;
        if (expected && memcmp(buffer, model.bytes.data() + model.pos, expected)) return false;
        /* A read that starts at the end sets the flag even when it asks for nothing. */
        const bool reachedEnd = expected < count || model.pos >= (uint64_t)size;
        model.pos += expected;
        if (reachedEnd && !File::Seek(file, (int)model.pos, FileSeekMode::start)) return false;
      } else if (op <= 5) { /* Getc */
        trace += "Getc ";
        char ch = 0;
        bool got = File::Getc(file, &ch);
        if (got != (model.pos < (uint64_t)size)) return false;
        if (got) {
          if (ch != model.bytes[model.pos]) return false;
          model.pos++;
        } else if (!File::Seek(file, (int)model.pos, FileSeekMode::start))
          return false;
      } else if (op <= 8) { /* Write */
        int count = pick(1, 12);
        char data[12];
        for (int i = 0; i < count; i++) data[i] = (char)pick('a', 'z');
        snprintf(line, sizeof(line), "Write(%d) ", count);
        trace += line;
        if (File::Write(file, data, 1, count) != count) return false;
        if (model.pos + count > model.bytes.size()) model.bytes.resize(model.pos + count, 0);
        memcpy(model.bytes.data() + model.pos, data, count);
        model.pos += count;
      } else { /* Truncate */
        int length = pick(0, size + 8);
        snprintf(line, sizeof(line), "Truncate(%d) ", length);
        trace += line;
        if (!File::Truncate(file, length)) return false;
        model.bytes.resize(length, 0);
        if (model.truncateClamps && model.pos > (uint64_t)length) model.pos = length;
      }
      if (File::Tell(file) != model.pos) return false;
      if (File::GetSize(file) != model.bytes.size()) return false;
    }
    return true;
  }

  void CheckOne(uint32_t seed) {
    const int steps = 400;
    std::string content(model.bytes.begin(), model.bytes.end());
    {
      std::string trace;
      Model plain;
      Instance * file = FileOpen(Path("plain.bin").c_str(), FileOpenMode::writeRead);
      ASSERT_NE(file, nullptr);
      eInstance_IncRef(file);
      EXPECT_TRUE(Run(file, plain, seed, steps, trace)) << "plain File, seed " << seed << ": " << trace;
      eInstance_DecRef(file);
      EXPECT_EQ(ReadFileBytes(Path("plain.bin")), std::string(plain.bytes.begin(), plain.bytes.end()))
          << "seed " << seed;
    }
    {
      std::string trace;
      Model buffered;
      std::mt19937 random(seed ^ 0x5bd1e995);
      Instance * file = FileOpenBuffered(Path("buffered.bin").c_str(), FileOpenMode::writeRead);
      ASSERT_NE(file, nullptr);
      eInstance_IncRef(file);
      BufferedFile::bufferSize.Set(file, 1 + random() % 16);
      BufferedFile::bufferRead.Set(file, 1 + random() % 24);
      EXPECT_TRUE(Run(file, buffered, seed, steps, trace))
          << "BufferedFile window " << BufferedFile::Of(file)->bufferSize << " read "
          << BufferedFile::Of(file)->bufferRead << ", seed " << seed << ": " << trace;
      EXPECT_LE(BufferedFile::Of(file)->bufferCount, BufferedFile::Of(file)->bufferSize);
      eInstance_DecRef(file);
      EXPECT_EQ(ReadFileBytes(Path("buffered.bin")), std::string(buffered.bytes.begin(), buffered.bytes.end()))
          << "seed " << seed;
    }
    {
      std::string trace;
      Model memory;
      memory.seekGrows = memory.truncateClamps = true;
      Instance * file = TempFile::New();
      eInstance_IncRef(file);
      TempFile::openMode.Set(file, FileOpenMode::readWrite);
      EXPECT_TRUE(Run(file, memory, seed, steps, trace)) << "TempFile, seed " << seed << ": " << trace;
      EXPECT_EQ(std::string((const char *)TempFile::buffer.Get(file), File::GetSize(file)),
                std::string(memory.bytes.begin(), memory.bytes.end()));
      eInstance_DecRef(file);
    }
  }

  Model model;
};

TEST_F(FileDifferentialTest, RandomRunsMatchTheModel) {
  const int runs = Iterations(20);
  for (int run = 0; run < runs; run++) {
    CheckOne(0x1234u + (uint32_t)run * 7919u);
    if (HasFailure()) break;
  }
}

}  // namespace
