/* Files and byte counts as data values: unit texts and parsing, a File's text, its in-memory copy
   of a named file, and its compressed wire form, with a seeded fuzz run of the reader. */
#include <gtest/gtest.h>
#include "tests/common/fuzz.h"

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include "object/types/dataTypes.h"
#include "tests/system/fileFixture.h"

using namespace zovra::com;
using namespace zovra::sys;

namespace {

using Bytes = std::vector<uint8_t>;

// Each test gets a SerialBuffer channel holding one reference, dropped in TearDown before the
// runtime stops.
class FileValuesTest : public FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    channel = SerialBuffer::New();
    eInstance_IncRef(channel);
  }
  void TearDown() override {
    eInstance_DecRef(channel);
    FileFixture::TearDown();
  }
  Bytes Written() const {
    SerialBuffer::Data * b = SerialBuffer::Of(channel);
    // Only the bytes between pos and count are returned: those written and not yet read.
    return Bytes(b->_buffer + b->pos, b->_buffer + b->count);
  }
  void Feed(const Bytes & bytes) {
    if (!bytes.empty()) SerialBuffer_WriteData(channel, bytes.data(), (uint)bytes.size());
  }
  // The returned file holds one reference and is left positioned at its end.
  Instance * MemoryFile(const std::string & content) {
    Instance * file = TempFile::New();
    eInstance_IncRef(file);
    File::Write(file, content.data(), 1, (uint)content.size());
    return file;
  }
  static std::string Content(Instance * file) {
    // The TempFile's buffer is read directly for GetSize bytes, so its position does not move.
    return std::string((const char *)TempFile::buffer.Get(file), File::GetSize(file));
  }

  Instance * channel = nullptr;
};

TEST_F(FileValuesTest, ByteCountTexts) {
  Class * sizeClass = eSystem_FindClass(app, "zovra::sys::FileSize");
  Class * size64Class = eSystem_FindClass(app, "zovra::sys::FileSize64");
  ASSERT_NE(sizeClass, nullptr);
  ASSERT_NE(size64Class, nullptr);
  const struct {
    FileSize value;
    const char * text;
  } cases[] = {{0, "0 B"}, {512, "512 B"}, {1536, "1.50 KB"}, {3 * 1048576, "3.00 MB"}};
  char buffer[MAX_F_STRING];
  for (const auto & c : cases) EXPECT_STREQ(CallOnGetString(sizeClass, &c.value, buffer, nullptr, nullptr), c.text);
  FileSize64 big = 3ull << 40;
  EXPECT_STREQ(CallOnGetString(size64Class, &big, buffer, nullptr, nullptr), "3.00 TB");
}

