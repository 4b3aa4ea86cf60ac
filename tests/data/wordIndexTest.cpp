/* The table editor's word index: the index built over an empty table and the file it writes, the
 * word searches of the editor as a table of cases (whole words and every substring), files written
 * and read by an independent Python implementation (tests/data/wordIndexOracle.py), hostile files
 * that are dropped and rebuilt, a seeded fuzz of the file reader, the progress line, and the limits
 * on words and file names.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "data/dataTypes.h"
#include "data/ui/wordIndex.h"
#include "object/containers/array.h"
#include "object/modules/module.h"
#include "system/unicode.h"
#include "tests/common/fuzz.h"
#include "tests/data/tableEditorFixture.h"

using namespace zovra::com;
using namespace zda;

namespace wordindextest {

/* A file form written by hand, hostile ones included. */
struct IndexBytes {
  std::string bytes;
  IndexBytes & U(uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes += (char)(uint8_t)(v >> shift);
    return *this;
  }
  IndexBytes & Key(const std::string & key) {
    bytes += key;
    bytes += '\0';
    return *this;
  }
  /* An entry's head: number, key, ids, references (null for a missing list). */
  IndexBytes & Entry(uint32_t number, const std::string & key, std::vector<uint32_t> ids,
                     const std::vector<uint32_t> * words = nullptr) {
    U(number).Key(key).U((uint32_t)ids.size());
    for (uint32_t id : ids) U(id);
    if (!words) return U(0xFFFFFFFFu);
    U((uint32_t)words->size());
    for (uint32_t w : *words) U(w);
    return *this;
  }
};

/* One line per entry in pre-order: key, ids, referred keys, height; as the Python oracle dumps. */
std::string Dump(WordIndex * index) {
  std::string out;
  std::vector<WordEntry *> stack;
  if (index && index->tree.root) stack.push_back(reinterpret_cast<WordEntry *>(index->tree.root));
  while (!stack.empty()) {
    WordEntry * e = stack.back();
    stack.pop_back();
    out += e->key;
    out += '\t';
    if (!e->items) {
      out += "-";
    } else {
      const IdList::Data * list = IdList::Of(e->items);
      for (int i = 0; i < list->count; i++) out += (i ? "," : "") + std::to_string(list->ids[i]);
    }
    out += '\t';
    if (!e->hasWords) {
      out += "-";
    } else {
      for (int i = 0; i < e->wordCount; i++) out += std::string(i ? "," : "") + e->words[i]->key;
    }
    out += "\t" + std::to_string(e->depth) + "\n";
    if (e->right) stack.push_back(e->right);
    if (e->left) stack.push_back(e->left);
  }
  return out;
}

std::string ProgramFolder() {
  char path[zovra::sys::MAX_LOCATION];
  if (!LocateModule(nullptr, path)) return "";
  std::string program = path;
  return program.substr(0, program.find_last_of("\\/") + 1);
}

std::string Joined(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string & n : names) out += (out.empty() ? "" : ",") + n;
  return out;
}

class WordIndexTest : public TableEditorFixture {
 public:
  void SetUp() override {
    TableEditorFixture::SetUp();
    wchar_t folder[MAX_PATH + 1];
    ASSERT_TRUE(GetCurrentDirectoryW(MAX_PATH + 1, folder));
    previousFolder = folder;
    /* The index file lives in the current folder. */
    ASSERT_TRUE(SetCurrentDirectoryW(Wide(scratch).c_str()));
    SetIndexingSlice(512);
    /* Letters beyond ASCII are word characters by the categories read from the resources. */
    zovra::sys::CreateUnicodeModuleInstances();
  }
  void TearDown() override {
    DestroyForm();
    zovra::sys::DestroyUnicodeModuleInstances();
    SetCurrentDirectoryW(previousFolder.c_str());
    TableEditorFixture::TearDown();
  }

