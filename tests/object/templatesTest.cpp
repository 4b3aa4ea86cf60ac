/* Template classes: instantiation by name, argument arrays (positional, named, defaults,
   expressions, identifiers, arguments inherited from an instantiated base), derivation tests of
   instantiations, a derived class laid out again when its template base is completed, and the
   release of instantiations with their template. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "object/registry/registryInternal.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;

namespace {

bool DrawBody() { return true; }
bool PokeBody() { return true; }
bool PokeAgainBody() { return true; }
bool OwnBody() { return true; }

int constructed = 0;
bool CountingConstructor(void *) {
  constructed++;
  return true;
}

class TemplatesTest : public RegistryFixture {
 protected:
  Class * Register(const char * name, const char * base = nullptr, int size = 0,
                   bool (*constructor)(void *) = nullptr) {
    return eSystem_RegisterClass(normalClass, name, base, size, 0, constructor, nullptr, app, publicAccess,
                                 publicAccess);
  }
  Class * Find(const char * name) { return eSystem_FindClass(app, name); }

  static ClassTemplateParameter * AddType(Class * c, const char * name, const char * fallback = nullptr) {
    ClassTemplateArgument argument{};
    argument.dataTypeString = const_cast<char *>(fallback);
    return eClass_AddTemplateParameter(c, name, TemplateParameterType::type, nullptr, fallback ? &argument : nullptr);
  }
  static ClassTemplateParameter * AddIdentifier(Class * c, const char * name, TemplateMemberType kind,
                                                const char * fallback = nullptr) {
    ClassTemplateArgument argument{};
    argument.memberString = const_cast<char *>(fallback);
    return eClass_AddTemplateParameter(c, name, TemplateParameterType::identifier,
                                       reinterpret_cast<const void *>(static_cast<intptr_t>(kind)),
                                       fallback ? &argument : nullptr);
  }
  static ClassTemplateParameter * AddExpression(Class * c, const char * name, const char * type) {
    return eClass_AddTemplateParameter(c, name, TemplateParameterType::expression, type, nullptr);
  }

  /* A template of one type parameter T. */
  Class * OneParameterTemplate(const char * name) {
    Class * c = Register(name, nullptr, 4);
    AddType(c, "T");
    eClass_DoneAddingTemplateParameters(c);
    return c;
  }
};

const char * TypeText(Class * c, int position) {
  return position < c->numParams ? c->templateArgs[position].dataTypeString : nullptr;
}

void ExpectText(const char * actual, const char * expected) {
  if (expected)
    EXPECT_STREQ(actual, expected);
  else
    EXPECT_EQ(actual, nullptr);
}

TEST_F(TemplatesTest, SameTextAnswersSameRecordAnotherTextAnotherRecord) {
  Class * word = Register("Word");
  Class * array = Register("demo::Array", nullptr, 4);
  AddType(array, "T");
  eClass_DoneAddingTemplateParameters(array);

  Class * first = Find("Array<Word>");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Find("Array<Word>"), first);
  EXPECT_EQ(Find("demo::Array<Word>"), first);
  EXPECT_EQ(first->templateClass, array);
  EXPECT_STREQ(first->name, "Array<Word>");
  EXPECT_STREQ(first->fullName, "demo::Array<Word>");
  EXPECT_EQ(first->structSize, array->structSize);
  EXPECT_EQ(first->_vTbl, array->_vTbl);
  ASSERT_EQ(first->numParams, 1);
  EXPECT_STREQ(TypeText(first, 0), "Word");
  EXPECT_EQ(first->templateArgs[0].dataTypeClass, word);

  Class * spaced = Find("Array<Word >");
  ASSERT_NE(spaced, nullptr);
  EXPECT_NE(spaced, first);
  EXPECT_STREQ(spaced->name, "Array<Word >");
  EXPECT_STREQ(TypeText(spaced, 0), "Word");
  EXPECT_EQ(spaced->templateArgs[0].dataTypeClass, word);
  EXPECT_EQ(array->templatized.count, 2);

  EXPECT_EQ(Find("Nothing<Word>"), nullptr);
}

