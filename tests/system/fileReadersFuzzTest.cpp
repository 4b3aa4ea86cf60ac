/* Seeded fuzz of the text readers of File over outside bytes: random content (NULs, quotes, bare
   carriage returns, long lines) read with GetLine, GetLineEx and GetString through buffers with
   guard bytes. Every call stays inside its buffer, terminates its text, and the reading loops end.
   SHEETRELAY_FUZZ_ITERATIONS sets the number of contents. */
#include <gtest/gtest.h>
#include "tests/common/fuzz.h"

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "tests/object/guardedBuffer.h"
#include "tests/system/fileFixture.h"

using namespace zovra::com;
using namespace zovra::sys;

namespace {

class FileReadersFuzzTest : public FileFixture {};

std::string RandomContent(std::mt19937 & random) {
  static const char alphabet[] = {'a', 'b', '1', ' ', ',', '\t', '"', '\r', '\n', '\0', (char)0xFF, '.'};
  std::string content(random() % 3000, '\0');
  for (char & c : content) c = alphabet[random() % sizeof(alphabet)];
  return content;
}

TEST_F(FileReadersFuzzTest, ReadersStayInTheirBuffersAndEnd) {
  const int iterations = (int)fuzz::Iterations(40);
  std::mt19937 random(1214);
  for (int i = 0; i < iterations; i++) {
    const std::string content = RandomContent(random);
    Instance * file = TempFile::New();
    eInstance_IncRef(file);
    File::Write(file, content.data(), 1, (uint)content.size());
    for (int reader = 0; reader < 3; reader++) {
      File::Seek(file, 0, FileSeekMode::start);
      const int max = 2 + (int)(random() % 40);
      GuardedBuffer buffer((size_t)max);
      /* Every call consumes at least one byte or answers false; a loop of more calls than bytes
         would be a hang. */
      int calls = 0;
      for (;; calls++) {
        ASSERT_LE(calls, (int)content.size() + 2) << "iteration " << i << " reader " << reader;
        bool more;
        if (reader == 0)
          more = File_GetLine(file, buffer.data(), max);
        else if (reader == 1)
          more = File_GetLineEx(file, buffer.data(), max, nullptr) > 0 || !File::Eof(file);
        else
          more = File_GetString(file, buffer.data(), max);
        ASSERT_TRUE(buffer.GuardIntact()) << "iteration " << i << " reader " << reader;
        ASSERT_LT(strnlen(buffer.data(), (size_t)max), (size_t)max);
        if (!more) break;
      }
    }
    File_GetValue(file);
    File_GetDouble(file);
    File_GetHexValue(file);
    eInstance_DecRef(file);
  }
}

}  // namespace
