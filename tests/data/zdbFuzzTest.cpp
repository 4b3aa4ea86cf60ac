/* A .zdb file is outside data. Crafted files (counts out of range, slot arrays that lie, names
 * longer than an entry's, chains that loop) and seeded mutations of a valid file must open or be
 * refused without a crash or a hang, and what opens is used like any database; records of any
 * bytes read and write back consistently.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "tests/common/fuzz.h"
#include "tests/data/zdbFixture.h"

using namespace zovra::com;
using namespace zda;

namespace {

std::string Value(const Record & record, int k) {
  const byte * data;
  uint size;
  return RecordValue(record, k, &data, &size) ? std::string(reinterpret_cast<const char *>(data), size) : "<none>";
}

TEST(ZDBRecordFuzz, AnyBytesReadInsideTheRecordAndWriteBackConsistently) {
  const std::vector<fuzz::Bytes> corpus = {
      {0, 0, 0, 3, 16, 0, 0, 0, 19, 0, 0, 0, 0, 0, 0, 0, 'a', 'b', 0, 0, 0, 0, 7},
      {0, 0, 0, 2, 0, 0, 0, 0, 12, 0, 0, 0, 'x', 0},
      {},
  };
  fuzz::Run(20000, [&](fuzz::Rng & rng, uint64_t) {
    fuzz::Bytes input = fuzz::Input(rng, corpus);
    Record record;
    // The result of ParseRecord is ignored, because whatever it makes of any input is checked
    // below.
    ParseRecord(std::string(input.begin(), input.end()), &record);
    // The parsed count may never claim more slots than the input holds, at 4 bytes plus 4 per
    // slot. The max with 4 lets an input shorter than 4 bytes, such as the empty one, pass only
    // with a count of 0, since 4 + 4 * count <= 4 forces count to 0.
    ASSERT_LE(4 + 4 * (uint64_t)record.count, std::max<uint64_t>(input.size(), 4));
    const int fields = 1 + (int)rng.Below(6);
    // Probes field numbers 1 to fields + 1, so at least one lies past the slots the rewrite below
    // asks for. Any value found, at any of them, must lie wholly inside the record's bytes.
    for (int k = 1; k <= fields + 1; k++) {
      const byte * data;
      uint size;
      if (RecordValue(record, k, &data, &size)) {
        ASSERT_GE(data, reinterpret_cast<const byte *>(record.bytes.data()));
        ASSERT_LE(data + size, reinterpret_cast<const byte *>(record.bytes.data()) + record.bytes.size());
      }
    }
    // k lies in 1..fields. The value is 1 to 9 copies of one random byte, so it can be a zero byte
    // as well as any other.
    const int k = 1 + (int)rng.Below((uint64_t)fields);
    const std::string value(1 + rng.Below(9), (char)rng.Byte());
    Record written;
    // The rewritten record is parsed again, so the checks below test the bytes written and not the
    // record in memory.
    ParseRecord(RecordWithValue(record, k, fields, value), &written);
    ASSERT_EQ(Value(written, k), value);
    // Asking for `fields` slots must leave at least that many, even when the old record counted
    // fewer or none.
    ASSERT_GE(written.count, (uint)fields);
    // Every other field the old record counted keeps its value, and one that had no value still
    // has none.
    for (int other = 1; other <= (int)record.count; other++) {
      if (other == k) continue;
      ASSERT_EQ(Value(written, other), Value(record, other)) << other;
    }
  });
}

// Builds one valid database, finds where its entries lie, then opens damaged copies of it and uses
// whatever opens.
class ZDBFileFuzz : public ZDBFixture {
 public:
  /* The valid file: table T with Name and N, rows 1 and 3 to 5 (2 deleted), a stored index. */
  std::string MakeValid() {
    Instance * db = Create("valid");
    Instance * table = OpenTable(db, "T");
    Instance * name = Table::AddField(table, "Name", ClassNamed("String"), 0);
    Instance * n = Table::AddField(table, "N", ClassNamed("int"), 0);
    Instance * row = NewRow(table);
    // Rows 1 to 5 get names "name 5" down to "name 1" while N runs 1 to 5, so the two fields order
    // the rows in opposite directions.
    for (int i = 1; i <= 5; i++) {
      Row_Add(row);
      SetText(row, name, ("name " + std::to_string(6 - i)).c_str());
      SetInt(row, n, i);
    }
    // Setting sysID puts the row on row 2, so that row is the one deleted, leaving rows 1 and 3 to
    // 5.
    Row::sysID.Set(row, 2);
    Row_Delete(row);
    Drop(row);
    FieldIndex byName{name, IndexOrder::ascending, nullptr, nullptr, nullptr};
    // With init true the index is stored as an "index_" entry at the clean close, so crafted and
    // mutated copies carry a stored tree too.
    Table::GenerateIndex(table, 1, &byName, true);
    CloseAll();
    // The file is read only after CloseAll, once everything has been written.
    return ReadFileBytes(Path("valid.zdb"));
  }

  /* Where the folder's entries lie in the closed file. */
  std::map<std::string, uint> EntryPositions(const std::string & file, const char * folder) {
    std::map<std::string, uint> positions;
    Instance * archive = zovra::sys::ArchiveOpen(file.c_str(), 0);
    // An archive that does not open gives an empty map, which the crafted test's assertion then
    // rejects.
    if (!archive) return positions;
    eInstance_IncRef(archive);
    // Each entry's name maps to its position; a name met twice keeps the later position.
    WalkFolder(archive, folder, [&](const ArchiveEntryInfo & entry) { positions[entry.name] = entry.position; });
    eInstance_DecRef(archive);
    return positions;
  }

  /* Uses whatever opened: lists, opens, walks, reads, indexes, finds, adds, sets and deletes. */
  void Exercise(const char * name) {
    Instance * db = nullptr;
    // opened counts only the files that open as a database, for the summary printed by the
    // mutation test.
    OutputOf([&] { db = Open(name); });
    if (!db) return;
    opened++;
    Instance * names = Database::GetTables(db);
    std::vector<std::string> tables;
    // At most eight listed tables, then "T" once more whatever the list holds, so the known table
    // is still tried when the table list itself is damaged.
    for (int i = 0; i < StringArray_Count(names) && i < 8; i++) tables.push_back(StringArray_At(names, i));
    tables.push_back("T");
    for (const std::string & t : tables) {
      Instance * table = OpenTable(db, t.c_str(), false);
      if (!table) continue;
      std::vector<Instance *> fields;
      // Fields (16), row steps (64) and tables are all capped, so a looping chain or a huge count
      // cannot keep the exercise running.
      for (Instance * f = Table::GetFirstField(table); f && fields.size() < 16; f = Field::GetNext(f))
        fields.push_back(f);
      Instance * row = NewRow(table);
      int steps = 0;
      for (bool on = Row_First(row); on && steps < 64; on = Row_Next(row), steps++)
        for (Instance * f : fields) {
          Class * type = Field::GetType(f);
          if (!type) continue;
          // ValueHolder gives storage of the field's own class, so each value is read as its
          // declared type; only the return of Row_GetData is kept.
          ValueHolder value(type);
          TypedObject out{type, value.destination()};
          value.filled = Row_GetData(row, f, &out);
        }
      // Indexing needs a key field, so a table without fields is only walked.
      if (!fields.empty()) {
        FieldIndex key{fields[0], IndexOrder::ascending, nullptr, nullptr, nullptr};
        // init true also reads the file's stored "index_" entry, so a damaged stored tree gets
        // exercised as well as a rebuilt one.
        Table::GenerateIndex(table, 1, &key, true);
        Drop(row);
        // A new row is made after indexing, so that Walk goes through the index.
        row = NewRow(table);
        Walk(row);
        if (Field::GetType(fields[0]) == ClassNamed("String"))
          Row_Find(row, fields[0], MoveOptions::first, MatchOptions::nil, {ClassNamed("String"), (void *)"name 3"});
        if (Row_Add(row) && Field::GetType(fields[0]) == ClassNamed("String")) SetText(row, fields[0], "added");
        // Deleting the first row after the add changes both the rows and the index on the damaged
        // table.
        if (Row_First(row)) Row_Delete(row);
      }
      Drop(row);
    }
    CloseAll();
  }

  int opened = 0;

  // Writes value over 4 bytes at `at`, most significant byte first when bigEndian, least
  // significant first otherwise. For example, 0x01020304 gives 01 02 03 04 or 04 03 02 01.
  static void PutUint(std::string & file, size_t at, uint value, bool bigEndian) {
    for (int i = 0; i < 4; i++) file[at + i] = (char)(value >> (bigEndian ? 24 - 8 * i : 8 * i));
  }
};