/* A name nesting deeper than any class of the system needs makes nothing: it is not followed down
   the stack nor copied level by level; a name within the bound is made, and found again by its
   own name. */
TEST_F(TemplatesTest, NestingOfNamesIsBounded) {
  Register("Word");
  OneParameterTemplate("Array");
  auto nested = [](int depth, const char * inner) {
    std::string name;
    for (int level = 0; level < depth; level++) name += "Array<";
    name += inner;
    for (int level = 0; level < depth; level++) name += ">";
    return name;
  };
  const int live = LivePooledBlocks();
  for (int depth : {17, 1600, 3200}) {
    EXPECT_EQ(Find(nested(depth, "Word").c_str()), nullptr) << depth;
    EXPECT_EQ(Find(("Array<" + std::string((size_t)depth, '<') + ">").c_str()), nullptr) << depth;
  }
  EXPECT_EQ(LivePooledBlocks(), live);

  Class * deepest = Find(nested(16, "Word").c_str());
  ASSERT_NE(deepest, nullptr);
  EXPECT_EQ(Find(deepest->name), deepest);
  EXPECT_EQ(TypeText(deepest, 0), nested(15, "Word"));
  ASSERT_NE(deepest->templateArgs[0].dataTypeClass, nullptr);
  EXPECT_EQ(deepest->templateArgs[0].dataTypeClass, Find(nested(15, "Word").c_str()));
}

/* A name whose argument list does not end it cannot be found again by that name (the lookup takes
   the text after ">" for a name-space part), so it makes nothing: before, every lookup of the same
   text made one more class. */
TEST_F(TemplatesTest, NameGoingOnAfterItsArgumentsMakesNothing) {
  Register("Word");
  OneParameterTemplate("demo::Array");
  const int live = LivePooledBlocks();
  for (const char * name : {"demo::Array<Word>x::y>", "demo::Array<Word>::z", "demo::Array<Word> x",
                            "demo::Array<Word>>", "demo::Array<demo::Array<Word>", "demo::Array<"}) {
    for (int round = 0; round < 3; round++) EXPECT_EQ(Find(name), nullptr) << name;
    EXPECT_EQ(LivePooledBlocks(), live) << name;
  }
  Class * made = Find("demo::Array<demo::Array<Word> >");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Find(made->fullName), made);
}

TEST_F(TemplatesTest, PositionalNamedAndDefaultArguments) {
  Class * trio = Register("Trio", nullptr, 4);
  AddType(trio, "A");
  AddType(trio, "B");
  AddType(trio, "C", "dc");
  eClass_DoneAddingTemplateParameters(trio);
  Class * dict = Register("Dict", nullptr, 4);
  AddType(dict, "K");
  AddType(dict, "V");
  AddType(dict, "D", "V"); /* a default naming another parameter takes that one's argument */
  eClass_DoneAddingTemplateParameters(dict);

  const struct {
    const char * text;
    const char *a, *b, *c;
  } cases[] = {
      {"Trio<x, y, z>", "x", "y", "z"},
      {"Trio<x>", "x", nullptr, "dc"},
      {"Trio<x, y, z, w, v>", "x", "y", "z"},           /* extra arguments ignored */
      {"Trio<B = y, z>", nullptr, "y", "z"},            /* positional ones continue after the named one */
      {"Trio<C = z, x>", nullptr, nullptr, "z"},        /* ...and fall off the end */
      {"Trio<Q = q, x>", "x", nullptr, "dc"},           /* unknown name dropped, positions start over */
      {"Trio<  x  ,B=  y  >", "x", "y", "dc"},          /* trimmed */
      {"Trio<Pair<a, b>, y>", "Pair<a, b>", "y", "dc"}, /* commas inside brackets stay */
      {"Dict<k, v>", "k", "v", "v"},
      {"Dict<k, v, d>", "k", "v", "d"},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.text);
    Class * instance = Find(c.text);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance->numParams, 3);
    ExpectText(TypeText(instance, 0), c.a);
    ExpectText(TypeText(instance, 1), c.b);
    ExpectText(TypeText(instance, 2), c.c);
  }
  /* The template's own array holds its defaults. */
  ASSERT_EQ(trio->numParams, 3);
  ExpectText(TypeText(trio, 0), nullptr);
  ExpectText(TypeText(trio, 2), "dc");
}

