/* Printing of typed values: joining, skipping, cutting to the caller's buffer and the 4095-character
   working buffer, the line variants, and typed calls built from C++ arguments. */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "object/types/dataTypes.h"
#include "object/text/printing.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;

namespace {

/* A type that writes the most any type may into tempString. */
char * Wide_OnGetString(Class *, const void *, char * tempString, void *, bool *) {
  // Fills the whole tempString: MAX_F_STRING - 1 characters plus the NUL.
  memset(tempString, 'w', MAX_F_STRING - 1);
  tempString[MAX_F_STRING - 1] = '\0';
  return tempString;
}

class PrintingTest : public RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    // The built-in classes are looked up by name in the fixture's application. A failed ASSERT in
    // SetUp stops the test before it runs.
    text = eSystem_FindClass(app, "char *");
    integer = eSystem_FindClass(app, "int");
    real = eSystem_FindClass(app, "double");
    ASSERT_TRUE(text && integer && real);
  }

  Class * text = nullptr;
  Class * integer = nullptr;
  Class * real = nullptr;
};

// Arguments come as class and value pairs ended by nullptr. For the text class the value is the
// char pointer itself; for the others it is a pointer to the value. The return is the number of
// characters written.
TEST_F(PrintingTest, ValuesAreJoinedAndMissingOnesSkipped) {
  const int five = 5, one = 1, two = 2;
  const double twoAndHalf = 2.5;
  const struct {
    std::function<int(char *)> print;
    const char * expected;
  } cases[] = {
      {[&](char * b) { return PrintBuf(b, 64, text, "count ", integer, &five, nullptr); }, "count 5"},
      {[&](char * b) { return PrintBuf(b, 64, integer, &one, integer, &two, nullptr); }, "12"},
      {[&](char * b) { return PrintBuf(b, 64, text, "a", text, nullptr, text, "b", nullptr); }, "ab"},
      {[&](char * b) { return PrintBuf(b, 64, real, &twoAndHalf, nullptr); }, "2.5"},
      /* The first value is always rendered; a null text renders as nothing. */
      {[&](char * b) { return PrintBuf(b, 64, text, nullptr, integer, &five, nullptr); }, "5"},
  };
  for (const auto & c : cases) {
    char buffer[64];
    EXPECT_EQ(c.print(buffer), (int)strlen(c.expected)) << c.expected;
    EXPECT_STREQ(buffer, c.expected);
  }
}

/* Cutting: at most maxLen - 1 characters, the NUL always written, nothing past maxLen touched. */
TEST_F(PrintingTest, OutputIsCutToTheCallersBuffer) {
  const char * twenty = "abcdefghijklmnopqrst";
  const int seven = 7;
  const struct {
    int maxLen;
    bool line;
    const char * first;
    const char * second; /* null: only the first */
    std::string expected;
    int length;
  } cases[] = {
      {8, false, twenty, nullptr, "abcdefg", 7}, {8, true, twenty, nullptr, "abcdef\n", 7},
      {6, false, "abc", "defg", "abcde", 5},     {4, false, "abc", "defg", "abc", 3},
      {20, true, "abc", "de", "abcde\n", 6},     {2, true, "abc", nullptr, "\n", 1},
      {1, true, "abc", nullptr, "", 0},          {1, false, "abc", nullptr, "", 0},
  };
  for (const auto & c : cases) {
    char buffer[32];
    // The '#' fill shows any byte written at or past maxLen.
    memset(buffer, '#', sizeof buffer);
    // The line variant keeps its '\n' by cutting the text instead: maxLen 8 gives "abcdef\n". With
    // maxLen 2 only "\n" remains, and with maxLen 1 only the NUL.
    const int length = c.line ? PrintLnBuf(buffer, c.maxLen, text, c.first, text, c.second, nullptr)
                              : PrintBuf(buffer, c.maxLen, text, c.first, text, c.second, nullptr);
    EXPECT_EQ(length, c.length) << c.maxLen << " " << c.line;
    EXPECT_EQ(std::string(buffer), c.expected) << c.maxLen << " " << c.line;
    for (size_t i = (size_t)c.maxLen; i < sizeof buffer; i++) ASSERT_EQ(buffer[i], '#') << c.maxLen << " at " << i;
  }

  /* A number cut in the middle. */
  char small[3];
  // Three bytes hold "x7" and the NUL, so the second 7 is dropped and the return is 2.
  EXPECT_EQ(PrintBuf(small, 3, text, "x", integer, &seven, integer, &seven, nullptr), 2);
  EXPECT_STREQ(small, "x7");
}

