// Favourite settings: named snapshots of a sheet's settings record and lists,
// kept for every user of the printer (printer data) or for the current user
// (the printer's per-user key), and the in-memory list a sheet works on.
#pragma once

#include "setting_data.h"

#include <common/records/oemdev_record.h>
#include <common/ui/sheet_accessors.h>

#include <platform/registry.h>
#include <platform/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// One favourite: the node owns its UTF-16 body, so freeing the node frees
// the body.
struct EasySetNode {
  DWORD bDefault;
  DWORD bPrivate;  // the Default counts as shared
  SettingHeader header;  // dwBodySize is the body's length in bytes
  char16_t* body;        // bodyStorage's characters
  EasySetNode* pPrev;
  EasySetNode* pNext;
  std::unique_ptr<char16_t[]> bodyStorage;
};

// The favourites combo's drop-down tip state, owned by the combo: the tip
// texts (a favourite's comment by combo index), the windows and timer of the
// open drop-down, and the last highlighted index (-1 none).
struct EasySetTip {
  int nIndex = 0;
  char16_t szComment[261] = {};
};
struct EasySetTipState {
  std::vector<EasySetTip> tips;
  HWND hCombo = nullptr;
  HWND hPage = nullptr;
  UINT_PTR nTimerId = 0;
  HWND hTip = nullptr;
  int nLastHighlighted = -1;
};

struct EasySetList {
  EasySetNode* pHead = nullptr;
  EasySetNode* pTail = nullptr;
  EasySetNode* pCurrent = nullptr;
  EasySetTipState tip;
};

// Limits of the stored form: chunk size, the chunk count a stream may have
// (64 MiB), the order table and its row length.
inline constexpr size_t kEasySetChunk = 16384;
inline constexpr DWORD kEasySetMaxChunks = 4096;
inline constexpr size_t kEasySetOrderRows = 50;
inline constexpr size_t kEasySetOrderRowChars = 191;

// One order row: the favourite's kind and name.
struct EasySetOrderRow {
  BOOL bPrivate;
  char16_t szName[32];
};

// A recall selection of all zeros: new favourites, the Default, imports.
inline constexpr BYTE kEasySetDefaultRecall[kRestoreItems] = {};

// Reads in one store transaction: read value by value, a save another sheet
// makes meanwhile could give a count and chunks (or a shared and a private
// list) that do not belong together. It writes nothing of its own; its
// commit keeps what calls inside it wrote and hands the decision to a
// caller's transaction when there is one.
class EasySetReadScope {
 public:
  EasySetReadScope() = default;
  EasySetReadScope(const EasySetReadScope&) = delete;
  EasySetReadScope& operator=(const EasySetReadScope&) = delete;
  ~EasySetReadScope() {
    if (scope_.status() == ERROR_SUCCESS) static_cast<void>(scope_.commit());
  }

 private:
  platform::StoreTransaction scope_;
};

// Nodes: allocation and release (null when memory runs out).
EasySetNode* EasySet_AllocNode(const SettingHeader& header, std::span<const char16_t> body);
// A node whose body of chars characters (terminated behind them) the caller
// fills.
EasySetNode* EasySet_AllocNodeFor(const SettingHeader& header, size_t chars);
void EasySet_FreeNode(EasySetNode* node);
// A node not (yet) in a list.
struct EasySetNodeFree {
  void operator()(EasySetNode* node) const { EasySet_FreeNode(node); }
};
using UniqueEasySetNode = std::unique_ptr<EasySetNode, EasySetNodeFree>;

// The favourites of a stored stream (headers and bodies back to back)
// appended to list; the first record that does not fit, has an odd body or
// a header the list refuses ends the walk, the favourites before it kept.
void EasySet_AppendStream(platform::ValueStream& stream, BOOL is_private, EasySetList* list);

// Why the settings a favourite gives cannot be used (the check a settings
// import makes, refused_oemdev_value, and for the watermarks its recall
// takes refused_watermark_value): the field and its value, or empty. A
// favourite, however it was stored, must never hold the sheet to settings
// from which no ticket, capabilities or job can be made.
std::string EasySet_RefusedSettings(const OEMDEV& record, const SettingData* lists);

