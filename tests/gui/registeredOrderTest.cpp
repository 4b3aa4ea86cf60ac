/* The GUI application's classes as registered, against tables transcribed from their
   definitions: the application's members, slots and properties in order, the interface
   drivers' 41 and the skins' 13 class-level slots, their class properties and defaults, and the
   enumerations. Code that calls through slot numbers or walks members relies on these orders. */
#include <gtest/gtest.h>

#include "gui/core/cursor.h"
#include "gui/core/guiApplication.h"
#include "gui/core/interface.h"
#include "gui/core/skin.h"
#include "object/types/dataTypes.h"
#include "tests/system/fileFixture.h"

using namespace zovra::com;

namespace {

// Fixture helpers: Find looks a class up by full name in app and only records a non-fatal failure
// when it is missing, so each caller still asserts the result before using it.
class RegisteredOrderTest : public FileFixture {
 protected:
  // Returns null after the failed expectation; the class name is streamed into the message so a
  // missing registration names itself.
  Class * Find(const char * name) {
    Class * cls = eSystem_FindClass(app, name);
    EXPECT_NE(cls, nullptr) << name;
    return cls;
  }
  /* The class's own virtual methods, each at `first` + its index. */
  void ExpectSlots(Class * cls, const std::vector<const char *> & names, int first) {
    // Each name at index i must be a virtual method whose vid is first + i; with first 10, the
    // second name in the list must sit in slot 11.
    for (size_t i = 0; i < names.size(); i++) {
      Method * method = eClass_FindMethod(cls, names[i], app);
      // ASSERT inside a void helper returns only from the helper, so the calling test carries on
      // with its later checks.
      ASSERT_NE(method, nullptr) << names[i];
      EXPECT_EQ(method->type, virtualMethod) << names[i];
      EXPECT_EQ(method->vid, first + (int)i) << names[i];
    }
    // The table size must end right after the last listed name, so the class adds no slots beyond
    // them; for Interface that is 10 + 41 = 51.
    EXPECT_EQ(cls->vTblSize, first + (int)names.size());
  }
};

// Slots 0 to 9 are taken by the root class, so the interface's own 41 slots must fill 10 to 50 in
// exactly the listed order.
TEST_F(RegisteredOrderTest, InterfaceHasItsFortyOneClassLevelSlotsAfterTheRootTen) {
  Class * cls = Find("zovra::gui::Interface");
  ASSERT_NE(cls, nullptr);
  ExpectSlots(cls,
              {"Initialize",
               "Terminate",
               "ProcessInput",
               "Wait",
               "Lock",
               "Unlock",
               "SetTimerResolution",
               "GraphicsDrivers",
               "EnsureFullScreen",
               "GetCurrentMode",
               "ScreenMode",
               "CreateRootWindow",
               "DestroyRootWindow",
               "SetRootWindowCaption",
               "PositionRootWindow",
               "OffsetWindow",
               "UpdateRootWindow",
               "SetRootWindowState",
               "ActivateRootWindow",
               "OrderRootWindow",
               "SetRootWindowColor",
               "FlashRootWindow",
               "StartMoving",
               "StopMoving",
               "GetMousePosition",
               "SetMousePosition",
               "SetMouseRange",
               "SetMouseCapture",
               "SetMouseCursor",
               "SetCaret",
               "ClearClipboard",
               "AllocateClipboard",
               "SaveClipboard",
               "LoadClipboard",
               "UnloadClipboard",
               "AcquireInput",
               "GetMouseState",
               "GetJoystickState",
               "GetKeyState",
               "SetIcon",
               "GetScreenArea"},
              10);
  // The class-level property "name" must be registered on the class itself, not on instances.
  ASSERT_NE(eClass_FindClassProperty(cls, "name"), nullptr);
  /* The base answers as every empty slot does: nothing, true for a bool. */
  EXPECT_TRUE(zovra::gui::Interface::Initialize(cls));
  // The base entry points are called directly with the class as their first argument, the same way
  // a slot call would pass it.
  EXPECT_EQ(zovra::gui::Interface::CreateRootWindow(cls, nullptr), nullptr);
}

TEST_F(RegisteredOrderTest, SkinHasItsThirteenSlotsAndClassPropertiesWithDefaults) {
  Class * cls = Find("zovra::gui::Skin");
  ASSERT_NE(cls, nullptr);
  ExpectSlots(cls,
              {"SystemFont", "CaptionFont", "GetDecorationsSize", "SetWindowMinimum", "SetWindowArea",
               "ShowDecorations", "IsMouseMoving", "IsMouseResizing", "CursorsBitmaps", "GetBitmap", "UpdateNonClient",
               "VerticalSBW", "HorizontalSBH"},
              10);
  // Class properties paired with the value eClass_GetProperty must return before any skin sets
  // them; most are zero, while the two disabled colours have non-zero defaults.
  const struct {
    const char * name;
    int64 value;
  } properties[] = {{"name", 0},
                    {"textMode", 0},
                    {"selectionColor", 0},
                    {"selectionText", 0},
                    {"disabledFrontColor", 0x808080},
                    {"disabledBackColor", 0xFFFFFF}};
  // Each property must exist before its value is read, so a missing one stops the test instead of
  // comparing against a null lookup.
  for (const auto & p : properties) {
    ASSERT_NE(eClass_FindClassProperty(cls, p.name), nullptr) << p.name;
    EXPECT_EQ(eClass_GetProperty(cls, p.name), p.value) << p.name;
  }
}

// Every enumeration must list exactly these names with these values, in this order.
TEST_F(RegisteredOrderTest, EnumerationValues) {
  const struct {
    const char * enumeration;
    std::vector<std::pair<const char *, int>> values;
  } table[] = {
      {"zovra::gui::SystemCursor",
       {{"arrow", 0},
        {"iBeam", 1},
        {"cross", 2},
        {"moving", 3},
        {"sizeNESW", 4},
        {"sizeNS", 5},
        {"sizeNWSE", 6},
        {"sizeWE", 7},
        {"hand", 8}}},
      {"zovra::gui::SkinBitmap", {{"minimize", 0}, {"maximize", 1}, {"restore", 2}, {"close", 3}}},
      {"zovra::gui::GuiErrorCode",
       {{"driverNotSupported", 0}, {"windowCreationFailed", 1}, {"graphicsLoadingFailed", 2}, {"modeSwitchFailed", 3}}},
  };
  for (const auto & e : table) {
    Class * cls = Find(e.enumeration);
    ASSERT_NE(cls, nullptr);
    // The enumeration's values hang off its class data as a linked list in registration order,
    // which is walked here in step with the table.
    auto * v = static_cast<EnumValue *>(static_cast<EnumClassData *>(cls->data)->values.first);
    for (const auto & [name, value] : e.values) {
      // A list shorter than the table ends the test at the first missing name.
      ASSERT_NE(v, nullptr) << e.enumeration << " " << name;
      EXPECT_STREQ(v->name, name) << e.enumeration;
      EXPECT_EQ(v->data, value) << e.enumeration << " " << name;
      // Advance in step with the table, so names and values are compared by position and not only
      // by presence.
      v = v->next;
    }
    // Once the table is used up, the list must also have ended: a surplus value fails here.
    EXPECT_EQ(v, nullptr) << e.enumeration;
  }
  // The GUI error codes are registered as a derivation of the system error-code enumeration.
  EXPECT_EQ(Find("zovra::gui::GuiErrorCode")->base, Find("zovra::sys::ErrorCode"));
}

TEST_F(RegisteredOrderTest, ApplicationMembersInTheirOrder) {
  const struct {
    const char * name;
    const char * type;
  } members[] = {{"textMode", "bool"},
                 {"interfaceDriver", "subclass(zovra::gui::Interface)"},
                 {"currentSkin", "subclass(zovra::gui::Skin)"},
                 {"desktop", "zovra::gui::Window"},
                 {"modeSwitching", "bool"},
                 {"fullScreenMode", "bool"},
                 {"fullScreen", "bool"},
                 {"resolution", "zovra::gfx::Resolution"},
                 {"pixelFormat", "zovra::gfx::PixelFormat"},
                 {"refreshRate", "int"},
                 {"driver", "char *"},
                 {"systemCursors", "zovra::gui::Cursor[9]"},
                 {"cursorUpdate", "bool"},
                 {"customCursors", "zovra::sys::OldList"},
                 {"timers", "zovra::sys::OldList"},
                 {"prevWindow", "zovra::gui::Window"},
                 {"windowCaptured", "zovra::gui::Window"},
                 {"windowMoving", "zovra::gui::Window"},
                 {"movingLast", "zovra::sys::Point"},
                 {"positionBefore", "zovra::sys::Point"},
                 {"sizeBefore", "zovra::sys::Size"},
                 {"movingPointer", "zovra::sys::Point"},
                 {"resizing", "bool"},
                 {"resizeX", "bool"},
                 {"resizeEndX", "bool"},
                 {"resizeY", "bool"},
                 {"resizeEndY", "bool"},
                 {"windowScrolling", "zovra::gui::Window"},
                 {"scrollBefore", "zovra::sys::Point"},
                 {"scrollStart", "zovra::sys::Point"},
                 {"cursorBackground", "zovra::gfx::Bitmap"},
                 {"caretOwner", "zovra::gui::Window"},
                 {"acquiredWindow", "zovra::gui::Window"},
                 {"acquiredPosition", "zovra::sys::Point"},
                 {"currentCursor", "zovra::gui::Cursor"},
                 {"alwaysEmptyInput", "bool"},
                 {"waitMutex", "zovra::sys::Mutex"},
                 {"waiting", "bool"},
                 {"lockMutex", "zovra::sys::Mutex"},
                 {"interimWindow", "zovra::gui::Window"},
                 {"caretVisible", "bool"},
                 {"appName", "char *"},
                 {"timerResolution", "uint"},
                 {"virtualScreen", "zovra::sys::Size"},
                 {"virtualScreenPos", "zovra::sys::Point"},
                 {"mainThread", "int64"}};
  // Data members and properties share one registration list, so the order of members is checked by
  // skipping the properties between them.
  Class * cls = Find("zovra::gui::GuiApplication");
  ASSERT_NE(cls, nullptr);
  // Walks the shared list from its head, reading each entry as a data member.
  auto * member = static_cast<DataMember *>(cls->membersAndProperties.first);
  for (const auto & m : members) {
    while (member && member->isProperty) member = member->next;
    // Running out of members before the table ends fails with the name that was expected next.
    ASSERT_NE(member, nullptr) << m.name;
    EXPECT_STREQ(member->name, m.name);
    // The declared type string is compared literally, so a form such as
    // "subclass(zovra::gui::Skin)" or an array bound like "[9]" must match character for
    // character.
    EXPECT_STREQ(member->dataTypeString, m.type) << m.name;
    member = member->next;
  }
  while (member && member->isProperty) member = member->next;
  // After the last expected member only properties may remain, so any extra data member fails
  // here.
  EXPECT_EQ(member, nullptr);
}

TEST_F(RegisteredOrderTest, ApplicationSlotsFollowMainAndItsPropertiesTheirOrder) {
  Class * cls = Find("zovra::gui::GuiApplication");
  ASSERT_NE(cls, nullptr);
  // Init, Cycle and Terminate are located relative to Main's slot rather than at fixed numbers, so
  // the test holds whatever slots the base classes occupy.
  Method * main = eClass_FindMethod(cls, "Main", app);
  ASSERT_NE(main, nullptr);
  // Init, Cycle and Terminate must take the three slots directly after Main, and the table must
  // end right after Terminate.
  ExpectSlots(cls, {"Init", "Cycle", "Terminate"}, main->vid + 1);
  // Main's slot must hold GuiApplication::Main itself, so the class does not replace its own entry
  // point.
  EXPECT_EQ(cls->_vTbl[main->vid], reinterpret_cast<Function>(&zovra::gui::GuiApplication::Main));

  const struct {
    const char * name;
    const char * type;
    bool get, set;
  } properties[] = {{"appName", "char *", true, true},
                    {"semaphore", "zovra::sys::Semaphore", true, false},
                    {"alwaysEmptyInput", "bool", true, true},
                    {"fullScreen", "bool", true, true},
                    {"resolution", "zovra::gfx::Resolution", true, true},
                    {"pixelFormat", "zovra::gfx::PixelFormat", true, true},
                    {"refreshRate", "int", true, true},
                    {"driver", "char *", true, true},
                    {"skin", "char *", true, true},
                    {"textMode", "bool", true, true},
                    {"desktop", "zovra::gui::Window", true, false},
                    {"drivers", "char **", true, false},
                    {"skins", "char **", true, false},
                    {"currentSkin", "subclass(zovra::gui::Skin)", true, false},
                    {"numDrivers", "int", true, false},
                    {"numSkins", "int", true, false},
                    {"timerResolution", "uint", false, true}};
  // The same shared list is walked again, this time skipping data members and reading each
  // remaining entry as a property.
  auto * entry = static_cast<Property *>(cls->membersAndProperties.first);
  for (const auto & p : properties) {
    while (entry && !entry->isProperty) entry = entry->next;
    ASSERT_NE(entry, nullptr) << p.name;
    EXPECT_STREQ(entry->name, p.name);
    EXPECT_STREQ(entry->dataTypeString, p.type) << p.name;
    // Accessor presence is compared as a bool, so "semaphore" must have a getter but no setter,
    // and "timerResolution" a setter but no getter.
    EXPECT_EQ(entry->Get != nullptr, p.get) << p.name;
    EXPECT_EQ(entry->Set != nullptr, p.set) << p.name;
    entry = entry->next;
  }
}

TEST_F(RegisteredOrderTest, AnyTwoCursorsCompareEqualAndACursorDiffersFromNone) {
  Class * cls = Find("zovra::gui::Cursor");
  ASSERT_NE(cls, nullptr);
  // The comparison is fetched from the class's table at the OnCompare slot and called with the
  // class first, the way a generic comparison would reach it.
  auto compare = reinterpret_cast<int (*)(Class *, Instance *, Instance *)>(cls->_vTbl[onCompareSlot]);
  Instance * a = zovra::gui::Cursor::New();
  Instance * b = zovra::gui::Cursor::New();
  // b differs from a only in its system cursor, yet the two still compare equal below.
  zovra::gui::Cursor::Of(b)->systemCursor = zovra::gui::SystemCursor::hand;
  EXPECT_EQ(compare(cls, a, b), 0);
  EXPECT_EQ(compare(cls, nullptr, nullptr), 0);
  // A null operand on either side gives 1, never -1; only null against null gives 0.
  EXPECT_EQ(compare(cls, a, nullptr), 1);
  EXPECT_EQ(compare(cls, nullptr, b), 1);
  eInstance_Delete(a);
  eInstance_Delete(b);
}

}  // namespace
