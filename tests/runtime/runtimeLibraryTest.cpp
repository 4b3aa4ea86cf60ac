/* The runtime library's load and unload, run the way the program starts: the data-access
 * library's load entry (a stand-in here, which only asks for the runtime) loads "zovra" first, and
 * the program's own start-up then imports it.
 */
#include "runtime/runtimeLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/bitmapFormat.h"
#include "graphics/displayDriver.h"
#include "graphics/extent.h"
#include "gui/controls/calendarControl.h"
#include "gui/controls/editBox.h"
#include "gui/controls/pathBox.h"
#include "gui/controls/valueEditors.h"
#include "object/containers/array.h"
#include "object/containers/container.h"
#include "object/modules/module.h"
#include "object/modules/objectSystemModule.h"
#include "system/translations.h"
#include "object/text/pathUtilities.h"
#include "system/bufferedFile.h"
#include "system/date.h"
#include "system/environment.h"
#include "system/unicode.h"
#include "system/win32.h"
#include "tests/object/registryFixture.h"

using namespace zovra;
using namespace zovra::com;

namespace {

int loadCalls;
std::vector<std::string> steps;

bool CountedLoad(Module * module) {
  loadCalls++;
  return LoadZovraModule(module);
}

/* The first step of the data-access library's load entry, which brings the runtime up (the
   library's own load is tested with it, in tests/data): the runtime is tested alone here, with
   its load calls counted. */
bool DataAccessStandIn(Module * module) {
  return eModule_LoadStatic(module, "zovra", publicAccess, CountedLoad, UnloadZovraModule) != nullptr;
}

class RuntimeLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loadCalls = 0;
    steps.clear();
    SetRuntimeLoadTrace([](const char * step) { steps.push_back(step); });
  }
  void TearDown() override {
    ReleaseApplication(app);
    SetRuntimeLoadTrace(nullptr);
  }

  /* The program's start-up: the Application, the data-access library, then the program's own
     import of the runtime. */
  void StartUp() {
    app = __zovra_COM_Initialize(1, 0, nullptr);
    ASSERT_NE(app, nullptr);
    dataAccess = eModule_LoadStatic(app, "ZDA", publicAccess, DataAccessStandIn, nullptr);
    ASSERT_NE(dataAccess, nullptr);
    zovra = eModule_LoadStatic(app, "zovra", publicAccess, CountedLoad, UnloadZovraModule);
    ASSERT_NE(zovra, nullptr);
  }

  static bool Imports(Module * importer, Module * module) {
    for (auto * sub = static_cast<SubModule *>(importer->module.modules.first); sub; sub = sub->next)
      if (sub->module == module) return true;
    return false;
  }

  Application * app = nullptr;
  Module * dataAccess = nullptr;
  Module * zovra = nullptr;
};

TEST_F(RuntimeLibraryTest, TheRuntimeLoadsOnceAheadOfTheDataAccessLibrary) {
  testing::internal::CaptureStdout();
  StartUp();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(loadCalls, 1);
  EXPECT_EQ(GetRuntimeLibraryModule(), zovra);
  /* allModules: the runtime ahead of the data-access library, which joined after its load. */
  std::vector<std::string> order;
  for (Module * m = static_cast<Module *>(app->app.allModules.first); m; m = m->module.next)
    order.push_back(m->module.name ? m->module.name : "");
  EXPECT_EQ(order, (std::vector<std::string>{"zovra", "ZDA"}));
  EXPECT_TRUE(Imports(dataAccess, zovra));
  EXPECT_TRUE(Imports(app, zovra));
  EXPECT_EQ(steps,
            (std::vector<std::string>{"create Date", "create File", "create Unicode", "create BitmapResource",
                                      "create CalendarControl", "create EditBox", "create PathBox", "create HTTPFile",
                                      "create ObjectSystem"}));
}

TEST_F(RuntimeLibraryTest, TheStandardSlotsOfClassAreZeroToNine) {
  StartUp();
  Class * cls = eSystem_FindClass(zovra, "class");
  ASSERT_NE(cls, nullptr);
  const char * const slots[] = {"OnDisplay",           "OnCompare", "OnCopy",      "OnFree",        "OnGetString",
                                "OnGetDataFromString", "OnEdit",    "OnSerialize", "OnUnserialize", "OnSaveEdit"};
  for (int vid = 0; vid < 10; vid++) {
    Method * method = eClass_FindMethod(cls, slots[vid], zovra);
    ASSERT_NE(method, nullptr) << slots[vid];
    EXPECT_EQ(method->vid, vid) << slots[vid];
  }
}

