/* The scanner module: COM, the selection and scanner dialogs, the banded transfer into one
 * in-memory file per page, and the bridge that hands our callback object to WIA.
 */
#include "app/scanner.h"

#include <wia.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "graphics/bitmap.h"
#include "gui/controls/progressBar.h"
#include "gui/core/guiApplication.h"
#include "object/containers/container.h"
#include "system/file.h"
#include "system/tempFile.h"

namespace zovra::app {

using zovra::gui::GuiApplication;
using zovra::gui::Window;
using zovra::gui::controls::ProgressBar;
using zovra::sys::File;
using zovra::sys::TempFile;

/* The bridge hands the instance itself to COM: its header must be an interface pointer's. */
static_assert(offsetof(Instance, _vTbl) == 0, "the table is an interface pointer's first word");
static_assert(offsetof(Instance, _refCount) == 2 * sizeof(void *), "the COM count is the header's third word");
static_assert(sizeof(zovra::com::Function) == sizeof(void *), "a slot is an interface table's entry");
static_assert(sizeof(int32_t) == sizeof(HRESULT) && sizeof(uint32) == sizeof(ULONG) && sizeof(int32_t) == sizeof(LONG),
              "the slots' types are the interface's");
// Seven 32-bit fields: ulSize, ulSection, ulBufferSize, bDoubleBuffer and three reserved ones.
static_assert(sizeof(WIA_DATA_TRANSFER_INFO) == 28, "the transfer information WIA expects");

namespace {

/* The device type of scanners in the selection dialog and in WIA_DIP_DEV_TYPE's upper half. */
constexpr LONG scannerDeviceType = 1;

/* Buffer sizes a device may ask for; others are taken as the default. */
constexpr int32_t defaultBufferSize = 65536;
// A device buffer size outside 4096 to 16 MiB falls back to the default in TransferItem.
constexpr int32_t smallestBufferSize = 4096;
constexpr int32_t largestBufferSize = 16 * 1024 * 1024;
/* No page is longer. */
constexpr int64 largestPage = 1ll << 30;

// Set by InitCOM on success and cleared by TerminateCOM, so each counted initialisation is undone
// once.
bool comInitialized;
// This is global rather than held per callback. GetBitmaps clears it before each pass and reads it
// after every item of that pass has been transferred.
bool newPage;              /* the callback saw IT_MSG_NEW_PAGE in this pass */
// Made by CreateScannerModuleInstances. While it is null, SetProgress, ShowProgress and
// HideProgress do nothing.
Instance * progressWindow; /* the module's ScanningProgress; held */
// When it is set through SetDeviceManagerCreator, WiaDeviceManager::Construct calls it instead of
// CoCreateInstance.
DeviceManagerCreator creator;

IWiaItem * ItemOf(Instance * wrapper) { return static_cast<IWiaItem *>(WiaItem::Of(wrapper)->item); }
IWiaPropertyStorage * StorageOf(Instance * wrapper) {
  return static_cast<IWiaPropertyStorage *>(WiaPropertyStorage::Of(wrapper)->storage);
}

/* ---- The application lock around the progress window ---- */

/* The root window of the desktop's active child; null when there is none. */
Instance * ActiveRoot() {
  Instance * desktop = zovra::gui::DesktopWindow();
  Instance * child = desktop ? Window::activeChild.Get(desktop) : nullptr;
  return child ? Window::rootWindow.Get(child) : nullptr;
}

/* The dialogs' parent: the active root's system window. */
HWND ParentHandle() {
  // Without a GUI application or an active root the handle is null, and the dialogs open with no
  // owner.
  Instance * root = zovra::gui::guiApp ? ActiveRoot() : nullptr;
  return root ? static_cast<HWND>(Window::systemHandle.Get(root)) : nullptr;
}

Instance * ProgressBarOf(Instance * window) { return ScanningProgress::Of(window)->progressBar; }

void SetProgress(int32_t percent) {
  if (!zovra::gui::guiApp || !progressWindow) return;
  GuiApplication::Lock(zovra::gui::guiApp);
  ProgressBar::progress.Set(ProgressBarOf(progressWindow), (uint32)percent);
  GuiApplication::Unlock(zovra::gui::guiApp);
}

/* Shown modal over the active root, so that the input the callback processes reaches it alone. */
void ShowProgress() {
  if (!zovra::gui::guiApp || !progressWindow) return;
  GuiApplication::Lock(zovra::gui::guiApp);
  ProgressBar::progress.Set(ProgressBarOf(progressWindow), 0);
  Instance * root = ActiveRoot();
  // The progress window cannot be its own master. When it is the active root, it is shown
  // modeless.
  if (root == progressWindow) root = nullptr;
  Window::master.Set(progressWindow, root);
  Window::isModal.Set(progressWindow, root != nullptr);
  Window::Create(progressWindow);
  GuiApplication::Unlock(zovra::gui::guiApp);
}

void HideProgress() {
  if (!zovra::gui::guiApp || !progressWindow) return;
  GuiApplication::Lock(zovra::gui::guiApp);
  Window::Destroy(progressWindow, 0);
  GuiApplication::Unlock(zovra::gui::guiApp);
}

/* The GUI's input and drawing while the device holds the thread. */
void LetGuiRun() {
  if (!zovra::gui::guiApp) return;
  GuiApplication::Lock(zovra::gui::guiApp);
  GuiApplication::ProcessInput(zovra::gui::guiApp, true);
  GuiApplication::UpdateDisplay(zovra::gui::guiApp);
  GuiApplication::Unlock(zovra::gui::guiApp);
}

/* ---- The COM bridge ---- */

/* Answers `self` as the interface asked for. A new instance's count is 0 where a COM object's
   starts at 1: the first answer raises it to 1 before its AddRef. */
int32_t Answer(Instance * self, void ** object) {
  int32_t zero = 0;
  // Worked count: a new callback starts at 0, the first answer raises it to 1 and AddRef to 2. The
  // device's Release drops it to 1, and TransferItem's own release drops it to 0, which deletes
  // it. Later answers find a count above 0 and only AddRef.
  __atomic_compare_exchange_n(&self->_refCount, &zero, 1, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  MSCOM_IUnknown::AddRef(self);
  *object = self;
  return S_OK;
}

int32_t ZOVRA_STDCALL Unknown_QueryInterface(Instance * self, const void * iid, void ** object) {
  if (!object) return E_POINTER;
  // Only IUnknown is answered here; any other interface clears *object and gives E_NOINTERFACE.
  if (iid && IsEqualIID(*static_cast<const IID *>(iid), IID_IUnknown)) return Answer(self, object);
  *object = nullptr;
  return E_NOINTERFACE;
}

uint32 ZOVRA_STDCALL Unknown_AddRef(Instance * self) {
  return (uint32)__atomic_add_fetch(&self->_refCount, 1, __ATOMIC_SEQ_CST);
}

uint32 ZOVRA_STDCALL Unknown_Release(Instance * self) {
  const int32_t count = __atomic_sub_fetch(&self->_refCount, 1, __ATOMIC_SEQ_CST);
  // The release that reaches 0 deletes the instance, so the caller must not use it after a return
  // of 0.
  if (count == 0) eInstance_Delete(self);
  return (uint32)count;
}

int32_t ZOVRA_STDCALL Callback_QueryInterface(Instance * self, const void * iid, void ** object) {
  if (!object) return E_POINTER;
  // IWiaDataCallback is answered here; every other IID goes to the IUnknown answer.
  if (iid && IsEqualIID(*static_cast<const IID *>(iid), IID_IWiaDataCallback)) return Answer(self, object);
  return Unknown_QueryInterface(self, iid, object);
}

/* ---- Receiving pages ---- */

Instance * NewPageFile() {
  Instance * file = TempFile::New();
  if (!file) return nullptr;
  // The callback's data holds this one reference. The result is null when no temporary file could
  // be made.
  eInstance_IncRef(file);
  /* Bands may come at any offset of the page: seeking past the end grows it. */
  TempFile::openMode.Set(file, zovra::sys::FileOpenMode::readWrite);
  return file;
}

/* The page received so far becomes a finished one, when it holds bytes. */
void EndPage(MyWiaDataCallback::Data * d) {
  // An empty file is not a page, so it stays as the file being received. Otherwise its reference
  // moves into pages, and a fresh file takes its place.
  if (!d->file || !File::GetSize(d->file)) return;
  if (d->pageCount == d->pageCapacity) {
    // The capacity grows 0, 4, 8, 16 and so on; the array holds only ended pages.
    const int32_t capacity = d->pageCapacity ? d->pageCapacity * 2 : 4;
    auto ** pages = static_cast<Instance **>(eSystem_Renew(d->pages, (uint)(capacity * (int32_t)sizeof(Instance *))));
    if (!pages) return;
    d->pages = pages;
    d->pageCapacity = capacity;
  }
  d->pages[d->pageCount++] = d->file;
  d->file = NewPageFile();
}

/* Drops the page being received. */
void DropPage(MyWiaDataCallback::Data * d) {
  // The dropped page's bytes go with its reference, and any later page starts in a fresh file.
  if (d->file) eInstance_DecRef(d->file);
  d->file = NewPageFile();
}

/* Writes one band of the page at its offset; false for a band no device may send. */
bool TakeBand(MyWiaDataCallback::Data * d, int32_t offset, int32_t length, const byte * buffer) {
  // Refuses a negative offset or length, and any band longer than the double buffer given to the
  // device (bufferSize).
  if (offset < 0 || length < 0 || (uint32)length > d->bufferSize) return false;
  if ((int64)offset + length > largestPage) return false;
  // An empty band is accepted without touching the file, even when no file exists.
  if (!length) return true;
  if (!buffer || !d->file) return false;
  if (!File::Seek(d->file, offset, zovra::sys::FileSeekMode::start)) return false;
  // A short write fails the band, which breaks the transfer.
  return File::Write(d->file, buffer, 1, (uint)length) == length;
}

int32_t ZOVRA_STDCALL Callback_Band(Instance * self, int32_t message, int32_t, int32_t percent, int32_t offset, int32_t length,
                                  int32_t, int32_t, byte * buffer) {
  auto * d = MyWiaDataCallback::Of(self);
  int32_t answer = S_OK;
  switch (message) {
    case IT_MSG_DATA_HEADER:
      /* The header describes the transfer; it is no page data. */
      SetProgress(percent);
      break;
    case IT_MSG_DATA:
      SetProgress(percent);
      // The first band that cannot be written drops the partial page and marks the transfer
      // broken. From then on, every data band is answered S_FALSE and no bytes are written.
      if (!d->broken && !TakeBand(d, offset, length, buffer)) {
        DropPage(d);
        d->broken = true;
      }
      if (d->broken) answer = S_FALSE;
      break;
    case IT_MSG_STATUS:
      SetProgress(percent);
      break;
    case IT_MSG_NEW_PAGE:
      // A broken transfer ends no pages and does not set newPage, so it gives GetBitmaps no reason
      // for another pass.
      if (!d->broken) {
        newPage = true;
        EndPage(d);
      }
      break;
    default:
      break;
  }
  // Runs after every message, so the progress set above is drawn and input is handled while
  // idtGetBandedData holds the thread.
  LetGuiRun();
  return answer;
}

/* ---- Properties ---- */

PROPSPEC SpecOf(PROPID id) {
  PROPSPEC spec;
  spec.ulKind = PRSPEC_PROPID;
  spec.propid = id;
  return spec;
}

// Only S_OK counts as written; firstName is passed to WriteMultiple as its propidNameFirst.
bool WriteLong(IWiaPropertyStorage * storage, PROPID id, LONG value, PROPID firstName) {
  PROPSPEC spec = SpecOf(id);
  PROPVARIANT v;
  PropVariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return storage->WriteMultiple(1, &spec, &v, firstName) == S_OK;
}

bool WriteGuid(IWiaPropertyStorage * storage, PROPID id, const GUID & value, PROPID firstName) {
  PROPSPEC spec = SpecOf(id);
  // puuid must point at a GUID that lives until WriteMultiple returns. v is not cleared, since it
  // owns nothing.
  GUID copy = value;
  PROPVARIANT v;
  PropVariantInit(&v);
  v.vt = VT_CLSID;
  v.puuid = &copy;
  return storage->WriteMultiple(1, &spec, &v, firstName) == S_OK;
}

bool ReadLongOf(Instance * storage, PROPID id, int * value) {
  PROPSPEC spec = SpecOf(id);
  return ReadPropertyLong(storage, &spec, value);
}

/* The scanner's own set-up: a feeder scans all its pages. */
void SetUpScanner(Instance * root) {
  // Each read of propertyStorage makes a new wrapper; the IncRef and DecRef around its use free
  // it.
  Instance * storage = WiaItem::propertyStorage.Get(root);
  if (!storage) return;
  eInstance_IncRef(storage);
  int type = 0, handling = 0;
  // Acts only when the device type's upper 16 bits name a scanner and its document handling has
  // the feeder selected; the page count written is 0.
  if (ReadLongOf(storage, WIA_DIP_DEV_TYPE, &type) && ((uint32)type >> 16) == (uint32)scannerDeviceType &&
      ReadLongOf(storage, WIA_DPS_DOCUMENT_HANDLING_SELECT, &handling) && (handling & FEEDER))
    WriteLong(StorageOf(storage), WIA_DPS_PAGES, 0, WIA_DPS_FIRST);
  eInstance_DecRef(storage);
}

/* The TempFile's content as a bitmap appended to `*list` (made with the first page). */
bool LoadPage(Instance * file, const char * type, Instance ** list) {
  // The file position sits after the last band written, so loading rewinds to offset 0 first.
  File::Seek(file, 0, zovra::sys::FileSeekMode::start);
  Instance * bitmap = zovra::gfx::Bitmap::New();
  if (!bitmap) return false;
  eInstance_IncRef(bitmap);
  if (!zovra::gfx::Bitmap_LoadFromFile(bitmap, file, type, nullptr)) {
    eInstance_DecRef(bitmap);
    return false;
  }
  // The list is made with the first page that loads, so a scan with no loadable page leaves it
  // null and GetBitmaps returns null.
  if (!*list) {
    Class * listClass = eSystem_FindClass(WiaItem::_class->module, "zovra::com::List<zovra::gfx::Bitmap>");
    *list = listClass ? eInstance_New(listClass) : nullptr;
  }
  if (!*list) {
    eInstance_DecRef(bitmap);
    return false;
  }
  /* The list holds the bitmap's one reference. */
  zovra::com::Container::Add(*list, zovra::com::Element_FromPointer(bitmap));
  return true;
}

/* How one item's transfer went. */
struct Transfer {
  int pages = 0;         /* pages loaded */
  bool answered = false; /* idtGetBandedData was called */
  HRESULT result = S_OK;
};

Transfer TransferItem(IWiaItem * item, Instance ** list) {
  Transfer outcome;
  Instance * wrapper = WiaItem::New();
  if (!wrapper) return outcome;
  eInstance_IncRef(wrapper);
  item->AddRef(); /* the wrapper releases its own reference; the array keeps its */
  WiaItem::Of(wrapper)->item = item;
  // Each property read makes a new wrapper; these references keep both wrappers for the whole
  // transfer.
  Instance * storage = WiaItem::propertyStorage.Get(wrapper);
  if (storage) eInstance_IncRef(storage);
  Instance * transfer = WiaItem::dataTransfer.Get(wrapper);
  if (transfer) eInstance_IncRef(transfer);

  const char * type = nullptr;
  // A banded transfer needs TYMED_CALLBACK. If it cannot be set, type stays null and the item is
  // skipped.
  if (storage && transfer && WriteLong(StorageOf(storage), WIA_IPA_TYMED, TYMED_CALLBACK, WIA_IPA_FIRST)) {
    GUID format = WiaImgFmt_BMP;
    type = "bmp";
    GUID preferred;
    PROPSPEC spec = SpecOf(WIA_IPA_PREFERRED_FORMAT);
    // BMP is asked for unless the device prefers MEMORYBMP. If writing the chosen format fails,
    // MEMORYBMP is tried; if that fails too, the item is not transferred. type tells LoadPage how
    // to decode each page.
    if (ReadPropertyGuid(storage, &spec, &preferred) && IsEqualGUID(preferred, WiaImgFmt_MEMORYBMP)) {
      format = WiaImgFmt_MEMORYBMP;
      type = "memorybmp";
    }
    if (!WriteGuid(StorageOf(storage), WIA_IPA_FORMAT, format, WIA_IPA_FIRST))
      type = WriteGuid(StorageOf(storage), WIA_IPA_FORMAT, WiaImgFmt_MEMORYBMP, WIA_IPA_FIRST) ? "memorybmp" : nullptr;
  }

  Instance * callback = type ? MyWiaDataCallback::New() : nullptr;
  if (callback) {
    int bufferSize = defaultBufferSize;
    // Example: a device reporting 65536 gets a transfer buffer of 131072 for the two halves of the
    // double buffer, and TakeBand accepts bands up to that size. A report of 1024 becomes the
    // default 65536.
    if (!ReadLongOf(storage, WIA_IPA_BUFFER_SIZE, &bufferSize) || bufferSize < smallestBufferSize ||
        bufferSize > largestBufferSize)
      bufferSize = defaultBufferSize;
    WIA_DATA_TRANSFER_INFO info = {};
    info.ulSize = sizeof info;
    info.ulSection = 0;
    info.ulBufferSize = (ULONG)bufferSize * 2;
    info.bDoubleBuffer = TRUE;
    auto * d = MyWiaDataCallback::Of(callback);
    d->bufferSize = (uint32)bufferSize * 2;

    // The window is shown before the transfer and hidden only after the pages are loaded, so it
    // stays up through both steps.
    ShowProgress();
    IWiaDataTransfer * data = static_cast<IWiaDataTransfer *>(WiaDataTransfer::Of(transfer)->transfer);
    outcome.result = data->idtGetBandedData(&info, reinterpret_cast<IWiaDataCallback *>(callback));
    outcome.answered = true;
    /* A finished transfer keeps the page it was receiving; any other keeps those it ended. */
    if ((outcome.result == S_OK || outcome.result == WIA_STATUS_END_OF_MEDIA) && !d->broken) EndPage(d);
    // A page that fails to decode is left out of the list and not counted.
    for (int32_t i = 0; i < d->pageCount; i++)
      if (LoadPage(d->pages[i], type, list)) outcome.pages++;
    HideProgress();
    /* The program's release: the last one, unless the device never took the object. */
    if (__atomic_load_n(&callback->_refCount, __ATOMIC_SEQ_CST) == 0)
      eInstance_Delete(callback);
    else
      MSCOM_IUnknown::Release(callback);
  }
  if (storage) eInstance_DecRef(storage);
  if (transfer) eInstance_DecRef(transfer);
  eInstance_DecRef(wrapper);
  return outcome;
}

/* The number of item pointers the DeviceDlg array really holds, at most `count`. */
LONG BoundedItemCount(IWiaItem ** items, LONG count) {
  // Keeps count within the array the dialog allocated. Example on 64-bit: a 16-byte block holds
  // two pointers, so a count of 5 becomes 2. A size of -1, from an allocator that does not know
  // the block, gives 0.
  if (count <= 0 || !items) return 0;
  IMalloc * allocator = nullptr;
  if (FAILED(CoGetMalloc(1, &allocator)) || !allocator) return 0;
  const SIZE_T bytes = allocator->GetSize(items);
  allocator->Release();
  if (bytes == (SIZE_T)-1) return 0;
  const SIZE_T room = bytes / sizeof(IWiaItem *);
  return (SIZE_T)count > room ? (LONG)room : count;
}

/* ---- Accessors ---- */

Instance * WiaItem_GetPropertyStorage(Instance * self) {
  IWiaItem * item = ItemOf(self);
  void * storage = nullptr;
  // Each call queries a new interface reference, owned by the returned wrapper and released in its
  // Destruct. A failure is reported on stdout and gives null.
  if (!item || FAILED(item->QueryInterface(IID_IWiaPropertyStorage, &storage)) || !storage) {
    puts("Error for WiaItem::propertyStorage (IWiaItem_QueryInterface)");
    fflush(stdout);
    return nullptr;
  }
  Instance * wrapper = WiaPropertyStorage::New();
  if (!wrapper) {
    static_cast<IUnknown *>(storage)->Release();
    return nullptr;
  }
  WiaPropertyStorage::Of(wrapper)->storage = storage;
  return wrapper;
}

Instance * WiaItem_GetDataTransfer(Instance * self) {
  IWiaItem * item = ItemOf(self);
  void * transfer = nullptr;
  if (!item || FAILED(item->QueryInterface(IID_IWiaDataTransfer, &transfer)) || !transfer) {
    puts("Error for WiaItem::dataTransfer (IWiaItem_QueryInterface)");
    fflush(stdout);
    return nullptr;
  }
  Instance * wrapper = WiaDataTransfer::New();
  if (!wrapper) {
    static_cast<IUnknown *>(transfer)->Release();
    return nullptr;
  }
  WiaDataTransfer::Of(wrapper)->transfer = transfer;
  return wrapper;
}

// Nulling the pointer makes a second call do nothing.
void ReleaseInterface(void *& pointer) {
  if (pointer) static_cast<IUnknown *>(pointer)->Release();
  pointer = nullptr;
}

}  // namespace

/* ---- Classes ---- */

void MSCOM_IUnknown::Describe(ClassBuilder<MSCOM_IUnknown> & c) {
  c.Virtual(QueryInterface, Unknown_QueryInterface);
  c.Virtual(AddRef, Unknown_AddRef);
  c.Virtual(Release, Unknown_Release);
}

void WiaDataCallback::Describe(ClassBuilder<WiaDataCallback> & c) {
  c.Override(MSCOM_IUnknown::QueryInterface, Callback_QueryInterface);
  c.Virtual(BandedDataCallback);
}

// Construction fails when no temporary file can be made. bufferSize holds a doubled default until
// TransferItem sets the device's size.
bool MyWiaDataCallback::Construct(Instance * self) {
  auto * d = Of(self);
  d->file = NewPageFile();
  d->bufferSize = (uint32)defaultBufferSize * 2;
  return d->file != nullptr;
}

void MyWiaDataCallback::Destruct(Instance * self) {
  auto * d = Of(self);
  if (d->file) eInstance_DecRef(d->file);
  // Releases every page still held; the pages are TempFiles, and LoadPage makes the bitmaps from
  // them.
  for (int32_t i = 0; i < d->pageCount; i++) eInstance_DecRef(d->pages[i]);
  eSystem_Delete(d->pages);
  d->file = nullptr;
  d->pages = nullptr;
  d->pageCount = d->pageCapacity = 0;
}

void MyWiaDataCallback::Describe(ClassBuilder<MyWiaDataCallback> & c) {
  c.Member("file", "zovra::sys::TempFile", &Data::file, privateAccess);
  c.Member("pages", "void *", &Data::pages, privateAccess);
  c.Member("pageCount", "int", &Data::pageCount, privateAccess);
  c.Member("pageCapacity", "int", &Data::pageCapacity, privateAccess);
  c.Member("bufferSize", "uint", &Data::bufferSize, privateAccess);
  c.Member("broken", "bool", &Data::broken, privateAccess);
  c.Override(WiaDataCallback::BandedDataCallback, Callback_Band);
}

bool WiaDeviceManager::Construct(Instance * self) {
  void * manager = nullptr;
  // CLSCTX_LOCAL_SERVER asks COM for an out-of-process server.
  const HRESULT result = creator ? (HRESULT)creator(&manager)
                                 : CoCreateInstance(CLSID_WiaDevMgr, nullptr, CLSCTX_LOCAL_SERVER, IID_IWiaDevMgr,
                                                    &manager);
  if (FAILED(result) || !manager) {
    if (manager && SUCCEEDED(result)) static_cast<IUnknown *>(manager)->Release();
    manager = nullptr;
    puts("Error for CoCreateInstance with CLSID_WiaDevMgr");
    fflush(stdout);
  }
  // Construction succeeds even without a manager; GetScanner then finds the null pointer and
  // returns null.
  Of(self)->manager = manager;
  return true;
}

void WiaDeviceManager::Destruct(Instance * self) { ReleaseInterface(Of(self)->manager); }

void WiaDeviceManager::Describe(ClassBuilder<WiaDeviceManager> & c) {
  c.Member("manager", "void *", &Data::manager, privateAccess);
}

void WiaItem::Destruct(Instance * self) { ReleaseInterface(Of(self)->item); }

void WiaItem::Describe(ClassBuilder<WiaItem> & c) {
  c.Member("item", "void *", &Data::item, privateAccess);
  c.Property<nullptr, WiaItem_GetPropertyStorage>(propertyStorage);
  c.Property<nullptr, WiaItem_GetDataTransfer>(dataTransfer);
  c.Method("zovra::com::List<zovra::gfx::Bitmap> GetBitmaps(void)", GetBitmaps);
}

void WiaPropertyStorage::Destruct(Instance * self) { ReleaseInterface(Of(self)->storage); }
void WiaPropertyStorage::Describe(ClassBuilder<WiaPropertyStorage> & c) {
  c.Member("storage", "void *", &Data::storage, privateAccess);
}

void WiaDataTransfer::Destruct(Instance * self) { ReleaseInterface(Of(self)->transfer); }
void WiaDataTransfer::Describe(ClassBuilder<WiaDataTransfer> & c) {
  c.Member("transfer", "void *", &Data::transfer, privateAccess);
}

bool ScanningProgress::Construct(Instance * self) {
  // The window is not created with its parent: ShowProgress creates it for each transfer and
  // HideProgress destroys it.
  Window::autoCreate.Set(self, false);
  Window::text.Set(self, "Scanning in progress. Please wait.");
  Window::borderStyle.Set(self, zovra::gui::BorderStyle::fixed);
  Window::size.Set(self, {300, 60});
  Instance * bar = ProgressBar::New();
  if (!bar) return false;
  eInstance_IncRef(bar);
  Of(self)->progressBar = bar;
  Window::parent.Set(bar, self);
  zovra::gui::Anchor anchor{};
  anchor.left = {zovra::gui::AnchorValueType::offset, {4}};
  anchor.top = {zovra::gui::AnchorValueType::offset, {4}};
  anchor.right = {zovra::gui::AnchorValueType::offset, {4}};
  anchor.bottom = {zovra::gui::AnchorValueType::offset, {4}};
  Window::anchor.Set(bar, anchor);
  // A range of 100 matches the percent the callback receives with each message.
  ProgressBar::range.Set(bar, 100);
  return true;
}

void ScanningProgress::Destruct(Instance * self) {
  if (Of(self)->progressBar) eInstance_DecRef(Of(self)->progressBar);
  Of(self)->progressBar = nullptr;
}

void ScanningProgress::Describe(ClassBuilder<ScanningProgress> & c) {
  c.Member("progressBar", "zovra::gui::controls::ProgressBar", &Data::progressBar, privateAccess);
}

/* ---- Functions ---- */

bool InitCOM() {
  // A second call after a success does not initialise COM again.
  if (comInitialized) return true;
  /* S_FALSE: COM was initialised on this thread already, which serves as well. */
  const HRESULT result = CoInitialize(nullptr);
  // Any other result, such as the thread already being in another apartment mode, leaves COM
  // unused here.
  comInitialized = result == S_OK || result == S_FALSE;
  return comInitialized;
}

void TerminateCOM() {
  // Undoes only an initialisation that InitCOM counted.
  if (!comInitialized) return;
  CoUninitialize();
  comInitialized = false;
}

void SetDeviceManagerCreator(DeviceManagerCreator function) { creator = function; }

Instance * ScanningProgressWindow() { return progressWindow; }

Instance * GetScanner(bool alwaysAsk) {
  if (!InitCOM()) return nullptr;
  Instance * manager = WiaDeviceManager::New();
  if (!manager) return nullptr;
  // The manager is released at the end; the returned root item keeps its own COM reference.
  eInstance_IncRef(manager);
  Instance * scanner = nullptr;
  if (auto * devices = static_cast<IWiaDevMgr *>(WiaDeviceManager::Of(manager)->manager)) {
    IWiaItem * root = nullptr;
    // With alwaysAsk the list is shown even when one scanner would be taken by default.
    const HRESULT result = devices->SelectDeviceDlg(ParentHandle(), scannerDeviceType,
                                                    alwaysAsk ? WIA_SELECT_DEVICE_NODEFAULT : 0, nullptr, &root);
    // Only S_OK with a root is a choice. Any other successful result releases a root it may still
    // have returned.
    if (result == S_OK && root) {
      scanner = WiaItem::New();
      // The new wrapper takes over the root's reference; when no wrapper can be made, the root is
      // released.
      if (scanner)
        WiaItem::Of(scanner)->item = root;
      else
        root->Release();
    } else if (root && SUCCEEDED(result)) {
      root->Release();
    }
  }
  eInstance_DecRef(manager);
  return scanner;
}

Instance * WiaItem::GetBitmaps(Instance * self) {
  IWiaItem * root = ItemOf(self);
  if (!root) return nullptr;
  LONG count = 0;
  IWiaItem ** items = nullptr;
  // The item dialog lets the user pick what to scan. Its array and items belong to the caller, and
  // the end of this method releases them.
  if (root->DeviceDlg(ParentHandle(), 0, 0, &count, &items) != S_OK || !items) return nullptr;
  count = BoundedItemCount(items, count);

  // The scanner is set up on the root before any item is transferred.
  SetUpScanner(self);
  Instance * list = nullptr;
  /* Another pass only after every transfer of this one finished and some announced a further
     page, and only when this pass brought a page: a device announcing pages without data ends. */
  for (bool again = true; again;) {
    // Cleared for each pass, so that only callbacks of this pass can ask for another.
    newPage = false;
    bool finished = true;
    int pages = 0;
    for (LONG i = 0; i < count; i++) {
      if (!items[i]) continue;
      const Transfer outcome = TransferItem(items[i], &list);
      pages += outcome.pages;
      // An item that never reached idtGetBandedData does not stop another pass; a transfer that
      // ended with anything but S_OK does.
      if (outcome.answered && outcome.result != S_OK) finished = false;
    }
    // Example: every transfer returns S_OK, a new-page message arrives and 2 pages load, so
    // another pass starts. The same pass with 0 pages ends the loop.
    again = newPage && finished && pages > 0;
  }
  // Each item from the dialog is released once, and the array is freed with CoTaskMemFree.
  for (LONG i = 0; i < count; i++)
    if (items[i]) items[i]->Release();
  CoTaskMemFree(items);
  return list;
}

bool ReadPropertyGuid(Instance * storage, const tagPROPSPEC * property, _GUID * guid) {
  IWiaPropertyStorage * s = storage ? StorageOf(storage) : nullptr;
  if (!s || !property || !guid) return false;
  PROPVARIANT v;
  PropVariantInit(&v);
  bool read = false;
  // Only S_OK is read; any other result leaves it unread and the method returns false.
  if (s->ReadMultiple(1, property, &v) == S_OK) {
    GUID found;
    switch (v.vt) {
      case VT_LPSTR:
        /* A GUID's text is 38 characters; a longer one is no GUID. */
        if (v.pszVal && strnlen(v.pszVal, 39) <= 38) {
          WCHAR text[39] = {};
          // Converted with its terminator, so text holds at most 38 characters and a zero.
          if (MultiByteToWideChar(CP_UTF8, 0, v.pszVal, -1, text, 39) > 0 && CLSIDFromString(text, &found) == S_OK)
            read = true;
        }
        break;
      case VT_BSTR:
        read = v.bstrVal && CLSIDFromString(v.bstrVal, &found) == S_OK;
        break;
      case VT_LPWSTR:
        read = v.pwszVal && CLSIDFromString(v.pwszVal, &found) == S_OK;
        break;
      case VT_CLSID:
        if (v.puuid) {
          found = *v.puuid;
          read = true;
        }
        break;
      default:
        break;
    }
    // *guid changes only when a GUID was read.
    if (read) *guid = found;
  }
  PropVariantClear(&v);
  return read;
}

bool ReadPropertyLong(Instance * storage, const tagPROPSPEC * property, int * value) {
  IWiaPropertyStorage * s = storage ? StorageOf(storage) : nullptr;
  if (!s || !property || !value) return false;
  PROPVARIANT v;
  PropVariantInit(&v);
  bool read = false;
  int found = 0;
  double real = 0;
  bool isReal = false;
  // Unlike the GUID read, any non-failing result is read; a value of any type not listed below
  // falls to default and is not read.
  if (!FAILED(s->ReadMultiple(1, property, &v))) {
    switch (v.vt) {
      case VT_I2: found = v.iVal, read = true; break;
      case VT_I4: found = (int)v.lVal, read = true; break;
      case VT_UI4: found = (int)v.ulVal, read = true; break;
      case VT_I1: found = (int)(signed char)v.cVal, read = true; break;
      case VT_UI1: found = v.bVal, read = true; break;
      case VT_UI2: found = v.uiVal, read = true; break;
      case VT_R4: real = v.fltVal, isReal = true; break;
      case VT_R8: real = v.dblVal, isReal = true; break;
      default: break;
    }
  }
  if (isReal) {
    /* Rounded half up, then truncated towards zero: 2.5 is 3, -1.5 is -1. Outside int, or NaN,
       it is no int. */
    const double rounded = real + 0.5;
    // The bounds on the rounded value keep truncation inside int: -2147483648.7 becomes
    // -2147483648, while -2147483649.2 is refused.
    if (rounded == rounded && rounded > -2147483649.0 && rounded < 2147483648.0) {
      found = (int)rounded;
      read = true;
    }
  }
  PropVariantClear(&v);
  // *value changes only when a number was read.
  if (read) *value = found;
  return read;
}

bool RegisterScannerModule(Module * module) {
  // 39 is a GUID's 38 characters and a terminating zero, the size ReadPropertyGuid uses.
  if (!PublishDefine("MAX_GUID_STRING_LEN", "39", module, publicAccess)) return false;
  return RegisterRuntimeClasses<MSCOM_Base, MSCOM_IUnknown, WiaDataCallback, MyWiaDataCallback, WiaDeviceManager,
                                WiaItem, WiaPropertyStorage, WiaDataTransfer, ScanningProgress>(module);
}

bool CreateScannerModuleInstances() {
  // A repeated call does nothing. The module holds one reference until
  // DestroyScannerModuleInstances releases it.
  if (progressWindow) return true;
  progressWindow = ScanningProgress::New();
  if (!progressWindow) return false;
  eInstance_IncRef(progressWindow);
  return true;
}

void DestroyScannerModuleInstances() {
  if (!progressWindow) return;
  Instance * window = progressWindow;
  // The global is cleared before the release, so progress calls made meanwhile find no window.
  progressWindow = nullptr;
  eInstance_DecRef(window);
}

}  // namespace zovra::app
