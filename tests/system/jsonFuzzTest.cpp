/* Fuzzing the JSON reader with texts made from written objects by mutation, by splicing in pieces
 * of JSON, and at random. Nothing may crash or hang, every object read is released to the last
 * block (values replaced or dropped on the way are freed), and what was read is written again and
 * reads back, without a warning, to the same text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/textFuzz.h"
#include "tests/system/jsonFixture.h"

using namespace zovra::com;
using namespace zovra::sys;
using namespace jsondemo;

namespace {

class JSONFuzzTest : public JSONFixture {};

TEST_F(JSONFuzzTest, ReadingAnyTextIsSafeAndWhatWasReadReadsBack) {
  const std::vector<std::string> corpus = {
      "{\"Text\": \"a\\\"b\\\\c\\u00e9\\ud83d\\ude00\", \"Integer\": -5, \"UnsignedInt\": 4294967295,"
      " \"Big\": -9223372036854775808, \"Huge\": 18446744073709551615, \"Real\": 1.5e-300, \"Single\": 0.25,"
      " \"Flag\": true, \"Maybe\": null, \"Colour\": \"green\", \"ShortInt\": -3, \"Octet\": 9}",
      "{\"Point\": {\"X\": 1, \"Y\": 2}, \"Person\": {\"Name\": \"Ann\", \"Count\": 3}, \"Corner\": {\"Y\": 4},"
      " \"Level\": 7, \"Flags\": 3, \"Length\": 0.5, \"Secret\": 1}",
      "{\"Numbers\": [1, 2, 3], \"Words\": [\"a\", null, \"\"], \"Points\": [{\"X\": 1}, null],"
      " \"People\": [{\"Name\": \"B\"}, {\"Count\": 1}]}",
      "{\"Other\": {\"a\": [1, {\"b\": [true, false, null]}], \"c\": \"}\"}, \"Text\": \"x\", \"Text\": \"y\"}",
  };
  const std::vector<std::string> pieces = {
      "{",           "}",          "[",         "]",          ",",         ":",          "\"",
      "\\",          "\\u",        "\\ud83d",   "\\ude00",    "d83d",      "\"Text\"",   "\"Person\"",
      "\"Numbers\"", "\"People\"", "\"Point\"", "\"Corner\"", "\"Words\"", "\"Points\"", "\"Integer\"",
      "\"Maybe\"",   "\"Colour\"", "null",      "true",       "false",     "NULL",       "-",
      "0",           "1e308",      "1e999",     "4294967296", "-1",        "0.5",        "\"blue\"",
      " ",           "\n",         "\t",        "\x01",       "\xff",      "\xc3\xa9",   std::string(1, '\0')};

  /* Classes made from templates and member classes found on first use stay: read each form once. */
  for (const std::string & form : corpus) Release(ReadKinds(form));
  const int live = LivePooledBlocks();
  fuzz::Run(1000, [&](fuzz::Rng & rng, uint64_t) {
    std::string input = fuzz::TextInput(rng, corpus, pieces, 200);
    if (rng.OneIn(8)) input += std::string(1, '\0') + pieces[rng.Below(pieces.size())];
    JSONResult result;
    Instance * kinds = ReadKinds(input, &result);
    if (kinds) {
      const std::string text = Written(Kinds::_class, kinds);
      std::string printed;
      Instance * again = ReadKinds(text, &result, &printed);
      EXPECT_EQ(result, JSONResult::success) << text;
      EXPECT_EQ(printed, "") << text;
      if (again) {
        EXPECT_EQ(Written(Kinds::_class, again), text);
      }
      Release(again);
    }
    Release(kinds);
    EXPECT_EQ(LivePooledBlocks(), live) << "'" << input << "'";
  });
}

}  // namespace