TEST_F(RuntimeLibraryTest, TemplateInstancesAreMadeOnce) {
  StartUp();
  Class * strings = eSystem_FindClass(zovra, "zovra::com::Array<String>");
  ASSERT_NE(strings, nullptr);
  EXPECT_EQ(eSystem_FindClass(zovra, "zovra::com::Array<String>"), strings);
  EXPECT_EQ(eSystem_FindClass(app, "zovra::com::Array<String>"), strings);
  EXPECT_NE(eSystem_FindClass(zovra, "zovra::com::Map<String, zovra::com::Map<String, String> >"), nullptr);
}

TEST_F(RuntimeLibraryTest, UnloadDestroysInCreationOrderThenTheTranslations) {
  StartUp();
  steps.clear();
  ReleaseApplication(app);
  app = nullptr;
  EXPECT_EQ(steps, (std::vector<std::string>{"destroy Date", "destroy File", "destroy Unicode",
                                             "destroy BitmapResource", "destroy CalendarControl", "destroy EditBox",
                                             "destroy PathBox", "destroy HTTPFile", "destroy ObjectSystem",
                                             "unload translations"}));
  EXPECT_EQ(GetRuntimeLibraryModule(), nullptr);
}

TEST_F(RuntimeLibraryTest, LoadUnloadLoadWorksAndFreesEveryBlock) {
  /* A first round warms whatever the process keeps for good (the allocator's pools themselves). */
  StartUp();
  ReleaseApplication(app);
  app = nullptr;
  const int live = LivePooledBlocks();
  loadCalls = 0;
  StartUp();
  EXPECT_EQ(loadCalls, 1);
  EXPECT_NE(eSystem_FindClass(zovra, "zovra::sys::DateTime"), nullptr);
  /* The edit boxes' shared Go To dialog is made with the instances, not shown, and goes with them. */
  Instance * goTo = gui::controls::EditBoxGoToDialog();
  ASSERT_NE(goTo, nullptr);
  EXPECT_STREQ(gui::Window::Of(goTo)->caption, "Go To");
  EXPECT_FALSE(gui::Window::autoCreate.Get(goTo));
  EXPECT_TRUE(gui::Window::isModal.Get(goTo));
  EXPECT_NE(zovra::gui::controls::PathBoxSelectDirectoryDialog(), nullptr);
  /* The File and image editors' dialogs, with their titles. */
  for (Instance * dialog : {gui::controls::FileEditorDialog(), gui::controls::ImageEditorDialog()}) {
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(gui::Window::autoCreate.Get(dialog));
  }
  EXPECT_STREQ(gui::Window::Of(gui::controls::FileEditorDialog())->caption, "Select File");
  EXPECT_STREQ(gui::Window::Of(gui::controls::ImageEditorDialog())->caption, "Select Image");
  ReleaseApplication(app);
  app = nullptr;
  EXPECT_EQ(gui::controls::EditBoxGoToDialog(), nullptr);
  EXPECT_EQ(gui::controls::FileEditorDialog(), nullptr);
  EXPECT_EQ(gui::controls::ImageEditorDialog(), nullptr);
  EXPECT_EQ(LivePooledBlocks(), live);
}

TEST_F(RuntimeLibraryTest, ASecondModuleLeavesTheRememberedOneAlone) {
  StartUp();
  steps.clear();
  /* Handles of classes the second module registers anew (the Unicode classes are not base-system
     names), and references the unregister functions would empty. */
  Class * const database = sys::UnicodeDatabase::_class;
  Property * const designer = DesignerBase::classDesigner.property;
  ASSERT_NE(database, nullptr);
  ASSERT_NE(designer, nullptr);
  Module * other = eModule_LoadStatic(app, "zovraAgain", publicAccess, LoadZovraModule, UnloadZovraModule);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(GetRuntimeLibraryModule(), zovra);
  EXPECT_TRUE(steps.empty()); /* no resolution, translations or instances for it */
  Class * again = eSystem_FindClass(other, "unicode_zc}zovra::sys::UnicodeDatabase");
  EXPECT_NE(again, nullptr);
  EXPECT_NE(again, database) << "registered anew in the second module";
  EXPECT_EQ(sys::UnicodeDatabase::_class, database);
  eModule_Unload(app, other);
  EXPECT_EQ(GetRuntimeLibraryModule(), zovra);
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(sys::UnicodeDatabase::_class, database);
  EXPECT_EQ(DesignerBase::classDesigner.property, designer);
  /* The first module's database still answers, and goes with it at the end. */
  EXPECT_EQ(sys::GetCharCategory(0xE4), sys::CharCategory::Ll);
}

