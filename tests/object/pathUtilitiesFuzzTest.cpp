/* Fuzzing the path utilities: every function of object/text/pathUtilities.h on paths of every form
 * (drives, "\\server", "<archive>path", ":resource", URLs, "." and "..", extensions), mutated,
 * built from their pieces, and at random, up to beyond the buffers' sizes.
 *
 * Every output stays inside its buffer (guard bytes behind it) and ends with a NUL; a refused
 * PathCat leaves the path as it was and an accepted one fits its buffer; and what a function
 * writes reads back: a name added by PathCat is the last component again, an extension set by
 * ChangeExtension is the extension again, and stripping it gives the path stripped before.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "object/text/pathUtilities.h"
#include "tests/common/textFuzz.h"
#include "tests/object/guardedBuffer.h"

using namespace zovra::sys;

namespace {

const std::vector<std::string> corpus = {
    "C:\\a\\b\\c.txt",
    "c:/a/../b/./c",
    "\\\\server\\share\\dir",
    "<:zovra>elements/arrowLeft.png",
    ":scanner.png",
    "<C:\\x\\archive.bin>dir\\file.tar.gz",
    "http://host/a/b?q=1&r=..",
    "https://h/",
    "ftp://other",
    "/",
    "\\",
    "..\\..\\up",
    "./here/",
    "name.",
    ".hidden",
    "dir.d\\file",
    "a b \t/ c ",
    "C:",
    "<>",
    "<a>b>c",
};

const std::vector<std::string> pieces = {"/",
                                         "\\",
                                         "\\\\",
                                         ".",
                                         "..",
                                         "./",
                                         "../",
                                         "..\\",
                                         ":",
                                         "<",
                                         ">",
                                         "<:>",
                                         "C:",
                                         "z:",
                                         "://",
                                         "http",
                                         "?",
                                         "&",
                                         "a",
                                         "bc",
                                         "name",
                                         ".txt",
                                         ".tar.gz",
                                         " ",
                                         "\t",
                                         "x",
                                         "\xC3\xA9",
                                         std::string(40, 'a'),
                                         std::string(270, 'b'),
                                         std::string(300, '/')};

/* A path text: mostly of the usual lengths, sometimes up to twice the largest buffer. */
std::string PathInput(fuzz::Rng & rng) {
  std::string text = fuzz::TextInput(rng, corpus, pieces, 120);
  if (rng.OneIn(16)) text += fuzz::RandomText(rng, pieces, 60);
  return text.substr(0, 2 * MAX_LOCATION);
}

/* The text in `buffer` (of `size` bytes): it must end inside the buffer, and the guard behind it
   must be intact. */
std::string Output(GuardedBuffer & buffer, size_t size, const std::string & what) {
  EXPECT_TRUE(buffer.GuardIntact()) << what;
  const char * end = static_cast<const char *>(memchr(buffer.data(), '\0', size));
  EXPECT_NE(end, nullptr) << what;
  return end ? std::string(static_cast<const char *>(buffer.data()), end) : std::string();
}

/* A path buffer as the functions taking one in place expect: MAX_LOCATION bytes holding `path`
   cut to fit. */
GuardedBuffer PathBuffer(const std::string & path) {
  GuardedBuffer buffer(MAX_LOCATION);
  const size_t length = path.size() < (size_t)MAX_LOCATION - 1 ? path.size() : (size_t)MAX_LOCATION - 1;
  memcpy(buffer.data(), path.data(), length);
  buffer.data()[length] = '\0';
  return buffer;
}

/* A plain name PathCat adds as one component: no separator, not "." or "..", no blank at its end. */
bool IsPlainName(const std::string & name) {
  return !name.empty() && name.size() < 100 && name.find_first_of("/\\?:<>") == std::string::npos && name != "." &&
         name != ".." && name.back() != ' ' && name.back() != '\t';
}

