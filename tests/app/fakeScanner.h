/* A fake feeder scanner: in-process COM objects that present a device through the WIA 1.0
 * interfaces the scanner module uses, as a WIA 2.0 driver's device does through them.
 *
 * The device manager's SelectDeviceDlg answers the root item, S_FALSE (cancelled) or
 * WIA_S_NO_DEVICE_AVAILABLE; the root's DeviceDlg the chosen items in a CoTaskMemAlloc array, or
 * S_FALSE. Property storages hold the values drivers keep, in the VARIANT types drivers use, and
 * record every write. idtGetBandedData plays the item's stack of pages through the callback
 * (a data header, bands at rising offsets with their percent, status messages, IT_MSG_NEW_PAGE
 * between pages, IT_MSG_TERMINATION), all pages in one call or one page per call, and answers
 * as a feeder does. It uses the callback as COM does and records the counts it saw.
 *
 * Page p is a BMP (in memory, or a file with its header) whose pixels come from PageColor, so a
 * loaded page is checked pixel by pixel against the numbers that made it.
 */
#pragma once

#include <wia.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fake {

/* One page of the stack: its size, depth (8 or 24) and the number its pixels come from. */
struct Page {
  int width;
  int height;
  int bits;
  int seed;
};

/* The palette of the 8-bit pages, entry i. */
inline uint32_t PaletteEntry(int seed, int i) {
  return (uint32_t)((i * 3 + seed) & 0xFF) << 16 | (uint32_t)((255 - i) & 0xFF) << 8 | (uint32_t)((i * 7 + seed * 11) & 0xFF);
}

/* The colour (0xRRGGBB) of pixel (x, y) of a page. */
inline uint32_t PageColor(const Page & page, int x, int y) {
  if (page.bits == 8) return PaletteEntry(page.seed, (x * 5 + y * 3 + page.seed) & 0xFF);
  return (uint32_t)((x * 7 + y * 13 + page.seed * 41) & 0xFF) << 16 | (uint32_t)((x + y * 5 + page.seed) & 0xFF) << 8 |
         (uint32_t)((x * 11 + y * 17 + page.seed * 3) & 0xFF);
}

inline void Put32(std::vector<uint8_t> & out, uint32_t v) {
  for (int i = 0; i < 4; i++) out.push_back((uint8_t)(v >> (8 * i)));
}
inline void Put16(std::vector<uint8_t> & out, uint16_t v) {
  out.push_back((uint8_t)v);
  out.push_back((uint8_t)(v >> 8));
}

/* The page as BMP bytes: bottom-up rows padded to 4 bytes; `memory` leaves out the file header. */
inline std::vector<uint8_t> PageBytes(const Page & page, bool memory) {
  const uint32_t rowBytes = ((uint32_t)page.width * (uint32_t)page.bits / 8 + 3) & ~3u;
  const uint32_t paletteBytes = page.bits == 8 ? 256 * 4 : 0;
  const uint32_t pixelsAt = (memory ? 0 : 14) + 40 + paletteBytes;
  std::vector<uint8_t> out;
  if (!memory) {
    out.push_back('B');
    out.push_back('M');
    Put32(out, pixelsAt + rowBytes * (uint32_t)page.height);
    Put32(out, 0);
    Put32(out, pixelsAt);
  }
  Put32(out, 40);
  Put32(out, (uint32_t)page.width);
  Put32(out, (uint32_t)page.height);
  Put16(out, 1);
  Put16(out, (uint16_t)page.bits);
  Put32(out, 0);
  Put32(out, rowBytes * (uint32_t)page.height);
  Put32(out, 11811); /* 300 dpi */
  Put32(out, 11811);
  Put32(out, page.bits == 8 ? 256 : 0);
  Put32(out, 0);
  if (page.bits == 8)
    for (int i = 0; i < 256; i++) Put32(out, PaletteEntry(page.seed, i));
  for (int y = page.height - 1; y >= 0; y--) {
    const size_t start = out.size();
    for (int x = 0; x < page.width; x++) {
      if (page.bits == 8) {
        out.push_back((uint8_t)((x * 5 + y * 3 + page.seed) & 0xFF));
      } else {
        const uint32_t c = PageColor(page, x, y);
        out.push_back((uint8_t)c);
        out.push_back((uint8_t)(c >> 8));
        out.push_back((uint8_t)(c >> 16));
      }
    }
    while (out.size() - start < rowBytes) out.push_back(0);
  }
  return out;
}