// Creating and loading.
EasySetNode* EasySet_CreateFromSettings(LPCWSTR name, LPCWSTR comment, const BYTE* recall, BOOL is_default,
                                        BOOL icon_on, WORD icon_no, HANDLE printer, LPCWSTR printer_name,
                                        const OEMDEV* settings, SheetHandle sheet);
EasySetNode* EasySet_LoadDefaultData(HANDLE printer);
EasySetNode* EasySet_LoadFile(LPCWSTR path, LPCWSTR new_name, LPCWSTR new_comment);
EasySetNode* EasySet_CreateFromDoc(SettingDoc* doc);
BOOL EasySet_ReadFileHeader(LPCWSTR path, SettingHeader* out);
EasySetList* EasySet_LoadList(SheetHandle sheet);
void EasySet_LoadShared(HANDLE printer, EasySetList* list);
// The per-user key is the printer's key under the process's maker name
// (user_key.h), as for every other per-user list of the printer.
void EasySet_LoadPrivate(LPCWSTR printer_name, LPCWSTR driver_name, EasySetList* list);
void EasySet_ReadOrder(LPCWSTR printer_name, LPCWSTR driver_name, std::vector<EasySetOrderRow>* order);
// Both from one read of the per-user key (a sheet's load needs both).
void EasySet_LoadPrivateWithOrder(LPCWSTR printer_name, LPCWSTR driver_name, EasySetList* list,
                                  std::vector<EasySetOrderRow>* order);
void EasySet_ApplyOrder(std::span<const EasySetOrderRow> order, EasySetList* list);

// List operations. FreeList frees every node and empties the list; the list
// itself stays (DestroyList frees both).
BOOL EasySet_Append(EasySetList* list, EasySetNode* node, BOOL is_private);
EasySetNode* EasySet_FindByName(EasySetList* list, LPCWSTR name, BOOL is_private);
// Takes node out of list (head, tail and current follow); the caller keeps
// the node.
void EasySet_Remove(EasySetList* list, EasySetNode* node);
EasySetNode* EasySet_Clone(const EasySetNode* node);
void EasySet_FreeList(EasySetList* list);
void EasySet_DestroyList(EasySetList* list);
// A list of its own on the heap, destroyed with its nodes by its owner
// unless released (a sheet's list is released into its work data).
struct EasySetListDestroyer {
  void operator()(EasySetList* list) const { EasySet_DestroyList(list); }
};
using UniqueEasySetList = std::unique_ptr<EasySetList, EasySetListDestroyer>;
UniqueEasySetList EasySet_NewList();

// Settings.
void EasySet_FindCurrent(SheetHandle sheet, EasySetList* list, BOOL verify);
BOOL EasySet_MatchesSettings(SheetHandle sheet, const EasySetNode* node);
// Both leave the settings (and for Apply the sheet's lists, favourite state
// and public DEVMODE) as they were when the favourite cannot be read or
// gives settings that cannot be used (refused_oemdev_value, and for its
// watermarks refused_watermark_value); Apply then says why in *refused (the
// field and its value), FALSE.
BOOL EasySet_ParseInto(SheetHandle sheet, const EasySetNode* node, OEMDEV* settings);
BOOL EasySet_Apply(const EasySetNode* node, SheetHandle sheet, std::string* refused = nullptr);
// The node made again with its header written into its body; the new node
// takes the old one's place in list (its links, and head, tail or current
// when given) and the old one is freed. Null, the old node untouched, on
// any failure.
EasySetNode* EasySet_RebuildBody(EasySetNode* node, EasySetList* list);

// Saving: each is one store transaction (callers may join them into one of
// their own); FALSE and nothing changed on any failure.
BOOL EasySet_SaveShared(EasySetList* list, HANDLE printer);
BOOL EasySet_SaveSharedByName(EasySetList* list, LPCWSTR printer_name);
BOOL EasySet_SavePrivate(EasySetList* list, LPCWSTR printer_name, LPCWSTR driver_name);
BOOL EasySet_SaveOrder(EasySetList* list, LPCWSTR printer_name, LPCWSTR driver_name);
