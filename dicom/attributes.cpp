/* The attribute properties of DICOMObject: generated setters and getters over the typed codec.
 *
 * One setter and one getter are instantiated per row of the attribute table (attributes.h); the
 * row's kind picks the typed method and its VR the text method's limit, so a row of the table is
 * all an attribute needs.
 */
#include "dicom/attributes.h"

#include <utility>

namespace zovra::dicom {

using zovra::sys::Date;
using zovra::sys::DateTime;

static constexpr bool IsVR(const char * vr, const char * wanted) { return vr[0] == wanted[0] && vr[1] == wanted[1]; }

// Chosen at compile time by row I's kind; `da` and `tm` rows never reach this setter because
// DescribeAttribute gives them SetStructAttribute.
template <size_t I>
static void SetAttribute(Instance * self, AttributeValue<I> value) {
  constexpr AttributeEntry a = attributes[I];
  if constexpr (a.kind == Kind::ul)
    DICOMObject::AddUL(self, a.group, a.element, value);
  else if constexpr (a.kind == Kind::us)
    DICOMObject::AddUS(self, a.group, a.element, value);
  else if constexpr (a.kind == Kind::text || a.kind == Kind::ui)
    DICOMObject::AddString(self, a.group, a.element, a.vr, value);
  else if constexpr (a.kind == Kind::is)
    DICOMObject::AddIS(self, a.group, a.element, value);
  else if constexpr (a.kind == Kind::ds)
    DICOMObject::AddDS(self, a.group, a.element, value);
  else if constexpr (a.kind == Kind::sq)
    DICOMObject::AddSQ(self, a.group, a.element, value);
  else if constexpr (a.kind == Kind::ow)
    DICOMObject::AddOW(self, a.group, a.element, value);
}

// Takes the date or time by pointer. Any row not `da` is added as TM, so only `da` and `tm` rows
// may be routed here.
template <size_t I>
static void SetStructAttribute(Instance * self, const AttributeValue<I> * value) {
  constexpr AttributeEntry a = attributes[I];
  if constexpr (a.kind == Kind::da)
    DICOMObject::AddDA(self, a.group, a.element, value);
  else
    DICOMObject::AddTM(self, a.group, a.element, value);
}

template <size_t I>
static AttributeValue<I> GetAttribute(Instance * self) {
  constexpr AttributeEntry a = attributes[I];
  if constexpr (a.kind == Kind::ul)
    return DICOMObject::GetUL(self, a.group, a.element);
  else if constexpr (a.kind == Kind::us)
    return DICOMObject::GetUS(self, a.group, a.element);
  else if constexpr (a.kind == Kind::ui)
    return DICOMObject::GetUI(self, a.group, a.element);
  else if constexpr (a.kind == Kind::text && (IsVR(a.vr, "LO") || IsVR(a.vr, "PN")))
    return DICOMObject::GetLO(self, a.group, a.element);
  else if constexpr (a.kind == Kind::text)
    return DICOMObject::GetSH(self, a.group, a.element); /* SH, CS and AE: at most 16 bytes */
  else if constexpr (a.kind == Kind::is)
    return DICOMObject::GetIS(self, a.group, a.element);
  else if constexpr (a.kind == Kind::ds)
    return DICOMObject::GetDS(self, a.group, a.element);
  else if constexpr (a.kind == Kind::sq)
    return DICOMObject::GetSQ(self, a.group, a.element);
  else
    return DICOMObject::GetOW(self, a.group, a.element);
}

// Writes the answer through `value` instead of returning it, to match the structure-valued
// property form.
template <size_t I>
static void GetStructAttribute(Instance * self, AttributeValue<I> * value) {
  constexpr AttributeEntry a = attributes[I];
  if constexpr (a.kind == Kind::da)
    *value = DICOMObject::GetDA(self, a.group, a.element);
  else
    *value = DICOMObject::GetTM(self, a.group, a.element);
}

template <size_t I>
static void DescribeAttribute(ClassBuilder<DICOMObject> & c) {
  constexpr Kind kind = attributes[I].kind;
  // Dates and times pair the struct setter and getter; every other kind pairs the by-value ones.
  if constexpr (kind == Kind::da || kind == Kind::tm)
    c.Property<SetStructAttribute<I>, GetStructAttribute<I>>(AttributeProperty<I>);
  else
    c.Property<SetAttribute<I>, GetAttribute<I>>(AttributeProperty<I>);
}

// The comma fold calls DescribeAttribute for 0, 1, 2 and so on in turn, so properties are
// registered in table order.
template <size_t... I>
static void DescribeAll(ClassBuilder<DICOMObject> & c, std::index_sequence<I...>) {
  (DescribeAttribute<I>(c), ...);
}

// Expands to one DescribeAttribute call per table row, attributeCount in all.
void DescribeAttributes(ClassBuilder<DICOMObject> & c) { DescribeAll(c, std::make_index_sequence<attributeCount>()); }

}  // namespace zovra::dicom
