/* Tests of the path utilities (object/text/pathUtilities.h).
 *
 * Tables of paths in every form the functions understand: drives, "\\server", "<archive>path",
 * ":resource", URLs, both separators, "." and "..", extensions. The Windows rules are checked by
 * the Windows build (the tests run under Wine); the rules of other platforms by a native build.
 * Every function writing into a caller's buffer is run against its size limit with guard bytes
 * behind the buffer.
 */
#include "object/text/pathUtilities.h"

#include <gtest/gtest.h>

#include "tests/object/guardedBuffer.h"

#include <cstring>
#include <string>
#include <vector>

using namespace zovra::sys;

namespace {

/* One PathCat case: the path, the addition, the expected path, and whether the call answers the
   path (true) or null. */
struct CatCase {
  const char * path;
  const char * added;
  const char * expected;
  bool answered;
};

// Copies the path into a MAX_LOCATION stack buffer with strcpy, so each table path must be shorter
// than that. The call's result is compared as a pointer: either the buffer itself or null. The
// buffer text is checked in both cases, so a refused case lists the unchanged path as its expected
// text.
void CheckCat(char * (*function)(char *, const char *), const CatCase & c) {
  // A null addition is shown as "(null)" because building a std::string from a null pointer is
  // undefined.
  SCOPED_TRACE(std::string(c.path) + " + " + (c.added ? c.added : "(null)"));
  char string[MAX_LOCATION];
  strcpy(string, c.path);
  char * result = function(string, c.added);
  EXPECT_EQ(result, c.answered ? string : nullptr);
  EXPECT_STREQ(string, c.expected);
}

}  // namespace

/* The rules of one platform are checked by the build for that platform. */
#define SKIP_UNLESS_WIN32() \
  if (!pathsOfWin32) GTEST_SKIP() << "Windows path rules"
// GTEST_SKIP returns from the test body, so the code after either macro runs only on the build
// whose path rules it checks. Both macros test pathsOfWin32 from the header.
#define SKIP_ON_WIN32() \
  if (pathsOfWin32) GTEST_SKIP() << "path rules of other platforms"

// The last '>' ends the archive name, so "<a>b>c" gives the archive "a>b" and the file "c". A bare
// ":" prefix gives the archive ":". Paths without a closed "<...>" or a leading ':' are refused.
TEST(PathUtilitiesSplitArchivePath, SplitsByTable) {
  struct Case {
    const char * fileName;
    bool split;
    // "untouched" is the text the buffer starts with, so a refused split must leave the buffer
    // unwritten.
    const char * archive;
    // Null means the file pointer must stay null; otherwise it points into the input and is
    // compared as text.
    const char * file;
  } cases[] = {
      {"<:zovra>elements/arrowLeft.png", true, ":zovra", "elements/arrowLeft.png"},
      {":scanner.png", true, ":", "scanner.png"},
      {"<C:\\data\\res.bin>img/a.png", true, "C:\\data\\res.bin", "img/a.png"},
      {"<a>b>c", true, "a>b", "c"},
      {"<>x", true, "", "x"},
      {"C:\\x.png", false, "untouched", nullptr},
      {"<no end", false, "untouched", nullptr},
      {"plain/path", false, "untouched", nullptr},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.fileName);
    char archive[MAX_LOCATION] = "untouched";
    const char * file = nullptr;
    EXPECT_EQ(SplitArchivePath(c.fileName, archive, &file), c.split);
    EXPECT_STREQ(archive, c.archive);
    if (c.file)
      EXPECT_STREQ(file, c.file);
    else
      EXPECT_EQ(file, nullptr);
  }
}

// Runs of separators after the first component are skipped: "a\\\\b\\" gives "a" and "b\\". A
// leading root comes back as DIR_SEPS. A single name leaves an empty rest.
TEST(PathUtilitiesSplitDirectory, SplitsByTable) {
  struct Case {
    const char * string;
    const char * part;
    const char * rest;
  } cases[] = {
      {"a/b/c", "a", "b/c"},
      {"a\\\\b\\", "a", "b\\"},
      {"C:\\a", "C:", "a"},
      {"/x", DIR_SEPS, "x"},
      {"\\\\server\\share", DIR_SEPS, "server\\share"},
      {"name", "name", ""},
      {"", "", ""},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.string);
    char part[MAX_FILENAME], rest[MAX_LOCATION];
    // SplitDirectory answers its rest buffer.
    EXPECT_EQ(SplitDirectory(c.string, part, rest), rest);
    EXPECT_STREQ(part, c.part);
    EXPECT_STREQ(rest, c.rest);
    // The same split with the rest buffer aliasing the input must give the same rest, so the
    // function has to cope with the overlap.
    char same[MAX_LOCATION];
    strcpy(same, c.string);
    SplitDirectory(same, part, same);
    EXPECT_STREQ(same, c.rest);
  }
}

