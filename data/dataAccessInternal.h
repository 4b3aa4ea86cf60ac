/* What the data-access library's source files share: the library's module, its mutex, a value's
 * serialised bytes, and the few operations on arrays of texts that drivers keep.
 */
#pragma once

#include <string>

#include "data/dataAccess.h"

namespace zda {

/* The module the library registered into (the first one), on whose behalf it looks classes up. */
Module * LibraryModule();
void SetLibraryModule(Module * module);
/* At the unload: the next load's module becomes the library's. */
void ForgetLibraryModule();

/* The library mutex: guards the tables' shared look-up rows. Null before the load and after the
   unload. */
void * LibraryMutex();
void CreateLibraryMutex();
void DestroyLibraryMutex();

/* The value's serialised bytes (its type's OnSerialize): how drivers store a value of any class. */
std::string SerializedBytes(Class * type, const void * data);

/* A new Array<String> holding one reference, or null. */
Instance * NewStringArray();
/* Appends the text (the array then owns it). */
void StringArray_Add(Instance * array, char * text);
/* The position of the first entry equal to `text` (String comparison), or null. */
void * StringArray_Find(Instance * array, const char * text);
/* Frees the entry's text and removes it. */
void StringArray_Delete(Instance * array, void * position);
/* Frees every text and empties the array. */
void StringArray_Free(Instance * array);
int StringArray_Count(Instance * array);
const char * StringArray_At(Instance * array, int index);

}  // namespace zda
