/* The declaration form of run-time classes beyond plain members and virtual methods: class-level
   settings and class data, enumerations and bit classes as tables, generated, struct-valued and
   conversion properties with their options, typed standard methods, member groups, template
   parameters, derived structures, names written once in prototypes, and a window-sized class that
   stays one line per entry and is checked against its C++ layout. */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "object/types/dataTypes.h"
#include "object/form/runtime.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;

namespace {

/* ---- Enumerations and bit classes as tables ---- */

struct WindowStateClass : RuntimeClass<WindowStateClass> {
  // The table's order is the registration order; each entry is a name and its value, and the test
  // reads minimized back as 1, maximized as 2, and expects the class's largest value to be 2.
  static constexpr ClassDeclaration declaration{"demo::WindowState", "", enumClass};
  static constexpr EnumEntry values[] = {{"normal", 0}, {"minimized", 1}, {"maximized", 2}};
};

// Each BitField is name, type, width in bits and lowest bit, so these three one-bit flags take
// bits 0, 1 and 2.
struct BorderBitsClass : RuntimeClass<BorderBitsClass> {
  static constexpr ClassDeclaration declaration{"demo::BorderBits", "", bitClass};
  static constexpr BitField contour{"contour", "bool", 1, 0};
  static constexpr BitField fixed{"fixed", "bool", 1, 1};
  static constexpr BitField sizable{"sizable", "bool", 1, 2};
  // The bits table is what registration reads; a field declared above but left out of it would not
  // become a member of the class.
  static constexpr BitField bits[] = {contour, fixed, sizable};
};

// Based on demo::BorderBits, whose three flags fit inside the six-bit borderBits field at bit 0;
// the other flags sit higher, with bits 7 to 9 and 12 to 20 left unused.
struct WindowBitsClass : RuntimeClass<WindowBitsClass> {
  static constexpr ClassDeclaration declaration{"demo::WindowBits", "demo::BorderBits", bitClass};
  // Six bits wide from bit 0, so its mask is 0x3f and it holds a whole demo::BorderBits value, as
  // its type string says.
  static constexpr BitField borderBits{"borderBits", "demo::BorderBits", 6, 0};
  static constexpr BitField hidden{"hidden", "bool", 1, 6};
  static constexpr BitField stayOnTop{"stayOnTop", "bool", 1, 10};
  static constexpr BitField modal{"modal", "bool", 1, 11};
  static constexpr BitField hasMaximize{"hasMaximize", "bool", 1, 21};
  static constexpr BitField hasMinimize{"hasMinimize", "bool", 1, 22};
  static constexpr BitField hasClose{"hasClose", "bool", 1, 23};
  static constexpr BitField bits[] = {borderBits, hidden, stayOnTop, modal, hasMaximize, hasMinimize, hasClose};
};

class DeclarationFormTest : public RegistryFixture {};

// Walks the enumeration's value list by name and returns the stored value, or -1 when no entry has
// that name; none of the tables here uses -1 as a value, so the two cannot be confused.
int64 EnumValueOf(Class * cls, const char * name) {
  auto * data = static_cast<EnumClassData *>(cls->data);
  for (auto * v = static_cast<zovra::com::EnumValue *>(data->values.first); v; v = v->next)
    if (!strcmp(v->name, name)) return v->data;
  return -1;
}

TEST_F(DeclarationFormTest, EnumerationAndBitClassTablesRegisterInOrder) {
  Class * state = RegisterRuntimeClass<WindowStateClass>(app);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->type, enumClass);
  EXPECT_EQ(EnumValueOf(state, "minimized"), 1);
  EXPECT_EQ(EnumValueOf(state, "maximized"), 2);
  // largest is the greatest value registered, here maximized's 2.
  EXPECT_EQ(static_cast<EnumClassData *>(state->data)->largest, 2);

  ASSERT_NE(RegisterRuntimeClass<BorderBitsClass>(app), nullptr);
  Class * bits = RegisterRuntimeClass<WindowBitsClass>(app);
  ASSERT_NE(bits, nullptr);
  unsigned offset = 0;
  // The lookup returns a data member; in a bit class the test reads it as a BitMember to check the
  // position and mask taken from the table.
  auto * modal =
      reinterpret_cast<BitMember *>(eClass_FindDataMemberAndOffset(bits, "modal", &offset, app, nullptr, nullptr));
  ASSERT_NE(modal, nullptr);
  EXPECT_EQ(modal->pos, 11);
  EXPECT_EQ(modal->mask, 1ull << 11);
  auto * border =
      reinterpret_cast<BitMember *>(eClass_FindDataMemberAndOffset(bits, "borderBits", &offset, app, nullptr, nullptr));
  ASSERT_NE(border, nullptr);
  // Width 6 at position 0 gives a mask of 0x3f.
  EXPECT_EQ(border->mask, 0x3full);
  EXPECT_STREQ(border->dataTypeString, "demo::BorderBits");

  // The table's fields read and write their bits.
  uint64 word = WindowBitsClass::borderBits.Set(0, 7);
  // borderBits.Set(0, 7) gives 0x7, and setting modal at bit 11 adds 0x800, so the word becomes
  // 0x807; clearing modal again leaves 0x7, and the six-bit field still reads 7.
  word = WindowBitsClass::modal.Set(word, 1);
  EXPECT_EQ(word, 0x807ull);
  EXPECT_EQ(WindowBitsClass::borderBits.Get(word), 7u);
  EXPECT_EQ(WindowBitsClass::modal.Set(word, 0), 0x7ull);
}

TEST(BitFieldTable, OverlapsAndOverflowAreFound) {
  static constexpr BitField good[] = {{"a", "bool", 1, 0}, {"b", "uint", 4, 1}};
  static constexpr BitField overlapping[] = {{"a", "uint", 3, 0}, {"b", "bool", 1, 2}};
  static constexpr BitField outside[] = {{"a", "uint", 4, 30}};
  // BitFieldsDisjoint is checked at compile time against a word width: good uses bits 0 and 1 to
  // 4; overlapping gives a bits 0 to 2 and b bit 2; outside needs bits 30 to 33 of a 32-bit word.
  static_assert(BitFieldsDisjoint(good, 32));
  static_assert(!BitFieldsDisjoint(overlapping, 32));
  static_assert(!BitFieldsDisjoint(outside, 32));
}

/* ---- Prototype texts ---- */

TEST(PrototypeText, NameAndParameterCount) {
  struct Case {
    const char * prototype;
    const char * name;
    int parameters;
  };
  // The cases cover a qualified name, whose prefix is dropped; commas inside angle brackets or a
  // nested parameter list, which do not split parameters; (void) and (), both zero; a list with no
  // name before it, giving an empty name; and text with no list at all, giving -1.
  const Case cases[] = {
      {"int Add(int amount)", "Add", 1},
      {"void Move(IteratorPointer it, IteratorPointer after)", "Move", 2},
      {"void Copy(Container<T, IT> source)", "Copy", 1},
      {"bool OnClose(void)", "OnClose", 0},
      {"void UpdateNonClient()", "UpdateNonClient", 0},
      {"void typed_object::OnSerialize(IOChannel channel)", "OnSerialize", 1},
      {"bool OnMoving(int * x, int * y, int w, int h)", "OnMoving", 4},
      {"void Call(void (*callback)(int, int), int x)", "Call", 2},
      {"bool()", "", 0},
      {"no list", "", -1},
  };
  for (const Case & c : cases) {
    PrototypeName found = FindPrototypeName(c.prototype);
    // A prototype without a name leaves start null, so the test builds an empty string rather than
    // reading through a null pointer.
    EXPECT_EQ(std::string(found.start ? found.start : "", found.length), c.name) << c.prototype;
    EXPECT_EQ(PrototypeParameterCount(c.prototype), c.parameters) << c.prototype;
  }
}

