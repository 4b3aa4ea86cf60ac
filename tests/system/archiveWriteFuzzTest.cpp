/* Seeded fuzzing of the archive writer's reading side: mutated archives opened for writing,
   buffered (the whole tree is scanned for free space) or not, edited and closed (the close walks
   the tree before it packs). Whatever the bytes, every call ends and nothing stays allocated or
   open; an archive that was sound stays readable. */
#include <gtest/gtest.h>

#include <string>

#include "tests/common/fuzz.h"
#include "tests/system/archiveFixture.h"

using namespace zovra::com;
using namespace zovra::sys;

namespace {

class ArchiveWriteFuzzTest : public ArchiveWriterFixture {};

TEST_F(ArchiveWriteFuzzTest, EditingMutatedArchives) {
  std::vector<fuzz::Bytes> corpus;
  for (const char * name : {"packed.zar", "plain.zar", "appended.bin", "empty.zar", "selfLoop.zar"}) {
    const std::string bytes = ReadFileBytes(Made(name));
    ASSERT_NE(bytes, "<missing>") << name;
    corpus.emplace_back(bytes.begin(), bytes.end());
  }
  const std::string host = Path("fuzz.zar");
  const char * folders[] = {"", "Docs", "Docs/Deep", "hello.txt", "New/Folder"};
  const char * entries[] = {"hello.txt", "Docs", "x", "Deep", "pattern.bin", "ReadMe.TXT", "Empty Folder"};
  DWORD handlesBefore = 0, handlesAfter = 0;
  ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &handlesBefore));
  const int blocksBefore = LivePooledBlocks();
  fuzz::Run(120, [&](fuzz::Rng & rng, uint64_t) {
    const fuzz::Bytes input = fuzz::Input(rng, corpus, 128);
    ASSERT_TRUE(WriteFileBytes(host, std::string(input.begin(), input.end())));
    const ArchiveOpenFlags flags = ArchiveOpenFlag::writeAccess | (rng.OneIn(2) ? ArchiveOpenFlag::buffered : 0);
    Instance * archive = Open(host, flags);
    ASSERT_NE(archive, nullptr) << "a writable open makes an archive when it finds none";
    for (int step = 0; step < 4; step++) {
      Instance * folder = Folder(archive, folders[rng.Below(sizeof folders / sizeof folders[0])]);
      if (!folder) continue;
      const char * name = entries[rng.Below(sizeof entries / sizeof entries[0])];
      switch (rng.Below(5)) {
      case 0: Add(folder, name, Pattern(rng.Below(3000), 3), rng.OneIn(2) ? 9 : 0); break;
      case 1: ArchiveDir::Delete(folder, name); break;
      case 2: ArchiveDir::Rename(folder, name, rng.OneIn(2) ? "n" : "a rather longer new name"); break;
      case 3: Drop(ArchiveDir::FileOpen(folder, name)); break;
      default: Drop(Archive::FileOpenAtPosition(archive, (uint)rng.Below(input.size() + 64))); break;
      }
      Drop(folder);
    }
    Drop(archive);
    Instance * again = Open(host, ArchiveOpenFlag::writeAccess);
    ASSERT_NE(again, nullptr);
    Instance * root = Folder(again, "");
    if (root) {
      EXPECT_TRUE(Add(root, "added", "still writable")) << fuzz::Hex(input);
    }
    Drop(root);
    Drop(again);
  });
  ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &handlesAfter));
  EXPECT_EQ(handlesAfter, handlesBefore);
  EXPECT_EQ(LivePooledBlocks(), blocksBefore);
}

}  // namespace