/* A type may fill a whole MAX_F_STRING tempString; the caller's small buffer is still safe. */
TEST_F(PrintingTest, TypesNeverWritePastTheCallersBuffer) {
  // A class whose only behaviour shown is the OnGetString added below, which fills tempString
  // completely.
  Class * wide = eSystem_RegisterClass(normalClass, "test::Wide", nullptr, 0, 0, nullptr, nullptr, app,
                                       baseSystemAccess, publicAccess);
  ASSERT_NE(wide, nullptr);
  eClass_AddMethod(wide, "OnGetString", nullptr, reinterpret_cast<void *>(Wide_OnGetString), publicAccess);
  const int something = 0;
  struct {
    char buffer[16];
    char guard[1100];
  } area;
  memset(&area, '#', sizeof area);
  // 16 bytes take 15 characters: "ab" and 13 of the type's 'w'. The 1100-byte guard must stay all
  // '#'.
  EXPECT_EQ(PrintBuf(area.buffer, 16, text, "ab", wide, &something, nullptr), 15);
  EXPECT_EQ(std::string(area.buffer), "ab" + std::string(13, 'w'));
  EXPECT_EQ(std::string(area.guard, sizeof area.guard), std::string(sizeof area.guard, '#'));
}

TEST_F(PrintingTest, HeapAndConsoleTextsHoldAtMost4095Characters) {
  const std::string long5000(5000, 'z');
  // The 5000-character input is cut to 4095. The string comes from the heap and is freed with
  // eSystem_Delete.
  char * plain = PrintString(text, long5000.c_str(), nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(std::string(plain), std::string(4095, 'z'));
  eSystem_Delete(plain);

  // The line variant adds '\n' after the cut, giving 4096 characters.
  char * line = PrintLnString(text, long5000.c_str(), nullptr);
  ASSERT_NE(line, nullptr);
  std::string cutLine(4095, 'z');
  cutLine += '\n';
  EXPECT_EQ(std::string(line), cutLine);
  eSystem_Delete(line);

  char * abc = PrintLnString(text, "abc", nullptr);
  ASSERT_NE(abc, nullptr);
  EXPECT_STREQ(abc, "abc\n");
  eSystem_Delete(abc);

  const int n = 42;
  // Print adds no newline, so its output runs straight into PrintLn's. The console output is cut
  // to 4095 characters too.
  testing::internal::CaptureStdout();
  Print(text, "n=", integer, &n, nullptr);
  PrintLn(text, "!", nullptr);
  Print(text, long5000.c_str(), nullptr);
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "n=42!\n" + std::string(4095, 'z'));
}

TEST_F(PrintingTest, TypedCallsFromCppArguments) {
  Class * intptrClass = eSystem_FindClass(app, "intptr");
  ASSERT_NE(intptrClass, nullptr);
  char buffer[64];
  // Each Typed pairs a class with a C++ value for the call. The result "n = 5, 2.5, -7" is 14
  // characters long.
  const int length = CallTyped(PrintBuf, buffer, 64, Typed(text, "n = "), Typed(integer, 5), Typed(text, ", "),
                               Typed(real, 2.5), Typed(text, ", "), Typed(intptrClass, (intptr_t)-7));
  EXPECT_STREQ(buffer, "n = 5, 2.5, -7");
  EXPECT_EQ(length, 14);

  // CallTyped also forwards to PrintLnString, whose heap result must be freed.
  char * line = CallTyped(PrintLnString, Typed(integer, 1), Typed(integer, 2));
  EXPECT_STREQ(line, "12\n");
  eSystem_Delete(line);
}

TEST_F(PrintingTest, FunctionsArePublishedByName) {
  Module * module = NewModule(app, "printing");
  ASSERT_NE(module, nullptr);
  // Registration publishes the printing functions by name in the module. The lookup checks both
  // the function pointer and its declared signature text.
  RegisterPrintingFunctions(module);
  GlobalFunction * f = eSystem_FindFunction(module, "zovra::com::PrintLnBuf");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->function, reinterpret_cast<void *>(PrintLnBuf));
  EXPECT_STREQ(f->dataTypeString, "int zovra::com::PrintLnBuf(char * buffer, int maxLen, typed_object object, ...)");
  for (const char * name : {"zovra::com::PrintStdArgsToBuffer", "zovra::com::PrintBuf", "zovra::com::PrintString",
                            "zovra::com::PrintLnString", "zovra::com::Print", "zovra::com::PrintLn"})
    EXPECT_NE(eSystem_FindFunction(module, name), nullptr) << name;
}

}  // namespace