/* ---- A window-sized class ---- */

struct Point {
  int x, y;
};

// The only body given for OnCreate; it lets every creation go ahead.
bool Window_OnCreate(Instance *) { return true; }
// Accepts the move only when the proposed x is not negative.
bool Window_OnMoving(Instance *, int * x, int *, int, int) { return *x >= 0; }
// Declared ahead because Describe names these functions before their bodies further down.
bool Window_IsInside(Instance * self, int x, int y);
void Window_SetCaption(Instance * self, const char * caption);
const char * Window_GetCaption(Instance * self);
void Window_SetPosition(Instance * self, const Point * value);
void Window_GetPosition(Instance * self, Point * value);
bool Window_PositionIsSet(Instance * self);

/* A class of the size of the GUI's window: many fields, one flag word behind a dozen
   properties, 24 virtual methods, 31 properties, an enumeration and two bit classes; every entry
   is one line. */
struct DemoWindow : RuntimeClass<DemoWindow> {
  // Designated initializers set the flags and texts the test reads back: noExpansion, the designer
  // class name and the default property name.
  static constexpr ClassDeclaration declaration{.name = "demo::Window",
                                                .baseName = "",
                                                .type = normalClass,
                                                .flags = ClassFlags::noExpansion,
                                                .designer = "FormDesigner",
                                                .defaultProperty = "caption"};
  // Members must be described in this order and at these offsets, since registration checks each
  // described offset against the C++ layout.
  struct Data {
    Instance *previous, *next;
    // Read and written through the WindowBits fields by the flag properties, so the bit positions
    // in that table decide which bits each property touches.
    uint32 windowFlags; /* a demo::WindowBits */
    char * caption;
    Instance *parent, *master;
    Point position, absPosition, clientStart;
    int width, height, clientWidth, clientHeight;
    Point scroll;
    int state; /* a demo::WindowState */
    int64 id;
    uint32 background, foreground;
    int documentID;
    char * fileName;
    int minimizedSlot, clientIndex;
    double opacity;
    int64 returnCode;
    // caretX and caretY share their storage with caretWord; the description mirrors this with a
    // union holding a struct.
    union {
      struct {
        int caretX, caretY;
      };
      int64 caretWord;
    };
    uint32 stateBits;
  };
  // The per-class data; the class's sizeClass becomes sizeof this struct.
  struct ClassData {
    char * icon;
    Instance * unskinned;
  };

  using Bits = WindowBitsClass;
  /* The flag bits live in a scope of their own, so the properties keep their names. */
  struct StateBits {
    // Bits 0, 3 and 6 of stateBits, so setting created alone gives 0x8.
    static constexpr BitField active{"active", "bool", 1, 0};
    static constexpr BitField created{"created", "bool", 1, 3};
    static constexpr BitField destroyed{"destroyed", "bool", 1, 6};
  };

