/* Classes to write and read as JSON, and a registry that has them.
 *
 * demo::Person is the small example (a name and a count); demo::Kinds holds one member of every
 * kind the JSON module handles: texts, signed and unsigned numbers of each width, double, float,
 * bool, SetBool, an enumeration, a structure, an object, arrays of numbers, texts, structures and
 * objects, a bit class, a unit, a private member, a number property and a structure property.
 * Their destructors free what they hold, so that a leak check sees what reading left behind.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "object/containers/array.h"
#include "object/containers/builtInContainer.h"
#include "object/containers/container.h"
#include "object/types/dataTypes.h"
#include "object/serialization/serialization.h"
#include "system/json.h"
#include "system/tempFile.h"
#include "tests/system/fileFixture.h"

namespace jsondemo {

using namespace zovra::com;
using namespace zovra::sys;

enum Colour : int32_t { red = 0, green = 1, blue = 2 };

struct ColourClass : RuntimeClass<ColourClass> {
  static constexpr ClassDeclaration declaration{"demo::Colour", "", enumClass};
  static constexpr EnumEntry values[] = {{"red", red}, {"green", green}, {"blue", blue}};
};

struct FlagsClass : RuntimeClass<FlagsClass> {
  static constexpr ClassDeclaration declaration{"demo::Flags", "uint", bitClass};
  static constexpr BitField bits[] = {{"bold", "bool", 1, 0}, {"italic", "bool", 1, 1}};
};

struct MillimetersClass : RuntimeClass<MillimetersClass> {
  static constexpr ClassDeclaration declaration{"demo::Millimeters", "double", unitClass};
};

struct Point : RuntimeClass<Point> {
  static constexpr ClassDeclaration declaration{"demo::Point", "", structClass};
  struct Data {
    int x;
    int y;
  };
  static void Describe(ClassBuilder<Point> & c) {
    c.Member("x", "int", &Data::x);
    c.Member("y", "int", &Data::y);
  }
};

struct Person : RuntimeClass<Person> {
  static constexpr ClassDeclaration declaration{"demo::Person", "", normalClass};
  struct Data {
    char * name;
    int count;
  };
  static void Destruct(Instance * self) { eSystem_Delete(Of(self)->name); }
  static void Describe(ClassBuilder<Person> & c) {
    c.Member("name", "String", &Data::name);
    c.Member("count", "int", &Data::count);
  }
};

struct Kinds : RuntimeClass<Kinds> {
  static constexpr ClassDeclaration declaration{"demo::Kinds", "", normalClass};
  struct Data {
    char * text;
    int integer;
    uint unsignedInt;
    int64 big;
    uint64 huge;
    double real;
    float single;
    bool32 flag;
    SetBool maybe;
    Colour colour;
    int16_t shortInt;
    byte octet;
    Point::Data point;
    Instance * person;
    Instance * numbers;      /* Array<int> */
    Instance * words;        /* Array<String> */
    Instance * points;       /* Array<demo::Point> */
    Instance * people;       /* Array<demo::Person> */
    uint flags;              /* demo::Flags */
    double length;           /* demo::Millimeters */
    int secret;              /* private */
    int levelStore;          /* behind the property level */
    Point::Data cornerStore; /* behind the structure property corner */
  };
  static inline PropertyRef<int> level{"level", "int"};
  static inline StructPropertyRef<Point::Data> corner{"corner", "demo::Point"};

  static void SetLevel(Instance * self, int value) { Of(self)->levelStore = value; }
  static int GetLevel(Instance * self) { return Of(self)->levelStore; }
  static void SetCorner(Instance * self, const Point::Data * value) { Of(self)->cornerStore = *value; }
  static void GetCorner(Instance * self, Point::Data * value) { *value = Of(self)->cornerStore; }

  static void Destruct(Instance * self) {
    Data * d = Of(self);
    eSystem_Delete(d->text);
    CallOnFree(Person::_class, d->person);
    for (Instance * array : {d->numbers, d->words, d->points, d->people})
      if (array) CallOnFree(array->_class, array);
  }
  static void Describe(ClassBuilder<Kinds> & c) {
    c.Member("text", "String", &Data::text);
    c.Member("integer", "int", &Data::integer);
    c.Member("unsignedInt", "uint", &Data::unsignedInt);
    c.Member("big", "int64", &Data::big);
    c.Member("huge", "uint64", &Data::huge);
    c.Member("real", "double", &Data::real);
    c.Member("single", "float", &Data::single);
    c.Member("flag", "bool", &Data::flag);
    c.Member("maybe", "zovra::sys::SetBool", &Data::maybe);
    c.Member("colour", "demo::Colour", &Data::colour);
    c.Member("shortInt", "short", &Data::shortInt);
    c.Member("octet", "byte", &Data::octet);
    c.Member("point", "demo::Point", &Data::point);
    c.Member("person", "demo::Person", &Data::person);
    c.Member("numbers", "zovra::com::Array<int>", &Data::numbers);
    c.Member("words", "zovra::com::Array<String>", &Data::words);
    c.Member("points", "zovra::com::Array<demo::Point>", &Data::points);
    c.Member("people", "zovra::com::Array<demo::Person>", &Data::people);
    c.Member("flags", "demo::Flags", &Data::flags);
    c.Member("length", "demo::Millimeters", &Data::length);
    c.Member("secret", "int", &Data::secret, privateAccess);
    c.Member("levelStore", "int", &Data::levelStore, privateAccess);
    c.Member("cornerStore", "demo::Point", &Data::cornerStore, privateAccess);
    c.Property<SetLevel, GetLevel>(level);
    c.Property<SetCorner, GetCorner>(corner);
  }
};

}  // namespace jsondemo

