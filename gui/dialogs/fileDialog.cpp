/* FileDialog's construction values and properties. A path longer than the dialog's buffer is
 * cut on a character boundary, never left unterminated.
 */
#include "gui/dialogs/fileDialog.h"

#include <cstring>

#include "gui/core/windowControls.h"
#include "object/memory/memory.h"
#include "system/translations.h"

namespace zovra::gui::dialogs {

namespace {

/* Copies `text` into `buffer` of `size` bytes, cut before a UTF-8 continuation byte. */
void CopyCut(char * buffer, size_t size, const char * text) {
  size_t n = text ? strlen(text) : 0;
  if (n >= size) {
    n = size - 1;
    while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80) n--;
  }
  if (n) memcpy(buffer, text, n);
  buffer[n] = '\0';
}

void SetType(Instance * self, FileDialogType value) { FileDialog::Of(self)->type = value; }
FileDialogType GetType(Instance * self) { return FileDialog::Of(self)->type; }
void SetFilters(Instance * self, const FileFilter * value) { FileDialog::Of(self)->filters = value; }
const FileFilter * GetFilters(Instance * self) { return FileDialog::Of(self)->filters; }
void SetSizeFilters(Instance * self, int value) { FileDialog::Of(self)->sizeFilters = value < 0 ? 0 : value; }
int GetSizeFilters(Instance * self) { return FileDialog::Of(self)->sizeFilters; }
void SetTypes(Instance * self, const FileType * value) { FileDialog::Of(self)->types = value; }
const FileType * GetTypes(Instance * self) { return FileDialog::Of(self)->types; }
void SetSizeTypes(Instance * self, int value) { FileDialog::Of(self)->sizeTypes = value < 0 ? 0 : value; }
int GetSizeTypes(Instance * self) { return FileDialog::Of(self)->sizeTypes; }
void SetFilePath(Instance * self, const char * value) { CopyCut(FileDialog::Of(self)->filePath, maxFilePath, value); }
const char * GetFilePath(Instance * self) { return FileDialog::Of(self)->filePath; }

}  // namespace

bool FileDialog::Construct(Instance * self) {
  Window::text.Set(self, GetTranslatedString(self->_class->module, "Select a file...", nullptr));
  Window::background.Set(self, 0xE5EAF5);
  Window::hasClose.Set(self, true);
  Window::borderStyle.Set(self, BorderStyle::sizable);
  Window::tabCycle.Set(self, true);
  Window::autoCreate.Set(self, false);
  Window::nativeDecorations.Set(self, true);
  Window::minClientSize.Set(self, Size{500, 300});
  return true;
}

void FileDialog::Destruct(Instance * self) {
  auto * d = FileDialog::Of(self);
  eSystem_Delete(d->customExtensions);
  d->customExtensions = nullptr;
  if (d->multiFilePaths) {
    for (int i = 0; i < d->numSelections; i++) eSystem_Delete(d->multiFilePaths[i]);
    eSystem_Delete(d->multiFilePaths);
    d->multiFilePaths = nullptr;
  }
}

void FileDialog::Describe(ClassBuilder<FileDialog> & c) {
  c.Property<SetType, GetType>(type);
  c.Property<SetFilters, GetFilters>(filters);
  c.Property<SetSizeFilters, GetSizeFilters>(sizeFilters);
  c.Property<SetTypes, GetTypes>(types);
  c.Property<SetSizeTypes, GetSizeTypes>(sizeTypes);
  c.Property<SetFilePath, GetFilePath>(filePath);
}

namespace {

/* The window core's save dialog (gui/core/windowControls.h). */
Instance * NewFileDialog() { return FileDialog::_class ? FileDialog::New() : nullptr; }
void SetSaving(Instance * dialog) { FileDialog::type.Set(dialog, FileDialogType::save); }
void SetSavePath(Instance * dialog, const char * path) { FileDialog::filePath.Set(dialog, path); }
const char * FilePath(Instance * dialog) { return FileDialog::filePath.Get(dialog); }

constexpr FileDialogCalls fileDialogCalls{NewFileDialog, SetSaving, SetSavePath, FilePath};

}  // namespace

bool RegisterFileDialogModule(Module * module) {
  windowControls.fileDialogs = &fileDialogCalls;
  return RegisterRuntimeClasses<FileDialogTypeClass, FileDialog>(module);
}

}  // namespace zovra::gui::dialogs