/* A property value as a driver keeps it. */
struct Value {
  VARTYPE vt = VT_EMPTY;
  int64_t integer = 0; /* VT_I1..VT_UI4 */
  double real = 0;     /* VT_R4, VT_R8 */
  GUID guid = {};      /* VT_CLSID */
  std::string text;    /* VT_LPSTR, VT_BSTR, VT_LPWSTR (ASCII) */
};

inline Value Long(VARTYPE vt, int64_t v) {
  Value value;
  value.vt = vt;
  value.integer = v;
  return value;
}
inline Value Real(VARTYPE vt, double v) {
  Value value;
  value.vt = vt;
  value.real = v;
  return value;
}
inline Value Guid(const GUID & g) {
  Value value;
  value.vt = VT_CLSID;
  value.guid = g;
  return value;
}
inline Value Text(VARTYPE vt, const std::string & text) {
  Value value;
  value.vt = vt;
  value.text = text;
  return value;
}

/* One write the program made. */
struct Write {
  int item; /* -1: the root item */
  PROPID id;
  VARTYPE vt;
  LONG integer;
  GUID guid;
  PROPID firstName;
};

/* One chosen item. */
struct ItemSpec {
  std::vector<Page> pages;    /* the stack in the feeder */
  bool memoryPreferred = false;
  bool refuseBMP = false;
  bool refuseMemoryBMP = false;
  bool refuseTymed = false;
  bool noStorage = false;
  bool noTransfer = false;
  int jamPage = -1;           /* the page the paper jams in, half-way through */
  int cancelPage = -1;        /* the page the device cancels, half-way through */
  HRESULT lastAnswer = S_OK;  /* the answer of the transfer that delivers the last page */
  bool emptyNewPages = false; /* announces a new page in every call and sends none */
  /* Half-way through this page a band no device may send: BadBand's kind. */
  int badBandPage = -1;
  int badBandKind = 0;
  Value bufferSize = Long(VT_I4, 65536);
};

/* The bands a broken device sends, by kind. */
enum BadBand { negativeOffset, negativeLength, longerThanBuffer, pastOneGiB, noBuffer, badBandKinds };

/* What the device says and does. */
struct Device {
  HRESULT select = S_OK; /* SelectDeviceDlg's answer */
  HRESULT dialog = S_OK; /* DeviceDlg's answer */
  bool feeder = true;
  Value devType = Long(VT_I4, 0x00010000 | 3);
  bool onePagePerCall = false;
  std::vector<ItemSpec> items;
  /* The first item's pages made in advance, in the format it is scanned in (a benchmark times
     the program, not the making of the pages); empty: made while they are played. */
  std::vector<std::vector<uint8_t>> prepared;

  /* Recorded. */
  std::vector<Write> writes;
  int live = 0;                     /* fake COM objects not yet released */
  std::vector<ULONG> callbackCounts; /* the callback's count after each AddRef and Release of ours */
  int transfers = 0;                /* idtGetBandedData calls */
  int bandsAnsweredFalse = 0;
  std::vector<HWND> parents;        /* the parent window of each dialog */
  std::vector<uint32_t> percents;   /* the percent of each message sent */
  std::vector<LONG> messages;       /* and its reason */
  /* Called around each message sent (true before it, false after) and at each transfer's start. */
  std::function<void(const char * what)> observe;
  /* The cursors of the stacks: the next page of each item. */
  std::vector<size_t> next;
};

/* The transfer buffer size the program gave the last transfer. */
inline ULONG lastBufferSize = 0;

