/* The table editor's SQL search: the statement and the patterns it binds for the forms of a search
 * text, what it lists against what the sqlite3 shell lists for the same statement and patterns
 * (texts holding quotes, wildcards, semicolons and comment dashes), person names folded through
 * SQL functions, a record found in two tables listed once, and search set-ups that cannot list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "object/containers/array.h"
#include "object/text/stringUtilities.h"
#include "tests/data/tableEditorFixture.h"

using namespace zovra::com;
using namespace zda;
using zovra::gui::controls::ListBox;

namespace {

/* A person's name, stored serialised: the SQL search folds its parts through PNLastName,
   PNFirstName and PNMiddleName. */
struct TestPersonName : RuntimeClass<TestPersonName> {
  static constexpr ClassDeclaration declaration{"TestPersonName", "", normalClass};
  struct Data {
    char * lastName;
    char * firstName;
    char * middleName;
  };
  static void Destruct(Instance * self) {
    eSystem_Delete(Of(self)->lastName);
    eSystem_Delete(Of(self)->firstName);
    eSystem_Delete(Of(self)->middleName);
  }
  static void Describe(ClassBuilder<TestPersonName> & c) {
    c.Member("lastName", "String", &Data::lastName);
    c.Member("firstName", "String", &Data::firstName);
    c.Member("middleName", "String", &Data::middleName);
  }
};

std::string Join(const std::vector<std::string> & parts) {
  std::string joined;
  for (const std::string & p : parts) joined += (joined.empty() ? "" : ",") + p;
  return joined;
}

TEST(SearchStatement, BindsEveryTextAsAPattern) {
  const std::vector<SearchColumn> columns = {{"Name", false}, {"Patient", true}};
  const std::string select = "SELECT ROWID, * FROM `People` WHERE `Name` LIKE ? OR ";
  const std::string any = "(PNLastName(`Patient`) LIKE ? OR PNFirstName(`Patient`) LIKE ? OR PNMiddleName(`Patient`) LIKE ?)";
  const std::string all3 =
      "(PNLastName(`Patient`) LIKE ? AND PNFirstName(`Patient`) LIKE ? AND PNMiddleName(`Patient`) LIKE ?)";
  const std::string all2 = "(PNLastName(`Patient`) LIKE ? AND PNFirstName(`Patient`) LIKE ?)";
  const struct {
    const char * typed;
    std::string sql;
    const char * patterns;
  } cases[] = {
      {"Doe", select + any, "%Doe%,%doe%,%doe%,%doe%"},
      {"doe, john q", select + all3, "%doe, john q%,%doe%,%john%,%q%"},
      {"Doe, John Q Smith", select + all3, "%Doe, John Q Smith%,%doe%,%john%,%q%"},
      {"doe,john", select + all2, "%doe,john%,%doe%,%john%"},
      {"doe, john ", select + all2, "%doe, john %,%doe%,%john%"},
      {", john", select + all2, "%, john%,%%,%john%"},
      {"Stra\xC3\x9F" "e", select + any, "%Stra\xC3\x9F" "e%,%stra%,%stra%,%stra%"},
      {"  Sm\xC3\xADth  ", select + any, "%  Sm\xC3\xADth  %,%smith%,%smith%,%smith%"},
      {"50%_x", select + any, "%50%_x%,%50%_x%,%50%_x%,%50%_x%"},
  };
  for (const auto & c : cases) {
    std::vector<char> folded(strlen(c.typed) + 1);
    ConvertToASCII(c.typed, folded.data(), nullptr, true);
    const SearchStatement s = BuildSearchStatement("People", columns, c.typed, folded.data());
    EXPECT_EQ(s.sql, c.sql) << c.typed;
    EXPECT_EQ(Join(s.patterns), c.patterns) << c.typed;
  }
  EXPECT_EQ(BackQuoted("a`b"), "`a``b`");
}

class SQLSearchTest : public TableEditorFixture {
 public:
  void SetUp() override {
    TableEditorFixture::SetUp();
    ASSERT_TRUE((RegisterRuntimeClasses<TestPersonName>(app)));
  }
  void TearDown() override {
    /* The connection calls the functions until it closes; then they go, before the application
       (an object still held keeps its class, and the declarations of its bases, past the test). */
    CloseSQLite();
    for (Instance * f : functions) eInstance_DecRef(f);
    functions.clear();
    TableEditorFixture::TearDown();
  }

  /* Registers `f` on the database as `name`, held until the connection has closed. */
  bool CreateFunction(const char * name, Instance * f) {
    eInstance_IncRef(f);
    functions.push_back(f);
    return Database::CreateCustomFunction(db, name, f);
  }