/* A registry with the whole runtime (FileFixture) and the demo classes. */
class JSONFixture : public FileFixture {
 protected:
  void SetUp() override {
    using namespace zovra::com;
    FileFixture::SetUp();
    ASSERT_NE(RegisterRuntimeClass<jsondemo::ColourClass>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<jsondemo::FlagsClass>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<jsondemo::MillimetersClass>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<jsondemo::Point>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<jsondemo::Person>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<jsondemo::Kinds>(app), nullptr);
  }

  zovra::com::Class * Find(const char * name) { return zovra::com::eSystem_FindClass(app, name); }

  /* What WriteJSONObject writes for `object`. */
  static std::string Written(zovra::com::Class * type, void * object, int indent = 0) {
    using namespace zovra::sys;
    zovra::com::Instance * file = TempFile::New();
    zovra::com::eInstance_IncRef(file);
    WriteJSONObject(file, type, object, indent);
    std::string text((const char *)TempFile::buffer.Get(file), File::GetSize(file));
    zovra::com::eInstance_DecRef(file);
    return text;
  }

  /* Reads `text` as one object of `type` into *object; what was printed goes to `printed`. */
  static zovra::sys::JSONResult Read(const std::string & text, zovra::com::Class * type, void ** object,
                                     std::string * printed = nullptr) {
    using namespace zovra::sys;
    zovra::com::Instance * file = TempFile::New();
    zovra::com::eInstance_IncRef(file);
    if (!text.empty()) File::Write(file, text.data(), 1, (uint)text.size());
    File::Seek(file, 0, FileSeekMode::start);
    zovra::com::Instance * parser = JSONParser::New();
    zovra::com::eInstance_IncRef(parser);
    JSONParser::Of(parser)->f = file;
    ::testing::internal::CaptureStdout();
    const JSONResult result = JSONParser_GetObject(parser, type, object);
    fflush(stdout);
    const std::string output = ::testing::internal::GetCapturedStdout();
    if (printed) *printed = output;
    zovra::com::eInstance_DecRef(parser);
    zovra::com::eInstance_DecRef(file);
    return result;
  }

  /* A Kinds object read from `text`, or null; the caller releases it with Release. */
  zovra::com::Instance * ReadKinds(const std::string & text, zovra::sys::JSONResult * result = nullptr,
                                   std::string * printed = nullptr) {
    void * object = nullptr;
    const zovra::sys::JSONResult r = Read(text, jsondemo::Kinds::_class, &object, printed);
    if (result) *result = r;
    return static_cast<zovra::com::Instance *>(object);
  }
  static void Release(zovra::com::Instance * object) {
    if (object) zovra::com::eInstance_DecRef(object);
  }
};
