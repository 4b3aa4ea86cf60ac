/* Slot handles whatever the order classes register in. A class registered before its base is laid
   over a forward declaration; when the base comes, the registry moves the derived class's slots.
   The handles keep the method records and read their slots at each call, so every call through
   every handle reaches the right body in every order, in a first module and again in a second.
   Overrides of a virtual method no base declares are refused with their message, at once or, for
   a class whose base comes later, when it comes. */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "object/form/runtimeClass.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;

namespace {

/* Each body answers its own code plus the argument: the code says which body ran. */
int Shape_Area(Instance *, int x) { return 100 + x; }
int Box_Area(Instance *, int x) { return 200 + x; }
int Button_Area(Instance *, int x) { return 300 + x; }
int Box_Grow(Instance *, int x) { return 210 + x; }
int Button_Grow(Instance *, int x) { return 310 + x; }
int Button_Press(Instance *, int x) { return 320 + x; }
int Shape_Kind(int x) { return 150 + x; }
int Box_Scale(int x) { return 250 + x; }
int Button_Scale(int x) { return 350 + x; }

struct Shape : RuntimeClass<Shape> {
  static constexpr ClassDeclaration declaration{"demo::Shape", "", normalClass, publicAccess};
  struct Data {
    int a;
  };
  static inline VirtualMethod<int(Instance *, int)> Area{"int Area(int x)"};
  static inline VirtualMethod<bool(Instance *)> Visible{"bool Visible()"};
  static inline VirtualMethod<int(Instance *)> Sides{"int Sides()"};
  static inline ClassVirtual<int(int)> Kind{"int ::Kind(int x)"};
  static inline PropertyRef<int> a{"a", "int"};
  static void Describe(ClassBuilder<Shape> & c) {
    c.Member("a", "int", &Data::a);
    c.Virtual(Area, Shape_Area);
    c.Virtual(Visible);
    c.Virtual(Sides);
    c.Virtual(Kind, Shape_Kind);
    c.Property<&Data::a>(a);
  }
};

struct Box : RuntimeClass<Box> {
  static constexpr ClassDeclaration declaration{"demo::Box", "demo::Shape", normalClass, publicAccess};
  struct Data {
    double b;
  };
  static inline VirtualMethod<int(Instance *, int)> Grow{"int Grow(int x)"};
  static inline ClassVirtual<int(int)> Scale{"int ::Scale(int x)"};
  static inline ClassVirtual<bool(int)> Fits{"bool ::Fits(int x)"};
  static inline ClassVirtual<int(int)> Weight{"int ::Weight(int x)"};
  static inline PropertyRef<int> b{"b", "int"};
  static void Describe(ClassBuilder<Box> & c) {
    c.Member("b", "double", &Data::b);
    c.Virtual(Grow, Box_Grow);
    c.Virtual(Scale, Box_Scale);
    c.Virtual(Fits);
    c.Virtual(Weight);
    c.Override(Shape::Area, Box_Area);
    c.Property<&Data::b>(b);
  }
};

struct Button : RuntimeClass<Button> {
  static constexpr ClassDeclaration declaration{"demo::Button", "demo::Box", normalClass, publicAccess};
  struct Data {
    int c;
  };
  static inline VirtualMethod<int(Instance *, int)> Press{"int Press(int x)"};
  static inline PropertyRef<int> c{"c", "int"};
  static void Describe(ClassBuilder<Button> & d) {
    d.Member("c", "int", &Data::c);
    d.Override(Box::Grow, Button_Grow);
    d.Virtual(Press, Button_Press);
    d.Override(Shape::Area, Button_Area);
    d.Override(Box::Scale, Button_Scale);
    d.Property<&Data::c>(c);
  }
};

enum Level { shape, box, button };

bool RegisterLevel(Level level, Module * module) {
  switch (level) {
  case shape: return RegisterRuntimeClass<Shape>(module) != nullptr;
  case box: return RegisterRuntimeClass<Box>(module) != nullptr;
  case button: return RegisterRuntimeClass<Button>(module) != nullptr;
  }
  return false;
}

std::string OrderText(const std::array<Level, 3> & order) {
  static const char * const names[] = {"Shape", "Box", "Button"};
  std::string text;
  for (Level level : order) text += std::string(text.empty() ? "" : " ") + names[level];
  return text;
}

/* Every call through every handle, on instances of the classes `module` sees. */
void ExpectEveryCallReachesItsBody(Module * module) {
  Class * classes[3] = {eSystem_FindClass(module, "demo::Shape"), eSystem_FindClass(module, "demo::Box"),
                        eSystem_FindClass(module, "demo::Button")};
  for (Class * cls : classes) ASSERT_NE(cls, nullptr);
  Instance * s = eInstance_New(classes[shape]);
  Instance * b = eInstance_New(classes[box]);
  Instance * u = eInstance_New(classes[button]);
  ASSERT_TRUE(s && b && u);

  EXPECT_EQ(Shape::Area(s, 1), 101);
  EXPECT_EQ(Shape::Area(b, 1), 201);
  EXPECT_EQ(Shape::Area(u, 1), 301);
  EXPECT_EQ(Box::Grow(b, 2), 212);
  EXPECT_EQ(Box::Grow(u, 2), 312);
  EXPECT_EQ(Button::Press(u, 3), 323);
  /* Empty slots: true for a bool, zero otherwise. */
  EXPECT_TRUE(Shape::Visible(u));
  EXPECT_EQ(Shape::Sides(u), 0);
  /* Another object's table. */
  EXPECT_EQ(Shape::Area.Through(u, s, 4), 304);
  EXPECT_EQ(Box::Grow.Through(b, u, 4), 214);
  /* No instance: the declaring class's own table. */
  EXPECT_EQ(Shape::Area(nullptr, 5), 105);
  EXPECT_EQ(Box::Grow(nullptr, 5), 215);
  EXPECT_EQ(Button::Press(nullptr, 5), 325);
  /* Class-level operations, through the table of the class asked. */
  EXPECT_EQ(Shape::Kind(classes[button], 6), 156);
  EXPECT_EQ(Box::Scale(classes[box], 6), 256);
  EXPECT_EQ(Box::Scale(classes[button], 6), 356);
  EXPECT_TRUE(Box::Fits(classes[button], 6));
  EXPECT_EQ(Box::Weight(classes[button], 6), 0);
  EXPECT_EQ(Box::Weight.Of(classes[button]), nullptr) << "an empty slot has no body";

  /* Each level's data and property in one instance. */
  Shape::a.Set(u, 7);
  Box::b.Set(u, 8);
  Button::c.Set(u, 9);
  EXPECT_EQ(Shape::a.Get(u), 7);
  EXPECT_EQ(Box::b.Get(u), 8);
  EXPECT_EQ(Button::c.Get(u), 9);
  EXPECT_EQ(Shape::Of(u)->a, 7);
  EXPECT_EQ(Box::Of(u)->b, 8.0);
  EXPECT_EQ(Button::Of(u)->c, 9);

  eInstance_Delete(s);
  eInstance_Delete(b);
  eInstance_Delete(u);
}

class RegistrationOrderTest : public RegistryFixture {};

TEST_F(RegistrationOrderTest, EveryHandleReachesItsBodyInEveryOrder) {
  std::array<Level, 3> order = {shape, box, button};
  do {
    SCOPED_TRACE(OrderText(order));
    TearDown();
    SetUp();
    testing::internal::CaptureStdout();
    Module * first = NewModule(app, "first");
    for (Level level : order) EXPECT_TRUE(RegisterLevel(level, first));
    EXPECT_TRUE(AwaitedSlotsLanded(first));
    ExpectEveryCallReachesItsBody(first);

    /* The same code into a second module, in the reverse order: its classes are its own, the
       handles stay the first module's, and calls on either module's instances are right. */
    Module * second = NewModule(app, "second");
    std::array<Level, 3> reverse = order;
    std::reverse(reverse.begin(), reverse.end());
    for (Level level : reverse) EXPECT_TRUE(RegisterLevel(level, second));
    EXPECT_TRUE(AwaitedSlotsLanded(second));
    EXPECT_NE(eSystem_FindClass(second, "demo::Button"), Button::_class);
    ExpectEveryCallReachesItsBody(second);
    ExpectEveryCallReachesItsBody(first);
    eModule_Unload(app, second);
    ExpectEveryCallReachesItsBody(first);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  } while (std::next_permutation(order.begin(), order.end()));
}

/* ---- Class-level values in every order ---- */

/* A chain of three classes, each with class data and a class property of its own, each giving
   class-level values to its own and its bases' properties and its own class-level settings. */
struct Device : RuntimeClass<Device> {
  static constexpr ClassDeclaration declaration{.name = "demo::Device",
                                                .baseName = "",
                                                .type = normalClass,
                                                .declMode = publicAccess,
                                                .flags = ClassFlags::fixed,
                                                .designer = "DeviceDesigner",
                                                .defaultProperty = "serial"};
  struct Data {
    int serial;
  };
  struct ClassData {
    const char * model;
    int rank;
  };
  static inline ClassPropertyRef<const char *> model{"model", "char *"};
  static inline ClassPropertyRef<int> rank{"rank", "int"};
  static void Describe(ClassBuilder<Device> & c) {
    c.Member("serial", "int", &Data::serial);
    c.ClassDataProperty<&ClassData::model>(model);
    c.ClassDataProperty<&ClassData::rank>(rank);
    c.ClassLevelValue(model, "device");
  }
};

struct Printer : RuntimeClass<Printer> {
  static constexpr ClassDeclaration declaration{.name = "demo::Printer",
                                                .baseName = "demo::Device",
                                                .type = normalClass,
                                                .declMode = publicAccess,
                                                .flags = ClassFlags::noExpansion,
                                                .designer = "PrinterDesigner",
                                                .defaultProperty = "tray"};
  struct Data {
    int tray;
  };
  struct ClassData {
    int pages;
  };
  static inline ClassPropertyRef<int> pages{"pages", "int"};
  static void Describe(ClassBuilder<Printer> & c) {
    c.Member("tray", "int", &Data::tray);
    c.ClassDataProperty<&ClassData::pages>(pages);
    c.ClassLevelValue(Device::model, "printer");
    c.ClassLevelValue(Device::rank, 2);
    c.ClassLevelValue(pages, 10);
  }
};

struct Plotter : RuntimeClass<Plotter> {
  static constexpr ClassDeclaration declaration{.name = "demo::Plotter",
                                                .baseName = "demo::Printer",
                                                .type = normalClass,
                                                .declMode = publicAccess,
                                                .flags = ClassFlags::isRemote,
                                                .designer = "PlotterDesigner",
                                                .defaultProperty = "pen"};
  struct Data {
    int pen;
  };
  struct ClassData {
    int pens;
  };
  static inline ClassPropertyRef<int> pens{"pens", "int"};
  static void Describe(ClassBuilder<Plotter> & c) {
    c.Member("pen", "int", &Data::pen);
    c.ClassDataProperty<&ClassData::pens>(pens);
    c.ClassLevelValue(Device::model, "plotter");
    c.ClassLevelValue(Device::rank, 3);
    c.ClassLevelValue(Printer::pages, 20);
    c.ClassLevelValue(pens, 8);
  }
};

bool RegisterDevice(Level level, Module * module) {
  switch (level) {
  case shape: return RegisterRuntimeClass<Device>(module) != nullptr;
  case box: return RegisterRuntimeClass<Printer>(module) != nullptr;
  case button: return RegisterRuntimeClass<Plotter>(module) != nullptr;
  }
  return false;
}

std::string DeviceOrderText(const std::array<Level, 3> & order) {
  static const char * const names[] = {"Device", "Printer", "Plotter"};
  std::string text;
  for (Level level : order) text += std::string(text.empty() ? "" : " ") + names[level];
  return text;
}

TEST_F(RegistrationOrderTest, ClassLevelValuesOfEveryLevelAreKeptInEveryOrder) {
  std::array<Level, 3> order = {shape, box, button};
  do {
    SCOPED_TRACE(DeviceOrderText(order));
    TearDown();
    SetUp();
    testing::internal::CaptureStdout();
    for (Level level : order) EXPECT_TRUE(RegisterDevice(level, app));
    EXPECT_TRUE(AwaitedSlotsLanded(app));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    Class * device = Device::_class;
    Class * printer = Printer::_class;
    Class * plotter = Plotter::_class;
    ASSERT_TRUE(device && printer && plotter);

    /* Each class's values, for its own properties and its bases'. */
    EXPECT_STREQ(Device::model.Get(device), "device");
    EXPECT_STREQ(Device::model.Get(printer), "printer");
    EXPECT_EQ(Device::rank.Get(printer), 2);
    EXPECT_EQ(Printer::pages.Get(printer), 10);
    EXPECT_STREQ(Device::model.Get(plotter), "plotter");
    EXPECT_EQ(Device::rank.Get(plotter), 3);
    EXPECT_EQ(Printer::pages.Get(plotter), 20);
    EXPECT_EQ(Plotter::pens.Get(plotter), 8);
    /* The class data holds them where the C++ structures say. */
    EXPECT_STREQ(Device::ClassDataOf(plotter)->model, "plotter");
    EXPECT_EQ(Printer::ClassDataOf(plotter)->pages, 20);
    EXPECT_EQ(Plotter::ClassDataOf(plotter)->pens, 8);

    /* The settings of each declaration. */
    const struct {
      Class * cls;
      const char * designer;
      const char * defaultProperty;
      bool fixed, noExpansion, isRemote;
    } settings[] = {{device, "DeviceDesigner", "serial", true, false, false},
                    {printer, "PrinterDesigner", "tray", false, true, false},
                    {plotter, "PlotterDesigner", "pen", false, false, true}};
    for (const auto & k : settings) {
      EXPECT_STREQ(k.cls->designerClass, k.designer) << k.cls->fullName;
      EXPECT_STREQ(k.cls->defaultProperty, k.defaultProperty) << k.cls->fullName;
      EXPECT_EQ((bool)k.cls->fixed, k.fixed) << k.cls->fullName;
      EXPECT_EQ((bool)k.cls->noExpansion, k.noExpansion) << k.cls->fullName;
      EXPECT_EQ((bool)k.cls->isRemote, k.isRemote) << k.cls->fullName;
    }

    /* Instances of the last class carry every level's data. */
    Instance * p = Plotter::New();
    ASSERT_NE(p, nullptr);
    Device::Of(p)->serial = 1;
    Printer::Of(p)->tray = 2;
    Plotter::Of(p)->pen = 3;
    EXPECT_EQ(Device::Of(p)->serial + Printer::Of(p)->tray + Plotter::Of(p)->pen, 6);
    eInstance_Delete(p);
  } while (std::next_permutation(order.begin(), order.end()));
}

/* ---- Overrides of methods no base declares ---- */

int Spin_Body(Instance *, int x) { return x; }

/* A class of its own with a virtual method named like Shape's. */
struct Wheel : RuntimeClass<Wheel> {
  static constexpr ClassDeclaration declaration{"demo::Wheel", "", normalClass};
  static inline VirtualMethod<int(Instance *, int)> Spin{"int Spin(int x)"};
  static inline VirtualMethod<int(Instance *, int)> Area{"int Area(int x)"};
  static void Describe(ClassBuilder<Wheel> & c) {
    c.Virtual(Spin, Spin_Body);
    c.Virtual(Area, Spin_Body);
  }
};

/* Derived from Shape, it overrides one of Wheel's virtual methods (`foreign`). */
template <int foreign>
struct Stray : RuntimeClass<Stray<foreign>> {
  static constexpr ClassDeclaration declaration{"demo::Stray", "demo::Shape", normalClass};
  static void Describe(ClassBuilder<Stray> & c) { c.Override(foreign ? Wheel::Area : Wheel::Spin, Spin_Body); }
};

TEST_F(RegistrationOrderTest, AnOverrideOfAForeignVirtualIsRefusedWithItsMessage) {
  ASSERT_NE(RegisterRuntimeClass<Shape>(app), nullptr);
  ASSERT_NE(RegisterRuntimeClass<Wheel>(app), nullptr);
  const struct {
    Class * (*Register)(Module *);
    const char * message;
  } cases[] = {
      {RegisterRuntimeClass<Stray<0>>,
       "error: override Spin of class demo::Stray: expected a virtual method of its bases, found no method of that "
       "name\n"},
      {RegisterRuntimeClass<Stray<1>>,
       "error: override Area of class demo::Stray: expected a virtual method of its bases, found a virtual method of "
       "demo::Shape, not of demo::Wheel\n"},
  };
  for (const auto & k : cases) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(k.Register(app), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), k.message);
    EXPECT_EQ(eSystem_FindClass(app, "demo::Stray"), nullptr);
  }
}