TEST_F(RuntimeLibraryTest, PicturesGoThroughTheFormatsAndTheDriverTheLoadRegistered) {
  StartUp();
  for (const char * type : {"bmp", "jpg", "jpeg", "png", "rgb", "memorybmp"}) {
    Class * format = gfx::FindBitmapFormat(type);
    ASSERT_NE(format, nullptr) << type;
    EXPECT_EQ(format->module, zovra) << type;
  }
  Class * lfb = gfx::GetDisplayDriver("LFB");
  ASSERT_NE(lfb, nullptr);
  EXPECT_EQ(lfb->module, zovra);
  /* The formats registered ahead of their base in the fixed order still reach their own bodies
     through its slots: a picture saved and read back is the same. */
  const uint pixels[] = {0xFF112233u, 0xFF445566u, 0xFF778899u};
  Instance * picture = gfx::Bitmap::New();
  eInstance_IncRef(picture);
  ASSERT_TRUE(gfx::Bitmap_Allocate(picture, nullptr, 3, 1, 0, gfx::PixelFormat::pixelFormat888, false));
  memcpy(gfx::Bitmap::Of(picture)->picture, pixels, sizeof pixels);
  char folder[MAX_PATH + 1];
  ASSERT_TRUE(GetTempPathA(sizeof folder, folder));
  /* A PNG comes back with red in the lowest byte, as such pictures hold it. */
  const struct {
    const char * type;
    gfx::PixelFormat format;
    uint pixels[3];
  } cases[] = {{"bmp", gfx::PixelFormat::pixelFormat888, {0xFF112233u, 0xFF445566u, 0xFF778899u}},
               {"png", gfx::PixelFormat::pixelFormatRGBA, {0xFF332211u, 0xFF665544u, 0xFF998877u}}};
  for (const auto & c : cases) {
    const std::string path =
        std::string(folder) + "runtimeLoad-" + std::to_string(GetCurrentProcessId()) + "." + c.type;
    ASSERT_TRUE(gfx::Bitmap_Save(picture, path.c_str(), nullptr, nullptr)) << c.type;
    Instance * back = gfx::Bitmap::New();
    eInstance_IncRef(back);
    EXPECT_TRUE(gfx::Bitmap_Load(back, path.c_str(), nullptr, nullptr)) << c.type;
    const gfx::BitmapData * read = gfx::Bitmap::Of(back);
    ASSERT_EQ(read->width, 3) << c.type;
    ASSERT_EQ(read->pixelFormat, c.format) << c.type;
    for (int x = 0; x < 3; x++) EXPECT_EQ(reinterpret_cast<const uint *>(read->picture)[x], c.pixels[x]) << c.type;
    eInstance_DecRef(back);
    DeleteFileA(path.c_str());
  }
  eInstance_DecRef(picture);
}

TEST_F(RuntimeLibraryTest, DatesSpeakTheProgramsCatalogue) {
  /* The program's German catalogue, found from the fixtures' folder, names the months; the
     runtime's Unicode data makes "ä" a letter of the word. */
  char saved[sys::MAX_LOCATION] = "";
  sys::GetWorkingDir(saved, sizeof saved);
  char program[sys::MAX_LOCATION];
  ASSERT_TRUE(LocateModule(nullptr, program));
  std::string folder = program;
  folder = folder.substr(0, folder.find_last_of("\\/") + 1) + "translationFixtures\\disk";
  ASSERT_TRUE(sys::ChangeWorkingDir(folder.c_str()));
  sys::SetEnvironment("LANGUAGE", "de");
  StartUp();
  /* The program loads its catalogue after the runtime: the date names are made again with it. */
  LoadTranslatedStrings(app, "Sheetrelay");
  sys::DestroyDateModuleInstances();
  sys::CreateDateModuleInstances();
  sys::Date date = {};
  EXPECT_TRUE(sys::ParseDate(date, "8 M\xc3\xa4rz 2024"));
  EXPECT_EQ(date.year, 2024);
  EXPECT_EQ(date.month, sys::march);
  EXPECT_EQ(date.day, 8);
  sys::UnsetEnvironment("LANGUAGE");
  sys::ChangeWorkingDir(saved);
}

