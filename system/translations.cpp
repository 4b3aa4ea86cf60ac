/* Translated strings: the catalogue reader and the process-wide translation map.
 *
 * A catalogue file is read whole and checked before anything is kept: its tables and every
 * string they point at must lie inside the file, so a damaged or hostile file can neither make
 * us read past it nor size an allocation by a word it holds. Such a file is refused like one with
 * a wrong magic. Keys compare byte for byte ("Open" and "open" are two texts), which is why the
 * map is a plain ordered map of byte strings rather than a case-folding String map.
 */
#include "system/translations.h"

#include <cstdio>
#include <cstring>

#include "system/bufferedFile.h"
#include "system/environment.h"
#include "system/file.h"

namespace zovra {

using com::Module;

namespace {

using Catalogue = TranslationCatalogue;

/* Module name ("" for the Application, which has none) to its catalogue. Node-based maps keep
   every translated text at one address until its catalogue is freed. */
std::map<std::string, Catalogue> * translationMap;

constexpr uint32_t magicInOurOrder = 0x950412de;
constexpr uint32_t magicInOtherOrder = 0xde120495;
/* The header: magic, revision, count, the two table offsets, hash size and offset. */
constexpr size_t headerSize = 7 * 4;

const char * ModuleKey(Module * module) { return module && module->module.name ? module->module.name : ""; }

uint32_t Word(const std::vector<uint8_t> & bytes, size_t at, bool swapped) {
  uint32_t w;
  memcpy(&w, bytes.data() + at, 4);
  return swapped ? __builtin_bswap32(w) : w;
}

/* The text of the table pair at `pair`: up to its length or its first NUL (a plural entry keeps
   its singular form). Empty when the pair or its text lies outside the file. */
std::optional<std::string> TextAt(const std::vector<uint8_t> & bytes, uint64_t pair, bool swapped) {
  if (pair + 8 > bytes.size()) return std::nullopt;
  const uint64_t length = Word(bytes, pair, swapped);
  const uint64_t offset = Word(bytes, pair + 4, swapped);
  /* The text and its terminating NUL. */
  if (offset + length + 1 > bytes.size()) return std::nullopt;
  const char * text = reinterpret_cast<const char *>(bytes.data() + offset);
  return std::string(text, strnlen(text, length));
}

}  // namespace

std::optional<Catalogue> ParseCatalogue(const std::vector<uint8_t> & bytes) {
  if (bytes.size() < headerSize) return std::nullopt;
  const uint32_t magic = Word(bytes, 0, false);
  if (magic != magicInOurOrder && magic != magicInOtherOrder) return std::nullopt;
  const bool swapped = magic == magicInOtherOrder;
  const uint64_t count = Word(bytes, 8, swapped);
  const uint64_t originals = Word(bytes, 12, swapped);
  const uint64_t translations = Word(bytes, 16, swapped);
  /* Both tables whole inside the file before a single entry is read. */
  if (originals + count * 8 > bytes.size() || translations + count * 8 > bytes.size()) return std::nullopt;

  Catalogue catalogue;
  for (uint64_t i = 0; i < count; i++) {
    std::optional<std::string> original = TextAt(bytes, originals + 8 * i, swapped);
    std::optional<std::string> translation = TextAt(bytes, translations + 8 * i, swapped);
    if (!original || !translation) return std::nullopt;
    if (translation->empty()) continue;
    catalogue.emplace(std::move(*original), std::move(*translation));
  }
  return catalogue;
}

void CreateTranslationMap() {
  if (!translationMap) translationMap = new std::map<std::string, Catalogue>();
}

void ReleaseTranslationMap() {
  delete translationMap;
  translationMap = nullptr;
}

void GetTranslationLanguage(char * language, int max) {
  if (!language || max <= 0) return;
  language[0] = '\0';
  char value[256];
  for (const char * name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    sys::GetEnvironment(name, value, sizeof(value));
    if (value[0]) break;
  }
  if (char * dot = strchr(value, '.')) *dot = '\0';
  for (const char * c = value; *c; c++) {
    const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '_' ||
                       *c == '@' || *c == '-';
    if (!plain) return;
  }
  snprintf(language, (size_t)max, "%s", value);
}

/* The largest catalogue read: far beyond any real one, and it keeps a stray huge file from being
   read into memory whole. */
constexpr uint maxCatalogueSize = 64u << 20;

/* The whole file, read through the file layer (so archive names work too). */
static bool ReadWholeFile(Instance * file, std::vector<uint8_t> & bytes) {
  const uint size = sys::File::GetSize(file);
  if (size > maxCatalogueSize) return false;
  bytes.resize(size);
  return size == 0 || sys::File::Read(file, bytes.data(), 1, size) == (int)size;
}

void LoadTranslatedStrings(Module * module, const char * name) {
  char language[256];
  GetTranslationLanguage(language, sizeof(language));
  if (!language[0] || !name) return;

  const char * moduleName = module && module->module.name ? module->module.name : nullptr;
  char places[3][1024];
  if (moduleName)
    snprintf(places[0], sizeof(places[0]), "<:%s>locale/%s/LC_MESSAGES/%s.mo", moduleName, language, name);
  else
    snprintf(places[0], sizeof(places[0]), ":locale/%s/LC_MESSAGES/%s.mo", language, name);
  snprintf(places[1], sizeof(places[1]), "locale/%s/LC_MESSAGES/%s.mo", language, name);
  snprintf(places[2], sizeof(places[2]), "/usr/share/locale/%s/LC_MESSAGES/%s.mo", language, name);

  for (const char * place : places) {
    Instance * file = sys::FileOpenBuffered(place, sys::FileOpenMode::read);
    if (!file) continue;
    std::vector<uint8_t> bytes;
    const bool read = ReadWholeFile(file, bytes);
    com::eInstance_DecRef(file);
    std::optional<Catalogue> catalogue = read ? ParseCatalogue(bytes) : std::nullopt;
    if (!catalogue) {
      printf("Invalid format while loading %s\n", place);
      fflush(stdout);
      return;
    }
    CreateTranslationMap();
    (*translationMap)[ModuleKey(module)] = std::move(*catalogue);
    return;
  }
}

void UnloadTranslatedStrings(Module * module) {
  if (translationMap) translationMap->erase(ModuleKey(module));
}

const char * GetTranslatedString(Module * module, const char * string, const char * stringAndContext) {
  if (!translationMap) return string;
  auto catalogue = translationMap->find(ModuleKey(module));
  if (catalogue == translationMap->end()) return string;
  const char * key = stringAndContext ? stringAndContext : string;
  if (!key) return string;
  auto entry = catalogue->second.find(key);
  return entry != catalogue->second.end() ? entry->second.c_str() : string;
}

bool RegisterI18nModule(Module * module) {
  using com::PublishFunction;
  bool ok = PublishFunction("zovra::LoadTranslatedStrings",
                            "void zovra::LoadTranslatedStrings(zovra::com::Module module, char * name)",
                            com::AsEntry(LoadTranslatedStrings), module, com::baseSystemAccess);
  ok &= PublishFunction("zovra::UnloadTranslatedStrings",
                        "void zovra::UnloadTranslatedStrings(zovra::com::Module module)",
                        com::AsEntry(UnloadTranslatedStrings), module, com::baseSystemAccess);
  ok &= PublishFunction(
      "zovra::GetTranslatedString",
      "char * zovra::GetTranslatedString(zovra::com::Module module, char * string, char * stringAndContext)",
      com::AsEntry(GetTranslatedString), module, com::baseSystemAccess);
  return ok;
}

}  // namespace zovra
