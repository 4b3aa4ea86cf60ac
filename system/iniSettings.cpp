/* GlobalAppSettings: section-and-key access to an INI text file.
 *
 *     [main]
 *     size=5
 *     names="a","b"
 *
 * Lines are written ending with CR LF and read with File::GetLine (which drops the CR); a section
 * starts with a line "[" section "]" (what follows the bracket is ignored), an entry is a line
 * name "=" value, and names compare exactly. A key is looked for only in its own section. Writing
 * an entry writes the whole file anew: what comes before the entry's place, the entry, and what
 * comes after it (read in steps of 64 KiB), into a temporary file renamed over the settings file
 * (GlobalSettings_ReplaceFile), so that a failed write never cuts the file short.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "object/containers/container.h"
#include "object/memory/memory.h"
#include "object/text/stringUtilities.h"
#include "system/settings.h"

namespace zovra::sys {

using zovra::com::Container;
using zovra::com::ElementSlot;
using zovra::com::IteratorPointer;

namespace {

/* One line of the file, and one entry being written. */
constexpr int LINE_SIZE = 92048;
/* The rest of the file is read in steps of this size. */
constexpr uint READ_STEP = 65536;
/* A list value holds at most this many texts. */
constexpr int MAX_LIST_TOKENS = 256;

/* A buffer of the allocator, released at the end of the scope. */
struct Block {
  explicit Block(size_t size) : bytes(static_cast<char *>(eSystem_New((uint)size))) {}
  ~Block() { eSystem_Delete(bytes); }
  Block(const Block &) = delete;
  Block & operator=(const Block &) = delete;
  char * bytes;
};

bool StartsWith(const char * line, const char * start) { return !strncmp(line, start, strlen(start)); }

/* Whether `line` is `name` followed by "=". */
bool IsEntry(const char * line, const char * name) {
  const size_t length = strlen(name);
  return !strncmp(line, name, length) && line[length] == '=';
}

/* Reads lines until the section's header; true when found (the file is then after it). */
bool FindSection(Instance * f, const char * section, char * line) {
  Block header(LINE_SIZE);
  if (!header.bytes) return false;
  const int written = snprintf(header.bytes, LINE_SIZE, "[%s]", section);
  if (written <= 0 || written >= LINE_SIZE) return false;
  File::Seek(f, 0, FileSeekMode::start);
  while (File_GetLine(f, line, LINE_SIZE))
    if (StartsWith(line, header.bytes)) return true;
  return false;
}

/* The file from `from` to its end, in a new block (length in *length); null when memory fails. */
char * ReadRest(Instance * f, uint from, uint * length) {
  *length = 0;
  File::Seek(f, (int)from, FileSeekMode::start);
  char * rest = nullptr;
  for (;;) {
    char * grown = static_cast<char *>(eSystem_Renew(rest, *length + READ_STEP));
    if (!grown) {
      eSystem_Delete(rest);
      return nullptr;
    }
    rest = grown;
    const int read = File::Read(f, rest + *length, 1, READ_STEP);
    if (read <= 0) break;
    *length += (uint)read;
    if ((uint)read < READ_STEP) break;
  }
  return rest;
}

/* The file's new content: its bytes up to `at`, `before` and `entry`, then its bytes from `from`. */
struct Rewrite {
  const char * old;
  uint oldLength, at, from;
  const char * before;
  const char * entry;
};

bool WriteRewrite(Instance * file, void * context) {
  const Rewrite * r = static_cast<const Rewrite *>(context);
  const uint beforeLength = (uint)strlen(r->before), entryLength = (uint)strlen(r->entry);
  const uint restLength = r->oldLength - r->from;
  return File::Write(file, r->old, 1, r->at) == (int)r->at &&
         File::Write(file, r->before, 1, beforeLength) == (int)beforeLength &&
         File::Write(file, r->entry, 1, entryLength) == (int)entryLength &&
         File::Write(file, r->old + r->from, 1, restLength) == (int)restLength;
}

/* Replaces the bytes from `at` to `from` with `before` and `entry`; a place past the end of what
   the file holds now counts as its end. False when the file was opened for reading only. */
bool WriteEntry(Instance * self, Instance * f, uint at, uint from, const char * before, const char * entry) {
  if (!File::Of(f)->output) return false;
  uint length = 0;
  char * old = ReadRest(f, 0, &length);
  if (!old) return false;
  Rewrite rewrite{old, length, at < length ? at : length, from < length ? from : length, before, entry};
  if (rewrite.from < rewrite.at) rewrite.from = rewrite.at;
  const bool ok = GlobalSettings_ReplaceFile(self, WriteRewrite, &rewrite);
  eSystem_Delete(old);
  return ok;
}

/* Whether the file's last byte is a line feed (or the file is empty). */
bool EndsWithLineFeed(Instance * f, uint size) {
  char last = '\n';
  if (size) {
    File::Seek(f, (int)size - 1, FileSeekMode::start);
    File::Getc(f, &last);
  }
  return last == '\n';
}

