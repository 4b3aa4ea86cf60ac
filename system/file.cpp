/* File: stdio streams behind the virtual operations, the text readers built on them, the set of
 * live Files and the console.
 *
 * A shared read-and-write stream must be repositioned between a write and a following read (and
 * the other way round); stdio leaves the result undefined otherwise. `writing` remembers the last
 * direction, and Read, Getc, Write, Putc and Puts reposition in place (a seek to the current
 * position) when it changes.
 *
 * stdio keeps written bytes in its buffer, so a full disk often shows only at the flush or the
 * close: `writeFailed` remembers any failure of the output stream until the file is released, and
 * Flush and CloseChecked answer it.
 */
#include "system/file.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <set>

#include "object/text/printing.h"
#include "object/registry/registry.h"
#include "object/text/stringUtilities.h"
#include "system/fileOpen.h"
#include "system/fileValues.h"
#include "system/win32.h"

namespace zovra::sys {

using zovra::com::Class;

/* ---- The live Files ---- */

/* Every File between its construction and its destruction. Files are made and released on
   several threads (sockets, the image queue), hence the lock. */
static SRWLOCK liveFilesLock = SRWLOCK_INIT;
static std::set<Instance *> & LiveFiles() {
  static std::set<Instance *> files;
  return files;
}

char * FileIdentity(Instance * file, char * name) {
  snprintf(name, FILE_IDENTITY_SIZE, "File://%llX", (unsigned long long)(uintptr)file);
  return name;
}

Instance * TakeLiveFile(uintptr address) {
  Instance * file = reinterpret_cast<Instance *>(address);
  AcquireSRWLockExclusive(&liveFilesLock);
  const bool live = address && LiveFiles().count(file);
  if (live) {
    if (file->_refCount == 0) zovra::com::eInstance_IncRef(file);
    zovra::com::eInstance_IncRef(file);
  }
  ReleaseSRWLockExclusive(&liveFilesLock);
  return live ? file : nullptr;
}

bool File::Construct(Instance * self) {
  AcquireSRWLockExclusive(&liveFilesLock);
  bool entered = LiveFiles().insert(self).second;
  ReleaseSRWLockExclusive(&liveFilesLock);
  return entered;
}

void File::Destruct(Instance * self) {
  Data * f = Of(self);
  if (f->output && f->output != f->input) fclose(f->output);
  if (f->input) fclose(f->input);
  f->input = f->output = nullptr;
  AcquireSRWLockExclusive(&liveFilesLock);
  LiveFiles().erase(self);
  ReleaseSRWLockExclusive(&liveFilesLock);
}

/* ---- Plain stdio operations ---- */

/* Makes the shared stream ready for a transfer in the given direction. */
static void Turn(File::Data * f, bool toWriting) {
  if (f->input && f->input == f->output && (bool)f->writing != toWriting) fseek(f->input, 0, SEEK_CUR);
  f->writing = toWriting;
}

static bool File_Seek(Instance * self, int pos, FileSeekMode mode) {
  File::Data * f = File::Of(self);
  FILE * stream = f->input ? f->input : f->output;
  if (!stream) return false;
  int origin = mode == FileSeekMode::current ? SEEK_CUR : mode == FileSeekMode::end ? SEEK_END : SEEK_SET;
  f->writing = false;
  return fseek(stream, pos, origin) == 0;
}

static uint File_Tell(Instance * self) {
  File::Data * f = File::Of(self);
  FILE * stream = f->input ? f->input : f->output;
  if (!stream) return 0;
  long long position = _ftelli64(stream);
  return position >= 0 && position <= 0xFFFFFFFFLL ? (uint)position : 0;
}

static int File_Read(Instance * self, void * buffer, uint size, uint count) {
  File::Data * f = File::Of(self);
  if (!f->input || !buffer) return 0;
  Turn(f, false);
  return (int)fread(buffer, size, count, f->input);
}

static int File_Write(Instance * self, const void * buffer, uint size, uint count) {
  File::Data * f = File::Of(self);
  if (!f->output || !buffer) return 0;
  Turn(f, true);
  const size_t written = fwrite(buffer, size, count, f->output);
  if (size && written < count) f->writeFailed = true;
  return (int)written;
}

static bool File_Getc(Instance * self, char * ch) {
  File::Data * f = File::Of(self);
  if (!f->input) return false;
  Turn(f, false);
  int c = fgetc(f->input);
  if (c == EOF) return false;
  if (ch) *ch = (char)c;
  return true;
}

static bool File_Putc(Instance * self, char ch) {
  File::Data * f = File::Of(self);
  if (!f->output) return false;
  Turn(f, true);
  const bool ok = fputc((unsigned char)ch, f->output) != EOF;
  if (!ok) f->writeFailed = true;
  return ok;
}

static bool File_Puts(Instance * self, const char * string) {
  File::Data * f = File::Of(self);
  if (!f->output || !string) return false;
  Turn(f, true);
  const bool ok = fputs(string, f->output) != EOF;
  if (!ok) f->writeFailed = true;
  return ok;
}

static bool File_Eof(Instance * self) {
  File::Data * f = File::Of(self);
  return !f->input || feof(f->input);
}

static HANDLE StreamHandle(FILE * stream) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))); }

