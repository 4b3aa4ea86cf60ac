/* Environment variables and the working directory, with non-ASCII names and values; Wine's own
   wide calls are the oracle. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "object/text/pathUtilities.h"
#include "system/environment.h"
#include "system/systemModule.h"
#include "tests/system/fileFixture.h"

using namespace zovra::sys;

namespace {

// Changing the working directory affects the whole test process, so SetUp saves it and TearDown
// restores it before FileFixture cleans up.
class EnvironmentTest : public FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    DWORD length = GetCurrentDirectoryW(MAX_PATH, savedDirectory);
    // A length of 0 means the call failed; MAX_PATH or more means the buffer was too small and
    // nothing was copied.
    ASSERT_TRUE(length > 0 && length < MAX_PATH);
  }
  void TearDown() override {
    SetCurrentDirectoryW(savedDirectory);
    FileFixture::TearDown();
  }
  wchar_t savedDirectory[MAX_PATH];
};

/* The variable as the system holds it, or "<unset>". */
std::wstring SystemValue(const wchar_t * name) {
  wchar_t value[4096];
  DWORD length = GetEnvironmentVariableW(name, value, 4096);
  // A length of 0 alone does not mean the variable is unset, because a set-but-empty value also
  // gives 0. Only ERROR_ENVVAR_NOT_FOUND yields "<unset>".
  if (!length && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return L"<unset>";
  return std::wstring(value, length);
}

TEST_F(EnvironmentTest, ValuesCrossAsUTF16BothWays) {
  // Each case pairs a UTF-8 name and value with the UTF-16 the system must hold. The last case
  // needs a surrogate pair for the one character outside the BMP.
  const struct {
    const char * name;
    const wchar_t * wideName;
    const char * value;
    const wchar_t * wideValue;
  } cases[] = {
      {"SR_PLAIN", L"SR_PLAIN", "value", L"value"},
      {"SR_\xC3\x84RGER", L"SR_\u00C4RGER", "gr\xC3\xBC\xC3\x9F\x65 \xE6\x97\xA5\xE6\x9C\xAC",
       L"gr\u00FC\u00DFe \u65E5\u672C"},
      {"SR_EMOJI", L"SR_EMOJI", "\xF0\x9F\x98\x80!", L"\U0001F600!"},
  };
  for (const auto & c : cases) {
    SetEnvironment(c.name, c.value);
    EXPECT_EQ(SystemValue(c.wideName), c.wideValue) << c.name;
    char buffer[256] = "junk";
    // GetEnvironment answers the buffer it was given.
    EXPECT_EQ(GetEnvironment(c.name, buffer, sizeof buffer), buffer);
    EXPECT_STREQ(buffer, c.value);
    UnsetEnvironment(c.name);
    EXPECT_EQ(SystemValue(c.wideName), L"<unset>");
  }
}

TEST_F(EnvironmentTest, AnUnsetVariableReadsEmpty) {
  char buffer[16] = "junk";
  // An unset variable still overwrites the buffer, leaving an empty string.
  EXPECT_EQ(GetEnvironment("SR_NEVER_SET_ANYWHERE", buffer, sizeof buffer), buffer);
  EXPECT_STREQ(buffer, "");
}

TEST_F(EnvironmentTest, ValuesOf2048UnitsOrMoreReadEmpty) {
  // 2047 UTF-16 units is the largest value read back in full; 2048 or more reads as empty rather
  // than cut.
  const std::wstring fits(2047, L'a'), tooLong(2048, L'b');
  ASSERT_TRUE(SetEnvironmentVariableW(L"SR_LONG", fits.c_str()));
  // Filling with 0xFF means strlen stops only at a terminator that GetEnvironment wrote.
  std::string buffer(4096, '\xFF');
  GetEnvironment("SR_LONG", buffer.data(), (int)buffer.size());
  EXPECT_EQ(strlen(buffer.c_str()), 2047u);
  ASSERT_TRUE(SetEnvironmentVariableW(L"SR_LONG", tooLong.c_str()));
  GetEnvironment("SR_LONG", buffer.data(), (int)buffer.size());
  EXPECT_STREQ(buffer.c_str(), "");
  UnsetEnvironment("SR_LONG");
}

TEST_F(EnvironmentTest, AValueIsCutToTheBufferAtAWholeCharacter) {
  ASSERT_TRUE(SetEnvironmentVariableW(L"SR_CUT", L"ab\u00E4\u00E4"));
  char buffer[8];
  memset(buffer, '#', sizeof buffer);
  // The value is 6 UTF-8 bytes plus a terminator. With 5 bytes, the second ä is dropped whole
  // rather than split, giving "ab" plus one ä and the terminator.
  GetEnvironment("SR_CUT", buffer, 5); /* "ab" + two bytes of ä fit, the terminator does not */
  EXPECT_STREQ(buffer, "ab\xC3\xA4");
  // Byte 5 is still '#', so nothing is written past the size given.
  EXPECT_EQ(buffer[5], '#');
  UnsetEnvironment("SR_CUT");
}

TEST_F(EnvironmentTest, WorkingDirectoryWithANonASCIIName) {
  std::string folder = Path("d\xC3\xB6ner \xE6\x97\xA5");
  // The folder is created through the wide API, so the test does not rely on the code under test
  // to make it.
  ASSERT_TRUE(CreateDirectoryW(Wide(folder).c_str(), nullptr));
  ASSERT_TRUE(ChangeWorkingDir(folder.c_str()));
  wchar_t current[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, current), 0u);
  char buffer[MAX_LOCATION];
  EXPECT_EQ(GetWorkingDir(buffer, sizeof buffer), buffer);
  // The narrow result must equal the system's wide directory converted to UTF-8, and converting it
  // back must give the wide one again.
  EXPECT_EQ(std::string(buffer), Narrow(current));
  EXPECT_EQ(Wide(buffer), current);
  // A missing directory makes ChangeWorkingDir answer false; the working directory set above
  // stays.
  EXPECT_FALSE(ChangeWorkingDir(Path("absent").c_str()));
}

TEST_F(EnvironmentTest, AWorkingDirectoryThatDoesNotFitReadsEmpty) {
  // The last component is three characters, each two bytes in UTF-8. This gives the path more
  // bytes than UTF-16 units.
  std::string folder = Path("\xC3\xA4\xC3\xA4\xC3\xA4");
  ASSERT_TRUE(CreateDirectoryW(Wide(folder).c_str(), nullptr));
  ASSERT_TRUE(ChangeWorkingDir(folder.c_str()));
  size_t bytes = folder.size();
  std::string buffer(bytes + 8, '#');
  // Exactly the UTF-8 length plus one for the terminator is enough.
  GetWorkingDir(buffer.data(), (int)bytes + 1);
  EXPECT_EQ(std::string(buffer.c_str()), folder);
  GetWorkingDir(buffer.data(), (int)bytes); /* fits in units, not in bytes */
  EXPECT_STREQ(buffer.c_str(), "");
  // A buffer far too small also reads as empty rather than as a cut path.
  GetWorkingDir(buffer.data(), 4);
  EXPECT_STREQ(buffer.c_str(), "");
}

}  // namespace
