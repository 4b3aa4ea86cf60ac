/* The main window's pages: the list and its preview, the page commands, the scan's trim, the
 * numbered names of saved pages and the full-size page view.
 */
#include "app/pages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/pageFile.h"
#include "app/pagePaper.h"
#include "app/programBoxes.h"
#include "app/scanner.h"
#include "app/sheetrelay.h"
#include "graphics/bitmap.h"
#include "gui/controls/button.h"
#include "gui/core/guiApplication.h"
#include "gui/core/windowModal.h"
#include "gui/dialogs/fileDialog.h"
#include "gui/dialogs/messageBox.h"
#include "object/containers/container.h"
#include "object/text/pathUtilities.h"
#include "system/fileOpen.h"

#ifdef MessageBox
#undef MessageBox
#endif

namespace zovra::app {

using zovra::com::Container;
using zovra::com::Element_FromPointer;
using zovra::com::Element_Pointer;
using zovra::com::IteratorPointer;
using zovra::gfx::Bitmap;
using zovra::gfx::PixelFormat;
using zovra::gui::Window;
using zovra::gui::controls::Picture;
using zovra::sys::FileAttrib;
using zovra::sys::Size;

namespace {

// Set only while ScanPages runs a transfer with the application lock released, and read through
// PageTransferRunning so the main window can ignore commands during that time.
bool transferRunning;

bool DefaultLoadPaths(Instance * master, std::vector<std::string> & paths);
bool DefaultSavePath(Instance * master, std::string & path);
// Both choosers start at the dialog defaults; SetLoadPathsChooser and SetSavePathChooser replace
// them, and null puts these back.
LoadPathsChooser loadChooser = DefaultLoadPaths;
SavePathChooser saveChooser = DefaultSavePath;

/* Runs a program file dialog modally over `master`; true when it answered ok. */
bool RunFileDialog(Instance * dialog, Instance * master) {
  // A missing dialog counts as cancelled.
  if (!dialog) return false;
  // The reference held across the modal loop keeps the dialog from being freed before its answer
  // is read.
  eInstance_IncRef(dialog);
  Window::master.Set(dialog, master);
  Window::isModal.Set(dialog, true);
  const int64 result = zovra::gui::Window_Modal(dialog);
  eInstance_DecRef(dialog);
  return result == (int64)zovra::gui::DialogResult::ok;
}

bool DefaultLoadPaths(Instance * master, std::vector<std::string> & paths) {
  // Paths are appended, never cleared, and true is answered on ok even when no path was added.
  if (!RunFileDialog(openImagesDialog, master)) return false;
  auto * d = zovra::gui::dialogs::FileDialog::Of(openImagesDialog);
  /* A dialog that chose one file may list no selection: its path is the one. */
  if (d->numSelections > 0 && d->multiFilePaths) {
    // Null entries in the selection are skipped.
    for (int i = 0; i < d->numSelections; i++)
      if (d->multiFilePaths[i]) paths.push_back(d->multiFilePaths[i]);
  } else if (d->filePath[0]) {
    paths.push_back(d->filePath);
  }
  return true;
}

bool DefaultSavePath(Instance * master, std::string & path) {
  if (!RunFileDialog(saveImageDialog, master)) return false;
  // The dialog's path overwrites whatever `path` held.
  path = zovra::gui::dialogs::FileDialog::Of(saveImageDialog)->filePath;
  return true;
}

/* The box Load shows after the files it read, listing the others one a line: "name: reason". */
constexpr const char * unreadCaption = "Images Not Loaded";
const std::string unreadIntroduction = "These files could not be read:";
// LoadPage picks exactly one of these for each file that fails.
constexpr struct {
  const char * notAPicture = "not a picture";
  const char * cutShort = "cut short";
  const char * tooLarge = "too large";
  const char * unopened = "could not be opened";
} unreadableReasons;

void SetEnabled(Instance * control, bool enabled) {
  // A null control is skipped, so a window without arrows can still be refreshed.
  if (control) Window::disabled.Set(control, !enabled);
}

/* Appends a held page to the list, which takes over the reference. */
void Append(Instance * images, Instance * page) { Container::Add(images, Element_FromPointer(page)); }

}  // namespace

// Worked case: 1000×1200 has ratio 1.2 > 1.1, so it is previewed 1000*352/1200 = 293 wide by 352
// high. 1000×500 is previewed 320 wide by 500*320/1000 = 160 high. The 64-bit product avoids
// overflow, and max(1, …) turns 10000×1 into 320×1 instead of 320×0.
Size PreviewSizeOf(int width, int height) {
  if (width <= 0 || height <= 0) return {PREVIEW_WIDTH, PREVIEW_HEIGHT};
  /* A page much wider than tall, or taller than wide, still gets a visible line. */
  if ((float)height / (float)width > PREVIEW_PORTRAIT_RATIO)
    return {(int)std::max<int64>(1, (int64)width * PREVIEW_HEIGHT / height), PREVIEW_HEIGHT};
  return {PREVIEW_WIDTH, (int)std::max<int64>(1, (int64)height * PREVIEW_WIDTH / width)};
}

Instance * NewPageList(Module * module) {
  // The list class is found by name in `module`, so this answers null when that class is not
  // registered there.
  Class * listClass = eSystem_FindClass(module, "zovra::com::List<zovra::gfx::Bitmap>");
  return listClass ? eInstance_New(listClass) : nullptr;
}

// A null list counts as empty.
int PageCount(Instance * images) { return images ? Container::GetCount(images) : 0; }

Instance * PageAt(Instance * images, int index) {
  if (!images || index < 0) return nullptr;
  IteratorPointer * it = Container::GetFirst(images);
  // A linear walk from the first page; an index past the end runs the iterator out and answers
  // null.
  for (int i = 0; it && i < index; i++) it = Container::GetNext(images, it);
  // The page is answered without a new reference: the list still owns it.
  return it ? static_cast<Instance *>(Element_Pointer(Container::GetData(images, it))) : nullptr;
}

int KeptRows(Instance * page) {
  const auto * b = Bitmap::Of(page);
  // A page without pixels or with no area keeps nothing.
  if (!b->picture || b->width <= 0 || b->height <= 0) return 0;
  // Each pixel is read as one 32-bit word, so the page must already be 32-bit; TrimScannedPage
  // converts it first. The stride is counted in pixels here.
  const auto * pixels = reinterpret_cast<const uint32 *>(b->picture);
  // Rows are scanned bottom-up and the first non-white pixel ends the search. On a 100-row page
  // whose rows 90–99 are all white and whose row 89 has a mark, the answer is 90.
  for (int y = b->height - 1; y >= 0; y--) {
    const uint32 * row = pixels + (size_t)y * b->stride;
    for (int x = 0; x < b->width; x++)
      if (row[x] != 0xFFFFFFFFu) return y + 1;
  }
  return 0;
}

Instance * TrimScannedPage(Instance * page) {
  if (!page) return nullptr;
  // The page goes on to the trim when the conversion succeeds, or when it fails but the page is
  // already 32-bit.
  if (!zovra::gfx::Bitmap_Convert(page, nullptr, PixelFormat::pixelFormat888, nullptr) &&
      Bitmap::Of(page)->pixelFormat != PixelFormat::pixelFormat888) {
    /* A page that cannot be read as 32 bits is kept as it came, untrimmed. */
    return page;
  }
  const auto * b = Bitmap::Of(page);
  // A page with no rows is kept as it is.
  if (b->height <= 0) return page;
  const int kept = KeptRows(page);
  // A page with no white rows at the bottom is answered itself, with no copy made.
  if (kept == b->height) return page;
  // An all-white page is dropped: its one reference is released and nothing joins the list.
  if (kept == 0) {
    eInstance_DecRef(page);
    return nullptr;
  }
  Instance * trimmed = Bitmap::New();
  if (!trimmed) return page;
  // This becomes the caller's one reference to the copy.
  eInstance_IncRef(trimmed);
  // The copy has the page's width and only the kept rows. If it cannot be allocated, the copy is
  // released and the original page is kept whole.
  if (!zovra::gfx::Bitmap_Allocate(trimmed, nullptr, b->width, kept, 0, PixelFormat::pixelFormat888, false)) {
    eInstance_DecRef(trimmed);
    return page;
  }
  // Grabbing at 0,0 into a bitmap only `kept` rows high copies the page's top rows, which leaves
  // the white bottom out.
  zovra::gfx::Bitmap_Grab(trimmed, page, 0, 0);
  // The original's reference is released, so the caller ends up holding only the copy.
  eInstance_DecRef(page);
  return trimmed;
}

// `path` must have room for MAX_LOCATION characters. A null `chosen`, or one that does not fit,
// answers false.
bool NumberedPagePath(const char * chosen, int index, char * path) {
  if (!chosen) return false;
  const size_t length = strlen(chosen);
  if (length >= (size_t)zovra::sys::MAX_LOCATION) return false;
  if (index == 0) {
    // Page 0 gets the chosen name unchanged, terminator included.
    memcpy(path, chosen, length + 1);
    return true;
  }
  char extension[zovra::sys::MAX_LOCATION];
  zovra::sys::GetExtension(chosen, extension);
  char stem[zovra::sys::MAX_LOCATION];
  memcpy(stem, chosen, length + 1);
  // Worked case: "scans/scan.png" at index 3 gives stem "scans/scan" and extension "png", so the
  // path is "scans/scan0003.png". Index 12345 widens to "scan12345.png", and "scan" with no
  // extension gives "scan0003".
  zovra::sys::StripExtension(stem);
  /* The extension is appended, not changed: in "scan.tar0001" the number would be taken for the
     extension and replaced, and every page after the first would overwrite one file. */
  const int written = extension[0] ? snprintf(path, zovra::sys::MAX_LOCATION, "%s%04d.%s", stem, index, extension)
                                   : snprintf(path, zovra::sys::MAX_LOCATION, "%s%04d", stem, index);
  // A negative result (an error) or a truncated name both answer false.
  return written >= 0 && written < zovra::sys::MAX_LOCATION;
}

/* ---- The page view ---- */

bool PageView::Construct(Instance * self) {
  // A closable view that scrolls both ways over a white background.
  Window::hasClose.Set(self, true);
  Window::hasHorzScroll.Set(self, true);
  Window::hasVertScroll.Set(self, true);
  Window::inactive.Set(self, false);
  Window::background.Set(self, 0xFFFFFF);
  return true;
}

void PageView::Destruct(Instance * self) {
  // The field is cleared before the release, so it never points at a page that may already be
  // freed.
  if (Instance * page = Of(self)->page) {
    Of(self)->page = nullptr;
    eInstance_DecRef(page);
  }
}

// PageView publishes no members.
void PageView::Describe(ClassBuilder<PageView> &) {}

Instance * OpenPageView(Instance * page) {
  Instance * desktop = zovra::gui::guiApp ? zovra::gui::GuiApplication::Of(zovra::gui::guiApp)->desktop : nullptr;
  // Without a GUI application and its desktop there is nothing to open the view on.
  if (!page || !desktop) return nullptr;
  Instance * view = PageView::New();
  if (!view) return nullptr;
  // A local reference keeps the view alive during setup; it is dropped once creation is done.
  eInstance_IncRef(view);
  // This is the view's own reference to the page, released in Destruct; it keeps the picture alive
  // after the page is deleted from the list.
  eInstance_IncRef(page);
  PageView::Of(view)->page = page;
  Window::parent.Set(view, desktop);
  Picture::bitmapImage.Set(view, page);
  const auto * b = Bitmap::Of(page);
  // The scroll area is the full page size.
  Window::scrollArea.Set(view, Size{b->width, b->height});
  const Size screen = Window::Of(desktop)->clientSize;
  /* A desktop under 100 pixels a side leaves the view its margins. */
  Window::clientSize.Set(view, Size{std::max(0, std::min(b->width, screen.w - 100)) + 32,
                                    std::max(0, std::min(b->height, screen.h - 100)) + 32});
  const bool created = Window::Create(view);
  /* A created window holds itself until it is destroyed; one that failed is freed here. */
  eInstance_DecRef(view);
  return created ? view : nullptr;
}

/* ---- The page commands ---- */

void RefreshPreview(const PageControls & pages) {
  // An index out of range (such as -1 after the last page is deleted) finds no page: the preview
  // is cleared and keeps its size.
  Instance * page = PageAt(pages.images, *pages.currentImage);
  if (page) {
    const auto * b = Bitmap::Of(page);
    Window::size.Set(pages.preview, PreviewSizeOf(b->width, b->height));
  }
  Picture::bitmapImage.Set(pages.preview, page);
  const int count = PageCount(pages.images);
  char caption[32] = "";
  // For index 2 of 7 pages the label reads "3 / 7"; 32 characters fit any two ints.
  if (count > 0) snprintf(caption, sizeof caption, "%d / %d", *pages.currentImage + 1, count);
  Window::caption.Set(pages.pageLabel, caption);
  // Both arrows stay enabled at either end of the list; PreviousPage and NextPage check the bounds
  // themselves.
  SetEnabled(pages.previousButton, count > 0);
  SetEnabled(pages.nextButton, count > 0);
}

void PreviousPage(const PageControls & pages) {
  // Does nothing at the first page, or at an index below it.
  if (*pages.currentImage <= 0) return;
  (*pages.currentImage)--;
  RefreshPreview(pages);
}

void NextPage(const PageControls & pages) {
  // Does nothing at the last page. With no pages, the bound is -1, so nothing happens there
  // either.
  if (*pages.currentImage >= PageCount(pages.images) - 1) return;
  (*pages.currentImage)++;
  RefreshPreview(pages);
}

void DeletePage(const PageControls & pages) {
  // A negative index deletes nothing but still clamps and refreshes.
  if (*pages.currentImage >= 0) {
    IteratorPointer * it = Container::GetFirst(pages.images);
    for (int i = 0; it && i < *pages.currentImage; i++) it = Container::GetNext(pages.images, it);
    /* The preview lets go of the page first: it is freed here unless a view holds it. */
    if (it) {
      Picture::bitmapImage.Set(pages.preview, nullptr);
      Container::Delete(pages.images, it);
    }
  }
  const int count = PageCount(pages.images);
  // Deleting index 2 of 3 leaves 2 pages and index 1. Deleting the only page leaves index -1,
  // which RefreshPreview shows as no page.
  if (*pages.currentImage >= count) *pages.currentImage = count - 1;
  RefreshPreview(pages);
}

void ClearPages(const PageControls & pages) {
  // Any answer other than ok keeps the pages. That includes the cancel that AskOperator answers
  // when it cannot make its box.
  if (AskOperator(pages.window, "Clear All Images", "Clear all images?",
                  (int)zovra::gui::dialogs::MessageBoxType::okCancel) != (int64)zovra::gui::DialogResult::ok)
    return;
  // The preview lets go first, as in DeletePage, so only a view's reference can keep a page alive.
  Picture::bitmapImage.Set(pages.preview, nullptr);
  // Only the elements are freed; the list itself stays in use for the count that follows.
  Container::Free(pages.images);
  *pages.currentImage = 0;
  RefreshPreview(pages);
}

void ViewCurrentPage(const PageControls & pages) {
  // The view is left to hold itself; its pointer is not kept.
  if (Instance * page = PageAt(pages.images, *pages.currentImage)) OpenPageView(page);
}

/* The file at `path` loaded as a held page laid on white, or null with why not in `reason`. */
static Instance * LoadPage(const std::string & path, const char ** reason) {
  using zovra::gfx::LoadProblem;
  // Failing to make even an empty bitmap is reported as too large.
  Instance * page = Bitmap::New();
  if (!page) {
    *reason = unreadableReasons.tooLarge;
    return nullptr;
  }
  eInstance_IncRef(page);
  const bool loaded = zovra::gfx::Bitmap_Load(page, path.c_str(), nullptr, nullptr);
  // The problem is read straight after this load, so it belongs to this file.
  const LoadProblem problem = zovra::gfx::Bitmap_LastLoadProblem();
  const auto * b = Bitmap::Of(page);
  *reason = nullptr;
  // The order decides the one reason. A directory that could not be opened skips "could not be
  // opened" and ends as "not a picture". Only a loaded page that passed the earlier checks is laid
  // on white.
  if (problem == LoadProblem::cutShort)
    *reason = unreadableReasons.cutShort;
  else if (problem == LoadProblem::tooLarge || (loaded && (b->width > MAX_PAGE_SIDE || b->height > MAX_PAGE_SIDE)))
    *reason = unreadableReasons.tooLarge;
  else if (problem == LoadProblem::unopened && !(zovra::sys::FileExists(path.c_str()) & FileAttrib::isDirectory))
    *reason = unreadableReasons.unopened;
  else if (!loaded)
    *reason = unreadableReasons.notAPicture;
  /* A page that cannot be laid on white would be sent with what lies under its transparency. */
  else if (!LayOnPaper(page))
    *reason = unreadableReasons.tooLarge;
  // A page that passed every check is answered with the one reference LoadPages hands to the list.
  if (!*reason) return page;
  eInstance_DecRef(page);
  return nullptr;
}

void LoadPages(const PageControls & pages, const std::vector<std::string> & paths) {
  std::string unread;
  for (const std::string & path : paths) {
    const char * reason = nullptr;
    Instance * page = LoadPage(path, &reason);
    if (!page) {
      char name[zovra::sys::MAX_LOCATION];
      unread += "\n";
      // The line names just the file when its path fits the buffer, otherwise the whole path.
      unread += path.size() < sizeof name ? zovra::sys::GetLastDirectory(path.c_str(), name) : path.c_str();
      unread += ": ";
      unread += reason;
      continue;
    }
    Append(pages.images, page);
    *pages.currentImage = PageCount(pages.images) - 1;
    RefreshPreview(pages);
  }
  // One box after all the files lists every failure, for example "These files could not be
  // read:\nscan.bmp: cut short".
  if (!unread.empty()) ShowProgramBox(pages.window, unreadCaption, (unreadIntroduction + unread).c_str());
}

void SavePages(const PageControls & pages, const char * chosen) {
  // The index counts every page, saved or not, so the names follow the list's order.
  int index = 0;
  for (IteratorPointer * it = Container::GetFirst(pages.images); it;
       it = Container::GetNext(pages.images, it), index++) {
    auto * page = static_cast<Instance *>(Element_Pointer(Container::GetData(pages.images, it)));
    char path[zovra::sys::MAX_LOCATION];
    // Each failure shows its own box and waits for it before the next page; a null `chosen` fails
    // every page.
    if (!NumberedPagePath(chosen, index, path) || !zovra::gfx::Bitmap_Save(page, path, nullptr, nullptr))
      ShowProgramBox(pages.window, "Error Saving Image", "The image could not be saved.");
  }
}

void ScanPages(const PageControls & pages, Instance ** scanner) {
  // The scanner is found once and then kept, with its reference, across scans.
  if (!*scanner) {
    *scanner = GetScanner(false);
    if (*scanner) eInstance_IncRef(*scanner);
  }
  if (!*scanner) {
    // Without a scanner the list and index are left unchanged.
    ShowProgramBox(pages.window, "No Scanner Found", "No WIA Scanner Found.");
    return;
  }
  Instance * app = zovra::gui::guiApp;
  // The flag is raised before the lock is released, so input handled during the transfer already
  // sees it.
  transferRunning = true;
  zovra::gui::GuiApplication::Unlock(app);
  Instance * scanned = WiaItem::GetBitmaps(*scanner);
  if (scanned) {
    for (IteratorPointer * it = Container::GetFirst(scanned); it; it = Container::GetNext(scanned, it)) {
      auto * page = static_cast<Instance *>(Element_Pointer(Container::GetData(scanned, it)));
      // Empty entries in the scanned list are skipped.
      if (!page) continue;
      /* The page passes from the scanned list to ours (or is released). */
      eInstance_IncRef(page);
      // TrimScannedPage consumes the added reference: a kept page moves into our list, and an
      // all-white one is released.
      if (Instance * kept = TrimScannedPage(page)) Append(pages.images, kept);
    }
    Container::Free(scanned);
    // The pair lets DecRef decide whether the emptied list is freed.
    eInstance_IncRef(scanned);
    eInstance_DecRef(scanned);
  }
  zovra::gui::GuiApplication::Lock(app);
  transferRunning = false;
  // A transfer that answered no list leaves the index unchanged. Otherwise the last page becomes
  // current, even when every scanned page was trimmed away.
  if (!scanned) return;
  *pages.currentImage = PageCount(pages.images) - 1;
  RefreshPreview(pages);
}

bool PageTransferRunning() { return transferRunning; }

// Null restores the dialog defaults.
void SetLoadPathsChooser(LoadPathsChooser chooser) { loadChooser = chooser ? chooser : DefaultLoadPaths; }
void SetSavePathChooser(SavePathChooser chooser) { saveChooser = chooser ? chooser : DefaultSavePath; }
bool ChooseLoadPaths(Instance * master, std::vector<std::string> & paths) { return loadChooser(master, paths); }
bool ChooseSavePath(Instance * master, std::string & path) { return saveChooser(master, path); }

int64 AskOperator(Instance * master, const char * caption, const char * contents, int type) {
  Instance * box = zovra::gui::dialogs::MessageBox::New();
  // A box that cannot be made answers cancel, which callers testing for ok treat as a refusal.
  if (!box) return (int64)zovra::gui::DialogResult::cancel;
  // The reference keeps the box alive until its modal loop has answered.
  eInstance_IncRef(box);
  Window::master.Set(box, master);
  Window::text.Set(box, caption);
  zovra::gui::dialogs::MessageBox::contents.Set(box, contents);
  zovra::gui::dialogs::MessageBox::type.Set(box, (zovra::gui::dialogs::MessageBoxType)type);
  const int64 answer = zovra::gui::Window_Modal(box);
  eInstance_DecRef(box);
  return answer;
}

// Registers PageView with `module`, and answers whether that succeeded.
bool RegisterPagesModule(Module * module) { return RegisterRuntimeClasses<PageView>(module); }

}  // namespace zovra::app
