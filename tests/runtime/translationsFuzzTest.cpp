/* Fuzzing the catalogue reader: catalogues of both byte orders, mutated and at random. Nothing
 * read may crash or read past the bytes; what is accepted holds only non-empty translations, no
 * more entries than the file has room for, and reads the same again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "system/translations.h"
#include "tests/common/fuzz.h"

using namespace zovra;

namespace {

/* A catalogue of `entries` as a file holds it, in little or big byte order. */
fuzz::Bytes Catalogue(const std::vector<std::pair<std::string, std::string>> & entries, bool big) {
  fuzz::Bytes bytes;
  auto word = [&](uint32_t w) {
    for (int i = 0; i < 4; i++) bytes.push_back((uint8_t)(big ? w >> (24 - 8 * i) : w >> (8 * i)));
  };
  const uint32_t n = (uint32_t)entries.size();
  const uint32_t originals = 28, translations = originals + 8 * n;
  uint32_t at = translations + 8 * n;
  for (uint32_t w : {0x950412deu, 0u, n, originals, translations, 0u, 0u}) word(w);
  std::string data;
  for (int column = 0; column < 2; column++) {
    for (const auto & entry : entries) {
      const std::string & text = column ? entry.second : entry.first;
      word((uint32_t)text.size());
      word(at + (uint32_t)data.size());
      data += text;
      data += '\0';
    }
  }
  bytes.insert(bytes.end(), data.begin(), data.end());
  return bytes;
}

TEST(TranslationsFuzz, CataloguesReadAnyBytesSafely) {
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"Open", "Öffnen"}, {"LongMonthNames\x04May", "Mai"}, {"Save", ""}, {"One page\0pages", "Eine Seite"}};
  const std::vector<fuzz::Bytes> corpus = {Catalogue(entries, false), Catalogue(entries, true),
                                           Catalogue({{"a", "b"}}, false)};
  const auto parsed = ParseCatalogue(corpus[0]);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->at("Open"), "Öffnen");
  EXPECT_EQ(ParseCatalogue(corpus[1]), parsed);

  fuzz::Run(4000, [&](fuzz::Rng & rng, uint64_t) {
    const fuzz::Bytes bytes = fuzz::Input(rng, corpus, 200);
    const auto catalogue = ParseCatalogue(bytes);
    if (!catalogue) return;
    /* Each entry takes two 8-byte table pairs after the 28-byte header. */
    EXPECT_LE(catalogue->size() * 16 + 28, bytes.size()) << fuzz::Hex(bytes);
    for (const auto & entry : *catalogue) EXPECT_FALSE(entry.second.empty()) << fuzz::Hex(bytes);
    EXPECT_EQ(ParseCatalogue(bytes), catalogue);
  });
}

}  // namespace
