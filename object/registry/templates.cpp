/* Template classes: their parameters, instantiations made by name, argument arrays and their release.
 *
 * A class may declare template parameters: types (a container's T), identifiers naming a data
 * member, method or property of some class, and constant expressions. A name such as
 * "Array<String>" that is not registered is made on first lookup (eSystem_FindClass): an
 * instantiation, a copy of its template's record that shares everything (table, methods, members,
 * properties, sizes) except its names and its argument array. Code that works on values of any type
 * reads the arguments from an object's class (a container's argument 0 is its T). A name whose
 * argument list does not end it, or nests deeper than MAX_TEMPLATE_NESTING, makes nothing.
 *
 * An argument array holds one argument per parameter of the whole chain: the root-most class's
 * parameters first, the class's own last. Arrays are computed, never patched: the layout fix-up
 * (fixup.cpp) computes a class's array again, and those of its derivatives and instantiations,
 * whenever a base changes. Each array is one block: the arguments, then one state byte per
 * argument saying whether the position is set and whether it owns its text. The state, not the
 * current parameter lists, decides what a drop frees, so an array made before its chain changed (a
 * base completed, parameters added) is still released exactly.
 */
#include <cstdlib>
#include <cstring>
#include <string>

#include "object/text/cUtilities.h"
#include "object/memory/memory.h"
#include "object/registry/nameSpace.h"
#include "object/registry/registry.h"
#include "object/registry/registryInternal.h"
#include "object/text/stringUtilities.h"
#include "object/text/textConversion.h"

