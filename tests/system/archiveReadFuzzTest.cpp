/* Seeded fuzzing of the archive readers: archives the Python implementation made, mutated, read
   through every file function. Whatever the bytes, each call ends, the listing stops within the
   archive's bounds, and nothing stays allocated or open. */
#include <gtest/gtest.h>

#include <string>

#include "tests/common/fuzz.h"
#include "tests/system/archiveFixture.h"

using namespace zovra::com;
using namespace zovra::sys;

namespace {

class ArchiveReadFuzzTest : public ArchiveFixture {};

TEST_F(ArchiveReadFuzzTest, MutatedArchives) {
  std::vector<fuzz::Bytes> corpus;
  for (const char * name : {"packed.zar", "appended.bin", "empty.zar", "loop.zar", "longName.zar"}) {
    const std::string bytes = ReadFileBytes(Made(name));
    ASSERT_NE(bytes, "<missing>") << name;
    corpus.emplace_back(bytes.begin(), bytes.end());
  }
  const std::string host = Path("fuzz.zar");
  const char * paths[] = {"", "hello.txt", "Docs", "Docs/ReadMe.TXT", "Docs/Deep/pattern.bin", "x", "Empty Folder"};
  const int blocksBefore = LivePooledBlocks();
  fuzz::Run(150, [&](fuzz::Rng & rng, uint64_t) {
    const fuzz::Bytes input = fuzz::Input(rng, corpus, 128);
    ASSERT_TRUE(WriteFileBytes(host, std::string(input.begin(), input.end())));
    for (const char * path : paths) {
      const std::string name = "<" + host + ">" + path;
      const std::string content = Content(name);
      EXPECT_TRUE(content == "<null>" || content.size() <= 100000u) << fuzz::Hex(input);
      FileExists(name.c_str());
      FileSize size = 0;
      FileGetSize(name.c_str(), &size);
      FileStatsData stats{};
      FileGetStats(name.c_str(), &stats);
      char fixed[MAX_LOCATION];
      snprintf(fixed, sizeof fixed, "%s", name.c_str());
      FileFixCase(fixed);
      FileListingData listing{name.c_str(), nullptr, nullptr};
      size_t listed = 0;
      while (FileListing_Find(&listing)) listed++;
      EXPECT_LE(listed, input.size() / 33 + 1) << fuzz::Hex(input);
    }
  });
  EXPECT_EQ(LivePooledBlocks(), blocksBefore);
}

}  // namespace
