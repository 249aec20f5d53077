// The VARIANT subset the driver uses: empty and null, integers, reals,
// booleans, BSTRs, interface pointers and untyped by-reference pointers
// (handles carried in property bags). VariantClear frees what the VARIANT
// owns: a BSTR is freed, an interface released; a VT_BYREF value is borrowed.
#pragma once

#include <platform/bstr.h>
#include <platform/com.h>

#include <string_view>

using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_BSTR = 8,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_UNKNOWN = 13,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_BYREF = 0x4000,
};

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;
    LONG lVal;
    BYTE bVal;
    SHORT iVal;
    FLOAT fltVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    BSTR bstrVal;
    IUnknown* punkVal;
    PVOID byref;
    CHAR cVal;
    USHORT uiVal;
    ULONG ulVal;
    ULONGLONG ullVal;
    INT intVal;
    UINT uintVal;
  };
};
using VARIANTARG = VARIANT;
static_assert(sizeof(VARIANT) == 16);

void VariantInit(VARIANT* v);
// DISP_E_BADVARTYPE for a type outside the subset (the VARIANT is left alone).
HRESULT VariantClear(VARIANT* v);
// Clears dst, then copies src: a new BSTR, an added reference.
HRESULT VariantCopy(VARIANT* dst, const VARIANT* src);

// RAII VARIANT: cleared on destruction, deep-copied on copy.
class Variant : public VARIANT {
 public:
  Variant() { VariantInit(this); }
  // VT_BSTR holding a copy of text; throws std::bad_alloc when it cannot be made.
  explicit Variant(std::u16string_view text);
  static Variant from_long(LONG v);
  static Variant from_bool(bool v);
  // VT_UNKNOWN with a reference of its own.
  static Variant from_unknown(IUnknown* p);
  Variant(const Variant& o);
  Variant& operator=(const Variant& o);
  ~Variant() { VariantClear(this); }
  // The text of a VT_BSTR (empty for any other type).
  std::u16string_view text() const;
};