/* Types that name no registered class are read by the literal rules. The texts are chosen so that
   the types' own readers, once registered, give the same values. */
TEST_F(TemplatesTest, ExpressionArgumentsReadByTheirType) {
  enum Field { i, ui, i64, ui64, f, d };
  const struct {
    const char * type;
    const char * text;
    Field field;
    uint64 bits; /* the integer expected, as the field's bits */
    double real;
  } cases[] = {
      {"count", "0x10", i, 16, 0},
      {"count", "-7", i, (uint64)-7, 0},
      {"count", "010", i, 8, 0},
      {"count", "'a'", i, 'a', 0},
      {"count", "'\xE2\x82\xAC'", i, 0x20AC, 0},
      {"uint", "4000000000", ui, 4000000000u, 0},
      {"int64", "-5000000000", i64, (uint64)-5000000000LL, 0},
      {"uint64", "18446744073709551615", ui64, UINT64_MAX, 0},
      {"double", "2.5", d, 0, 2.5},
      {"float", "0.5", f, 0, 0.5},
  };
  int n = 0;
  for (const auto & c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.text);
    const std::string name = "Expr" + std::to_string(n++);
    Class * expr = Register(name.c_str(), nullptr, 4);
    AddExpression(expr, "v", c.type);
    eClass_DoneAddingTemplateParameters(expr);
    Class * instance = Find((name + "<" + c.text + ">").c_str());
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance->numParams, 1);
    const DataValue & value = instance->templateArgs[0].expression;
    switch (c.field) {
    case i: EXPECT_EQ(value.i, (int32_t)c.bits); break;
    case ui: EXPECT_EQ(value.ui, (uint)c.bits); break;
    case i64: EXPECT_EQ(value.i64, (int64)c.bits); break;
    case ui64: EXPECT_EQ(value.ui64, c.bits); break;
    case f: EXPECT_EQ(value.f, (float)c.real); break;
    case d: EXPECT_EQ(value.d, c.real); break;
    }
  }

  Class * quoted = Register("Quoted", nullptr, 4);
  AddExpression(quoted, "text", "label");
  eClass_DoneAddingTemplateParameters(quoted);
  const struct {
    const char *name, *expected;
  } texts[] = {
      {"Quoted<\"text\">", "text"},
      {"Quoted<\"open>", "open"}, /* the closing quote is optional */
      {"Quoted<\"a, b\" >", "a"}, /* arguments split at commas, quoted or not */
  };
  for (const auto & t : texts) {
    SCOPED_TRACE(t.name);
    Class * instance = Find(t.name);
    ASSERT_NE(instance, nullptr);
    EXPECT_STREQ(static_cast<const char *>(instance->templateArgs[0].expression.p), t.expected);
  }
}

