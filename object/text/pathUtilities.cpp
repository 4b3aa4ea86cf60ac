/* Path utilities: taking file names apart and putting them together.
 *
 * Every function here reads "/" and "\" alike as separators. PathCat is the heart of it: the path
 * is split into an archive name set aside ("<archive>" or ":") and a working path, the addition is
 * read for what replaces the working path (a URL scheme, a drive, a network root, a root) and then
 * added component by component, "." and ".." resolved on the way; the result is put back together
 * in the caller's buffer only when it fits and something was added: a refused call changes
 * nothing.
 */
#include "object/text/pathUtilities.h"

#include <cstring>

namespace zovra::sys {

namespace {

/* The longest path PathCat writes, three bytes short of its MAX_LOCATION buffer. */
constexpr size_t maxCatLength = 794;

bool IsSeparator(char ch) { return ch == '/' || ch == '\\'; }

bool IsLetter(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }

bool HasDrive(const char * path) { return IsLetter(path[0]) && path[1] == ':'; }

/* Paths starting like this are never read as URLs, whatever "://" they hold further on. */
bool StartsAsFilePath(const char * path) { return path[0] == '.' || IsSeparator(path[0]) || HasDrive(path); }

char AsciiLower(char ch) { return (ch >= 'A' && ch <= 'Z') ? (char)(ch - 'A' + 'a') : ch; }

/* Path components compare without case on Windows (ASCII letters only, as the C runtime's
   _strcmpi does in the C locale), exactly elsewhere. */
bool SameComponent(const char * a, const char * b) {
  if (!pathsOfWin32) return !strcmp(a, b);
  for (; *a && *b; a++, b++)
    if (AsciiLower(*a) != AsciiLower(*b)) return false;
  return *a == *b;
}

/* Writes at most size - 1 characters of `from` (its first `length`) into `to` and ends it; the
   areas may overlap. */
char * CopyCut(char * to, const char * from, size_t length, size_t size) {
  if (length > size - 1) length = size - 1;
  memmove(to, from, length);
  to[length] = '\0';
  return to;
}

/* The path PathCat builds. Appends that would make it longer than maxCatLength are not made and
   mark the whole call as refused. */
struct WorkingPath {
  char text[MAX_LOCATION]; /* the path so far, NUL-terminated */
  size_t length;           /* strlen(text) */
  bool isURL;              /* "scheme://host/path": "/" is written, ".." stops at the path's start */
  bool tooLong;            /* an append did not fit: the result is refused */

