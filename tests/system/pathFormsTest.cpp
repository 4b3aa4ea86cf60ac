/* System path forms: the stored letter case of every existing component, backslash and slash
   forms, and the names that are left alone. */
#include <gtest/gtest.h>

#include <string>

#include "object/text/pathUtilities.h"
#include "system/pathForms.h"
#include "tests/system/fileFixture.h"

using namespace zovra::com;
using namespace zovra::sys;

namespace {

// Each test works inside the scratch folder, where SetUp leaves a folder and a file whose stored
// names mix upper and lower case, so a lower-cased path differs from the stored one in every
// created component.
class PathFormsTest : public FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    ASSERT_TRUE(MakeDir(Path("Mixed Case\\InNer").c_str()));
    WriteFileBytes(Path("Mixed Case\\InNer\\FiLe.TXT"), "x");
  }
  // The byte goes through unsigned char before tolower, since a negative char value, as a UTF-8
  // byte of the scratch path can be, is outside the range tolower accepts.
  static std::string Lower(std::string text) {
    for (char & c : text) c = (char)tolower((unsigned char)c);
    return text;
  }
  // FileFixCase rewrites its argument in place, so the path is first copied into a MAX_LOCATION
  // buffer; snprintf cuts a longer input to MAX_LOCATION - 1 bytes.
  static std::string Fixed(const std::string & path) {
    char buffer[MAX_LOCATION];
    snprintf(buffer, sizeof(buffer), "%s", path.c_str());
    FileFixCase(buffer);
    return buffer;
  }
};

TEST_F(PathFormsTest, ExistingComponentsTakeTheirStoredCase) {
  const std::string stored = Path("Mixed Case\\InNer\\FiLe.TXT");
  std::string typed = Lower(stored);
  for (char & c : typed)
    if (c == '\\') c = '/';
  // Both the case and the separators change: the lower-cased, slashed name comes back with
  // backslashes and "Mixed Case", "InNer" and "FiLe.TXT" as stored.
  EXPECT_EQ(Fixed(typed), stored);
  EXPECT_EQ(Fixed(Lower(Path("mixed case/inner/"))), Path("Mixed Case\\InNer\\")) << "trailing separator kept";
  EXPECT_EQ(Fixed(Lower(Path("mixed case//inner"))), Path("Mixed Case\\InNer")) << "runs of separators";
}

TEST_F(PathFormsTest, MissingComponentsKeepTheirCase) {
  // "NoSuch" does not exist, so it and every component after it keep the typed case, while the
  // separators still become backslashes.
  EXPECT_EQ(Fixed(Lower(Path("mixed case")) + "/NoSuch/inner/x.Txt"), Path("Mixed Case") + "\\NoSuch\\inner\\x.Txt");
  EXPECT_EQ(Fixed(Lower(Path("mixed case")) + "/./../*"), Path("Mixed Case") + "\\.\\..\\*")
      << "dots and wildcards are not looked up";
}

TEST_F(PathFormsTest, NamesLeftAlone) {
  EXPECT_EQ(Fixed("/"), "/");
  EXPECT_EQ(Fixed("http://Host/A/b"), "http://Host/A/b");
  EXPECT_EQ(Fixed("\\\\"), "\\\\");
  // The leading pair becomes backslashes and the server name comes back as "Server"; the share
  // name is kept as typed.
  EXPECT_EQ(Fixed("//SERVER/share"), "\\\\Server\\share") << "no network provider: lower case";
  EXPECT_EQ(Fixed("relative/Name"), "relative\\Name");
  char * null = nullptr;
  // A null buffer must be accepted and the call must return without effect.
  FileFixCase(null);
}