TEST_F(TemplatesTest, BaseArgumentsTakeTheDerivedClassArguments) {
  Class * word = Register("Word");
  Class * number = Register("Number");
  Class * container = OneParameterTemplate("Container");
  Class * pair = Register("Pair", nullptr, 4);
  AddType(pair, "A");
  AddType(pair, "B");
  eClass_DoneAddingTemplateParameters(pair);

  Class * array = Register("Array", "Container<BT>", 4);
  AddType(array, "BT");
  eClass_DoneAddingTemplateParameters(array);
  ASSERT_NE(array->base, nullptr);
  EXPECT_EQ(array->base->templateClass, container);

  Class * words = Find("Array<Word>");
  ASSERT_NE(words, nullptr);
  ASSERT_EQ(words->numParams, 2);
  EXPECT_STREQ(TypeText(words, 0), "Word"); /* Container's T, given as BT */
  EXPECT_EQ(words->templateArgs[0].dataTypeClass, word);
  EXPECT_STREQ(TypeText(words, 1), "Word");
  EXPECT_STREQ(TypeText(array, 0), "BT"); /* the template itself keeps the name */

  /* A base argument that is itself an instantiation is written again with the derived arguments. */
  Class * map = Register("Map", "Container<Pair<MT, V>>", 4);
  AddType(map, "MT");
  AddType(map, "V");
  eClass_DoneAddingTemplateParameters(map);
  Class * instance = Find("Map<Word, Number>");
  ASSERT_NE(instance, nullptr);
  ASSERT_EQ(instance->numParams, 3);
  EXPECT_STREQ(TypeText(instance, 0), "Pair<Word, Number>");
  Class * nodeClass = instance->templateArgs[0].dataTypeClass;
  ASSERT_NE(nodeClass, nullptr);
  EXPECT_EQ(nodeClass->templateClass, pair);
  EXPECT_EQ(nodeClass->templateArgs[1].dataTypeClass, number);

  /* Only the first argument given: the second is named in the rebuilt text. */
  Class * half = Register("Half", "Container<Pair<B = V>>", 4);
  AddType(half, "V");
  eClass_DoneAddingTemplateParameters(half);
  Class * halfNumbers = Find("Half<Number>");
  ASSERT_NE(halfNumbers, nullptr);
  EXPECT_STREQ(TypeText(halfNumbers, 0), "Pair<B = Number>");
}

TEST_F(TemplatesTest, IdentifierArgumentsFindWhatTheyName) {
  Class * holder = Register("Holder", nullptr, 8);
  DataMember * size = eClass_AddDataMember(holder, "size", "int", 4, 4, publicAccess);
  DataMember * count = eClass_AddDataMember(holder, "count", "int", 4, 4, publicAccess);
  Property * length = eClass_AddProperty(holder, "length", "int", nullptr, nullptr, publicAccess);
  Method * clear = eClass_AddMethod(holder, "Clear", "void Clear()", nullptr, publicAccess);
  ASSERT_TRUE(size && count && length && clear);

  Class * probe = Register("Probe", nullptr, 4);
  AddIdentifier(probe, "M", TemplateMemberType::dataMember, "Holder::size");
  AddIdentifier(probe, "P", TemplateMemberType::prop);
  AddIdentifier(probe, "F", TemplateMemberType::method);
  eClass_DoneAddingTemplateParameters(probe);
  ClassTemplateParameter * m = static_cast<ClassTemplateParameter *>(probe->templateParams.first);
  EXPECT_EQ(m->defaultArg.member, size); /* defaults are resolved when the parameters are done */

  Class * given = Find("Probe<Holder::count, Holder::length, Holder::Clear>");
  ASSERT_NE(given, nullptr);
  EXPECT_EQ(given->templateArgs[0].member, count);
  EXPECT_EQ(given->templateArgs[1].prop, length);
  EXPECT_EQ(given->templateArgs[2].method, clear);
  Class * defaulted = Find("Probe<P = Holder::length>");
  ASSERT_NE(defaulted, nullptr);
  EXPECT_EQ(defaulted->templateArgs[0].member, size);
  EXPECT_STREQ(defaulted->templateArgs[0].memberString, "Holder::size");
  EXPECT_EQ(Find("Probe<Holder::missing>")->templateArgs[0].member, nullptr);

  /* A bare member name takes its class from the default's class part, here a type parameter. */
  Class * typed = Register("Typed", nullptr, 4);
  AddType(typed, "T");
  AddIdentifier(typed, "M", TemplateMemberType::dataMember, "T::size");
  eClass_DoneAddingTemplateParameters(typed);
  EXPECT_EQ(Find("Typed<Holder, count>")->templateArgs[1].member, count);
  EXPECT_EQ(Find("Typed<Holder>")->templateArgs[1].member, size);

  /* Without a class anywhere, the member is the instantiation's own (its template's). */
  Class * self = Register("Self", nullptr, 4);
  DataMember * own = eClass_AddDataMember(self, "own", "int", 4, 4, publicAccess);
  AddIdentifier(self, "M", TemplateMemberType::dataMember);
  eClass_DoneAddingTemplateParameters(self);
  EXPECT_EQ(Find("Self<own>")->templateArgs[0].member, own);
}