void CheckTakingApart(const std::string & path) {
  const std::string what = "'" + path + "'";
  GuardedBuffer archive(MAX_LOCATION);
  const char * inside = nullptr;
  if (SplitArchivePath(path.c_str(), archive.data(), &inside)) {
    Output(archive, MAX_LOCATION, "SplitArchivePath " + what);
    EXPECT_TRUE(inside >= path.c_str() && inside <= path.c_str() + path.size()) << what;
  }

  GuardedBuffer part(MAX_FILENAME), rest(MAX_LOCATION);
  SplitDirectory(path.c_str(), part.data(), rest.data());
  Output(part, MAX_FILENAME, "SplitDirectory part " + what);
  const std::string restText = Output(rest, MAX_LOCATION, "SplitDirectory rest " + what);
  if (path.size() < (size_t)MAX_LOCATION) {
    EXPECT_EQ(path.substr(path.size() - restText.size()), restText) << what;
  }

  GuardedBuffer last(MAX_FILENAME);
  GetLastDirectory(path.c_str(), last.data());
  Output(last, MAX_FILENAME, "GetLastDirectory " + what);

  GuardedBuffer parent(MAX_LOCATION);
  if (!StripLastDirectory(path.c_str(), parent.data())) {
    EXPECT_EQ(Output(parent, MAX_LOCATION, what), "") << what;
  }
  Output(parent, MAX_LOCATION, "StripLastDirectory " + what);

  GuardedBuffer extension(MAX_EXTENSION);
  GetExtension(path.c_str(), extension.data());
  Output(extension, MAX_EXTENSION, "GetExtension " + what);
}

void CheckCat(char * (*cat)(char *, const char *), const std::string & path, const std::string & added) {
  const std::string what = "'" + path + "' + '" + added + "'";
  GuardedBuffer buffer = PathBuffer(path);
  const std::string before = buffer.data();
  char * answer = cat(buffer.data(), added.c_str());
  const std::string after = Output(buffer, MAX_LOCATION, what);
  if (!answer) {
    EXPECT_EQ(after, before) << what;
    return;
  }
  EXPECT_EQ(answer, buffer.data()) << what;
  /* The name added is the last component of the result. */
  if (IsPlainName(added) && answer) {
    GuardedBuffer last(MAX_FILENAME);
    EXPECT_EQ(GetLastDirectory(after.c_str(), last.data()), added) << what << " gave '" << after << "'";
  }
}

void CheckRelations(const std::string & path, const std::string & other) {
  const std::string what = "'" + path + "', '" + other + "'";
  GuardedBuffer relative(MAX_LOCATION);
  MakePathRelative(path.c_str(), other.c_str(), relative.data());
  Output(relative, MAX_LOCATION, "MakePathRelative " + what);
  IsPathInsideOf(path.c_str(), other.c_str());
  EXPECT_FALSE(IsPathInsideOf(path.c_str(), path.c_str())) << what;
}

void CheckExtensions(const std::string & path, const std::string & ext) {
  const std::string what = "'" + path + "' ext '" + ext + "'";
  GuardedBuffer stripped = PathBuffer(path);
  const std::string before = stripped.data();
  if (StripExtension(stripped.data())) {
    const std::string after = Output(stripped, MAX_LOCATION, what);
    EXPECT_EQ(before.substr(0, after.size()), after) << what;
  }

  GuardedBuffer changed(MAX_LOCATION);
  ChangeExtension(before.c_str(), ext.c_str(), changed.data());
  const std::string result = Output(changed, MAX_LOCATION, "ChangeExtension " + what);
  GuardedBuffer inPlace = PathBuffer(path);
  ChangeExtension(inPlace.data(), ext.c_str(), inPlace.data());
  EXPECT_EQ(Output(inPlace, MAX_LOCATION, "ChangeExtension in place " + what), result) << what;

  /* What was set reads back, when the whole of it fits. */
  const bool plainExtension =
      !ext.empty() && ext.size() < (size_t)MAX_EXTENSION && ext.find_first_of("./\\") == std::string::npos;
  GuardedBuffer base = PathBuffer(before);
  StripExtension(base.data());
  if (plainExtension && strlen(base.data()) + 1 + ext.size() < (size_t)MAX_LOCATION) {
    GuardedBuffer extension(MAX_EXTENSION);
    EXPECT_EQ(GetExtension(result.c_str(), extension.data()), ext) << what << " gave '" << result << "'";
    GuardedBuffer again = PathBuffer(result);
    StripExtension(again.data());
    EXPECT_STREQ(again.data(), base.data()) << what;
  }
}

TEST(PathUtilitiesFuzz, EveryFunctionStaysInItsBuffersAndReadsBack) {
  fuzz::Run(20000, [&](fuzz::Rng & rng, uint64_t) {
    const std::string path = PathInput(rng);
    const std::string other = rng.OneIn(3) ? path + pieces[rng.Below(pieces.size())] + PathInput(rng) : PathInput(rng);
    CheckTakingApart(path);
    CheckCat(PathCat, path, other);
    CheckCat(PathCatSlash, path, other);
    CheckRelations(path, other);
    CheckExtensions(path, fuzz::RandomText(rng, {"a", "gz", ".", "/", "xyz", std::string(20, 'e')}, 2));
  });
}

}  // namespace
