// The middle-server login dialog has no resource template: its controls come
// from the items of the cached login description. This builds the item list
// the dialog works with, the in-memory template with every item's control
// ids, and the pixel layout that places and shows the controls when the
// dialog opens.
#pragma once

#include <common/records/middle_server_records.h>

#include <platform/memory.h>
#include <platform/types.h>
#include <platform/window.h>

#include <cstddef>
#include <memory>
#include <span>

struct MSAuthDlgState;

// Fixed controls of the dialog.
constexpr int kMSAuthPublicUser = 999;

// First ids of each counter.
constexpr int kMSAuthLabelIds = 1000;
constexpr int kMSAuthTextIds = 1500;
constexpr int kMSAuthNumberIds = 2000;
constexpr int kMSAuthChoiceIds = 2500;
constexpr int kMSAuthDateIds = 3000;
constexpr int kMSAuthListIds = 3500;
constexpr int kMSAuthText9Ids = 4500;
constexpr int kMSAuthText10Ids = 5000;

// Every control of the template gets this much of the block, the header the rest.
constexpr size_t kMSAuthControlBytes = 210;
constexpr size_t kMSAuthHeaderBytes = 94;

// Date-time layouts (kind 4).
constexpr BYTE kDateLayoutYearToMinute = 1;
constexpr BYTE kDateLayoutDate = 2;
constexpr BYTE kDateLayoutTime = 3;
constexpr BYTE kDateLayoutAll = 4;

// The date-time fields, in control order (edit s + field, label L + field).
enum MSAuthDateField { kDateYear, kDateMonth, kDateDay, kDateHour, kDateMinute, kDateZone };

struct MSAuthItemNode {
  int nKind = 0;
  int nCtrlId = 0;     // main control: edit, first radio, first date field, list, message label
  int nLabelId = 0;    // label, or the group box of kind 3, or the first label of kind 4
  int nExtraId = 0;    // the group box of kind 4
  const char* pszLabel = nullptr;  // within the item's 64-byte field
  const MiddleServerItem* pItem = nullptr;
  const void* pBlock = nullptr;    // the item's kind block; none for kinds 7, 8 and unknown kinds
  std::unique_ptr<MSAuthItemNode> next;

  MSAuthItemNode() = default;
  MSAuthItemNode(const MSAuthItemNode&) = delete;
  MSAuthItemNode& operator=(const MSAuthItemNode&) = delete;
  ~MSAuthItemNode();  // unlinks the chain without recursing
};

// One node per item, in order; a count below 0 counts as 0 and only the first
// ten items are taken. Always TRUE (the list is empty without items).
BOOL MSAuth_BuildItemList(const MiddleServerSetting* setting, std::unique_ptr<MSAuthItemNode>* head);

// True when the item's entry style gives it an edit (kinds 1 and 2: style 1
// plain or 2 masked; kinds 9 and 10 always plain).
bool MSAuth_HasEdit(const MSAuthItemNode& node);
// True for a kind 1 or 2 item masked by its entry style.
bool MSAuth_IsMasked(const MSAuthItemNode& node);
// The layout byte of a kind 4 item, other values counted as 4.
BYTE MSAuth_DateLayout(const MSAuthItemNode& node);
// Whether a kind 4 item's layout shows a field.
bool MSAuth_DateShows(BYTE layout, MSAuthDateField field);

// The number of controls of the template for these items (the block holds
// that many times 210 bytes plus 94).
size_t MSAuth_ControlCount(const MSAuthItemNode* head);

// A zeroed global block holding the classic template, or none when memory or
// the block's room ran out; writes each node's control ids. The caller frees
// the block (GlobalFree) after the dialog has ended.
HGLOBAL MSAuth_BuildDialogTemplate(MSAuthDlgState* state);
// Writes the template into a zeroed block; false, with nothing written past
// the block, when it has no room for the header or a control.
bool MSAuth_WriteTemplate(std::span<std::byte> block, MSAuthItemNode* head);
// The same over an item list (the state's list).
HGLOBAL MSAuth_BuildTemplateForItems(MSAuthItemNode* head);

// Places, shows and enables every control of the items and the fixed
// controls, sizes the window and centres it on the desktop (it stays hidden
// or shown as it was).
void MSAuth_LayoutControls(HWND dialog, MSAuthItemNode* head);
// A kind 4 item at column left and row top; the rectangle it took.
RECT MSAuth_LayoutDateTime(HWND dialog, const MSAuthItemNode& node, int left, int top);