  // Each handle pairs the C++ signature, the object first, with the prototype text; the slot order
  // follows the order of the Virtual calls in Describe.
  static inline VirtualMethod<bool(Instance *)> OnCreate{"bool OnCreate(void)"};
  static inline VirtualMethod<void(Instance *)> OnDestroy{"void OnDestroy(void)"};
  static inline VirtualMethod<void(Instance *)> OnDestroyed{"void OnDestroyed(void)"};
  static inline VirtualMethod<bool(Instance *, bool)> OnClose{"bool OnClose(bool parentClosing)"};
  // Named types in the prototype such as WindowState and Modifiers are passed as plain int in the
  // C++ signature; only the parameter count and name are compared.
  static inline VirtualMethod<bool(Instance *, int, int)> OnStateChange{
      "bool OnStateChange(WindowState state, Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *)> OnPostCreate{"bool OnPostCreate(void)"};
  static inline VirtualMethod<bool(Instance *, int *, int *, int, int)> OnMoving{
      "bool OnMoving(int * x, int * y, int w, int h)"};
  static inline VirtualMethod<bool(Instance *, int *, int *)> OnResizing{"bool OnResizing(int * width, int * height)"};
  static inline VirtualMethod<void(Instance *, int, int)> OnResize{"void OnResize(int width, int height)"};
  static inline VirtualMethod<void(Instance *, int, int, int, int)> OnPosition{
      "void OnPosition(int x, int y, int width, int height)"};
  static inline VirtualMethod<bool(Instance *)> OnLoadGraphics{"bool OnLoadGraphics(void)"};
  static inline VirtualMethod<void(Instance *)> OnApplyGraphics{"void OnApplyGraphics(void)"};
  static inline VirtualMethod<void(Instance *)> OnUnloadGraphics{"void OnUnloadGraphics(void)"};
  // Object-typed parameters like Surface travel as Instance pointers.
  static inline VirtualMethod<void(Instance *, Instance *)> OnRedraw{"void OnRedraw(Surface surface)"};
  static inline VirtualMethod<bool(Instance *, int, uint32)> OnKeyDown{"bool OnKeyDown(Key key, unichar ch)"};
  static inline VirtualMethod<bool(Instance *, int, uint32)> OnKeyUp{"bool OnKeyUp(Key key, unichar ch)"};
  static inline VirtualMethod<bool(Instance *, int, uint32)> OnKeyHit{"bool OnKeyHit(Key key, unichar ch)"};
  static inline VirtualMethod<bool(Instance *, int, int, int)> OnMouseMove{
      "bool OnMouseMove(int x, int y, Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *, int, int, int)> OnLeftButtonDown{
      "bool OnLeftButtonDown(int x, int y, Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *, int, int, int)> OnLeftButtonUp{
      "bool OnLeftButtonUp(int x, int y, Modifiers mods)"};
  static inline VirtualMethod<void(Instance *)> UpdateNonClient{"void UpdateNonClient()"};
  static inline VirtualMethod<bool(Instance *, int, int)> IsInside{"bool IsInside(int x, int y)"};
  static inline VirtualMethod<bool(Instance *)> IsOpaque{"bool IsOpaque()"};
  // The last of the 24 methods, so it ends up in slot 33.
  static inline VirtualMethod<void(Instance *, Instance *, int64)> NotifyDestroyed{
      "void NotifyDestroyed(Window window, DialogResult result)"};

  // Each reference holds the property's name and type text and, once the class is registered, its
  // property record.
  static inline PropertyRef<Instance *> parent{"parent", "demo::Window"};
  static inline PropertyRef<Instance *> master{"master", "demo::Window"};
  static inline PropertyRef<const char *> caption{"caption", "char *"};
  static inline PropertyRef<uint32> background{"background", "Color"};
  static inline PropertyRef<uint32> foreground{"foreground", "Color"};
  static inline PropertyRef<double> opacity{"opacity", "Percentage"};
  // Typed as the bit class, and holds the six border bits of windowFlags.
  static inline PropertyRef<uint32> borderStyle{"borderStyle", "demo::BorderBits"};
  static inline PropertyRef<bool> hasMaximize{"hasMaximize", "bool"};
  static inline PropertyRef<bool> hasMinimize{"hasMinimize", "bool"};
  static inline PropertyRef<bool> hasClose{"hasClose", "bool"};
  static inline PropertyRef<bool> stayOnTop{"stayOnTop", "bool"};
  // The property is named isModal, while the bit it reads and writes is the table's modal.
  static inline PropertyRef<bool> isModal{"isModal", "bool"};
  static inline PropertyRef<bool> hidden{"hidden", "bool"};
  static inline PropertyRef<int> state{"state", "demo::WindowState"};
  static inline PropertyRef<int64> id{"id", "int64"};
  static inline PropertyRef<int> documentID{"documentID", "int"};
  static inline PropertyRef<char *> fileName{"fileName", "char *"};
  static inline StructPropertyRef<Point> position{"position", "Point"};
  static inline PropertyRef<int> width{"width", "int"};
  static inline PropertyRef<int> height{"height", "int"};
  static inline PropertyRef<int> clientWidth{"clientWidth", "int"};
  static inline PropertyRef<int> clientHeight{"clientHeight", "int"};
  static inline PropertyRef<int> minimizedSlot{"minimizedSlot", "int"};
  static inline PropertyRef<int> clientIndex{"clientIndex", "int"};
  static inline PropertyRef<int64> returnCode{"returnCode", "int64"};
  static inline PropertyRef<bool> active{"active", "bool"};
  static inline PropertyRef<bool> created{"created", "bool"};
  static inline PropertyRef<bool> destroyed{"destroyed", "bool"};
  static inline PropertyRef<Instance *> previous{"previous", "demo::Window"};
  static inline PropertyRef<Instance *> next{"next", "demo::Window"};
  // No name: a property with a null name is registered as a conversion, which the test checks, and
  // it is left out of the 30 named properties counted.
  static inline PropertyRef<const char *> text{nullptr, "char *"};

  // The call order matters: members in their C++ order so offsets can be checked, virtual methods
  // in the slot order the handles expect, properties in the order they appear on the class.
  static void Describe(ClassBuilder<DemoWindow> & c) {
    c.Member("previous", "demo::Window", &Data::previous);
    c.Member("next", "demo::Window", &Data::next);
    // Typed as demo::WindowBits, which RegisterWindowFamily registers, together with the
    // enumeration and the border bits, before this class.
    c.Member("windowFlags", "demo::WindowBits", &Data::windowFlags);
    c.Member("caption", "char *", &Data::caption);
    c.Member("parent", "demo::Window", &Data::parent);
    c.Member("master", "demo::Window", &Data::master);
    c.Member("position", "Point", &Data::position);
    c.Member("absPosition", "Point", &Data::absPosition);
    c.Member("clientStart", "Point", &Data::clientStart);
    c.Member("width", "int", &Data::width);
    c.Member("height", "int", &Data::height);
    c.Member("clientWidth", "int", &Data::clientWidth);
    c.Member("clientHeight", "int", &Data::clientHeight);
    c.Member("scroll", "Point", &Data::scroll);
    c.Member("state", "demo::WindowState", &Data::state);
    c.Member("id", "int64", &Data::id);
    c.Member("background", "ColorAlpha", &Data::background);
    c.Member("foreground", "Color", &Data::foreground);
    c.Member("documentID", "int", &Data::documentID);
    c.Member("fileName", "char *", &Data::fileName);
    c.Member("minimizedSlot", "int", &Data::minimizedSlot);
    c.Member("clientIndex", "int", &Data::clientIndex);
    c.Member("opacity", "double", &Data::opacity);
    c.Member("returnCode", "int64", &Data::returnCode);
    // Members described inside Union share one offset, while those inside the nested Struct follow
    // one another, matching the anonymous union in Data.
    c.Union([&] {
      c.Struct([&] {
        c.Member("caretX", "int", &Data::caretX);
        c.Member("caretY", "int", &Data::caretY);
      });
      c.Member("caretWord", "int64", &Data::caretWord);
    });
    c.Member("stateBits", "uint", &Data::stateBits);

    // Methods given without a body get none from this class; slots follow this order, so OnCreate
    // is slot 10 and NotifyDestroyed, the 24th, slot 33.
    c.Virtual(OnCreate, Window_OnCreate);
    c.Virtual(OnDestroy);
    c.Virtual(OnDestroyed);
    c.Virtual(OnClose);
    c.Virtual(OnStateChange);
    c.Virtual(OnPostCreate);
    c.Virtual(OnMoving, Window_OnMoving);
    c.Virtual(OnResizing);
    c.Virtual(OnResize);
    c.Virtual(OnPosition);
    c.Virtual(OnLoadGraphics);
    c.Virtual(OnApplyGraphics);
    c.Virtual(OnUnloadGraphics);
    c.Virtual(OnRedraw);
    c.Virtual(OnKeyDown);
    c.Virtual(OnKeyUp);
    c.Virtual(OnKeyHit);
    c.Virtual(OnMouseMove);
    c.Virtual(OnLeftButtonDown);
    c.Virtual(OnLeftButtonUp);
    c.Virtual(UpdateNonClient);
    c.Virtual(IsInside, Window_IsInside);
    c.Virtual(IsOpaque);
    c.Virtual(NotifyDestroyed);

    // A field pointer alone makes the property generated: its getter and setter read and write
    // that field, and Category records the designer's grouping.
    c.Property<&Data::parent>(parent).Category("Layout");
    c.Property<&Data::master>(master).Category("Behavior");
    // Hand-written setter and getter; being watchable reserves a watcher list in each instance,
    // placed after the data.
    c.Property<Window_SetCaption, Window_GetCaption>(caption).Category("Appearance").Watchable();
    c.Property<&Data::background>(background).Category("Appearance");
    c.Property<&Data::foreground>(foreground).Category("Appearance");
    c.Property<&Data::opacity>(opacity).Category("Appearance");
    // A field pointer with a bit field makes the property read and write only those bits of the
    // word, so setting borderStyle to 0x23 leaves the modal bit as it was.
    c.Property<&Data::windowFlags, Bits::borderBits>(borderStyle).Category("Appearance");
    c.Property<&Data::windowFlags, Bits::hasMaximize>(hasMaximize).Category("Window Style");
    c.Property<&Data::windowFlags, Bits::hasMinimize>(hasMinimize).Category("Window Style");
    c.Property<&Data::windowFlags, Bits::hasClose>(hasClose).Category("Window Style");
    c.Property<&Data::windowFlags, Bits::stayOnTop>(stayOnTop).Category("Window Style");
    c.Property<&Data::windowFlags, Bits::modal>(isModal).Category("Behavior");
    // No Category call, so the record's category stays null.
    c.Property<&Data::windowFlags, Bits::hidden>(hidden);
    c.Property<&Data::state>(state).Category("Behavior");
    c.Property<&Data::id>(id).Category("Data");
    c.Property<&Data::documentID>(documentID);
    c.Property<&Data::fileName>(fileName).Category("Document");
    // IsSet records a test that tells whether the position has a value worth keeping.
    c.Property<Window_SetPosition, Window_GetPosition>(position).Category("Layout").IsSet(Window_PositionIsSet);
    c.Property<&Data::width>(width).Category("Layout");
    c.Property<&Data::height>(height).Category("Layout");
    c.Property<&Data::clientWidth>(clientWidth).Category("Layout");
    c.Property<&Data::clientHeight>(clientHeight).Category("Layout");
    c.Property<&Data::minimizedSlot>(minimizedSlot);
    c.Property<&Data::clientIndex>(clientIndex);
    c.Property<&Data::returnCode>(returnCode);
    // Three flag properties share the stateBits word, each on its own bit from StateBits.
    c.Property<&Data::stateBits, StateBits::active>(active);
    c.Property<&Data::stateBits, StateBits::created>(created);
    c.Property<&Data::stateBits, StateBits::destroyed>(destroyed);
    c.Property<&Data::previous>(previous);
    c.Property<&Data::next>(next);
    // A null setter gives a read-only conversion that reads the same caption the caption property
    // writes.
    c.Property<nullptr, Window_GetCaption>(text);
  }
};

// A point is inside when it lies in [0, width) by [0, height); with a 10 by 10 window, (5, 5) is
// inside and (11, 5) is not.
bool Window_IsInside(Instance * self, int x, int y) {
  auto * w = DemoWindow::Of(self);
  return x >= 0 && y >= 0 && x < w->width && y < w->height;
}
// Frees the previous caption and stores a fresh copy, so the caller's string is not kept; the
// class declares no Destruct, so the test frees the last copy itself.
void Window_SetCaption(Instance * self, const char * caption) {
  eSystem_Delete(DemoWindow::Of(self)->caption);
  DemoWindow::Of(self)->caption = zovra::sys::CopyString(caption);
}
const char * Window_GetCaption(Instance * self) { return DemoWindow::Of(self)->caption; }
// Struct-valued properties move the value through a pointer to the caller's structure, in both
// directions.
void Window_SetPosition(Instance * self, const Point * value) { DemoWindow::Of(self)->position = *value; }
void Window_GetPosition(Instance * self, Point * value) { *value = DemoWindow::Of(self)->position; }
// A position counts as set when either coordinate is non-zero, so (0, 0) reads as unset: false
// before the set to (3, 4), true after.
bool Window_PositionIsSet(Instance * self) {
  return DemoWindow::Of(self)->position.x || DemoWindow::Of(self)->position.y;
}

// One counter shared by every watcher in the tests below; each test zeroes it before counting.
int watcherCalls = 0;
void CountWatcher(void *, void *) { watcherCalls++; }

// Registers the bit class before the one based on it, and both bit classes and the enumeration
// before the window class whose members use them.
void RegisterWindowFamily(Module * module) {
  ASSERT_NE(RegisterRuntimeClass<WindowStateClass>(module), nullptr);
  ASSERT_NE(RegisterRuntimeClass<BorderBitsClass>(module), nullptr);
  ASSERT_NE(RegisterRuntimeClass<WindowBitsClass>(module), nullptr);
  ASSERT_NE(RegisterRuntimeClass<DemoWindow>(module), nullptr);
}

TEST_F(DeclarationFormTest, WindowSizedClassRegistersEveryEntryInOrder) {
  RegisterWindowFamily(app);
  Class * window = DemoWindow::_class;
  // The first slot of the class's own is 10, as OnCreate's slot shows, and its 24 methods take 10
  // to 33, giving a table of 34.
  EXPECT_EQ(window->vTblSize, 10 + 24);
  EXPECT_EQ(DemoWindow::OnCreate.Slot(), 10);
  EXPECT_EQ(DemoWindow::NotifyDestroyed.Slot(), 33);
  EXPECT_STREQ(DemoWindow::NotifyDestroyed.name, "NotifyDestroyed");
  // The data, then the watcher list the watchable caption reserved.
  EXPECT_GE(DemoWindow::caption.property->watcherOffset, (unsigned)(window->offset + (int)sizeof(DemoWindow::Data)));
  // The instance ends right after that one list, since caption is the only property watchable at
  // registration.
  EXPECT_EQ(window->structSize, (int)DemoWindow::caption.property->watcherOffset + (int)sizeof(zovra::sys::OldList));

  // Class-level settings and class data.
  EXPECT_TRUE(window->noExpansion);
  EXPECT_FALSE(window->fixed);
  EXPECT_STREQ(window->designerClass, "FormDesigner");
  EXPECT_STREQ(window->defaultProperty, "caption");
  EXPECT_EQ(window->sizeClass, (int)sizeof(DemoWindow::ClassData));
  // Without an argument, ClassDataOf gives this class's own class data; the write is read back
  // through the class record.
  DemoWindow::ClassDataOf()->icon = const_cast<char *>("window.png");
  EXPECT_STREQ(DemoWindow::ClassDataOf(window)->icon, "window.png");

  // Properties: in registration order, categories kept, the is-set test recorded.
  int named = 0;
  // Members and properties share one list; only the entries marked as properties are counted.
  for (auto * p = static_cast<Property *>(window->membersAndProperties.first); p; p = p->next)
    if (p->isProperty) named++;
  // 31 references are declared; the nameless conversion text is not among the 30 counted.
  EXPECT_EQ(named, 30);
  EXPECT_STREQ(DemoWindow::hasClose.property->category, "Window Style");
  EXPECT_EQ(DemoWindow::hidden.property->category, nullptr);
  EXPECT_NE(DemoWindow::position.property->IsSet, nullptr);
  EXPECT_TRUE(DemoWindow::caption.property->isWatchable);
  EXPECT_TRUE(DemoWindow::text.property->conversion);

  // The union's members share its offset; the struct inside it lays caretY after caretX.
  unsigned caretY = 0, caretWord = 0;
  ASSERT_NE(eClass_FindDataMemberAndOffset(window, "caretY", &caretY, app, nullptr, nullptr), nullptr);
  ASSERT_NE(eClass_FindDataMemberAndOffset(window, "caretWord", &caretWord, app, nullptr, nullptr), nullptr);
  // Each offset found by name matches the C++ offset, so caretWord sits where caretX does.
  EXPECT_EQ(caretY, offsetof(DemoWindow::Data, caretY));
  EXPECT_EQ(caretWord, offsetof(DemoWindow::Data, caretWord));
}

TEST_F(DeclarationFormTest, GeneratedPropertiesStoreReadAndNotify) {
  RegisterWindowFamily(app);
  /* Watcher lists are part of each instance: the properties become watchable before one is made. */
  eProperty_Watchable(DemoWindow::id.property);
  // id is not watchable at registration; both calls come before New, since the list each watcher
  // needs is part of the instance.
  eProperty_Watchable(DemoWindow::isModal.property);
  Instance * w = DemoWindow::New();
  ASSERT_NE(w, nullptr);
  // Both watchers count into the same counter, so each set of either property should add exactly
  // one.
  eInstance_Watch(w, DemoWindow::id.property, nullptr, CountWatcher);
  eInstance_Watch(w, DemoWindow::isModal.property, nullptr, CountWatcher);
  watcherCalls = 0;

  // A value past 32 bits shows that the generated setter and getter keep the whole int64.
  DemoWindow::id.Set(w, 0x123456789ll);
  EXPECT_EQ(DemoWindow::Of(w)->id, 0x123456789ll);
  EXPECT_EQ(DemoWindow::id.Get(w), 0x123456789ll);
  EXPECT_EQ(watcherCalls, 1);

  // Written straight into the field: no setter runs, so no watcher hears of it.
  DemoWindow::Of(w)->windowFlags = 0x7;  // border bits
  // Setting bit 11 over the border bits 0x7 gives 0x807, and the watcher count goes from 1 to 2.
  DemoWindow::isModal.Set(w, true);
  EXPECT_EQ(DemoWindow::Of(w)->windowFlags, 0x807u);
  EXPECT_TRUE(DemoWindow::isModal.Get(w));
  EXPECT_EQ(watcherCalls, 2);
  // The six-bit field becomes 0x23 while bit 11 stays, giving 0x823.
  DemoWindow::borderStyle.Set(w, 0x23);
  EXPECT_EQ(DemoWindow::Of(w)->windowFlags, 0x823u);
  EXPECT_EQ(DemoWindow::borderStyle.Get(w), 0x23u);
  // Clearing bit 11 leaves only the border bits, 0x23.
  DemoWindow::isModal.Set(w, false);
  EXPECT_EQ(DemoWindow::Of(w)->windowFlags, 0x23u);

  // created is bit 3 of stateBits, hence 0x8.
  DemoWindow::created.Set(w, true);
  EXPECT_EQ(DemoWindow::Of(w)->stateBits, 0x8u);

  // Struct-valued property through the caller's structure.
  EXPECT_FALSE(((bool (*)(Instance *))DemoWindow::position.property->IsSet)(w));
  // The value is handed over as a Point and reaches Window_SetPosition through a pointer to it.
  DemoWindow::position.Set(w, Point{3, 4});
  EXPECT_EQ(DemoWindow::position.Get(w).y, 4);
  EXPECT_TRUE(((bool (*)(Instance *))DemoWindow::position.property->IsSet)(w));

  // The caption setter keeps its own copy, and text reads it back through the same getter.
  DemoWindow::caption.Set(w, "Untitled");
  EXPECT_STREQ(DemoWindow::text.Get(w), "Untitled");
  // Freed by the test, since the class declares no Destruct to free it.
  eSystem_Delete(DemoWindow::Of(w)->caption);

  // Dispatches through OnMoving's slot to Window_OnMoving, which here receives the width field as
  // x.
  EXPECT_TRUE(DemoWindow::OnMoving(w, &DemoWindow::Of(w)->width, &DemoWindow::Of(w)->height, 1, 1));
  DemoWindow::Of(w)->width = 10;
  DemoWindow::Of(w)->height = 10;
  EXPECT_TRUE(DemoWindow::IsInside(w, 5, 5));
  EXPECT_FALSE(DemoWindow::IsInside(w, 11, 5));
  eInstance_Delete(w);
}

// Clears the handles first, so filling them again from another module is seen, and checks they
// come back with the same slot and records.
TEST_F(DeclarationFormTest, WindowSizedClassResolvesFromAnotherModule) {
  RegisterWindowFamily(app);
  int vid = DemoWindow::IsOpaque.Slot();
  Property * modal = DemoWindow::isModal.property;
  Property * text = DemoWindow::text.property;
  // Emptying the handles; resolution must find each entry again by name in the registered class.
  DemoWindow::IsOpaque.method = nullptr;
  DemoWindow::isModal.property = nullptr;
  DemoWindow::text.property = nullptr;
  Module * other = NewModule(app, "other");
  // Resolving looks the class up rather than registering it again.
  ASSERT_NE(ResolveRuntimeClass<DemoWindow>(other), nullptr);
  EXPECT_EQ(DemoWindow::IsOpaque.Slot(), vid);
  EXPECT_EQ(DemoWindow::isModal.property, modal);
  EXPECT_EQ(DemoWindow::text.property, text);
  // Resolving adds nothing: the class data and the values stay as registered.
  EXPECT_EQ(DemoWindow::_class->vTblSize, 34);
}

/* ---- What the checks refuse ---- */

struct MiscountedPrototype : RuntimeClass<MiscountedPrototype> {
  // The C++ signature has two parameters after the object while the prototype lists three, so
  // registration is refused.
  static constexpr ClassDeclaration declaration{"demo::Miscounted", "", normalClass};
  static inline VirtualMethod<bool(Instance *, int, int)> OnMouseMove{"bool OnMouseMove(int x, int y, Modifiers mods)"};
  static void Describe(ClassBuilder<MiscountedPrototype> & c) { c.Virtual(OnMouseMove); }
};

struct MisnamedPrototype : RuntimeClass<MisnamedPrototype> {
  static constexpr ClassDeclaration declaration{"demo::Misnamed", "", normalClass};
  // The handle's name and the name in its prototype differ, which registration refuses.
  static inline VirtualMethod<void(Instance *)> OnDestroy{"OnDestroy", "void OnDestroyed()"};
  static void Describe(ClassBuilder<MisnamedPrototype> & c) { c.Virtual(OnDestroy); }
};

struct MisplacedGroup : RuntimeClass<MisplacedGroup> {
  // In C++, tag takes bytes 0 to 3 and the union starts at 8 for the double's alignment; described
  // as a struct, asDouble would follow asInt at 8 and be rounded up to 16, which the offset check
  // reports.
  static constexpr ClassDeclaration declaration{"demo::MisplacedGroup", "", structClass};
  struct Data {
    int tag;
    union {
      int asInt;
      double asDouble;
    };
  };
  static void Describe(ClassBuilder<MisplacedGroup> & c) {
    c.Member("tag", "int", &Data::tag);
    c.Struct([&] {  // a struct where C++ has a union: asDouble lands after asInt
      c.Member("asInt", "int", &Data::asInt);
      c.Member("asDouble", "double", &Data::asDouble);
    });
  }
};

// Two generated properties on one field; the second is refused because its generated setter
// already serves the first.
struct SharedField : RuntimeClass<SharedField> {
  static constexpr ClassDeclaration declaration{"demo::SharedField", "", normalClass};
  struct Data {
    int value;
  };
  static inline PropertyRef<int> first{"first", "int"};
  static inline PropertyRef<int> second{"second", "int"};
  static void Describe(ClassBuilder<SharedField> & c) {
    c.Member("value", "int", &Data::value);
    c.Property<&Data::value>(first);
    c.Property<&Data::value>(second);
  }
};

/* The two links of a struct field, listed in the wrong order: next lands where prev is. */
struct DemoLinks {
  void * prev;
  void * next;
};
// Listing next first gives it the offset prev has inside DemoLinks, so the offset check refuses
// the member.
struct SwappedLinks : RuntimeClass<SwappedLinks> {
  static constexpr ClassDeclaration declaration{"demo::SwappedLinks", "", normalClass};
  struct Data {
    DemoLinks links;
  };
  static void Describe(ClassBuilder<SwappedLinks> & c) {
    c.Member("next", "demo::SwappedLinks", &Data::links, &DemoLinks::next);
    c.Member("prev", "demo::SwappedLinks", &Data::links, &DemoLinks::prev);
  }
};

// Each registration must return null and print a message naming the entry at fault; standard
// output is captured around each one to search it.
TEST_F(DeclarationFormTest, MismatchesAreRefusedWithTheirName) {
  struct Case {
    Class * (*registerClass)(Module *);
    const char * message;
  };
  const Case cases[] = {
      {RegisterRuntimeClass<MiscountedPrototype>, "OnMouseMove of class demo::Miscounted does not match"},
      {RegisterRuntimeClass<MisnamedPrototype>, "OnDestroy of class demo::Misnamed does not match"},
      {RegisterRuntimeClass<MisplacedGroup>,
       "member asDouble of class demo::MisplacedGroup is at offset 16, where its declaration has it at 8"},
      {RegisterRuntimeClass<SharedField>, "property second of class demo::SharedField: its setter serves another"},
      {RegisterRuntimeClass<SwappedLinks>, "member next of class demo::SwappedLinks is at offset"},
  };
  for (const Case & c : cases) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(c.registerClass(app), nullptr) << c.message;
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
  }
}