// A 400-character first component is cut to MAX_FILENAME - 1 characters, and the rest still starts
// after its separator, so the overlong part is skipped rather than spilled into the rest.
TEST(PathUtilitiesSplitDirectory, CutsALongComponent) {
  std::string path = std::string(400, 'c') + "/rest";
  GuardedBuffer part(MAX_FILENAME), rest(MAX_LOCATION);
  SplitDirectory(path.c_str(), part.data(), rest.data());
  EXPECT_EQ(std::string(part.data()), std::string(MAX_FILENAME - 1, 'c'));
  EXPECT_STREQ(rest.data(), "rest");
  EXPECT_TRUE(part.GuardIntact());

  // A rest of 1000 characters is cut to MAX_LOCATION - 1 with the guard intact.
  std::string longRest = "a/" + std::string(1000, 'r');
  SplitDirectory(longRest.c_str(), part.data(), rest.data());
  EXPECT_EQ(strlen(rest.data()), (size_t)MAX_LOCATION - 1);
  EXPECT_TRUE(rest.GuardIntact());
}

// Trailing separators are ignored ("a/" gives "a"), while an archive prefix, a ':' resource mark
// and a drive are dropped. A lone "/" answers itself.
TEST(PathUtilitiesGetLastDirectory, TakesTheLastComponentByTable) {
  struct Case {
    const char * string;
    const char * expected;
  } cases[] = {
      {"C:\\a\\b\\", "b"}, {"a/b", "b"}, {"<arc>file", "file"}, {":res", "res"}, {"C:name", "name"},
      {"name", "name"},    {"/", "/"},   {"a/", "a"},           {"", ""},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.string);
    char output[MAX_FILENAME];
    EXPECT_EQ(GetLastDirectory(c.string, output), output);
    EXPECT_STREQ(output, c.expected);
  }
  // The output is preset to "x" to show that a null input empties it rather than leaving it as it
  // was.
  char output[MAX_FILENAME] = "x";
  EXPECT_STREQ(GetLastDirectory(nullptr, output), "");

  // A 500-character last name is cut to MAX_FILENAME - 1 characters.
  std::string path = "dir/" + std::string(500, 'n');
  GuardedBuffer bounded(MAX_FILENAME);
  GetLastDirectory(path.c_str(), bounded.data());
  EXPECT_EQ(std::string(bounded.data()), std::string(MAX_FILENAME - 1, 'n'));
  EXPECT_TRUE(bounded.GuardIntact());
}

namespace {

struct StripCase {
  const char * string;
  // Null expected means StripLastDirectory answers null and empties the output.
  const char * expected; /* null: no parent (output emptied) */
};

void CheckStrip(const StripCase & c) {
  SCOPED_TRACE(c.string);
  // Preset to "garbage" so the test can show that a path with no parent empties the output rather
  // than leaving old text.
  char output[MAX_LOCATION] = "garbage";
  char * result = StripLastDirectory(c.string, output);
  EXPECT_EQ(result, c.expected ? output : nullptr);
  EXPECT_STREQ(output, c.expected ? c.expected : "");
}

}  // namespace

// A trailing separator is dropped before the parent is taken ("C:\\a\\b\\" gives "C:\\a"). A
// drive, a plain name and "" have no parent. An archive's or resource's root keeps its prefix
// ("<archive>", ":"), and "/a" gives the root DIR_SEPS.
TEST(PathUtilitiesStripLastDirectory, GivesTheParentByTable) {
  const StripCase cases[] = {
      {"C:\\a\\b", "C:\\a"},
      {"C:\\a\\b\\", "C:\\a"},
      {"C:\\a", "C:"},
      {"C:", nullptr},
      {"name", nullptr},
      {"", nullptr},
      {"a/b", "a"},
      {"<archive>dir", "<archive>"},
      {"<archive>dir/sub", "<archive>dir"},
      {":dir", ":"},
      {"/a", DIR_SEPS},
  };
  for (const StripCase & c : cases) CheckStrip(c);

  // The parent here is 1000 characters, so it must be cut to MAX_LOCATION - 1.
  std::string path = std::string(1000, 'p') + "/x";
  GuardedBuffer output(MAX_LOCATION);
  StripLastDirectory(path.c_str(), output.data());
  EXPECT_EQ(strlen(output.data()), (size_t)MAX_LOCATION - 1);
  EXPECT_TRUE(output.GuardIntact());
}