/* A name with a single leading separator is looked up from the current drive's root. */
TEST_F(PathFormsTest, ANameFromTheCurrentDrivesRoot) {
  // The process's working directory is saved here and restored at the end, since this test changes
  // it.
  wchar_t before[MAX_PATH];
  ASSERT_TRUE(GetCurrentDirectoryW(MAX_PATH, before));
  ASSERT_TRUE(SetCurrentDirectoryW(Wide(Path("Mixed Case")).c_str()));
  // Path gives a name that starts with a drive letter and colon, so dropping two characters leaves
  // a name rooted on the current drive.
  const std::string rooted = Path("Mixed Case\\InNer").substr(2); /* without the drive */
  EXPECT_EQ(Fixed(Lower(rooted)), rooted);
  EXPECT_EQ(Fixed("inner"), "InNer") << "a relative name stays relative";
  SetCurrentDirectoryW(before);
}

TEST_F(PathFormsTest, DriveLettersAndDriveRelativeNames) {
  std::string path = Path("Mixed Case");
  std::string typed = Lower(path);
  EXPECT_EQ(Fixed(typed), path);
  EXPECT_EQ(Fixed("c:"), "C:");
}

TEST_F(PathFormsTest, TheSixConversions) {
  const std::string stored = Path("Mixed Case\\InNer");
  const std::string typed = Lower(stored);
  std::string slashed = stored;
  for (char & c : slashed)
    if (c == '\\') c = '/';

  // The Copy forms return a new block freed with eSystem_Delete, the Buffer forms write into the
  // caller's buffer, and the Make forms rewrite it in place; all six fix the case as well.
  char * copy = CopySystemPath(typed.c_str());
  EXPECT_EQ(std::string(copy), stored);
  eSystem_Delete(copy);
  copy = CopyUnixPath(typed.c_str());
  EXPECT_EQ(std::string(copy), slashed);
  eSystem_Delete(copy);
  EXPECT_EQ(CopySystemPath(nullptr), nullptr);
  EXPECT_EQ(CopyUnixPath(nullptr), nullptr);

  char buffer[MAX_LOCATION];
  EXPECT_EQ(std::string(GetSystemPathBuffer(buffer, typed.c_str())), stored);
  EXPECT_EQ(std::string(GetSlashPathBuffer(buffer, typed.c_str())), slashed);
  EXPECT_STREQ(GetSystemPathBuffer(buffer, nullptr), "");
  snprintf(buffer, sizeof(buffer), "%s", typed.c_str());
  EXPECT_EQ(std::string(GetSlashPathBuffer(buffer, buffer)), slashed) << "in place";
  snprintf(buffer, sizeof(buffer), "%s", typed.c_str());
  MakeSystemPath(buffer);
  EXPECT_EQ(std::string(buffer), stored);
  snprintf(buffer, sizeof(buffer), "%s", typed.c_str());
  MakeSlashPath(buffer);
  EXPECT_EQ(std::string(buffer), slashed);
}

/* A result longer than the buffer leaves the path as it was. */
TEST_F(PathFormsTest, AResultThatDoesNotFitLeavesThePathUnchanged) {
  /* "c:qq/q/.../q" fills the buffer; its system form needs one more byte ("C:\qq\..."). */
  std::string full = "c:qq";
  while (full.size() + 2 < (size_t)MAX_LOCATION) full += "/q";
  // Starting at 4 bytes and growing by 2, the string stops at the first even size not below
  // MAX_LOCATION - 2; with MAX_LOCATION 11 it would be "c:qq/q/q/q", 10 bytes, so this assert
  // holds only for an odd MAX_LOCATION.
  ASSERT_EQ(full.size(), (size_t)MAX_LOCATION - 1);
  // The system form inserts a backslash after "C:", one byte more than the buffer holds, so the
  // input comes back unchanged.
  EXPECT_EQ(Fixed(full), full);
  // Two bytes shorter the result fits, and its start shows the drive letter upper-cased and the
  // root separator added.
  EXPECT_EQ(Fixed(full.substr(0, full.size() - 2)).substr(0, 7), "C:\\qq\\q");
}

}  // namespace
