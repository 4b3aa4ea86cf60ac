/* Scanning against the fake feeder scanner: the pages in order and pixel-equal to what the device
   sent, in both delivery modes; what the program writes to the device; the formats it falls back
   to; cancelled dialogs, an empty feeder, a jam, the end of the media, a failing item; the COM
   bridge's answers and counts; the property readers for every type; and the progress window on
   the Test driver, with the lock and the input it lets through during a transfer. */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "app/scanner.h"
#include "graphics/bitmap.h"
#include "gui/controls/progressBar.h"
#include "gui/core/guiApplication.h"
#include "object/containers/container.h"
#include "system/mutex.h"
#include "tests/gui/inputFixture.h"

/* Last: the system headers it brings define names the tree uses. */
#include "tests/app/fakeScanner.h"

using namespace zovra::com;
using namespace zovra::app;
using zovra::gfx::Bitmap;
using zovra::gfx::PixelFormat;
using zovra::gui::GuiApplication;
using zovra::gui::Window;
using zovra::gui::controls::ProgressBar;

namespace {

class ScannerTest : public InputFixture {
 protected:
  void RegisterMore() override { ASSERT_TRUE(RegisterScannerModule(app)); }
  // Order matters: the base fixture is set up first, then the module's instances, and only then is
  // the fake made current and its manager creator installed, so that every later GetScanner builds
  // its manager from `device`.
  void SetUp() override {
    InputFixture::SetUp();
    ASSERT_TRUE(CreateScannerModuleInstances());
    fake::current = &device;
    SetDeviceManagerCreator(fake::CreateManager);
  }
  // Undoes SetUp in reverse. The scan's list and scanner are released before the module is
  // destroyed, so the `device.live` check sees every fake COM object the scan created already
  // gone.
  void TearDown() override {
    if (list) {
      // Free empties the container of its pages before the reference taken in Scan is dropped.
      Container::Free(list);
      eInstance_DecRef(list);
    }
    if (scanner) eInstance_DecRef(scanner);
    SetDeviceManagerCreator(nullptr);
    fake::current = nullptr;
    DestroyScannerModuleInstances();
    // `live` counts fake COM objects still alive. Any value above zero means a reference the
    // program took was never released.
    EXPECT_EQ(device.live, 0) << "fake COM objects left";
    InputFixture::TearDown();
  }

  /* A feeder item with `count` pages of mixed depths and odd widths. */
  static fake::ItemSpec Feeder(int count, int seed = 1) {
    fake::ItemSpec item;
    // Page i gets the sizes 37+2i by 23+i, depth 24 when i is even and 8 when odd, and seed+i.
    // Feeder(3) gives 37x23/24, 39x24/8 and 41x25/24, so every width is odd.
    for (int i = 0; i < count; i++) item.pages.push_back({37 + 2 * i, 23 + i, i % 2 ? 8 : 24, seed + i});
    return item;
  }

  /* Lets go of the last scan and gives the device its first state. */
  void Reset() {
    // Releases the same way TearDown does, but nulls the pointers so that TearDown does not
    // release them a second time.
    if (list) {
      Container::Free(list);
      eInstance_DecRef(list);
      list = nullptr;
    }
    if (scanner) eInstance_DecRef(scanner);
    scanner = nullptr;
    // Checked before the device is replaced, so a reference leaked by the previous round is
    // charged to that round.
    EXPECT_EQ(device.live, 0);
    // A fresh Device clears the items, writes, transfers and counters of the last scan.
    device = fake::Device();
  }

  /* GetScanner then GetBitmaps; the pages found, in order. */
  std::vector<Instance *> Scan() {
    // With false the selection dialog is asked with flags 0; true adds
    // WIA_SELECT_DEVICE_NODEFAULT, as CancelledDialogsAndAMissingDeviceGiveNothing checks.
    scanner = GetScanner(false);
    if (!scanner) return {};
    // The fixture keeps its own reference, dropped in Reset or TearDown.
    eInstance_IncRef(scanner);
    // GetBitmaps answers null when no page was kept, as the EndingTest rows with nothing expected
    // check, so the reference is taken only on a real list.
    list = WiaItem::GetBitmaps(scanner);
    if (list) eInstance_IncRef(list);
    return Pages();
  }
  std::vector<Instance *> Pages() {
    std::vector<Instance *> pages;
    if (!list) return pages;
    // Walks the container from first to last and unwraps each element into the page's bitmap
    // instance; an absent list gives no pages.
    for (IteratorPointer * i = Container::GetFirst(list); i; i = Container::GetNext(list, i))
      pages.push_back(static_cast<Instance *>(Element_Pointer(Container::GetData(list, i))));
    return pages;
  }