  /* The editor's search fields, all indexed by `method`. */
  void SearchFields(const std::vector<Instance *> & fields, StringSearchIndexingMethod method) {
    Instance * array = eInstance_New(ClassNamed("zovra::com::Array<zda::StringSearchField>"));
    ASSERT_NE(array, nullptr);
    for (Instance * f : fields) {
      StringSearchFieldRecord record{f, method, nullptr, nullptr};
      Container::Add(array, Element_FromPointer(&record));
    }
    TableEditor::searchFields.Set(editor, array);
  }
  /* A form over People searching its names by `method`, shown, its index built. */
  void Open(StringSearchIndexingMethod method) {
    DestroyForm();
    BuildForm();
    SearchFields({name}, method);
    ASSERT_TRUE(Show());
    RunIndexing();
  }
  int RunIndexing(int limit = 100000) {
    int ticks = 0;
    while (TableEditor_Indexing(editor) && ticks < limit) {
      now = std::max(now, zovra::sys::GetTimeMonotonic()) + 1;
      zovra::gui::ProcessTimers(app, now);
      ticks++;
    }
    return ticks;
  }
  std::string Search(const char * text) {
    TableEditor::searchString.Set(editor, text);
    RunListing();
    return Joined(ListTexts());
  }
  WordIndex * Index() { return static_cast<WordIndex *>(TableEditor::Of(editor)->wordIndex); }

  std::wstring previousFolder;
};

TEST_F(WordIndexTest, EmptyTableGivesTheLetterEntriesWrittenToTheFile) {
  OpenPeople("SQLite", {});
  Open(StringSearchIndexingMethod::fullString);
  EXPECT_TRUE(TableEditor_IndexingDone(editor));
  EXPECT_EQ(Index()->tree.count, 702);
  EXPECT_TRUE(Index()->tree.Check());
  const std::string file = ReadFileBytes(Path("People.search"));
  ASSERT_GE(file.size(), 4u);
  EXPECT_EQ(file.substr(0, 4), std::string("\x00\x00\x02\xBE", 4));
  /* Read back, the same tree. */
  WordIndex * read = WordIndex_New();
  ASSERT_TRUE(WordIndex_Unserialize(read, reinterpret_cast<const uint8_t *>(file.data()), file.size()));
  EXPECT_EQ(Dump(read), Dump(Index()));
  WordIndex_Delete(read);
  /* The next editor reads the file and builds nothing. */
  DestroyForm();
  BuildForm();
  SearchFields({name}, StringSearchIndexingMethod::fullString);
  ASSERT_TRUE(Show());
  EXPECT_FALSE(TableEditor_Indexing(editor));
  EXPECT_EQ(Index()->tree.count, 702);
  EXPECT_NE(Index()->pairs[25][25], nullptr);
}

