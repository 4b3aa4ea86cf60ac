// libffi link test: a call prepared at run time with the platform's default ABI reaches a C
// function with the right arguments and brings its result back.
#include <ffi.h>

#include <cstdint>

#include <gtest/gtest.h>

namespace {

int32_t weightedSum(int32_t a, int32_t b, double scale) { return static_cast<int32_t>((a + 2 * b) * scale); }

}  // namespace

TEST(FfiLink, CallsFunctionThroughPreparedInterface) {
  ffi_type * argTypes[] = {&ffi_type_sint32, &ffi_type_sint32, &ffi_type_double};
  ffi_cif cif;
  ASSERT_EQ(ffi_prep_cif(&cif, FFI_DEFAULT_ABI, 3, &ffi_type_sint32, argTypes), FFI_OK);

  int32_t a = 7, b = -3;
  double scale = 10.0;
  void * args[] = {&a, &b, &scale};
  ffi_arg result = 0;  // integer results are widened to a full register
  ffi_call(&cif, FFI_FN(weightedSum), &result, args);
  EXPECT_EQ(static_cast<int32_t>(result), weightedSum(a, b, scale));
  EXPECT_EQ(static_cast<int32_t>(result), 10);
}
