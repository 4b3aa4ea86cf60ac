/* The format registry and the dispatch of Bitmap::Load, LoadFromFile, Save and LoadPalette.
 *
 * A load tries the format that lists the type, or, when none does, each type of the fallback
 * list in order; each try opens the file afresh (LoadFromFile seeks back to where the file was
 * instead). A save has no fallback. Nothing is printed: failure is a false or null result.
 */
#include "graphics/bitmapFormat.h"

#include <cctype>
#include <cstring>

#include "object/containers/oldList.h"
#include "object/text/pathUtilities.h"
#include "object/registry/registry.h"
#include "system/file.h"
#include "system/fileOpen.h"

namespace zovra::gfx {

using zovra::sys::File;
using zovra::sys::FileOpenMode;

/* ORDER fallback: the types a load tries when no format lists the type. Names without a format
   ("gif", "pcx") are skipped. */
static const char * const fallbackTypes[] = {"gif", "jpg", "png", "bmp", "pcx", "memorybmp"};

Class * FindBitmapFormat(const char * type) {
  if (!type || !BitmapFormat::_class) return nullptr;
  for (auto * link = static_cast<zovra::sys::OldLink *>(BitmapFormat::_class->derivatives.first); link;
       link = link->next) {
    Class * format = static_cast<Class *>(link->data);
    const char * const * extensions = BitmapFormat::ClassDataOf(format)->extensions;
    for (int i = 0; extensions && extensions[i] && extensions[i][0]; i++)
      if (!strcmp(extensions[i], type)) return format;
  }
  return nullptr;
}

/* The type of a file name: its extension, lower-cased, into `type` (MAX_EXTENSION bytes). */
static const char * TypeOfName(const char * fileName, char * type) {
  zovra::sys::GetExtension(fileName, type);
  for (char * c = type; *c; c++) *c = (char)tolower((unsigned char)*c);
  return type;
}

/* The formats a load tries, in order: the one listing `type`, or those of the fallback list. */
struct Tries {
  Class * formats[sizeof fallbackTypes / sizeof fallbackTypes[0]] = {};
  int count = 0;
  explicit Tries(const char * type) {
    if (Class * format = FindBitmapFormat(type)) {
      formats[count++] = format;
      return;
    }
    for (const char * fallback : fallbackTypes)
      if (Class * format = FindBitmapFormat(fallback)) formats[count++] = format;
  }
};

/* Each thread's loads are its own: the program loads on the GUI thread, tests on several. */
static thread_local LoadProblem lastLoadProblem = LoadProblem::none;

LoadProblem Bitmap_LastLoadProblem() { return lastLoadProblem; }

void NoteLoadProblem(LoadProblem problem) {
  if (lastLoadProblem == LoadProblem::none) lastLoadProblem = problem;
}

/* A failed load names its problem: what a format noted, else that no format took the file. */
static bool Failed(bool opened) {
  NoteLoadProblem(opened ? LoadProblem::notAPicture : LoadProblem::unopened);
  return false;
}

bool Bitmap_Load(Instance * self, const char * fileName, const char * type, Instance * displaySystem) {
  lastLoadProblem = LoadProblem::none;
  if (!self || !fileName) return Failed(false);
  char extension[zovra::sys::MAX_EXTENSION];
  const Tries tries(type ? type : TypeOfName(fileName, extension));
  bool opened = false;
  for (int i = 0; i < tries.count; i++) {
    Instance * file = zovra::sys::FileOpen(fileName, FileOpenMode::read);
    if (!file) continue;
    opened = true;
    zovra::com::eInstance_IncRef(file);
    const bool loaded = BitmapFormat::Load(tries.formats[i], self, file);
    zovra::com::eInstance_DecRef(file);
    if (loaded) return BindToDisplaySystem(self, displaySystem);
  }
  return Failed(opened);
}

bool Bitmap_LoadFromFile(Instance * self, Instance * file, const char * type, Instance * displaySystem) {
  lastLoadProblem = LoadProblem::none;
  if (!self || !file) return Failed(false);
  const uint start = File::Tell(file);
  const Tries tries(type);
  for (int i = 0; i < tries.count; i++) {
    File::Seek(file, (int)start, zovra::sys::FileSeekMode::start);
    if (BitmapFormat::Load(tries.formats[i], self, file)) return BindToDisplaySystem(self, displaySystem);
  }
  return Failed(true);
}

bool Bitmap_Save(Instance * self, const char * fileName, const char * type, void * options) {
  if (!self || !fileName) return false;
  char extension[zovra::sys::MAX_EXTENSION];
  Class * format = FindBitmapFormat(type ? type : TypeOfName(fileName, extension));
  return format && BitmapFormat::Save(format, self, fileName, options);
}

ColorAlpha * LoadPalette(const char * fileName, const char * type) {
  if (!fileName) return nullptr;
  char extension[zovra::sys::MAX_EXTENSION];
  if (!type) type = TypeOfName(fileName, extension);
  const Tries tries(type);
  Instance * bitmap = Bitmap::New();
  if (!bitmap) return nullptr;
  zovra::com::eInstance_IncRef(bitmap);
  ColorAlpha * result = nullptr;
  /* Bitmap_Load takes the same arguments at every try and goes through every format itself:
     once it has failed, trying it again would only read the file again. */
  bool loadFailed = false;
  for (int i = 0; i < tries.count && !result; i++) {
    result = BitmapFormat::LoadPalette(tries.formats[i], fileName, type);
    if (result || loadFailed) continue;
    loadFailed = !Bitmap_Load(bitmap, fileName, type, nullptr);
    if (!loadFailed) {
      result = Bitmap_Quantize(bitmap, 0, 255);
      /* The palette is the caller's now. */
      if (result) Bitmap::Of(bitmap)->allocatePalette = false;
    }
  }
  zovra::com::eInstance_DecRef(bitmap);
  return result;
}

void BitmapFormat::Describe(ClassBuilder<BitmapFormat> & c) {
  c.Virtual(Load);
  c.Virtual(Save);
  c.Virtual(LoadPalette);
  c.ClassDataProperty<&ClassData::extensions>(extensions);
}

bool RegisterBitmapFormatClass(Module * module) {
  bool ok = zovra::com::RegisterRuntimeClass<BitmapFormat>(module) != nullptr;
  ok = zovra::com::PublishFunction("zovra::gfx::LoadPalette",
                                   "zovra::gfx::ColorAlpha * zovra::gfx::LoadPalette(char * fileName, char * type)",
                                   zovra::com::AsEntry(LoadPalette), module, publicAccess) &&
       ok;
  return ok;
}

}  // namespace zovra::gfx
