/* Translated strings: the language from the environment, the three places a catalogue is looked
 * for, both byte orders, contexts, and catalogues that are broken.
 *
 * The catalogues come from msgfmt and from tests/runtime/translationFixtures.py; the French one is
 * packed into this program's own resource archive, the others are found from the working
 * directory (the fixtures' disk/ folder) as "locale/<language>/LC_MESSAGES/zovra.mo".
 */
#include "system/translations.h"

#include <gtest/gtest.h>

#include <string>

#include "object/modules/module.h"
#include "system/archiveFileSystem.h"
#include "system/environment.h"
#include "tests/object/registryFixture.h"
#include "tests/system/fileFixture.h"

using namespace zovra;
using zovra::com::Module;

namespace {

const char * const languageVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

class TranslationsTest : public RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    ASSERT_TRUE(StartRuntime(app));
    for (const char * name : languageVariables) sys::UnsetEnvironment(name);
    sys::GetWorkingDir(savedDirectory, sizeof savedDirectory);
    ASSERT_TRUE(sys::ChangeWorkingDir(FixturesOnDisk().c_str()));
    zovra = NewModule(app, "zovra");
    ASSERT_NE(zovra, nullptr);
    CreateTranslationMap();
  }
  void TearDown() override {
    ReleaseTranslationMap();
    for (const char * name : languageVariables) sys::UnsetEnvironment(name);
    sys::ChangeWorkingDir(savedDirectory);
    StopRuntime();
    RegistryFixture::TearDown();
  }

  static std::string FixturesOnDisk() {
    char path[sys::MAX_LOCATION];
    if (!com::LocateModule(nullptr, path)) return "";
    std::string program = path;
    return program.substr(0, program.find_last_of("\\/") + 1) + "translationFixtures\\disk";
  }

  /* Loads zovra's catalogue with LANGUAGE set to `language`; answers what was printed. */
  std::string LoadIn(const char * language, Module * module = nullptr, const char * name = "zovra") {
    sys::SetEnvironment("LANGUAGE", language);
    testing::internal::CaptureStdout();
    LoadTranslatedStrings(module ? module : zovra, name);
    return testing::internal::GetCapturedStdout();
  }
  std::string Get(const char * text, const char * textAndContext = nullptr) {
    return GetTranslatedString(zovra, text, textAndContext);
  }

  char savedDirectory[sys::MAX_LOCATION] = "";
  Module * zovra = nullptr;
};

TEST_F(TranslationsTest, TheLanguageComesFromTheFirstVariableSetAndStopsAtTheDot) {
  const struct {
    const char * variable;
    const char * value;
    const char * language;
  } cases[] = {
      {"LANGUAGE", "fr_CA.UTF-8", "fr_CA"},
      {"LANG", "de_DE.UTF-8", "de_DE"},
      {"LC_ALL", "sr@latin", "sr@latin"},
      {"LC_MESSAGES", "pt-BR", "pt-BR"},
      {"LANGUAGE", "../x", ""},       /* never steers a path */
      {"LANGUAGE", "de/../../x", ""}, /* nor with a slash */
      {"LANG", "C", "C"},
  };
  for (const auto & c : cases) {
    for (const char * name : languageVariables) sys::UnsetEnvironment(name);
    sys::SetEnvironment(c.variable, c.value);
    char language[256];
    GetTranslationLanguage(language, sizeof language);
    EXPECT_STREQ(language, c.language) << c.variable << "=" << c.value;
  }
  /* An empty LANGUAGE is passed over for LANG. */
  for (const char * name : languageVariables) sys::UnsetEnvironment(name);
  sys::SetEnvironment("LANGUAGE", "");
  sys::SetEnvironment("LANG", "de_DE.UTF-8");
  char language[256];
  GetTranslationLanguage(language, sizeof language);
  EXPECT_STREQ(language, "de_DE");
}

