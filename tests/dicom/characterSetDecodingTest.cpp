/* Received texts read by their Specific Character Set: a table of names in every defined set,
 * with and without code extensions, whose bytes and texts Python's codecs made (and the standard's
 * own examples of Japanese, Korean and Chinese names); texts that cannot be decoded, which give
 * nothing; and random bytes in every set, which give valid UTF-8 or nothing. */
#include "dicom/characterSetDecoding.h"

#include "object/text/textConversion.h"
#include "tests/common/fuzz.h"

using zovra::dicom::DecodeReceivedText;

namespace {

const struct DecodeCase {
  // The Specific Character Set value as received. Backslashes separate its values, so a leading
  // backslash gives an empty first value. An empty term is one of the cases too.
  const char * term; /* (0008,0005) */
  // Each `\x` escape takes every hex digit that follows it, so the literals are split after each
  // escape. Without the split, a following letter such as 'a' to 'f' would become part of the
  // byte.
  std::string bytes;
  // Passed straight to DecodeReceivedText. Only the two free-text rows (one with CR LF, one with
  // punctuation) set it to false.
  bool personName;
  // The value DecodeReceivedText must return for these bytes under this term.
  bool decoded;
  // The exact text expected afterwards. It is empty in every row whose decoded is false, so a
  // failed read must leave nothing behind.
  const char * text; /* UTF-8 */
} cases[] = {
    {"ISO_IR 100",
     "M\xFC"
     "ller^J\xF6"
     "rg",
     true, true, "Müller^Jörg"},
    {"ISO_IR 101",
     "\xA3"
     "ukasz^\xAF"
     "\xF3"
     "\xB3"
     "\xE6"
     "",
     true, true, "Łukasz^Żółć"},
    {"ISO_IR 109",
     "\xD5"
     "u\xBF"
     "eppi^\xA1"
     "abib",
     true, true, "Ġużeppi^Ħabib"},
    {"ISO_IR 110",
     "\xD3"
     "\xBA"
     "ni\xF1"
     "\xB9"
     "^\xAB"
     "irts",
     true, true, "Ķēniņš^Ģirts"},
    {"ISO_IR 144",
     "\xB8"
     "\xD2"
     "\xD0"
     "\xDD"
     "\xDE"
     "\xD2"
     "^\xB8"
     "\xD2"
     "\xD0"
     "\xDD"
     "",
     true, true, "Иванов^Иван"},
    {"ISO_IR 127",
     "\xE2"
     "\xC8"
     "\xC7"
     "\xE6"
     "\xEA"
     "^\xE6"
     "\xD2"
     "\xC7"
     "\xD1"
     "",
     true, true, "قباني^نزار"},
    {"ISO_IR 126",
     "\xD0"
     "\xE1"
     "\xF0"
     "\xE1"
     "\xE4"
     "\xFC"
     "\xF0"
     "\xEF"
     "\xF5"
     "\xEB"
     "\xEF"
     "\xF2"
     "^\xC4"
     "\xE7"
     "\xEC"
     "\xDE"
     "\xF4"
     "\xF1"
     "\xE7"
     "\xF2"
     "",
     true, true, "Παπαδόπουλος^Δημήτρης"},
    {"ISO_IR 138",
     "\xF9"
     "\xF8"
     "\xE5"
     "\xEF"
     "^\xE3"
     "\xE1"
     "\xE5"
     "\xF8"
     "\xE4"
     "",
     true, true, "שרון^דבורה"},
    {"ISO_IR 148",
     "\xDE"
     "\xFC"
     "kr\xFC"
     "^A\xF0"
     "ao\xF0"
     "lu",
     true, true, "Şükrü^Ağaoğlu"},
    {"ISO_IR 203",
     "\xBC"
     "uvre^\xA6"
     "\xE1"
     "rka\xA4"
     "",
     true, true, "Œuvre^Šárka€"},
    {"ISO_IR 166",
     "\xCA"
     "\xC1"
     "\xAA"
     "\xD2"
     "\xC2"
     "^\xE3"
     "\xA8"
     "\xB4"
     "\xD5"
     "",
     true, true, "สมชาย^ใจดี"},
    {"ISO_IR 13",
     "\xD4"
     "\xCF"
     "\xC0"
     "\xDE"
     "^\xC0"
     "\xDB"
     "\xB3"
     "",
     true, true, "ﾔﾏﾀﾞ^ﾀﾛｳ"},
    {"ISO_IR 192",
     "Wang^XiaoDong=\xE7"
     "\x8E"
     "\x8B"
     "^\xE5"
     "\xB0"
     "\x8F"
     "\xE6"
     "\x9D"
     "\xB1"
     "",
     true, true, "Wang^XiaoDong=王^小東"},
    {"GB18030",
     "Wang^XiaoDong=\xCD"
     "\xF5"
     "^\xD0"
     "\xA1"
     "\xB6"
     "\xAB"
     "=",
     true, true, "Wang^XiaoDong=王^小东="},
    {"GBK",
     "Wang^XiaoDong=\xCD"
     "\xF5"
     "^\xD0"
     "\xA1"
     "\xB6"
     "\xAB"
     "=",
     true, true, "Wang^XiaoDong=王^小东="},
    {"GB18030",
     "Chen^\x95"
     "2\x82"
     "6",
     true, true, "Chen^𠀀"},
    {"\\ISO 2022 IR 87",
     "Yamada^Tarou=\x1B"
     "$B;3ED\x1B"
     "(B^\x1B"
     "$BB@O:\x1B"
     "(B=\x1B"
     "$B$d$^$@\x1B"
     "(B^\x1B"
     "$B$\x3F"
     "$m$&\x1B"
     "(B",
     true, true, "Yamada^Tarou=山田^太郎=やまだ^たろう"},
    {"ISO 2022 IR 13\\ISO 2022 IR 87",
     "\xD4"
     "\xCF"
     "\xC0"
     "\xDE"
     "^\xC0"
     "\xDB"
     "\xB3"
     "=\x1B"
     "$B;3ED\x1B"
     "(J^\x1B"
     "$BB@O:\x1B"
     "(J=\x1B"
     "$B$d$^$@\x1B"
     "(J^\x1B"
     "$B$\x3F"
     "$m$&\x1B"
     "(J",
     true, true, "ﾔﾏﾀﾞ^ﾀﾛｳ=山田^太郎=やまだ^たろう"},
    {"\\ISO 2022 IR 149",
     "Hong^Gildong=\x1B"
     "$)C\xFB"
     "\xF3"
     "^\x1B"
     "$)C\xD1"
     "\xCE"
     "\xD4"
     "\xD7"
     "=\x1B"
     "$)C\xC8"
     "\xAB"
     "^\x1B"
     "$)C\xB1"
     "\xE6"
     "\xB5"
     "\xBF"
     "",
     true, true, "Hong^Gildong=洪^吉洞=홍^길동"},
    {"\\ISO 2022 IR 58",
     "Zhang^XiaoDong=\x1B"
     "$)A\xD5"
     "\xC5"
     "^\x1B"
     "$)A\xD0"
     "\xA1"
     "\xB6"
     "\xAB"
     "=",
     true, true, "Zhang^XiaoDong=张^小东="},
    {"ISO 2022 IR 100",
     "M\xFC"
     "ller",
     true, true, "Müller"},
    {"ISO 2022 IR 6\\ISO 2022 IR 144",
     "Ivanov=\x1B"
     "-L\xB8"
     "\xD2"
     "\xD0"
     "\xDD"
     "\xDE"
     "\xD2"
     "",
     true, true, "Ivanov=Иванов"},
    {"ISO 2022 IR 100\\ISO 2022 IR 126",
     "\x1B"
     "-F\xD9"
     "\xEC"
     "\xDD"
     "\xE3"
     "\xE1"
     "\x0D"
     "\x0A"
     "M\xFC"
     "ller",
     false, true, "Ωμέγα\r\nMüller"},
    {"",
     "M\xFC"
     "ller",
     true, true, "Müller"},
    {"",
     "M\xC3"
     "\xBC"
     "ller",
     true, true, "Müller"},
    {"ISO_IR 999", "Doe^John", true, true, "Doe^John"},
    {"ISO_IR 192",
     "Doe\xC3"
     "",
     true, false, ""},
    {"ISO_IR 127",
     "\xA1"
     "",
     true, false, ""},
    {"ISO_IR 100",
     "Doe\x81"
     "",
     true, false, ""},
    {"ISO_IR 100", "Doe\x9D", true, false, ""},
    /* Windows text labelled ISO_IR 100, as archives send it. */
    {"ISO_IR 100", "O\x92" "Brien^Ren\xE9" "e", true, true, "O\u2019Brien^Renée"},
    {"ISO_IR 100", "Chest \x96 PA \x84" "view\x93 \x80" "5", false, true, "Chest \u2013 PA \u201Eview\u201C \u20AC" "5"},
    {"ISO_IR 999",
     "M\xFC"
     "ller",
     true, false, ""},
    {"\\ISO 2022 IR 87",
     "\x1B"
     "$B;3E",
     true, false, ""},
    {"\\ISO 2022 IR 87",
     "\x1B"
     "$Z;3",
     true, false, ""},
    {"ISO_IR 100",
     "\x1B"
     "-L\xB8"
     "",
     true, false, ""},
    {"ISO_IR 166",
     "\xDB"
     "",
     true, false, ""},
    {"\\ISO 2022 IR 149",
     "\xFB"
     "",
     true, false, ""},
    {"ISO 2022 IR 6",
     "M\xFC"
     "ller",
     true, false, ""},
    {"ISO_IR 13",
     "\x88"
     "\x9F"
     "",
     true, false, ""},
    {"GBK",
     "\x81"
     "",
     true, false, ""},
};

// Every row checks both the return value and the exact text. A row passes only if the result and
// the output agree with the table together.
TEST(CharacterSetDecodingTest, EachSetReadsItsNames) {
  for (const auto & c : cases) {
    // The trace names the term and the expected text. For failing rows the text is empty, so only
    // the term identifies the row.
    SCOPED_TRACE(std::string(c.term) + ": " + c.text);
    // Prefilled so the test proves that a failed decode clears the output. If the decoder left the
    // caller's text alone, "left over" would not match the empty expectation.
    std::string text = "left over";
    EXPECT_EQ(DecodeReceivedText(c.term, c.bytes, c.personName, &text), c.decoded);
    EXPECT_EQ(text, c.text);
  }
}

/* JIS X 0212 needs a code page that has it: the name is read whole, or not at all. */
TEST(CharacterSetDecodingTest, SupplementaryKanjiAreWholeOrNothing) {
  std::string text;
  // The escapes switch into the supplementary set and back, and the name is printed around them.
  // Either outcome is accepted because support varies, but a partial name matches neither
  // expectation.
  const bool decoded = DecodeReceivedText("\\ISO 2022 IR 159", "Ko^\x1B$(D0!\x1B(B", true, &text);
  EXPECT_EQ(text, decoded ? "Ko^丂" : "");
}

/* Random bytes under every set: valid UTF-8 or nothing, never a crash. */
TEST(CharacterSetDecodingTest, RandomBytesGiveValidTextOrNothing) {
  // These terms cover the empty term, single-byte sets, multibyte sets, code-extension
  // combinations, a term of nothing but backslashes (all values empty) and an unknown ISO 2022
  // term. Every fuzz input is decoded under each of them.
  const char * terms[] = {"",
                          "ISO_IR 100",
                          "ISO_IR 144",
                          "ISO_IR 13",
                          "ISO_IR 166",
                          "ISO_IR 192",
                          "GB18030",
                          "GBK",
                          "\\ISO 2022 IR 87",
                          "ISO 2022 IR 13\\ISO 2022 IR 87\\ISO 2022 IR 159",
                          "\\ISO 2022 IR 149",
                          "\\ISO 2022 IR 58",
                          "ISO 2022 IR 100\\ISO 2022 IR 126",
                          "\\\\\\",
                          "ISO 2022 IR 999"};
  // The corpus is seeded with every table row's bytes. Mutations therefore start from escape
  // sequences and multibyte runs the decoder already knows, rather than from noise alone.
  std::vector<fuzz::Bytes> corpus;
  for (const auto & c : cases) corpus.emplace_back(c.bytes.begin(), c.bytes.end());
  // The test runs 2000 iterations, and the seed argument goes unused. Each iteration decodes one
  // input under all fifteen terms.
  fuzz::Run(2000, [&](fuzz::Rng & rng, uint64_t) {
    const fuzz::Bytes bytes = fuzz::Input(rng, corpus, 40);
    const std::string text(bytes.begin(), bytes.end());
    for (const char * term : terms) {
      std::string decoded;
      // The person-name flag is chosen at random for each term. Over the run, both paths of the
      // decoder see every set.
      const bool read = DecodeReceivedText(term, text, rng.OneIn(2), &decoded);
      // A failed read must leave the output empty, the same rule the table's failing rows hold.
      if (!read) {
        EXPECT_EQ(decoded, "") << term << " " << fuzz::Hex(bytes);
      }
      // This check runs on every outcome. An empty failure passes trivially, so what it really
      // requires is that any successful read gives valid UTF-8, never a partial or raw byte
      // sequence.
      EXPECT_TRUE(zovra::sys::UTF8Validate(decoded.c_str())) << term << " " << fuzz::Hex(bytes);
    }
  });
}

}  // namespace
