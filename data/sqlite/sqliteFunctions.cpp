/* Program methods as SQL functions (called through libffi) and the collations that let SQLite
 * order values of program classes stored in serialized form.
 *
 * A custom function object's class declares a method `function`; its prototype gives the SQL
 * function's result and argument classes. Every class must have a way through libffi: a function
 * with a structure result, an argument class the call cannot pass, or a variable argument list is
 * refused when it is registered, never met in the middle of a statement.
 */
#include <ffi.h>
#include <sqlite3.h>

#include <cctype>
#include <cstring>
#include <vector>

#include "data/dataAccessInternal.h"
#include "data/sqlite/sqliteDriver.h"
#include "object/containers/array.h"
#include "object/registry/registryInternal.h"
#include "object/types/dataTypes.h"
#include "object/serialization/serialization.h"

namespace zda {

// Registering a custom function parses the prototype text of its `function` method into classes
// and ffi_types and stores them, with a prepared ffi_cif, in the function object's data. Each SQL
// call then reaches SQLiteFunctionProcessor, which reads that data back, fills one argument slot
// per SQL value, calls the method through ffi_call and hands the result to SQLite.
// CollationCompare rebuilds two stored values of one class from their bytes and returns that
// class's comparison. Structure descriptors are made on demand and cached in structTypes until
// DestroySQLiteInstances deletes them. The assertion checks that the data's raw `cif` bytes can
// hold an ffi_cif.
static_assert(sizeof(ffi_cif) <= sizeof(SQLCustomFunction::Data::cif), "room for the call interface");

/* Struct descriptors made for classes, kept for the module's life. */
struct StructType {
  Class * cls;
  ffi_type * type;
};
// Null until CreateSQLiteInstances runs; FFIGetType calls it before using the cache. Lookups are
// linear, with one entry per structure class.
static std::vector<StructType> * structTypes;

void CreateSQLiteInstances() {
  if (!structTypes) structTypes = new std::vector<StructType>;
}

void DestroySQLiteInstances() {
  if (!structTypes) return;
  for (StructType & s : *structTypes) delete s.type;
  delete structTypes;
  structTypes = nullptr;
}

static bool IsObjectCategory(Class * cls) {
  return cls->type == normalClass || cls->type == structClass || cls->type == noHeadClass ||
         cls->type == zovra::com::unionClass;
}

static bool IsValueCategory(Class * cls) {
  return cls->type == bitClass || cls->type == unitClass || cls->type == enumClass || cls->type == systemClass;
}

// Maps a class to the libffi type used for an argument or result. A null class means no result and
// gives ffi_type_void. A null return means the class cannot be passed, and every caller treats it
// as a refusal. A structure asked for by value gets one descriptor per class, reused on later
// calls.
ffi_type * FFIGetType(Class * cls, bool structByValue) {
  if (!cls) return &ffi_type_void;
  if (cls->type == structClass && structByValue) {
    CreateSQLiteInstances();
    for (StructType & s : *structTypes)
      if (s.cls == cls) return s.type;
    ffi_type * type = new ffi_type{};
    type->size = (size_t)cls->structSize;
    type->type = FFI_TYPE_STRUCT;
    structTypes->push_back({cls, type});
    return type;
  }
  if (IsObjectCategory(cls)) return &ffi_type_pointer;
  if (IsValueCategory(cls)) {
    // The names are checked before typeSize because a float has the size of a 32-bit integer and a
    // double that of a 64-bit one; by size alone both would be passed as integers.
    if (cls->dataTypeString && !strcmp(cls->dataTypeString, "float")) return &ffi_type_float;
    if (cls->dataTypeString && !strcmp(cls->dataTypeString, "double")) return &ffi_type_double;
    // Integers of either sign use the unsigned type of their width, and the processor restores the
    // sign when it reads a result. Any other size, such as 3, gives null and refuses the class.
    switch (cls->typeSize) {
    case 1: return &ffi_type_uint8;
    case 2: return &ffi_type_uint16;
    case 4: return &ffi_type_uint32;
    case 8: return &ffi_type_uint64;
    default: return nullptr;
    }
  }
  return nullptr;
}

static Class * StringClass() { return eSystem_FindClass(LibraryModule(), "String"); }

/* The class a prototype token names: '*' stands for String, "void" for none, a template parameter
   for the function class's argument. */
static bool TokenClass(Class * owner, std::string token, Class ** cls) {
  // Leading spaces are dropped and, unless the token has a '*', only its first word is kept, so "
  // double value" names double. Void gives true with a null class; an empty token, "..." or a name
  // the owner cannot resolve gives false.
  size_t start = token.find_first_not_of(' ');
  token = start == std::string::npos ? "" : token.substr(start);
  *cls = nullptr;
  if (token.find('*') != std::string::npos) {
    *cls = StringClass();
    return true;
  }
  token = token.substr(0, token.find(' '));
  if (token == "void") return true;
  if (token.empty() || token == "...") return false;
  *cls = zovra::com::Class_FindPrototypeType(owner, token.c_str());
  return *cls != nullptr;
}

// Every check comes before the function object changes: the prototype must split into at most 256
// pieces, each argument must name a passable class, and the result must not be a structure. The
// classes, their ffi_types and a prepared call interface are then stored in the object's data, and
// SQLiteFunctionProcessor is registered with the object as user data.
bool SQLiteDatabase_CreateCustomFunction(Instance * self, const char * name, Instance * customFunction) {
  if (!name || !customFunction || !eInstance_IsDerived(customFunction, SQLCustomFunction::_class)) return false;
  SQLCustomFunction::Data * d = SQLCustomFunction::Of(customFunction);
  Class * owner = customFunction->_class;
  zovra::com::Method * method = eClass_FindMethod(owner, "function", owner->module);
  if (!method || !method->dataTypeString) return false;

  /* Split the prototype at '(', ',' and ')': the result, then each argument. */
  std::vector<std::string> tokens;
  // Each '(' ',' or ')' ends a piece and pieces of only spaces are dropped: "int(int a, double b)"
  // gives "int", "int a" and " double b", and "void()" gives only "void".
  std::string token;
  for (const char * c = method->dataTypeString; *c; c++) {
    if (*c == '(' || *c == ',' || *c == ')') {
      if (token.find_first_not_of(' ') != std::string::npos) tokens.push_back(token);
      token.clear();
    } else
      token += *c;
  }
  if (token.find_first_not_of(' ') != std::string::npos) tokens.push_back(token);
  if (tokens.empty() || tokens.size() > 256) return false;

  Class * result = nullptr;
  if (!TokenClass(owner, tokens[0], &result)) return false;
  std::vector<Class *> args;
  for (size_t i = 1; i < tokens.size(); i++) {
    Class * arg = nullptr;
    /* An argument must be passed somehow: no "...", no unknown class, no void. */
    if (!TokenClass(owner, tokens[i], &arg) || !arg) return false;
    args.push_back(arg);
  }
  // Structure results are refused here, so the by-value flag passed below never reaches a
  // structure.
  if (result && result->type == structClass) return false;
  ffi_type * rType = FFIGetType(result, true);
  if (!rType) return false;

  // The first argument is always the function object itself, passed as a pointer.
  std::vector<ffi_type *> argTypes{&ffi_type_pointer};
  for (Class * arg : args) {
    ffi_type * type = FFIGetType(arg, false);
    if (!type || !(IsObjectCategory(arg) || IsValueCategory(arg))) return false;
    argTypes.push_back(type);
  }

  // Nothing in the function object's data changes before this point, so a prototype refused above
  // leaves any earlier registration's data as it was.
  d->method = method;
  d->returnType = result;
  d->rType = rType;
  zovra::com::Container::RemoveAll(d->args);
  zovra::com::Container::RemoveAll(d->argTypes);
  for (Class * arg : args) zovra::com::Container::Add(d->args, (zovra::com::ElementSlot)(uintptr)arg);
  for (ffi_type * type : argTypes) zovra::com::Container::Add(d->argTypes, (zovra::com::ElementSlot)(uintptr)type);
  ffi_cif * cif = reinterpret_cast<ffi_cif *>(d->cif);
  // libffi keeps this pointer to the types array inside the cif, so d->argTypes must not change or
  // regrow while the function stays registered.
  ffi_type ** types = reinterpret_cast<ffi_type **>(zovra::com::Array::Of(d->argTypes)->array);
  if (ffi_prep_cif(cif, FFI_DEFAULT_ABI, (unsigned)argTypes.size(), rType, types) != FFI_OK) return false;

  void SQLiteFunctionProcessor(sqlite3_context * context, int n, sqlite3_value ** values);
  // SQLite is given the exact argument count, and the function object comes back to the processor
  // through sqlite3_user_data.
  return sqlite3_create_function(ConnectionOf(self), name, (int)args.size(), SQLITE_UTF8, customFunction,
                                 SQLiteFunctionProcessor, nullptr, nullptr) == SQLITE_OK;
}

/* A serial buffer viewing `count` bytes at `bytes` without copying them. */
static Instance * ViewOf(const void * bytes, int count) {
  // Takes its own reference, dropped by ReleaseView. The bytes are borrowed, so the view must be
  // released before they go away; a null pointer or a count of zero or less gives an empty view.
  Instance * buffer = zovra::com::SerialBuffer::New();
  if (!buffer) return nullptr;
  eInstance_IncRef(buffer);
  zovra::com::SerialBuffer::buffer.Set(buffer, (byte *)bytes);
  zovra::com::SerialBuffer::size.Set(buffer, bytes && count > 0 ? (uint)count : 0);
  return buffer;
}

static void ReleaseView(Instance * buffer) {
  if (!buffer) return;
  zovra::com::SerialBuffer::buffer.Set(buffer, nullptr);
  eInstance_DecRef(buffer);
}

/* Puts `value` in the first bytes of an argument slot, where the call reads an argument of its
   type (the targets are little-endian). */
template <typename T>
static void StoreInSlot(uint64 & slot, T value) {
  // Only the low bytes are written and the slot starts at zero: a float 1.5 fills four bytes and
  // leaves the other four zero.
  static_assert(sizeof(T) <= sizeof slot);
  memcpy(&slot, &value, sizeof value);
}

/* One argument of a call: its storage and, for a structure, the block it points to. */
struct ArgumentSlot {
  alignas(8) uint64 value = 0;
  void * block = nullptr;
};

// Runs for each SQL call. Each slot is filled from the matching sqlite3_value by its class, the
// method is called with the function object first, the result becomes an SQL value, and every
// object or structure built for the arguments is then freed through its class.
void SQLiteFunctionProcessor(sqlite3_context * context, int n, sqlite3_value ** values) {
  Instance * function = static_cast<Instance *>(sqlite3_user_data(context));
  SQLCustomFunction::Data * d = SQLCustomFunction::Of(function);
  const int count = zovra::com::Container::GetCount(d->args);
  Class ** args = reinterpret_cast<Class **>(zovra::com::Array::Of(d->args)->array);
  ffi_type ** argTypes = reinterpret_cast<ffi_type **>(zovra::com::Array::Of(d->argTypes)->array);
  Class * string = StringClass();

  std::vector<ArgumentSlot> slots((size_t)count);
  std::vector<void *> pointers((size_t)count + 1);
  // The address of the local `function` is passed, so the method receives the function object
  // pointer.
  pointers[0] = &function;
  for (int i = 0; i < count; i++) {
    Class * cls = args[i];
    ArgumentSlot & slot = slots[(size_t)i];
    pointers[(size_t)i + 1] = &slot.value;
    if (i >= n) continue;
    if (IsObjectCategory(cls)) {
      // Object values arrive as text holding their serialized bytes; sqlite3_value_bytes is read
      // after sqlite3_value_text so it counts those same bytes.
      const unsigned char * text = sqlite3_value_text(values[i]);
      int bytes = sqlite3_value_bytes(values[i]);
      if (cls == string) {
        char * copy = nullptr;
        if (text) {
          // String arguments get their own zero-terminated copy; SQL NULL gives a null pointer.
          copy = static_cast<char *>(eSystem_New((uint)bytes + 1));
          if (copy) memcpy(copy, text, (size_t)bytes + 1);
        }
        slot.value = (uint64)(uintptr)copy;
        continue;
      }
      // Structures are unserialized into a zeroed block passed by its address; other object
      // classes unserialize into the slot itself, which then holds the object pointer.
      Instance * view = ViewOf(text, bytes);
      if (cls->type == structClass) {
        slot.block = eSystem_New0((uint)cls->structSize);
        if (slot.block) zovra::com::CallOnUnserialize(cls, slot.block, view);
        slot.value = (uint64)(uintptr)slot.block;
      } else
        zovra::com::CallOnUnserialize(cls, &slot.value, view);
      ReleaseView(view);
    } else if (argTypes[i + 1] == &ffi_type_double)
      StoreInSlot(slot.value, sqlite3_value_double(values[i]));
    else if (argTypes[i + 1] == &ffi_type_float)
      StoreInSlot(slot.value, (float)sqlite3_value_double(values[i]));
    else
      switch (cls->typeSize) {
      // Integers are cut to the class's width: 300 in a 1-byte slot stores 44; 8-byte values are
      // read whole. Float and double were chosen above by the ffi_type stored at registration, one
      // place after the object pointer.
      case 1: StoreInSlot(slot.value, (uint8_t)sqlite3_value_int(values[i])); break;
      case 2: StoreInSlot(slot.value, (uint16)sqlite3_value_int(values[i])); break;
      case 4: StoreInSlot(slot.value, (uint32)sqlite3_value_int(values[i])); break;
      case 8: slot.value = (uint64)sqlite3_value_int64(values[i]); break;
      default: break;
      }
  }

  // Sixteen aligned bytes hold any result a registered function can have: a widened integer, a
  // float, a double or a pointer.
  alignas(16) unsigned char result[16] = {};
  ffi_call(reinterpret_cast<ffi_cif *>(d->cif), FFI_FN(d->method->function), result, pointers.data());

  Class * type = d->returnType;
  if (!type)
    sqlite3_result_null(context);
  else if (IsValueCategory(type)) {
    ffi_type * rType = static_cast<ffi_type *>(d->rType);
    if (rType == &ffi_type_double)
      sqlite3_result_double(context, *(double *)result);
    else if (rType == &ffi_type_float)
      sqlite3_result_double(context, *(float *)result);
    else
      switch (type->typeSize) {
      /* libffi widens small results to a whole register: the low bytes hold the value. */
      case 1: sqlite3_result_int(context, (int8_t)(*(ffi_arg *)result)); break;
      // Each width is sign-extended from its low bytes: 0xFFFF in a 2-byte result gives -1, 0x7FFF
      // gives 32767.
      case 2: sqlite3_result_int(context, (int16_t)(*(ffi_arg *)result)); break;
      case 4: sqlite3_result_int(context, (int32_t)(*(ffi_arg *)result)); break;
      case 8: sqlite3_result_int64(context, *(int64 *)result); break;
      default: sqlite3_result_null(context); break;
      }
  } else {
    void * object = *(void **)result;
    if (type == string) {
      if (object)
        sqlite3_result_text(context, (const char *)object, (int)strlen((const char *)object), SQLITE_TRANSIENT);
      else
        sqlite3_result_null(context);
    } else {
      // Other objects are stored as their serialized bytes, which SQLite copies, and the returned
      // object is then freed through its class.
      std::string bytes = SerializedBytes(type, object);
      sqlite3_result_text(context, bytes.data(), (int)bytes.size(), SQLITE_TRANSIENT);
      if (object) zovra::com::CallOnFree(type, object);
    }
  }

  // Value arguments hold nothing to free. A structure block is emptied through its class before it
  // is deleted; any other non-null pointer in a slot is freed through its class.
  for (int i = 0; i < count; i++) {
    Class * cls = args[i];
    ArgumentSlot & slot = slots[(size_t)i];
    if (!IsObjectCategory(cls)) continue;
    if (slot.block) {
      zovra::com::CallOnFree(cls, slot.block);
      eSystem_Delete(slot.block);
    } else if (slot.value)
      zovra::com::CallOnFree(cls, (void *)(uintptr)slot.value);
  }
}

// typeData is the Class whose values the collation orders. Both byte runs are unserialized by that
// class and compared by its compare method; the branches differ only in where the values are
// rebuilt. If a structure block cannot be allocated the result stays 0, so the two values sort as
// equal.
int CollationCompare(void * typeData, int count1, const void * data1, int count2, const void * data2) {
  Class * type = static_cast<Class *>(typeData);
  Instance * first = ViewOf(data1, count1);
  Instance * second = ViewOf(data2, count2);
  int result = 0;
  if (type->type == structClass) {
    void * a = eSystem_New0((uint)type->structSize);
    void * b = eSystem_New0((uint)type->structSize);
    if (a && b) {
      zovra::com::CallOnUnserialize(type, a, first);
      zovra::com::CallOnUnserialize(type, b, second);
      result = zovra::com::CallOnCompare(type, a, b);
      /* What the structures hold (their texts) goes with them. */
      zovra::com::CallOnFree(type, a);
      zovra::com::CallOnFree(type, b);
    }
    eSystem_Delete(a);
    eSystem_Delete(b);
  } else if (type->type == normalClass || type->type == noHeadClass) {
    void * a = nullptr;
    void * b = nullptr;
    zovra::com::CallOnUnserialize(type, &a, first);
    zovra::com::CallOnUnserialize(type, &b, second);
    result = zovra::com::CallOnCompare(type, a, b);
    if (a) zovra::com::CallOnFree(type, a);
    if (b) zovra::com::CallOnFree(type, b);
  } else {
    /* Values kept by value are compared as values, not as their big-endian bytes. */
    alignas(8) uint64 a = 0, b = 0;
    // Value classes are decoded into zeroed 8-byte holders. By-value system classes get the
    // holder's contents as the pointer argument; the rest get the holder's address.
    zovra::com::CallOnUnserialize(type, &a, first);
    zovra::com::CallOnUnserialize(type, &b, second);
    if (type->byValueSystemClass)
      result = zovra::com::CallOnCompare(type, (void *)(uintptr)a, (void *)(uintptr)b);
    else
      result = zovra::com::CallOnCompare(type, &a, &b);
  }
  ReleaseView(first);
  ReleaseView(second);
  return result;
}

}  // namespace zda
