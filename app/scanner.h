/* Scanner access through the WIA 1.0 COM interfaces.
 *
 * GetScanner asks the operator for a scanner (the system's selection dialog) and answers its root
 * item; WiaItem::GetBitmaps opens the scanner's own dialog and transfers every chosen page through
 * the banded transfer into memory, one in-memory file per page, then loads each as a Bitmap.
 *
 * The callback WIA calls during a transfer is an instance of our own class system: MSCOM_Base is
 * registered with an empty virtual table, so the table of a MyWiaDataCallback is laid out as the
 * IWiaDataCallback interface (QueryInterface, AddRef, Release, BandedDataCallback, standard-call)
 * and its reference count is COM's. A pointer to the instance is the interface pointer.
 *
 * What a device sends is outside data: buffer sizes, band offsets and lengths are bounded (see
 * scanner.cpp), a transfer that fails keeps only the pages it finished, and a device that keeps
 * announcing pages without data cannot make GetBitmaps loop.
 *
 * Everything runs on the GUI thread. GetBitmaps is called without the application lock; it and
 * the callback take it only around changes of the progress window and the callback's pass of
 * input processing and display update. While it is shown the progress window is modal over the
 * root window of the desktop's active child, so input processed during a transfer reaches no
 * other window.
 */
#pragma once

#include "gui/core/window.h"
#include "object/form/runtime.h"

/* The Win32 types the readers take, declared as the system headers name them. */
struct tagPROPSPEC;
struct _GUID;

namespace zovra::app {

/* Roots of the COM bridge. */
struct MSCOM_Base : RuntimeClass<MSCOM_Base> {
  static constexpr ClassDeclaration declaration{"MSCOM_Base", "", normalClass, publicAccess, publicAccess,
                                                ClassFlags::emptyVirtualTable};
};

struct MSCOM_IUnknown : RuntimeClass<MSCOM_IUnknown> {
  static constexpr ClassDeclaration declaration{"MSCOM_IUnknown", "MSCOM_Base", normalClass, publicAccess};
  /* ORDER IUnknown */
  static inline zovra::com::StdCallMethod<int32_t(Instance *, const void *, void **)> QueryInterface{
      "int QueryInterface(void * iid, void ** object)"};
  static inline zovra::com::StdCallMethod<uint32(Instance *)> AddRef{"uint AddRef(void)"};
  static inline zovra::com::StdCallMethod<uint32(Instance *)> Release{"uint Release(void)"};
  static void Describe(ClassBuilder<MSCOM_IUnknown> & c);
};

struct WiaDataCallback : RuntimeClass<WiaDataCallback> {
  static constexpr ClassDeclaration declaration{"WiaDataCallback", "MSCOM_IUnknown", normalClass, publicAccess};
  static inline zovra::com::StdCallMethod<int32_t(Instance *, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, byte *)>
      BandedDataCallback{
          "int BandedDataCallback(int message, int status, int percentComplete, int offset, int length, "
          "int reserved, int reservedLength, byte * buffer)"};
  static void Describe(ClassBuilder<WiaDataCallback> & c);
};

/* Receives one transfer: the page being received in `file`, the finished ones in `pages`. */
struct MyWiaDataCallback : RuntimeClass<MyWiaDataCallback> {
  static constexpr ClassDeclaration declaration{"MyWiaDataCallback", "WiaDataCallback", normalClass, publicAccess};
  struct Data {
    Instance * file;      /* TempFile of the page being received; held */
    Instance ** pages;    /* TempFiles of the finished pages, in order; each held; owned array */
    int32_t pageCount;
    int32_t pageCapacity;
    uint32 bufferSize;    /* the transfer buffer's size: no band is longer */
    bool32 broken;        /* a band was refused: the rest of the transfer is ignored */
  };
  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<MyWiaDataCallback> & c);
};

struct WiaDeviceManager : RuntimeClass<WiaDeviceManager> {
  static constexpr ClassDeclaration declaration{"WiaDeviceManager", "", normalClass, publicAccess};
  struct Data {
    void * manager; /* IWiaDevMgr; held */
  };
  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<WiaDeviceManager> & c);
};

struct WiaItem : RuntimeClass<WiaItem> {
  static constexpr ClassDeclaration declaration{"WiaItem", "", normalClass, publicAccess};
  struct Data {
    void * item; /* IWiaItem; held */
  };
  /* Get only: a new wrapper (count 0) of the item's interface, or null after a console line. */
  static inline PropertyRef<Instance *> propertyStorage{"propertyStorage", "WiaPropertyStorage"};
  static inline PropertyRef<Instance *> dataTransfer{"dataTransfer", "WiaDataTransfer"};

  /* The scanned pages as a List of Bitmap (count 0) in transfer order, or null when nothing was
     scanned. Called on the GUI thread without the application lock. */
  static Instance * GetBitmaps(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<WiaItem> & c);
};

struct WiaPropertyStorage : RuntimeClass<WiaPropertyStorage> {
  static constexpr ClassDeclaration declaration{"WiaPropertyStorage", "", normalClass, publicAccess};
  struct Data {
    void * storage; /* IWiaPropertyStorage; held */
  };
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<WiaPropertyStorage> & c);
};

struct WiaDataTransfer : RuntimeClass<WiaDataTransfer> {
  static constexpr ClassDeclaration declaration{"WiaDataTransfer", "", normalClass, publicAccess};
  struct Data {
    void * transfer; /* IWiaDataTransfer; held */
  };
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<WiaDataTransfer> & c);
};

/* "Scanning in progress. Please wait.": a fixed 300 x 60 window filled by a progress bar of range
   100, shown only while a page is transferred. */
struct ScanningProgress : RuntimeClass<ScanningProgress> {
  static constexpr ClassDeclaration declaration{"ScanningProgress", "zovra::gui::Window", normalClass, publicAccess};
  struct Data {
    Instance * progressBar; /* held */
  };
  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<ScanningProgress> & c);
};

/* COM on the calling thread; true once initialised (also when COM already was, S_FALSE). */
bool InitCOM();
/* Balances the InitCOM that initialised COM. */
void TerminateCOM();

/* The chosen scanner's root item (count 0), or null: no COM, no device manager, the selection
   cancelled or no device. `alwaysAsk` shows the selection even with one scanner. */
Instance * GetScanner(bool alwaysAsk);

/* One property of `storage` read as a GUID or as an int; false when it cannot be read as one. */
bool ReadPropertyGuid(Instance * storage, const tagPROPSPEC * property, _GUID * guid);
bool ReadPropertyLong(Instance * storage, const tagPROPSPEC * property, int * value);

/* How the device manager is made: CoCreateInstance of the WIA device manager by default. The
   function answers an HRESULT and fills an IWiaDevMgr pointer it gives a reference to; null puts
   the default back. */
using DeviceManagerCreator = int32_t (*)(void ** manager);
void SetDeviceManagerCreator(DeviceManagerCreator creator);

/* The module's progress window, while the module instances live. */
Instance * ScanningProgressWindow();

bool RegisterScannerModule(Module * module);
bool CreateScannerModuleInstances();
void DestroyScannerModuleInstances();

}  // namespace zovra::app