// On Win32, "\\\\server" steps up to "\\\\". The bare "\\\\" answers "/", and "\\\\server\\share"
// steps up to "\\\\server".
TEST(PathUtilitiesStripLastDirectory, KeepsTheNetworkRootsOnWin32) {
  SKIP_UNLESS_WIN32();
  const StripCase cases[] = {
      {"\\\\server", "\\\\"},
      {"\\\\", "/"},
      {"\\\\server\\share", "\\\\server"},
  };
  for (const StripCase & c : cases) CheckStrip(c);
}

// On Win32, an addition starting with a separator goes to the drive root ("\\b" gives "C:\\b"),
// and "/" alone gives the drive. A drive in the addition replaces the path and is written in upper
// case. Existing separators in the path are kept while new ones are '\\' ("C:/a/" + "b" gives
// "C:/a\\b"). Blanks at a component's end are dropped but leading ones are kept. ".." stops at the
// drive. A ':' resource is rewritten as "<:>". "/" in an archive goes to the archive's root.
// Adding "x" to "/" is refused, while adding "/" to "/" is answered.
TEST(PathUtilitiesPathCat, FollowsTheWin32RulesByTable) {
  SKIP_UNLESS_WIN32();
  const CatCase cases[] = {
      {"C:\\a", "b", "C:\\a\\b", true},
      {"C:\\a\\", "..\\b", "C:\\b", true},
      {"C:\\a", "\\b", "C:\\b", true},
      {"C:\\a", "/", "C:", true},
      {"anything", "d:\\x", "D:\\x", true},
      {"C:\\a", "c:", "C:", true},
      {"\\\\server", "share", "\\\\server\\share", true},
      {"C:\\a", "\\\\server/share", "\\\\server\\share", true},
      {"\\\\server\\share", "..", "\\\\server", true},
      {"C:\\a", "b/c/", "C:\\a\\b\\c", true},
      {"C:/a/", "b", "C:/a\\b", true},
      {"C:\\a", "b \t/ c", "C:\\a\\b\\ c", true},
      {"C:\\a", ".", "C:\\a", true},
      {"C:\\a", "./b/./c", "C:\\a\\b\\c", true},
      {"C:\\a\\b", "../../..", "C:", true},
      {"C:\\", "x", "C:\\x", true},
      {"\\a", "/", "/", true},
      {"\\a", "\\b", "\\b", true},
      {"a", "..", "", true},
      {"", "..", "..", true},
      {"..", "..\\x", "..\\..\\x", true},
      {"/", "x", "/", false},
      {"/", "/", "/", true},
      {"/", "C:\\x", "C:\\x", true},
      {"<:zovra>elements", "x.png", "<:zovra>elements\\x.png", true},
      {":dir", "f", "<:>dir\\f", true},
      {"<arc>dir", "/f", "<arc>f", true},
      {"<arc>dir", "..", "<arc>", true},
      {"<arc>/", "x", "<arc>/x", true},
  };
  for (const CatCase & c : cases) CheckCat(PathCat, c);
}

// Here '\\' in the addition counts as a separator ("\\b" gives "/b"), but the path's own "a\\b" is
// kept as written. "C:" is an ordinary component, and ".." never climbs above "/".
TEST(PathUtilitiesPathCat, FollowsTheRulesOfOtherPlatformsByTable) {
  SKIP_ON_WIN32();
  const CatCase cases[] = {
      {"/a", "b", "/a/b", true},
      {"/a/", "../b", "/b", true},
      {"/a", "\\b", "/b", true},
      {"/a", "..", "/", true},
      {"/", "..", "/", true},
      {"/", "x", "/x", true},
      {"a", "..", "", true},
      {"a\\b", "c", "a\\b/c", true},
      {"a/b", "C:\\x", "a/b/C:/x", true},
      {"<arc>d", "/f", "<arc>f", true},
      {":d", "f", "<:>d/f", true},
  };
  for (const CatCase & c : cases) CheckCat(PathCat, c);
}