/* A word of a method's prototype naming a type parameter stands for the class's argument for it
   (an instantiation's, the one a derived class took from its base, the template's default); any
   other word is a class looked up by name, and a word naming no class answers none. */
TEST_F(TemplatesTest, PrototypeWordsNamingTypeParametersAreTheArguments) {
  Class * word = Register("Word");
  Class * number = Register("Number");
  Class * probe = Register("Probe", nullptr, 4);
  AddType(probe, "T", "Word");
  AddIdentifier(probe, "M", TemplateMemberType::dataMember);
  eClass_DoneAddingTemplateParameters(probe);
  Class * numbers = Find("Probe<Number>");
  Class * derived = Register("NumberProbe", "Probe<Number>", 4);
  Class * later = Find("Probe<Later>");
  ASSERT_TRUE(numbers && derived && later);
  const struct {
    Class * _class;
    const char * word;
    Class * expected;
    const char * what;
  } cases[] = {
      {numbers, "T", number, "an instantiation's argument"},
      {derived, "T", number, "a derived class's argument"},
      {probe, "T", word, "the template's default"},
      {numbers, "Word", word, "a class name"},
      {word, "Number", number, "a class name, no template"},
      {word, "T", nullptr, "a parameter of another class"},
      {numbers, "M", nullptr, "an identifier parameter"},
      {numbers, "Nowhere", nullptr, "no class"},
      {numbers, "", nullptr, "no word"},
      {later, "T", nullptr, "an argument naming no class yet"},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Class_FindPrototypeType(c._class, c.word), c.expected);
  }
  /* An argument's class registered after the instantiation is found once it is there. */
  Class * registeredLater = Register("Later");
  EXPECT_EQ(Class_FindPrototypeType(later, "T"), registeredLater);
}

TEST_F(TemplatesTest, IsDerivedComparesArguments) {
  Register("Word");
  Register("Number");
  Class * container = OneParameterTemplate("Container");
  Class * array = Register("Array", "Container<BT>", 4);
  AddType(array, "BT");
  eClass_DoneAddingTemplateParameters(array);

  Class * words = Find("Array<Word>");
  Class * spaced = Find("Array<Word >");
  Class * numbers = Find("Array<Number>");
  const struct {
    Class *_class, *from;
    bool expected;
    const char * what;
  } cases[] = {
      {words, spaced, true, "same argument texts"},
      {spaced, words, true, "same argument texts, other way"},
      {words, numbers, false, "different texts"},
      {words, array, true, "bare template matches its instantiations"},
      {array, words, false, "bare template is not one instantiation"},
      {words, Find("Container<Word>"), true, "base instantiation with the same argument"},
      {words, Find("Container<Number>"), false, "base instantiation with another argument"},
      {words, container, true, "bare base template"},
      {Find("Container<Word>"), words, false, "base is not derived from its derivative"},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c._class && c.from);
    EXPECT_EQ(eClass_IsDerived(c._class, c.from), c.expected);
  }
}

TEST_F(TemplatesTest, InstancesShareTheTemplateTableAndCountOnIt) {
  Class * box = Register("Box", nullptr, 8, CountingConstructor);
  AddType(box, "T");
  eClass_DoneAddingTemplateParameters(box);
  Class * instance = Find("Box<int>");
  ASSERT_NE(instance, nullptr);
  constructed = 0;
  const int before = box->count;
  Instance * object = eInstance_New(instance);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->_class, instance);
  EXPECT_EQ(constructed, 1);
  EXPECT_EQ(box->count, before + 1);
  eInstance_Delete(object);
  EXPECT_EQ(box->count, before);

  /* Virtual methods added later renew the template's table (enough of them to move it), which
     the instantiation shares. */
  Method * later = nullptr;
  for (int i = 0; i < 40; i++)
    later = eClass_AddVirtualMethod(box, ("Later" + std::to_string(i)).c_str(), "void Later()", (void *)PokeBody,
                                    publicAccess);
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(instance->_vTbl, box->_vTbl);
  EXPECT_EQ(instance->vTblSize, box->vTblSize);
  EXPECT_EQ(eClass_FindMethod(instance, "Later39", app), later);
}

