/* DualPipe: a File connected to a child process's standard input and output through anonymous
 * pipes.
 *
 * DualPipeOpen starts a command line (UTF-8, crossing to Win32 as UTF-16) with pipes for what
 * the mode asks: the parent reads the child's standard output (`output`), its standard error
 * (`error`; mixed into the same pipe when `output` is set too) and writes its standard input
 * (`input`). Reads and writes block the calling thread; a read after the child closed its end
 * fails and sets eof. Positions have no meaning on a pipe: Seek and Tell fail at once.
 *
 * An environment block (name=value strings each ended by a zero byte, the block by another) is
 * UTF-8 and reaches the child as UTF-16; null gives the child the parent's environment.
 */
#pragma once

#include "object/text/cUtilities.h"
#include "system/file.h"

namespace zovra::sys {

/* ORDER PipeOpenMode: the registered bits. */
typedef uint32 PipeOpenMode;
struct PipeOpen {
  static constexpr PipeOpenMode output = 1u << 0;
  static constexpr PipeOpenMode error = 1u << 1;
  static constexpr PipeOpenMode input = 1u << 2;
  static constexpr PipeOpenMode showWindow = 1u << 3;
};

struct PipeOpenModeClass : RuntimeClass<PipeOpenModeClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::PipeOpenMode", "bool", bitClass, publicAccess};
  static constexpr BitField bits[] = {
      {"output", "bool", 1, 0}, {"error", "bool", 1, 1}, {"input", "bool", 1, 2}, {"showWindow", "bool", 1, 3}};
};

/* The parent's ends of the pipes and the child. */
struct PipeBlock {
  void * readHandle;  /* carries the child's output to the parent; null when nothing is read */
  void * writeHandle; /* feeds the child's standard input; null when nothing is written */
  void * process;     /* the child process (a HANDLE) */
  uint32 processID;
  uint32 eof : 1; /* a read from readHandle failed: the child closed its end */
};

struct DualPipe : RuntimeClass<DualPipe> {
  static constexpr ClassDeclaration declaration{"zovra::sys::DualPipe", "zovra::sys::File", normalClass, publicAccess};
  struct Data {
    PipeBlock * pipes; /* owned */
  };

  /* Waits for the child to end, then answers its exit code. */
  static int GetExitCode(Instance * self);
  static int GetProcessID(Instance * self);
  /* True when bytes can be read without waiting; a broken pipe sets eof. */
  static bool Peek(Instance * self);
  /* Ends the child at once, exit code 0. */
  static void Terminate(Instance * self);
  /* Waits for the child to end. */
  static void Wait(Instance * self);

  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<DualPipe> & c);
};

/* A new DualPipe (reference count 0) running `commandLine`, or null when it did not start. */
Instance * DualPipeOpen(PipeOpenMode mode, const char * commandLine);
Instance * DualPipeOpenEnv(PipeOpenMode mode, const char * env, const char * commandLine);
/* The command line formatted into MAX_F_STRING bytes (longer text is cut), then as above. */
Instance * DualPipeOpenf(PipeOpenMode mode, const char * command, ...) ZOVRA_PRINTF_FORMAT(2, 3);
Instance * DualPipeOpenEnvf(PipeOpenMode mode, const char * env, const char * command, ...) ZOVRA_PRINTF_FORMAT(3, 4);

/* A UTF-8 environment block as a UTF-16 one, from the allocator; null for null or when memory
   fails. */
wchar_t * WideEnvironmentBlock(const char * env);

/* Registers PipeOpenMode, DualPipe and the four DualPipeOpen functions. File must be registered. */
bool RegisterDualPipeModule(Module * module);

}  // namespace zovra::sys