// Text after '?' is kept verbatim, its "/" and ".." included. "?q" is joined with no separator.
// "/c" goes to the host's root, and ".." stops at the host. An addition with a scheme replaces the
// path; a URL behind an archive prefix is still resolved as a URL.
TEST(PathUtilitiesPathCat, ResolvesURLsByTable) {
  const CatCase cases[] = {
      {"http://h/a/b", "../c", "http://h/a/c", true},
      {"http://h/a/b", "../", "http://h/a/", true},
      {"http://h/a", "b?x=1/2&y=..", "http://h/a/b?x=1/2&y=..", true},
      {"http://h/a", "?q", "http://h/a?q", true},
      {"http://h/a/b", "/c", "http://h/c", true},
      {"http://h", "a/", "http://h/a/", true},
      {"http://h", "..", "http://h", true},
      {"http://h/a", "../../..", "http://h", true},
      {"C:\\x", "https://host/p/q", "https://host/p/q", true},
      {"http://h/a", "ftp://other", "ftp://other", true},
      {"<arc>http://h/a", "b", "<arc>http://h/a/b", true},
  };
  for (const CatCase & c : cases) CheckCat(PathCat, c);
}

/* A call that adds nothing leaves the path as it was written, even in a form PathCat would write
   otherwise (":res" comes back from a change as "<:>res"). */
TEST(PathUtilitiesPathCat, AnswersNullForNothingAddedAndLeavesThePath) {
  // "//" is answered with the root ("C:" on Win32, "/" elsewhere). Additions that are empty or
  // only blanks are refused.
  const CatCase cases[] = {
      {"C:\\a", "", "C:\\a", false},
      {"C:\\a", "//", pathsOfWin32 ? "C:" : "/", true},
      {"a", "  ", "a", false},
      {":res", "", ":res", false},
      {":a", "", ":a", false},
      {":res\\x", " ", ":res\\x", false},
      {":res", "b", pathsOfWin32 ? "<:>res\\b" : "<:>res/b", true},
  };
  for (const CatCase & c : cases) CheckCat(PathCat, c);
  // Only the refused cases are repeated for PathCatSlash, because the answered ones expect '\\'
  // separators on Win32.
  for (const CatCase & c : cases)
    if (!c.answered) CheckCat(PathCatSlash, c);
  // A null addition is refused and the path is left as it was.
  char string[MAX_LOCATION] = "a";
  EXPECT_EQ(PathCat(string, nullptr), nullptr);
  EXPECT_STREQ(string, "a");
}

TEST(PathUtilitiesPathCat, RefusesAResultLongerThanTheBuffer) {
  // The longest path written is 794 characters; anything longer leaves the path as it was.
  for (size_t added : {1u, 2u, 3u, 4u, 10u}) {
    SCOPED_TRACE(added);
    GuardedBuffer string(MAX_LOCATION);
    std::string path(790, 'p');
    strcpy(string.data(), path.c_str());
    std::string name(added, 'n');
    char * result = PathCat(string.data(), name.c_str());
    // With the 790-character path, 790 + 1 + 3 = 794 still fits, so added lengths 1 to 3 are
    // answered. From 4 upward (795 characters) the call is refused.
    bool fits = path.size() + 1 + added <= 794;
    EXPECT_EQ(result, fits ? string.data() : nullptr);
    EXPECT_STREQ(string.data(), fits ? (path + DIR_SEP + name).c_str() : path.c_str());
    EXPECT_TRUE(string.GuardIntact());
  }
}

TEST(PathUtilitiesPathCat, RefusesOverlongArchivesQueriesAndSchemes) {
  // The archive prefix is 502 characters, and with the 280-character path, a separator and 20 more
  // the result would be 803 characters. That is past the 794 the previous test allows.
  std::string archive = "<" + std::string(500, 'a') + ">";
  std::string inside(280, 'd');
  const std::string cases[][2] = {
      {archive + inside, std::string(20, 'n')},      // the archive prefix pushes it over
      {"http://h/a", "b?" + std::string(900, 'q')},  // a query too long
      {"x", std::string(900, 's') + "://host"},      // a scheme too long
  };
  for (const auto & c : cases) {
    GuardedBuffer string(MAX_LOCATION);
    strcpy(string.data(), c[0].c_str());
    EXPECT_EQ(PathCat(string.data(), c[1].c_str()), nullptr);
    // A refusal leaves the string byte for byte as it was.
    EXPECT_EQ(std::string(string.data()), c[0]);
    EXPECT_TRUE(string.GuardIntact());
  }
}

