/* Decoding received texts by their Specific Character Set: the sets by their terms and escape
   sequences, and the ISO 2022 switches between them. */
#include "dicom/characterSetDecoding.h"

#include <cstring>
#include <vector>

#include "dicom/characterSet.h"
#include "system/codePages.h"

namespace zovra::dicom {

namespace {

using namespace zovra::sys;

/* What a code element holds: ASCII (or JIS X 0201 Roman, read as ASCII), a 96-character set of
   one byte, or a set of two bytes per character. */
enum class Kind { none, ascii, single, jis0208, jis0212, double94 };

struct Set {
  Kind kind = Kind::none;
  unsigned codePage = 0;
  unsigned char low = 0xA0, high = 0xFF; /* the bytes of a single-byte set's G1 */
};

/* ORDER: the defined terms, the code page of each, and the escape sequence that designates it
   with code extensions (after ESC). */
struct Term {
  const char * number; /* of "ISO_IR n" and "ISO 2022 IR n" */
  Set set;
  bool g0; /* designated into G0 (else G1) */
  const char * escape;
};
const Term terms[] = {
    {"6", {Kind::ascii}, true, "(B"},
    {"100", {Kind::single, 28591}, false, "-A"},
    {"101", {Kind::single, 28592}, false, "-B"},
    {"109", {Kind::single, 28593}, false, "-C"},
    {"110", {Kind::single, 28594}, false, "-D"},
    {"144", {Kind::single, 28595}, false, "-L"},
    {"127", {Kind::single, 28596}, false, "-G"},
    {"126", {Kind::single, 28597}, false, "-F"},
    {"138", {Kind::single, 28598}, false, "-H"},
    {"148", {Kind::single, 28599}, false, "-M"},
    {"203", {Kind::single, 28605}, false, "-b"},
    {"166", {Kind::single, CODE_PAGE_THAI}, false, "-T"},
    /* JIS X 0201 katakana: the single bytes of Shift JIS's 0xA1-0xDF. */
    {"13", {Kind::single, CODE_PAGE_SHIFT_JIS, 0xA1, 0xDF}, false, ")I"},
    {"87", {Kind::jis0208, CODE_PAGE_EUC_JP}, true, "$B"},
    {"159", {Kind::jis0212, CODE_PAGE_EUC_JP}, true, "$(D"},
    {"149", {Kind::double94, CODE_PAGE_KOREAN}, false, "$)C"},
    {"58", {Kind::double94, CODE_PAGE_GBK}, false, "$)A"},
};
/* JIS X 0201 Roman differs from ASCII in two signs only; it is read as ASCII. */
const char * const ROMAN_ESCAPE = "(J";

const Term * TermNamed(const std::string & value, const char * prefix) {
  const size_t n = strlen(prefix);
  if (value.compare(0, n, prefix) != 0) return nullptr;
  for (const Term & t : terms)
    if (value.compare(n, std::string::npos, t.number) == 0) return &t;
  return nullptr;
}

std::string Trimmed(const std::string & text) {
  size_t first = 0, last = text.size();
  while (first < last && text[first] == ' ') first++;
  while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\0')) last--;
  return text.substr(first, last - first);
}

std::vector<std::string> Values(const std::string & term) {
  std::vector<std::string> values;
  size_t at = 0;
  for (;;) {
    const size_t end = term.find('\\', at);
    values.push_back(Trimmed(term.substr(at, end == std::string::npos ? std::string::npos : end - at)));
    if (end == std::string::npos) return values;
    at = end + 1;
  }
}

bool IsDelimiter(unsigned char c, bool personName) {
  return c == '\r' || c == '\n' || c == '\f' || c == '\t' || c == '\\' || (personName && (c == '^' || c == '='));
}

/* Reads a text byte by byte, G0 for bytes below 0x80 and G1 above, each run of one set through
   its code page. With `extensions` escape sequences switch the sets, and delimiters switch them
   back to the initial ones. */
class Reader {
 public:
  Reader(Set g0, Set g1, bool extensions, bool personName)
      : initialG0(g0), initialG1(g1), g0(g0), g1(g1), extensions(extensions), personName(personName) {}

