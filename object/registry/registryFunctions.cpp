/* The registry's programming interface and the core text conversions, published by name.
 *
 * Each table lists, in registration order, a function's full name, its prototype text and its
 * address. A prototype text is the function's full declaration with every registry type written
 * with its name space ("zovra::com::Class zovra::com::eSystem_FindClass(zovra::com::Module
 * module, char * name)"): records and instances by their class name, texts as "char *". The
 * allocator's entry points live in the global C++ name space but are published under zovra::com
 * like the rest of the interface.
 */
#include "object/text/cUtilities.h"
#include "object/registry/designer.h"
#include "object/memory/memory.h"
#include "object/modules/module.h"
#include "object/registry/objectSystemInternal.h"
#include "object/registry/registry.h"
#include "object/modules/startup.h"
#include "object/text/textConversion.h"

namespace zovra::com {

namespace {

// One row of a publication table: the text under which a function is found again, its declaration
// text, its address and the access it is published with. The rows are built only through the
// PUBLISHED and PRIVATE macros below, so every row gets its access from the macro that wrote it
// and never from the table itself.
struct FunctionEntry {
  // Full name including its name space, handed unchanged to PublishFunction as the key. It need
  // not match the C++ symbol's own scope: the text conversions keep their zovra::sys name, while
  // ::CheckMemory is listed as "zovra::com::CheckMemory".
  const char * name;
  // Declaration text, passed through as written. Record pointers lose one star in it:
  // eClass_FindDataMember takes DataMember ** subMemberStack in C++, and its text reads
  // "zovra::com::DataMember * subMemberStack". Const-qualified character pointers are written as
  // plain "char *".
  const char * prototype;
  // The function's address as an untyped pointer, filled in by Address. Whoever looks the function
  // up must cast it back to the type its prototype text describes.
  void * address;
  // baseSystemAccess for PUBLISHED rows and privateAccess for PRIVATE rows. It reaches
  // PublishFunction unchanged as the published function's access.
  AccessMode declMode;
};

// Lets one macro take functions of any signature. F is deduced from each argument, so a table row
// needs no hand-written cast and no knowledge of the function's type.
template <typename F>
void * Address(F * function) {
  // A function pointer does not convert implicitly to void *, so the conversion has to be a
  // reinterpret_cast. It keeps the address and drops the type; the type survives only as the
  // prototype text next to it.
  return reinterpret_cast<void *>(function);
}

// Row for a function open to other modules: the access is baseSystemAccess. Every row in the four
// tables uses this macro except DefaultFunction's.
#define PUBLISHED(name, prototype, function) \
  FunctionEntry { name, prototype, Address(function), baseSystemAccess }
// Row published with privateAccess. In these tables only DefaultFunction uses it, so it is still
// listed and registered like the rest, but under the narrower access.
#define PRIVATE(name, prototype, function) \
  FunctionEntry { name, prototype, Address(function), privateAccess }

/* ORDER registry interface */
const FunctionEntry registryFunctions[] = {
    PUBLISHED("zovra::com::log2i", "uint zovra::com::log2i(uint number)", log2i),
    PUBLISHED("zovra::com::pow2i", "uint zovra::com::pow2i(uint number)", pow2i),
    PUBLISHED("zovra::com::memswap", "void zovra::com::memswap(byte * a, byte * b, uint size)", memswap),
    PUBLISHED("zovra::com::CheckMemory", "void zovra::com::CheckMemory(void)", ::CheckMemory),
    PUBLISHED("zovra::com::eSystem_RegisterClass",
              "zovra::com::Class zovra::com::eSystem_RegisterClass(zovra::com::ClassType type, char * name, "
              "char * baseName, int size, int sizeClass, bool (* Constructor)(void *), "
              "void (* Destructor)(void *), zovra::com::Module module, zovra::com::AccessMode declMode, "
              "zovra::com::AccessMode inheritanceAccess)",
              eSystem_RegisterClass),
    PUBLISHED("zovra::com::eClass_Unregister", "void zovra::com::eClass_Unregister(zovra::com::Class _class)",
              eClass_Unregister),
    PUBLISHED("zovra::com::_strtoi64", "int64 zovra::com::_strtoi64(char * string, char ** endString, int base)",
              _strtoi64),
    PUBLISHED("zovra::com::_strtoui64", "uint64 zovra::com::_strtoui64(char * string, char ** endString, int base)",
              _strtoui64),
    PUBLISHED("zovra::com::eSystem_FindClass",
              "zovra::com::Class zovra::com::eSystem_FindClass(zovra::com::Module module, char * name)",
              eSystem_FindClass),
    PRIVATE("zovra::com::DefaultFunction", "bool zovra::com::DefaultFunction(void)", DefaultFunction),
    PUBLISHED("zovra::com::eClass_IsDerived",
              "bool zovra::com::eClass_IsDerived(zovra::com::Class _class, zovra::com::Class from)", eClass_IsDerived),
    PUBLISHED("zovra::com::eClass_AddMethod",
              "zovra::com::Method zovra::com::eClass_AddMethod(zovra::com::Class _class, char * name, char * type, "
              "void * function, zovra::com::AccessMode declMode)",
              eClass_AddMethod),
    PUBLISHED("zovra::com::eClass_AddVirtualMethod",
              "zovra::com::Method zovra::com::eClass_AddVirtualMethod(zovra::com::Class _class, char * name, "
              "char * type, void * function, zovra::com::AccessMode declMode)",
              eClass_AddVirtualMethod),
    PUBLISHED("zovra::com::eClass_AddProperty",
              "zovra::com::Property zovra::com::eClass_AddProperty(zovra::com::Class _class, char * name, "
              "char * dataType, void * setStmt, void * getStmt, zovra::com::AccessMode declMode)",
              eClass_AddProperty),
    PUBLISHED("zovra::com::eClass_AddClassProperty",
              "zovra::com::ClassProperty zovra::com::eClass_AddClassProperty(zovra::com::Class _class, char * name, "
              "char * dataType, void * setStmt, void * getStmt)",
              eClass_AddClassProperty),
    PUBLISHED("zovra::com::eClass_FindClassProperty",
              "zovra::com::ClassProperty zovra::com::eClass_FindClassProperty(zovra::com::Class _class, char * name)",
              eClass_FindClassProperty),
    PUBLISHED("zovra::com::eClass_GetProperty",
              "int64 zovra::com::eClass_GetProperty(zovra::com::Class _class, char * name)", eClass_GetProperty),
    PUBLISHED("zovra::com::eClass_SetProperty",
              "void zovra::com::eClass_SetProperty(zovra::com::Class _class, char * name, int64 value)",
              eClass_SetProperty),
    PUBLISHED("zovra::com::eClass_FindMethod",
              "zovra::com::Method zovra::com::eClass_FindMethod(zovra::com::Class _class, char * name, "
              "zovra::com::Module module)",
              eClass_FindMethod),
    PUBLISHED("zovra::com::eInstance_New", "void * zovra::com::eInstance_New(zovra::com::Class _class)", eInstance_New),
    PUBLISHED("zovra::com::eInstance_Evolve",
              "void zovra::com::eInstance_Evolve(zovra::com::Instance * instancePtr, zovra::com::Class _class)",
              eInstance_Evolve),
    PUBLISHED("zovra::com::eInstance_Delete", "void zovra::com::eInstance_Delete(zovra::com::Instance instance)",
              eInstance_Delete),
    PUBLISHED("zovra::com::eClass_FindProperty",
              "zovra::com::Property zovra::com::eClass_FindProperty(zovra::com::Class _class, char * name, "
              "zovra::com::Module module)",
              eClass_FindProperty),
    PUBLISHED("zovra::com::eClass_FindDataMember",
              "zovra::com::DataMember zovra::com::eClass_FindDataMember(zovra::com::Class _class, char * name, "
              "zovra::com::Module module, zovra::com::DataMember * subMemberStack, int * subMemberStackPos)",
              eClass_FindDataMember),
    PUBLISHED("zovra::com::eClass_FindDataMemberAndOffset",
              "zovra::com::DataMember zovra::com::eClass_FindDataMemberAndOffset(zovra::com::Class _class, "
              "char * name, uint * offset, zovra::com::Module module, zovra::com::DataMember * subMemberStack, "
              "int * subMemberStackPos)",
              eClass_FindDataMemberAndOffset),
    PUBLISHED("zovra::com::eClass_FindDataMemberAndId",
              "zovra::com::DataMember zovra::com::eClass_FindDataMemberAndId(zovra::com::Class _class, char * name, "
              "int * id, zovra::com::Module module, zovra::com::DataMember * subMemberStack, "
              "int * subMemberStackPos)",
              eClass_FindDataMemberAndId),
    PUBLISHED("zovra::com::eClass_FindNextMember",
              "void zovra::com::eClass_FindNextMember(zovra::com::Class _class, zovra::com::Class * curClass, "
              "zovra::com::DataMember * curMember, zovra::com::DataMember * subMemberStack, "
              "int * subMemberStackPos)",
              eClass_FindNextMember),
    PUBLISHED("zovra::com::eInstance_SetMethod",
              "void zovra::com::eInstance_SetMethod(zovra::com::Instance instance, char * name, void * function)",
              eInstance_SetMethod),
    PUBLISHED("zovra::com::eInstance_IsDerived",
              "bool zovra::com::eInstance_IsDerived(zovra::com::Instance instance, zovra::com::Class from)",
              eInstance_IsDerived),
    PUBLISHED("zovra::com::eInstance_IncRef", "void zovra::com::eInstance_IncRef(zovra::com::Instance instance)",
              eInstance_IncRef),
    PUBLISHED("zovra::com::eInstance_DecRef", "void zovra::com::eInstance_DecRef(zovra::com::Instance instance)",
              eInstance_DecRef),
    PUBLISHED("zovra::com::eClass_Resize", "void zovra::com::eClass_Resize(zovra::com::Class _class, int newSize)",
              eClass_Resize),
    PUBLISHED("zovra::com::eClass_AddDataMember",
              "zovra::com::DataMember zovra::com::eClass_AddDataMember(zovra::com::Class _class, char * name, "
              "char * type, uint size, uint alignment, zovra::com::AccessMode declMode)",
              eClass_AddDataMember),
    PUBLISHED("zovra::com::eMember_AddDataMember",
              "zovra::com::DataMember zovra::com::eMember_AddDataMember(zovra::com::DataMember member, char * name, "
              "char * type, uint size, uint alignment, zovra::com::AccessMode declMode)",
              eMember_AddDataMember),
    PUBLISHED("zovra::com::eMember_New",
              "zovra::com::DataMember zovra::com::eMember_New(zovra::com::DataMemberType type, "
              "zovra::com::AccessMode declMode)",
              eMember_New),
    PUBLISHED("zovra::com::eMember_AddMember",
              "bool zovra::com::eMember_AddMember(zovra::com::DataMember addTo, zovra::com::DataMember dataMember)",
              eMember_AddMember),
    PUBLISHED("zovra::com::eClass_AddMember",
              "bool zovra::com::eClass_AddMember(zovra::com::Class _class, zovra::com::DataMember dataMember)",
              eClass_AddMember),
    PUBLISHED("zovra::com::eClass_AddBitMember",
              "zovra::com::BitMember zovra::com::eClass_AddBitMember(zovra::com::Class _class, char * name, "
              "char * type, int bitSize, int bitPos, zovra::com::AccessMode declMode)",
              eClass_AddBitMember),
    PUBLISHED("zovra::com::eModule_Load",
              "zovra::com::Module zovra::com::eModule_Load(zovra::com::Module fromModule, char * name, "
              "zovra::com::AccessMode importAccess)",
              eModule_Load),
    PUBLISHED("zovra::com::eModule_LoadStrict",
              "zovra::com::Module zovra::com::eModule_LoadStrict(zovra::com::Module fromModule, char * name, "
              "zovra::com::AccessMode importAccess)",
              eModule_LoadStrict),
    PUBLISHED("zovra::com::eModule_LoadStatic",
              "zovra::com::Module zovra::com::eModule_LoadStatic(zovra::com::Module fromModule, char * name, "
              "zovra::com::AccessMode importAccess, bool (* Load)(zovra::com::Module module), "
              "bool (* Unload)(zovra::com::Module module))",
              eModule_LoadStatic),
    PUBLISHED("zovra::com::eModule_Unload",
              "void zovra::com::eModule_Unload(zovra::com::Module fromModule, zovra::com::Module module)",
              eModule_Unload),
    PUBLISHED("zovra::com::eEnum_AddFixedValue",
              "void zovra::com::eEnum_AddFixedValue(zovra::com::Class _class, char * string, int value)",
              eEnum_AddFixedValue),
    PUBLISHED("zovra::com::eEnum_AddValue", "int zovra::com::eEnum_AddValue(zovra::com::Class _class, char * string)",
              eEnum_AddValue),
    PUBLISHED("zovra::com::eSystem_RegisterDefine",
              "zovra::com::DefinedExpression zovra::com::eSystem_RegisterDefine(char * name, char * value, "
              "zovra::com::Module module, zovra::com::AccessMode declMode)",
              eSystem_RegisterDefine),
    PUBLISHED("zovra::com::eSystem_RegisterFunction",
              "zovra::com::GlobalFunction zovra::com::eSystem_RegisterFunction(char * name, char * type, "
              "void * func, zovra::com::Module module, zovra::com::AccessMode declMode)",
              eSystem_RegisterFunction),
    PUBLISHED("zovra::com::eSystem_FindDefine",
              "zovra::com::DefinedExpression zovra::com::eSystem_FindDefine(zovra::com::Module module, char * name)",
              eSystem_FindDefine),
    PUBLISHED("zovra::com::eSystem_FindFunction",
              "zovra::com::GlobalFunction zovra::com::eSystem_FindFunction(zovra::com::Module module, char * name)",
              eSystem_FindFunction),
    PUBLISHED("zovra::com::eSystem_Renew", "void * zovra::com::eSystem_Renew(void * memory, uint size)",
              ::eSystem_Renew),
    PUBLISHED("zovra::com::eSystem_Renew0", "void * zovra::com::eSystem_Renew0(void * memory, uint size)",
              ::eSystem_Renew0),
    PUBLISHED("zovra::com::eSystem_New", "void * zovra::com::eSystem_New(uint size)", ::eSystem_New),
    PUBLISHED("zovra::com::eSystem_New0", "void * zovra::com::eSystem_New0(uint size)", ::eSystem_New0),
    PUBLISHED("zovra::com::eSystem_Delete", "void zovra::com::eSystem_Delete(void * memory)", ::eSystem_Delete),
    PUBLISHED("zovra::com::eInstance_FireSelfWatchers",
              "void zovra::com::eInstance_FireSelfWatchers(zovra::com::Instance instance, "
              "zovra::com::Property _property)",
              eInstance_FireSelfWatchers),
    PUBLISHED("zovra::com::eInstance_FireWatchers",
              "void zovra::com::eInstance_FireWatchers(zovra::com::Instance instance, zovra::com::Property _property)",
              eInstance_FireWatchers),
    PUBLISHED("zovra::com::eProperty_Watchable", "void zovra::com::eProperty_Watchable(zovra::com::Property _property)",
              eProperty_Watchable),
    PUBLISHED("zovra::com::eClass_DestructionWatchable",
              "void zovra::com::eClass_DestructionWatchable(zovra::com::Class _class)", eClass_DestructionWatchable),
    PUBLISHED("zovra::com::eProperty_SelfWatch",
              "void zovra::com::eProperty_SelfWatch(zovra::com::Class _class, char * name, "
              "void (* callback)(void *))",
              eProperty_SelfWatch),
    PUBLISHED("zovra::com::eInstance_Watch",
              "void zovra::com::eInstance_Watch(void * instance, zovra::com::Property _property, void * object, "
              "void (* callback)(void *, void *))",
              eInstance_Watch),
    PUBLISHED("zovra::com::eInstance_WatchDestruction",
              "void zovra::com::eInstance_WatchDestruction(zovra::com::Instance instance, "
              "zovra::com::Instance object, void (* callback)(void *, void *))",
              eInstance_WatchDestruction),
    PUBLISHED("zovra::com::eInstance_StopWatching",
              "void zovra::com::eInstance_StopWatching(zovra::com::Instance instance, zovra::com::Property _property, "
              "zovra::com::Instance object)",
              eInstance_StopWatching),
    PUBLISHED("zovra::com::eClass_GetDesigner",
              "zovra::com::Class zovra::com::eClass_GetDesigner(zovra::com::Class _class)", eClass_GetDesigner),
    PUBLISHED("zovra::com::eInstance_GetDesigner",
              "zovra::com::Class zovra::com::eInstance_GetDesigner(zovra::com::Instance instance)",
              eInstance_GetDesigner),
    PUBLISHED("zovra::com::LocateModule", "bool zovra::com::LocateModule(char * name, char * fileName)", LocateModule),
    PUBLISHED("zovra::com::__zovra_COM_Initialize",
              "zovra::com::Application zovra::com::__zovra_COM_Initialize(bool guiApp, int argc, char * argv[])",
              __zovra_COM_Initialize),
    PUBLISHED("zovra::com::eClass_AddTemplateParameter",
              "zovra::com::ClassTemplateParameter zovra::com::eClass_AddTemplateParameter(zovra::com::Class _class, "
              "char * name, zovra::com::TemplateParameterType type, void * info, "
              "zovra::com::ClassTemplateArgument * defaultArg)",
              eClass_AddTemplateParameter),
    PUBLISHED("zovra::com::eClass_DoneAddingTemplateParameters",
              "void zovra::com::eClass_DoneAddingTemplateParameters(zovra::com::Class base)",
              eClass_DoneAddingTemplateParameters),
};

// Pins the length of the registry table, so adding or dropping a row without also changing this
// number stops the build. Together with the ORDER mark it keeps the list and its expected size
// changed in the same edit.
static_assert(sizeof(registryFunctions) / sizeof(registryFunctions[0]) == 67, "the registry interface");

/* ORDER memory guard: kept for the interface, they do nothing. */
const FunctionEntry memoryGuardFunctions[] = {
    PUBLISHED("zovra::com::MemoryGuard_PushLoc", "void zovra::com::MemoryGuard_PushLoc(char * loc)",
              ::MemoryGuard_PushLoc),
    PUBLISHED("zovra::com::MemoryGuard_PopLoc", "void zovra::com::MemoryGuard_PopLoc(void)", ::MemoryGuard_PopLoc),
};

/* ORDER designer hooks and pooling */
const FunctionEntry designerFunctions[] = {
    PUBLISHED("zovra::com::SetActiveDesigner", "void zovra::com::SetActiveDesigner(zovra::com::DesignerBase designer)",
              SetActiveDesigner),
    PUBLISHED("zovra::com::GetActiveDesigner", "zovra::com::DesignerBase zovra::com::GetActiveDesigner(void)",
              GetActiveDesigner),
    PUBLISHED("zovra::com::eSystem_SetPoolingDisabled", "void zovra::com::eSystem_SetPoolingDisabled(bool disabled)",
              ::eSystem_SetPoolingDisabled),
};

/* ORDER text conversions */
const FunctionEntry textConversionFunctions[] = {
    PUBLISHED("zovra::sys::UTF8Validate", "bool zovra::sys::UTF8Validate(char * source)", zovra::sys::UTF8Validate),
    PUBLISHED("zovra::sys::ISO8859_1toUTF8", "int zovra::sys::ISO8859_1toUTF8(char * source, char * dest, int max)",
              zovra::sys::ISO8859_1toUTF8),
    PUBLISHED("zovra::sys::UTF16toUTF8", "char * zovra::sys::UTF16toUTF8(uint16 * source)", zovra::sys::UTF16toUTF8),
    PUBLISHED("zovra::sys::UTF16toUTF8Buffer",
              "int zovra::sys::UTF16toUTF8Buffer(uint16 * source, byte * dest, int max)",
              zovra::sys::UTF16toUTF8Buffer),
    PUBLISHED("zovra::sys::UTF8GetChar", "zovra::com::unichar zovra::sys::UTF8GetChar(char * string, int * numBytes)",
              zovra::sys::UTF8GetChar),
    PUBLISHED("zovra::sys::UTF8toUTF16Buffer",
              "int zovra::sys::UTF8toUTF16Buffer(char * source, uint16 * dest, int max)",
              zovra::sys::UTF8toUTF16Buffer),
    PUBLISHED("zovra::sys::UTF32toUTF8Len",
              "int zovra::sys::UTF32toUTF8Len(zovra::com::unichar * source, int count, byte * dest, int max)",
              zovra::sys::UTF32toUTF8Len),
    PUBLISHED("zovra::sys::UTF8toUTF16", "uint16 * zovra::sys::UTF8toUTF16(char * source, int * wordCount)",
              zovra::sys::UTF8toUTF16),
};

#undef PUBLISHED
#undef PRIVATE

// Shared walk over one table. N is taken from the array's own type, so each table's length is
// known at compile time and needs no separate count. Rows are published one by one in table order,
// which is the registration order the tables promise.
template <size_t N>
bool RegisterFunctions(Module * module, const FunctionEntry (&entries)[N]) {
  // Starts true and can only be lowered. A table whose every PublishFunction call succeeds returns
  // true.
  bool ok = true;
  for (const FunctionEntry & entry : entries)
    ok &= PublishFunction(entry.name, entry.prototype, entry.address, module, entry.declMode);
  // The &= is a bitwise and, so it does not short-circuit: a failed row does not stop the later
  // rows from being published. For example, if the calls return true, false, true, then ok becomes
  // false at the second row, the third is still published, and the result is false.
  return ok;
}

}  // namespace

// Publishes the two memory-guard entry points into module. It returns false if either call to
// PublishFunction failed, but the other is still attempted.
bool RegisterMemoryGuardFunctions(Module * module) { return RegisterFunctions(module, memoryGuardFunctions); }
// Publishes all 67 rows of the registry table into module, in table order. The result is false if
// any single row failed, and the rows after a failure are published anyway, so a false result does
// not mean nothing was registered.
bool RegisterRegistryFunctions(Module * module) { return RegisterFunctions(module, registryFunctions); }
// Publishes the designer get/set pair and the pooling switch into module. It follows the same rule
// as the others: true only if all three rows were published.
bool RegisterDesignerFunctions(Module * module) { return RegisterFunctions(module, designerFunctions); }
// Publishes the eight text conversions under their zovra::sys names into module. Their declaration
// texts name zovra::com types such as unichar where those appear. The result is false if any of
// the eight failed.
bool RegisterTextConversionFunctions(Module * module) { return RegisterFunctions(module, textConversionFunctions); }

}  // namespace zovra::com
