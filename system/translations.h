/* Translated strings: every user-visible text of a module goes through GetTranslatedString, which
 * answers the text in the user's language when the module's catalogue holds a translation, and
 * the text itself otherwise.
 *
 * Catalogues are message catalogues (.mo files, either byte order) found in the module's
 * resources inside the resource archive, then on disk; the language comes from the environment.
 * Each module loads its catalogue once at start-up and unloads it at exit. Keys compare byte for
 * byte; a text with a context is keyed as the context, the byte 0x04 and the text.
 *
 * Lookups may come from any thread; they read without a lock and rely on no load or unload
 * running at the same time (both happen on the main thread at start-up and shut-down).
 */
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "object/form/runtime.h"

namespace zovra {

/* The separator between a context and its text in a catalogue key. */
inline constexpr char translationContextSeparator = '\x04';

/* The process-wide map from module name to catalogue. Made by the runtime library's load before
   its own catalogue loads, released (with every catalogue left in it) by its unload. */
void CreateTranslationMap();
void ReleaseTranslationMap();

/* Loads the catalogue `name` of the user's language for `module`, replacing the one it had. A
   missing catalogue changes nothing, silently; a broken one prints "Invalid format while
   loading %s" and changes nothing. */
void LoadTranslatedStrings(com::Module * module, const char * name);

/* Frees the module's catalogue, if it has one. */
void UnloadTranslatedStrings(com::Module * module);

/* The translation of `stringAndContext` (or of `string` when that is null) in the module's
   catalogue; `string` when there is none. The result belongs to the catalogue or the caller. */
const char * GetTranslatedString(com::Module * module, const char * string, const char * stringAndContext);

/* The user's language for catalogue names: the first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG set
   to a non-empty value, cut at its first "."; "" when none is set or the value is not a plain
   language name (letters, digits, "_", "@" and "-" only), so that it never steers a path. */
void GetTranslationLanguage(char * language, int max);

/* A module's catalogue: untranslated text (or context, 0x04, text) to its translation. */
using TranslationCatalogue = std::map<std::string, std::string>;

/* The entries of the bytes of a catalogue file, in either byte order; nothing when they are not a
   catalogue or a table or text lies outside them. Empty translations are left out, the first of
   two entries for one text wins, and a plural entry keeps its singular form. */
std::optional<TranslationCatalogue> ParseCatalogue(const std::vector<uint8_t> & bytes);

/* Publishes LoadTranslatedStrings, UnloadTranslatedStrings and GetTranslatedString. */
bool RegisterI18nModule(com::Module * module);

}  // namespace zovra