template <typename Interface>
class Object : public Interface {
 public:
  Object(Device & device, const IID & iid) : device_(device), iid_(iid) { device_.live++; }
  virtual ~Object() { device_.live--; }
  HRESULT WINAPI QueryInterface(REFIID iid, void ** object) override {
    if (!object) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, iid_)) {
      AddRef();
      *object = static_cast<Interface *>(this);
      return S_OK;
    }
    return Query(iid, object);
  }
  ULONG WINAPI AddRef() override { return ++count_; }
  ULONG WINAPI Release() override {
    const ULONG left = --count_;
    if (!left) delete this;
    return left;
  }

 protected:
  virtual HRESULT Query(REFIID, void ** object) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  Device & device_;

 private:
  const IID & iid_;
  ULONG count_ = 1;
};

class Storage : public Object<IWiaPropertyStorage> {
 public:
  Storage(Device & device, int item) : Object(device, IID_IWiaPropertyStorage), item_(item) {}
  std::map<PROPID, Value> values;

  HRESULT WINAPI ReadMultiple(ULONG count, const PROPSPEC specs[], PROPVARIANT values_[]) override {
    if (count != 1 || !specs || !values_ || specs[0].ulKind != PRSPEC_PROPID) return E_INVALIDARG;
    PropVariantInit(&values_[0]);
    auto found = values.find(specs[0].propid);
    if (found == values.end()) return S_FALSE;
    const Value & v = found->second;
    PROPVARIANT & out = values_[0];
    out.vt = v.vt;
    switch (v.vt) {
      case VT_I1: out.cVal = (CHAR)v.integer; break;
      case VT_UI1: out.bVal = (BYTE)v.integer; break;
      case VT_I2: out.iVal = (SHORT)v.integer; break;
      case VT_UI2: out.uiVal = (USHORT)v.integer; break;
      case VT_I4: out.lVal = (LONG)v.integer; break;
      case VT_UI4: out.ulVal = (ULONG)v.integer; break;
      case VT_R4: out.fltVal = (float)v.real; break;
      case VT_R8: out.dblVal = v.real; break;
      case VT_CLSID:
        out.puuid = static_cast<GUID *>(CoTaskMemAlloc(sizeof(GUID)));
        *out.puuid = v.guid;
        break;
      case VT_LPSTR:
        out.pszVal = static_cast<char *>(CoTaskMemAlloc(v.text.size() + 1));
        memcpy(out.pszVal, v.text.c_str(), v.text.size() + 1);
        break;
      case VT_BSTR:
      case VT_LPWSTR: {
        std::wstring wide(v.text.begin(), v.text.end());
        if (v.vt == VT_BSTR) {
          out.bstrVal = SysAllocStringLen(wide.c_str(), (UINT)wide.size());
        } else {
          out.pwszVal = static_cast<wchar_t *>(CoTaskMemAlloc((wide.size() + 1) * sizeof(wchar_t)));
          memcpy(out.pwszVal, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
        }
        break;
      }
      default: break;
    }
    return S_OK;
  }
  HRESULT WINAPI WriteMultiple(ULONG count, const PROPSPEC specs[], const PROPVARIANT values_[], PROPID first) override {
    if (count != 1 || !specs || !values_ || specs[0].ulKind != PRSPEC_PROPID) return E_INVALIDARG;
    const PROPVARIANT & v = values_[0];
    Write w{item_, specs[0].propid, v.vt, v.vt == VT_I4 ? v.lVal : 0, {}, first};
    if (v.vt == VT_CLSID && v.puuid) w.guid = *v.puuid;
    device_.writes.push_back(w);
    if (item_ >= 0) {
      const ItemSpec & spec = device_.items[(size_t)item_];
      if (w.id == WIA_IPA_TYMED && (spec.refuseTymed || v.vt != VT_I4 || v.lVal != TYMED_CALLBACK)) return E_INVALIDARG;
      if (w.id == WIA_IPA_FORMAT) {
        if (v.vt != VT_CLSID || !v.puuid) return E_INVALIDARG;
        if (IsEqualGUID(*v.puuid, WiaImgFmt_BMP) && spec.refuseBMP) return E_INVALIDARG;
        if (IsEqualGUID(*v.puuid, WiaImgFmt_MEMORYBMP) && spec.refuseMemoryBMP) return E_INVALIDARG;
        format = *v.puuid;
      }
    }
    return S_OK;
  }
  HRESULT WINAPI DeleteMultiple(ULONG, const PROPSPEC[]) override { return E_NOTIMPL; }
  HRESULT WINAPI ReadPropertyNames(ULONG, const PROPID[], LPOLESTR[]) override { return E_NOTIMPL; }
  HRESULT WINAPI WritePropertyNames(ULONG, const PROPID[], const LPOLESTR[]) override { return E_NOTIMPL; }
  HRESULT WINAPI DeletePropertyNames(ULONG, const PROPID[]) override { return E_NOTIMPL; }
  HRESULT WINAPI Commit(DWORD) override { return E_NOTIMPL; }
  HRESULT WINAPI Revert() override { return E_NOTIMPL; }
  HRESULT WINAPI Enum(IEnumSTATPROPSTG **) override { return E_NOTIMPL; }
  HRESULT WINAPI SetTimes(const FILETIME *, const FILETIME *, const FILETIME *) override { return E_NOTIMPL; }
  HRESULT WINAPI SetClass(REFCLSID) override { return E_NOTIMPL; }
  HRESULT WINAPI Stat(STATPROPSETSTG *) override { return E_NOTIMPL; }
  HRESULT WINAPI GetPropertyAttributes(ULONG, PROPSPEC[], ULONG[], PROPVARIANT[]) override { return E_NOTIMPL; }
  HRESULT WINAPI GetCount(ULONG *) override { return E_NOTIMPL; }
  HRESULT WINAPI GetPropertyStream(GUID *, IStream **) override { return E_NOTIMPL; }
  HRESULT WINAPI SetPropertyStream(GUID *, IStream *) override { return E_NOTIMPL; }

  GUID format = WiaImgFmt_BMP; /* the format written last */

 private:
  int item_;
};

class Transfer : public Object<IWiaDataTransfer> {
 public:
  Transfer(Device & device, int item, Storage * storage) : Object(device, IID_IWiaDataTransfer), item_(item), storage_(storage) {
    storage_->AddRef();
  }
  ~Transfer() override { storage_->Release(); }