/* Derived is registered over Box<T> before Box exists; Box is then completed with a base of one
   more slot, members, a virtual method and its parameter. */
TEST_F(TemplatesTest, DerivedRegisteredBeforeItsTemplateBaseIsLaidOutAgain) {
  Class * shape = Register("Shape", nullptr, 4);
  Method * draw = eClass_AddVirtualMethod(shape, "Draw", "void Draw()", (void *)DrawBody, publicAccess);

  Class * derived = Register("Derived", "Box<T>", 8);
  ASSERT_NE(derived, nullptr);
  DataMember * extra = eClass_AddDataMember(derived, "extra", "int", 4, 4, publicAccess);
  Method * own = eClass_AddVirtualMethod(derived, "Own", "void Own()", (void *)OwnBody, publicAccess);
  Class * declared = Find("Box");
  ASSERT_NE(declared, nullptr);
  EXPECT_TRUE(declared->internalDecl);
  ASSERT_NE(derived->base, nullptr);
  EXPECT_EQ(derived->base->templateClass, declared);

  Class * box = Register("Box", "Shape", 16);
  ASSERT_EQ(box, declared); /* completed in place */
  eClass_AddDataMember(box, "a", "int", 4, 4, publicAccess);
  eClass_AddDataMember(box, "b", "int", 4, 4, publicAccess);
  Method * poke = eClass_AddVirtualMethod(box, "Poke", "void Poke()", (void *)PokeBody, publicAccess);
  AddType(box, "T");
  eClass_DoneAddingTemplateParameters(box);

  Class * boxT = derived->base;
  EXPECT_EQ(Find("Box<T>"), boxT);
  EXPECT_EQ(boxT->_vTbl, box->_vTbl);
  EXPECT_EQ(boxT->vTblSize, box->vTblSize);
  EXPECT_EQ(boxT->structSize, box->structSize);

  EXPECT_EQ(derived->offset, box->structSize);
  EXPECT_EQ(derived->structSize, box->structSize + 8);
  EXPECT_EQ(extra->offset, 0);
  EXPECT_EQ(derived->startMemberID, box->memberID);
  EXPECT_EQ(extra->id, box->memberID);

  ASSERT_EQ(derived->vTblSize, box->vTblSize + 1);
  EXPECT_EQ(own->vid, box->vTblSize);
  EXPECT_EQ(derived->_vTbl[draw->vid], reinterpret_cast<Function>(DrawBody));
  EXPECT_EQ(derived->_vTbl[poke->vid], reinterpret_cast<Function>(PokeBody));
  EXPECT_EQ(derived->_vTbl[own->vid], reinterpret_cast<Function>(OwnBody));

  /* An override in the template reaches the class derived from its instantiation. */
  eClass_AddMethod(box, "Poke", nullptr, (void *)PokeAgainBody, publicAccess);
  EXPECT_EQ(derived->_vTbl[poke->vid], reinterpret_cast<Function>(PokeAgainBody));
  EXPECT_EQ(eClass_FindMethod(boxT, "Poke", app), poke);

  ASSERT_EQ(derived->numParams, 1);
  EXPECT_STREQ(TypeText(derived, 0), "T");
}

/* An instantiation made while its template is only declared is no declaration itself: its name
   is not finished by a registration, and once the template comes, classes over it take its
   family. */
