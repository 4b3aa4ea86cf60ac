/* Publishing the string, path and memory-block functions: one table each, in registration order,
 * with the prototype every caller that finds them by name relies on.
 */
#include "object/text/stringModule.h"

#include "object/memory/memoryBlocks.h"
#include "object/text/pathUtilities.h"
#include "object/text/stringUtilities.h"

namespace zovra::sys {

using com::AsEntry;
using com::PublishDefine;
using com::PublishFunction;

namespace {

// One published function: the name callers look it up by, the prototype text published with it,
// and its entry point as an untyped pointer made by AsEntry.
struct FunctionEntry {
  const char * name;
  // Published exactly as written, so it can differ from the C++ declaration in const:
  // SplitArchivePath takes const char * fileName in C++ but is published as char * fileName.
  const char * prototype;
  // Once stored here, the only record of this pointer's signature is the prototype text beside it.
  void * function;
};

/* The enumeration Tokenize's escaping takes: bool's false and true, and forArgsPassing. */
struct BackSlashEscapingClass : com::RuntimeClass<BackSlashEscapingClass> {
  // Publishes the enumeration under its qualified name with "bool" as its base type and the same
  // baseSystemAccess as the string functions.
  static constexpr com::ClassDeclaration declaration{"zovra::sys::BackSlashEscaping", "bool", com::enumClass,
                                                     com::baseSystemAccess};
  // The one added value; its number comes from the C++ enumerator, so the published value and the
  // native one stay equal.
  static constexpr com::EnumEntry values[] = {{"forArgsPassing", (int)BackSlashEscaping::forArgsPassing}};
};

/* ORDER memory-block functions */
const FunctionEntry memoryFunctions[] = {
    {"zovra::sys::MoveBytes", "void zovra::sys::MoveBytes(void * dest, const void * source, uint count)",
     AsEntry(MoveBytes)},
    {"zovra::sys::CopyBytes", "void zovra::sys::CopyBytes(void * dest, const void * source, uint count)",
     AsEntry(CopyBytes)},
    {"zovra::sys::CopyBytesBy2", "void zovra::sys::CopyBytesBy2(void * dest, const void * source, uint count)",
     AsEntry(CopyBytesBy2)},
    {"zovra::sys::CopyBytesBy4", "void zovra::sys::CopyBytesBy4(void * dest, const void * source, uint count)",
     AsEntry(CopyBytesBy4)},
    {"zovra::sys::FillBytes", "void zovra::sys::FillBytes(void * area, byte value, uint count)", AsEntry(FillBytes)},
    {"zovra::sys::FillBytesBy2", "void zovra::sys::FillBytesBy2(void * area, uint16 value, uint count)",
     AsEntry(FillBytesBy2)},
    {"zovra::sys::FillBytesBy4", "void zovra::sys::FillBytesBy4(void * area, uint value, uint count)",
     AsEntry(FillBytesBy4)},
};

/* ORDER string and path functions */
const FunctionEntry stringFunctions[] = {
    {"zovra::sys::SplitArchivePath",
     "bool zovra::sys::SplitArchivePath(char * fileName, char * archiveName, char * * archiveFile)",
     AsEntry(SplitArchivePath)},
    {"zovra::sys::SplitDirectory", "char * zovra::sys::SplitDirectory(const char * string, char * part, char * rest)",
     AsEntry(SplitDirectory)},
    {"zovra::sys::GetLastDirectory", "char * zovra::sys::GetLastDirectory(char * string, char * output)",
     AsEntry(GetLastDirectory)},
    {"zovra::sys::StripLastDirectory", "char * zovra::sys::StripLastDirectory(char * string, char * output)",
     AsEntry(StripLastDirectory)},
    {"zovra::sys::PathCat", "char * zovra::sys::PathCat(char * string, char * addedPath)", AsEntry(PathCat)},
    {"zovra::sys::PathCatSlash", "char * zovra::sys::PathCatSlash(char * string, char * addedPath)",
     AsEntry(PathCatSlash)},
    {"zovra::sys::MakePathRelative", "char * zovra::sys::MakePathRelative(char * path, char * to, char * destination)",
     AsEntry(MakePathRelative)},
    {"zovra::sys::IsPathInsideOf", "bool zovra::sys::IsPathInsideOf(char * path, char * of)", AsEntry(IsPathInsideOf)},
    {"zovra::sys::GetExtension", "char * zovra::sys::GetExtension(char * string, char * output)",
     AsEntry(GetExtension)},
    {"zovra::sys::StripExtension", "bool zovra::sys::StripExtension(char * string)", AsEntry(StripExtension)},
    {"zovra::sys::ChangeExtension", "char * zovra::sys::ChangeExtension(char * string, char * ext, char * output)",
     AsEntry(ChangeExtension)},
    {"zovra::sys::Tokenize",
     "int zovra::sys::Tokenize(char * string, int maxTokens, char * tokens[], zovra::sys::BackSlashEscaping esc)",
     AsEntry(Tokenize)},
    {"zovra::sys::TokenizeWith",
     "int zovra::sys::TokenizeWith(char * string, int maxTokens, char * tokens[], char * tokenizers, bool "
     "escapeBackSlashes)",
     AsEntry(TokenizeWith)},
    {"zovra::sys::SearchString",
     "char * zovra::sys::SearchString(char * buffer, int start, char * subStr, bool matchCase, bool matchWord)",
     AsEntry(SearchString)},
    {"zovra::sys::RSearchString",
     "char * zovra::sys::RSearchString(char * buffer, char * subStr, int maxLen, bool matchCase, bool matchWord)",
     AsEntry(RSearchString)},
    {"zovra::sys::TrimLSpaces", "char * zovra::sys::TrimLSpaces(char * string, char * output)", AsEntry(TrimLSpaces)},
    {"zovra::sys::TrimRSpaces", "char * zovra::sys::TrimRSpaces(char * string, char * output)", AsEntry(TrimRSpaces)},
    {"zovra::sys::StripQuotes", "char * zovra::sys::StripQuotes(char * string, char * output)", AsEntry(StripQuotes)},
    {"zovra::sys::ChangeCh", "void zovra::sys::ChangeCh(char * string, char ch1, char ch2)", AsEntry(ChangeCh)},
    {"zovra::sys::RepeatCh", "void zovra::sys::RepeatCh(char * string, int count, char ch)", AsEntry(RepeatCh)},
    {"zovra::sys::CopyString", "char * zovra::sys::CopyString(char * string)", AsEntry(CopyString)},
    {"zovra::sys::GetString", "bool zovra::sys::GetString(char * * buffer, char * string, int max)",
     AsEntry(GetString)},
    {"zovra::sys::GetValue", "int zovra::sys::GetValue(char * * buffer)", AsEntry(GetValue)},
    {"zovra::sys::GetHexValue", "uint zovra::sys::GetHexValue(char * * buffer)", AsEntry(GetHexValue)},
    {"zovra::sys::FloatFromString", "double zovra::sys::FloatFromString(char * string)", AsEntry(FloatFromString)},
    {"zovra::sys::PrintSize", "void zovra::sys::PrintSize(char * string, uint size, int prec)", AsEntry(PrintSize)},
    {"zovra::sys::PrintBigSize", "void zovra::sys::PrintBigSize(char * string, double size, int prec)",
     AsEntry(PrintBigSize)},
};

/* ORDER string defines: the separators are chosen by the platform the program runs on. */
const struct {
  // Qualified name the define is published under.
  const char * name;
  // Source text of an expression, not a value computed here: "'\\\\'" in this file is the text
  // '\\', a backslash character literal, chosen by GetRuntimePlatform when the expression is used.
  // The numeric sizes repeat the constants of pathUtilities.h (MAX_LOCATION 797, MAX_FILENAME 274)
  // and change only together with them.
  const char * value;
} stringDefines[] = {
    {"zovra::sys::DIR_SEP", "(GetRuntimePlatform() == win32) ? '\\\\' : '/'"},
    {"zovra::sys::DIR_SEPS", "(GetRuntimePlatform() == win32) ? \"\\\\\" : \"/\""},
    {"zovra::sys::MAX_F_STRING", "1025"},
    {"zovra::sys::MAX_EXTENSION", "17"},
    {"zovra::sys::MAX_FILENAME", "274"},
    {"zovra::sys::MAX_DIRECTORY", "534"},
    {"zovra::sys::MAX_LOCATION", "797"},
};

// N is deduced from the array, so each table is published whole without a separate count.
template <size_t N>
bool Publish(Module * module, const FunctionEntry (&entries)[N], com::AccessMode access) {
  // Starts true so that an empty table reports success.
  bool ok = true;
  for (const FunctionEntry & entry : entries)
    ok = PublishFunction(entry.name, entry.prototype, entry.function, module, access) && ok;
  // Example: if the second of seven entries fails, all seven are tried and false is answered.
  return ok;
}

}  // namespace

// Memory-block functions get publicAccess, wider than the baseSystemAccess of the string and path
// functions.
bool RegisterMemoryModule(Module * module) { return Publish(module, memoryFunctions, com::publicAccess); }

bool RegisterStringModule(Module * module) {
  // Gathers the results of three steps; a failure in one does not stop the ones after it.
  bool ok = true;
  for (const auto & define : stringDefines)
    ok = PublishDefine(define.name, define.value, module, com::baseSystemAccess) && ok;
  // The enumeration is registered before the string functions, whose Tokenize prototype names
  // zovra::sys::BackSlashEscaping.
  ok = com::RegisterRuntimeClass<BackSlashEscapingClass>(module) && ok;
  // The earlier results are joined with the functions' result, so false here means that at least
  // one define, the class or a function failed.
  return Publish(module, stringFunctions, com::baseSystemAccess) && ok;
}

}  // namespace zovra::sys