  fake::Device device;
  // Owned references taken in Scan; null when no scan ran or nothing was found.
  Instance * scanner = nullptr;
  Instance * list = nullptr;
};

/* True when the bitmap shows `page` pixel for pixel. */
::testing::AssertionResult SamePicture(Instance * bitmap, const fake::Page & page) {
  // Sizes are compared first, so the pixel loop never reads outside either picture.
  auto * b = Bitmap::Of(bitmap);
  if (b->width != page.width || b->height != page.height)
    return ::testing::AssertionFailure() << "size " << b->width << "x" << b->height;
  for (int y = 0; y < page.height; y++)
    for (int x = 0; x < page.width; x++) {
      uint32_t got;
      // An 8-bit picture stores palette indexes, looked up in `palette`; a 888 picture is read as
      // 32-bit words with `stride` stepping in words. Any other format fails at once.
      if (b->pixelFormat == PixelFormat::pixelFormat8)
        got = b->palette[b->picture[(size_t)y * b->stride + x]];
      else if (b->pixelFormat == PixelFormat::pixelFormat888)
        got = reinterpret_cast<uint32_t *>(b->picture)[(size_t)y * b->stride + x];
      else
        return ::testing::AssertionFailure() << "pixel format " << (int)b->pixelFormat;
      // Only the low 24 bits count, so the top byte of a word or a palette entry never decides
      // equality.
      if ((got & 0xFFFFFF) != fake::PageColor(page, x, y))
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << " " << std::hex << got;
    }
  return ::testing::AssertionSuccess();
}

/* ---- Pages ---- */

class DeliveryTest : public ScannerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DeliveryTest, AFeederScansItsPagesInOrder) {
  // The parameter picks the delivery mode: true sends one page per transfer call, false sends all
  // pages in one call.
  device.onePagePerCall = GetParam();
  device.items.push_back(Feeder(3));
  const auto pages = Scan();
  ASSERT_EQ(pages.size(), 3u);
  for (size_t i = 0; i < 3; i++) EXPECT_TRUE(SamePicture(pages[i], device.items[0].pages[i])) << "page " << i;
  /* WIA_DPS_PAGES = 0 on the root, as VT_I4 with the first id for names of its group. */
  int pagesWrites = 0;
  // Item -1 is the device root: the only property written there must be the page count.
  for (const fake::Write & w : device.writes)
    if (w.item == -1) {
      EXPECT_EQ(w.id, (PROPID)WIA_DPS_PAGES);
      EXPECT_EQ(w.vt, VT_I4);
      EXPECT_EQ(w.integer, 0);
      EXPECT_EQ(w.firstName, (PROPID)WIA_DPS_FIRST);
      pagesWrites++;
    }
  EXPECT_EQ(pagesWrites, 1);
  /* One page per call: a pass for each page announced. All in one call: the pass is repeated for
     the pages announced, and finds the feeder empty. */
  EXPECT_EQ(device.transfers, GetParam() ? 3 : 2);
}

/* The ends of a feeder's transfers: each row plays the stack and expects the pages kept. */
struct Ending {
  // One row of the table. `pages` is the stack size; `jamPage` and `cancelPage` are 0-based page
  // indexes, -1 for none; `lastAnswer` is what the device answers after its last page; `expected`
  // is the count of pages kept.
  const char * what;
  int pages;
  int jamPage, cancelPage;
  HRESULT lastAnswer;
  int expected;
};

