/* Files and byte counts as data values.
 *
 * FileSize and FileSize64 are unit types whose text is a byte count with a unit ("1.50 KB") and
 * which parse such texts back. A File is a value too: its text is its size, a file name read into
 * it gives an in-memory copy (a TempFile), and it serialises as its length and its zlib-compressed
 * content. Generic code (printing, serialisation, data access) reaches these through the standard
 * methods installed here.
 *
 * Serialised File (numbers big-endian): size (4 bytes; 0xFFFFFFFF for a null file, and nothing
 * follows), cSize (4 bytes), then cSize bytes of the content compressed with zlib at level 9.
 */
#pragma once

#include "object/registry/records.h"
#include "object/form/runtime.h"
#include "system/file.h"

namespace zovra::sys {

/* The unit classes zovra::sys::FileSize (over uint) and zovra::sys::FileSize64 (over uint64). */
struct FileSizeClass : RuntimeClass<FileSizeClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::FileSize", "uint", unitClass, publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<FileSizeClass> & c);
};
struct FileSize64Class : RuntimeClass<FileSize64Class> {
  static constexpr ClassDeclaration declaration{"zovra::sys::FileSize64", "uint64", unitClass, publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<FileSize64Class> & c);
};

/* "512 B", "1.50 KB", ...: PrintSize with two decimals. */
char * FileSize_OnGetString(Class * _class, const FileSize * value, char * tempString, void * fieldData,
                            bool * needClass);
/* A number and a unit anywhere after it ("KB"/"kb", "MB"/"mb", "GB"/"gb"). False, value unchanged,
   for a count below 0 or past the type's range. */
bool FileSize_OnGetDataFromString(Class * _class, FileSize * value, const char * string);
int FileSize_OnCompare(Class * _class, const FileSize * a, const FileSize * b);
char * FileSize64_OnGetString(Class * _class, const FileSize64 * value, char * tempString, void * fieldData,
                              bool * needClass);
/* As FileSize's, with "TB"/"tb" (2^40) and "PB"/"pb" (2^50) too. */
bool FileSize64_OnGetDataFromString(Class * _class, FileSize64 * value, const char * string);
int FileSize64_OnCompare(Class * _class, const FileSize64 * a, const FileSize64 * b);

/* The size of the file as a FileSize text; null for a null file. */
char * File_OnGetString(Class * _class, Instance * file, char * tempString, void * fieldData, bool * needClass);
/* An empty text gives a null File; otherwise an in-memory copy of the named file (false when it
   cannot be opened). */
bool File_OnGetDataFromString(Class * _class, Instance ** file, const char * string);
/* The file rewound and written whole; a null file, or one that cannot be read whole or
   compressed, is written as null. The file is left at its end. */
void File_OnSerialize(Class * _class, Instance * file, Instance * channel);
/* A TempFile holding the content, rewound; null when the value is null or the data is short or
   does not inflate to exactly its size. The cSize bytes are consumed in every case. */
void File_OnUnserialize(Class * _class, Instance ** file, Instance * channel);

bool RegisterFileValuesModule(Module * module);

}  // namespace zovra::sys