/* The entry line "name=value\r\n" into `entry` (LINE_SIZE bytes); a value that does not fit is
   cut. */
void BuildEntry(char * entry, const char * name, GlobalSettingType type, void * value) {
  size_t length = 0;
  auto append = [&](const char * text) {
    for (; text && *text && length + 3 < LINE_SIZE; text++) entry[length++] = *text;
  };
  append(name);
  append("=");
  switch (type) {
  case GlobalSettingType::integer: {
    char number[16];
    snprintf(number, sizeof number, "%d", (int)(intptr)value);
    append(number);
    break;
  }
  case GlobalSettingType::singleString: append(static_cast<const char *>(value)); break;
  case GlobalSettingType::stringList: {
    auto * list = static_cast<Instance *>(value);
    bool first = true;
    for (IteratorPointer * i = list ? Container::GetFirst(list) : nullptr; i; i = Container::GetNext(list, i)) {
      if (!first) append(",");
      first = false;
      append("\"");
      append(static_cast<const char *>(zovra::com::Element_Pointer(Container::GetData(list, i))));
      append("\"");
    }
    break;
  }
  }
  entry[length++] = '\r';
  entry[length++] = '\n';
  entry[length] = '\0';
}

/* Stores the text after "=" as the type asks. */
void StoreValue(char * text, GlobalSettingType type, void * value) {
  switch (type) {
  case GlobalSettingType::singleString: *static_cast<char **>(value) = CopyString(text); break;
  case GlobalSettingType::integer: *static_cast<int *>(value) = (int)strtol(text, nullptr, 0); break;
  case GlobalSettingType::stringList: {
    auto * list = static_cast<Instance *>(value);
    if (!list) break;
    char * tokens[MAX_LIST_TOKENS];
    const int count = TokenizeWith(text, MAX_LIST_TOKENS, tokens, " ,", false);
    Container::Free(list);
    for (int i = 0; i < count; i++) Container::Add(list, zovra::com::Element_FromPointer(CopyString(tokens[i])));
    break;
  }
  }
}

}  // namespace

bool GlobalAppSettings_GetGlobalValue(Instance * self, const char * section, const char * name, GlobalSettingType type,
                                      void * value) {
  Instance * f = GlobalSettings::Of(self)->f;
  if (!f || !section || !name || !value) return false;
  Block line(LINE_SIZE);
  if (!line.bytes || !FindSection(f, section, line.bytes)) return false;
  while (File_GetLine(f, line.bytes, LINE_SIZE)) {
    if (line.bytes[0] == '[') return false; /* the next section: the key is not in this one */
    if (IsEntry(line.bytes, name)) {
      StoreValue(line.bytes + strlen(name) + 1, type, value);
      return true;
    }
  }
  return false;
}

bool GlobalAppSettings_PutGlobalValue(Instance * self, const char * section, const char * name, GlobalSettingType type,
                                      void * value) {
  Instance * f = GlobalSettings::Of(self)->f;
  if (!f || !section || !name) return false;
  Block line(LINE_SIZE), entry(LINE_SIZE);
  if (!line.bytes || !entry.bytes) return false;
  BuildEntry(entry.bytes, name, type, value);
  const uint size = File::GetSize(f);

  if (!FindSection(f, section, line.bytes)) {
    /* A last line without its line end gets one first, so the new section starts a line. */
    snprintf(line.bytes, LINE_SIZE, "%s\r\n[%s]\r\n", EndsWithLineFeed(f, size) ? "" : "\r\n", section);
    return WriteEntry(self, f, size, size, line.bytes, entry.bytes);
  }
  uint insertAt = File::Tell(f);
  for (;;) {
    const uint lineStart = File::Tell(f);
    if (!File_GetLine(f, line.bytes, LINE_SIZE)) /* The end of the file: the entry goes there, on a line of its own. */
      return WriteEntry(self, f, size, size, EndsWithLineFeed(f, size) ? "" : "\r\n", entry.bytes);
    if (line.bytes[0] == '[' || IsEntry(line.bytes, name)) {
      const bool replacing = line.bytes[0] != '[';
      const uint at = replacing ? lineStart : insertAt;
      return WriteEntry(self, f, at, replacing ? File::Tell(f) : insertAt, "", entry.bytes);
    }
    if (!line.bytes[0]) insertAt = lineStart;
  }
}

void GlobalAppSettings::Describe(ClassBuilder<GlobalAppSettings> & c) {
  c.Method("bool GetGlobalValue(char * section, char * name, zovra::sys::GlobalSettingType type, void * value)",
           GlobalAppSettings_GetGlobalValue);
  c.Method("bool PutGlobalValue(char * section, char * name, zovra::sys::GlobalSettingType type, void * value)",
           GlobalAppSettings_PutGlobalValue);
}

}  // namespace zovra::sys