TEST_F(ZDBFileFuzz, CraftedFilesOpenOrAreRefused) {
  const std::string valid = MakeValid();
  std::map<std::string, uint> t = EntryPositions(Path("valid.zdb"), "T");
  std::map<std::string, uint> fields = EntryPositions(Path("valid.zdb"), "T/fields");
  // Every crafted offset below is computed from these entries, so the cases cannot be built
  // without them.
  ASSERT_TRUE(t.count("rowsCount") && t.count("1") && t.count("3") && fields.count("rowsCount"));
  /* An entry's data follows its 32-byte header and its name. */
  auto data = [](uint position, const char * name) { return (size_t)position + 32 + strlen(name); };
  // Each case overwrites 4 bytes at `at` with value in the byte order of the field it hits, and
  // says whether T must still open. data(p, "rowsCount") is p + 41: 32 header bytes plus the 9
  // bytes of the name.
  const struct {
    const char * what;
    size_t at;
    uint value;
    bool bigEndian;
    bool opens;
  } crafted[] = {
      {"allocated rows far above the ceiling", data(t["rowsCount"], "rowsCount"), 0x7FFFFFFF, true, false},
      {"allocated rows at the ceiling", data(t["rowsCount"], "rowsCount"), 1u << 24, true, true},
      {"negative allocated rows", data(t["rowsCount"], "rowsCount"), 0xFFFFFFF0, true, false},
      {"more deleted than allocated", data(t["rowsCount"], "rowsCount") + 4, 6, true, false},
      {"more fields than the folder holds", data(fields["rowsCount"], "rowsCount"), 1000000, true, false},
      {"a slot count beyond the record", data(t["1"], "1"), 0xFFFFFFFF, true, true},
      {"a slot outside the record", data(t["1"], "1") + 4, 0x7FFFFFFF, false, true},
      {"slots out of order", data(t["1"], "1") + 8, 17, false, true},
      {"a name longer than an entry's", t["3"] + 28, 0xFFFFFF, false, true},
      {"a chain that loops", t["3"] + 24, t["1"], false, true},
      {"a chain that loops on itself", t["3"] + 24, t["3"], false, true},
      {"a chain leaving the archive", t["3"] + 24, 0xFFFFFFF0, false, true},
  };
  for (const auto & c : crafted) {
    std::string file = valid;
    // at + 4 must lie inside the file, so a wrong position fails the case instead of writing past
    // the end.
    ASSERT_LT(c.at + 4, file.size()) << c.what;
    PutUint(file, c.at, c.value, c.bigEndian);
    ASSERT_TRUE(WriteFileBytes(Path("crafted.zdb"), file));
    Instance * db = Open("crafted");
    // The database itself must always open; the damaged entry only decides whether table T opens.
    ASSERT_NE(db, nullptr) << c.what;
    Instance * table = OpenTable(db, "T", false);
    EXPECT_EQ(table != nullptr, c.opens) << c.what;
    // Everything is closed before Exercise, which opens the same crafted file again and uses
    // whatever it gets.
    CloseAll();
    Exercise("crafted");
  }
}

TEST_F(ZDBFileFuzz, MutatedFilesNeverCrashOrHang) {
  const std::string valid = MakeValid();
  // The corpus holds only the valid file, so every input is a mutation of it.
  const std::vector<fuzz::Bytes> corpus = {fuzz::Bytes(valid.begin(), valid.end())};
  fuzz::Run(150, [&](fuzz::Rng & rng, uint64_t) {
    fuzz::Bytes input = fuzz::Input(rng, corpus);
    ASSERT_TRUE(WriteFileBytes(Path("mutated.zdb"), std::string(input.begin(), input.end())));
    Exercise("mutated");
  });
  printf("%d of the inputs opened\n", opened);
}

}  // namespace