  /* An Array of the class named `arrayName` holding `items` (pointers or struct records). */
  Instance * NewArray(const char * arrayName) {
    Instance * array = eInstance_New(ClassNamed(arrayName));
    EXPECT_NE(array, nullptr) << arrayName;
    return array;
  }
  /* A search table over `table` with `idField`, searching `fields`. */
  Instance * SearchTable(Instance * table, Instance * idField, const std::vector<Instance *> & fields) {
    Instance * searched = NewArray("zovra::com::Array<zda::SQLiteSearchField>");
    for (Instance * f : fields) {
      SQLiteSearchFieldRecord record{f};
      Container::Add(searched, Element_FromPointer(&record));
    }
    Instance * t = SQLiteSearchTable::New();
    SQLiteSearchTable::table.Set(t, table);
    SQLiteSearchTable::idField.Set(t, idField);
    SQLiteSearchTable::searchFields.Set(t, searched);
    return t;
  }
  void SearchOver(const std::vector<Instance *> & tables) {
    Instance * array = NewArray("zovra::com::Array<zda::SQLiteSearchTable>");
    for (Instance * t : tables) Container::Add(array, Element_FromPointer(t));
    TableEditor::sqliteSearchTables.Set(editor, array);
  }
  /* The names the editor lists for `text`, in order, and what it printed. */
  std::vector<std::string> Search(const char * text, std::string * printed = nullptr) {
    testing::internal::CaptureStdout();
    TableEditor::searchString.Set(editor, text);
    RunListing();
    const std::string output = testing::internal::GetCapturedStdout();
    if (printed) *printed = output;
    return ListTexts();
  }
  /* The names the shell lists for the statement with its patterns written in as SQL texts. */
  std::vector<std::string> ShellSearch(const SearchStatement & s) {
    std::string sql = s.sql;
    for (const std::string & pattern : s.patterns) {
      std::string literal = "'";
      for (char c : pattern) literal += c == '\'' ? std::string("''") : std::string(1, c);
      literal += "'";
      sql.replace(sql.find('?'), 1, literal);
    }
    /* The shell reads a copy: the editor's connection stays open. */
    EXPECT_TRUE(CopyFileW(Wide(Path("people.sqlite")).c_str(), Wide(Path("copy.sqlite")).c_str(), FALSE));
    const std::string out = RunShell(scratch, Path("copy.sqlite"), "SELECT Name FROM (" + sql + ");\n");
    std::vector<std::string> names;
    for (size_t start = 0; start < out.size();) {
      const size_t end = out.find('\n', start);
      names.push_back(out.substr(start, end - start));
      start = end == std::string::npos ? out.size() : end + 1;
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::vector<Instance *> functions;
};

/* Texts holding a quote, wildcards, a semicolon or comment dashes list what the shell lists. */
TEST_F(SQLSearchTest, ListsWhatTheShellListsForTheSameStatement) {
  OpenPeople("SQLite", {{"O'Brien", 1}, {"OBrien", 2}, {"50% off", 3}, {"500", 4}, {"a;b", 5}, {"ab", 6},
                        {"x--y", 7}, {"x-y", 8}, {"Stra\xC3\x9F" "e", 9}, {"one_two", 10}, {"onextwo", 11}});
  BuildForm();
  SearchOver({SearchTable(peopleTable, id, {name})});
  TableEditor::listSortOrder.Set(editor, 1);
  ASSERT_TRUE(Show());
  const char * const texts[] = {"O'Brien", "'", "50%", "%", "a;b", ";", "x--y", "--", "_", "one_two",
                                "'; DROP TABLE People; --", "stra\xC3\x9F" "e", "b"};
  for (const char * text : texts) {
    std::string printed;
    const std::vector<std::string> listed = Search(text, &printed);
    const SearchStatement s = BuildSearchStatement("People", {{"Name", false}}, text, text);
    EXPECT_NE(printed.find(s.sql + "\n"), std::string::npos) << text;
    std::vector<std::string> sorted = listed;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, ShellSearch(s)) << text;
  }
  EXPECT_EQ(Search("%").size(), 11u);
  EXPECT_EQ(Search("'; DROP TABLE People; --"), std::vector<std::string>{});
  EXPECT_EQ(StoredNames().size(), 11u);
}

/* Person names match folded, by any part for one word and part by part after a comma. */
TEST_F(SQLSearchTest, PersonNamesMatchTheirFoldedParts) {
  OpenPeople("SQLite", {{"Doe", 1}, {"Doe2", 2}, {"Smith", 3}, {"Strasser", 4}});
  Instance * patient = Field(peopleTable, "Patient", TestPersonName::_class);
  const char * const names[][3] = {{"Doe", "John", "Quincy"},
                                   {"D\xC3\xB6" "e", "Jane", nullptr},
                                   {"Smith", "John", "Q"},
                                   {"Stra\xC3\x9F" "er", "Hans", ""}};
  Instance * row = NewRow(peopleTable);
  int i = 0;
  for (bool on = Row_First(row); on; on = Row_Next(row), i++) {
    Instance * person = TestPersonName::New();
    TestPersonName::Of(person)->lastName = zovra::sys::CopyString(names[i][0]);
    TestPersonName::Of(person)->firstName = zovra::sys::CopyString(names[i][1]);
    TestPersonName::Of(person)->middleName = zovra::sys::CopyString(names[i][2]);
    const bool written = Row_SetData(row, patient, {TestPersonName::_class, person});
    eInstance_Delete(person);
    ASSERT_TRUE(written);
  }
  Drop(row);
  const struct {
    const char * name;
    const char * function;
  } parts[] = {{"PNLastName", "zda::GetMemberString<TestPersonName, name = TestPersonName::lastName>"},
               {"PNFirstName", "zda::GetMemberString<TestPersonName, name = TestPersonName::firstName>"},
               {"PNMiddleName", "zda::GetMemberString<TestPersonName, name = TestPersonName::middleName>"}};
  for (const auto & part : parts) {
    Instance * f = eInstance_New(ClassNamed(part.function));
    ASSERT_NE(f, nullptr) << part.function;
    ASSERT_TRUE(CreateFunction(part.name, f)) << part.function;
  }
  BuildForm();
  SearchOver({SearchTable(peopleTable, id, {patient})});
  TableEditor::listSortOrder.Set(editor, 1);
  ASSERT_TRUE(Show());
  const struct {
    const char * text;
    const char * listed;
  } cases[] = {
      {"doe", "Doe,Doe2"},           {"D\xC3\xB6" "e", "Doe,Doe2"}, {"john", "Doe,Smith"},
      {"doe, john q", "Doe"},        {"doe, j", "Doe,Doe2"},        {"smith, john q extra", "Smith"},
      {"doe,jane", "Doe2"},          {"strasse", ""},               {"stra\xC3\x9F" "e", "Strasser"},
      {", hans", "Strasser"},        {"nobody", ""},
  };
  for (const auto & c : cases) EXPECT_EQ(Join(Search(c.text)), c.listed) << c.text;
  std::string printed;
  Search("doe, john q", &printed);
  EXPECT_NE(printed.find("SELECT ROWID, * FROM `People` WHERE (PNLastName(`Patient`) LIKE ? AND "
                         "PNFirstName(`Patient`) LIKE ? AND PNMiddleName(`Patient`) LIKE ?)\n"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("*** Search took "), std::string::npos);
}

/* A record found in two search tables is listed once; a table that cannot be searched is passed
   over. */
TEST_F(SQLSearchTest, ARecordFoundTwiceIsListedOnce) {
  OpenPeople("SQLite", {{"Mara", 40}, {"Ben", 31}, {"Cleo", 7}});
  Instance * aliases = OpenTable(db, "Aliases");
  Instance * person = Field(aliases, "Person", PersonEntry::_class);
  Instance * alias = Field(aliases, "Alias", ClassNamed("String"));
  const struct {
    uint person;
    const char * alias;
  } rows[] = {{2, "Benjamin"}, {2, "Benji"}, {3, "Bennie"}, {1, "Mar"}};
  Instance * row = NewRow(aliases);
  for (const auto & r : rows) {
    ASSERT_TRUE(Row_Add(row));
    uint value = r.person;
    ASSERT_TRUE(Row_SetData(row, person, {ClassNamed("uint"), &value}));
    ASSERT_TRUE(SetText(row, alias, r.alias));
  }
  Drop(row);
  BuildForm();
  SearchOver({SearchTable(peopleTable, id, {name}), SearchTable(aliases, nullptr, {alias}),
              SearchTable(aliases, person, {alias})});
  TableEditor::listSortOrder.Set(editor, 1);
  ASSERT_TRUE(Show());
  EXPECT_EQ(Search("Ben"), (std::vector<std::string>{"Ben", "Cleo"}));
  EXPECT_EQ(Search("ar"), (std::vector<std::string>{"Mara"}));
  EXPECT_TRUE(TableEditor_ListingDone(editor));
}

/* An editor without the id field its listing needs ends the listing at once. */
TEST_F(SQLSearchTest, AListingThatCannotListEnds) {
  OpenPeople("SQLite", {{"Mara", 40}, {"Ben", 31}});
  BuildForm();
  TableEditor::idField.Set(editor, nullptr);
  SearchOver({SearchTable(peopleTable, id, {name})});
  ASSERT_TRUE(zovra::gui::Window::Create(root));
  EXPECT_LE(RunListing(), 1);
  EXPECT_FALSE(TableEditor_Listing(editor));
  EXPECT_EQ(Search("a").size(), 0u);
  EXPECT_FALSE(TableEditor_Listing(editor));
}

}  // namespace