/* The calendar's weekday initials are looked up with their day as context, so the two "T"s and
   the two "S"s of the catalogue translate apart; without the program's catalogue they stay. */
TEST_F(RuntimeLibraryTest, WeekdayInitialsTranslateByTheirDay) {
  auto initials = [] {
    std::vector<std::string> texts;
    Instance * array = gui::controls::CalendarWeekDayInitials();
    if (!array) return texts;
    for (int i = 0; i < com::Array_GetCount(array); i++)
      texts.push_back(reinterpret_cast<char **>(com::Array::Of(array)->array)[i]);
    return texts;
  };
  char saved[sys::MAX_LOCATION] = "";
  sys::GetWorkingDir(saved, sizeof saved);
  char program[sys::MAX_LOCATION];
  ASSERT_TRUE(LocateModule(nullptr, program));
  std::string folder = program;
  folder = folder.substr(0, folder.find_last_of("\\/") + 1) + "translationFixtures\\disk";
  ASSERT_TRUE(sys::ChangeWorkingDir(folder.c_str()));
  sys::SetEnvironment("LANGUAGE", "de");
  StartUp();
  EXPECT_EQ(initials(), (std::vector<std::string>{"S", "M", "T", "W", "T", "F", "S"}));
  LoadTranslatedStrings(app, "Sheetrelay");
  gui::controls::DestroyCalendarControlModuleInstances();
  gui::controls::CreateCalendarControlModuleInstances();
  EXPECT_EQ(initials(), (std::vector<std::string>{"So", "M", "D", "W", "D", "F", "Sa"}));
  sys::UnsetEnvironment("LANGUAGE");
  sys::ChangeWorkingDir(saved);
}

TEST_F(RuntimeLibraryTest, TheOrderHasNinetyThreeLinesInPositionOrder) {
  int count = 0;
  const RuntimeModuleLine * lines = GetRuntimeModuleOrder(&count);
  ASSERT_EQ(count, 93);
  for (int i = 0; i < count; i++) EXPECT_EQ(lines[i].position, i + 1) << lines[i].name;
  EXPECT_STREQ(lines[0].name, "RegisterArchiveModule");
  EXPECT_STREQ(lines[74].name, "RegisterWindowModule");
  EXPECT_STREQ(lines[92].name, "RegisterOldListModule");
  EXPECT_TRUE(lines[90].built); /* the object system's own */
  for (int position : {88, 89, 93}) EXPECT_TRUE(lines[position - 1].built) << lines[position - 1].name;
}

/* Every line runs its own register function, classes before their bases included (the buffered
   file before File, File before IOChannel, the built-in container before Container): the slots
   the built-in container fills are Container's, and a buffered file reaches its own bodies through
   File's handles. */
TEST_F(RuntimeLibraryTest, ClassesRegisteredBeforeTheirBasesReachTheirBodies) {
  testing::internal::CaptureStdout();
  StartUp();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  int count = 0;
  const RuntimeModuleLine * lines = GetRuntimeModuleOrder(&count);
  for (int position : {2, 4, 5, 7, 76, 83, 84}) EXPECT_TRUE(lines[position - 1].built) << lines[position - 1].name;

  Class * builtIn = eSystem_FindClass(zovra, "zovra::com::BuiltInContainer");
  ASSERT_NE(builtIn, nullptr);
  const SlotHandle * operations[] = {&Container::GetFirst,      &Container::GetLast, &Container::GetPrev,
                                     &Container::GetNext,       &Container::GetData, &Container::SetData,
                                     &Container::GetAtPosition, &Container::Insert,  &Container::Add,
                                     &Container::Remove,        &Container::Move,    &Container::RemoveAll,
                                     &Container::Copy,          &Container::Find,    &Container::FreeIterator,
                                     &Container::GetCount,      &Container::Free,    &Container::Delete};
  for (const SlotHandle * operation : operations) {
    Method * own = eClass_FindMethod(builtIn, operation->name, zovra);
    ASSERT_NE(own, nullptr) << operation->name;
    EXPECT_EQ(own->vid, operation->Slot()) << operation->name;
  }

  char folder[MAX_PATH + 1];
  ASSERT_TRUE(GetTempPathA(sizeof folder, folder));
  const std::string path = std::string(folder) + "runtimeOrder-" + std::to_string(GetCurrentProcessId()) + ".txt";
  Instance * file = sys::FileOpenBuffered(path.c_str(), sys::FileOpenMode::write);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->_class, sys::BufferedFile::_class);
  eInstance_IncRef(file);
  EXPECT_EQ(sys::File::Write(file, "order", 1, 5), 5);
  eInstance_DecRef(file);
  file = sys::FileOpenBuffered(path.c_str(), sys::FileOpenMode::read);
  ASSERT_NE(file, nullptr);
  eInstance_IncRef(file);
  char text[8] = {};
  EXPECT_EQ(sys::File::Read(file, text, 1, sizeof text - 1), 5);
  EXPECT_STREQ(text, "order");
  EXPECT_TRUE(sys::File::Eof(file));
  eInstance_DecRef(file);
  DeleteFileA(path.c_str());
}

