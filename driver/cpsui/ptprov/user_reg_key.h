// The current user's key of one printer, read-only: "Software\<maker>\<printer
// path>[\<sub key>]" below HKEY_CURRENT_USER. The PrintTicket code reads the
// user's private watermarks, overlay forms, cached device profiles and user
// papers through it; the pages and dialogs write them.
//
// A key or value that does not exist is no error: the call succeeds and the
// caller's buffer, size and type keep what the caller put there, so a record
// the caller zeroed reads as empty and a count as 0.
#pragma once

#include <platform/errors.h>
#include <platform/registry.h>
#include <platform/types.h>

class CUserRegKey {
 public:
  // vendor: the model's vendor name in the ANSI code page, not owned; null
  // or empty stands for the maker's own name.
  explicit CUserRegKey(const char* vendor) : pszVendor(vendor) {}
  virtual ~CUserRegKey() = default;
  CUserRegKey(const CUserRegKey&) = delete;
  CUserRegKey& operator=(const CUserRegKey&) = delete;

  // Opens the printer's key, or its sub key (null or empty: none), with
  // KEY_READ. S_OK also when the key does not exist (then no key is held);
  // E_INVALIDARG for a null or empty printer path; E_FAIL for any other
  // refusal. The object holds at most one key: call Close before opening
  // another.
  HRESULT Open(const WCHAR* printer_path, const WCHAR* sub_key);

  // size: in, the buffer's size in bytes; out, the stored value's size. type
  // (may be null) receives the stored type. The value is copied only when a
  // buffer is given and holds it whole; otherwise only its size and type are
  // reported (a size query). A missing value, or a string value of no bytes,
  // changes nothing. E_INVALIDARG for a null name or size.
  HRESULT QueryValue(const WCHAR* name, void* buffer, DWORD* size, DWORD* type);

  HRESULT Close();

  bool is_open() const { return hKey.get() != nullptr; }

 protected:
  UniqueHKey hKey;
  const char* pszVendor;
};