// Every row runs in both delivery modes. For example, a jam at index 1 of 3 pages keeps page index
// 0 alone, so 1 page is expected.
const Ending endings[] = {
    {"a jam on page 2 keeps page 1", 3, 1, -1, S_OK, 1},
    {"a jam on page 1 keeps nothing", 3, 0, -1, S_OK, 0},
    {"a cancel at the device on page 3 keeps pages 1 and 2", 3, -1, 2, S_OK, 2},
    {"END_OF_MEDIA after three pages keeps three", 3, -1, -1, WIA_STATUS_END_OF_MEDIA, 3},
    {"PAPER_EMPTY with the last page drops only that one", 3, -1, -1, WIA_ERROR_PAPER_EMPTY, 2},
    {"an empty feeder brings nothing", 0, -1, -1, S_OK, 0},
};

class EndingTest : public ScannerTest, public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(EndingTest, Row) {
  // The tuple holds the row index and the delivery mode.
  const Ending & row = endings[std::get<0>(GetParam())];
  device.onePagePerCall = std::get<1>(GetParam());
  SCOPED_TRACE(std::string(row.what) + (device.onePagePerCall ? ", one page per call" : ", all in one call"));
  fake::ItemSpec item = Feeder(row.pages);
  item.jamPage = row.jamPage;
  item.cancelPage = row.cancelPage;
  item.lastAnswer = row.lastAnswer;
  device.items.push_back(item);
  const auto pages = Scan();
  ASSERT_EQ((int)pages.size(), row.expected);
  // No kept page means GetBitmaps answered null, not an empty list.
  if (!row.expected) {
    EXPECT_EQ(list, nullptr);
  }
  for (size_t i = 0; i < pages.size(); i++) EXPECT_TRUE(SamePicture(pages[i], item.pages[i]));
}

INSTANTIATE_TEST_SUITE_P(Modes, DeliveryTest, ::testing::Bool());
// Range's upper bound is exclusive, so the sizeof quotient covers each row exactly once.
INSTANTIATE_TEST_SUITE_P(Rows, EndingTest,
                         ::testing::Combine(::testing::Range(0, (int)(sizeof endings / sizeof endings[0])),
                                            ::testing::Bool()));

/* ---- Formats ---- */

struct FormatCase {
  const char * what;
  // How the fake device behaves: whether it prefers MEMORYBMP, whether it refuses the BMP format,
  // MEMORYBMP or TYMED_CALLBACK. `scans` says whether one page is expected.
  bool memoryPreferred, refuseBMP, refuseMemoryBMP, refuseTymed;
  bool scans;
  bool memory; /* the format the device was left with */
};

// In the third row BMP is refused, so the item's writes are TYMED, BMP, then MEMORYBMP, and the
// page still arrives.
const FormatCase formats[] = {
    {"BMP preferred loads as a file", false, false, false, false, true, false},
    {"MEMORYBMP preferred loads without a file header", true, false, false, false, true, true},
    {"BMP refused falls back to MEMORYBMP", false, true, false, false, true, true},
    {"both refused skips the item", false, true, true, false, false, false},
    {"TYMED refused skips the item", false, false, false, true, false, false},
};

class FormatTest : public ScannerTest, public ::testing::WithParamInterface<int> {};

TEST_P(FormatTest, Row) {
  const FormatCase & row = formats[GetParam()];
  SCOPED_TRACE(row.what);
  fake::ItemSpec item = Feeder(1, 7);
  item.memoryPreferred = row.memoryPreferred;
  item.refuseBMP = row.refuseBMP;
  item.refuseMemoryBMP = row.refuseMemoryBMP;
  item.refuseTymed = row.refuseTymed;
  device.items.push_back(item);
  const auto pages = Scan();
  ASSERT_EQ(pages.size(), row.scans ? 1u : 0u);
  if (row.scans) {
    EXPECT_TRUE(SamePicture(pages[0], item.pages[0]));
  }
  // A skipped item must never reach a transfer.
  EXPECT_EQ(device.transfers, row.scans ? 1 : 0);
  /* The item's writes: TYMED_CALLBACK as VT_I4, then the formats as VT_CLSID, all named from
     WIA_IPA_FIRST. */
  std::vector<const fake::Write *> writes;
  // Item 0 is the feeder item; its writes are kept in the order they were made.
  for (const fake::Write & w : device.writes)
    if (w.item == 0) writes.push_back(&w);
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes[0]->id, (PROPID)WIA_IPA_TYMED);
  EXPECT_EQ(writes[0]->integer, TYMED_CALLBACK);
  for (const fake::Write * w : writes) EXPECT_EQ(w->firstName, (PROPID)WIA_IPA_FIRST);
  // When TYMED_CALLBACK is refused, no format is tried afterwards.
  if (row.refuseTymed) {
    EXPECT_EQ(writes.size(), 1u);
    return;
  }
  ASSERT_GE(writes.size(), 2u);
  EXPECT_EQ(writes[1]->vt, VT_CLSID);
  // The first format written is the one the device prefers.
  EXPECT_TRUE(IsEqualGUID(writes[1]->guid, row.memoryPreferred ? WiaImgFmt_MEMORYBMP : WiaImgFmt_BMP));
  // A third write appears only on fallback, and then it can only be MEMORYBMP.
  if (writes.size() > 2) {
    EXPECT_TRUE(IsEqualGUID(writes[2]->guid, WiaImgFmt_MEMORYBMP));
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, FormatTest, ::testing::Range(0, (int)(sizeof formats / sizeof formats[0])));