TEST_F(RegistrationOrderTest, AForeignOverrideWaitingForItsBaseIsReportedWhenTheBaseComes) {
  ASSERT_NE(RegisterRuntimeClass<Wheel>(app), nullptr);
  testing::internal::CaptureStdout();
  EXPECT_NE(RegisterRuntimeClass<Stray<0>>(app), nullptr) << "its base is only declared: the check waits";
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  testing::internal::CaptureStdout();
  EXPECT_NE(RegisterRuntimeClass<Shape>(app), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "error: override Spin of class demo::Stray: expected a virtual method of its bases, found no method of "
            "that name\n");
  testing::internal::CaptureStdout();
  EXPECT_FALSE(AwaitedSlotsLanded(app));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "reported once";
}

/* Derived from a class that never registers. */
struct Orphan : RuntimeClass<Orphan> {
  static constexpr ClassDeclaration declaration{"demo::Orphan", "demo::Missing", normalClass};
  static void Describe(ClassBuilder<Orphan> & c) { c.Override(Shape::Area, Button_Area); }
};

TEST_F(RegistrationOrderTest, AnOverrideWhoseBaseNeverCameIsReported) {
  ASSERT_NE(RegisterRuntimeClass<Shape>(app), nullptr);
  ASSERT_NE(RegisterRuntimeClass<Orphan>(app), nullptr);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(AwaitedSlotsLanded(app));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "error: override Area of class demo::Orphan never landed: expected base demo::Missing to be registered, "
            "found only its forward declaration\n");
  /* The class goes with its module, and its check with it. */
  ReleaseApplication(app);
  app = nullptr;
  SetUp();
  EXPECT_TRUE(AwaitedSlotsLanded(app));
}

