/* The registry's own records, published as classes of the object-system module.
 *
 * Each record type of records.h (and the allocator's of memory.h) is declared in
 * objectSystemInternal.h and described here field by field in declaration order, with its
 * registered type text; anonymous unions and structs are member groups. Registration checks every
 * field against its C++ offset, so the published layout cannot drift from the structs the
 * registry really uses. Pointer-sized fields are registered with their real size.
 */
#include "object/registry/objectSystemInternal.h"

namespace zovra::com {

namespace {

/* The allocator's pool operations as methods of a BlockPool structure. */
MemBlock * BlockPool_Add(BlockPool * pool) { return pool->Add(); }
// The registered Expand method answers whatever the pool's own Expand answers for numBlocks.
bool BlockPool_Expand(BlockPool * pool, unsigned int numBlocks) { return pool->Expand(numBlocks); }
// Hands the block straight to the pool's Remove; this wrapper adds no check.
void BlockPool_Remove(BlockPool * pool, MemBlock * block) { pool->Remove(block); }

}  // namespace

// The Property record opens with the same ten fields, names and type texts, in the same order, as
// the DataMember and BitMember records below (prev through dataType); the property-only fields
// follow them.
void PropertyRecordClass::Describe(ClassBuilder<PropertyRecordClass> & c) {
  c.Member("prev", "zovra::com::Property", &Data::prev);
  c.Member("next", "zovra::com::Property", &Data::next);
  c.Member("name", "char *", &Data::name);
  c.Member("isProperty", "bool", &Data::isProperty);
  c.Member("memberAccess", "zovra::com::AccessMode", &Data::memberAccess);
  c.Member("id", "int", &Data::id);
  c.Member("_class", "zovra::com::Class", &Data::_class);
  c.Member("dataTypeString", "char *", &Data::dataTypeString);
  c.Member("dataTypeClass", "zovra::com::Class", &Data::dataTypeClass);
  c.Member("dataType", "void *", &Data::dataType);
  // The accessors Set, Get and IsSet are published under the plain type text "void *", whereas the
  // Class record gives Constructor, Destructor and Initialize function type texts.
  c.Member("Set", "void *", &Data::Set);
  c.Member("Get", "void *", &Data::Get);
  c.Member("IsSet", "void *", &Data::IsSet);
  c.Member("data", "void *", &Data::data);
  c.Member("symbol", "void *", &Data::symbol);
  c.Member("vid", "int", &Data::vid);
  c.Member("conversion", "bool", &Data::conversion);
  c.Member("watcherOffset", "uint", &Data::watcherOffset);
  c.Member("category", "char *", &Data::category);
  c.Member("compiled", "bool", &Data::compiled);
  c.Member("selfWatchable", "bool", &Data::selfWatchable);
  c.Member("isWatchable", "bool", &Data::isWatchable);
}

// A named tree link. Its head of name, parent, left, right and depth recurs at the start of the
// Method, ClassProperty and NameSpace records; data is published as an untyped pointer.
void BTNamedLinkRecordClass::Describe(ClassBuilder<BTNamedLinkRecordClass> & c) {
  c.Member("name", "char *", &Data::name);
  c.Member("parent", "zovra::com::BTNamedLink", &Data::parent);
  c.Member("left", "zovra::com::BTNamedLink", &Data::left);
  c.Member("right", "zovra::com::BTNamedLink", &Data::right);
  c.Member("depth", "int", &Data::depth);
  c.Member("data", "void *", &Data::data);
}

// A list link (prev, next) carrying a Module and an importMode access value.
void SubModuleRecordClass::Describe(ClassBuilder<SubModuleRecordClass> & c) {
  c.Member("prev", "zovra::com::SubModule", &Data::prev);
  c.Member("next", "zovra::com::SubModule", &Data::next);
  c.Member("module", "zovra::com::Module", &Data::module);
  c.Member("importMode", "zovra::com::AccessMode", &Data::importMode);
}

// AddClassValueMethods runs before the first member is described; the fields then follow the Class
// structure in declaration order.
void ClassRecordClass::Describe(ClassBuilder<ClassRecordClass> & c) {
  AddClassValueMethods(c);
  c.Member("prev", "zovra::com::Class", &Data::prev);
  c.Member("next", "zovra::com::Class", &Data::next);
  c.Member("name", "char *", &Data::name);
  c.Member("offset", "int", &Data::offset);
  c.Member("structSize", "int", &Data::structSize);
  c.Member("_vTbl", "void * *", &Data::_vTbl);
  c.Member("vTblSize", "int", &Data::vTblSize);
  c.Member("Constructor", "bool (*)(void *)", &Data::Constructor);
  c.Member("Destructor", "void (*)(void *)", &Data::Destructor);
  c.Member("offsetClass", "int", &Data::offsetClass);
  c.Member("sizeClass", "int", &Data::sizeClass);
  c.Member("base", "zovra::com::Class", &Data::base);
  // The method, member and property indexes are published under the container type texts
  // zovra::sys::BinaryTree and zovra::sys::OldList.
  c.Member("methods", "zovra::sys::BinaryTree", &Data::methods);
  c.Member("members", "zovra::sys::BinaryTree", &Data::members);
  c.Member("prop", "zovra::sys::BinaryTree", &Data::prop);
  c.Member("membersAndProperties", "zovra::sys::OldList", &Data::membersAndProperties);
  c.Member("classProperties", "zovra::sys::BinaryTree", &Data::classProperties);
  c.Member("derivatives", "zovra::sys::OldList", &Data::derivatives);
  c.Member("memberID", "int", &Data::memberID);
  c.Member("startMemberID", "int", &Data::startMemberID);
  // type is the class's category, which decides whether standard methods receive a value as a
  // pointer, an address or the value itself.
  c.Member("type", "zovra::com::ClassType", &Data::type);
  c.Member("module", "zovra::com::Module", &Data::module);
  // Name-space references carry an explicit " *" in their type text, here and in the other
  // records, while the other record types appear by bare class name.
  c.Member("nameSpace", "zovra::com::NameSpace *", &Data::nameSpace);
  c.Member("dataTypeString", "char *", &Data::dataTypeString);
  c.Member("dataType", "void *", &Data::dataType);
  c.Member("typeSize", "int", &Data::typeSize);
  c.Member("defaultAlignment", "int", &Data::defaultAlignment);
  c.Member("Initialize", "void (*)(zovra::com::Module)", &Data::Initialize);
  c.Member("memberOffset", "int", &Data::memberOffset);
  c.Member("selfWatchers", "zovra::sys::OldList", &Data::selfWatchers);
  c.Member("designerClass", "char *", &Data::designerClass);
  c.Member("noExpansion", "bool", &Data::noExpansion);
  c.Member("defaultProperty", "char *", &Data::defaultProperty);
  c.Member("comRedefinition", "bool", &Data::comRedefinition);
  c.Member("count", "int", &Data::count);
  c.Member("isRemote", "bool", &Data::isRemote);
  c.Member("internalDecl", "bool", &Data::internalDecl);
  c.Member("data", "void *", &Data::data);
  c.Member("computeSize", "bool", &Data::computeSize);
  c.Member("structAlignment", "int", &Data::structAlignment);
  c.Member("destructionWatchOffset", "int", &Data::destructionWatchOffset);
  c.Member("fixed", "bool", &Data::fixed);
  c.Member("delayedCPValues", "zovra::sys::OldList", &Data::delayedCPValues);
  c.Member("inheritanceAccess", "zovra::com::AccessMode", &Data::inheritanceAccess);
  c.Member("fullName", "char *", &Data::fullName);
  c.Member("symbol", "void *", &Data::symbol);
  c.Member("conversions", "zovra::sys::OldList", &Data::conversions);
  c.Member("templateParams", "zovra::sys::OldList", &Data::templateParams);
  c.Member("templateArgs", "zovra::com::ClassTemplateArgument *", &Data::templateArgs);
  c.Member("templateClass", "zovra::com::Class", &Data::templateClass);
  c.Member("templatized", "zovra::sys::OldList", &Data::templatized);
  c.Member("numParams", "int", &Data::numParams);
  c.Member("isInstanceClass", "bool", &Data::isInstanceClass);
  c.Member("byValueSystemClass", "bool", &Data::byValueSystemClass);
}

// One union with three alternatives: a type argument (dataTypeString with dataTypeClass, grouped
// as a struct), an expression as a DataValue, or a member argument (memberString followed by a
// nested union of member, prop and method). Members of a Struct group follow each other, while
// those of a Union group share one offset. The record holds no field saying which alternative is
// in use.
void ClassTemplateArgumentRecordClass::Describe(ClassBuilder<ClassTemplateArgumentRecordClass> & c) {
  c.Union([&] {
    c.Struct([&] {
      c.Member("dataTypeString", "char *", &Data::dataTypeString);
      c.Member("dataTypeClass", "zovra::com::Class", &Data::dataTypeClass);
    });
    c.Member("expression", "zovra::com::DataValue", &Data::expression);
    c.Struct([&] {
      c.Member("memberString", "char *", &Data::memberString);
      c.Union([&] {
        c.Member("member", "zovra::com::DataMember", &Data::member);
        c.Member("prop", "zovra::com::Property", &Data::prop);
        c.Member("method", "zovra::com::Method", &Data::method);
      });
    });
  });
}

// List links and the name come first, then type; dataTypeString and memberType overlap in one
// union, followed by the default argument and param.
void ClassTemplateParameterRecordClass::Describe(ClassBuilder<ClassTemplateParameterRecordClass> & c) {
  c.Member("prev", "zovra::com::ClassTemplateParameter", &Data::prev);
  c.Member("next", "zovra::com::ClassTemplateParameter", &Data::next);
  c.Member("name", "char *", &Data::name);
  c.Member("type", "zovra::com::TemplateParameterType", &Data::type);
  c.Union([&] {
    c.Member("dataTypeString", "char *", &Data::dataTypeString);
    c.Member("memberType", "zovra::com::TemplateMemberType", &Data::memberType);
  });
  // The default argument is named by its bare class text, without the " *" that the Class record's
  // templateArgs carries.
  c.Member("defaultArg", "zovra::com::ClassTemplateArgument", &Data::defaultArg);
  c.Member("param", "void *", &Data::param);
}

// After the tree-link head come the function under "void (*)()", then vid, type, the owning
// _class, the type text and memberAccess.
void MethodRecordClass::Describe(ClassBuilder<MethodRecordClass> & c) {
  c.Member("name", "char *", &Data::name);
  c.Member("parent", "zovra::com::Method", &Data::parent);
  c.Member("left", "zovra::com::Method", &Data::left);
  c.Member("right", "zovra::com::Method", &Data::right);
  c.Member("depth", "int", &Data::depth);
  c.Member("function", "void (*)()", &Data::function);
  c.Member("vid", "int", &Data::vid);
  c.Member("type", "zovra::com::MethodType", &Data::type);
  c.Member("_class", "zovra::com::Class", &Data::_class);
  c.Member("symbol", "void *", &Data::symbol);
  c.Member("dataTypeString", "char *", &Data::dataTypeString);
  c.Member("dataType", "void *", &Data::dataType);
  c.Member("memberAccess", "zovra::com::AccessMode", &Data::memberAccess);
}

// This tree-link head uses btParent, which leaves parent free for the field after depth; four
// BinaryTree indexes follow, for nested name spaces, classes, defines and functions.
void NameSpaceRecordClass::Describe(ClassBuilder<NameSpaceRecordClass> & c) {
  c.Member("name", "char *", &Data::name);
  c.Member("btParent", "zovra::com::NameSpace *", &Data::btParent);
  c.Member("left", "zovra::com::NameSpace *", &Data::left);
  c.Member("right", "zovra::com::NameSpace *", &Data::right);
  c.Member("depth", "int", &Data::depth);
  c.Member("parent", "zovra::com::NameSpace *", &Data::parent);
  c.Member("nameSpaces", "zovra::sys::BinaryTree", &Data::nameSpaces);
  c.Member("classes", "zovra::sys::BinaryTree", &Data::classes);
  c.Member("defines", "zovra::sys::BinaryTree", &Data::defines);
  c.Member("functions", "zovra::sys::BinaryTree", &Data::functions);
}

// A single union over the basic types: each member is published under its basic type name, and p
// under "void *". All eleven share one offset, so the record is as large as its widest member.
void DataValueRecordClass::Describe(ClassBuilder<DataValueRecordClass> & c) {
  c.Union([&] {
    c.Member("c", "char", &Data::c);
    c.Member("uc", "byte", &Data::uc);
    c.Member("s", "short", &Data::s);
    c.Member("us", "uint16", &Data::us);
    c.Member("i", "int", &Data::i);
    c.Member("ui", "uint", &Data::ui);
    c.Member("p", "void *", &Data::p);
    c.Member("f", "float", &Data::f);
    c.Member("d", "double", &Data::d);
    c.Member("i64", "int64", &Data::i64);
    c.Member("ui64", "uint64", &Data::ui64);
  });
}

// After the shared ten-field head come type and offset, then memberID, members as an OldList,
// membersAlpha as a BinaryTree, memberOffset and structAlignment.
void DataMemberRecordClass::Describe(ClassBuilder<DataMemberRecordClass> & c) {
  c.Member("prev", "zovra::com::DataMember", &Data::prev);
  c.Member("next", "zovra::com::DataMember", &Data::next);
  c.Member("name", "char *", &Data::name);
  c.Member("isProperty", "bool", &Data::isProperty);
  c.Member("memberAccess", "zovra::com::AccessMode", &Data::memberAccess);
  c.Member("id", "int", &Data::id);
  c.Member("_class", "zovra::com::Class", &Data::_class);
  c.Member("dataTypeString", "char *", &Data::dataTypeString);
  c.Member("dataTypeClass", "zovra::com::Class", &Data::dataTypeClass);
  c.Member("dataType", "void *", &Data::dataType);
  c.Member("type", "zovra::com::DataMemberType", &Data::type);
  c.Member("offset", "int", &Data::offset);
  c.Member("memberID", "int", &Data::memberID);
  c.Member("members", "zovra::sys::OldList", &Data::members);
  c.Member("membersAlpha", "zovra::sys::BinaryTree", &Data::membersAlpha);
  c.Member("memberOffset", "int", &Data::memberOffset);
  c.Member("structAlignment", "int", &Data::structAlignment);
}

// The shared head, then size and pos as ints and mask as a 64-bit unsigned value.
void BitMemberRecordClass::Describe(ClassBuilder<BitMemberRecordClass> & c) {
  c.Member("prev", "zovra::com::BitMember", &Data::prev);
  c.Member("next", "zovra::com::BitMember", &Data::next);
  c.Member("name", "char *", &Data::name);
  c.Member("isProperty", "bool", &Data::isProperty);
  c.Member("memberAccess", "zovra::com::AccessMode", &Data::memberAccess);
  c.Member("id", "int", &Data::id);
  c.Member("_class", "zovra::com::Class", &Data::_class);
  c.Member("dataTypeString", "char *", &Data::dataTypeString);
  c.Member("dataTypeClass", "zovra::com::Class", &Data::dataTypeClass);
  c.Member("dataType", "void *", &Data::dataType);
  c.Member("type", "zovra::com::DataMemberType", &Data::type);
  c.Member("size", "int", &Data::size);
  c.Member("pos", "int", &Data::pos);
  c.Member("mask", "uint64", &Data::mask);
}

// The tree-link head, then Set and Get, whose function type texts take the Class and pass the
// value as int64, and a constant flag.
void ClassPropertyRecordClass::Describe(ClassBuilder<ClassPropertyRecordClass> & c) {
  c.Member("name", "char *", &Data::name);
  c.Member("parent", "zovra::com::ClassProperty", &Data::parent);
  c.Member("left", "zovra::com::ClassProperty", &Data::left);
  c.Member("right", "zovra::com::ClassProperty", &Data::right);
  c.Member("depth", "int", &Data::depth);
  c.Member("Set", "void (*)(zovra::com::Class, int64)", &Data::Set);
  c.Member("Get", "int64 (*)(zovra::com::Class)", &Data::Get);
  c.Member("dataTypeString", "char *", &Data::dataTypeString);
  c.Member("dataType", "void *", &Data::dataType);
  c.Member("constant", "bool", &Data::constant);
}

// A list link holding a name, its value as text and a nameSpace pointer.
void DefinedExpressionRecordClass::Describe(ClassBuilder<DefinedExpressionRecordClass> & c) {
  c.Member("prev", "zovra::com::DefinedExpression", &Data::prev);
  c.Member("next", "zovra::com::DefinedExpression", &Data::next);
  c.Member("name", "char *", &Data::name);
  c.Member("value", "char *", &Data::value);
  c.Member("nameSpace", "zovra::com::NameSpace *", &Data::nameSpace);
}

// A list link for a published function: name, the function under "void *", its module and
// nameSpace, its type text and dataType, and symbol.
void GlobalFunctionRecordClass::Describe(ClassBuilder<GlobalFunctionRecordClass> & c) {
  c.Member("prev", "zovra::com::GlobalFunction", &Data::prev);
  c.Member("next", "zovra::com::GlobalFunction", &Data::next);
  c.Member("name", "char *", &Data::name);
  c.Member("function", "void *", &Data::function);
  c.Member("module", "zovra::com::Module", &Data::module);
  c.Member("nameSpace", "zovra::com::NameSpace *", &Data::nameSpace);
  c.Member("dataTypeString", "char *", &Data::dataTypeString);
  c.Member("dataType", "void *", &Data::dataType);
  c.Member("symbol", "void *", &Data::symbol);
}

void EnumClassDataRecordClass::Describe(ClassBuilder<EnumClassDataRecordClass> & c) {
  c.Member("values", "zovra::sys::OldList", &Data::values);
  c.Member("largest", "int", &Data::largest);
}

// Methods are described before the members here; the three wrappers in the anonymous namespace
// above supply them. The pool's links, sizes and counts follow as MemBlock, uint and int fields.
void BlockPoolRecordClass::Describe(ClassBuilder<BlockPoolRecordClass> & c) {
  c.Method("zovra::com::MemBlock Add()", BlockPool_Add);
  c.Method("bool Expand(unsigned int numBlocks)", BlockPool_Expand);
  c.Method("void Remove(zovra::com::MemBlock block)", BlockPool_Remove);
  c.Member("first", "zovra::com::MemBlock", &Data::first);
  c.Member("last", "zovra::com::MemBlock", &Data::last);
  c.Member("free", "zovra::com::MemBlock", &Data::free);
  c.Member("blockSize", "uint", &Data::blockSize);
  c.Member("blockSpace", "uint", &Data::blockSpace);
  c.Member("numParts", "int", &Data::numParts);
  c.Member("numBlocks", "int", &Data::numBlocks);
  c.Member("totalSize", "uint", &Data::totalSize);
  c.Member("usedSpace", "uint", &Data::usedSpace);
}

// instCode and classDefinition use the type texts "Instantiation" and "ClassDefinition" without a
// name-space prefix, unlike every other type text in this file; oClass is typed as ObjectInfo.
void ObjectInfoRecordClass::Describe(ClassBuilder<ObjectInfoRecordClass> & c) {
  c.Member("prev", "zovra::com::ObjectInfo", &Data::prev);
  c.Member("next", "zovra::com::ObjectInfo", &Data::next);
  c.Member("instance", "zovra::com::Instance", &Data::instance);
  c.Member("name", "char *", &Data::name);
  c.Member("instCode", "Instantiation", &Data::instCode);
  c.Member("deleted", "bool", &Data::deleted);
  c.Member("oClass", "zovra::com::ObjectInfo", &Data::oClass);
  c.Member("instances", "zovra::sys::OldList", &Data::instances);
  c.Member("classDefinition", "ClassDefinition", &Data::classDefinition);
  c.Member("modified", "bool", &Data::modified);
}

}  // namespace zovra::com