  HRESULT WINAPI idtGetData(LPSTGMEDIUM, IWiaDataCallback *) override { return E_NOTIMPL; }
  HRESULT WINAPI idtQueryGetData(WIA_FORMAT_INFO *) override { return E_NOTIMPL; }
  HRESULT WINAPI idtEnumWIA_FORMAT_INFO(IEnumWIA_FORMAT_INFO **) override { return E_NOTIMPL; }
  HRESULT WINAPI idtGetExtendedTransferInfo(PWIA_EXTENDED_TRANSFER_INFO) override { return E_NOTIMPL; }

  HRESULT WINAPI idtGetBandedData(PWIA_DATA_TRANSFER_INFO info, IWiaDataCallback * given) override {
    device_.transfers++;
    if (info) lastBufferSize = info->ulBufferSize;
    if (device_.observe) device_.observe("transfer");
    if (!info || !given || info->ulSize != sizeof(WIA_DATA_TRANSFER_INFO) || info->ulBufferSize < 1024)
      return E_INVALIDARG;
    IWiaDataCallback * callback = nullptr;
    if (given->QueryInterface(IID_IWiaDataCallback, reinterpret_cast<void **>(&callback)) != S_OK || !callback)
      return E_NOINTERFACE;
    device_.callbackCounts.push_back(callback->AddRef());
    device_.callbackCounts.push_back(callback->Release());
    const HRESULT answer = Play(callback, info->ulBufferSize);
    device_.callbackCounts.push_back(callback->Release());
    return answer;
  }

