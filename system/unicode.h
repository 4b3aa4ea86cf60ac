/* Unicode character data and the text conversions the object-system core does not have.
 *
 * What kind of character a code point is: its general category, from a built-in table for ASCII
 * and from a range database for everything else. The database is read once, when the module's
 * instances are made, from the data file the runtime carries in its resource archive
 * (UNICODE_DATA_FILE: lines "0000..001f    ; Cc", sorted, generated at build time from the Unicode
 * Character Database). Without the file every code point above 0x7F has the category `none`. On
 * that stand the test of a code point against a set of categories, the extraction of the next run
 * of letters and digits from UTF-8 text, and the letter and digit test of date texts. A code point's
 * lower case comes from the system's own Unicode case mapping.
 *
 * The four conversions (UTF-8 to ISO-8859-1, UTF-8 to UTF-16 with a byte limit, allocated or into
 * a buffer, big-endian UTF-16 to UTF-8) never read past their input: a sequence cut by the byte
 * limit or the terminator ends the conversion.
 */
#pragma once

#include "object/containers/binaryTree.h"
#include "object/form/runtime.h"

namespace zovra::sys {

/* The data file inside the runtime's resource archive. */
constexpr const char * UNICODE_DATA_FILE = "<:zovra>unicode/derivedGeneralCategoryStripped.txt";

/* ORDER CharCategory: the Unicode general categories, as registered (CharCategoryClass) and as
   the bits of CharCategories. */
enum class CharCategory : int32_t {
  none = 0,
  Mn = 1,
  Mc = 2,
  Me = 3,
  Nd = 4,
  Nl = 5,
  No = 6,
  Zs = 7,
  Zl = 8,
  Zp = 9,
  Cc = 10,
  Cf = 11,
  Cs = 12,
  Co = 13,
  Cn = 14,
  Lu = 15,
  Ll = 16,
  Lt = 17,
  Lm = 18,
  Lo = 19,
  Pc = 20,
  Pd = 21,
  Ps = 22,
  Pe = 23,
  Pi = 24,
  Pf = 25,
  Po = 26,
  Sm = 27,
  Sc = 28,
  Sk = 29,
  So = 30
};
constexpr int CHAR_CATEGORY_COUNT = 31;

/* A set of categories: bit n is category n. */
typedef uint CharCategories;

/* ORDER PredefinedCharCategories: named sets. */
enum PredefinedCharCategories : uint {
  noneCategories = 0x1,
  marks = 0xE,
  numbers = 0x70,
  separators = 0x380,
  others = 0x7C00,
  letters = 0xF8000,
  punctuation = 0x7F00000,
  symbols = 0x78000000,
  connector = 0x100000
};

/* A range of code points of one category, start to end inclusive. */
struct UnicodeRange {
  uint start;
  uint end;
  CharCategory category;
};

/* The database: a tree of UnicodeRange keys, ordered so that overlapping ranges compare equal
   (a code point c is found with the key {c, c}). */
struct UnicodeDatabase : RuntimeClass<UnicodeDatabase> {
  static constexpr ClassDeclaration declaration{"unicode_zc}zovra::sys::UnicodeDatabase", "", normalClass,
                                                privateAccess};
  struct Data {
    BinaryTree ranges; /* keys: UnicodeRange blocks, released with the tree */
  };
  /* Loads UNICODE_DATA_FILE; a missing file leaves the database empty. */
  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<UnicodeDatabase> & c);
};

/* Adds the ranges of the data file `fileName` to `database` (one of the constructor's steps,
   published so that a database can be read from another file). Lines that do not fit the form,
   unknown categories and ranges overlapping one read before are skipped. False when the file
   cannot be opened. */
bool UnicodeDatabase_Load(Instance * database, const char * fileName);

/* ---- Categories ---- */

/* The category of `ch`; `none` above 0x7F when the database holds no range for it (or there is no
   database). */
CharCategory GetCharCategory(unichar ch);
/* Whether the category of `ch` is in `categories`. */
bool CharMatchCategories(unichar ch, CharCategories categories);
/* The next run of letters and digits of the UTF-8 text at *input into `string` (`max` bytes, cut at
   max - 1 bytes, perhaps inside a character); *input moves past the copied bytes. False, with
   *input at the end or at an invalid sequence, when no letter or digit is left. */
bool GetAlNum(const char ** input, char * string, int max);

/* ---- Case ---- */

/* `ch` in lower case by the system's Unicode case mapping, so that a search ignoring case finds
   "über" from "Ü" and "Özdemir" from "ö"; a code point without a lower case form, or none at all
   (a surrogate, anything above 0x10FFFF), is answered as it is. */
unichar FoldCase(unichar ch);

/* ---- Conversions ---- */

/* UTF-8 to ISO-8859-1 into `dest` (`max` bytes, terminator included); code points above 0xFF
   become '?'. Stops at the end of the text or at an invalid sequence. Answers the bytes written. */
int UTF8toISO8859_1(const char * source, char * dest, int max);
/* The first `byteCount` bytes of UTF-8 (fewer when a 0 comes first) as a new UTF-16 text from the
   allocator (released with eSystem_Delete). *wordCount receives the words written plus the bytes
   after an early 0 (the GDI driver measures those as spaces). An invalid sequence gives an empty
   text and a count of 0; a null source null and 0. */
uint16 * UTF8toUTF16Len(const char * source, int byteCount, int * wordCount);
/* At most `len` bytes of UTF-8 (not checked: the lead bytes give the lengths) into `dest`, which
   holds max + 1 words; a character that does not fit ends the conversion. Answers the words
   written, terminator not counted. */
int UTF8toUTF16BufferLen(const char * source, uint16 * dest, int max, int len);
/* Big-endian UTF-16 (up to a 0 word) to UTF-8 into `dest` (`max` bytes, terminator included). A
   lead surrogate without its trail is written in its own three-byte form. Answers the bytes
   written. */
int UTF16BEtoUTF8Buffer(const uint16 * source, byte * dest, int max);

/* Registers the Unicode classes and functions into `module`. */
bool RegisterUnicodeModule(Module * module);
/* Makes the global database (reading the data file) and installs the date texts' letter and digit
   test; the destroyer undoes both. */
void CreateUnicodeModuleInstances();
void DestroyUnicodeModuleInstances();
/* The global database; null outside the module instances' life. */
Instance * GetUnicodeDatabase();

}  // namespace zovra::sys