/* ---- Derived structures ---- */

struct TreeNode {
  TreeNode *parent, *left, *right;
  int depth;
};

struct BinaryTreeDemo : RuntimeClass<BinaryTreeDemo> {
  static constexpr ClassDeclaration declaration{"demo::BinaryTree", "", structClass};
  struct Data {
    TreeNode * root;
    int count;
  };
  static void Describe(ClassBuilder<BinaryTreeDemo> & c) {
    c.Member("root", "demo::TreeNode *", &Data::root);
    c.Member("count", "int", &Data::count);
  }
};

/* A structure based on another: its own members follow the base's, as C++ lays out a struct
   derived from the base's data. */
struct WordEntryTree : RuntimeClass<WordEntryTree> {
  // A structure class based on another; its Data derives from the base's Data, so its own members
  // come after the base's.
  static constexpr ClassDeclaration declaration{"demo::WordEntryBinaryTree", "demo::BinaryTree", structClass};
  struct Data : BinaryTreeDemo::Data {
    char * word;
    double weight;
  };
  // The second argument names the object as the structure's Data, so the property's setter and
  // getter take a pointer to a WordEntryTree::Data rather than an instance.
  static inline PropertyRef<double, Data> weight{"weight", "double"};
  static void Describe(ClassBuilder<WordEntryTree> & c) {
    c.Member("word", "char *", &Data::word);
    c.Member("weight", "double", &Data::weight);
    c.Property<&Data::weight>(weight);
  }
};