 private:
  HRESULT Send(IWiaDataCallback * callback, LONG message, LONG status, LONG percent, LONG offset, LONG length,
               BYTE * buffer) {
    device_.percents.push_back((uint32_t)percent);
    device_.messages.push_back(message);
    if (device_.observe) device_.observe("before");
    HRESULT r = callback->BandedDataCallback(message, status, percent, offset, length, 0, 0, buffer);
    if (device_.observe) device_.observe("after");
    if (r == S_FALSE) device_.bandsAnsweredFalse++;
    return r;
  }

  /* Sends the page's bad band; true when the callback refused it. */
  bool BadBandAnswered(IWiaDataCallback * callback, const ItemSpec & spec, ULONG bufferSize, std::vector<BYTE> & buffer) {
    LONG offset = 0, length = 16;
    BYTE * data = buffer.data();
    switch (spec.badBandKind) {
      case negativeOffset: offset = -16; break;
      case negativeLength: length = -1; break;
      case longerThanBuffer: length = (LONG)bufferSize + 1; break;
      case pastOneGiB: offset = (1 << 30) - 8; break;
      case noBuffer: data = nullptr; break;
      default: break;
    }
    return Send(callback, IT_MSG_DATA, IT_STATUS_TRANSFER_TO_CLIENT, 50, offset, length, data) == S_FALSE;
  }

  HRESULT Play(IWiaDataCallback * callback, ULONG bufferSize) {
    ItemSpec & spec = device_.items[(size_t)item_];
    size_t & next = device_.next[(size_t)item_];
    if (next >= spec.pages.size()) return WIA_ERROR_PAPER_EMPTY;
    const bool memory = IsEqualGUID(storage_->format, WiaImgFmt_MEMORYBMP);
    std::vector<BYTE> buffer(bufferSize);
    WIA_DATA_CALLBACK_HEADER header = {sizeof header, storage_->format, (LONG)bufferSize,
                                       (LONG)(spec.pages.size() - next)};
    memcpy(buffer.data(), &header, sizeof header);
    if (Send(callback, IT_MSG_DATA_HEADER, IT_STATUS_TRANSFER_TO_CLIENT, 0, 0, sizeof header, buffer.data()) != S_OK)
      return S_FALSE;
    if (spec.emptyNewPages) {
      Send(callback, IT_MSG_NEW_PAGE, IT_STATUS_TRANSFER_TO_CLIENT, 100, 0, 0, nullptr);
      Send(callback, IT_MSG_TERMINATION, IT_STATUS_TRANSFER_TO_CLIENT, 100, 0, 0, nullptr);
      return S_OK;
    }
    /* The driver's bands fill half the buffer: the other half is the one being filled. */
    const size_t band = bufferSize / 2;
    do {
      const int index = (int)next;
      const std::vector<uint8_t> bytes =
          item_ == 0 && next < device_.prepared.size() ? device_.prepared[next] : PageBytes(spec.pages[next], memory);
      Send(callback, IT_MSG_STATUS, IT_STATUS_TRANSFER_FROM_DEVICE, 0, 0, 0, nullptr);
      for (size_t offset = 0, length = 0; offset < bytes.size(); offset += length) {
        if (offset >= bytes.size() / 2 && (index == spec.jamPage || index == spec.cancelPage)) {
          Send(callback, IT_MSG_TERMINATION, IT_STATUS_TRANSFER_TO_CLIENT, 0, 0, 0, nullptr);
          next++;
          return index == spec.jamPage ? WIA_ERROR_PAPER_JAM : S_FALSE;
        }
        if (offset >= bytes.size() / 2 && index == spec.badBandPage && BadBandAnswered(callback, spec, bufferSize, buffer)) {
          Send(callback, IT_MSG_TERMINATION, IT_STATUS_TRANSFER_TO_CLIENT, 0, 0, 0, nullptr);
          next++;
          return S_FALSE;
        }
        length = std::min(band, bytes.size() - offset);
        /* A page that goes wrong half-way sends its first half whole, however small it is. */
        const bool special = index == spec.jamPage || index == spec.cancelPage || index == spec.badBandPage;
        if (special && offset < bytes.size() / 2 && offset + length > bytes.size() / 2) length = bytes.size() / 2 - offset;
        memcpy(buffer.data(), bytes.data() + offset, length);
        const LONG percent = (LONG)((offset + length) * 100 / bytes.size());
        if (Send(callback, IT_MSG_DATA, IT_STATUS_TRANSFER_TO_CLIENT, percent, (LONG)offset, (LONG)length,
                 buffer.data()) == S_FALSE) {
          Send(callback, IT_MSG_TERMINATION, IT_STATUS_TRANSFER_TO_CLIENT, 0, 0, 0, nullptr);
          next++;
          return S_FALSE;
        }
      }
      next++;
      if (next < spec.pages.size()) Send(callback, IT_MSG_NEW_PAGE, IT_STATUS_TRANSFER_TO_CLIENT, 100, 0, 0, nullptr);
    } while (!device_.onePagePerCall && next < spec.pages.size());
    Send(callback, IT_MSG_TERMINATION, IT_STATUS_TRANSFER_TO_CLIENT, 100, 0, 0, nullptr);
    return next < spec.pages.size() ? S_OK : spec.lastAnswer;
  }