// An overlong single component is cut to MAX_FILENAME - 1 characters and the call is still
// answered, unlike an overlong whole result, which is refused.
TEST(PathUtilitiesPathCat, CutsALongComponent) {
  char string[MAX_LOCATION] = "dir";
  std::string name(400, 'n');
  ASSERT_EQ(PathCat(string, name.c_str()), string);
  EXPECT_EQ(std::string(string), "dir" + std::string(1, DIR_SEP) + std::string(MAX_FILENAME - 1, 'n'));
}

// PathCatSlash writes '/' for new separators and turns the addition's '\\' into '/', while the
// path's own "C:\\a" is kept. ".." that cannot be resolved is kept ("..", "/"), unlike PathCat's
// other-platform table, where "/" + ".." stays "/".
TEST(PathUtilitiesPathCatSlash, WritesSlashesByTable) {
  const CatCase cases[] = {
      {"C:\\a", "b\\c", "C:\\a/b/c", true},
      {"a/b", "../c", "a/c", true},
      {"..", "..", "../..", true},
      {"/", "x", "/x", true},
      {"/", "..", "/..", true},
      {"http://h/a", "b", "http://h/a/b", true},
  };
  for (const CatCase & c : cases) CheckCat(PathCatSlash, c);
}

// On Win32, ".." added to a bare drive is kept as "C:/..", while from "C:\\a" it steps up to "C:".
TEST(PathUtilitiesPathCatSlash, KeepsADriveThatCannotGoUp) {
  SKIP_UNLESS_WIN32();
  CheckCat(PathCatSlash, {"C:", "..", "C:/..", true});
  CheckCat(PathCatSlash, {"C:\\a", "..", "C:", true});
}

namespace {

struct RelativeCase {
  const char * path;
  const char * to;
  const char * expected;
};

void CheckRelative(const RelativeCase & c) {
  SCOPED_TRACE(std::string(c.path) + " to " + c.to);
  // Preset to "garbage" so the equal-path case shows the destination emptied to "".
  char destination[MAX_LOCATION] = "garbage";
  EXPECT_EQ(MakePathRelative(c.path, c.to, destination), destination);
  EXPECT_STREQ(destination, c.expected);
}

}  // namespace

// On Win32, drive letters and case are ignored when matching ("c:\\A\\b" against "C:\\a\\" gives
// "b"). A path on another drive comes back whole, and a path deeper in `to` gives one ".." per
// extra component.
TEST(PathUtilitiesMakePathRelative, RelatesWin32PathsByTable) {
  SKIP_UNLESS_WIN32();
  const RelativeCase cases[] = {
      {"C:\\a\\b\\c", "C:\\a\\d", "..\\b\\c"},
      {"C:\\a\\b", "C:\\a", "b"},
      {"c:\\A\\b", "C:\\a\\", "b"},
      {"C:\\a", "C:\\a", ""},
      {"C:\\a", "C:\\a\\b\\c", "..\\.."},
      {"D:\\x", "C:\\y", "D:\\x"},
      {"", "C:\\a", ""},
  };
  for (const RelativeCase & c : cases) CheckRelative(c);
}

// Here case counts: "/A" does not match "/a", so the answer climbs out with "..".
TEST(PathUtilitiesMakePathRelative, RelatesPathsOfOtherPlatformsByTable) {
  SKIP_ON_WIN32();
  const RelativeCase cases[] = {
      {"/a/b/c", "/a/d", "../b/c"},
      {"/a/b", "/a", "b"},
      {"/a/B", "/A", "../a/B"},
      {"/a", "/a/b", ".."},
  };
  for (const RelativeCase & c : cases) CheckRelative(c);
}