TEST_F(DeclarationFormTest, DerivedStructMembersFollowTheBase) {
  Class * base = RegisterRuntimeClass<BinaryTreeDemo>(app);
  ASSERT_NE(base, nullptr);
  Class * derived = RegisterRuntimeClass<WordEntryTree>(app);
  ASSERT_NE(derived, nullptr);
  EXPECT_EQ(derived->base, base);
  EXPECT_EQ(derived->type, structClass);
  // For a structure class both the structure size and the type size equal the C++ size of the
  // derived Data.
  EXPECT_EQ(derived->structSize, (int)sizeof(WordEntryTree::Data));
  EXPECT_EQ(derived->typeSize, (int)sizeof(WordEntryTree::Data));

  WordEntryTree::Data tree{};
  // Byte distance from the start of tree to a field, to compare with the offsets the class
  // reports.
  auto offsetIn = [&](const void * field) {
    return (unsigned)(static_cast<const char *>(field) - reinterpret_cast<const char *>(&tree));
  };
  unsigned offset = 0;
  ASSERT_NE(eClass_FindDataMemberAndOffset(derived, "word", &offset, app, nullptr, nullptr), nullptr);
  EXPECT_EQ(offset, offsetIn(&tree.word));
  // The derived class's own members begin after the whole base Data.
  EXPECT_GE(offset, sizeof(BinaryTreeDemo::Data));
  ASSERT_NE(eClass_FindDataMemberAndOffset(derived, "count", &offset, app, nullptr, nullptr), nullptr);
  // A base member found through the derived class keeps the offset it has in C++.
  EXPECT_EQ(offset, offsetIn(&tree.count));

  // A generated property of a structure works on the structure itself.
  WordEntryTree::weight.Set(&tree, 2.5);
  EXPECT_EQ(tree.weight, 2.5);
  EXPECT_EQ(WordEntryTree::weight.Get(&tree), 2.5);

  // Resolving elsewhere checks the same offsets.
  Module * other = NewModule(app, "other");
  // Resolving from another module checks the described offsets again and succeeds when they match.
  EXPECT_NE(ResolveRuntimeClass<WordEntryTree>(other), nullptr);
}