TEST_F(ScannerTest, AFlatbedGetsNoPageCount) {
  // Without a feeder, nothing at all is written to the root.
  device.feeder = false;
  device.items.push_back(Feeder(1));
  ASSERT_EQ(Scan().size(), 1u);
  for (const fake::Write & w : device.writes) EXPECT_NE(w.item, -1);
}

TEST_F(ScannerTest, OfTwoItemsTheFailingOneBringsNothing) {
  fake::ItemSpec failing = Feeder(2, 5);
  // Page index 0 jams, so the first item keeps nothing, yet the second item is still scanned and
  // both its pages arrive in order.
  failing.jamPage = 0;
  device.items.push_back(failing);
  device.items.push_back(Feeder(2, 9));
  const auto pages = Scan();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_TRUE(SamePicture(pages[0], device.items[1].pages[0]));
  EXPECT_TRUE(SamePicture(pages[1], device.items[1].pages[1]));
}

TEST_F(ScannerTest, CancelledDialogsAndAMissingDeviceGiveNothing) {
  // `select` and `dialog` are the fake's answers to the selection dialog and the scanner dialog;
  // `scanner` says whether GetScanner should still answer a device.
  struct Case {
    const char * what;
    HRESULT select, dialog;
    bool scanner;
  } cases[] = {
      {"selection cancelled", S_FALSE, S_OK, false},
      {"no device", WIA_S_NO_DEVICE_AVAILABLE, S_OK, false},
      {"scanner dialog cancelled", S_OK, S_FALSE, true},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    device.select = c.select;
    device.dialog = c.dialog;
    // Each case starts with one page loaded, so an empty result can come only from the cancel.
    device.items = {Feeder(1)};
    Instance * found = GetScanner(false);
    EXPECT_EQ(found != nullptr, c.scanner);
    if (!found) continue;
    eInstance_IncRef(found);
    EXPECT_EQ(WiaItem::GetBitmaps(found), nullptr);
    EXPECT_EQ(device.transfers, 0);
    // Drops the reference taken above; `found` was never stored in the fixture, so TearDown will
    // not release it.
    eInstance_DecRef(found);
  }
  // GetScanner(false) calls made in the loop above asked for device type 1 and flags 0; the call
  // that follows must add NODEFAULT.
  EXPECT_EQ(fake::Manager::selectType, 1);
  EXPECT_EQ(fake::Manager::selectFlags, 0);
  device.select = S_FALSE;
  EXPECT_EQ(GetScanner(true), nullptr);
  EXPECT_EQ(fake::Manager::selectFlags, WIA_SELECT_DEVICE_NODEFAULT);
}