  int item_;
  Storage * storage_;
};

class Item : public Object<IWiaItem> {
 public:
  Item(Device & device, int item) : Object(device, IID_IWiaItem), item_(item) {}

  HRESULT WINAPI GetItemType(LONG *) override { return E_NOTIMPL; }
  HRESULT WINAPI AnalyzeItem(LONG) override { return E_NOTIMPL; }
  HRESULT WINAPI EnumChildItems(IEnumWiaItem **) override { return E_NOTIMPL; }
  HRESULT WINAPI DeleteItem(LONG) override { return E_NOTIMPL; }
  HRESULT WINAPI CreateChildItem(LONG, BSTR, BSTR, IWiaItem **) override { return E_NOTIMPL; }
  HRESULT WINAPI EnumRegisterEventInfo(LONG, const GUID *, IEnumWIA_DEV_CAPS **) override { return E_NOTIMPL; }
  HRESULT WINAPI FindItemByName(LONG, BSTR, IWiaItem **) override { return E_NOTIMPL; }
  HRESULT WINAPI DeviceCommand(LONG, const GUID *, IWiaItem **) override { return E_NOTIMPL; }
  HRESULT WINAPI GetRootItem(IWiaItem **) override { return E_NOTIMPL; }
  HRESULT WINAPI EnumDeviceCapabilities(LONG, IEnumWIA_DEV_CAPS **) override { return E_NOTIMPL; }
  HRESULT WINAPI DumpItemData(BSTR *) override { return E_NOTIMPL; }
  HRESULT WINAPI DumpDrvItemData(BSTR *) override { return E_NOTIMPL; }
  HRESULT WINAPI DumpTreeItemData(BSTR *) override { return E_NOTIMPL; }
  HRESULT WINAPI Diagnostic(ULONG, BYTE *) override { return E_NOTIMPL; }

  HRESULT WINAPI DeviceDlg(HWND parent, LONG flags, LONG intent, LONG * count, IWiaItem *** items) override {
    device_.parents.push_back(parent);
    if (item_ >= 0 || !count || !items || flags || intent) return E_INVALIDARG;
    *count = 0;
    *items = nullptr;
    if (device_.dialog != S_OK) return device_.dialog;
    const size_t n = device_.items.size();
    auto ** array = static_cast<IWiaItem **>(CoTaskMemAlloc(n * sizeof(IWiaItem *)));
    for (size_t i = 0; i < n; i++) array[i] = new Item(device_, (int)i);
    device_.next.assign(n, 0);
    *count = (LONG)n;
    *items = array;
    return S_OK;
  }

