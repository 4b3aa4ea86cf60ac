/* System path forms: paths rewritten with the letter case the disk stores, in backslash or slash
 * form.
 *
 * FileFixCase turns a path typed by a user or read from settings (either slash, any letter case)
 * into the system's form: backslashes, a drive letter in upper case, and every component that
 * exists with the case the file system stores for it; components that do not exist keep the case
 * they were written with. The other functions build on it. All texts are UTF-8; every buffer
 * argument holds MAX_LOCATION bytes. A result that would not fit leaves the path as it was.
 */
#pragma once

#include "object/form/runtime.h"

namespace zovra::sys {

/* Rewrites `file` in place. Archive names ("<archive>inner", ":inner") get the archive's name
   fixed and the inner path fixed by the archive file system, written back as "<archive>inner";
   "http://" names stay as they are. A name that begins with one separator is looked up from the
   current drive's root. */
void FileFixCase(char * file);
void MakeSystemPath(char * p);
/* A new copy (released with eSystem_Delete), fixed; null for null. */
char * CopySystemPath(const char * p);
/* `p` copied into `d` (an empty text for null, nothing when they are the same buffer), fixed;
   answers d. */
char * GetSystemPathBuffer(char * d, const char * p);
/* FileFixCase, then every backslash turned into a slash. */
void MakeSlashPath(char * p);
char * GetSlashPathBuffer(char * d, const char * p);
char * CopyUnixPath(const char * p);

bool RegisterPathFormsModule(Module * module);

}  // namespace zovra::sys