TEST_F(WordIndexTest, SearchesFindTheRecordsTheirWordsHit) {
  OpenPeople("SQLite", {{"Ann Smith", 1},
                        {"Bob Smith", 2},
                        {"Ann Jones", 3},
                        {"D\xC3\xA9sir\xC3\xA9" "e Dupr\xC3\xA9", 4},
                        {"Desiree Plain", 5},
                        {"O'Brien", 6},
                        {"Smithson-Ann", 7}});
  const struct {
    const char * text;
    const char * fullString;
    const char * allSubstrings;
  } cases[] = {
      {"", "Ann Jones,Ann Smith,Bob Smith,Desiree Plain,D\xC3\xA9sir\xC3\xA9" "e Dupr\xC3\xA9,O'Brien,Smithson-Ann",
       "Ann Jones,Ann Smith,Bob Smith,Desiree Plain,D\xC3\xA9sir\xC3\xA9" "e Dupr\xC3\xA9,O'Brien,Smithson-Ann"},
      {"smith", "Ann Smith,Bob Smith", "Ann Smith,Bob Smith,Smithson-Ann"},
      /* Two words: found where both hit, or where one word is typed twice. */
      {"ann smith", "Ann Smith", "Ann Smith,Smithson-Ann"},
      {"smith smith", "Ann Smith,Bob Smith", "Ann Smith,Bob Smith,Smithson-Ann"},
      {"ann,nobody", "", ""},
      /* Quoted with a space: one token, and no key holds a space. */
      {"\"ann smith\"", "", ""},
      /* Accents folded in the data, not in the search. */
      {"desiree", "Desiree Plain,D\xC3\xA9sir\xC3\xA9" "e Dupr\xC3\xA9", "Desiree Plain,D\xC3\xA9sir\xC3\xA9" "e Dupr\xC3\xA9"},
      {"D\xC3\xA9sir\xC3\xA9" "e", "D\xC3\xA9sir\xC3\xA9" "e Dupr\xC3\xA9", "D\xC3\xA9sir\xC3\xA9" "e Dupr\xC3\xA9"},
      {"dupre", "D\xC3\xA9sir\xC3\xA9" "e Dupr\xC3\xA9", "D\xC3\xA9sir\xC3\xA9" "e Dupr\xC3\xA9"},
      /* The apostrophe splits the search words; each half is a key of its own. */
      {"O'Brien", "O'Brien", "O'Brien"},
      {"brien", "O'Brien", "O'Brien"},
      /* Substrings only with every substring indexed. */
      {"mit", "", "Ann Smith,Bob Smith,Smithson-Ann"},
      {"SMI", "", "Ann Smith,Bob Smith,Smithson-Ann"},
      {"sir\xC3\xA9", "", "D\xC3\xA9sir\xC3\xA9" "e Dupr\xC3\xA9"},
      {"nobody", "", ""},
  };
  for (StringSearchIndexingMethod method : {StringSearchIndexingMethod::fullString, StringSearchIndexingMethod::allSubstrings}) {
    DeleteFileW(Wide(Path("People.search")).c_str());
    Open(method);
    const bool whole = method == StringSearchIndexingMethod::fullString;
    for (const auto & c : cases) EXPECT_EQ(Search(c.text), whole ? c.fullString : c.allSubstrings) << c.text << " " << whole;
    /* The apostrophe is a word of its own; the letter runs around it are words too. */
    for (const char * key : {"o", "'", "brien"}) {
      WordEntry * entry = WordIndex_Find(Index(), key);
      ASSERT_NE(entry, nullptr) << key;
      ASSERT_NE(entry->items, nullptr) << key;
      EXPECT_TRUE(IdList_Includes(entry->items, 6)) << key;
    }
    EXPECT_TRUE(Index()->tree.Check());
  }
  /* Every substring refers to the word or suffix it was taken from. */
  WordEntry * part = WordIndex_Find(Index(), "mi");
  ASSERT_NE(part, nullptr);
  std::vector<std::string> sources;
  for (int i = 0; i < part->wordCount; i++) sources.push_back(part->words[i]->key);
  EXPECT_EQ(Joined(sources), "mith,mithson");
  WordEntry * start = WordIndex_Find(Index(), "smi");
  ASSERT_NE(start, nullptr);
  ASSERT_EQ(start->wordCount, 2);
  EXPECT_EQ(Joined({start->words[0]->key, start->words[1]->key}), "smith,smithson");
}

/* A word search that finds nothing lists nothing; the count of what it found is printed. */
TEST_F(WordIndexTest, PrintsTheResultsCount) {
  OpenPeople("SQLite", {{"Ann Smith", 1}, {"Bob Smith", 2}});
  Open(StringSearchIndexingMethod::fullString);
  testing::internal::CaptureStdout();
  EXPECT_EQ(Search("smith"), "Ann Smith,Bob Smith");
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("results count: 2\n"), std::string::npos) << printed;
}

TEST_F(WordIndexTest, ReadsWhatPythonWrote) {
  OpenPeople("SQLite", {{"Ann", 1}, {"Bob", 2}, {"Ann Bo", 3}});
  ASSERT_TRUE(WriteFileBytes(Path("People.search"), ReadFileBytes(ProgramFolder() + "wordIndexFixtures\\python.search")));
  BuildForm();
  SearchFields({name}, StringSearchIndexingMethod::fullString);
  ASSERT_TRUE(Show());
  EXPECT_FALSE(TableEditor_Indexing(editor));
  EXPECT_EQ(Dump(Index()), ReadFileBytes(ProgramFolder() + "wordIndexFixtures\\python.dump"));
  EXPECT_TRUE(Index()->tree.Check());
  EXPECT_EQ(Search("bo"), "Ann Bo,Bob");
  EXPECT_EQ(Search("b\xC3\xB8"), "Ann Bo");
  EXPECT_EQ(Search("ann bob"), "");
  EXPECT_EQ(Search("zz"), "");
  /* Written again, the same bytes. */
  const std::vector<uint8_t> again = WordIndex_Serialize(Index());
  EXPECT_EQ(std::string(again.begin(), again.end()), ReadFileBytes(Path("People.search")));
}

