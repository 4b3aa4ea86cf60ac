/* The character set of outgoing texts: choosing it for an object, encoding each text in it. */
#include "dicom/characterSet.h"

#include "dicom/dicomObject.h"
#include "object/text/textConversion.h"

namespace zovra::dicom {

/* ORDER CharacterSet */
static const char * const terms[] = {nullptr, "ISO_IR 100", "ISO_IR 192"};

const char * CharacterSetTerm(CharacterSet set) { return terms[(int)set]; }

std::string TextAsUTF8(const std::string & text) {
  if (zovra::sys::UTF8Validate(text.c_str())) return text;
  /* A byte takes up to three in UTF-8 (0x96 becomes a dash, U+2012). */
  std::string out(text.size() * 3 + 1, '\0');
  const int n = zovra::sys::ISO8859_1toUTF8(text.c_str(), out.data(), (int)out.size());
  out.resize(n > 0 ? (size_t)n : 0);
  return out;
}

/* The set one valid UTF-8 text needs. */
static CharacterSet NeededBy(const std::string & utf8) {
  CharacterSet needed = CharacterSet::ascii;
  for (const char * p = utf8.c_str(); *p;) {
    int length = 0;
    const zovra::com::unichar c = zovra::sys::UTF8GetChar(p, &length);
    if (length <= 0) return CharacterSet::utf8; /* cannot happen on valid text; never lose it */
    /* ISO_IR 100 is ASCII and the letters and signs of 0xA0-0xFF; the C1 controls between
       are no part of it. */
    if (c > 0xFF || (c >= 0x80 && c < 0xA0)) return CharacterSet::utf8;
    if (c >= 0xA0) needed = CharacterSet::latin1;
    p += length;
  }
  return needed;
}

CharacterSet ChooseCharacterSet(const std::vector<std::string> & texts) {
  CharacterSet chosen = CharacterSet::ascii;
  for (const std::string & text : texts) {
    const CharacterSet needed = NeededBy(TextAsUTF8(text));
    if (needed > chosen) chosen = needed;
  }
  return chosen;
}

std::string EncodeText(const std::string & text, CharacterSet set) {
  const std::string utf8 = TextAsUTF8(text);
  if (set != CharacterSet::latin1) return utf8;
  std::string out;
  out.reserve(utf8.size());
  for (const char * p = utf8.c_str(); *p;) {
    int length = 0;
    const zovra::com::unichar c = zovra::sys::UTF8GetChar(p, &length);
    if (length <= 0) break;
    /* The set was chosen with this text, so every character fits; '?' only against misuse. */
    out.push_back(c <= 0xFF ? (char)(unsigned char)c : '?');
    p += length;
  }
  return out;
}

void AddSpecificCharacterSet(Instance * object, CharacterSet set) {
  if (const char * term = CharacterSetTerm(set)) DICOMObject::AddCS(object, 0x0008, 0x0005, term);
}

}  // namespace zovra::dicom
