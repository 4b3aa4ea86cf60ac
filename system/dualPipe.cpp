/* DualPipe: starting the child with its pipes, and the File operations on them.
 *
 * The pipes are made inheritable so that the child receives its ends; the parent keeps
 * non-inheritable duplicates of its own ends, and closes the child's ends once the child has
 * started, so that a read ends when the child (and whatever it started with those handles) has
 * closed its output. The child inherits its three standard handles only (an explicit handle
 * list), never the ends of pipes another thread is opening at the same time. When the caller has
 * set the File's own streams, File's operations serve those directions instead (Read and Eof
 * always work on the pipe).
 */
#include "system/dualPipe.h"

#include <cstdarg>
#include <cstring>
#include <type_traits>

#include "object/memory/memory.h"
#include "object/registry/registry.h"
#include "system/ownHandles.h"
#include "system/wideText.h"
#include "system/win32.h"

namespace zovra::sys {

/* The File body of `method`, for the directions whose streams the caller has set. */
template <typename Method>
static typename std::remove_cvref_t<Method>::Body FileBody(const Method & method) {
  // Calling the body this answers reaches File's own implementation directly, so an override below
  // can forward to it without dispatching back into itself.
  return method.Of(File::_class);
}

// Null before DualPipeOpenEnv stores the block and after Destruct clears it; every caller below
// checks for null.
static PipeBlock * Pipes(Instance * self) { return DualPipe::Of(self)->pipes; }
// A non-null File stream means the caller has set it; the overrides then hand that direction to
// File instead of the pipe.
static bool HasInput(Instance * self) { return File::Of(self)->input != nullptr; }
static bool HasOutput(Instance * self) { return File::Of(self)->output != nullptr; }

// Takes the handle by reference and nulls it, so a later CloseIf on the same field (CloseInput and
// then Destruct) does nothing.
static void CloseIf(void *& handle) {
  if (handle) CloseHandle(handle);
  handle = nullptr;
}

/* ---- Starting ---- */

wchar_t * WideEnvironmentBlock(const char * env) {
  // `env` is a run of zero-terminated strings ended by an empty one; for "A=1\0B=2\0\0" the loop
  // stops at 7 (env[7] and env[8] both zero) and length becomes 9. This copies both final zeros,
  // so the wide block is terminated too. The caller frees it with eSystem_Delete; null when
  // conversion or allocation fails.
  if (!env) return nullptr;
  size_t length = 0;
  while (env[length] || env[length + 1]) length++;
  length += 2; /* the last string's zero and the block's */
  int units = MultiByteToWideChar(CP_UTF8, 0, env, (int)length, nullptr, 0);
  if (units <= 0) return nullptr;
  wchar_t * wide = static_cast<wchar_t *>(eSystem_New((uint)units * sizeof(wchar_t)));
  if (wide) MultiByteToWideChar(CP_UTF8, 0, env, (int)length, wide, units);
  return wide;
}

/* A non-inheritable duplicate of `handle` for the parent, the original closed. */
static HANDLE ParentEnd(HANDLE & handle) {
  // A null `handle` (no pipe made for that direction) answers null. The original is closed and
  // nulled here, so the caller's cleanup never sees it again.
  HANDLE own = nullptr;
  if (handle) {
    HANDLE process = GetCurrentProcess();
    if (!DuplicateHandle(process, handle, process, &own, 0, FALSE, DUPLICATE_SAME_ACCESS)) own = nullptr;
    CloseHandle(handle);
    handle = nullptr;
  }
  return own;
}

/* An inheritable duplicate of this process's standard handle for the child (a handle list takes
   inheritable handles only); null when there is none. */
static HANDLE InheritableStandardHandle(DWORD which) {
  // The caller closes the copy once the child has started or failed to start.
  HANDLE h = GetStdHandle(which);
  HANDLE copy = nullptr;
  HANDLE process = GetCurrentProcess();
  if (h && h != INVALID_HANDLE_VALUE && !DuplicateHandle(process, h, process, &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
    copy = nullptr;
  return copy;
}

Instance * DualPipeOpenEnv(PipeOpenMode mode, const char * env, const char * commandLine) {
  // A direction that is not wanted goes to the child as this process's standard handle. When this
  // process has none, a pipe is made anyway, so the child still gets a usable handle.
  if (!commandLine || !DualPipe::_class) return nullptr;
  const bool wantOutput = mode & PipeOpen::output, wantError = mode & PipeOpen::error,
             wantInput = mode & PipeOpen::input;
  HANDLE parentError = wantError ? nullptr : InheritableStandardHandle(STD_ERROR_HANDLE);
  HANDLE parentInput = wantInput ? nullptr : InheritableStandardHandle(STD_INPUT_HANDLE);
  HANDLE parentOutput = wantOutput ? nullptr : InheritableStandardHandle(STD_OUTPUT_HANDLE);

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr, inRead = nullptr,
         inWrite = nullptr, childError = nullptr;
  bool ok = true;
  // The output pipe exists when output is wanted or this process has no standard output to pass
  // on.
  if (wantOutput || !parentOutput) ok = CreatePipe(&outRead, &outWrite, &inherit, 0);
  // An error pipe is made when error alone is wanted (the parent reads it) or when error is not
  // wanted and this process has no standard error.
  if (ok && ((wantError && !wantOutput) || (!wantError && !parentError)))
    ok = CreatePipe(&errRead, &errWrite, &inherit, 0);
  if (ok && (wantInput || !parentInput)) ok = CreatePipe(&inRead, &inWrite, &inherit, 0);

  // The parent's write end of the child's standard input, or null when no input pipe was made.
  HANDLE writeHandle = ParentEnd(inWrite);
  HANDLE readHandle = nullptr;
  // The parent reads the error pipe when only error is wanted, otherwise the output pipe's read
  // end whenever that pipe exists.
  if (wantError && !wantOutput) {
    readHandle = ParentEnd(errRead);
  } else {
    readHandle = ParentEnd(outRead);
    if (errRead) CloseHandle(errRead); /* a pipe only so that the child has a standard error */
  }
  // With output and error both wanted, the child's standard error is an inheritable duplicate of
  // the output pipe's write end, so both streams arrive on the one read handle.
  if (ok && wantOutput && wantError) {
    HANDLE process = GetCurrentProcess();
    if (!DuplicateHandle(process, outWrite, process, &childError, 0, TRUE, DUPLICATE_SAME_ACCESS)) ok = false;
  }

  PROCESS_INFORMATION info{};
  if (ok) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // STARTF_USESTDHANDLES makes the child use the three handles below. Each one falls back from a
    // pipe end to this process's own handle.
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = mode & PipeOpen::showWindow ? SW_SHOW : SW_HIDE;
    startup.hStdOutput = outWrite ? outWrite : parentOutput;
    startup.hStdInput = inRead ? inRead : parentInput;
    startup.hStdError = childError ? childError : errWrite ? errWrite : parentError;
    WideText line(commandLine);
    wchar_t * environment = WideEnvironmentBlock(env);
    /* CreateProcessW may write into the command line: WideText's copy is ours. */
    ok = line && (!env || environment) &&
         CreateProcessWithOwnHandles(const_cast<wchar_t *>(line.get()), environment ? CREATE_UNICODE_ENVIRONMENT : 0,
                                     environment, startup, info);
    eSystem_Delete(environment);
  }
  // Runs whether or not the start succeeded. Once these are closed, the only write ends of the
  // child's output are the child's own, so a read fails with eof after it closes them.
  for (HANDLE h : {outWrite, errWrite, inRead, childError, parentOutput, parentInput, parentError})
    if (h) CloseHandle(h);

  Instance * pipe = ok ? DualPipe::New() : nullptr;
  PipeBlock * block = pipe ? static_cast<PipeBlock *>(eSystem_New0(sizeof(PipeBlock))) : nullptr;
  // When the process started but the instance or block could not be made, only the handles to it
  // are closed; the child keeps running and null is answered.
  if (!block) {
    if (readHandle) CloseHandle(readHandle);
    if (writeHandle) CloseHandle(writeHandle);
    if (ok) {
      CloseHandle(info.hThread);
      CloseHandle(info.hProcess);
    }
    if (pipe) { /* a new instance counts no reference yet: take one to release it */
      eInstance_IncRef(pipe);
      eInstance_DecRef(pipe);
    }
    return nullptr;
  }
  // The thread handle has no use here. The process handle stays for Wait, GetExitCode and
  // Terminate, and Destruct closes it.
  CloseHandle(info.hThread);
  block->readHandle = readHandle;
  block->writeHandle = writeHandle;
  block->process = info.hProcess;
  block->processID = info.dwProcessId;
  DualPipe::Of(pipe)->pipes = block;
  return pipe;
}

Instance * DualPipeOpen(PipeOpenMode mode, const char * commandLine) {
  return DualPipeOpenEnv(mode, nullptr, commandLine);
}

/* `format` with its arguments into `text` (MAX_F_STRING bytes), terminated even when cut. */
static void FormatCommand(char * text, const char * format, va_list args) ZOVRA_PRINTF_FORMAT(2, 0);
static void FormatCommand(char * text, const char * format, va_list args) {
  zovra::com::Vsnprintf(text, MAX_F_STRING - 1, format, args);
  text[MAX_F_STRING - 1] = 0;
}

Instance * DualPipeOpenf(PipeOpenMode mode, const char * command, ...) {
  // A null format answers null, as DualPipeOpenEnv does for a null command line.
  if (!command) return nullptr;
  char text[MAX_F_STRING];
  va_list args;
  va_start(args, command);
  FormatCommand(text, command, args);
  va_end(args);
  return DualPipeOpenEnv(mode, nullptr, text);
}

Instance * DualPipeOpenEnvf(PipeOpenMode mode, const char * env, const char * command, ...) {
  // Same as DualPipeOpenf, with `env` passed through as the child's environment block.
  if (!command) return nullptr;
  char text[MAX_F_STRING];
  va_list args;
  va_start(args, command);
  FormatCommand(text, command, args);
  va_end(args);
  return DualPipeOpenEnv(mode, env, text);
}

/* ---- File operations ---- */

static bool DualPipe_Seek(Instance * self, int pos, FileSeekMode mode) {
  // A bare pipe has no position, so Seek answers false and Tell and GetSize answer 0 unless the
  // caller set a stream.
  if (HasInput(self) || HasOutput(self)) return FileBody(File::Seek)(self, pos, mode);
  return false;
}

static uint DualPipe_Tell(Instance * self) {
  if (HasInput(self) || HasOutput(self)) return FileBody(File::Tell)(self);
  return 0;
}

/* Reads what one ReadFile gives, up to `bytes`; sets eof when it fails. */
static DWORD ReadPipe(PipeBlock * p, void * buffer, DWORD bytes) {
  // Only a failed ReadFile sets eof, as happens once every write end of the pipe is closed; a
  // successful read of zero bytes leaves eof unset.
  DWORD read = 0;
  if (!p->readHandle) return 0;
  if (!ReadFile(p->readHandle, buffer, bytes, &read, nullptr)) {
    p->eof = 1;
    return 0;
  }
  return read;
}

static int DualPipe_Read(Instance * self, void * buffer, uint size, uint count) {
  PipeBlock * p = Pipes(self);
  if (!p || !size || !count) return 0;
  // The product is taken in 64 bits and capped below 2^31 to a whole number of items: for size 3
  // the cap is 2147483646. One ReadFile may give fewer bytes, and only whole items count: 10 bytes
  // read with size 4 answers 2.
  uint64 wanted = (uint64)size * count;
  if (wanted > 0x7FFFFFFF) wanted = 0x7FFFFFFF - 0x7FFFFFFF % size;
  return (int)(ReadPipe(p, buffer, (DWORD)wanted) / size);
}

static int DualPipe_Write(Instance * self, const void * buffer, uint size, uint count) {
  // With the caller's output stream set, each write is forwarded to File and then flushed.
  if (HasOutput(self)) {
    int written = FileBody(File::Write)(self, buffer, size, count);
    File_Flush(self);
    return written;
  }
  PipeBlock * p = Pipes(self);
  if (!p || !p->writeHandle || !size || !count) return 0;
  uint64 wanted = (uint64)size * count;
  if (wanted > 0x7FFFFFFF) wanted = 0x7FFFFFFF - 0x7FFFFFFF % size;
  DWORD written = 0;
  // A failed WriteFile answers 0 items.
  if (!WriteFile(p->writeHandle, buffer, (DWORD)wanted, &written, nullptr)) return 0;
  return (int)(written / size);
}

// Eof is tested after the read, so a closed pipe answers false; a successful zero-byte read also
// answers false, without setting eof. `ch` may be null.
static bool DualPipe_Getc(Instance * self, char * ch) {
  if (HasInput(self)) return FileBody(File::Getc)(self, ch);
  PipeBlock * p = Pipes(self);
  if (!p) return false;
  char c = 0;
  DWORD read = ReadPipe(p, &c, 1);
  if (p->eof) return false;
  if (read && ch) *ch = c;
  return read == 1;
}

// Goes through DualPipe_Write, so it honours the caller's output stream too.
static bool DualPipe_Putc(Instance * self, char ch) { return DualPipe_Write(self, &ch, 1, 1) == 1; }

// An empty string answers true without writing. Otherwise the answer is true only when one write
// took every byte.
static bool DualPipe_Puts(Instance * self, const char * string) {
  if (!string) return false;
  size_t length = strlen(string);
  return !length || (uint64)DualPipe_Write(self, string, 1, (uint)length) == length;
}

// A DualPipe without its block counts as ended; otherwise only a failed read or Peek sets eof.
static bool DualPipe_Eof(Instance * self) {
  PipeBlock * p = Pipes(self);
  return !p || p->eof;
}

static uint DualPipe_GetSize(Instance * self) {
  if (HasInput(self) || HasOutput(self)) return FileBody(File::GetSize)(self);
  return 0;
}

static void DualPipe_CloseInput(Instance * self) {
  if (HasInput(self)) return FileBody(File::CloseInput)(self);
  // Reads answer 0 from here on, since ReadPipe returns at once without a handle.
  if (PipeBlock * p = Pipes(self)) CloseIf(p->readHandle);
}

static void DualPipe_CloseOutput(Instance * self) {
  if (HasOutput(self)) return FileBody(File::CloseOutput)(self);
  // This is the parent's only copy of the write end of the child's standard input, so closing it
  // lets the child read end of file.
  if (PipeBlock * p = Pipes(self)) CloseIf(p->writeHandle);
}

// Blocks until the child ends. Answers 0 without a process, and also when GetExitCodeProcess
// fails, since `code` starts at 0.
int DualPipe::GetExitCode(Instance * self) {
  PipeBlock * p = Pipes(self);
  if (!p || !p->process) return 0;
  WaitForSingleObject(p->process, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(p->process, &code);
  return (int)code;
}

int DualPipe::GetProcessID(Instance * self) {
  PipeBlock * p = Pipes(self);
  return p ? (int)p->processID : 0;
}

// PeekNamedPipe tells whether bytes wait without taking any. When it fails, a zero-byte ReadFile
// checks whether the pipe still works and records eof if not, and Peek answers false.
bool DualPipe::Peek(Instance * self) {
  PipeBlock * p = Pipes(self);
  if (!p || !p->readHandle) return false;
  DWORD available = 0;
  if (PeekNamedPipe(p->readHandle, nullptr, 0, nullptr, &available, nullptr)) return available > 0;
  DWORD read = 0;
  char none;
  p->eof = !ReadFile(p->readHandle, &none, 0, &read, nullptr);
  return false;
}

// Ends the child with exit code 0. The handles stay open until Destruct.
void DualPipe::Terminate(Instance * self) {
  PipeBlock * p = Pipes(self);
  if (p && p->process) TerminateProcess(p->process, 0);
}

void DualPipe::Wait(Instance * self) {
  PipeBlock * p = Pipes(self);
  if (p && p->process) WaitForSingleObject(p->process, INFINITE);
}

// Closes the parent's ends and the process handle without waiting for or ending the child.
void DualPipe::Destruct(Instance * self) {
  PipeBlock * p = Pipes(self);
  if (!p) return;
  CloseIf(p->writeHandle);
  CloseIf(p->readHandle);
  CloseIf(p->process);
  eSystem_Delete(p);
  Of(self)->pipes = nullptr;
}

// Operations not overridden here keep File's behaviour. Read and Eof never defer to File's
// streams.
void DualPipe::Describe(ClassBuilder<DualPipe> & c) {
  c.Member("pipes", "void *", &Data::pipes, zovra::com::privateAccess);
  c.Override(File::Seek, DualPipe_Seek);
  c.Override(File::Tell, DualPipe_Tell);
  c.Override(File::Read, DualPipe_Read);
  c.Override(File::Write, DualPipe_Write);
  c.Override(File::Getc, DualPipe_Getc);
  c.Override(File::Putc, DualPipe_Putc);
  c.Override(File::Puts, DualPipe_Puts);
  c.Override(File::Eof, DualPipe_Eof);
  c.Override(File::GetSize, DualPipe_GetSize);
  c.Override(File::CloseInput, DualPipe_CloseInput);
  c.Override(File::CloseOutput, DualPipe_CloseOutput);
  c.Method("int GetExitCode()", GetExitCode);
  c.Method("int GetProcessID()", GetProcessID);
  c.Method("bool Peek()", Peek);
  c.Method("void Terminate()", Terminate);
  c.Method("void Wait()", Wait);
}

/* ORDER DualPipe functions */
static const struct {
  const char * name;
  const char * prototype;
  void * function;
} functions[] = {
    {"zovra::sys::DualPipeOpen",
     "zovra::sys::DualPipe zovra::sys::DualPipeOpen(zovra::sys::PipeOpenMode mode, char * commandLine)",
     zovra::com::AsEntry(DualPipeOpen)},
    {"zovra::sys::DualPipeOpenEnv",
     "zovra::sys::DualPipe zovra::sys::DualPipeOpenEnv(zovra::sys::PipeOpenMode mode, char * env, char * commandLine)",
     zovra::com::AsEntry(DualPipeOpenEnv)},
    {"zovra::sys::DualPipeOpenf",
     "zovra::sys::DualPipe zovra::sys::DualPipeOpenf(zovra::sys::PipeOpenMode mode, char * command, ...)",
     zovra::com::AsEntry(DualPipeOpenf)},
    {"zovra::sys::DualPipeOpenEnvf",
     "zovra::sys::DualPipe zovra::sys::DualPipeOpenEnvf(zovra::sys::PipeOpenMode mode, char * env, char * command, "
     "...)",
     zovra::com::AsEntry(DualPipeOpenEnvf)},
};

// Each registration runs even after an earlier one failed, because `ok` comes after the call in
// each `&&`. The answer is false if any of them failed.
bool RegisterDualPipeModule(Module * module) {
  bool ok = RegisterRuntimeClass<PipeOpenModeClass>(module) != nullptr;
  ok = RegisterRuntimeClass<DualPipe>(module) != nullptr && ok;
  for (const auto & f : functions)
    ok = zovra::com::PublishFunction(f.name, f.prototype, f.function, module, zovra::com::baseSystemAccess) && ok;
  return ok;
}

}  // namespace zovra::sys
