/* What a scanner sends is outside data: random callback sequences (reasons, offsets, lengths,
   statuses, buffers) against the transfer callback, and random property types and values against
   the property readers. Nothing crashes, no page grows past its bounds, pages come only from
   whole data, and every block comes back. */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "app/scanner.h"
#include "system/file.h"
#include "tests/common/fuzz.h"
#include "tests/system/fileFixture.h"

/* Last: the system headers it brings define names the tree uses. */
#include "tests/app/fakeScanner.h"

using namespace zovra::com;
using namespace zovra::app;

namespace {

// File fixture setup plus the scanner module's registration. Every test here creates scanner
// objects, so the module must be registered first.
class ScannerFuzzTest : public FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    ASSERT_TRUE(RegisterScannerModule(app));
  }
};

/* A band offset: mostly inside the first 64 KiB, sometimes negative or far past 1 GiB. */
int32_t Offset(fuzz::Rng & rng) {
  switch (rng.Below(8)) {
    case 0: return -(int32_t)rng.Below(100000) - 1;
    case 1: return (int32_t)((1u << 30) + rng.Below(1u << 30));
    case 2: return INT_MAX;
    default: return (int32_t)rng.Below(65536);
  }
}

// The spread mirrors Offset: negative lengths, lengths past the buffer, zero, and otherwise 0 to
// the smaller of the buffer size and 20000.
int32_t Length(fuzz::Rng & rng, uint32_t bufferSize) {
  switch (rng.Below(8)) {
    case 0: return -(int32_t)rng.Below(1000) - 1;
    case 1: return (int32_t)(bufferSize + 1 + rng.Below(100000));
    case 2: return 0;
    default: return (int32_t)rng.Below(std::min<uint32_t>(bufferSize, 20000) + 1);
  }
}

TEST_F(ScannerFuzzTest, RandomCallbackSequences) {
  std::vector<BYTE> buffer(300000);
  // The largest bufferSize is 4096 << 5 = 131072, so any length the model accepts stays inside
  // this 300000-byte buffer.
  for (size_t i = 0; i < buffer.size(); i++) buffer[i] = (BYTE)(i * 7 + 3);
  /* The classes' first instance makes what stays for the run. */
  eInstance_Delete(MyWiaDataCallback::New());
  const int blocksBefore = LivePooledBlocks();
  fuzz::Run(300, [&](fuzz::Rng & rng, uint64_t) {
    Instance * callback = MyWiaDataCallback::New();
    ASSERT_NE(callback, nullptr);
    auto * d = MyWiaDataCallback::Of(callback);
    d->bufferSize = 4096u << rng.Below(6);
    auto * com = reinterpret_cast<IWiaDataCallback *>(callback);
    IWiaDataCallback * held = nullptr;
    // QueryInterface adds a reference on top of New's, which is why two Releases are needed at the
    // end.
    ASSERT_EQ(com->QueryInterface(IID_IWiaDataCallback, reinterpret_cast<void **>(&held)), S_OK);

    /* The model: the current page's end, the pages ended, and whether a band was refused. */
    int64_t current = 0;
    int pages = 0;
    bool broken = false;
    const int messages = (int)rng.Below(60);
    for (int m = 0; m < messages; m++) {
      const LONG reason = (LONG)rng.Below(9);
      const LONG status = (LONG)rng.Next();
      const LONG percent = rng.OneIn(4) ? (LONG)rng.Next() : (LONG)rng.Below(101);
      const int32_t offset = Offset(rng);
      const int32_t length = Length(rng, d->bufferSize);
      BYTE * data = rng.OneIn(10) ? nullptr : buffer.data();
      const HRESULT answer = held->BandedDataCallback(reason, status, percent, offset, length, (LONG)rng.Next(),
                                                      (LONG)rng.Next(), data);
      // In the model, a valid band raises the current page's end to offset plus length. The first
      // invalid band marks the transfer broken and empties the page. A new page counts only if it
      // is unbroken and already holds data.
      if (reason == IT_MSG_DATA && !broken) {
        // Offset plus length is summed in 64 bits so it cannot overflow. For example, offset 65535
        // with length 4096 is valid, while offset 2^30 with length 1 is not. A zero length is
        // valid even with no data.
        const bool valid = offset >= 0 && length >= 0 && (uint32_t)length <= d->bufferSize &&
                           (int64_t)offset + length <= (1ll << 30) && (length == 0 || data);
        if (!valid) {
          broken = true;
          current = 0;
        } else if (length > 0) {
          current = std::max<int64_t>(current, (int64_t)offset + length);
        }
      } else if (reason == IT_MSG_NEW_PAGE && !broken && current > 0) {
        pages++;
        current = 0;
      }
      // Once broken, every data message, including the one that broke it, is answered S_FALSE.
      // Every other message is answered S_OK, including reasons with no meaning to the callback.
      ASSERT_EQ(answer, reason == IT_MSG_DATA && broken ? S_FALSE : S_OK) << "message " << m;
    }
    ASSERT_EQ(d->pageCount, pages);
    ASSERT_EQ(d->broken != 0, broken);
    // The page file holds exactly the bytes up to the highest band end, and is empty after a break
    // or a new page.
    ASSERT_EQ((int64_t)zovra::sys::File::GetSize(d->file), current);
    for (int p = 0; p < d->pageCount; p++) ASSERT_GT(zovra::sys::File::GetSize(d->pages[p]), 0u);
    // Release counts show the callback held two references: one from New and one from
    // QueryInterface.
    ASSERT_EQ(held->Release(), 1u);
    ASSERT_EQ(held->Release(), 0u);
  });
  EXPECT_EQ(LivePooledBlocks(), blocksBefore);
}

