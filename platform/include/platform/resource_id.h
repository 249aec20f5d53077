// Names that are either a string or a 16-bit number (resource ids, class
// atoms): a number travels in the pointer itself, with the high bits zero.
#pragma once

#include <platform/types.h>

inline LPWSTR MAKEINTRESOURCEW(WORD id) { return reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(id)); }
inline LPSTR MAKEINTRESOURCEA(WORD id) { return reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(id)); }
inline bool IS_INTRESOURCE(const void* name) { return (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0; }
inline LPWSTR MAKEINTATOM(ATOM atom) { return MAKEINTRESOURCEW(atom); }
// The number of a name for which IS_INTRESOURCE holds.
inline WORD resource_id_of(const void* name) { return static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)); }