TEST_F(WordIndexTest, LeavesAnIndexForPython) {
  OpenPeople("SQLite", {{"Ann Smith", 1}, {"D\xC3\xA9sir\xC3\xA9" "e", 2}, {"O'Brien 42", 3}});
  Open(StringSearchIndexingMethod::allSubstrings);
  const std::string folder = ProgramFolder() + "wordIndexOutput";
  CreateDirectoryW(Wide(folder).c_str(), nullptr);
  EXPECT_TRUE(WriteFileBytes(folder + "\\ours.search", ReadFileBytes(Path("People.search"))));
  EXPECT_TRUE(WriteFileBytes(folder + "\\ours.dump", Dump(Index())));
}

TEST_F(WordIndexTest, HostileFilesAreRebuilt) {
  OpenPeople("SQLite", {{"Ann Smith", 1}, {"Bob", 2}});
  const std::vector<uint32_t> toNine{9};
  /* 10^5 entries, each the right child of the one before. */
  IndexBytes deep;
  deep.U(100000);
  for (uint32_t i = 1; i <= 100000; i++) {
    char key[16];
    snprintf(key, sizeof key, "k%06u", (unsigned)i);
    deep.Entry(i, key, {1}).U(0);
  }
  deep.U(0);
  const struct {
    const char * what;
    std::string bytes;
  } cases[] = {
      {"count past the end", IndexBytes().U(1000).Entry(1, "a", {1}).U(0).U(0).bytes},
      {"ids past the end", IndexBytes().U(1).U(1).Key("a").U(0x7FFFFFF0u).U(1).bytes},
      {"negative id count", IndexBytes().U(1).U(1).Key("a").U(0xFFFFFFFEu).U(0xFFFFFFFFu).U(0).U(0).bytes},
      {"key without its end", IndexBytes().U(1).U(1).bytes + "abc"},
      {"number repeated", IndexBytes().U(2).Entry(1, "b", {1}).Entry(1, "a", {2}).U(0).U(0).U(0).bytes},
      {"number pointing back", IndexBytes().U(2).Entry(2, "b", {1}).Entry(1, "a", {2}).U(0).U(0).U(0).bytes},
      {"reference to no entry", IndexBytes().U(1).Entry(1, "a", {1}, &toNine).U(0).U(0).bytes},
      {"unbalanced", IndexBytes().U(3).Entry(1, "a", {1}).U(0).Entry(2, "b", {1}).U(0).Entry(3, "c", {1}).U(0).U(0).bytes},
      {"keys out of order", IndexBytes().U(3).Entry(1, "b", {1}).Entry(2, "c", {1}).U(0).U(0).Entry(3, "a", {1}).U(0).U(0).bytes},
      {"fewer entries than counted", IndexBytes().U(2).Entry(1, "a", {1}).U(0).U(0).bytes},
      {"deep", deep.bytes},
  };
  for (const auto & c : cases) {
    WordIndex * read = WordIndex_New();
    EXPECT_FALSE(WordIndex_Unserialize(read, reinterpret_cast<const uint8_t *>(c.bytes.data()), c.bytes.size())) << c.what;
    EXPECT_EQ(read->tree.root, nullptr) << c.what;
    WordIndex_Delete(read);
    ASSERT_TRUE(WriteFileBytes(Path("People.search"), c.bytes));
    DestroyForm();
    BuildForm();
    SearchFields({name}, StringSearchIndexingMethod::fullString);
    ASSERT_TRUE(Show());
    RunIndexing();
    EXPECT_TRUE(TableEditor_IndexingDone(editor)) << c.what;
    EXPECT_EQ(Search("smith"), "Ann Smith") << c.what;
    EXPECT_EQ(Index()->tree.count, 702 + 3) << c.what;
  }
  /* The same forms made sound are read: the cases fail for what they say. */
  const std::string broken = IndexBytes().U(3).Entry(1, "b", {1}).Entry(2, "a", {1}, &toNine).U(0).U(0).Entry(3, "c", {2}).U(0).U(0).bytes;
  WordIndex * read = WordIndex_New();
  const std::string fixed = IndexBytes().U(3).Entry(1, "b", {1}).Entry(2, "a", {1}).U(0).U(0).Entry(3, "c", {2}).U(0).U(0).bytes;
  EXPECT_FALSE(WordIndex_Unserialize(read, reinterpret_cast<const uint8_t *>(broken.data()), broken.size()));
  EXPECT_TRUE(WordIndex_Unserialize(read, reinterpret_cast<const uint8_t *>(fixed.data()), fixed.size()));
  EXPECT_EQ(read->tree.count, 3);
  WordIndex_Delete(read);
}