static bool File_Truncate(Instance * self, FileSize size) {
  File::Data * f = File::Of(self);
  if (!f->output) return false;
  /* Buffered writes land first; a shared stream drops its read-ahead so that later reads see the
     new length. The file position is left where it is. */
  if (f->output == f->input) {
    if (fseek(f->output, 0, SEEK_CUR) != 0) f->writeFailed = true;
    f->writing = false;
  } else if (fflush(f->output) != 0)
    f->writeFailed = true;
  FILE_END_OF_FILE_INFO info;
  info.EndOfFile.QuadPart = size;
  return SetFileInformationByHandle(StreamHandle(f->output), FileEndOfFileInfo, &info, sizeof(info));
}

static uint File_GetSize(Instance * self) {
  File::Data * f = File::Of(self);
  if (!f->input) return 0;
  /* Writes still in the shared stream's buffer count: they are part of the file to its user. */
  if (f->input == f->output && f->writing) fflush(f->output);
  LARGE_INTEGER size;
  if (!GetFileSizeEx(StreamHandle(f->input), &size) || size.QuadPart > 0xFFFFFFFFLL) return 0;
  return (uint)size.QuadPart;
}

/* Closes an output stream, remembering a lost write. The buffer is flushed first: the C runtime's
   fclose does not always report a failure of its own last flush (Wine's answers success). */
static void CloseWritten(File::Data * f, FILE * stream) {
  const bool flushed = fflush(stream) == 0;
  if (fclose(stream) != 0 || !flushed) f->writeFailed = true;
}

static void File_CloseInput(Instance * self) {
  File::Data * f = File::Of(self);
  if (!f->input) return;
  if (f->output == f->input) {
    f->output = nullptr;
    CloseWritten(f, f->input);
  } else
    fclose(f->input);
  f->input = nullptr;
}

static void File_CloseOutput(Instance * self) {
  File::Data * f = File::Of(self);
  if (!f->output) return;
  if (f->input == f->output) f->input = nullptr;
  CloseWritten(f, f->output);
  f->output = nullptr;
}