TEST(PathUtilitiesMakePathRelative, CutsAtTheBuffer) {
  // `to` has 401 components below the root, so the answer would need 401 ".." steps, about 1200
  // characters. The test checks only that the output is cut and the guard stays intact.
  std::string to = "/" + std::string(300, 't');
  for (int i = 0; i < 400; i++) to += "/t";
  GuardedBuffer destination(MAX_LOCATION);
  MakePathRelative("/x", to.c_str(), destination.data());
  EXPECT_LE(strlen(destination.data()), (size_t)MAX_LOCATION - 1);
  EXPECT_TRUE(destination.GuardIntact());
}

// Only a path strictly below `of` is inside: an equal path, or one that differs only by a trailing
// separator, is not. Components are compared whole, so "C:\\ab" is not inside "C:\\a". Mixed
// separators still match, and case is ignored only on Win32.
TEST(PathUtilitiesIsPathInsideOf, ComparesWholeComponentsByTable) {
  struct Case {
    const char * path;
    const char * of;
    bool inside;
  } cases[] = {
      {"C:\\a\\b", "C:\\a", true},         {"C:\\a", "C:\\a", false}, {"C:\\a\\", "C:\\a", false},
      {"C:\\a\\b", "C:\\a\\", true},       {"C:/a/b", "C:\\a", true}, {"C:\\ab", "C:\\a", false},
      {"C:\\a", "C:\\a\\b", false},        {"", "C:\\a", false},      {"C:\\a", "", false},
      {"c:\\A\\b", "C:\\a", pathsOfWin32},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(std::string(c.path) + " in " + c.of);
    EXPECT_EQ(IsPathInsideOf(c.path, c.of), c.inside);
  }
}

// A dot in a directory is no extension ("dir.d\\file"). A 16-character extension is returned, but
// a 17-character one gives "" even though StripExtension still removes it. ".hidden" counts as an
// extension, and "a." has an empty one whose dot is still stripped.
TEST(PathUtilitiesExtension, GetsStripsAndChangesByTable) {
  struct Case {
    const char * string;
    const char * extension;
    const char * stripped; /* null: StripExtension answers false and leaves it */
    const char * changed;  /* with the extension "png" */
  } cases[] = {
      {"archive.tar.gz", "gz", "archive.tar", "archive.tar.png"},
      {"dir.d\\file", "", nullptr, "dir.d\\file.png"},
      {"dir.d/file", "", nullptr, "dir.d/file.png"},
      {"a.0123456789abcdef", "0123456789abcdef", "a", "a.png"},
      {"a.0123456789abcdefg", "", "a", "a.png"},
      {"noext", "", nullptr, "noext.png"},
      {".hidden", "hidden", "", ".png"},
      {"a.", "", "a", "a.png"},
      {"<arc>x.b", "b", "<arc>x", "<arc>x.png"},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.string);
    char output[MAX_EXTENSION];
    EXPECT_EQ(GetExtension(c.string, output), output);
    EXPECT_STREQ(output, c.extension);

    char string[MAX_LOCATION];
    strcpy(string, c.string);
    EXPECT_EQ(StripExtension(string), c.stripped != nullptr);
    EXPECT_STREQ(string, c.stripped ? c.stripped : c.string);

    char changed[MAX_LOCATION];
    EXPECT_EQ(ChangeExtension(c.string, "png", changed), changed);
    EXPECT_STREQ(changed, c.changed);
    // Run again with input and output as the same buffer; the result must match the
    // separate-buffer one.
    strcpy(string, c.string);
    EXPECT_STREQ(ChangeExtension(string, "png", string), c.changed);
  }
  char changed[MAX_LOCATION];
  // An empty extension removes the old one together with its dot.
  EXPECT_STREQ(ChangeExtension("a.txt", "", changed), "a");
}

TEST(PathUtilitiesExtension, ChangeCutsAtTheBuffer) {
  for (size_t length : {790u, 794u, 795u, 796u, 1000u}) {
    SCOPED_TRACE(length);
    std::string name(length, 'n');
    GuardedBuffer output(MAX_LOCATION);
    ChangeExtension(name.c_str(), "abcdef", output.data());
    // The name is cut to MAX_LOCATION - 1 before ".abcdef" is added, and the whole result is cut
    // again. A name at or past the limit therefore keeps only its first MAX_LOCATION - 1
    // characters and loses the extension completely.
    std::string expected = (name.substr(0, MAX_LOCATION - 1) + ".abcdef").substr(0, MAX_LOCATION - 1);
    EXPECT_EQ(std::string(output.data()), expected);
    EXPECT_TRUE(output.GuardIntact());
  }
}