/* Mutated files never crash the reader; what it takes is a sound tree that writes back as read. */
TEST_F(WordIndexTest, FuzzedFilesAreReadOrDropped) {
  std::vector<fuzz::Bytes> seeds;
  WordIndex * made = WordIndex_New();
  seeds.push_back(WordIndex_Serialize(made));
  WordIndex_AddLetterEntries(made);
  WordIndex_IndexText(made, "Ann O'Brien D\xC3\xA9sir\xC3\xA9" "e", StringSearchIndexingMethod::allSubstrings, 7);
  seeds.push_back(WordIndex_Serialize(made));
  WordIndex_Clear(made);
  WordIndex_IndexText(made, "ab cd ef gh", StringSearchIndexingMethod::allSubstrings, 3);
  seeds.push_back(WordIndex_Serialize(made));
  WordIndex_Delete(made);
  const std::string python = ReadFileBytes(ProgramFolder() + "wordIndexFixtures\\python.search");
  seeds.emplace_back(python.begin(), python.end());
  fuzz::Run(3000, [&](fuzz::Rng & rng, uint64_t) {
    const fuzz::Bytes input = fuzz::Input(rng, seeds);
    WordIndex * read = WordIndex_New();
    if (WordIndex_Unserialize(read, input.data(), input.size())) {
      EXPECT_TRUE(read->tree.Check());
      const std::vector<uint8_t> back = WordIndex_Serialize(read);
      EXPECT_TRUE(back.size() <= input.size() && std::equal(back.begin(), back.end(), input.begin()));
      WordIndex_FillLetterTables(read);
      std::vector<uint> ids;
      WordIndex_Search(read, "a b", &ids);
    } else {
      EXPECT_EQ(read->tree.root, nullptr);
    }
    WordIndex_Delete(read);
  });
}

TEST_F(WordIndexTest, PrintsItsProgressEveryTenthTick) {
  OpenPeople("SQLite", {{"Ann", 1}, {"Bob", 2}, {"Cy", 3}});
  BuildForm();
  /* Twenty search tables over People: one tick each. */
  Instance * fields = eInstance_New(ClassNamed("zovra::com::Array<zda::StringSearchField>"));
  StringSearchFieldRecord record{name, StringSearchIndexingMethod::fullString, nullptr, nullptr};
  Container::Add(fields, Element_FromPointer(&record));
  Instance * tables = eInstance_New(ClassNamed("zovra::com::Array<zda::StringSearchTable>"));
  for (int i = 0; i < 20; i++) {
    Instance * t = StringSearchTable::New();
    StringSearchTable::table.Set(t, peopleTable);
    StringSearchTable::idField.Set(t, id);
    StringSearchTable::searchFields.Set(t, fields);
    Container::Add(tables, Element_FromPointer(t));
  }
  TableEditor::searchTables.Set(editor, tables);
  /* Twenty ticks, some of them while the list is filled. */
  testing::internal::CaptureStdout();
  const bool shown = Show();
  RunIndexing();
  const std::string printed = testing::internal::GetCapturedStdout();
  const std::string line = "indexing 0 of 3 --- slice is 512\n";
  size_t lines = 0;
  for (size_t at = printed.find(line); at != std::string::npos; at = printed.find(line, at + 1)) lines++;
  ASSERT_TRUE(shown);
  EXPECT_EQ(lines, 2u) << printed;
  EXPECT_EQ(Search("bob"), "Bob");
}

/* A search table without what indexing needs ends the building: the timer stops, the file holds
   what was indexed before it. */
