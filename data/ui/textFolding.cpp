/* Folding texts for searches that ignore case and accents: each Latin-1 letter with an accent
 * becomes its plain ASCII letter; a character without such a form ends the folded text, so a
 * stored fold and a searched one agree on where they stop.
 */
#include <cctype>
#include <cstring>

#include "data/dataAccess.h"
#include "data/ui/tableEditor.h"
#include "object/text/textConversion.h"

namespace zda {

char ToASCII(unichar ch) {
  if (ch < 128) return (char)ch;
  if (ch >= 192 && ch <= 197) return 'A';
  if (ch == 199) return 'C';
  if (ch >= 200 && ch <= 203) return 'E';
  if (ch >= 204 && ch <= 207) return 'I';
  if (ch == 209) return 'N';
  if (ch >= 210 && ch <= 214) return 'O';
  if (ch >= 217 && ch <= 220) return 'U';
  if (ch >= 224 && ch <= 229) return 'a';
  if (ch == 231) return 'c';
  if (ch >= 232 && ch <= 235) return 'e';
  if (ch >= 236 && ch <= 239) return 'i';
  if (ch == 241) return 'n';
  if (ch >= 242 && ch <= 246) return 'o';
  if (ch >= 249 && ch <= 252) return 'u';
  return 0;
}

char * ConvertToASCII(const char * string, char * newString, int * len, bool lowerCase) {
  if (!string || !newString) return nullptr;
  int count = 0;
  size_t out = 0;
  for (const char * c = string; *c;) {
    int bytes = 0;
    const unichar ch = zovra::sys::UTF8GetChar(c, &bytes);
    /* A byte that starts no valid character counts as one character without a form. */
    const char folded = bytes > 0 ? ToASCII(ch) : 0;
    c += bytes > 0 ? bytes : 1;
    newString[out++] = lowerCase ? (char)tolower((unsigned char)folded) : folded;
    count++;
  }
  newString[out] = 0;
  if (len) *len = count;
  return nullptr;
}

char * NoCaseAccent_Function(Instance * self, const char * text) {
  auto * d = NoCaseAccent::Of(self);
  const uint size = (uint)(text ? strlen(text) : 0) + 1;
  if (size > d->bufferSize) {
    char * grown = static_cast<char *>(eSystem_Renew(d->buffer, size));
    if (!grown) return const_cast<char *>("");
    d->buffer = grown;
    d->bufferSize = size;
  }
  d->buffer[0] = 0;
  ConvertToASCII(text ? text : "", d->buffer, nullptr, true);
  return d->buffer;
}

void MemberStringSample::Describe(ClassBuilder<MemberStringSample> & c) { c.Member("name", "char *", &Data::name); }

namespace {

/* The text member that `self`'s instantiation names, or null. Its own two parameters come after
   those of its bases: NT, then `name`. */
zovra::com::DataMember * NamedMember(Instance * self) {
  for (Class * c = self ? self->_class : nullptr; c; c = c->base) {
    if (c->templateClass != GetMemberString::_class || !c->templateArgs || c->numParams < 2) continue;
    zovra::com::DataMember * member = c->templateArgs[c->numParams - 1].member;
    const char * type = member ? member->dataTypeString : nullptr;
    if (!type || (strcmp(type, "char *") != 0 && strcmp(type, "String") != 0)) return nullptr;
    return member;
  }
  return nullptr;
}

/* Where a member's class keeps its data inside an object: behind the header and the bases' data
   for an instance or a headerless block, at the start for a structure. */
int DataBase(const Class * c) { return c && (c->type == normalClass || c->type == noHeadClass) ? c->offset : 0; }

}  // namespace

char * GetMemberString_Function(Instance * self, void * object) {
  zovra::com::DataMember * member = object ? NamedMember(self) : nullptr;
  const char * text = nullptr;
  if (member) {
    const byte * at = static_cast<const byte *>(object) + DataBase(member->_class) + member->offset;
    memcpy(&text, at, sizeof text);
  }
  return NoCaseAccent_Function(self, text);
}

void GetMemberString::Describe(ClassBuilder<GetMemberString> & c) {
  c.Method("String function(NT pn)", GetMemberString_Function);
  c.TypeParameter("NT", "zda::MemberStringSample");
  c.IdentifierParameter("name", zovra::com::TemplateMemberType::dataMember, "NT::name");
}

void NoCaseAccent::Destruct(Instance * self) {
  eSystem_Delete(Of(self)->buffer);
  Of(self)->buffer = nullptr;
  Of(self)->bufferSize = 0;
}

void NoCaseAccent::Describe(ClassBuilder<NoCaseAccent> & c) {
  c.Member("buffer", "char *", &Data::buffer, privateAccess);
  c.Member("bufferSize", "uint", &Data::bufferSize, privateAccess);
  c.Method("String function(String text)", NoCaseAccent_Function);
}

}  // namespace zda