/* ---- Fields of a struct field ---- */

/* A class whose list links sit in one struct field but are members of its own, as the
   data-access objects keep theirs. */
struct LinkedDemo : RuntimeClass<LinkedDemo> {
  // Members may name a field inside a struct field by two member pointers; the member's offset is
  // the outer field's offset plus the inner one.
  static constexpr ClassDeclaration declaration{"demo::Linked", "", normalClass};
  struct Data {
    int tag;
    DemoLinks links;
    int count;
  };
  static void Describe(ClassBuilder<LinkedDemo> & c) {
    c.Member("tag", "int", &Data::tag);
    c.Member("prev", "demo::Linked", &Data::links, &DemoLinks::prev);
    c.Member("next", "demo::Linked", &Data::links, &DemoLinks::next);
    c.Member("count", "int", &Data::count);
  }
};

TEST_F(DeclarationFormTest, FieldsOfAStructFieldAreMembersOfTheirOwn) {
  Class * linked = RegisterRuntimeClass<LinkedDemo>(app);
  ASSERT_NE(linked, nullptr);
  // Expected offset and size for each member; the test expects memberOffset to equal the field's
  // size, a pointer for the links and 4 for count.
  const struct {
    const char * name;
    size_t offset;
    int size;
  } members[] = {
      {"prev", offsetof(LinkedDemo::Data, links) + offsetof(DemoLinks, prev), (int)sizeof(void *)},
      {"next", offsetof(LinkedDemo::Data, links) + offsetof(DemoLinks, next), (int)sizeof(void *)},
      {"count", offsetof(LinkedDemo::Data, count), 4},
  };
  for (const auto & m : members) {
    unsigned offset = 0;
    DataMember * member = eClass_FindDataMemberAndOffset(linked, m.name, &offset, app, nullptr, nullptr);
    ASSERT_NE(member, nullptr) << m.name;
    EXPECT_EQ(offset, m.offset) << m.name;
    EXPECT_EQ(member->memberOffset, m.size) << m.name;
  }
  // Resolving elsewhere checks the same offsets.
  Module * other = NewModule(app, "other");
  EXPECT_NE(ResolveRuntimeClass<LinkedDemo>(other), nullptr);
}

/* ---- Template parameters, system classes and typed standard methods ---- */

struct Holder : RuntimeClass<Holder> {
  // The fixed flag is set here and read back as the class's fixed field.
  static constexpr ClassDeclaration declaration{
      .name = "demo::Holder", .baseName = "", .type = normalClass, .flags = ClassFlags::fixed};
  struct Data {
    uint64 slot;
  };
  static void Describe(ClassBuilder<Holder> & c) {
    c.Member("slot", "uint64", &Data::slot);
    c.TypeParameter("T");
    c.TypeParameter("I", "int");
    c.ExpressionParameter("circular", "bool", DataValue{.ui64 = 1});
    c.IdentifierParameter("link", TemplateMemberType::dataMember, "slot");
  }
};