/* The window module's line (75) registers BoxItem and Extent alone, before the list module's line
   (93) brings their bases: the load places them behind Item and OldList as C++ lays them out. */
TEST_F(RuntimeLibraryTest, ExtentRegistersOnItsOwnLineBeforeTheList) {
  /* The line's register function brings no list of its own. */
  Application * alone = __zovra_COM_Initialize(1, 0, nullptr);
  ASSERT_NE(alone, nullptr);
  EXPECT_TRUE(gui::RegisterExtentClasses(alone));
  Class * list = eSystem_FindClass(alone, "zovra::sys::OldList");
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->internalDecl) << "only declared, as the base of Extent";
  ReleaseApplication(alone);

  testing::internal::CaptureStdout();
  StartUp();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(loadCalls, 1);
  Class * extent = eSystem_FindClass(zovra, "zovra::gui::Extent");
  Class * boxItem = eSystem_FindClass(zovra, "zovra::gui::BoxItem");
  ASSERT_TRUE(extent && boxItem);
  EXPECT_EQ(extent, gui::ExtentClass::_class);
  EXPECT_EQ(extent->base, eSystem_FindClass(zovra, "zovra::sys::OldList"));
  EXPECT_EQ(extent->type, structClass);
  EXPECT_EQ(extent->structSize, (int)sizeof(gui::Extent));
  gui::Extent region{};
  gui::BoxItem item{};
  const auto * base = reinterpret_cast<const char *>(&region);
  unsigned int offset = 0;
  ASSERT_NE(eClass_FindDataMemberAndOffset(extent, "count", &offset, zovra, nullptr, nullptr), nullptr);
  EXPECT_EQ((long)offset, reinterpret_cast<const char *>(&region.count) - base);
  EXPECT_EQ((long)boxItem->offset, reinterpret_cast<const char *>(&item.box) - reinterpret_cast<const char *>(&item));

  /* Boxes made through the registered BoxItem class, read through C++. */
  region.AddBox({1, 2, 3, 4});
  region.AddBox({5, 6, 7, 8});
  ASSERT_EQ(region.count, 2);
  const auto * last = static_cast<const gui::BoxItem *>(region.last);
  EXPECT_EQ(last->box.right, 7);
  region.Empty();
}

/* The trees and the list register at their own lines, late in the order: classes that only name
   them as member types (the registry's records, the sockets' lists) come earlier and are left as
   they were. */
TEST_F(RuntimeLibraryTest, TreesAndListsAreStructClassesOfTheRuntime) {
  StartUp();
  const struct {
    const char * name;
    ClassType type;
  } cases[] = {
      {"zovra::sys::BinaryTree", structClass},  {"zovra::sys::StringBinaryTree", structClass},
      {"zovra::sys::BTNode", noHeadClass},      {"zovra::sys::StringBTNode", noHeadClass},
      {"zovra::sys::OldList", structClass},     {"zovra::sys::OldLink", noHeadClass},
      {"zovra::sys::NamedLink64", noHeadClass},
  };
  for (const auto & c : cases) {
    Class * cls = eSystem_FindClass(zovra, c.name);
    ASSERT_NE(cls, nullptr) << c.name;
    EXPECT_EQ(cls->type, c.type) << c.name;
    EXPECT_EQ(cls->module, zovra) << c.name;
  }
  EXPECT_NE(eSystem_FindFunction(zovra, "zovra::sys::strcatf"), nullptr);
}

}  // namespace
