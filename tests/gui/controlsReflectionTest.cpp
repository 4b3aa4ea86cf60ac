/* The registered records of the display controls, the pop-up menu, the file dialog and the edit
   box's history, line, location and OldArray, against tables transcribed from their definitions:
   members in order with their types and access, properties with their getters and setters,
   methods with their prototypes, and the steps' slots. Code that walks members or calls by name
   relies on these. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/controls/editBoxInternal.h"
#include "object/types/dataTypes.h"
#include "tests/system/fileFixture.h"

using namespace zovra::com;
using namespace zovra::gui::controls;

namespace {

// Expected data member: its name, its type string as registered, and whether its access is
// private.
struct MemberRow {
  const char * name;
  const char * type;
  bool isPrivate;
};

// Expected property: get and set say whether a getter or setter function must be present.
struct PropertyRow {
  const char * name;
  const char * type;
  bool get, set;
};

// Expected method: its name and full prototype string as registered.
struct MethodRow {
  const char * name;
  const char * prototype;
};

class ControlsReflectionTest : public FileFixture {
 protected:
  // A missing class is reported here and null is returned; the helpers then stop on their own
  // ASSERT_NE.
  Class * Find(const char * name) {
    Class * cls = eSystem_FindClass(app, name);
    EXPECT_NE(cls, nullptr) << name;
    return cls;
  }
  /* The class's own members are exactly `rows`, in order. */
  static void ExpectMembers(Class * cls, const std::vector<MemberRow> & rows) {
    ASSERT_NE(cls, nullptr);
    // Data members and properties share one list, so the walk skips every entry flagged as a
    // property.
    auto * member = static_cast<DataMember *>(cls->membersAndProperties.first);
    for (const MemberRow & row : rows) {
      while (member && member->isProperty) member = member->next;
      ASSERT_NE(member, nullptr) << row.name;
      EXPECT_STREQ(member->name, row.name);
      EXPECT_STREQ(member->dataTypeString, row.type) << row.name;
      // Only privateAccess counts as private; any other access must be listed as false.
      EXPECT_EQ(member->memberAccess == privateAccess, row.isPrivate) << row.name;
      member = member->next;
    }
    while (member && member->isProperty) member = member->next;
    // After the last row, trailing properties are skipped. Any member still left fails the check,
    // and its name is printed.
    EXPECT_EQ(member, nullptr) << "a member more than listed: " << (member ? member->name : "");
  }
  /* The class's properties begin with `rows`, in order. */
  static void ExpectProperties(Class * cls, const std::vector<PropertyRow> & rows) {
    ASSERT_NE(cls, nullptr);
    // The same shared list is walked, skipping entries that are not properties. Properties after
    // the last row are not checked.
    auto * entry = static_cast<Property *>(cls->membersAndProperties.first);
    for (const PropertyRow & row : rows) {
      while (entry && !entry->isProperty) entry = entry->next;
      ASSERT_NE(entry, nullptr) << row.name;
      EXPECT_STREQ(entry->name, row.name);
      EXPECT_STREQ(entry->dataTypeString, row.type) << row.name;
      // Getter and setter are compared only by whether their function pointers are set.
      EXPECT_EQ(entry->Get != nullptr, row.get) << row.name;
      EXPECT_EQ(entry->Set != nullptr, row.set) << row.name;
      entry = entry->next;
    }
  }
  // Methods are looked up by name in any order. Each must belong to cls itself rather than a base,
  // be a normal (non-virtual) method, have the exact prototype and have a function attached.
  void ExpectMethods(Class * cls, const std::vector<MethodRow> & rows) {
    ASSERT_NE(cls, nullptr);
    for (const MethodRow & row : rows) {
      Method * method = eClass_FindMethod(cls, row.name, app);
      ASSERT_NE(method, nullptr) << row.name;
      EXPECT_EQ(method->_class, cls) << row.name;
      EXPECT_EQ(method->type, normalMethod) << row.name;
      EXPECT_STREQ(method->dataTypeString, row.prototype) << row.name;
      EXPECT_NE(method->function, nullptr) << row.name;
    }
  }
};

TEST_F(ControlsReflectionTest, DisplayControlsKeepTheirDataInMembers) {
  // Label has exactly two members, both private.
  ExpectMembers(Find("zovra::gui::controls::Label"),
                {{"labeledWindow", "zovra::gui::Window", true}, {"isGroupBox", "bool", true}});
  ExpectMembers(Find("zovra::gui::controls::Picture"), {{"image", "zovra::gfx::BitmapResource", true},
                                                        {"tint", "zovra::gfx::Color", true},
                                                        {"filter", "bool", true},
                                                        {"defaultImage", "bool", true},
                                                        {"bitmapImage", "zovra::gfx::Bitmap", true},
                                                        {"drawnBitmap", "zovra::gfx::Bitmap", true}});
  // ProgressBar keeps both its progress and its range as private uint.
  ExpectMembers(Find("zovra::gui::controls::ProgressBar"), {{"progress", "uint", true}, {"range", "uint", true}});
}