TEST_F(ScannerFuzzTest, RandomPropertyTypesAndValues) {
  fake::Device device;
  // Property 7 holds each round's value. One round in 10 asks for property 8 instead, and both
  // readers must refuse it.
  auto * storage = new fake::Storage(device, -1);
  Instance * wrapper = WiaPropertyStorage::New();
  eInstance_IncRef(wrapper);
  WiaPropertyStorage::Of(wrapper)->storage = static_cast<IWiaPropertyStorage *>(storage);
  const VARTYPE types[] = {VT_EMPTY, VT_I1, VT_UI1, VT_I2, VT_UI2, VT_I4, VT_UI4, VT_R4,
                           VT_R8,    VT_CLSID, VT_LPSTR, VT_BSTR, VT_LPWSTR};
  const std::string guidText = "{B96B3CAA-0728-11D3-9D7B-0000F81EF32E}";
  fuzz::Run(2000, [&](fuzz::Rng & rng, uint64_t) {
    fake::Value v;
    v.vt = types[rng.Below(sizeof types / sizeof types[0])];
    v.integer = (int64_t)rng.Next();
    switch (rng.Below(4)) {
      case 0: v.real = std::nan(""); break;
      case 1: v.real = (double)(int64_t)rng.Next() / (double)(1 + rng.Below(1000)); break;
      case 2: v.real = std::ldexp((double)(rng.Below(2000)) - 1000, (int)rng.Below(80) - 40); break;
      default: v.real = (double)rng.Below(4000000000u) - 2000000000.0; break;
    }
    v.guid = {(unsigned long)rng.Next(), (unsigned short)rng.Next(), (unsigned short)rng.Next(), {1, 2, 3, 4, 5, 6, 7, 8}};
    if (rng.OneIn(2)) {
      v.text = guidText;
      const size_t changes = rng.Below(3);
      // Text is either the GUID text with up to two bytes changed and maybe one extra trailing
      // byte, or up to 80 random bytes. Every byte is nonzero, so no text ends early.
      for (size_t c = 0; c < changes; c++) v.text[rng.Below(v.text.size())] = (char)(1 + rng.Below(127));
      if (rng.OneIn(4)) v.text += (char)(1 + rng.Below(255));
    } else {
      const size_t n = rng.Below(80);
      for (size_t c = 0; c < n; c++) v.text += (char)(1 + rng.Below(255));
    }
    storage->values[7] = v;
    PROPSPEC spec{PRSPEC_PROPID, {rng.OneIn(10) ? 8u : 7u}};
    int value = 777;
    const bool read = ReadPropertyLong(wrapper, &spec, &value);
    if (!read) {
      // A failed read must leave the caller's value untouched.
      ASSERT_EQ(value, 777);
    }
    if (read && (v.vt == VT_R8 || v.vt == VT_R4)) {
      const double real = v.vt == VT_R4 ? (double)(float)v.real : v.real;
      // Reals round by adding 0.5 and truncating, so 2.5 gives 3 and −2.5 gives −2. VT_R4 values
      // are first narrowed through float, as the stored property would be.
      ASSERT_EQ(value, (int)std::trunc(real + 0.5));
    }
    GUID guid = {};
    const bool gotGuid = ReadPropertyGuid(wrapper, &spec, &guid);
    // Only a CLSID property is compared; other types may still read as a GUID, for example from
    // GUID text.
    if (gotGuid && spec.propid == 7 && v.vt == VT_CLSID) {
      ASSERT_TRUE(IsEqualGUID(guid, v.guid));
    }
    if (spec.propid != 7) {
      ASSERT_FALSE(read || gotGuid);
    }
  });
  eInstance_DecRef(wrapper);
}

}  // namespace