TEST_F(FileValuesTest, ByteCountParsing) {
  Class * sizeClass = eSystem_FindClass(app, "zovra::sys::FileSize");
  Class * size64Class = eSystem_FindClass(app, "zovra::sys::FileSize64");
  const struct {
    const char * text;
    bool ok;
    FileSize value;
  } cases[] = {
      {"1.5 KB", true, 1536}, {"2 gb", true, 2147483648u}, {"10", true, 10},
      {"3 Kb", true, 3},      {"1 mb", true, 1048576},     {"7 bytes KB", true, 7168},
      {"-1", false, 0},       {"4 GB", false, 0},          {"4294967295", true, 4294967295u},
  };
  for (const auto & c : cases) {
    FileSize value = 0;
    EXPECT_EQ(CallOnGetDataFromString(sizeClass, &value, c.text), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  const struct {
    const char * text;
    bool ok;
    FileSize64 value;
  } cases64[] = {
      {"2 PB", true, 2ull << 50},   {"2 pb", true, 2ull << 50},       {"2 TB", true, 2ull << 40},
      {"1.5 gb", true, 3ull << 29}, {"9000 PB", true, 9000ull << 50}, {"16384 PB", false, 0},
  };
  for (const auto & c : cases64) {
    FileSize64 value = 0;
    EXPECT_EQ(CallOnGetDataFromString(size64Class, &value, c.text), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  FileSize a = 1, b = 0xFFFFFFFF;
  // 0xFFFFFFFF sorts above 1, so sizes compare unsigned; a null operand compares as 0.
  EXPECT_EQ(CallOnCompare(sizeClass, &a, &b), -1);
  EXPECT_EQ(CallOnCompare(sizeClass, &b, &a), 1);
  EXPECT_EQ(CallOnCompare(sizeClass, &a, nullptr), 0);
  FileSize64 c = 1ull << 63, d = 1;
  // 1 << 63 also sorts above 1 in the 64-bit class.
  EXPECT_EQ(CallOnCompare(size64Class, &c, &d), 1);
}

TEST_F(FileValuesTest, FileTextIsItsSize) {
  char buffer[MAX_F_STRING];
  // A null File has no text, and a 1536-byte file reads "1.50 KB", the same text as its size.
  EXPECT_EQ(CallOnGetString(File::_class, nullptr, buffer, nullptr, nullptr), nullptr);
  Instance * file = MemoryFile(std::string(1536, 'x'));
  EXPECT_STREQ(CallOnGetString(File::_class, file, buffer, nullptr, nullptr), "1.50 KB");
  eInstance_DecRef(file);
}

TEST_F(FileValuesTest, ANamedFileIsCopiedIntoMemory) {
  std::string content(10000, '\0');
  for (size_t i = 0; i < content.size(); i++) content[i] = (char)(i % 251);
  WriteFileBytes(Path("named.bin"), content);
  // value starts non-null, so the check shows the call itself stores the new TempFile.
  Instance * value = reinterpret_cast<Instance *>(1);
  ASSERT_TRUE(CallOnGetDataFromString(File::_class, &value, Path("named.bin").c_str()));
  ASSERT_NE(value, nullptr);
  EXPECT_TRUE(eInstance_IsDerived(value, TempFile::_class));
  EXPECT_EQ(Content(value), content);
  // Rewriting the named file leaves the loaded copy as it was.
  WriteFileBytes(Path("named.bin"), "changed");
  EXPECT_EQ(Content(value), content) << "independent of the named file";
  eInstance_Delete(value);

  // Empty text succeeds with a null File, while a path to a missing file fails.
  EXPECT_TRUE(CallOnGetDataFromString(File::_class, &value, ""));
  EXPECT_EQ(value, nullptr);
  EXPECT_FALSE(CallOnGetDataFromString(File::_class, &value, Path("none").c_str()));
}

TEST_F(FileValuesTest, NullAndEmptyFilesOnTheWire) {
  CallOnSerialize(File::_class, nullptr, channel);
  // A null File is the four bytes FF FF FF FF.
  EXPECT_EQ(Written(), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
  Instance * back = reinterpret_cast<Instance *>(1);
  CallOnUnserialize(File::_class, &back, channel);
  EXPECT_EQ(back, nullptr);

  Instance * empty = MemoryFile("");
  CallOnSerialize(File::_class, empty, channel);
  Bytes wire = Written();
  ASSERT_GE(wire.size(), 8u);
  EXPECT_EQ(Bytes(wire.begin(), wire.begin() + 4), (Bytes{0, 0, 0, 0}));
  // Bytes 4 to 7 hold the compressed length, most significant first, so the whole record is 8 +
  // cSize bytes.
  const uint cSize = (uint)wire[4] << 24 | wire[5] << 16 | wire[6] << 8 | wire[7];
  EXPECT_EQ(cSize + 8, wire.size());
  Bytes expected(64);
  uLongf expectedSize = (uLongf)expected.size();
  // The comparison is byte for byte, so the wire must hold a level-9 compress2 stream of the empty
  // content.
  ASSERT_EQ(compress2(expected.data(), &expectedSize, (const Bytef *)"", 0, 9), Z_OK);
  EXPECT_EQ(Bytes(wire.begin() + 8, wire.end()), Bytes(expected.begin(), expected.begin() + expectedSize));
  CallOnUnserialize(File::_class, &back, channel);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(File::GetSize(back), 0u);
  eInstance_Delete(back);
  eInstance_DecRef(empty);
}

TEST_F(FileValuesTest, ALargeFileRoundTrips) {
  std::mt19937 random(7);
  std::string content(100 * 1024, '\0');
  // Two bytes in three come from four letters and every third is random, so the content still
  // compresses below its size.
  for (size_t i = 0; i < content.size(); i++) content[i] = (char)(i % 3 ? 'a' + random() % 4 : random());
  Instance * file = MemoryFile(content);
  File::Seek(file, 17, FileSeekMode::start);
  CallOnSerialize(File::_class, file, channel);
  EXPECT_EQ(File::Tell(file), content.size()) << "left at its end";
  Bytes wire = Written();
  ASSERT_GT(wire.size(), 8u);
  EXPECT_LT(wire.size(), content.size());

  /* The stream is a plain zlib stream of the content: zlib here, and Python's zlib outside Wine
     (inflateCheck.py, run by ctest after this test, reads these two files). */
  EXPECT_TRUE(WriteFileBytes("fileValueWire.bin", std::string(wire.begin(), wire.end())));
  EXPECT_TRUE(WriteFileBytes("fileValueContent.bin", content));
  Bytes inflated(content.size());
  uLongf inflatedSize = (uLongf)inflated.size();
  // The two 4-byte size fields are skipped, and the rest inflates with plain zlib to the content.
  ASSERT_EQ(uncompress(inflated.data(), &inflatedSize, wire.data() + 8, (uLong)wire.size() - 8), Z_OK);
  EXPECT_EQ(std::string(inflated.begin(), inflated.begin() + inflatedSize), content);

  Instance * back = nullptr;
  CallOnUnserialize(File::_class, &back, channel);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(File::Tell(back), 0u) << "rewound";
  EXPECT_EQ(Content(back), content);
  eInstance_Delete(back);
  eInstance_DecRef(file);
}

/* A corrupted stream reads back as null and still consumes its bytes: the next value reads. */
TEST_F(FileValuesTest, ACorruptedStreamReadsBackNullAndTheNextValueStillReads) {
  Instance * file = MemoryFile("the quick brown fox jumps over the lazy dog, twice: the quick brown fox");
  CallOnSerialize(File::_class, file, channel);
  Bytes first = Written();
  // SerialBuffer_Free empties the channel, so each damaged record starts a fresh one.
  SerialBuffer_Free(channel);

  struct Damage {
    const char * what;
    void (*apply)(Bytes &);
  } damages[] = {
      {"flipped byte", [](Bytes & b) { b[b.size() / 2] ^= 0x55; }},
      {"size too large", [](Bytes & b) { b[3] += 1; }},
      {"size too small", [](Bytes & b) { b[3] -= 1; }},
      {"bad header", [](Bytes & b) { b[8] = 0; }},
  };
  Class * intClass = eSystem_FindClass(app, "int");
  for (const Damage & damage : damages) {
    Bytes wire = first;
    damage.apply(wire);
    Feed(wire);
    int marker = 0x2468ACE;
    // An int written after each damaged record must still read back whole.
    CallOnSerialize(intClass, &marker, channel);
    Instance * back = reinterpret_cast<Instance *>(1);
    CallOnUnserialize(File::_class, &back, channel);
    EXPECT_EQ(back, nullptr) << damage.what;
    int next = 0;
    CallOnUnserialize(intClass, &next, channel);
    EXPECT_EQ(next, marker) << damage.what;
    SerialBuffer_Free(channel);
  }
  eInstance_DecRef(file);
}

TEST_F(FileValuesTest, ShortDataLeavesTheValueNull) {
  // The record announces 5 bytes and 200 compressed bytes, but only the two-byte zlib header
  // follows.
  Feed({0, 0, 0, 5, 0, 0, 0, 200, 0x78, 0x9c});
  Instance * back = reinterpret_cast<Instance *>(1);
  CallOnUnserialize(File::_class, &back, channel);
  EXPECT_EQ(back, nullptr);
  /* Announced sizes are not trusted for memory: 4 GiB announced, nothing behind it. */
  Feed({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFE});
  const int blocks = LivePooledBlocks();
  CallOnUnserialize(File::_class, &back, channel);
  EXPECT_EQ(back, nullptr);
  EXPECT_EQ(LivePooledBlocks(), blocks);
}

/* Seeded fuzz of the reader: random and mutated records never crash, and whatever comes back is
   null or a File of exactly the announced size. */
TEST_F(FileValuesTest, FuzzedRecordsAreReadSafely) {
  const int iterations = (int)fuzz::Iterations(300);
  Instance * file = MemoryFile("fuzzing fuzzing fuzzing fuzzing 0123456789");
  CallOnSerialize(File::_class, file, channel);
  const Bytes valid = Written();
  SerialBuffer_Free(channel);
  std::mt19937 random(20261214);
  for (int i = 0; i < iterations; i++) {
    Bytes wire = valid;
    // Every fourth iteration is up to 39 random bytes. The others take one to four edits of a
    // valid record: replace, erase or insert a byte.
    if (i % 4 == 0) {
      wire.resize(random() % 40);
      for (auto & b : wire) b = (uint8_t)random();
    } else {
      int edits = 1 + random() % 4;
      for (int e = 0; e < edits; e++) {
        size_t at = random() % wire.size();
        switch (random() % 3) {
        case 0: wire[at] = (uint8_t)random(); break;
        case 1: wire.erase(wire.begin() + at); break;
        default: wire.insert(wire.begin() + at, (uint8_t)random()); break;
        }
        // The loop stops once the record is empty, since random() % wire.size() would divide by
        // zero.
        if (wire.empty()) break;
      }
    }
    Feed(wire);
    Instance * back = nullptr;
    CallOnUnserialize(File::_class, &back, channel);
    if (back) {
      // Any File that comes back must be exactly the size announced in the first four bytes, read
      // most significant first.
      const uint announced = (uint)wire[0] << 24 | wire[1] << 16 | wire[2] << 8 | wire[3];
      EXPECT_EQ(File::GetSize(back), announced) << "iteration " << i;
      eInstance_Delete(back);
    }
    SerialBuffer_Free(channel);
  }
  eInstance_DecRef(file);
}

}  // namespace