 protected:
  HRESULT Query(REFIID iid, void ** object) override {
    *object = nullptr;
    const ItemSpec * spec = item_ >= 0 ? &device_.items[(size_t)item_] : nullptr;
    if (IsEqualIID(iid, IID_IWiaPropertyStorage) && !(spec && spec->noStorage)) {
      *object = static_cast<IWiaPropertyStorage *>(SharedStorage());
      return S_OK;
    }
    if (IsEqualIID(iid, IID_IWiaDataTransfer) && spec && !spec->noTransfer) {
      Storage * storage = SharedStorage();
      *object = static_cast<IWiaDataTransfer *>(new Transfer(device_, item_, storage));
      storage->Release();
      return S_OK;
    }
    return E_NOINTERFACE;
  }

 private:
  /* Every query answers the same storage, as one item has one property set; the item holds one
     reference of its own. */
  Storage * SharedStorage() {
    if (!storage_) {
      storage_ = new Storage(device_, item_);
      if (item_ < 0) {
        storage_->values[WIA_DIP_DEV_TYPE] = device_.devType;
        storage_->values[WIA_DPS_DOCUMENT_HANDLING_SELECT] = Long(VT_I4, device_.feeder ? FEEDER : FLATBED);
      } else {
        const ItemSpec & spec = device_.items[(size_t)item_];
        storage_->values[WIA_IPA_PREFERRED_FORMAT] = Guid(spec.memoryPreferred ? WiaImgFmt_MEMORYBMP : WiaImgFmt_BMP);
        storage_->values[WIA_IPA_BUFFER_SIZE] = spec.bufferSize;
        storage_->values[WIA_IPA_TYMED] = Long(VT_I4, TYMED_FILE);
      }
    }
    storage_->AddRef();
    return storage_;
  }

 public:
  ~Item() override {
    if (storage_) storage_->Release();
  }

 private:
  int item_;
  Storage * storage_ = nullptr;
};

class Manager : public Object<IWiaDevMgr> {
 public:
  explicit Manager(Device & device) : Object(device, IID_IWiaDevMgr) {}
  HRESULT WINAPI EnumDeviceInfo(LONG, IEnumWIA_DEV_INFO **) override { return E_NOTIMPL; }
  HRESULT WINAPI CreateDevice(BSTR, IWiaItem **) override { return E_NOTIMPL; }
  HRESULT WINAPI SelectDeviceDlgID(HWND, LONG, LONG, BSTR *) override { return E_NOTIMPL; }
  HRESULT WINAPI GetImageDlg(HWND, LONG, LONG, LONG, IWiaItem *, BSTR, GUID *) override { return E_NOTIMPL; }
  HRESULT WINAPI RegisterEventCallbackProgram(LONG, BSTR, const GUID *, BSTR, BSTR, BSTR, BSTR) override {
    return E_NOTIMPL;
  }
  HRESULT WINAPI RegisterEventCallbackInterface(LONG, BSTR, const GUID *, IWiaEventCallback *, IUnknown **) override {
    return E_NOTIMPL;
  }
  HRESULT WINAPI RegisterEventCallbackCLSID(LONG, BSTR, const GUID *, const GUID *, BSTR, BSTR, BSTR) override {
    return E_NOTIMPL;
  }
  HRESULT WINAPI AddDeviceDlg(HWND, LONG) override { return E_NOTIMPL; }

  HRESULT WINAPI SelectDeviceDlg(HWND parent, LONG type, LONG flags, BSTR * id, IWiaItem ** root) override {
    device_.parents.push_back(parent);
    selectType = type;
    selectFlags = flags;
    if (!root || id) return E_INVALIDARG;
    *root = nullptr;
    if (device_.select != S_OK) return device_.select;
    *root = new Item(device_, -1);
    return S_OK;
  }
  static inline LONG selectType = -1, selectFlags = -1;
};

/* The device the creation function hands out; tests set it before GetScanner. */
inline Device * current = nullptr;

inline int32_t CreateManager(void ** manager) {
  if (!current) return REGDB_E_CLASSNOTREG;
  *manager = static_cast<IWiaDevMgr *>(new Manager(*current));
  return S_OK;
}

}  // namespace fake