TEST_F(TranslationsTest, ACatalogueFromDiskTranslatesByteExactKeysAndContexts) {
  EXPECT_EQ(LoadIn("de.UTF-8"), "");
  EXPECT_EQ(Get("Open"), "Öffnen");
  EXPECT_EQ(Get("open"), "open"); /* keys compare byte for byte */
  EXPECT_EQ(Get("Save"), "Save"); /* an empty translation gives the text itself */
  EXPECT_EQ(Get("May", "LongMonthNames\x04May"), "Mai");
  EXPECT_EQ(Get("May", "ShortMonthNames\x04May"), "May"); /* never the joined form */
  EXPECT_EQ(Get("One page"), "Eine Seite");               /* a plural entry keeps its singular */
  EXPECT_EQ(Get("Missing"), "Missing");
  /* The answer is the catalogue's text or the caller's own. */
  const char * mine = "Missing";
  EXPECT_EQ(GetTranslatedString(zovra, mine, nullptr), mine);
}

TEST_F(TranslationsTest, BothByteOrdersGiveTheSameEntries) {
  const char * texts[][2] = {{"Open", nullptr},
                             {"Save", nullptr},
                             {"May", "LongMonthNames\x04May"},
                             {"March", "LongMonthNames\x04March"},
                             {"One page", nullptr}};
  EXPECT_EQ(LoadIn("de"), "");
  std::vector<std::string> little;
  for (auto & t : texts) little.push_back(Get(t[0], t[1]));
  EXPECT_EQ(LoadIn("deBE"), "");
  for (size_t i = 0; i < std::size(texts); i++) EXPECT_EQ(Get(texts[i][0], texts[i][1]), little[i]) << texts[i][0];
  EXPECT_EQ(little[3], "März");
}

TEST_F(TranslationsTest, TheModulesOwnResourcesComeBeforeTheDisk) {
  /* Both the archive and disk/locale/fr hold a French catalogue. */
  EXPECT_EQ(LoadIn("fr"), "");
  EXPECT_EQ(Get("Open"), "Ouvrir");
}

TEST_F(TranslationsTest, TheApplicationIsKeyedWithoutAName) {
  EXPECT_EQ(LoadIn("de", app, "Sheetrelay"), "");
  EXPECT_STREQ(GetTranslatedString(app, "Open", nullptr), "Öffnen");
  EXPECT_STREQ(GetTranslatedString(zovra, "Open", nullptr), "Open");
  UnloadTranslatedStrings(app);
  EXPECT_STREQ(GetTranslatedString(app, "Open", nullptr), "Open");
}

TEST_F(TranslationsTest, LoadingAgainReplacesAndUnloadingForgets) {
  LoadIn("de");
  EXPECT_EQ(Get("Open"), "Öffnen");
  LoadIn("dup");
  EXPECT_EQ(Get("Open"), "first"); /* the first of two entries wins */
  EXPECT_EQ(Get("open"), "lower");
  UnloadTranslatedStrings(zovra);
  EXPECT_EQ(Get("Open"), "Open");
  UnloadTranslatedStrings(zovra); /* nothing left: nothing happens */
}

TEST_F(TranslationsTest, MissingOrBrokenCataloguesLeaveThePreviousOne) {
  LoadIn("de");
  EXPECT_EQ(LoadIn("none"), ""); /* missing: silent */
  const struct { const char * language; } broken[] = {{"badmagic"}, {"past"}, {"huge"}, {"short"}};
  for (const auto & b : broken) {
    EXPECT_EQ(LoadIn(b.language),
              std::string("Invalid format while loading locale/") + b.language + "/LC_MESSAGES/zovra.mo\n");
    EXPECT_EQ(Get("Open"), "Öffnen") << b.language;
  }
}

TEST_F(TranslationsTest, WithoutALanguageOrAMapTextsStayAsTheyAre) {
  EXPECT_EQ(LoadIn(""), "");
  EXPECT_EQ(Get("Open"), "Open");
  ReleaseTranslationMap();
  EXPECT_EQ(Get("Open"), "Open");
  EXPECT_EQ(GetTranslatedString(zovra, nullptr, nullptr), nullptr);
}

}  // namespace
