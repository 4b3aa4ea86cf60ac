/* Path utilities: taking file names apart and putting them together.
 *
 * A path may be a plain file-system path (both "/" and "\" separate, the platform separator is
 * written), a Windows drive ("C:") or network ("\\server") path, a path inside a resource archive
 * ("<archive>path", or ":path" for the program's own resources) or a URL ("scheme://host/path?query").
 * The functions work in caller-supplied buffers whose sizes are the limits below; none of them
 * writes past those sizes: a text that does not fit is cut (always NUL-terminated), except in
 * PathCat and PathCatSlash, which refuse a result that does not fit and leave the path unchanged.
 */
#pragma once

#include "object/text/stringUtilities.h"

namespace zovra::sys {

/* Buffer sizes, NUL included. */
constexpr int MAX_EXTENSION = 17;  /* an extension: 16 characters */
constexpr int MAX_FILENAME = 274;  /* one path component */
constexpr int MAX_DIRECTORY = 534; /* a directory */
constexpr int MAX_LOCATION = 797;  /* a full path */

/* The runtime platform is fixed by the build: the paths of the Windows build follow Windows rules
   (drives, "\\server", "\" written as separator, names compared without case). */
#if defined(_WIN32)
constexpr bool pathsOfWin32 = true;
#else
constexpr bool pathsOfWin32 = false;
#endif

/* The platform separator, as a character and as a text. */
constexpr char DIR_SEP = pathsOfWin32 ? '\\' : '/';
constexpr const char * DIR_SEPS = pathsOfWin32 ? "\\" : "/";

/* For "<archive>path" (the last ">" closes the archive name) or ":path" (archive ":"): the archive
   name into `archiveName` (MAX_LOCATION bytes), *archiveFile pointing at the path inside it; true.
   Any other name, or a "<" without ">", answers false and leaves the outputs alone. */
bool SplitArchivePath(const char * fileName, char * archiveName, const char ** archiveFile);

/* The first component of `string` into `part` (MAX_FILENAME bytes; the platform separator alone
   when `string` starts with separators) and the text after the separators that follow it into
   `rest` (MAX_LOCATION bytes), which may be `string` itself. Returns `rest`. */
char * SplitDirectory(const char * string, char * part, char * rest);

/* The last component of `string` (after the last "/", "\", ":" or ">" other than a trailing one)
   into `output` (MAX_FILENAME bytes), without a trailing separator. Returns `output`. */
char * GetLastDirectory(const char * string, char * output);

/* The parent of `string` into `output` (MAX_LOCATION bytes): "C:\a" gives "C:", "\\server" the two
   backslashes, "<archive>dir" "<archive>", ":dir" ":", "/a" the root. Without a parent ("C:", a
   single name) `output` is emptied and the answer is null; otherwise `output`. */
char * StripLastDirectory(const char * string, char * output);

/* Appends `addedPath` to the path in `string` (a MAX_LOCATION buffer), in place, resolving "." and
   "..", absolute and drive paths, URLs and queries. Answers `string` when something was added or
   set; null, with `string` unchanged, for an addition that adds nothing (null, empty or blanks),
   for a result that does not fit and, on Windows, for a relative addition to the
   root "/" above the drives. */
char * PathCat(char * string, const char * addedPath);
/* PathCat writing "/" between components, keeping a ".." that cannot go up as "/..", and allowing
   additions to the root "/". */
char * PathCatSlash(char * string, const char * addedPath);

/* The path that leads from the directory `to` to `path`, into `destination` (MAX_LOCATION bytes):
   ".." for each component of `to` past the common front, then the rest of `path`. Returns
   `destination`. */
char * MakePathRelative(const char * path, const char * to, char * destination);

/* True when `path` lies strictly inside the directory `of`, comparing whole components (without
   case on Windows); a path is not inside itself. */
bool IsPathInsideOf(const char * path, const char * of);

/* The extension of `string` (after its last ".", at most 16 characters, not across a separator)
   into `output` (MAX_EXTENSION bytes); empty when there is none. Returns `output`. */
char * GetExtension(const char * string, char * output);
/* Cuts `string` at the "." of its extension; false when its last component has no ".". */
bool StripExtension(char * string);
/* `string` with its extension replaced by `ext` (none when `ext` is empty), into `output`
   (MAX_LOCATION bytes, may be `string`). Returns `output`. */
char * ChangeExtension(const char * string, const char * ext, char * output);

}  // namespace zovra::sys