TEST_F(WordIndexTest, ASearchTableMissingItsIdFieldEndsTheBuilding) {
  OpenPeople("SQLite", {{"Ann", 1}, {"Bob", 2}});
  BuildForm(false);
  Instance * fields = eInstance_New(ClassNamed("zovra::com::Array<zda::StringSearchField>"));
  StringSearchFieldRecord record{name, StringSearchIndexingMethod::fullString, nullptr, nullptr};
  Container::Add(fields, Element_FromPointer(&record));
  Instance * tables = eInstance_New(ClassNamed("zovra::com::Array<zda::StringSearchTable>"));
  for (Instance * idField : {id, (Instance *)nullptr, id}) {
    Instance * t = StringSearchTable::New();
    StringSearchTable::table.Set(t, peopleTable);
    StringSearchTable::idField.Set(t, idField);
    StringSearchTable::searchFields.Set(t, fields);
    Container::Add(tables, Element_FromPointer(t));
  }
  TableEditor::searchTables.Set(editor, tables);
  ASSERT_TRUE(Show());
  EXPECT_EQ(RunIndexing(), 2);
  EXPECT_FALSE(TableEditor_Indexing(editor));
  EXPECT_TRUE(TableEditor_IndexingDone(editor));
  EXPECT_EQ(Index()->tree.count, 702 + 2);
  const std::string file = ReadFileBytes(Path("People.search"));
  EXPECT_EQ(file.substr(0, 4), std::string("\x00\x00\x02\xC0", 4));
}

/* A slice of records per tick; closing stops the building, which keeps what it has and writes no
   file. */
TEST_F(WordIndexTest, ClosingStopsTheBuilding) {
  std::vector<PersonRecord> people;
  std::vector<std::string> names;
  for (int i = 0; i < 100; i++) names.push_back("Person" + std::to_string(i));
  for (const std::string & n : names) people.push_back({n.c_str(), 1});
  OpenPeople("SQLite", people);
  /* Without a list nothing else runs on the timers. */
  BuildForm(false);
  SearchFields({name}, StringSearchIndexingMethod::fullString);
  SetIndexingSlice(32);
  ASSERT_TRUE(Show());
  ASSERT_TRUE(TableEditor_Indexing(editor));
  now = std::max(now, zovra::sys::GetTimeMonotonic()) + 1;
  zovra::gui::ProcessTimers(app, now);
  EXPECT_TRUE(TableEditor_Indexing(editor));
  EXPECT_EQ(Index()->tree.count, 702 + 32);
  EXPECT_GE(IndexingSlice(), 32);
  ASSERT_TRUE(TableEditor_NotifyClosing(editor));
  EXPECT_FALSE(TableEditor_Indexing(editor));
  EXPECT_FALSE(TableEditor_IndexingDone(editor));
  EXPECT_EQ(ReadFileBytes(Path("People.search")), "<missing>");
  EXPECT_EQ(Index()->tree.count, 702 + 32);
}

TEST_F(WordIndexTest, LongWordsAreCutOnACharacterBoundary) {
  const std::string accent = "\xC3\xA9";
  const struct {
    std::string text;
    std::string key;
  } cases[] = {
      {std::string(1023, 'a'), std::string(1023, 'a')},
      {std::string(1030, 'b'), std::string(1023, 'b')},
      {std::string(1022, 'c') + accent + "c", std::string(1022, 'c')},
      {std::string(1021, 'd') + accent + "d", std::string(1021, 'd') + accent},
  };
  for (const auto & c : cases) {
    WordIndex * index = WordIndex_New();
    WordIndex_IndexText(index, c.text.c_str(), StringSearchIndexingMethod::fullString, 1);
    WordEntry * entry = WordIndex_Find(index, c.key);
    ASSERT_NE(entry, nullptr) << c.key.size();
    for (WordEntry * e = reinterpret_cast<WordEntry *>(index->tree.first()); e;
         e = reinterpret_cast<WordEntry *>(reinterpret_cast<zovra::sys::BTNode *>(e)->next()))
      EXPECT_LE(strlen(e->key), (size_t)maxWordBytes);
    WordIndex_Delete(index);
  }
}

TEST_F(WordIndexTest, UnsafeTableNamesGetNoFile) {
  const struct {
    std::string table;
    std::string file;
  } cases[] = {
      {"People", "People.search"},
      {std::string(266, 'p'), std::string(266, 'p') + ".search"},
      {std::string(267, 'p'), ""},
      {"a/b", ""},
      {"a\\b", ""},
      {"c:x", ""},
      {"..", ""},
      {"a..b", ""},
      {"", ""},
  };
  for (const auto & c : cases) EXPECT_EQ(WordIndexFileName(c.table.c_str()), c.file) << c.table;
}

}  // namespace wordindextest
