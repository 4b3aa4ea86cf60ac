/* The export's CSV text: quoting, the choice between Latin-1 and UTF-8 with its byte-order mark,
   the cut of long fields on a character, and the commas of fields without text. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/ui/csvText.h"

namespace csv_text_test {

using zda::CsvField;
using zda::CsvLine;

const std::string mark = "\xEF\xBB\xBF";

std::string Repeat(const std::string & piece, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; i++) out += piece;
  return out;
}

TEST(CsvText, FileBytes) {
  const std::string longText = Repeat("a", 5000);
  const std::string nearFull = Repeat("a", 4093);
  const struct {
    const char * what;
    std::vector<std::vector<std::string>> lines; /* each text a field, the first without comma; "<none>": no text */
    std::string expected;
  } cases[] = {
      {"plain", {{"abc", "d"}}, "\"abc\",\"d\"\n"},
      {"quotes doubled", {{"say \"hi\""}}, "\"say \"\"hi\"\"\"\n"},
      {"backslash as it is", {{"a\\b\\\""}}, "\"a\\b\\\"\"\"\n"},
      {"comma and line feed inside", {{"a,b\nc"}}, "\"a,b\nc\"\n"},
      {"Latin-1 kept as bytes", {{"caf\xC3\xA9 \xC3\xBF"}}, "\"caf\xE9 \xFF\"\n"},
      {"one character beyond Latin-1 makes the file UTF-8",
       {{"caf\xC3\xA9"}, {"\xC5\x81\xC3\xB3""d\xC5\xBA"}},
       mark + "\"caf\xC3\xA9\"\n\"\xC5\x81\xC3\xB3""d\xC5\xBA\"\n"},
      {"euro sign", {{"\xE2\x82\xAC 5"}}, mark + "\"\xE2\x82\xAC 5\"\n"},
      {"a byte that is no UTF-8", {{"a\xFF" "b"}}, mark + "\"a\xEF\xBF\xBD" "b\"\n"},
      {"cut short sequence at the end", {{"a\xC5"}}, mark + "\"a\xEF\xBF\xBD\"\n"},
      {"empty lines and no text", {{}, {"<none>", "<none>"}, {""}}, "\n,\n\"\"\n"},
      {"long text cut", {{longText}}, "\"" + Repeat("a", 4094) + "\"\n"},
      {"Latin-1 character that just fits", {{nearFull + "\xC3\xA9x"}}, "\"" + nearFull + "\xE9\"\n"},
      {"UTF-8 character that does not fit is left whole",
       {{nearFull + "\xC3\xA9", "\xC5\x81"}},
       mark + "\"" + nearFull + "\",\"\xC5\x81\"\n"},
      {"doubled quote that does not fit", {{nearFull + "\""}}, "\"" + nearFull + "\"\n"},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<CsvLine> lines;
    for (const auto & texts : c.lines) {
      CsvLine line;
      for (size_t i = 0; i < texts.size(); i++)
        line.push_back({i > 0, texts[i] == "<none>" ? nullptr : texts[i].c_str()});
      lines.push_back(line);
    }
    EXPECT_EQ(zda::CsvFileBytes(lines), c.expected);
  }
}

/* A comma is the caller's to place: a field may follow one when the band began with something
   that is no field. */
TEST(CsvText, CommaBeforeTheFirstField) {
  EXPECT_EQ(zda::CsvFileBytes({{{true, "x"}, {true, nullptr}}}), ",\"x\",\n");
}

}  // namespace csv_text_test
