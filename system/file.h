/* File: the system's byte stream, and the console streams.
 *
 * zovra::sys::File is the stream every file of the system is read and written through. A plain
 * File, made by FileOpen (system/fileOpen.h), wraps up to two stdio streams of the C runtime: one it
 * reads from (input) and one it writes to (output); in the read-and-write modes both are the same
 * stream. Derived classes (ConsoleFile below, TempFile, BufferedFile, archive entries, HTTP
 * resources, pipes) override the virtual operations, and every other method reaches the stream
 * only through them, so it works on all of them. Failures come back as false, 0 or a short count;
 * an operation on a direction without a stream answers the same way.
 *
 * The system keeps the set of live Files (entered at construction, left at destruction) so that
 * a File held in memory can be named "File://<hex address>" and opened by FileOpen; FileIdentity
 * and TakeLiveFile below are that lookup.
 *
 * The standard streams live here too: GetStandardInput, GetStandardOutput, GetStandardError.
 */
#pragma once

#include <cstdio>

#include "object/text/cUtilities.h"
#include "object/form/runtime.h"
#include "object/serialization/serialization.h"

namespace zovra::sys {

/* A byte count up to 4 GiB: the form stored records rely on, 32 bits on both targets. */
typedef uint FileSize;
/* A byte count beyond 4 GiB. */
typedef uint64 FileSize64;

/* ORDER FileOpenMode: the registered values (FileOpenModeClass below). */
enum class FileOpenMode : int32_t { read = 1, write = 2, append = 3, readWrite = 4, writeRead = 5, appendRead = 6 };
/* ORDER FileSeekMode */
enum class FileSeekMode : int32_t { start = 0, current = 1, end = 2 };
/* ORDER FileLock */
enum class FileLock : int32_t { unlocked = 0, shared = 1, exclusive = 2 };

/* The run-time enumerations of the three. */
struct FileOpenModeClass : RuntimeClass<FileOpenModeClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::FileOpenMode", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {
      {"read", (int)FileOpenMode::read},           {"write", (int)FileOpenMode::write},
      {"append", (int)FileOpenMode::append},       {"readWrite", (int)FileOpenMode::readWrite},
      {"writeRead", (int)FileOpenMode::writeRead}, {"appendRead", (int)FileOpenMode::appendRead}};
};
struct FileSeekModeClass : RuntimeClass<FileSeekModeClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::FileSeekMode", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {
      {"start", (int)FileSeekMode::start}, {"current", (int)FileSeekMode::current}, {"end", (int)FileSeekMode::end}};
};
struct FileLockClass : RuntimeClass<FileLockClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::FileLock", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {{"unlocked", (int)FileLock::unlocked},
                                         {"shared", (int)FileLock::shared},
                                         {"exclusive", (int)FileLock::exclusive}};
};

struct File : RuntimeClass<File> {
  static constexpr ClassDeclaration declaration{"zovra::sys::File", "zovra::com::IOChannel", normalClass, publicAccess};
  struct Data {
    FILE * input;       /* the stream reads come from; null when the file is not readable */
    FILE * output;      /* the stream writes go to; null when not writable. The read-and-write modes
                           use one stream for both */
    bool32 writing;     /* one shared stream: the last transfer wrote, so a read must reposition
                           first (and a write after a read likewise), as stdio requires */
    bool32 writeFailed; /* a write, flush or close of the output stream failed; it stays set, so
                           that Flush and CloseChecked report a loss whenever it happened */
  };

  /* Virtual operations, in slot order after IOChannel's WriteData and ReadData. */
  /* Positions the input stream (the output stream without input); any mode but current and end
     counts from the start. */
  static inline VirtualMethod<bool(Instance *, int, FileSeekMode)> Seek{
      "Seek", "bool Seek(int pos, zovra::sys::FileSeekMode mode)"};
  static inline VirtualMethod<uint(Instance *)> Tell{"Tell", "uint Tell(void)"};
  /* Whole items of `size` bytes read or written. */
  static inline VirtualMethod<int(Instance *, void *, uint, uint)> Read{
      "Read", "int Read(void * buffer, unsigned int size, unsigned int count)"};
  static inline VirtualMethod<int(Instance *, const void *, uint, uint)> Write{
      "Write", "int Write(void * buffer, unsigned int size, unsigned int count)"};
  /* One byte; a null `ch` drops it. False at the end, on error or without input. */
  static inline VirtualMethod<bool(Instance *, char *)> Getc{"Getc", "bool Getc(char * ch)"};
  static inline VirtualMethod<bool(Instance *, char)> Putc{"Putc", "bool Putc(char ch)"};
  /* The text without its NUL. */
  static inline VirtualMethod<bool(Instance *, const char *)> Puts{"Puts", "bool Puts(const char * string)"};
  /* Set only after a read hit the end; true without input. */
  static inline VirtualMethod<bool(Instance *)> Eof{"Eof", "bool Eof(void)"};
  /* Sets the length of the file behind output (cut or zero-extended). */
  static inline VirtualMethod<bool(Instance *, FileSize)> Truncate{"Truncate",
                                                                   "bool Truncate(zovra::sys::FileSize size)"};
  /* The length of the file behind input; 0 without input or when it passes 4 GiB. */
  static inline VirtualMethod<uint(Instance *)> GetSize{"GetSize", "uint GetSize(void)"};
  static inline VirtualMethod<void(Instance *)> CloseInput{"CloseInput", "void CloseInput(void)"};
  static inline VirtualMethod<void(Instance *)> CloseOutput{"CloseOutput", "void CloseOutput(void)"};
  /* The system's byte-range lock between handles and processes; length 0 is the largest region.
     Without `wait` a held region fails at once. */
  static inline VirtualMethod<bool(Instance *, FileLock, uint64, uint64, bool)> Lock{
      "Lock", "bool Lock(zovra::sys::FileLock type, uint64 start, uint64 length, bool wait)"};
  static inline VirtualMethod<bool(Instance *, uint64, uint64, bool)> Unlock{
      "Unlock", "bool Unlock(uint64 start, uint64 length, bool wait)"};
  static inline VirtualMethod<void(Instance *)> Close{"Close", "void Close()"};

