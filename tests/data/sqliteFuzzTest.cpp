/* Seeded fuzzing of what the SQLite driver reads from a file's schema: CREATE TABLE texts of
 * tables made by other software, and the class names of the meta table.
 */
#include <gtest/gtest.h>

#include "tests/common/fuzz.h"
#include "tests/data/sqliteFixture.h"

using namespace zda;

namespace {

fuzz::Bytes BytesOf(const std::string & text) { return fuzz::Bytes(text.begin(), text.end()); }

// Whatever text the parser is given, each column it answers must have a name, and all names and
// types together may hold no more characters than the text has. Run under the fuzzer, any crash or
// read past the text also fails the test.
TEST(CreateTextFuzz, AnyTextGivesColumnsMadeOfItsOwnCharacters) {
  const std::vector<fuzz::Bytes> corpus = {
      BytesOf("CREATE TABLE t(a TEXT, b INTEGER)"),
      BytesOf("CREATE TABLE \"x\"(\"a \"\" b\" TEXT NOT NULL DEFAULT 'q,)', `c` REAL CHECK (c > (1)), [d] BLOB, "
              "PRIMARY KEY(a, c))"),
      BytesOf("CREATE TABLE t(x VARCHAR(10,2), y"),
  };
  // Runs 3000 inputs, each drawn by fuzz::Input from the three corpus texts. The second lambda
  // argument is not used.
  fuzz::Run(3000, [&](fuzz::Rng & rng, uint64_t) {
    fuzz::Bytes input = fuzz::Input(rng, corpus);
    // c_str() ends the text at its first zero byte, while text.size() still counts every byte, so
    // the bound below is measured against the whole input.
    std::string text(input.begin(), input.end());
    std::vector<ColumnDefinition> columns = ParseCreateText(text.c_str());
    size_t total = 0;
    for (const ColumnDefinition & c : columns) {
      ASSERT_FALSE(c.name.empty());
      total += c.name.size() + c.type.size();
    }
    ASSERT_LE(total, text.size());
  });
}

class TypeTextFuzz : public SQLiteFixture {};

// Any class the lookup answers for a type text must carry a name. Texts that name no class may
// answer null.
TEST_F(TypeTextFuzz, AnyTypeTextNamesAClassOrNone) {
  const std::vector<fuzz::Bytes> corpus = {BytesOf("StudyEntry"), BytesOf("DateTime"), BytesOf("char *"),
                                           BytesOf("zovra::com::Array"), BytesOf("int")};
  fuzz::Run(500, [&](fuzz::Rng & rng, uint64_t) {
    fuzz::Bytes input = fuzz::Input(rng, corpus);
    std::string text(input.begin(), input.end());
    zovra::com::Class * found = ClassFromTypeText(text.c_str());
    if (found) {
      ASSERT_NE(found->name, nullptr);
    }
  });
}

}  // namespace
