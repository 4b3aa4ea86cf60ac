/* The file dialog's vocabulary: the kind of an entry from its extension, the entry record with
 * its display, comparison and copy hooks, the filter test of a name and the test of a name a file
 * can have at all.
 *
 * Extensions and filter tokens are at most 16 characters (the runtime's extension buffer); a
 * longer one matches nothing rather than being compared cut.
 */
#include <cstring>
#include <strings.h>

#include "graphics/bitmap.h"
#include "graphics/graphicsResources.h"
#include "graphics/surface.h"
#include "gui/controls/typeHooks.h"
#include "gui/dialogs/fileDialog.h"
#include "object/memory/memory.h"
#include "object/text/pathUtilities.h"
#include "object/text/stringUtilities.h"

namespace zovra::gui::dialogs {

using controls::DataDisplayFlags;
using zovra::sys::CopyString;
using zovra::sys::MAX_EXTENSION;

// One resource path per slot, fileDialogIconCount of them; FileName_OnDisplay checks a record's
// type value against the same count before it uses that value to index a FileDialog's icons.
const char * const fileDialogIconNames[fileDialogIconCount] = {
    "<:zovra>places/folder.png",
    "<:zovra>status/folderOpen.png",
    "<:zovra>devices/computer.png",
    "<:zovra>devices/driveHardDisk.png",
    "<:zovra>places/driveRemote.png",
    "<:zovra>devices/mediaOptical.png",
    "<:zovra>devices/driveRemovableMedia.png",
    "<:zovra>devices/mediaFloppy.png",
    "<:zovra>places/networkWorkgroup.png",
    "<:zovra>places/networkServer.png",
    "<:zovra>places/folderRemote.png",
    "<:zovra>mimeTypes/file.png",
    "<:zovra>mimeTypes/textZovraWorkspace.png",
    "<:zovra>mimeTypes/textZovraProject.png",
    "<:zovra>mimeTypes/textZovraSource.png",
    "<:zovra>mimeTypes/textZovraHeader.png",
    "<:zovra>mimeTypes/textCSource.png",
    "<:zovra>mimeTypes/textCHeader.png",
    "<:zovra>mimeTypes/textC++Source.png",
    "<:zovra>mimeTypes/textC++Header.png",
    "<:zovra>mimeTypes/text.png",
    "<:zovra>mimeTypes/textHyperTextMarkup.png",
    "<:zovra>mimeTypes/image.png",
    "<:zovra>status/audioVolumeHigh.png",
    "<:zovra>mimeTypes/package.png",
    "<:zovra>mimeTypes/packageSoftware.png",
    "<:zovra>mimeTypes/packageOpticalDisc.png",
};

namespace {

/* ORDER extension rules: the first rule naming the extension wins. */
struct ExtensionRule {
  // Up to 12 spellings per rule, given without the dot; unused slots are null and the lookup skips
  // them, and the archive rule fills all 12.
  const char * extensions[12];
  FileNameType type;
};
// Scanned top to bottom and stopped at the first hit, so a spelling added below one already listed
// is never reached; matching ignores case, so "HXX" gives hppFile.
constexpr ExtensionRule extensionRules[] = {
    {{"zws"}, FileNameType::zwsFile},
    {{"zpj"}, FileNameType::zpjFile},
    {{"zc"}, FileNameType::zcFile},
    {{"zh"}, FileNameType::zhFile},
    {{"cpp", "cc", "cxx"}, FileNameType::cppFile},
    {{"hpp", "hh", "hxx"}, FileNameType::hppFile},
    {{"c"}, FileNameType::cFile},
    {{"h"}, FileNameType::hFile},
    {{"txt", "text", "nfo", "info"}, FileNameType::textFile},
    {{"htm", "html", "css", "php", "js"}, FileNameType::webFile},
    {{"bmp", "pcx", "jpg", "jpeg", "gif", "png", "ico"}, FileNameType::pictureFile},
    {{"wav", "mp3", "ogg", "snd"}, FileNameType::soundFile},
    {{"zar", "7z", "rar", "zip", "gz", "bz2", "tar", "arj", "lza", "lzh", "cpio", "z"}, FileNameType::archiveFile},
    {{"cab", "deb", "rpm"}, FileNameType::packageFile},
    {{"iso", "mds", "cue", "bin", "ccd", "bwt", "cdi", "nrg"}, FileNameType::opticalMediaImageFile},
};

// Filter tokens are the runs of these characters, and every other character separates them, so
// "*.txt; *.nfo" yields the tokens txt and nfo.
bool IsTokenCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

/* Letters compared without case in ASCII, every other byte as unsigned, so names in other
   scripts sort after the Latin ones whatever the C library's char signedness. */
int CompareNoCase(const char * a, const char * b) {
  // Only A to Z are lowered; bytes of 128 and up keep their unsigned value and so sort after every
  // ASCII letter.
  auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
  for (;; a++, b++) {
    const int ca = fold((unsigned char)*a), cb = fold((unsigned char)*b);
    // Returns the difference of the first pair that differs, or 0 once both reach the terminator
    // together: "Apple" against "apricot" stops at 'p' and 'r' and is negative.
    if (ca != cb || !ca) return ca - cb;
  }
}

// A null type reads as false for both properties.
bool GetIsFolderType(FileNameType * self) { return self && IsFolderType(*self); }
bool GetIsFileType(FileNameType * self) { return self && IsFileType(*self); }

// Puts folders ahead of files and orders names within a group by CompareNoCase; a null record ties
// with anything.
int FileName_OnCompare(Class *, const FileName * a, const FileName * b) {
  if (!a || !b) return 0;
  const int ta = (int)a->type, tb = (int)b->type;
  // Every type from normalFile upward counts as a file here, so a cFile and a textFile are ordered
  // by name alone, not by kind.
  const int file = (int)FileNameType::normalFile;
  // When a's type lies between drive and share, the names decide whatever b's type is.
  if (ta == tb || (ta >= file && tb >= file) || (ta >= (int)FileNameType::drive && ta <= (int)FileNameType::share))
    return CompareNoCase(a->name ? a->name : "", b->name ? b->name : "");
  // A folder comes before any file; against any other type it ties.
  if (a->type == FileNameType::folder) return tb >= file ? -1 : 0;
  // A file comes after a folder; against any other type it ties.
  if (ta >= file) return b->type == FileNameType::folder ? 1 : 0;
  return 0;
}

// The name is duplicated, so each record owns its own string and freeing one leaves the other's
// name intact; a null source name stays null.
void FileName_OnCopy(Class *, FileName * destination, const FileName * source) {
  if (!destination || !source) return;
  destination->type = source->type;
  destination->indent = source->indent;
  destination->name = source->name ? CopyString(source->name) : nullptr;
}

// Releases only the name string, then nulls it so the record no longer points at freed memory.
void FileName_OnFree(Class *, FileName * value) {
  if (!value) return;
  eSystem_Delete(value->name);
  value->name = nullptr;
}

// Returns the record's own string rather than a copy and ignores the buffer; the pointer is good
// until the name is next freed or replaced.
const char * FileName_OnGetString(Class *, FileName * value, char *, void *, bool *) {
  return value ? value->name : nullptr;
}

bool FileName_OnGetDataFromString(Class *, FileName * value, const char * string) {
  if (!value) return false;
  // The copy is made before the old name is deleted, so setting a record from its own name still
  // reads live memory; a null string gives an empty name.
  char * copy = CopyString(string ? string : "");
  eSystem_Delete(value->name);
  value->name = copy;
  return true;
}

// Null when there is no icon or when the bitmap resource class is not registered.
Instance * IconBitmap(Instance * icon) {
  return icon && zovra::gfx::BitmapResource::_class ? zovra::gfx::BitmapResource::bitmap.Get(icon) : nullptr;
}

/* `fieldData` is the FileDialog that holds the icons. */
void FileName_OnDisplay(Class *, FileName * value, Instance * surface, int x, int y, int width, void * fieldData,
                        zovra::gfx::Alignment alignment, uint displayFlags) {
  if (!value || !surface) return;
  // Indent is 10 pixels per level, or none inside a drop box.
  int step = DataDisplayFlags::dropBox.Get(displayFlags) ? 0 : 10;
  auto * dialog = static_cast<Instance *>(fieldData);
  // Icons are read only when fieldData really is a FileDialog; any other pointer draws the entry
  // without one.
  const bool ownsIcons = dialog && FileDialog::_class && eClass_IsDerived(dialog->_class, FileDialog::_class);
  const int kind = (int)value->type;
  Instance * bitmap = nullptr;
  if (ownsIcons && kind >= 0 && kind < fileDialogIconCount) {
    bitmap = IconBitmap(FileDialog::Of(dialog)->icons[kind]);
    // A file kind above normalFile whose own icon has no bitmap borrows the generic file icon; a
    // cppFile whose icon did not load, for example, shows that one.
    if (!bitmap && kind > (int)FileNameType::normalFile)
      bitmap = IconBitmap(FileDialog::Of(dialog)->icons[(int)FileNameType::normalFile]);
  }
  if (!bitmap) {
    // Without an icon the indent becomes 8 pixels per level, even in a drop box, and folders take
    // a distinct foreground color in place of the picture.
    step = 8;
    if (value->type == FileNameType::folder || value->type == FileNameType::folderOpen)
      zovra::gfx::Surface_SetForeground(surface, 0xFFFF0000);
  }
  const int indent = step * value->indent;
  // Text starts after the indent, the icon and a 4-pixel gap: indent 2 with a 16-pixel-wide icon
  // gives 20 + 16 + 4 = 40.
  const int offset = indent + (bitmap ? zovra::gfx::Bitmap::Of(bitmap)->width + 4 : 0);
  if (value->name)
    zovra::gfx::Surface_WriteTextDots(surface, alignment, x + offset, y + 2, width - offset, value->name,
                                      (int)strlen(value->name));
  if (bitmap) {
    auto * b = zovra::gfx::Bitmap::Of(bitmap);
    // The whole icon is drawn at the indent with its top at y, over the row the text was written
    // into.
    zovra::gfx::Surface_Blit(surface, bitmap, x + indent, y, 0, 0, b->width, b->height);
  }
}

}  // namespace

// Case-insensitive first match over extensionRules, with the extension given without its dot:
// "JPEG" gives pictureFile, while ".txt", null, empty or unknown text gives normalFile.
FileNameType FileNameType_SelectByExtension(const char * extension) {
  if (extension && *extension)
    for (const ExtensionRule & rule : extensionRules)
      for (const char * known : rule.extensions)
        if (known && !strcasecmp(known, extension)) return rule.type;
  return FileNameType::normalFile;
}

bool FileFilter_ValidateFileName(const FileFilter * filter, const char * name) {
  // Empty names and the two directory entries never pass, even when there is no filter.
  if (!name || !*name || !strcmp(name, ".") || !strcmp(name, "..")) return false;
  if (!filter || !filter->extensions) return true;
  /* An extension longer than the runtime's buffer is not an extension any token can name. */
  const char * dot = strrchr(name, '.');
  // A separator after the last dot means the dot belongs to a directory, as in "a.d/file", so
  // there is no extension to measure.
  const char * separator = strpbrk(dot ? dot : name, "/\\");
  if (dot && !separator && strlen(dot + 1) >= (size_t)MAX_EXTENSION) return false;
  // Only extensions shorter than MAX_EXTENSION get this far, so GetExtension always fits its
  // result here.
  char extension[MAX_EXTENSION];
  zovra::sys::GetExtension(name, extension);
  const size_t extensionLength = strlen(extension);
  // Each pass skips separator characters, then takes one token and compares it whole with the
  // extension; with "*.jpeg;*.png", "photo.PNG" matches on png.
  for (const char * p = filter->extensions; *p;) {
    while (*p && !IsTokenCharacter(*p)) p++;
    const char * start = p;
    while (IsTokenCharacter(*p)) p++;
    const size_t length = (size_t)(p - start);
    // A token as long as the buffer or longer matches nothing, even when its first characters
    // equal the extension.
    if (length < (size_t)MAX_EXTENSION && length == extensionLength && !strncasecmp(start, extension, length))
      return true;
  }
  return false;
}

// Applies the Windows naming rules (reserved characters, trailing dot or blank, device names) on
// every platform, since no platform test is made.
bool FileNameIsPossible(const char * name) {
  if (!name || !*name) return false;
  for (const char * p = name; *p; p++)
    if ((unsigned char)*p < 0x20 || strchr("<>:\"/\\|?*", *p)) return false;
  // The name is non-empty here, so the last index is in range.
  const char last = name[strlen(name) - 1];
  if (last == '.' || last == ' ') return false;
  /* The device names stand for their devices whatever follows the first dot, and blanks before
     it do not make them a file either. */
  size_t stem = strcspn(name, ".");
  while (stem > 0 && name[stem - 1] == ' ') stem--;
  // "nul.txt" and "Con .log" trim to a 3-character stem and fail; "CONSOLE" has a 7-character stem
  // and passes.
  static const char * const devices[] = {"CON", "PRN", "AUX", "NUL"};
  for (const char * device : devices)
    if (stem == 3 && !strncasecmp(name, device, 3)) return false;
  // COM or LPT followed by one digit from 1 to 9 fails, so "LPT1.prn" fails while "COM0" and
  // "COM10" pass.
  if (stem == 4 && (!strncasecmp(name, "COM", 3) || !strncasecmp(name, "LPT", 3)) && name[3] >= '1' && name[3] <= '9')
    return false;
  return true;
}

// Registers the lookup as a method and the two tests as read-only properties, with the setter slot
// null.
void FileNameTypeClass::Describe(ClassBuilder<FileNameTypeClass> & c) {
  c.Method("zovra::gui::dialogs::FileNameType SelectByExtension(char * extension)", FileNameType_SelectByExtension);
  c.Property<nullptr, GetIsFolderType>(isFolderType);
  c.Property<nullptr, GetIsFileType>(isFileType);
}

// Attaches the display, compare, copy, free and string hooks above to the record class, so the
// runtime handles FileName values through them.
void FileNameClass::Describe(ClassBuilder<FileNameClass> & c) {
  c.Member("name", "char *", &Data::name);
  c.Member("type", "zovra::gui::dialogs::FileNameType", &Data::type);
  c.Member("indent", "int", &Data::indent);
  c.OnDisplay(FileName_OnDisplay);
  c.OnCompare(FileName_OnCompare);
  c.OnCopy(FileName_OnCopy);
  c.OnFree(FileName_OnFree);
  c.OnGetString(FileName_OnGetString);
  c.OnGetDataFromString(FileName_OnGetDataFromString);
}

void FileFilterClass::Describe(ClassBuilder<FileFilterClass> & c) {
  c.Member("name", "char *", &Data::name);
  c.Member("extensions", "char *", &Data::extensions);
  c.Method("bool ValidateFileName(char * name)", FileFilter_ValidateFileName);
}

void FileTypeClass::Describe(ClassBuilder<FileTypeClass> & c) {
  c.Member("name", "char *", &Data::name);
  c.Member("typeExtension", "char *", &Data::typeExtension);
  c.Member("forceExtension", "zovra::gui::dialogs::FileForceExtension", &Data::forceExtension);
}

}  // namespace zovra::gui::dialogs