/* ---- A structure that acts as another class ---- */

int Mimic_Area(Instance *, int x) { return 400 + x; }
int Mimic_Spin(Instance *, int x) { return 410 + x; }

/* Fills Wheel's slots with bodies of its own, as the built-in container fills Container's. */
struct Mimic : RuntimeClass<Mimic> {
  static constexpr ClassDeclaration declaration{"demo::Mimic", "", normalClass};
  static void Describe(ClassBuilder<Mimic> & c) {
    c.VirtualAt(Wheel::Spin, Mimic_Spin);
    c.VirtualAt(Wheel::Area, Mimic_Area);
  }
};

/* The same, one slot off. */
struct Misfit : RuntimeClass<Misfit> {
  static constexpr ClassDeclaration declaration{"demo::Misfit", "", normalClass};
  static void Describe(ClassBuilder<Misfit> & c) { c.VirtualAt(Wheel::Area, Mimic_Area); }
};

TEST_F(RegistrationOrderTest, SharedSlotsAreCheckedOnceBothClassesExist) {
  for (bool modelFirst : {true, false}) {
    SCOPED_TRACE(modelFirst ? "Wheel first" : "Mimic first");
    TearDown();
    SetUp();
    testing::internal::CaptureStdout();
    Class * wheel = modelFirst ? RegisterRuntimeClass<Wheel>(app) : nullptr;
    EXPECT_NE(RegisterRuntimeClass<Mimic>(app), nullptr);
    if (!modelFirst) wheel = RegisterRuntimeClass<Wheel>(app);
    EXPECT_NE(wheel, nullptr);
    EXPECT_TRUE(AwaitedSlotsLanded(app));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    Instance * m = Mimic::New();
    EXPECT_EQ(Wheel::Spin(m, 1), 411);
    EXPECT_EQ(Wheel::Area(m, 1), 401);
    eInstance_Delete(m);
  }
  /* One slot off: refused at once when the class it acts as is there, reported when that class
     comes when it is not. */
  const char * const message = "error: Area of class demo::Misfit is at slot 10, where demo::Wheel has it at slot 11\n";
  testing::internal::CaptureStdout();
  EXPECT_EQ(RegisterRuntimeClass<Misfit>(app), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), message);
  TearDown();
  SetUp();
  ASSERT_NE(RegisterRuntimeClass<Misfit>(app), nullptr);
  testing::internal::CaptureStdout();
  ASSERT_NE(RegisterRuntimeClass<Wheel>(app), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), message);
  EXPECT_FALSE(AwaitedSlotsLanded(app));
}

}  // namespace