  bool Read(const std::string & bytes, std::string * utf8) {
    const size_t n = bytes.size();
    for (size_t i = 0; i < n;) {
      const unsigned char c = (unsigned char)bytes[i];
      if (c == 0x1B) {
        if (!extensions || !Flush(utf8)) return false;
        const size_t used = Escape(bytes, i + 1);
        if (!used) return false;
        i += 1 + used;
        continue;
      }
      if (c < 0x80) {
        if (g0.kind == Kind::ascii) {
          if (!Flush(utf8)) return false;
          utf8->push_back((char)c);
          if (extensions && IsDelimiter(c, personName)) g0 = initialG0, g1 = initialG1;
          i++;
          continue;
        }
        /* JIS X 0208 and 0212 in G0: pairs of 0x21-0x7E, read as EUC-JP. */
        if (i + 1 >= n || !InGraphic94(c) || !InGraphic94((unsigned char)bytes[i + 1])) return false;
        if (!Take(g0.codePage, utf8)) return false;
        if (g0.kind == Kind::jis0212) run.push_back((char)0x8F);
        run.push_back((char)(c | 0x80));
        run.push_back((char)(bytes[i + 1] | 0x80));
        i += 2;
        continue;
      }
      if (g1.kind == Kind::single) {
        if (c < g1.low || c > g1.high || !Take(g1.codePage, utf8)) return false;
        run.push_back((char)c);
        i++;
        continue;
      }
      if (g1.kind == Kind::double94) {
        if (i + 1 >= n || c < 0xA1 || c > 0xFE) return false;
        const unsigned char second = (unsigned char)bytes[i + 1];
        if (second < 0xA1 || second > 0xFE || !Take(g1.codePage, utf8)) return false;
        run.append(bytes, i, 2);
        i += 2;
        continue;
      }
      return false;
    }
    return Flush(utf8);
  }

 private:
  static bool InGraphic94(unsigned char c) { return c >= 0x21 && c <= 0x7E; }

  /* The run continues in `codePage`; another code page's run is decoded first. */
  bool Take(unsigned codePage, std::string * utf8) {
    if (!run.empty() && codePage != runCodePage && !Flush(utf8)) return false;
    runCodePage = codePage;
    return true;
  }

  bool Flush(std::string * utf8) {
    if (run.empty()) return true;
    const bool read = AppendCodePageText(runCodePage, run.data(), run.size(), utf8);
    run.clear();
    /* A code page without JIS X 0212 leaves its single-shift byte as a C1 control. */
    return read && utf8->find("\xC2\x8F") == std::string::npos;
  }

  /* The escape sequence at `at` (after ESC) switches its set in: the bytes it took, 0 for one we
     do not know. */
  size_t Escape(const std::string & bytes, size_t at) {
    if (bytes.compare(at, 2, ROMAN_ESCAPE) == 0) {
      g0 = Set{Kind::ascii};
      return 2;
    }
    for (const Term & t : terms) {
      const size_t n = strlen(t.escape);
      if (bytes.compare(at, n, t.escape) != 0) continue;
      (t.g0 ? g0 : g1) = t.set;
      return n;
    }
    return 0;
  }

