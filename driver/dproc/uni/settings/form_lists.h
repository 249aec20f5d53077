// The user's overlay form lists of a printer, in the user's key of the
// printer ("FormCount" and the rows "Form<n>" from 1): form files on this
// computer (a path per row) for models whose overlay dialog works on files,
// forms stored on the device ("file,form name,location") for the others.
// A list is read whole when opened, edited in memory and written back whole
// by its save, which replaces the stored rows in one transaction.
#pragma once

#include "form_files.h"

#include <common/records/form_file_header.h>
#include <common/records/form_list_limits.h>

#include <platform/registry.h>
#include <platform/types.h>

#include <list>
#include <memory>
#include <string>
#include <string_view>

// The model's overlay kind: 0 device forms only, 1 host forms only (also
// when the model does not say), 2 host and device forms.
int OverlayKind();

inline constexpr size_t kFormPathChars = 520;       // a stored host row, NUL included
inline constexpr size_t kDevFormFileChars = 40;     // a device form's file name
inline constexpr size_t kDevFormNameBytes = 64;     // its form name, NUL included

struct HostFormNode {
  std::u16string szPath;
  FormFileHeader header{};
};
struct HostFormList {
  UniqueHKey key;
  std::list<HostFormNode> nodes;
};
using HostFormListPtr = std::unique_ptr<HostFormList>;

// The stored list without the rows whose file is missing or no form file;
// null when the user's key cannot be had. The maker name is the process's
// whatever the caller passes.
HostFormListPtr OpenHostFormList(LPCWSTR maker, LPCWSTR printer_name, LPCWSTR driver_name);
// Appends path when its form header reads; the new node, else null.
HostFormNode* AddHostFormItem(LPCWSTR path, HostFormList* list);
BOOL RemoveHostFormItem(HostFormList* list, HostFormNode* node);
BOOL SaveHostFormList(HostFormList* list);
// The path row "Form<number>" holds in the list's store as it stands (the
// list may have dropped it when opened); empty when there is none. There is
// no INI-file store on this platform: the user's key is the only one.
std::u16string ReadHostFormRow(const HostFormList* list, int number);
BOOL CloseHostFormList(HostFormListPtr list);

struct DevFormNode {
  char szFname[kDevFormFileChars + 1]{};
  char szFormName[kDevFormNameBytes]{};
  DWORD bOnDevice = 0;
  DWORD bRegistered = 0;  // only registered entries are stored
  DWORD dwSrcType = 0;
};
struct DevFormList {
  UniqueHKey key;
  std::list<DevFormNode> nodes;
};
using DevFormListPtr = std::unique_ptr<DevFormList>;

// The stored entries, each registered; a second row of the same file name
// (case aside) and location is dropped.
DevFormListPtr OpenDevFormList(LPCWSTR maker, LPCWSTR printer_name, LPCWSTR driver_name);
// A new unregistered entry (the name cut to 40 characters, no form name);
// null when the list already has that name (case aside) at that location.
DevFormNode* AddDevFormItem(DevFormList* list, LPCSTR file_name, DWORD location);
DevFormNode* FindDevFormItem(DevFormList* list, LPCSTR file_name, DWORD location);
BOOL RemoveDevFormItem(DevFormList* list, DevFormNode* node);
BOOL SaveDevFormList(DevFormList* list);
BOOL CloseDevFormList(DevFormListPtr list);

// The text up to the first comma (at most 259 characters) into field (260
// characters); its length.
int SplitFormListField(std::u16string_view text, LPWSTR field);