namespace zovra::com {

using zovra::sys::CopyString;
using zovra::sys::OldLink;

/* The state byte of an argument. */
enum : byte {
  argumentSet = 1,      /* the position has an argument */
  argumentOwnsText = 2, /* its text (type, identifier, or text expression) is the array's own copy */
};

/* The standard method that reads a value from text (ORDER standard slots), called as
   (class, address of the value, text). */
constexpr int ON_GET_DATA_FROM_STRING_SLOT = 5;
typedef bool (*GetDataFromString)(Class *, void *, const char *);

/* Whatever text an argument holds sits in its first field: the type text, the identifier text, or
   the pointer of a text expression. */
static_assert(offsetof(ClassTemplateArgument, dataTypeString) == 0 &&
                  offsetof(ClassTemplateArgument, memberString) == 0 &&
                  offsetof(ClassTemplateArgument, expression) == 0,
              "an argument's text comes first");
static char *& TextOf(ClassTemplateArgument & argument) { return argument.dataTypeString; }

/* Expression parameters whose values are texts: their values are owned copies, like type texts. */
static bool IsTextType(const char * type) { return type && (!strcmp(type, "char *") || !strcmp(type, "String")); }

/* Whether the default argument of a parameter holds a text the parameter owns. */
static bool DefaultHoldsText(const ClassTemplateParameter * param) {
  return param->type != TemplateParameterType::expression || IsTextType(param->dataTypeString);
}

/* A new allocator copy of [begin, end); null when memory runs out. */
static char * CopyRange(const char * begin, const char * end) {
  const size_t length = (size_t)(end - begin);
  char * copy = static_cast<char *>(eSystem_New((unsigned)length + 1));
  if (!copy) return nullptr;
  memcpy(copy, begin, length);
  copy[length] = '\0';
  return copy;
}

static char * Concatenate(const char * first, const char * second) {
  std::string text = std::string(first ? first : "") + second;
  return CopyString(text.c_str());
}

/* The last top-level "::" of a text Class::member, or null. */
static const char * MemberSeparator(const char * text) {
  const char * found = nullptr;
  for (const char * p = strstr(text, "::"); p; p = strstr(p + 2, "::")) found = p;
  return found;
}

static Class * FindIn(Module * module, const char * name) { return module ? eSystem_FindClass(module, name) : nullptr; }
static Module * ApplicationOf(Class * c) { return c->module ? c->module->module.application : nullptr; }

/* A class named in an argument of `owner`'s chain: in the owner's module, then its application,
   then in `lookup` (the module that asked for an instantiation). */
static Class * FindType(Class * owner, Module * lookup, const char * name) {
  Class * found = FindIn(owner->module, name);
  if (!found) found = FindIn(ApplicationOf(owner), name);
  if (!found) found = FindIn(lookup, name);
  return found;
}

/* ---- Parameters of a chain ---- */

static ClassTemplateParameter * OwnParameters(Class * c) {
  return static_cast<ClassTemplateParameter *>(c->templateParams.first);
}

/* A parameter of a chain and its position in the chain's argument array. */
struct ParamRef {
  Class * owner;                  /* the class declaring it (a template class, never an instantiation) */
  ClassTemplateParameter * param; /* null past the last parameter */
  int position;
};

/* Parameters declared by the bases of `c`, each base counted on its template class. */
static int ParamsOfBases(Class * c) {
  int count = 0;
  for (Class * k = c->base; k; k = k->base) count += Class_LookupClass(k)->templateParams.count;
  return count;
}

/* The first parameter in argument order from `c`: its own first, then its base's, up the chain. */
static ParamRef FirstParam(Class * c) {
  for (; c; c = c->base) {
    Class * owner = Class_LookupClass(c);
    if (owner->templateParams.first) return {owner, OwnParameters(owner), ParamsOfBases(owner)};
  }
  return {nullptr, nullptr, 0};
}

static ParamRef NextParam(ParamRef ref) {
  if (ref.param->next) return {ref.owner, ref.param->next, ref.position + 1};
  return FirstParam(ref.owner->base);
}

static ClassTemplateParameter * ParamAt(Class * c, int position) {
  for (ParamRef ref = FirstParam(c); ref.param; ref = NextParam(ref))
    if (ref.position == position) return ref.param;
  return nullptr;
}

/* The parameter named [name, end) in argument order from `c`; param null when none. */
static ParamRef ParamNamed(Class * c, const char * name, size_t length) {
  for (ParamRef ref = FirstParam(c); ref.param; ref = NextParam(ref))
    if (ref.param->name && strlen(ref.param->name) == length && !strncmp(ref.param->name, name, length)) return ref;
  return {nullptr, nullptr, 0};
}

/* ---- Argument arrays ---- */

/* One position of an argument array. */
struct ArgumentSlot {
  ClassTemplateArgument & value;
  byte & state;
};

static byte * StatesOf(const Class * c) { return reinterpret_cast<byte *>(c->templateArgs + c->numParams); }
static ArgumentSlot SlotAt(Class * c, int position) { return {c->templateArgs[position], StatesOf(c)[position]}; }
static bool IsSet(Class * c, int position) { return position < c->numParams && (StatesOf(c)[position] & argumentSet); }

static void ClearSlot(ArgumentSlot slot) {
  if (slot.state & argumentOwnsText) eSystem_Delete(TextOf(slot.value));
  slot.value = ClassTemplateArgument{};
  slot.state = 0;
}

/* The slot takes a copy of `value`, its text duplicated when owned. */
static void CopyIntoSlot(ArgumentSlot slot, const ClassTemplateArgument & value, byte state) {
  if (&slot.value == &value) return;
  ClassTemplateArgument copy = value;
  if (state & argumentOwnsText) {
    TextOf(copy) = CopyString(TextOf(copy));
    if (!TextOf(copy)) return;
  }
  ClearSlot(slot);
  slot.value = copy;
  slot.state = state;
}

/* A fresh zeroed array of `count` arguments and their states; false when memory runs out. */
static bool NewArguments(Class * c, int count) {
  const unsigned bytes = (unsigned)count * (unsigned)(sizeof(ClassTemplateArgument) + 1);
  c->templateArgs = static_cast<ClassTemplateArgument *>(eSystem_New0(bytes));
  c->numParams = c->templateArgs ? count : 0;
  return c->templateArgs != nullptr;
}

void Class_DropTemplateArguments(Class * _class) {
  if (!_class) return;
  if (_class->templateArgs)
    for (int i = 0; i < _class->numParams; i++) ClearSlot(SlotAt(_class, i));
  eSystem_Delete(_class->templateArgs);
  _class->templateArgs = nullptr;
  _class->numParams = 0;
}

void Class_DropDerivedTemplateArguments(Class * _class) {
  for (OldLink * link = static_cast<OldLink *>(_class->derivatives.first); link; link = link->next) {
    Class_DropTemplateArguments(static_cast<Class *>(link->data));
    Class_DropDerivedTemplateArguments(static_cast<Class *>(link->data));
  }
  for (OldLink * link = static_cast<OldLink *>(_class->templatized.first); link; link = link->next) {
    Class_DropTemplateArguments(static_cast<Class *>(link->data));
    Class_DropDerivedTemplateArguments(static_cast<Class *>(link->data));
  }
}

/* Positions [0, count) of `to` take `from`'s arguments where `to` has none yet. */
static void CopyUnsetPositions(Class * to, Class * from, int count) {
  for (int i = 0; i < count && i < from->numParams; i++)
    if (!IsSet(to, i) && IsSet(from, i)) CopyIntoSlot(SlotAt(to, i), from->templateArgs[i], StatesOf(from)[i]);
}

void Class_InheritTemplateArguments(Class * _class) {
  Class_DropTemplateArguments(_class);
  const int count = ParamsOfBases(_class);
  if (!count || !NewArguments(_class, count)) return;
  /* The nearest base knows the most; farther ones only fill what it left empty. */
  for (Class * base = _class->base; base; base = base->base)
    if (base->templateArgs) CopyUnsetPositions(_class, base, count);
}

/* ---- Values of arguments ---- */

/* The member, method or property `name` of `c`, seen from `c`'s own module, into the argument. */
static void ResolveMember(ClassTemplateArgument & argument, Class * c, const char * name, TemplateMemberType kind) {
  switch (kind) {
  case TemplateMemberType::method: argument.method = eClass_FindMethod(c, name, c->module); break;
  case TemplateMemberType::prop: argument.prop = eClass_FindProperty(c, name, c->module); break;
  case TemplateMemberType::dataMember:
    argument.member = eClass_FindDataMember(c, name, c->module, nullptr, nullptr);
    break;
  }
}

/* A literal read without a class for its type: a quoted text, a character in apostrophes, or a
   number with base 0 as the type requires. */
static DataValue ReadLiteral(const char * type, const char * text, byte * state) {
  DataValue value{};
  if (text[0] == '"') {
    const char * close = strchr(text + 1, '"'); /* the closing quote may be missing */
    value.p = CopyRange(text + 1, close ? close : text + strlen(text));
    if (value.p) *state |= argumentOwnsText;
    return value;
  }
  const bool character = text[0] == '\'';
  const unichar code = character ? zovra::sys::UTF8GetChar(text + 1, nullptr) : 0;
  const std::string kind = type ? type : "";
  if (kind == "float")
    value.f = character ? (float)code : (float)strtod(text, nullptr);
  else if (kind == "double")
    value.d = character ? (double)code : strtod(text, nullptr);
  else if (kind == "int64")
    value.i64 = character ? (int64)code : _strtoi64(text, nullptr, 0);
  else if (kind == "uint64")
    value.ui64 = character ? (uint64)code : _strtoui64(text, nullptr, 0);
  else if (kind == "uint" || kind == "byte" || kind == "uint16")
    value.ui = character ? (uint)code : (uint)_strtoui64(text, nullptr, 0);
  else
    value.i = character ? (int32_t)code : (int32_t)_strtoi64(text, nullptr, 0);
  return value;
}

/* An expression argument of `owner`'s parameter of type `type`: the type's own reading from text
   when the type is a registered class, the literal rules otherwise. */
static void ReadExpression(Class * owner, const char * type, const char * text, ArgumentSlot slot) {
  Class * typeClass = type ? FindIn(owner->module, type) : nullptr;
  if (!typeClass && type) typeClass = FindIn(ApplicationOf(owner), type);
  DataValue value{};
  byte state = argumentSet;
  Function reader = typeClass && typeClass->vTblSize > ON_GET_DATA_FROM_STRING_SLOT
                        ? typeClass->_vTbl[ON_GET_DATA_FROM_STRING_SLOT]
                        : nullptr;
  if (reader) {
    reinterpret_cast<GetDataFromString>(reader)(typeClass, &value, text);
    if (IsTextType(type) && value.p) state |= argumentOwnsText;
  } else {
    value = ReadLiteral(type, text, &state);
  }
  slot.value.expression = value;
  slot.state = state;
}

/* Position `ref` of `c` takes the argument written `text` (an allocator copy handed over). */
static void SetArgument(Class * c, Module * lookup, ParamRef ref, char * text) {
  if (!text) return;
  ArgumentSlot slot = SlotAt(c, ref.position);
  ClearSlot(slot);
  switch (ref.param->type) {
  case TemplateParameterType::type:
    slot.value.dataTypeString = text;
    slot.value.dataTypeClass = FindType(Class_LookupClass(c), lookup, text);
    slot.state = argumentSet | argumentOwnsText;
    return;
  case TemplateParameterType::identifier:
    slot.value.memberString = text;
    slot.state = argumentSet | argumentOwnsText;
    return;
  case TemplateParameterType::expression:
    ReadExpression(Class_LookupClass(c), ref.param->dataTypeString, text, slot);
    eSystem_Delete(text);
    return;
  }
}

/* Position `ref` of `c` takes its parameter's default, when there is one. */
static void TakeDefault(Class * c, Module * lookup, ParamRef ref) {
  const ClassTemplateArgument & fallback = ref.param->defaultArg;
  ArgumentSlot slot = SlotAt(c, ref.position);
  switch (ref.param->type) {
  case TemplateParameterType::type:
    if (fallback.dataTypeString) SetArgument(c, lookup, ref, CopyString(fallback.dataTypeString));
    return;
  case TemplateParameterType::identifier:
    if (fallback.memberString) CopyIntoSlot(slot, fallback, argumentSet | argumentOwnsText);
    return;
  case TemplateParameterType::expression: {
    const bool text = IsTextType(ref.param->dataTypeString) && fallback.expression.p;
    CopyIntoSlot(slot, fallback, text ? argumentSet | argumentOwnsText : argumentSet);
    return;
  }
  }
}

/* ---- Computing an argument array ---- */

/* The end of the argument starting at `p`: a comma or a ">" at nesting level 0, or the end. */
static const char * ArgumentEnd(const char * p) {
  for (int level = 0; *p; p++) {
    if (*p == '<') {
      level++;
    } else if (*p == '>') {
      if (level == 0) break;
      level--;
    } else if (*p == ',' && level == 0) {
      break;
    }
  }
  return p;
}

/* The "=" of a named argument [begin, end): outside angle brackets; null when there is none. */
static const char * NamingEquals(const char * begin, const char * end) {
  int level = 0;
  for (const char * p = begin; p < end; p++) {
    if (*p == '<')
      level++;
    else if (*p == '>')
      level--;
    else if (*p == '=' && level == 0)
      return p;
  }
  return nullptr;
}

/* Reads the argument [begin, end) (trimmed) into `c`. `next` is the parameter the next positional
   argument fills; a named argument moves it behind the parameter it names. */
static void ReadArgument(Class * c, Module * lookup, const char * begin, const char * end, ParamRef * next) {
  Class * owner = Class_LookupClass(c);
  ParamRef target = *next;
  const char * value = begin;
  if (const char * equals = NamingEquals(begin, end)) {
    const char * nameEnd = equals;
    while (nameEnd > begin && nameEnd[-1] == ' ') nameEnd--;
    target = ParamNamed(owner, begin, (size_t)(nameEnd - begin));
    value = equals + 1;
    while (value < end && *value == ' ') value++;
    if (!target.param) {
      *next = FirstParam(owner); /* an unknown name: the next positional one starts over */
      return;
    }
  }
  if (!target.param) return; /* more arguments than parameters */
  *next = NextParam(target);
  SetArgument(c, lookup, target, CopyRange(value, end));
}

static void ReadArgumentList(Class * c, const char * text, Module * lookup) {
  ParamRef next = FirstParam(Class_LookupClass(c));
  for (const char * p = text;;) {
    const char * end = ArgumentEnd(p);
    const char * begin = p;
    const char * last = end;
    while (begin < last && *begin == ' ') begin++;
    while (last > begin && last[-1] == ' ') last--;
    if (begin < last) ReadArgument(c, lookup, begin, last, &next);
    if (*end != ',') break;
    p = end + 1;
  }
}

/* The position of `c`'s own (template class's own) parameter of `kind` named `name` whose argument
   is set; -1 when none. */
static int OwnArgumentNamed(Class * c, const char * name, bool typeOnly) {
  Class * owner = Class_LookupClass(c);
  for (ParamRef ref = FirstParam(owner); ref.param && ref.owner == owner; ref = NextParam(ref)) {
    if (typeOnly && ref.param->type != TemplateParameterType::type) continue;
    if (ref.param->name && !strcmp(ref.param->name, name) && IsSet(c, ref.position)) return ref.position;
  }
  return -1;
}

/* The name an identifier argument resolves to, else its text. */
static const char * IdentifierText(ClassTemplateArgument & argument, TemplateMemberType kind) {
  if (argument.member) {
    switch (kind) {
    case TemplateMemberType::method: return argument.method->name;
    case TemplateMemberType::prop: return argument.prop->name;
    case TemplateMemberType::dataMember: return argument.member->name;
    }
  }
  return argument.memberString;
}

/* The text of `instance` (an instantiation) written again with `c`'s arguments in place of the
   names of `c`'s own parameters: "Template<a, b, name = c>". Arguments are written in the order a
   reader fills them (the template's own parameters, then its bases'), named where one is skipped. */
static std::string RebuildInstantiationText(Class * c, Class * instance) {
  const char * templateName = instance->templateClass->fullName;
  std::string text = std::string(templateName ? templateName : "") + "<";
  bool first = true;
  ParamRef expected = FirstParam(instance); /* the parameter a positional argument would fill */
  for (ParamRef ref = FirstParam(instance); ref.param; ref = NextParam(ref)) {
    ClassTemplateParameter * param = ref.param;
    const int position = ref.position;
    if (!IsSet(instance, position) || param->type == TemplateParameterType::expression) continue;
    ClassTemplateArgument & argument = instance->templateArgs[position];
    const bool isType = param->type == TemplateParameterType::type;
    const char * written = isType ? argument.dataTypeString : argument.memberString;
    const int own = written ? OwnArgumentNamed(c, written, false) : -1;
    if (own >= 0)
      written = TextOf(c->templateArgs[own]);
    else if (!isType)
      written = IdentifierText(argument, param->memberType);
    if (!written) continue;
    if (!first) text += ", ";
    if (position != expected.position) text += std::string(param->name ? param->name : "") + " = ";
    text += written;
    first = false;
    expected = NextParam(ref);
  }
  text += text.back() == '>' ? " >" : ">";
  return text;
}

/* A type argument `c` took from its base: the name of one of `c`'s own parameters becomes `c`'s
   argument for it; an instantiation's text is written again with `c`'s arguments. */
static void SubstituteInherited(Class * c, int position) {
  ArgumentSlot slot = SlotAt(c, position);
  if (!slot.value.dataTypeString) return;
  const int own = OwnArgumentNamed(c, slot.value.dataTypeString, true);
  if (own >= 0) {
    CopyIntoSlot(slot, c->templateArgs[own], StatesOf(c)[own]);
    return;
  }
  Class * argumentClass = slot.value.dataTypeClass;
  if (!argumentClass || !argumentClass->templateClass) return;
  char * text = CopyString(RebuildInstantiationText(c, argumentClass).c_str());
  if (!text) return;
  ClearSlot(slot);
  slot.value.dataTypeString = text;
  slot.state = argumentSet | argumentOwnsText;
  slot.value.dataTypeClass = FindIn(c->module, text);
  if (!slot.value.dataTypeClass) slot.value.dataTypeClass = FindIn(ApplicationOf(c), text);
}

/* A type argument naming another type parameter of the chain takes that parameter's argument. */
static void SubstituteParameterNames(Class * c) {
  Class * owner = Class_LookupClass(c);
  for (ParamRef ref = FirstParam(owner); ref.param; ref = NextParam(ref)) {
    if (ref.param->type != TemplateParameterType::type || !IsSet(c, ref.position)) continue;
    const char * text = c->templateArgs[ref.position].dataTypeString;
    if (!text) continue;
    for (ParamRef named = FirstParam(owner); named.param; named = NextParam(named)) {
      if (named.position == ref.position || named.param->type != TemplateParameterType::type) continue;
      if (!named.param->name || strcmp(named.param->name, text)) continue;
      if (IsSet(c, named.position))
        CopyIntoSlot(SlotAt(c, ref.position), c->templateArgs[named.position], StatesOf(c)[named.position]);
      break;
    }
  }
}

/* The set argument of the type parameter of `c`'s chain named `name`, or null. */
static ClassTemplateArgument * TypeArgumentNamed(Class * c, const char * name) {
  for (ParamRef ref = FirstParam(Class_LookupClass(c)); ref.param; ref = NextParam(ref))
    if (ref.param->type == TemplateParameterType::type && ref.param->name && !strcmp(ref.param->name, name) &&
        IsSet(c, ref.position))
      return &c->templateArgs[ref.position];
  return nullptr;
}

/* Identifier arguments find what they name: Class::member, or a member of the class the
   parameter's default names, or of `c` itself. */
static void ResolveIdentifiers(Class * c, Module * lookup) {
  for (ParamRef ref = FirstParam(Class_LookupClass(c)); ref.param; ref = NextParam(ref)) {
    if (ref.param->type != TemplateParameterType::identifier || !IsSet(c, ref.position)) continue;
    ClassTemplateArgument & argument = c->templateArgs[ref.position];
    if (!argument.memberString) continue;
    argument.member = nullptr;
    const char * text = argument.memberString;
    const char * memberName = text;
    std::string classPart;
    if (const char * separator = MemberSeparator(text)) {
      classPart.assign(text, separator);
      memberName = separator + 2;
    } else if (const char * fallback = ref.param->defaultArg.memberString) {
      if (const char * separator = MemberSeparator(fallback)) classPart.assign(fallback, separator);
    }
    Class * owner = c;
    if (!classPart.empty()) {
      const ClassTemplateArgument * argument = TypeArgumentNamed(c, classPart.c_str());
      if (argument && argument->dataTypeString) classPart = argument->dataTypeString;
      owner = FindIn(c->module, classPart.c_str());
      if (!owner) owner = FindIn(lookup, classPart.c_str());
      if (!owner) owner = FindIn(ApplicationOf(c), classPart.c_str());
    }
    if (owner) ResolveMember(argument, owner, memberName, ref.param->memberType);
  }
}

/* Computes the argument array of `c` (a class of its own or an instantiation) from the argument
   text after "<" (or none); `lookup` is a further module to find argument types in. */
static void ComputeArguments(Class * c, const char * text, Module * lookup) {
  Class * owner = Class_LookupClass(c);
  const bool instantiation = c != owner;
  Class_DropTemplateArguments(c);
  const int inherited = ParamsOfBases(owner);
  const int total = inherited + owner->templateParams.count;
  if (!total || !NewArguments(c, total)) return;

  Class * base = owner->base;
  const bool baseArguments = base && base->templateArgs;
  if (!instantiation && baseArguments) CopyUnsetPositions(c, base, inherited);
  if (text) ReadArgumentList(c, text, lookup);
  if (!instantiation)
    for (ParamRef ref = FirstParam(owner); ref.param && ref.owner == owner; ref = NextParam(ref))
      if (!IsSet(c, ref.position)) TakeDefault(c, lookup, ref);
  if (baseArguments) {
    for (int position = 0; position < inherited && position < base->numParams; position++) {
      if (IsSet(c, position) || !IsSet(base, position)) continue;
      CopyIntoSlot(SlotAt(c, position), base->templateArgs[position], StatesOf(base)[position]);
      ClassTemplateParameter * param = ParamAt(owner, position);
      if (param && param->type == TemplateParameterType::type) SubstituteInherited(c, position);
    }
  }
  for (ParamRef ref = FirstParam(owner); ref.param; ref = NextParam(ref))
    if (!IsSet(c, ref.position)) TakeDefault(c, lookup, ref);
  SubstituteParameterNames(c);
  ResolveIdentifiers(c, lookup);
}

void Class_ComputeTemplateArguments(Class * _class) {
  if (!_class) return;
  const char * open = _class->name ? strchr(_class->name, '<') : nullptr;
  ComputeArguments(_class, open ? open + 1 : nullptr, nullptr);
}

Class * Class_FindPrototypeType(Class * _class, const char * word) {
  if (!_class || !word || !*word) return nullptr;
  ClassTemplateArgument * argument = _class->templateArgs ? TypeArgumentNamed(_class, word) : nullptr;
  if (!argument) return FindType(_class, nullptr, word);
  /* An argument named before its class was registered is looked up once it is needed. */
  if (!argument->dataTypeClass && argument->dataTypeString)
    argument->dataTypeClass = FindType(_class, nullptr, argument->dataTypeString);
  return argument->dataTypeClass;
}

/* ---- Instantiation and release ---- */

/* The registered class of that name (system name space, then the module's), without making one. */
static Class * FindRegistered(Module * module, const char * name) {
  Application * app = module->module.application;
  void * found = app ? NameSpace_Search(&app->app.systemNameSpace, name, NameTree::classes) : nullptr;
  if (!found) found = Module_Search(module, name, NameTree::classes, true);
  return static_cast<Class *>(found);
}

/* Template names nest this deep at most ("Map<String, Array<int>>" nests twice). Each level of a
   name is a class made with a copy of the rest of the name, so a name from outside nesting
   without end would take memory growing with the square of its depth and a stack frame per level;
   no class of the system nests near this deep. */
constexpr int MAX_TEMPLATE_NESTING = 16;

/* Whether the argument list opening at `open` is closed by the name's last character and nests
   at most MAX_TEMPLATE_NESTING deep. Text after the closing ">" would be taken for a name-space
   part by every later lookup of the name, which would miss the class made and make another. */
static bool IsArgumentList(const char * open) {
  int level = 0;
  for (const char * p = open; *p; p++) {
    if (*p == '<' && ++level > MAX_TEMPLATE_NESTING) return false;
    if (*p == '>' && --level == 0) return p[1] == '\0';
  }
  return false;
}

Class * Class_Instantiate(Module * module, const char * name) {
  const char * open = module && name ? strchr(name, '<') : nullptr;
  if (!open || !IsArgumentList(open)) return nullptr;
  char * templateName = CopyRange(name, open);
  Class * templateClass = templateName ? FindRegistered(module, templateName) : nullptr;
  eSystem_Delete(templateName);
  if (!templateClass) return nullptr;

  char * fullName = Concatenate(templateClass->fullName, open);
  Class * existing = fullName ? FindRegistered(module, fullName) : nullptr;
  if (existing || !fullName) {
    eSystem_Delete(fullName);
    return existing;
  }

  Class * instance = static_cast<Class *>(eSystem_New(sizeof(Class)));
  char * shortName = Concatenate(templateClass->name, open);
  char * typeText = CopyString(templateClass->dataTypeString);
  OldLink * link = static_cast<OldLink *>(eSystem_New0(sizeof(OldLink)));
  if (!instance || !shortName || !link || (templateClass->dataTypeString && !typeText)) {
    for (void * block : {(void *)instance, (void *)shortName, (void *)typeText, (void *)link, (void *)fullName})
      eSystem_Delete(block);
    return nullptr;
  }
  *instance = *templateClass; /* shares everything but what follows */
  instance->prev = instance->next = nullptr;
  instance->fullName = fullName;
  instance->name = shortName;
  instance->dataTypeString = typeText;
  instance->templateArgs = nullptr;
  instance->numParams = 0;
  instance->templateClass = templateClass;
  /* Made from a template, never declared forward itself: whether its template is still only
     declared is asked of the template (Class_LookupClass). */
  instance->internalDecl = 0;
  instance->derivatives.Clear();
  instance->templatized.Clear();

  if (instance->nameSpace) NamedLink_Add(instance->nameSpace->classes, instance->name, instance);
  ComputeArguments(instance, open + 1, module);
  link->data = instance;
  templateClass->templatized.Add(link);
  return instance;
}

/* Frees an instantiation: its own names, type text, arguments and record (the shared parts stay
   with its template). Classes derived from it lose their base, and the classes made from them,
   which copied that base, go with it. */
static void ReleaseInstantiation(Class * instance) {
  if (instance->nameSpace) {
    BTNamedLink * link = NamedLink_FindLink(instance->nameSpace->classes, instance->name);
    if (link && link->data == instance) NamedLink_Remove(instance->nameSpace->classes, instance->name);
  }
  Class_DropTemplateArguments(instance);
  for (OldLink * link = static_cast<OldLink *>(instance->derivatives.first); link; link = link->next) {
    Class * derived = static_cast<Class *>(link->data);
    Class_ReleaseTemplates(derived);
    derived->base = nullptr;
  }
  instance->derivatives.Free(nullptr);
  eSystem_Delete(instance->fullName);
  eSystem_Delete(instance->name);
  eSystem_Delete(instance->dataTypeString);
  eSystem_Delete(instance);
}

void Class_ReleaseTemplates(Class * _class) {
  if (!_class) return;
  for (OldLink * link = static_cast<OldLink *>(_class->derivatives.first); link; link = link->next)
    Class_ReleaseTemplates(static_cast<Class *>(link->data));
  for (OldLink * link = static_cast<OldLink *>(_class->templatized.first); link; link = link->next)
    ReleaseInstantiation(static_cast<Class *>(link->data));
  _class->templatized.Free(nullptr);
  Class_DropTemplateArguments(_class);
}

bool Class_SameTemplateArguments(Class * _class, Class * from) {
  for (int position = 0; position < from->numParams; position++) {
    ClassTemplateParameter * param = ParamAt(from, position);
    if (!param) break;
    ClassTemplateArgument mine{};
    if (position < _class->numParams) mine = _class->templateArgs[position];
    const ClassTemplateArgument & theirs = from->templateArgs[position];
    switch (param->type) {
    case TemplateParameterType::type:
      if (mine.dataTypeString && theirs.dataTypeString && strcmp(mine.dataTypeString, theirs.dataTypeString))
        return false;
      break;
    case TemplateParameterType::identifier:
      if (mine.member != theirs.member) return false;
      break;
    case TemplateParameterType::expression:
      if (memcmp(&mine.expression, &theirs.expression, sizeof(DataValue))) return false;
      break;
    }
  }
  return true;
}

/* ---- Names read from outside data ---- */

/* Deepest nesting of template arguments in a name read from outside data. */
constexpr int maxOutsideNameNesting = 16;

static void Trim(const char *& begin, const char *& end) {
  while (begin < end && *begin == ' ') begin++;
  while (end > begin && end[-1] == ' ') end--;
}

/* The end of the argument starting at `p` inside [p, end): a comma at nesting level 0, or `end`;
   null when the angle brackets do not pair up. */
static const char * OutsideArgumentEnd(const char * p, const char * end) {
  int level = 0;
  for (; p < end; p++) {
    if (*p == '<')
      level++;
    else if (*p == '>' && --level < 0)
      return nullptr;
    else if (*p == ',' && level == 0)
      return p;
  }
  return level == 0 ? p : nullptr;
}

static Class * FindOutsideName(Module * module, const char * begin, const char * end, int nesting);

/* The name [begin, end) of a class that is not registered: its template and each argument, a type
   argument naming a class that exists or may be made by these same rules, or null. The
   instantiation is then found or made under a name written from the classes found, so that
   spellings of one class read from outside make one class. */
static Class * FindOutsideInstantiation(Module * module, const char * begin, const char * end, int nesting) {
  const char * open = static_cast<const char *>(memchr(begin, '<', (size_t)(end - begin)));
  if (!open || end[-1] != '>' || nesting >= maxOutsideNameNesting) return nullptr;
  const char * nameEnd = open;
  Trim(begin, nameEnd);
  char * templateName = CopyRange(begin, nameEnd);
  Class * templateClass = templateName ? FindRegistered(module, templateName) : nullptr;
  eSystem_Delete(templateName);
  if (!templateClass || templateClass->templateClass) return nullptr;

  std::string canonical = std::string(templateClass->fullName) + "<";
  ParamRef next = FirstParam(templateClass);
  const char * listEnd = end - 1;
  for (const char * p = open + 1; p < listEnd;) {
    const char * argumentEnd = OutsideArgumentEnd(p, listEnd);
    if (!argumentEnd) return nullptr;
    const char *argument = p, *last = argumentEnd;
    Trim(argument, last);
    ParamRef target = next;
    std::string named;
    if (const char * equals = NamingEquals(argument, last)) {
      const char * parameterEnd = equals;
      Trim(argument, parameterEnd);
      target = ParamNamed(templateClass, argument, (size_t)(parameterEnd - argument));
      named = std::string(argument, parameterEnd) + " = ";
      argument = equals + 1;
      Trim(argument, last);
    }
    if (!target.param || target.param->type != TemplateParameterType::type || argument == last) return nullptr;
    Class * argumentClass = FindOutsideName(module, argument, last, nesting + 1);
    if (!argumentClass) return nullptr;
    if (canonical.back() != '<') canonical += ", ";
    canonical += named + argumentClass->fullName;
    next = NextParam(target);
    p = argumentEnd + (argumentEnd < listEnd ? 1 : 0);
  }
  if (canonical.back() == '<') return nullptr; /* no argument */
  canonical += ">";
  return eSystem_FindClass(module, canonical.c_str());
}

static Class * FindOutsideName(Module * module, const char * begin, const char * end, int nesting) {
  Trim(begin, end);
  if (begin == end) return nullptr;
  char * name = CopyRange(begin, end);
  Class * found = name ? FindRegistered(module, name) : nullptr;
  eSystem_Delete(name);
  return found ? found : FindOutsideInstantiation(module, begin, end, nesting);
}

Class * Class_FindOutsideName(Module * module, const char * name) {
  if (!module || !name) return nullptr;
  return FindOutsideName(module, name, name + strlen(name), 0);
}

/* ---- Parameters ---- */

void Class_FreeTemplateParameters(Class * _class) {
  for (ClassTemplateParameter * param = OwnParameters(_class); param;) {
    ClassTemplateParameter * next = param->next;
    if (DefaultHoldsText(param)) eSystem_Delete(TextOf(param->defaultArg));
    if (param->type != TemplateParameterType::identifier) eSystem_Delete(param->dataTypeString);
    eSystem_Delete(param->name);
    eSystem_Delete(param);
    param = next;
  }
  _class->templateParams.Clear();
}

ClassTemplateParameter * eClass_AddTemplateParameter(Class * _class, const char * name, TemplateParameterType type,
                                                     const void * info, const ClassTemplateArgument * defaultArg) {
  if (!_class || !name) return nullptr;
  for (ClassTemplateParameter * param = OwnParameters(_class); param; param = param->next)
    if (param->name && !strcmp(param->name, name)) return param;

  auto * param = static_cast<ClassTemplateParameter *>(eSystem_New0(sizeof(ClassTemplateParameter)));
  if (!param) return nullptr;
  param->name = CopyString(name);
  param->type = type;
  if (type == TemplateParameterType::identifier)
    param->memberType = static_cast<TemplateMemberType>(reinterpret_cast<intptr_t>(info));
  else
    param->dataTypeString = CopyString(static_cast<const char *>(info));
  if (defaultArg) {
    param->defaultArg = *defaultArg;
    if (DefaultHoldsText(param)) TextOf(param->defaultArg) = CopyString(TextOf(param->defaultArg));
  }
  _class->templateParams.Add(param);
  return param;
}

/* An identifier parameter's default Class::member (or a member of the class itself) finds what it
   names; the class part may be the default of one of the class's own type parameters. */
static void ResolveDefault(Class * _class, ClassTemplateParameter * param) {
  const char * text = param->defaultArg.memberString;
  const char * separator = MemberSeparator(text);
  Class * owner = _class;
  if (separator) {
    std::string classPart(text, separator);
    for (ClassTemplateParameter * p = OwnParameters(_class); p; p = p->next) {
      if (p->type != TemplateParameterType::type || !p->name || classPart != p->name) continue;
      if (p->defaultArg.dataTypeString) classPart = p->defaultArg.dataTypeString;
      break;
    }
    owner = FindIn(_class->module, classPart.c_str());
    if (!owner) owner = FindIn(ApplicationOf(_class), classPart.c_str());
  }
  if (owner) ResolveMember(param->defaultArg, owner, separator ? separator + 2 : text, param->memberType);
}

void eClass_DoneAddingTemplateParameters(Class * base) {
  if (!base) return;
  Class_DropTemplateArguments(base);
  Class_DropDerivedTemplateArguments(base);
  for (ClassTemplateParameter * param = OwnParameters(base); param; param = param->next)
    if (param->type == TemplateParameterType::identifier && param->defaultArg.memberString) ResolveDefault(base, param);
  Class_FixDerivatives(base, base, base->structSize);
}

}  // namespace zovra::com