TEST_F(TemplatesTest, AnInstantiationOfADeclaredTemplateHasItsOwnDeclarationFlag) {
  Class * early = Register("Early", "Pair<T>", 4);
  ASSERT_NE(early, nullptr);
  Class * declared = Find("Pair");
  Class * pairT = Find("Pair<T>");
  ASSERT_TRUE(declared && pairT);
  EXPECT_TRUE(declared->internalDecl);
  EXPECT_FALSE(pairT->internalDecl);

  /* Registering the instantiation's name is a redefinition, not the completion of a declaration. */
  testing::internal::CaptureStdout();
  EXPECT_EQ(Register("Pair<T>", nullptr, 4), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(Find("Pair<T>"), pairT);
  EXPECT_EQ(pairT->templateClass, declared);

  /* The template comes as a structure: the class over its instantiation becomes a headerless
     block, the next class over it too. */
  Class * pair =
      eSystem_RegisterClass(structClass, "Pair", nullptr, 8, 0, nullptr, nullptr, app, publicAccess, publicAccess);
  ASSERT_EQ(pair, declared);
  EXPECT_FALSE(pairT->internalDecl);
  EXPECT_EQ(pairT->type, structClass);
  EXPECT_EQ(early->type, noHeadClass);
  Class * later = Register("Later", "Pair<T>", 4);
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(later->type, noHeadClass);
}

TEST_F(TemplatesTest, UnregisteringTheTemplateReleasesItsInstantiations) {
  Class * number = Register("Number");
  const int blocksBefore = LivePooledBlocks();

  Class * vault = Register("Vault", nullptr, 8);
  AddType(vault, "T", "Number");
  AddExpression(vault, "label", "label");
  AddIdentifier(vault, "M", TemplateMemberType::dataMember, "Vault::secret");
  eClass_AddDataMember(vault, "secret", "int", 4, 4, publicAccess);
  eClass_DoneAddingTemplateParameters(vault);
  Class * sub = Register("Sub", "Vault<Number, \"sub\">", 4);
  AddType(sub, "U");
  eClass_DoneAddingTemplateParameters(sub);
  for (const char * name : {"Vault<Number, \"a\">", "Vault<T = Number, label = \"b\", M = secret>", "Vault<>",
                            "Sub<Number>", "Sub<Vault<Number>>"})
    ASSERT_NE(Find(name), nullptr) << name;
  EXPECT_EQ(Find("Sub<Number>")->templateArgs[0].dataTypeClass, number);

  app->module.classes.Remove(sub);
  eClass_Unregister(sub);
  EXPECT_EQ(Find("Sub<Number>"), nullptr);
  app->module.classes.Remove(vault);
  eClass_Unregister(vault);
  EXPECT_EQ(Find("Vault<Number, \"a\">"), nullptr);
  EXPECT_EQ(LivePooledBlocks(), blocksBefore);
}

}  // namespace

namespace {

std::vector<void *> selfWatched;
void RecordSelfWatch(void * instance) { selfWatched.push_back(instance); }

/* Watchers and class properties belong to the template: an instantiation made before them sees
   them too. */
TEST_F(TemplatesTest, InstantiationsSeeTheirTemplatesWatchersAndClassProperties) {
  Register("Word");
  Class * box = OneParameterTemplate("Box");
  Property * content = eClass_AddProperty(box, "content", "int", nullptr, nullptr, publicAccess);
  Class * wordBox = Find("Box<Word>");
  ASSERT_NE(wordBox, nullptr);

  selfWatched.clear();
  eProperty_SelfWatch(box, "content", RecordSelfWatch);
  Instance * instance = eInstance_New(wordBox);
  ASSERT_NE(instance, nullptr);
  eInstance_FireSelfWatchers(instance, content);
  EXPECT_EQ(selfWatched, std::vector<void *>{instance});
  eInstance_Delete(instance);

  static int64 stored;
  stored = 0;
  ASSERT_NE(eClass_AddClassProperty(
                box, "limit", "int", (void *)+[](Class *, int64 v) { stored = v; },
                (void *)+[](Class *) -> int64 { return stored; }),
            nullptr);
  eClass_SetProperty(wordBox, "limit", 7);
  EXPECT_EQ(eClass_GetProperty(wordBox, "limit"), 7);
}

}  // namespace
