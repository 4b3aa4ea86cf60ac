/* String utilities: copies of texts from the pooled allocator. */
#include "object/stringUtilities.h"

#include <cstring>

#include "object/memory.h"

namespace zovra::sys {

char * CopyString(const char * string)
{
  if(!string) return nullptr;
  size_t length = strlen(string);
  char * copy = (char *)eSystem_New((unsigned int)(length + 1));
  if(copy) memcpy(copy, string, length + 1);
  return copy;
}

}  // namespace zovra::sys