TEST_F(DeclarationFormTest, TemplateParametersTakeTheirDefaults) {
  Class * holder = RegisterRuntimeClass<Holder>(app);
  ASSERT_NE(holder, nullptr);
  EXPECT_TRUE(holder->fixed);
  // Walks the template parameter list in declaration order.
  auto * t = static_cast<ClassTemplateParameter *>(holder->templateParams.first);
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->name, "T");
  auto * i = t->next;
  EXPECT_STREQ(i->defaultArg.dataTypeString, "int");
  auto * circular = i->next;
  EXPECT_EQ(circular->type, TemplateParameterType::expression);
  EXPECT_EQ(circular->defaultArg.expression.ui64, 1u);
  auto * link = circular->next;
  EXPECT_EQ(link->type, TemplateParameterType::identifier);
  // The identifier's default names a data member; it must point to the slot member once the
  // parameters are closed.
  EXPECT_NE(link->defaultArg.member, nullptr);  // resolved when the parameters were closed

  // Asking the system for a specialization by name yields a class whose templateClass is the
  // registered template.
  Class * made = eSystem_FindClass(app, "demo::Holder<char *>");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->templateClass, holder);
}

// (a > b) - (a < b) gives -1, 0 or 1 without subtracting the values, so it cannot overflow; 3
// against 20 gives 0 - 1 = -1.
int Celsius_OnCompare(Class *, const int * a, const int * b) { return (*a > *b) - (*a < *b); }
// Writes into the caller's buffer, bounded by MAX_F_STRING, and returns it; 20 becomes "20 C".
const char * Celsius_OnGetString(Class *, const int * data, char * text, void *, bool *) {
  snprintf(text, MAX_F_STRING, "%d C", *data);
  return text;
}

struct Celsius : RuntimeClass<Celsius> {
  // A unit class based on int; its standard methods are given typed, with pointers to int.
  static constexpr ClassDeclaration declaration{"demo::Celsius", "int", unitClass};
  static void Describe(ClassBuilder<Celsius> & c) {
    c.OnCompare(Celsius_OnCompare);
    c.OnGetString(Celsius_OnGetString);
  }
};

// A system class with no base, passed by value, whose data type is intptr_t: the test expects a
// type size of sizeof(intptr) and a structure size of 0.
struct Quantity : RuntimeClass<Quantity> {
  static constexpr ClassDeclaration declaration{.name = "demo::quantity",
                                                .baseName = nullptr,
                                                .type = systemClass,
                                                .flags = ClassFlags::byValue,
                                                .dataType = "intptr_t"};
  using Data = intptr;
};

TEST_F(DeclarationFormTest, StandardMethodsAndSystemClasses) {
  Class * celsius = RegisterRuntimeClass<Celsius>(app);
  ASSERT_NE(celsius, nullptr);
  int a = 3, b = 20;
  EXPECT_EQ(CallOnCompare(celsius, &a, &b), -1);
  char text[MAX_F_STRING];
  EXPECT_STREQ(CallOnGetString(celsius, &b, text, nullptr, nullptr), "20 C");

  Class * quantity = RegisterRuntimeClass<Quantity>(app);
  ASSERT_NE(quantity, nullptr);
  EXPECT_EQ(quantity->type, systemClass);
  EXPECT_STREQ(quantity->dataTypeString, "intptr_t");
  EXPECT_EQ(quantity->typeSize, (int)sizeof(intptr));
  EXPECT_EQ(quantity->structSize, 0);
  EXPECT_TRUE(quantity->byValueSystemClass);
}

/* ---- Class-level operations ---- */

int Storage_Capacity(int blocks) { return blocks * 512; }
// 4096 per block, so 2 blocks give 8192 where the base's 512 gives 1024.
int Disk_Capacity(int blocks) { return blocks * 4096; }

struct StorageDemo : RuntimeClass<StorageDemo> {
  static constexpr ClassDeclaration declaration{"demo::Storage", "", normalClass};
  // A class-level operation: it is called with a class as its first argument and dispatched
  // through that class's table.
  static inline ClassVirtual<int(int)> Capacity{"int ::Capacity(int blocks)"};
  static inline ClassVirtual<bool(const char *)> Mount{"bool ::Mount(char * name)"};
  static void Describe(ClassBuilder<StorageDemo> & c) {
    c.Virtual(Capacity, Storage_Capacity);
    c.Virtual(Mount);
  }
};

struct DiskDemo : RuntimeClass<DiskDemo> {
  static constexpr ClassDeclaration declaration{"demo::Disk", "demo::Storage", normalClass};
  // Override replaces only the Capacity slot in DiskDemo's table; Mount keeps what the base has.
  static void Describe(ClassBuilder<DiskDemo> & c) { c.Override(StorageDemo::Capacity, Disk_Capacity); }
};

TEST_F(DeclarationFormTest, ClassLevelOperationsGoThroughTheAskedClassTable) {
  ASSERT_NE(RegisterRuntimeClass<StorageDemo>(app), nullptr);
  ASSERT_NE(RegisterRuntimeClass<DiskDemo>(app), nullptr);
  EXPECT_STREQ(StorageDemo::Capacity.name, "Capacity");
  EXPECT_EQ(StorageDemo::Capacity.Slot(), 10);
  // The same handle gives 2 times 512 for Storage and 2 times 4096 for Disk, taking the body from
  // the table of the class passed in.
  EXPECT_EQ(StorageDemo::Capacity(StorageDemo::_class, 2), 1024);
  EXPECT_EQ(StorageDemo::Capacity(DiskDemo::_class, 2), 8192);
  // An operation without a body answers the default function's true.
  EXPECT_TRUE(StorageDemo::Mount(DiskDemo::_class, "a"));
  // A class without the slot has no body for it.
  EXPECT_EQ(StorageDemo::Capacity.Of(eSystem_FindClass(app, "int")), nullptr);
}

/* ---- Class properties ---- */

struct NamedDriverDemo : RuntimeClass<NamedDriverDemo> {
  static constexpr ClassDeclaration declaration{"demo::NamedDriver", "", normalClass};
  struct ClassData {
    const char * name;
  };
  static inline ClassPropertyRef<const char *> name{"name", "char *"};
  // The class property's value travels as an int64, so the pointer is cast through intptr both
  // ways.
  static void SetName(Class * c, int64 value) { ClassDataOf(c)->name = (const char *)(intptr)value; }
  static int64 GetName(Class * c) { return (int64)(intptr)ClassDataOf(c)->name; }
  // A class property with explicit setter and getter that store into the class data of the class
  // asked.
  static void Describe(ClassBuilder<NamedDriverDemo> & c) { c.ClassDataProperty(name, SetName, GetName); }
};

struct TextDriverDemo : RuntimeClass<TextDriverDemo> {
  static constexpr ClassDeclaration declaration{"demo::TextDriver", "demo::NamedDriver", normalClass};
  // The value goes through the base's property into this class's own class data; the base's stays
  // null.
  static void Describe(ClassBuilder<TextDriverDemo> & c) { c.ClassLevelValue(NamedDriverDemo::name, "text"); }
};

