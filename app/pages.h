/* The pages the main window gathers before a Send: the page list, its preview and page label,
 * the page commands (previous, next, delete, clear, load, save, scan) and the full-size view.
 *
 * The page list is a List of Bitmap holding one reference to each page. A page view holds
 * another for as long as it lives, so deleting, clearing or sending pages never frees a picture
 * a view still shows.
 *
 * While a scan's transfer runs the application lock is released and the scanner's progress
 * window processes input; PageTransferRunning() is then true, and the main window's commands
 * and its close box do nothing.
 */
#pragma once

#include <string>
#include <vector>

#include "gui/controls/picture.h"
#include "object/form/runtime.h"

namespace zovra::app {

/* The preview's box: a page taller than 1.1 times its width is previewed 352 high, any other
   320 wide, keeping the page's proportions. */
constexpr int PREVIEW_WIDTH = 320;
constexpr int PREVIEW_HEIGHT = 352;
constexpr float PREVIEW_PORTRAIT_RATIO = 1.1f;
zovra::sys::Size PreviewSizeOf(int width, int height);

/* A new, empty page list (count 0). */
Instance * NewPageList(Module * module);
int PageCount(Instance * images);
/* The page at `index`, or null for a negative index or one past the end. */
Instance * PageAt(Instance * images, int index);

/* The rows of a 32-bit page kept by the bottom trim: the index of its last row holding a pixel
   other than opaque white, plus one; 0 for a page white throughout. */
int KeptRows(Instance * page);
/* A scanned page as it joins the list, given one reference to it: converted to 32 bits and
   trimmed of its white rows at the bottom. Answers a held page (the same or a trimmed copy), or
   null when the page is white throughout (its reference then released). A page whose trimmed
   copy cannot be made is kept whole. */
Instance * TrimScannedPage(Instance * page);

/* The file name of page `index` when the pages are saved as `chosen`: page 0 the chosen path,
   page i its name followed by i in four digits, with the chosen extension ("scan.png",
   "scan0001.png", ...). False when the name does not fit in MAX_LOCATION characters. */
bool NumberedPagePath(const char * chosen, int index, char * path);

/* The full-size view of a page: a Picture that scrolls over the page and holds a reference to
   it until the view is freed. */
struct PageView : RuntimeClass<PageView> {
  static constexpr ClassDeclaration declaration{"PageView", "zovra::gui::controls::Picture", normalClass,
                                                privateAccess};
  struct Data {
    Instance * page; /* the Bitmap shown; one reference held */
  };
  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<PageView> & c);
};
/* Opens a view of `page` on the desktop; answers the created window (held by itself only while
   created), or null. */
Instance * OpenPageView(Instance * page);

/* What the page commands work on: the main window's list, index and controls. */
struct PageControls {
  Instance * window;         /* the master of the boxes */
  Instance * images;         /* List of Bitmap */
  int * currentImage;
  Instance * preview;        /* Picture */
  Instance * pageLabel;      /* Label */
  Instance * previousButton; /* Button */
  Instance * nextButton;     /* Button */
};

/* Shows the current page in the preview at its preview size (none: the preview keeps its size),
   and "index / count" in the label with both arrows enabled, or an empty label and disabled
   arrows without pages. */
void RefreshPreview(const PageControls & pages);
void PreviousPage(const PageControls & pages);
void NextPage(const PageControls & pages);
/* Deletes the current page without asking; the index falls back when it falls off the end. */
void DeletePage(const PageControls & pages);
/* Asks "Clear all images?"; on ok frees every page and makes the index 0. */
void ClearPages(const PageControls & pages);
/* Opens a view of the current page, when there is one. */
void ViewCurrentPage(const PageControls & pages);
/* Loads each path in order, appending each page that loads and making it current; a file that
   does not load is passed over silently. */
void LoadPages(const PageControls & pages, const std::vector<std::string> & paths);
/* Saves every page under the numbered names of `chosen`; one "Error Saving Image" box for each
   page that is not saved. */
void SavePages(const PageControls & pages, const char * chosen);
/* Scans with `*scanner` (found first when null, then kept with one reference): the pages
   scanned, converted and trimmed, appended in order and the last made current. Called holding
   the application lock; the transfer runs without it. */
void ScanPages(const PageControls & pages, Instance ** scanner);

/* A scan's transfer is running: the main window's commands and close box do nothing. */
bool PageTransferRunning();

/* How Load and Save ask for paths: by default the program's open and save dialogs, run modally
   over `master`. A chooser answers false when the operator cancelled. Null puts the default
   back. */
using LoadPathsChooser = bool (*)(Instance * master, std::vector<std::string> & paths);
using SavePathChooser = bool (*)(Instance * master, std::string & path);
void SetLoadPathsChooser(LoadPathsChooser chooser);
void SetSavePathChooser(SavePathChooser chooser);
bool ChooseLoadPaths(Instance * master, std::vector<std::string> & paths);
bool ChooseSavePath(Instance * master, std::string & path);

/* Asks with a modal box over `master`: caption, contents and type (a MessageBoxType); answers
   the DialogResult. */
int64 AskOperator(Instance * master, const char * caption, const char * contents, int type);

bool RegisterPagesModule(Module * module);

}  // namespace zovra::app