  static inline PropertyRef<void *> input{"input", "void *"};
  static inline PropertyRef<void *> output{"output", "void *"};
  static inline PropertyRef<bool32> buffered{"buffered", "bool"};
  static inline PropertyRef<bool32> eof{"eof", "bool"};

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<File> & c);
};

/* ---- Methods reaching the stream only through the virtual operations ---- */

/* One text line into `s` (`max` bytes): a line feed ends it and is not stored, carriage returns
   are dropped, at most max - 1 characters. False only when nothing was left to read (Eof already
   set, or the stream ended before any character). */
bool File_GetLine(Instance * self, char * s, int max);
/* As GetLine; answers the characters stored and tells whether the line ended with a line feed. */
int File_GetLineEx(Instance * self, char * s, int max, bool * hasNewLineChar);
/* One token: tab, line feed, carriage return, space and comma separate, double quotes group.
   False when the stream ended before or inside the token (what was collected is kept). */
bool File_GetString(Instance * self, char * string, int max);
int File_GetValue(Instance * self);
uint File_GetHexValue(Instance * self);
float File_GetFloat(Instance * self);
double File_GetDouble(Instance * self);
/* Typed values (see object/text/printing.h) rendered into a 4096-byte text and written with Puts;
   PrintLn adds a line feed. */
void File_Print(Instance * self, Class * _class, const void * object, ...);
void File_PrintLn(Instance * self, Class * _class, const void * object, ...);
/* Formats into MAX_F_STRING bytes (longer text is cut to 1024 characters) and writes it; answers
   the length written, 0 for a null format or a failed write. */
int File_Printf(Instance * self, const char * format, ...) ZOVRA_PRINTF_FORMAT(2, 3);
/* Flushes the output stream to the system: true when everything written so far got there, false
   when this flush or any earlier write, flush or close of the output failed (a full disk). True
   without output: nothing was lost. */
bool File_Flush(Instance * self);
/* Flush, then the system's buffers of the output's file to the disk (FlushFileBuffers): true only
   when the bytes written so far are on the disk. False without an output stream of its own. */
bool File_FlushToDisk(Instance * self);
/* Close through the virtual operation, answering whether every write, flush and the close of the
   output succeeded: a writer that must know its bytes reached the system closes with this. */
bool File_CloseChecked(Instance * self);
/* Copies the whole file into a new file of that name; true when the copy reached the end. This
   file is rewound afterwards in every case. */
bool File_CopyTo(Instance * self, const char * outputFileName);

/* ---- The live Files behind "File://" names ---- */

/* The text naming `file` to FileOpen: "File://" and its address in hexadecimal, into `name`
   (FILE_IDENTITY_SIZE bytes). */
constexpr int FILE_IDENTITY_SIZE = 32;
char * FileIdentity(Instance * file, char * name);
/* The live File at `address` with one more reference for the caller (a count of 0 is first raised
   to 1: its creator held it without counting), or null when no live File is there. The lookup and
   the reference happen under the set's lock, so a File can be looked up from any thread. */
Instance * TakeLiveFile(uintptr address);

/* ---- Console ---- */

/* The process's standard input and output as a File. Its streams are never closed by it, except
   that CloseInput closes the standard-input handle. */
struct ConsoleFile : RuntimeClass<ConsoleFile> {
  static constexpr ClassDeclaration declaration{"zovra::sys::ConsoleFile", "zovra::sys::File", normalClass,
                                                publicAccess};
  struct Data {};
  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<ConsoleFile> & c);
};

/* A stream over the process's standard-input handle without buffering, made once; the C runtime's
   stdin when no descriptor can be made. */
FILE * GetStandardInput();
FILE * GetStandardOutput();
FILE * GetStandardError();

/* Registers FileOpenMode, FileSeekMode, FileLock, FileSize, FileSize64, File and ConsoleFile into
   `module`, with the types of the values they carry. IOChannel must be registered. */
bool RegisterFileModule(Module * module);

}  // namespace zovra::sys
