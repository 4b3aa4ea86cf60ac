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