static bool File_Lock(Instance * self, FileLock type, uint64 start, uint64 length, bool wait) {
  File::Data * f = File::Of(self);
  FILE * stream = f->output ? f->output : f->input;
  if (!stream) return true;
  OVERLAPPED where{};
  where.Offset = (DWORD)start;
  where.OffsetHigh = (DWORD)(start >> 32);
  DWORD lengthLow = length ? (DWORD)length : 0xFFFFFFFF;
  DWORD lengthHigh = length ? (DWORD)(length >> 32) : 0xFFFFFFFF;
  HANDLE handle = StreamHandle(stream);
  switch (type) {
  case FileLock::unlocked: return UnlockFileEx(handle, 0, lengthLow, lengthHigh, &where);
  case FileLock::shared:
  case FileLock::exclusive: {
    DWORD flags = (type == FileLock::exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    return LockFileEx(handle, flags, 0, lengthLow, lengthHigh, &where);
  }
  }
  return false;
}

static bool File_Unlock(Instance * self, uint64 start, uint64 length, bool wait) {
  return File::Lock(self, FileLock::unlocked, start, length, wait);
}

static void File_Close(Instance * self) {
  File::CloseOutput(self);
  File::CloseInput(self);
}

static uint File_WriteData(Instance * self, const void * data, uint numBytes) {
  return (uint)File::Write(self, data, 1, numBytes);
}

static uint File_ReadData(Instance * self, void * data, uint numBytes) {
  return (uint)File::Read(self, data, 1, numBytes);
}

/* ---- Text readers ---- */

/* Reads one line as GetLine describes; answers the characters stored, -1 when Eof was already
   set. `newLine` tells whether a line feed ended it, `full` whether max - 1 characters did. */
static int ReadLine(Instance * self, char * s, int max, bool * newLine, bool * full) {
  *newLine = *full = false;
  if (!s || max < 1) return -1;
  s[0] = 0;
  if (File::Eof(self)) return -1;
  int length = 0;
  char ch;
  for (;;) {
    if (length >= max - 1) {
      *full = true;
      break;
    }
    if (!File::Getc(self, &ch)) break;
    if (ch == '\n') {
      *newLine = true;
      break;
    }
    if (ch != '\r') s[length++] = ch;
  }
  s[length] = 0;
  return length;
}

/* A last line without a line feed counts whatever its length, one character included: a read
   loop must not drop it. */
bool File_GetLine(Instance * self, char * s, int max) {
  bool newLine, full;
  int length = ReadLine(self, s, max, &newLine, &full);
  return length > 0 || (length == 0 && (newLine || full));
}

int File_GetLineEx(Instance * self, char * s, int max, bool * hasNewLineChar) {
  bool newLine, full;
  int length = ReadLine(self, s, max, &newLine, &full);
  if (length < 0) return 0;
  if (hasNewLineChar) *hasNewLineChar = newLine;
  return length;
}

static bool IsTokenSeparator(char ch) { return ch == '\t' || ch == '\n' || ch == '\r' || ch == ' ' || ch == ','; }

bool File_GetString(Instance * self, char * string, int max) {
  if (!string || max < 1) return false;
  string[0] = 0;
  char ch;
  do {
    if (!File::Getc(self, &ch)) return false;
  } while (IsTokenSeparator(ch));

  int length = 0;
  bool quoted = false;
  bool result;
  for (;;) {
    if (ch == '"')
      quoted = !quoted;
    else if (!quoted && IsTokenSeparator(ch)) {
      result = true;
      break;
    } else {
      if (length >= max - 1) {
        result = true;
        break;
      }
      string[length++] = ch;
      if (length == max - 1) {
        result = true;
        break;
      }
    }
    if (!File::Getc(self, &ch)) {
      result = false;
      break;
    }
  }
  string[length] = 0;
  return result;
}

int File_GetValue(Instance * self) {
  char token[32];
  File_GetString(self, token, sizeof(token));
  return atoi(token);
}

uint File_GetHexValue(Instance * self) {
  char token[32];
  File_GetString(self, token, sizeof(token));
  return (uint)strtoul(token, nullptr, 16);
}

float File_GetFloat(Instance * self) { return (float)File_GetDouble(self); }

double File_GetDouble(Instance * self) {
  char token[32];
  File_GetString(self, token, sizeof(token));
  return FloatFromString(token);
}

/* ---- Writers ---- */

void File_Print(Instance * self, Class * _class, const void * object, ...) {
  char buffer[zovra::com::PRINT_BUFFER_SIZE];
  va_list args;
  va_start(args, object);
  zovra::com::PrintStdArgsToBuffer(buffer, sizeof(buffer), _class, object, args);
  va_end(args);
  File::Puts(self, buffer);
}

void File_PrintLn(Instance * self, Class * _class, const void * object, ...) {
  char buffer[zovra::com::PRINT_BUFFER_SIZE];
  va_list args;
  va_start(args, object);
  zovra::com::PrintStdArgsToBuffer(buffer, sizeof(buffer), _class, object, args);
  va_end(args);
  File::Puts(self, buffer);
  File::Putc(self, '\n');
}

int File_Printf(Instance * self, const char * format, ...) {
  if (!format) return 0;
  char text[MAX_F_STRING];
  va_list args;
  va_start(args, format);
  zovra::com::Vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  text[MAX_F_STRING - 1] = 0;
  return File::Puts(self, text) ? (int)strlen(text) : 0;
}

bool File_Flush(Instance * self) {
  File::Data * f = File::Of(self);
  if (f->output && fflush(f->output) != 0) f->writeFailed = true;
  return !f->writeFailed;
}

bool File_FlushToDisk(Instance * self) {
  File::Data * f = File::Of(self);
  if (!f->output || !File_Flush(self)) return false;
  if (FlushFileBuffers(StreamHandle(f->output))) return true;
  f->writeFailed = true;
  return false;
}

bool File_CloseChecked(Instance * self) {
  File::Close(self);
  return !File::Of(self)->writeFailed;
}

bool File_CopyTo(Instance * self, const char * outputFileName) {
  Instance * copy = FileOpen(outputFileName, FileOpenMode::write);
  if (!copy) return false;
  zovra::com::eInstance_IncRef(copy);
  File::Seek(self, 0, FileSeekMode::start);
  constexpr uint chunk = 65536;
  char * buffer = static_cast<char *>(eSystem_New(chunk));
  bool complete = buffer != nullptr;
  while (complete && !File::Eof(self)) {
    int count = File::Read(self, buffer, 1, chunk);
    if (count <= 0) break;
    if (File::Write(copy, buffer, 1, (uint)count) == 0) complete = false;
  }
  complete = complete && File::Eof(self);
  eSystem_Delete(buffer);
  complete = File_CloseChecked(copy) && complete;
  zovra::com::eInstance_DecRef(copy);
  File::Seek(self, 0, FileSeekMode::start);
  return complete;
}

/* ---- Properties ---- */

static void File_SetInput(Instance * self, void * stream) { File::Of(self)->input = static_cast<FILE *>(stream); }
static void * File_GetInput(Instance * self) { return File::Of(self)->input; }
static void File_SetOutput(Instance * self, void * stream) { File::Of(self)->output = static_cast<FILE *>(stream); }
static void * File_GetOutput(Instance * self) { return File::Of(self)->output; }
/* stdio's buffering is left as it is on this platform. */
static void File_SetBuffered(Instance *, bool32) {}
static bool32 File_GetEof(Instance * self) { return File::Eof(self); }

void File::Describe(ClassBuilder<File> & c) {
  using zovra::com::IOChannel;
  using zovra::com::privateAccess;
  c.Member("input", "void *", &Data::input, privateAccess);
  c.Member("output", "void *", &Data::output, privateAccess);
  c.Member("writing", "bool", &Data::writing, privateAccess);
  c.Member("writeFailed", "bool", &Data::writeFailed, privateAccess);
  c.Override(IOChannel::WriteData, File_WriteData);
  c.Override(IOChannel::ReadData, File_ReadData);
  c.Virtual(Seek, File_Seek);
  c.Virtual(Tell, File_Tell);
  c.Virtual(Read, File_Read);
  c.Virtual(Write, File_Write);
  c.Virtual(Getc, File_Getc);
  c.Virtual(Putc, File_Putc);
  c.Virtual(Puts, File_Puts);
  c.Virtual(Eof, File_Eof);
  c.Virtual(Truncate, File_Truncate);
  c.Virtual(GetSize, File_GetSize);
  c.Virtual(CloseInput, File_CloseInput);
  c.Virtual(CloseOutput, File_CloseOutput);
  c.Virtual(Lock, File_Lock);
  c.Virtual(Unlock, File_Unlock);
  c.Virtual(Close, File_Close);
  /* A File as a data value (fileValues.cpp). */
  c.OnGetString(File_OnGetString);
  c.OnGetDataFromString(File_OnGetDataFromString);
  c.OnSerialize(File_OnSerialize);
  c.OnUnserialize(File_OnUnserialize);
  c.Method("CloseChecked", "bool CloseChecked(void)", File_CloseChecked);
  c.Method("CopyTo", "bool CopyTo(char * outputFileName)", File_CopyTo);
  c.Method("Flush", "bool Flush(void)", File_Flush);
  c.Method("FlushToDisk", "bool FlushToDisk(void)", File_FlushToDisk);
  c.Method("GetDouble", "double GetDouble(void)", File_GetDouble);
  c.Method("GetFloat", "float GetFloat(void)", File_GetFloat);
  c.Method("GetHexValue", "unsigned int GetHexValue(void)", File_GetHexValue);
  c.Method("GetLine", "bool GetLine(char * s, int max)", File_GetLine);
  c.Method("GetLineEx", "int GetLineEx(char * s, int max, bool * hasNewLineChar)", File_GetLineEx);
  c.Method("GetString", "bool GetString(char * string, int max)", File_GetString);
  c.Method("GetValue", "int GetValue(void)", File_GetValue);
  c.Method("Print", "void Print(typed_object object, ...)", File_Print);
  c.Method("PrintLn", "void PrintLn(typed_object object, ...)", File_PrintLn);
  c.Method("Printf", "int Printf(char * format, ...)", File_Printf);
  c.Property<File_SetInput, File_GetInput>(input);
  c.Property<File_SetOutput, File_GetOutput>(output);
  c.Property<File_SetBuffered, nullptr>(buffered);
  c.Property<nullptr, File_GetEof>(eof);
}

/* ---- Console ---- */

/* The standard-input handle GetStandardInput took; ConsoleFile::CloseInput closes it once. */
static HANDLE standardInputHandle;
static INIT_ONCE standardInputOnce = INIT_ONCE_STATIC_INIT;
static FILE * standardInput;

static BOOL CALLBACK MakeStandardInput(INIT_ONCE *, void *, void **) {
  standardInputHandle = GetStdHandle(STD_INPUT_HANDLE);
  FILE * stream = nullptr;
  if (standardInputHandle && standardInputHandle != INVALID_HANDLE_VALUE) {
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(standardInputHandle), _O_TEXT);
    if (descriptor != -1) stream = _fdopen(descriptor, "rb");
    if (stream) setvbuf(stream, nullptr, _IONBF, 0);
  }
  standardInput = stream ? stream : stdin;
  return TRUE;
}