TEST_F(ScannerTest, MissingInterfacesArePrintedAndSkipped) {
  fake::ItemSpec noStorage = Feeder(1), noTransfer = Feeder(1);
  noStorage.noStorage = true;
  noTransfer.noTransfer = true;
  // Each item lacks one interface. Both must be reported on stdout and skipped, leaving no page.
  device.items = {noStorage, noTransfer};
  ::testing::internal::CaptureStdout();
  const auto pages = Scan();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(pages.empty());
  EXPECT_NE(out.find("Error for WiaItem::propertyStorage (IWiaItem_QueryInterface)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Error for WiaItem::dataTransfer (IWiaItem_QueryInterface)\n"), std::string::npos) << out;

  // A creator failing with REGDB_E_CLASSNOTREG replaces the fake manager, so GetScanner must print
  // its error line and answer null.
  SetDeviceManagerCreator([](void **) -> int32_t { return REGDB_E_CLASSNOTREG; });
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(GetScanner(false), nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Error for CoCreateInstance with CLSID_WiaDevMgr\n");
}

/* A device that keeps announcing pages it never sends ends after one pass. */
TEST_F(ScannerTest, NewPagesWithoutDataEndThePasses) {
  // With `emptyNewPages` the device keeps announcing pages that carry no data; exactly one
  // transfer must follow.
  device.items.push_back(Feeder(1));
  device.items[0].emptyNewPages = true;
  EXPECT_TRUE(Scan().empty());
  EXPECT_EQ(device.transfers, 1);
}

/* Bands no device may send end the transfer with S_FALSE and drop only the page they hit: each
   kind on page 2 of 3 leaves page 1, and no further pass follows. */
TEST_F(ScannerTest, RefusedBandsEndTheTransfer) {
  // Each bad band kind is tried in both modes, with Reset between rounds so that counters do not
  // add up.
  for (int kind = 0; kind < fake::badBandKinds; kind++)
    for (bool onePerCall : {false, true}) {
      SCOPED_TRACE(std::to_string(kind) + (onePerCall ? " one page per call" : " all in one call"));
      Reset();
      device.onePagePerCall = onePerCall;
      device.items.push_back(Feeder(3));
      // Index 1 is page 2 of 3.
      device.items[0].badBandPage = 1;
      device.items[0].badBandKind = kind;
      const auto pages = Scan();
      ASSERT_EQ(pages.size(), 1u);
      EXPECT_TRUE(SamePicture(pages[0], device.items[0].pages[0]));
      EXPECT_EQ(device.bandsAnsweredFalse, 1);
      // In the one-per-call mode page 1 takes a pass and the refused page 2 takes a second one; in
      // the all-in-one mode a single pass carries both.
      EXPECT_EQ(device.transfers, onePerCall ? 2 : 1);
    }
}

/* A buffer size outside 4 KiB-16 MiB is taken as 65536: the device is given twice that. */
TEST_F(ScannerTest, BufferSizesOutsideTheirBoundsAreTheDefault) {
  // `value` is what the item reports as its buffer size; `given` is the size the program must hand
  // the device. 8192 lies within bounds and is doubled to 16384. Every other case becomes the
  // default 65536, doubled to 131072.
  struct Case {
    fake::Value value;
    ULONG given;
  } cases[] = {{fake::Long(VT_I4, 8192), 16384},
               {fake::Long(VT_I4, 1 << 30), 131072},
               {fake::Long(VT_I4, 100), 131072},
               {fake::Long(VT_I4, -5), 131072},
               {fake::Real(VT_R8, 1e300), 131072},
               {fake::Text(VT_BSTR, "big"), 131072}};
  for (const Case & c : cases) {
    Reset();
    device.items.push_back(Feeder(1));
    device.items[0].bufferSize = c.value;
    ASSERT_EQ(Scan().size(), 1u);
    // `lastBufferSize` records the size used by the last transfer.
    EXPECT_EQ(fake::lastBufferSize, c.given);
  }
}

/* ---- The COM bridge ---- */

TEST_F(ScannerTest, TheCallbackAnswersAsACOMObject) {
  Instance * callback = MyWiaDataCallback::New();
  ASSERT_NE(callback, nullptr);
  auto * unknown = reinterpret_cast<IUnknown *>(callback);
  // Set to a non-null value first, so that the test can see a failed query clear it.
  void * answer = reinterpret_cast<void *>(1);
  EXPECT_EQ(unknown->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(unknown->QueryInterface(IID_IWiaItem, &answer), E_NOINTERFACE);
  EXPECT_EQ(answer, nullptr);
  // A new callback starts at 0; the first successful query takes it to 1 and then AddRefs it,
  // giving 2.
  EXPECT_EQ(callback->_refCount, 0);
  /* The first answer raises the count of a new instance to 1 before its AddRef. */
  EXPECT_EQ(unknown->QueryInterface(IID_IWiaDataCallback, &answer), S_OK);
  EXPECT_EQ(answer, callback);
  EXPECT_EQ(callback->_refCount, 2);
  EXPECT_EQ(unknown->QueryInterface(IID_IUnknown, &answer), S_OK);
  EXPECT_EQ(callback->_refCount, 3);
  EXPECT_EQ(unknown->Release(), 2u);
  EXPECT_EQ(unknown->Release(), 1u);
  // Pooled blocks are counted before the last Release, so a drop afterwards shows the object was
  // deleted.
  const int before = LivePooledBlocks();
  EXPECT_EQ(unknown->Release(), 0u);
  EXPECT_LT(LivePooledBlocks(), before) << "the last release deletes the object";
}

TEST_F(ScannerTest, TheDeviceSeesTheCountsOfTheBridge) {
  device.items.push_back(Feeder(1));
  ASSERT_EQ(Scan().size(), 1u);
  /* After WIA's QueryInterface: 2; its AddRef 3 and Release 2; its last Release 1, which leaves
     the program's own. */
  EXPECT_EQ(device.callbackCounts, (std::vector<ULONG>{3, 2, 1}));
}

/* ---- Property readers ---- */

struct ReadCase {
  // `read` says whether the reader should succeed; `expected` is the int it should store when it
  // does.
  const char * what;
  fake::Value value;
  bool read;
  int expected;
};

TEST_F(ScannerTest, ReadPropertyLongForEveryType) {
  // From the expected values, 2.5 gives 3 and -1.5 gives -1, so halves round upward. Values beyond
  // the int range, NaN and non-numeric types must fail.
  const ReadCase cases[] = {
      {"VT_I2 sign-extended", fake::Long(VT_I2, -2), true, -2},
      {"VT_I4", fake::Long(VT_I4, -70000), true, -70000},
      {"VT_UI4", fake::Long(VT_UI4, 70000), true, 70000},
      {"VT_I1 sign-extended", fake::Long(VT_I1, -3), true, -3},
      {"VT_UI1", fake::Long(VT_UI1, 200), true, 200},
      {"VT_UI2", fake::Long(VT_UI2, 65535), true, 65535},
      {"VT_R8 2.5 rounds up", fake::Real(VT_R8, 2.5), true, 3},
      {"VT_R8 -1.5 rounds towards zero", fake::Real(VT_R8, -1.5), true, -1},
      {"VT_R4 7.25", fake::Real(VT_R4, 7.25), true, 7},
      {"VT_R8 past int", fake::Real(VT_R8, 3e9), false, 0},
      {"VT_R8 below int", fake::Real(VT_R8, -3e9), false, 0},
      {"VT_R8 NaN", fake::Real(VT_R8, std::nan("")), false, 0},
      {"VT_BSTR is no number", fake::Text(VT_BSTR, "12"), false, 0},
      {"VT_CLSID is no number", fake::Guid(WiaImgFmt_BMP), false, 0},
  };
  // The wrapper is handed the fake root storage directly, with no scan, so each type can be set
  // and read in turn.
  fake::Storage * storage = new fake::Storage(device, -1);
  Instance * wrapper = WiaPropertyStorage::New();
  eInstance_IncRef(wrapper);
  WiaPropertyStorage::Of(wrapper)->storage = static_cast<IWiaPropertyStorage *>(storage);
  PROPSPEC spec{PRSPEC_PROPID, {4118}};
  for (const ReadCase & c : cases) {
    SCOPED_TRACE(c.what);
    // Each case replaces the one value under key 4118.
    storage->values[4118] = c.value;
    // 12345 is preset so that a failed read can be seen to leave the output untouched.
    int value = 12345;
    EXPECT_EQ(ReadPropertyLong(wrapper, &spec, &value), c.read);
    EXPECT_EQ(value, c.read ? c.expected : 12345);
  }
  // Key 9 is never set in `values`.
  PROPSPEC missing{PRSPEC_PROPID, {9}};
  int value = 0;
  /* S_FALSE (no such property) is not negative: the value is empty, of no type read. */
  EXPECT_FALSE(ReadPropertyLong(wrapper, &missing, &value));
  eInstance_DecRef(wrapper);
}

TEST_F(ScannerTest, ReadPropertyGuidForEveryType) {
  // The same GUID as text in braces, 38 characters long. One character more, a cut-off string or a
  // word that is no GUID must fail.
  const std::string bmp = "{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}";
  struct GuidCase {
    const char * what;
    fake::Value value;
    bool read;
  } cases[] = {
      {"VT_CLSID", fake::Guid(WiaImgFmt_BMP), true},
      {"VT_BSTR", fake::Text(VT_BSTR, bmp), true},
      {"VT_LPWSTR", fake::Text(VT_LPWSTR, bmp), true},
      {"VT_LPSTR", fake::Text(VT_LPSTR, bmp), true},
      {"VT_LPSTR of 39 characters", fake::Text(VT_LPSTR, bmp + "}"), false},
      {"VT_LPSTR cut short", fake::Text(VT_LPSTR, bmp.substr(0, 20)), false},
      {"VT_BSTR of no GUID", fake::Text(VT_BSTR, "scanner"), false},
      {"VT_I4", fake::Long(VT_I4, 1), false},
  };
  fake::Storage * storage = new fake::Storage(device, -1);
  Instance * wrapper = WiaPropertyStorage::New();
  eInstance_IncRef(wrapper);
  WiaPropertyStorage::Of(wrapper)->storage = static_cast<IWiaPropertyStorage *>(storage);
  PROPSPEC spec{PRSPEC_PROPID, {4105}};
  for (const GuidCase & c : cases) {
    SCOPED_TRACE(c.what);
    storage->values[4105] = c.value;
    GUID guid = {};
    EXPECT_EQ(ReadPropertyGuid(wrapper, &spec, &guid), c.read);
    // The output equals BMP exactly when the read succeeded, so a failed read must leave BMP out
    // of it.
    EXPECT_EQ(IsEqualGUID(guid, WiaImgFmt_BMP), c.read);
  }
  eInstance_DecRef(wrapper);
}

/* ---- The progress window on the Test driver ---- */

int LockCount() {
  // The current hold count of the GUI application's lock mutex.
  return zovra::sys::Mutex::Of(GuiApplication::Of(zovra::gui::guiApp)->lockMutex)->lockCount;
}

TEST_F(ScannerTest, TheBarFollowsThePercentAndTheWindowShowsAroundEachTransfer) {
  device.onePagePerCall = true;
  device.items.push_back(Feeder(2));
  Instance * window = ScanningProgressWindow();
  Instance * bar = ScanningProgress::Of(window)->progressBar;
  // The window is built before the scan with its text and a range of 100, so the bar's progress
  // reads as a percent.
  EXPECT_STREQ(Window::text.Get(window), "Scanning in progress. Please wait.");
  EXPECT_EQ(ProgressBar::range.Get(bar), 100u);
  struct Seen {
    std::string what;
    bool shown;
    uint32_t progress;
    int locks;
  };
  std::vector<Seen> seen;
  // Called by the fake at each device event. It records whether the window is on screen, the bar's
  // position and the lock count at that moment.
  device.observe = [&](const char * what) {
    seen.push_back({what, Window::created.Get(window) && !Window::destroyed.Get(window), ProgressBar::progress.Get(bar),
                    LockCount()});
  };
  /* The caller scans without the application lock. */
  const int held = LockCount();
  for (int i = 0; i < held; i++) GuiApplication::Unlock(zovra::gui::guiApp);
  const auto pages = Scan();
  for (int i = 0; i < held; i++) GuiApplication::Lock(zovra::gui::guiApp);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_FALSE(Window::created.Get(window) && !Window::destroyed.Get(window)) << "hidden after the scan";

  size_t sent = 0;
  int transfers = 0;
  for (size_t i = 0; i < seen.size(); i++) {
    SCOPED_TRACE(i);
    /* Shown for each transfer, from before the device's first message to after its last. */
    EXPECT_TRUE(seen[i].shown) << seen[i].what;
    /* The device never runs with the application lock held. */
    EXPECT_EQ(seen[i].locks, 0) << seen[i].what;
    // A "transfer" event opens a transfer.
    if (seen[i].what == "transfer") {
      transfers++;
      EXPECT_EQ(seen[i].progress, 0u) << "each transfer starts at 0";
    } else if (seen[i].what == "after") {
      ASSERT_LT(sent, device.messages.size());
      const LONG message = device.messages[sent];
      const uint32_t percent = device.percents[sent++];
      if (message == IT_MSG_DATA || message == IT_MSG_DATA_HEADER || message == IT_MSG_STATUS) {
        EXPECT_EQ(seen[i].progress, percent) << "message " << message;
      }
    }
  }
  // Every message the device sent was matched by an "after" event.
  EXPECT_EQ(sent, device.messages.size());
  EXPECT_EQ(transfers, 2);
  bool full = false;
  for (const Seen & s : seen) full |= s.what == "after" && s.progress == 100;
  EXPECT_TRUE(full) << "the last band of a page fills the bar";
}

TEST_F(ScannerTest, InputDuringATransferReachesOnlyTheProgressWindow) {
  device.items.push_back(Feeder(1));
  /* The operator's main window, active. */
  Instance * main = Make("main", nullptr, 10, 10, 300, 200);
  eInstance_IncRef(main);
  ASSERT_TRUE(Window::Create(main));
  zovra::gui::ChangeActivation(main, true, true, false, true, nullptr, nullptr);
  // The desktop's active child confirms that `main` is the active root before the scan.
  ASSERT_EQ(Window::activeChild.Get(zovra::gui::DesktopWindow()), main);
  Instance * window = ScanningProgressWindow();
  bool queued = false, modalSeen = false;
  int locksAtInput = -1;
  device.observe = [&](const char * what) {
    // Acts once, at the first "before" event, so the input is queued during the transfer.
    if (std::string(what) != "before" || queued) return;
    queued = true;
    modalSeen = Window::GetModalBlocker(main) == window;
    // The log is cleared so that only events produced by the queued input are examined.
    recording::log.events.clear();
    // The queued input records the lock count it runs under, then sends `main` a key press and a
    // left click.
    zovra::gui::testing::QueueInput([main, &locksAtInput] {
      locksAtInput = LockCount();
      Window::KeyMessage(main, Window::OnKeyDown, zovra::gui::KeyCode::a, 'a');
      Window::KeyMessage(main, Window::OnKeyHit, zovra::gui::KeyCode::a, 'a');
      zovra::gui::Modifiers mods = 0;
      Window::MouseMessage(main, Window::OnLeftButtonDown, 30, 30, &mods, false, true);
      mods = 0;
      Window::MouseMessage(main, Window::OnLeftButtonUp, 30, 30, &mods, false, true);
    });
  };
  const int held = LockCount();
  for (int i = 0; i < held; i++) GuiApplication::Unlock(zovra::gui::guiApp);
  const auto pages = Scan();
  for (int i = 0; i < held; i++) GuiApplication::Lock(zovra::gui::guiApp);
  EXPECT_EQ(pages.size(), 1u);
  ASSERT_TRUE(queued);
  EXPECT_TRUE(modalSeen) << "the progress window is modal over the active root";
  // An empty queue shows that the program drained the queued input during the transfer.
  EXPECT_TRUE(zovra::gui::testing::TestDriver().input.empty()) << "the callback processed the queued input";
  EXPECT_EQ(locksAtInput, 1) << "input is processed under the application lock";
  // None of the key or button messages sent to `main` may show in the log.
  for (const std::string & e : recording::log.events) {
    EXPECT_EQ(e.find("OnKey"), std::string::npos) << e;
    EXPECT_EQ(e.find("Button"), std::string::npos) << e;
  }
  // After the scan, the modal block on `main` is lifted.
  EXPECT_EQ(Window::GetModalBlocker(main), nullptr) << "the main window is free after the scan";
  Window::Destroy(main, 0);
  eInstance_DecRef(main);
}

/* ---- Without the fake ---- */

TEST_F(ScannerTest, WithoutAScannerServiceGetScannerAnswersNull) {
  // Without a creator installed, GetScanner does not use the fake manager; its printed error is
  // captured and thrown away.
  SetDeviceManagerCreator(nullptr);
  ::testing::internal::CaptureStdout();
  Instance * found = GetScanner(false);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(found, nullptr);
  /* COM stays initialised; a second call answers as promptly. */
  EXPECT_TRUE(InitCOM());
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(GetScanner(false), nullptr);
  ::testing::internal::GetCapturedStdout();
}

}  // namespace
