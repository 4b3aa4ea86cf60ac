/* String utilities: copies of texts from the pooled allocator. */
#pragma once

namespace zovra::sys {

/* A new copy of `string` from the pooled allocator, released with eSystem_Delete; null for null
   or when the memory cannot be had. */
char * CopyString(const char * string);

}  // namespace zovra::sys