FILE * GetStandardInput() {
  InitOnceExecuteOnce(&standardInputOnce, MakeStandardInput, nullptr, nullptr);
  return standardInput;
}

FILE * GetStandardOutput() { return stdout; }
FILE * GetStandardError() { return stderr; }

bool ConsoleFile::Construct(Instance * self) {
  File::Data * f = File::Of(self);
  f->input = GetStandardInput();
  f->output = GetStandardOutput();
  return true;
}

void ConsoleFile::Destruct(Instance * self) {
  File::Data * f = File::Of(self);
  f->input = f->output = nullptr;
}

/* Ends the process's standard input (a child reading a pipe sees its end); the stream stays. */
static void ConsoleFile_CloseInput(Instance *) {
  GetStandardInput();
  HANDLE handle = static_cast<HANDLE>(InterlockedExchangePointer(&standardInputHandle, nullptr));
  if (handle && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
}

void ConsoleFile::Describe(ClassBuilder<ConsoleFile> & c) { c.Override(File::CloseInput, ConsoleFile_CloseInput); }

bool RegisterFileModule(Module * module) {
  bool enums = zovra::com::RegisterRuntimeClass<FileOpenModeClass>(module) &&
               zovra::com::RegisterRuntimeClass<FileSeekModeClass>(module) &&
               zovra::com::RegisterRuntimeClass<FileLockClass>(module);
  bool file = zovra::com::RegisterRuntimeClass<File>(module) != nullptr;
  bool console = zovra::com::RegisterRuntimeClass<ConsoleFile>(module) != nullptr;
  return enums && file && console;
}

}  // namespace zovra::sys