  const Set initialG0, initialG1;
  Set g0, g1;
  bool extensions, personName;
  std::string run; /* bytes of one code page not yet decoded */
  unsigned runCodePage = 0;
};

/* GB18030 where the platform lacks its code page: its one- and two-byte characters are GBK's, its
   four-byte ones beyond the BMP are counted from U+10000; four-byte ones within the BMP follow a
   table the platform would have, so they fail. */
bool ReadGB18030WithoutCodePage(const std::string & bytes, std::string * utf8) {
  std::string run;
  const size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = (unsigned char)bytes[i];
    if (c < 0x80) {
      run.push_back((char)c);
      i++;
      continue;
    }
    if (c == 0x80 || c == 0xFF || i + 1 >= n) return false;
    const unsigned char second = (unsigned char)bytes[i + 1];
    if (second < 0x30 || second > 0x39) {
      run.append(bytes, i, 2);
      i += 2;
      continue;
    }
    if (i + 3 >= n || c < 0x90) return false;
    const unsigned char third = (unsigned char)bytes[i + 2], fourth = (unsigned char)bytes[i + 3];
    if (third < 0x81 || third > 0xFE || fourth < 0x30 || fourth > 0x39) return false;
    const unsigned long code =
        0x10000 + (((c - 0x90) * 10ul + (second - 0x30)) * 126ul + (third - 0x81)) * 10ul + (fourth - 0x30);
    if (code > 0x10FFFF) return false;
    if (!AppendCodePageText(CODE_PAGE_GBK, run.data(), run.size(), utf8)) return false;
    run.clear();
    const char encoded[] = {(char)(0xF0 | code >> 18), (char)(0x80 | (code >> 12 & 0x3F)),
                            (char)(0x80 | (code >> 6 & 0x3F)), (char)(0x80 | (code & 0x3F))};
    utf8->append(encoded, 4);
    i += 4;
  }
  return AppendCodePageText(CODE_PAGE_GBK, run.data(), run.size(), utf8);
}

bool Decode(const std::string & specificCharacterSet, const std::string & bytes, bool personName, std::string * utf8) {
  const std::vector<std::string> values = Values(specificCharacterSet);
  bool extensions = false;
  for (const std::string & v : values) extensions = extensions || v.compare(0, 8, "ISO 2022") == 0;
  if (extensions) {
    /* The first value is the set in use where the text starts; empty: ASCII. */
    Set g0{Kind::ascii}, g1;
    if (!values[0].empty()) {
      const Term * t = TermNamed(values[0], "ISO 2022 IR ");
      if (!t) return false;
      (t->g0 ? g0 : g1) = t->set;
    }
    for (const std::string & v : values)
      if (!v.empty() && !TermNamed(v, "ISO 2022 IR ")) return false;
    return Reader(g0, g1, true, personName).Read(bytes, utf8);
  }
  const std::string & term = values[0];
  if (term.empty() || term == "ISO_IR 6") {
    *utf8 = TextAsUTF8(bytes);
    return true;
  }
  if (term == "ISO_IR 192") return AppendCodePageText(CODE_PAGE_UTF8, bytes.data(), bytes.size(), utf8);
  if (term == "GBK") return AppendCodePageText(CODE_PAGE_GBK, bytes.data(), bytes.size(), utf8);
  if (term == "GB18030") {
    if (!CodePageAvailable(CODE_PAGE_GB18030)) return ReadGB18030WithoutCodePage(bytes, utf8);
    return AppendCodePageText(CODE_PAGE_GB18030, bytes.data(), bytes.size(), utf8);
  }
  const Term * t = TermNamed(term, "ISO_IR ");
  /* A set we do not know still carries plain ASCII the same way. */
  if (!t) t = &terms[0];
  if (bytes.find('\x1B') != std::string::npos) return false;
  Set g1 = t->g0 ? Set{} : t->set;
  /* Archives very often label Windows text "ISO_IR 100": its quotes and dashes of 0x80-0x9F are
     read as that code page's, which is Latin-1 from 0xA0 on. The five bytes it leaves undefined
     stay unreadable. */
  if (t->set.codePage == 28591) {
    if (bytes.find_first_of("\x81\x8D\x8F\x90\x9D") != std::string::npos) return false;
    g1 = Set{Kind::single, CODE_PAGE_WESTERN, 0x80, 0xFF};
  }
  return Reader(Set{Kind::ascii}, g1, false, personName).Read(bytes, utf8);
}

}  // namespace

bool DecodeReceivedText(const std::string & specificCharacterSet, const std::string & bytes, bool personName,
                        std::string * utf8) {
  utf8->clear();
  if (Decode(specificCharacterSet, bytes, personName, utf8)) return true;
  utf8->clear();
  return false;
}

std::string ReceivedText(const std::string & specificCharacterSet, const std::string & bytes, bool personName) {
  std::string utf8;
  DecodeReceivedText(specificCharacterSet, bytes, personName, &utf8);
  return utf8;
}

}  // namespace zovra::dicom