TEST_F(DeclarationFormTest, ClassPropertiesAndTheirValuesPerClass) {
  ASSERT_NE(RegisterRuntimeClass<NamedDriverDemo>(app), nullptr);
  ASSERT_NE(RegisterRuntimeClass<TextDriverDemo>(app), nullptr);
  // eClass_GetProperty returns the value as an integer, turned back into the pointer it holds.
  EXPECT_STREQ((const char *)(intptr)eClass_GetProperty(TextDriverDemo::_class, "name"), "text");
  EXPECT_STREQ(NamedDriverDemo::ClassDataOf(TextDriverDemo::_class)->name, "text");
  EXPECT_EQ(NamedDriverDemo::ClassDataOf(NamedDriverDemo::_class)->name, nullptr);
}

/* ---- A class laid out as a COM interface ---- */

/* The header is what COM sees of an interface pointer: the table first, and the reference count
   the third word, which AddRef and Release change. */
static_assert(offsetof(Instance, _vTbl) == 0, "an interface pointer's first word is its table");
// The count is the third word, which the stdcall AddRef and Release below change directly.
static_assert(offsetof(Instance, _refCount) == 2 * sizeof(void *), "the count is the header's third word");
// One pointer per slot, so slot n sits at the same place as entry n of an interface table.
static_assert(sizeof(Function) == sizeof(void *), "a slot is one pointer, as an interface table's entry is");

struct InterfaceRootDemo : RuntimeClass<InterfaceRootDemo> {
  // emptyVirtualTable gives this root a table of size 0, so the slots of its descendants start at
  // 0.
  static constexpr ClassDeclaration declaration{"demo::InterfaceRoot", "", normalClass, baseSystemAccess,
                                                publicAccess, ClassFlags::emptyVirtualTable};
};

struct UnknownDemo : RuntimeClass<UnknownDemo> {
  static constexpr ClassDeclaration declaration{"demo::Unknown", "demo::InterfaceRoot", normalClass};
  // Standard-call methods, given in the order of an interface's first three entries, taking slots
  // 0, 1 and 2.
  static inline StdCallMethod<int32_t(Instance *, const void *, void **)> QueryInterface{
      "int QueryInterface(void * iid, void ** object)"};
  static inline StdCallMethod<uint32_t(Instance *)> AddRef{"uint AddRef(void)"};
  static inline StdCallMethod<uint32_t(Instance *)> Release{"uint Release(void)"};
  // Returns 1, so the override in CallbackDemo, which returns 2, can be told apart from it.
  static int32_t ZOVRA_STDCALL Query(Instance * self, const void *, void ** object) {
    *object = self;
    return 1;
  }
  // Changes the count directly and returns its new value.
  static uint32_t ZOVRA_STDCALL Add(Instance * self) { return (uint32_t)++self->_refCount; }
  static uint32_t ZOVRA_STDCALL Drop(Instance * self) { return (uint32_t)--self->_refCount; }
  static void Describe(ClassBuilder<UnknownDemo> & c) {
    c.Virtual(QueryInterface, Query);
    c.Virtual(AddRef, Add);
    c.Virtual(Release, Drop);
  }
};

struct CallbackDemo : RuntimeClass<CallbackDemo> {
  static constexpr ClassDeclaration declaration{"demo::Callback", "demo::Unknown", normalClass};
  static inline StdCallMethod<int32_t(Instance *, int32_t, int32_t, int32_t)> Band{
      "int Band(int a, int b, int c)"};
  // Replaces the base's QueryInterface in slot 0, returning 2.
  static int32_t ZOVRA_STDCALL Query(Instance * self, const void *, void ** object) {
    *object = self;
    return 2;
  }
  // Digits as hundreds, tens and ones: 1, 2 and 3 give 123.
  static int32_t ZOVRA_STDCALL Combine(Instance *, int32_t a, int32_t b, int32_t c) { return a * 100 + b * 10 + c; }
  static void Describe(ClassBuilder<CallbackDemo> & c) {
    c.Override(UnknownDemo::QueryInterface, Query);
    c.Virtual(Band, Combine);
  }
};

/* The table as code outside the process sees it: standard-call entries from the first word. */
struct ForeignTable {
  // The fields follow slot order 0 to 3, so each pointer lines up with its slot in the class
  // table.
  int32_t(ZOVRA_STDCALL * QueryInterface)(void * self, const void * iid, void ** object);
  uint32_t(ZOVRA_STDCALL * AddRef)(void * self);
  uint32_t(ZOVRA_STDCALL * Release)(void * self);
  int32_t(ZOVRA_STDCALL * Band)(void * self, int32_t a, int32_t b, int32_t c);
};
// The table pointer is the object's first word, as the static assertion on _vTbl requires.
struct ForeignInterface {
  ForeignTable * table;
};

TEST_F(DeclarationFormTest, AnEmptyRootLaysOutItsDescendantsAsAnInterface) {
  ASSERT_NE(RegisterRuntimeClass<InterfaceRootDemo>(app), nullptr);
  ASSERT_NE(RegisterRuntimeClass<UnknownDemo>(app), nullptr);
  ASSERT_NE(RegisterRuntimeClass<CallbackDemo>(app), nullptr);
  EXPECT_EQ(InterfaceRootDemo::_class->vTblSize, 0);
  EXPECT_EQ(UnknownDemo::QueryInterface.Slot(), 0);
  EXPECT_EQ(UnknownDemo::AddRef.Slot(), 1);
  EXPECT_EQ(UnknownDemo::Release.Slot(), 2);
  EXPECT_EQ(CallbackDemo::Band.Slot(), 3);
  EXPECT_EQ(CallbackDemo::_class->vTblSize, 4);

  Instance * object = CallbackDemo::New();
  ASSERT_NE(object, nullptr);
  // The instance is read as foreign code would read an interface pointer.
  ForeignInterface * foreign = reinterpret_cast<ForeignInterface *>(object);
  void * answer = nullptr;
  /* Called as foreign code calls: wrong conventions would unbalance the stack on i686. */
  EXPECT_EQ(foreign->table->QueryInterface(object, nullptr, &answer), 2);
  EXPECT_EQ(answer, object);
  // The new object's count starts at 0 here, so the two AddRef calls give 1 and 2 and Release
  // brings it back to 1.
  EXPECT_EQ(foreign->table->AddRef(object), 1u);
  EXPECT_EQ(foreign->table->AddRef(object), 2u);
  EXPECT_EQ(object->_refCount, 2);
  EXPECT_EQ(foreign->table->Release(object), 1u);
  // Band reaches slot 3, the first slot CallbackDemo adds after the three inherited ones.
  EXPECT_EQ(foreign->table->Band(object, 1, 2, 3), 123);
  /* And through the handles. */
  EXPECT_EQ(CallbackDemo::Band(object, 4, 5, 6), 456);
  EXPECT_EQ(UnknownDemo::QueryInterface(object, nullptr, &answer), 2);
  // Setting the count to 1 lets the single eInstance_DecRef take it to 0 and release the object.
  object->_refCount = 1;
  eInstance_DecRef(object);
}

}  // namespace
