// devproc's exports as uiproc, psuiplug and the host program bind them by
// name. The first 24 are the ones uiproc binds at attach, in its order; the
// five table descriptors after them no library of the package calls.
#pragma once

#include <common/peers/peer_binding.h>

#include <platform/types.h>

// Incomplete types are enough here, since the signatures below only pass or return pointers to
// these structs; code that looks inside one needs its full definition. They are declared at global
// scope, ahead of the namespace, so that the signatures name the program's own types and not new
// ones inside peers::devproc.
struct DevOptFeature;
struct DevOption;
struct DEVMODEW;
struct MIB_CMProfReqInfoRec;
struct MIB_ModelCheckInfoRec;
struct MIB_MrkSupReqInfoRec;
struct MIB_OptionReqInfoRec;
struct MIB_OverlayInfo;
struct MIB_OvlReqInfoRec;
struct MIB_ProfileInfo;
struct ModelInfo;
struct MrkSupItem;
struct MrkSupReqItem;
struct OptionReqItem;
struct PrnViewInfo;
struct TrayStatusItem;
struct UsbStatusTable;

// Each entry hands X three arguments: the export's name, its return type and its parameter list.
// The parentheses around the list are needed because the preprocessor splits arguments at bare
// commas; with them, the three parameters of DrawPrinterView arrive as one argument. Notes inside
// the list must be block comments, as the joined lines would let a line comment swallow all
// entries after it. Binding by name does not compare types, so a signature that differs from
// devproc's own still compiles and goes wrong only when called.
#define PEERS_DEVPROC_EXPORTS(X)                                                                                  \
  X(DrawPrinterView, void, (HDC dc, const RECT* area, const PrnViewInfo* info))                                   \
  X(MIB_IsAccessOK, BOOL, (LPSTR address))                                                                        \
  X(MIB_IsModelOK, BOOL, (LPSTR address))                                                                         \
  X(MIB_OptionRequest, BOOL, (LPSTR address, UINT count, OptionReqItem* rows))                                    \
  X(MIB_MrkSupRequest, BOOL, (LPSTR address, UINT count, MrkSupReqItem* rows))                                    \
  X(MIB_OverlayRequest, MIB_OverlayInfo*, (LPSTR address, int selector))                                          \
  X(MIB_FreeOverlayInfo, void, (void* info))                                                                      \
  X(MIB_ProfileRequest, MIB_ProfileInfo*, (LPSTR address))                                                        \
  X(MIB_FreeProfileInfo, void, (void* info))                                                                      \
  X(GET_MrkSupItemList, const MrkSupItem*, ())                                                                    \
  X(DrawLogoImage, void, (HDC dc, HWND page, const RECT* ignored, int page_number))                               \
  X(DrawLogoVersionTab, void, (HDC dc, void* reserved, int x, int y))                                             \
  /* The settings record is passed on and never read. */                                                         \
  X(DDProc_DeviceCapabilities, BOOL,                                                                              \
    (const ModelInfo* model, const DevOptFeature* features, const DEVMODEW* ignored, const DevOption* devoption, \
     WORD capability, void* output, DWORD* result))                                                               \
  X(DDProc_DlgProc, INT_PTR,                                                                                      \
    (UINT template_id, HWND window, UINT message, WPARAM wparam, LPARAM lparam, BOOL* handled))                   \
  X(DDProc_FeatureNameItemTable, void*, ())                                                                       \
  X(DDProc_FeatureNameValuePtr, void*, ())                                                                        \
  X(DDProc_GetPrinterIPAddress, BOOL,                                                                             \
    (LPCWSTR printer_name, const DevOption* devoption, LPSTR address, DWORD size, LPDWORD needed))                \
  X(DDProc_IsEnableBdcLib, BOOL, ())                                                                              \
  X(DDProc_GetPrinterInfo_MIB, BOOL,                                                                              \
    (LPSTR address, BOOL * model_ok, UINT option_count, OptionReqItem * options, UINT tray_count,                 \
     TrayStatusItem * trays))                                                                                     \
  X(DDProc_GetPrinterStatus_USB, UsbStatusTable*, (HANDLE printer))                                               \
  X(DDProc_DeletePrinterStatus_USB, void, (UsbStatusTable * table))                                               \
  X(DDProc_IsSupportModel_USB, BOOL, (HANDLE printer, UsbStatusTable* table))                                     \
  X(DDProc_OptionRequest_USB, BOOL, (HANDLE printer, UsbStatusTable* table, UINT count, OptionReqItem* rows))     \
  X(DDProc_InputTrayStatus_USB, BOOL, (HANDLE printer, UsbStatusTable* table, UINT count, TrayStatusItem* rows))  \
  X(MIB_ModelCheckInfo, MIB_ModelCheckInfoRec*, ())                                                               \
  X(MIB_OptionReqInfo, MIB_OptionReqInfoRec*, ())                                                                 \
  X(MIB_MrkSupReqInfo, MIB_MrkSupReqInfoRec*, ())                                                                 \
  X(MIB_OvlReqInfo, MIB_OvlReqInfoRec*, ())                                                                       \
  X(MIB_CMProfReqInfo, MIB_CMProfReqInfoRec*, ())

namespace peers::devproc {

// Inline, so all files that include this header share one array.
inline constexpr char16_t kFileName[] = u"devproc.so";

// Expands the list once per export with PEER_EXPORT_TYPE in the place of X. It stands inside the
// namespace, so whatever it declares for devproc stays apart from declarations of the same name
// elsewhere.
PEERS_DEVPROC_EXPORTS(PEER_EXPORT_TYPE)

struct Calls {
  // Here the list's name is passed without arguments, so it is not expanded until PEER_CALLS
  // applies it. Both uses draw on the one list: an export added, removed or changed there reaches
  // the line above and this struct together, with no second place to keep in step.
  PEER_CALLS(PEERS_DEVPROC_EXPORTS)
};

using Library = Loaded<Calls>;

}  // namespace peers::devproc