TEST_F(ControlsReflectionTest, PopupMenuMembersInTheirOrder) {
  // PopupMenu's fourteen private members must appear in exactly this order.
  ExpectMembers(Find("zovra::gui::controls::PopupMenu"), {{"isMenuBar", "bool", true},
                                                          {"totalWidth", "int", true},
                                                          {"rowHeight", "int", true},
                                                          {"totalHeight", "int", true},
                                                          {"menu", "zovra::gui::controls::Menu", true},
                                                          {"selected", "zovra::gui::controls::ItemPtr", true},
                                                          {"pressed", "bool", true},
                                                          {"altDown", "bool", true},
                                                          {"focus", "bool", true},
                                                          {"closeTime", "double", true},
                                                          {"boldFont", "zovra::gfx::FontResource", true},
                                                          {"arrow", "zovra::gfx::BitmapResource", true},
                                                          {"arrowSelected", "zovra::gfx::BitmapResource", true},
                                                          {"arrowDisabled", "zovra::gfx::BitmapResource", true}});
}

TEST_F(ControlsReflectionTest, FileDialogMembersThenItsEighteenControls) {
  // Eighteen data members come first, then the eighteen controls from filterDropBox on. Types are
  // literal strings with array lengths included, so changing a buffer's length fails here.
  ExpectMembers(Find("zovra::gui::dialogs::FileDialog"),
                {{"type", "zovra::gui::dialogs::FileDialogType", true},
                 {"customExtensions", "char *", true},
                 {"customFilterRow", "zovra::gui::controls::DataRow", true},
                 {"selectFrom", "FileDialog_zc}zovra::gui::dialogs::FileDialogSelectFrom", true},
                 {"icons", "zovra::gfx::BitmapResource[27]", true},
                 {"currentDirectory", "char[534]", true},
                 {"filePath", "char[797]", true},
                 {"filters", "zovra::gui::dialogs::FileFilter *", true},
                 {"sizeFilters", "int", true},
                 {"types", "zovra::gui::dialogs::FileType *", true},
                 {"sizeTypes", "int", true},
                 {"filter", "int", true},
                 {"fileType", "int", true},
                 {"numSelections", "int", true},
                 {"multiFilePaths", "char **", true},
                 {"mayNotExist", "bool", true},
                 {"sortField", "zovra::gui::controls::DataField", true},
                 {"sortOrder", "int", true},
                 {"filterDropBox", "zovra::gui::controls::DropBox", true},
                 {"filterLabel", "zovra::gui::controls::Label", true},
                 {"typeDropBox", "zovra::gui::controls::DropBox", true},
                 {"typeLabel", "zovra::gui::controls::Label", true},
                 {"okButton", "zovra::gui::controls::Button", true},
                 {"openButton", "zovra::gui::controls::Button", true},
                 {"cancelButton", "zovra::gui::controls::Button", true},
                 {"lookInDropBox", "zovra::gui::controls::DropBox", true},
                 {"lookInField", "zovra::gui::controls::DataField", true},
                 {"lookInLabel", "zovra::gui::controls::Label", true},
                 {"fileList", "zovra::gui::controls::ListBox", true},
                 {"nameField", "zovra::gui::controls::DataField", true},
                 {"typeField", "zovra::gui::controls::DataField", true},
                 {"sizeField", "zovra::gui::controls::DataField", true},
                 {"upButton", "zovra::gui::controls::Button", true},
                 {"newFolderButton", "zovra::gui::controls::Button", true},
                 {"fileNameBox", "zovra::gui::controls::EditBox", true},
                 {"fileNameLabel", "zovra::gui::controls::Label", true}});
}

/* The abstract step: its class member, then Undo and Redo in this slot order; each of the four
   steps fills both slots and lists its own members. */