  void Cut(size_t newLength) {
    length = newLength;
    text[length] = '\0';
  }
  void Append(const char * from, size_t count) {
    if (length + count > maxCatLength) {
      tooLong = true;
      return;
    }
    memcpy(text + length, from, count);
    Cut(length + count);
  }
  void Append(const char * from) { Append(from, strlen(from)); }
  void Set(const char * from) {
    Cut(0);
    Append(from);
  }
  char Last() const { return length ? text[length - 1] : '\0'; }
  /* Where the path of a URL starts: its first "/" after "://", or the end for a bare host. */
  size_t UrlPathStart() const {
    const char * scheme = strstr(text, "://");
    const char * slash = scheme ? strchr(scheme + 3, '/') : nullptr;
    return slash ? (size_t)(slash - text) : length;
  }
};

char SeparatorFor(const WorkingPath & path, bool slashes) { return (slashes || path.isURL) ? '/' : DIR_SEP; }

/* Adds one name. A separator ending the path after a name ("C:\a\") is replaced by the one this
   call writes; one that is a root or follows another separator or a drive ("/", "\\", "C:\",
   "http://") stays, and nothing is put between it and the name. */
void AppendName(WorkingPath & path, const char * name, size_t length, bool slashes) {
  if (path.length > 1 && IsSeparator(path.Last())) {
    char before = path.text[path.length - 2];
    if (!IsSeparator(before) && before != ':') path.Cut(path.length - 1);
  }
  if (path.length && !IsSeparator(path.Last())) {
    char separator = SeparatorFor(path, slashes);
    path.Append(&separator, 1);
  }
  path.Append(name, length);
}

/* Resolves "..": the last component and the separators around it are removed; a drive (anything
   up to a ":") is never removed, nor the host of a URL. When the last component is itself ".."
   (a relative path already going up) another ".." is added; PathCatSlash does the same when there
   is no component left to remove. On Windows going up from a single name leaves the path empty;
   elsewhere too for a relative path (the current directory), while an absolute one stops at "/". */
void GoUp(WorkingPath & path, bool slashes) {
  if (!path.length) {
    path.Set("..");
    return;
  }
  const char * text = path.text;
  size_t floor = path.isURL ? path.UrlPathStart() : 0;
  size_t i = path.length;
  while (i > floor && IsSeparator(text[i - 1])) i--;
  size_t componentEnd = i;
  while (i > floor && !IsSeparator(text[i - 1]) && text[i - 1] != ':') i--;
  bool isDotDot = componentEnd - i == 2 && text[i] == '.' && text[i + 1] == '.';
  if (isDotDot || (slashes && i == componentEnd)) {
    char separator = SeparatorFor(path, slashes);
    path.Cut(componentEnd);
    path.Append(&separator, 1);
    path.Append("..");
    return;
  }
  while (i > floor && IsSeparator(text[i - 1])) i--;
  bool absolute = IsSeparator(text[0]);
  path.Cut(i);
  if (!pathsOfWin32 && !path.length && absolute) path.Set("/");
}

/* The root an addition starting with a separator goes back to. Inside an archive that is the
   archive's own root, the empty path. */
void GoToRoot(WorkingPath & path, const char * addedPath, bool inArchive) {
  if (path.isURL) {
    path.Cut(path.UrlPathStart());
    path.Append("/");
  } else if (inArchive)
    path.Cut(0);
  else if (pathsOfWin32 && HasDrive(path.text))
    path.Cut(2);
  else if (pathsOfWin32)
    path.Set(strcmp(addedPath, "/") ? "\\" : "/");
  else
    path.Set("/");
}

/* Adds the components of `from` one by one; answers whether anything was added. */
bool AddComponents(WorkingPath & path, const char * from, bool slashes) {
  bool added = false;
  while (*from && !path.tooLong) {
    while (IsSeparator(*from)) from++;
    if (!*from) break;
    if (path.isURL && *from == '?') {
      path.Append(from);
      return true;
    }
    const char * end = from;
    while (*end && !IsSeparator(*end) && !(path.isURL && *end == '?')) end++;
    size_t length = (size_t)(end - from);
    if (length > (size_t)MAX_FILENAME - 1) length = MAX_FILENAME - 1;
    while (length && (from[length - 1] == ' ' || from[length - 1] == '\t')) length--;
    bool isDot = length == 1 && from[0] == '.';
    if (length == 2 && from[0] == '.' && from[1] == '.')
      GoUp(path, slashes);
    else if (length && !isDot)
      AppendName(path, from, length, slashes);
    if (length) added = true;
    if (length && !isDot && path.isURL && *end == '/' && path.Last() != '/') path.Append("/");
    from = end;
  }
  return added;
}

char * CatPath(char * string, const char * addedPath, bool slashes) {
  if (!string || !addedPath) return nullptr;
  char archiveName[MAX_LOCATION];
  const char * inside = string;
  bool inArchive = SplitArchivePath(string, archiveName, &inside);

  WorkingPath path{};
  path.Set(inside);
  path.isURL = !StartsAsFilePath(path.text) && strstr(path.text, "://");

  const char * rest = addedPath;
  const char * scheme = strstr(addedPath, "://");
  bool added = true;
  if (!StartsAsFilePath(addedPath) && scheme) {
    rest = scheme + 3;
    path.Cut(0);
    path.Append(addedPath, (size_t)(rest - addedPath));
    path.isURL = true;
  } else if (pathsOfWin32 && HasDrive(addedPath)) {
    const char drive[3] = {(char)(addedPath[0] & ~0x20), ':', '\0'};
    path.Set(drive);
    path.isURL = false;
    rest = addedPath + 2;
  } else if (pathsOfWin32 && addedPath[0] == '\\' && addedPath[1] == '\\') {
    path.Set("\\\\");
    path.isURL = false;
    rest = addedPath + 2;
  } else if (pathsOfWin32 && !slashes && path.text[0] == '/' && !inArchive && strcmp(addedPath, "/"))
    return nullptr;
  else if (IsSeparator(addedPath[0]))
    GoToRoot(path, addedPath, inArchive);
  else
    added = false;
  if (AddComponents(path, rest, slashes)) added = true;
  /* A refusal leaves the caller's path as it was, in whatever form it was written. */
  if (path.tooLong || !added) return nullptr;

  if (inArchive) {
    size_t nameLength = strlen(archiveName);
    if (nameLength + 2 + path.length > (size_t)MAX_LOCATION - 1) return nullptr;
    string[0] = '<';
    memcpy(string + 1, archiveName, nameLength);
    string[nameLength + 1] = '>';
    memcpy(string + nameLength + 2, path.text, path.length + 1);
  } else
    memcpy(string, path.text, path.length + 1);
  return string;
}

}  // namespace

bool SplitArchivePath(const char * fileName, char * archiveName, const char ** archiveFile) {
  if (fileName[0] == '<') {
    const char * end = strrchr(fileName, '>');
    if (!end) return false;
    CopyCut(archiveName, fileName + 1, (size_t)(end - fileName - 1), MAX_LOCATION);
    *archiveFile = end + 1;
    return true;
  }
  if (fileName[0] == ':') {
    strcpy(archiveName, ":");
    *archiveFile = fileName + 1;
    return true;
  }
  return false;
}

char * SplitDirectory(const char * string, char * part, char * rest) {
  const char * after = string;
  if (IsSeparator(*after))
    CopyCut(part, DIR_SEPS, 1, MAX_FILENAME);
  else {
    while (*after && !IsSeparator(*after)) after++;
    CopyCut(part, string, (size_t)(after - string), MAX_FILENAME);
  }
  while (IsSeparator(*after)) after++;
  return CopyCut(rest, after, strlen(after), MAX_LOCATION);
}

char * GetLastDirectory(const char * string, char * output) {
  if (!string || !*string) {
    output[0] = '\0';
    return output;
  }
  size_t length = strlen(string), start = 0;
  for (size_t i = length - 1; i-- > 0;)
    if (IsSeparator(string[i]) || string[i] == ':' || string[i] == '>') {
      start = i + 1;
      break;
    }
  CopyCut(output, string + start, length - start, MAX_FILENAME);
  size_t outLength = strlen(output);
  if (outLength > 1 && IsSeparator(output[outLength - 1])) output[outLength - 1] = '\0';
  return output;
}

char * StripLastDirectory(const char * string, char * output) {
  if (pathsOfWin32 && !strcmp(string, "\\\\")) return CopyCut(output, "/", 1, MAX_LOCATION);
  size_t length = strlen(string);
  bool found = false;
  size_t cut = 0;
  for (size_t i = length ? length - 1 : 0; i-- > 0;) {
    if (IsSeparator(string[i]))
      cut = i;
    else if (string[i] == '>' || (string[i] == ':' && i == 0))
      cut = i + 1;
    else
      continue;
    found = true;
    break;
  }
  if (!found) {
    output[0] = '\0';
    return nullptr;
  }
  if (cut == 0) return CopyCut(output, DIR_SEPS, 1, MAX_LOCATION);
  if (pathsOfWin32 && cut == 1 && string[0] == '\\' && string[1] == '\\') cut = 2;
  return CopyCut(output, string, cut, MAX_LOCATION);
}

char * PathCat(char * string, const char * addedPath) { return CatPath(string, addedPath, false); }

char * PathCatSlash(char * string, const char * addedPath) { return CatPath(string, addedPath, true); }

char * MakePathRelative(const char * path, const char * to, char * destination) {
  destination[0] = '\0';
  if (!*path) return destination;
  char pathRest[MAX_LOCATION], toRest[MAX_LOCATION];
  char pathPart[MAX_FILENAME], toPart[MAX_FILENAME];
  CopyCut(pathRest, path, strlen(path), MAX_LOCATION);
  CopyCut(toRest, to, strlen(to), MAX_LOCATION);
  do {
    SplitDirectory(pathRest, pathPart, pathRest);
    SplitDirectory(toRest, toPart, toRest);
  } while (*pathPart && *toPart && SameComponent(pathPart, toPart));

  const char upOne[] = {'.', '.', DIR_SEP, '\0'};
  size_t length = 0;
  for (; *toPart; SplitDirectory(toRest, toPart, toRest)) {
    if (length + 3 > (size_t)MAX_LOCATION - 1) break;
    memcpy(destination + length, upOne, 4);
    length += 3;
  }
  if (*pathPart) {
    PathCat(destination, pathPart);
    PathCat(destination, pathRest);
  }
  length = strlen(destination);
  if (length > 1 && IsSeparator(destination[length - 1])) destination[length - 1] = '\0';
  return destination;
}

bool IsPathInsideOf(const char * path, const char * of) {
  if (!*path || !*of) return false;
  char pathRest[MAX_LOCATION], ofRest[MAX_LOCATION];
  char pathPart[MAX_FILENAME], ofPart[MAX_FILENAME];
  CopyCut(pathRest, path, strlen(path), MAX_LOCATION);
  CopyCut(ofRest, of, strlen(of), MAX_LOCATION);
  while (*ofRest) {
    SplitDirectory(ofRest, ofPart, ofRest);
    SplitDirectory(pathRest, pathPart, pathRest);
    if (!*pathPart || !SameComponent(pathPart, ofPart)) return false;
  }
  return *pathRest != '\0';
}

char * GetExtension(const char * string, char * output) {
  size_t length = strlen(string);
  size_t lowest = length > (size_t)MAX_EXTENSION ? length - MAX_EXTENSION : 0;
  for (size_t i = length; i-- > lowest;) {
    if (IsSeparator(string[i])) break;
    if (string[i] == '.') return CopyCut(output, string + i + 1, length - i - 1, MAX_EXTENSION);
  }
  output[0] = '\0';
  return output;
}

bool StripExtension(char * string) {
  for (size_t i = strlen(string); i-- > 0;) {
    if (IsSeparator(string[i])) return false;
    if (string[i] == '.') {
      string[i] = '\0';
      return true;
    }
  }
  return false;
}

char * ChangeExtension(const char * string, const char * ext, char * output) {
  if (output != string) CopyCut(output, string, strlen(string), MAX_LOCATION);
  StripExtension(output);
  if (*ext) {
    size_t length = strlen(output);
    if (length < (size_t)MAX_LOCATION - 1) {
      output[length++] = '.';
      CopyCut(output + length, ext, strlen(ext), MAX_LOCATION - length);
    }
  }
  return output;
}

}  // namespace zovra::sys