TEST_F(ControlsReflectionTest, UndoActionAndItsFourSteps) {
  Class * action = Find("zovra::gui::controls::UndoAction");
  ASSERT_NE(action, nullptr);
  // UndoAction is registered as a noHeadClass.
  EXPECT_EQ(action->type, noHeadClass);
  // Its only data member is the public `type`, whose type is a subclass of UndoAction.
  ExpectMembers(action, {{"type", "subclass(zovra::gui::controls::UndoAction)", false}});
  Method * undo = eClass_FindMethod(action, "Undo", app);
  Method * redo = eClass_FindMethod(action, "Redo", app);
  ASSERT_NE(undo, nullptr);
  ASSERT_NE(redo, nullptr);
  EXPECT_EQ(undo->type, virtualMethod);
  EXPECT_EQ(redo->type, virtualMethod);
  // Redo's virtual slot must come directly after Undo's.
  EXPECT_EQ(redo->vid, undo->vid + 1);
  EXPECT_STREQ(undo->dataTypeString, "void Undo(void * data)");
  EXPECT_STREQ(redo->dataTypeString, "void Redo(void * data)");

  const struct {
    Class * cls;
    std::vector<MemberRow> members;
  } steps[] = {
      {AddCharAction::_class,
       {{"y", "int", false},
        {"x", "int", false},
        {"ch", "unichar", false},
        {"addedSpaces", "int", false},
        {"addedTabs", "int", false}}},
      {AddTextAction::_class,
       {{"y1", "int", false},
        {"x1", "int", false},
        {"y2", "int", false},
        {"x2", "int", false},
        {"string", "char *", false},
        {"addedSpaces", "int", false},
        {"addedTabs", "int", false}}},
      {DelTextAction::_class,
       {{"y1", "int", false},
        {"x1", "int", false},
        {"y2", "int", false},
        {"x2", "int", false},
        {"string", "char *", false},
        {"placeAfter", "bool", false},
        {"addedSpaces", "int", false}}},
      {ReplaceTextAction::_class,
       {{"y1", "int", false},
        {"x1", "int", false},
        {"y2", "int", false},
        {"x2", "int", false},
        {"y3", "int", false},
        {"x3", "int", false},
        {"oldString", "char *", false},
        {"newString", "char *", false},
        {"placeAfter", "bool", false},
        {"addedSpaces", "int", false},
        {"addedTabs", "int", false}}},
  };
  // Each step must derive directly from UndoAction and be a noHeadClass. Its Undo and Redo slots
  // must differ from UndoAction's, which shows they are overridden.
  for (const auto & step : steps) {
    ASSERT_NE(step.cls, nullptr);
    SCOPED_TRACE(step.cls->name);
    EXPECT_EQ(step.cls->base, action);
    EXPECT_EQ(step.cls->type, noHeadClass);
    EXPECT_NE(step.cls->_vTbl[undo->vid], action->_vTbl[undo->vid]) << "Undo filled";
    EXPECT_NE(step.cls->_vTbl[redo->vid], action->_vTbl[redo->vid]) << "Redo filled";
    ExpectMembers(step.cls, step.members);
    /* A new step names its own class. */
    Instance * made = eInstance_New(step.cls);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(UndoAction::Of(made)->type, step.cls);
    UndoAction_Delete(made);
  }
}

TEST_F(ControlsReflectionTest, HistoryAndBoxMethods) {
  // UndoBuffer's Record takes the abstract step, so any of the four steps can be recorded.
  ExpectMethods(Find("zovra::gui::controls::UndoBuffer"),
                {{"Record", "void Record(zovra::gui::controls::UndoAction action)"},
                 {"Undo", "void Undo(void)"},
                 {"Redo", "void Redo(void)"}});
  ExpectMethods(Find("zovra::gui::controls::EditBox"),
                {{"Printf", "void Printf(char * format, ...)"},
                 {"SetContents", "void SetContents(char * format, ...)"},
                 {"Record", "void Record(zovra::gui::controls::UndoAction action)"}});
  // Both BufferLocation adjustments take the start and end locations of the changed span.
  ExpectMethods(
      Find("zovra::gui::controls::BufferLocation"),
      {{"AdjustAdd",
        "void AdjustAdd(zovra::gui::controls::BufferLocation start, zovra::gui::controls::BufferLocation end)"},
       {"AdjustDelete",
        "void AdjustDelete(zovra::gui::controls::BufferLocation start, "
        "zovra::gui::controls::BufferLocation end)"}});
}

TEST_F(ControlsReflectionTest, EditLinePropertiesAndOldArray) {
  // EditLine's text can be read and written; prev, next and count have getters only.
  ExpectProperties(Find("zovra::gui::controls::EditLine"), {{"text", "char *", true, true},
                                                            {"prev", "zovra::gui::controls::EditLine", true, false},
                                                            {"next", "zovra::gui::controls::EditLine", true, false},
                                                            {"count", "int", true, false}});
  Class * oldArray = Find("zovra::gui::controls::OldArray");
  // OldArray has two members: a public `type` and a private `impl`, whose type string is given as
  // registered.
  ExpectMembers(oldArray,
                {{"type", "zovra::com::Class", false}, {"impl", "EditBox_zc}zovra::gui::controls::ArrayImpl", true}});
  // size can be read and written, while data has a setter only.
  ExpectProperties(oldArray, {{"size", "uint", true, true}, {"data", "void *", false, true}});
}

}  // namespace
