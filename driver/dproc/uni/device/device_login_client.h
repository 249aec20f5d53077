// The device-login client: sessions to a printer through the outside
// device-login library, logins with the credentials of the private settings
// record or with saved middle-server answers, and the device lists the
// dialogs show. Every session is short: started, used and ended by
// DconCleanup within one call of a page, dialog or export.
#pragma once

#include <common/records/device_login_records.h>
#include <common/records/oemdev_record.h>
#include <common/records/sheet_context.h>

#include <platform/boundary.h>
#include <platform/types.h>

#include <span>

// Authentication kinds of the capability record.
constexpr WORD kDconAuthNone = 1;
constexpr WORD kDconAuthServer = 2;
constexpr WORD kDconAuthDevice = 3;
constexpr WORD kDconAuthMiddleServer = 4;

// The work of uiproc's DCON_ exports (exports.cpp); each answers as its
// export does. A session that started ends with DconCleanup.
DCON_Session* DconStartupAndGetAuth(HANDLE printer, LPCSTR address);
void DconCleanup(DCON_Session* session);
WORD DconGetAuthType(const DCON_Session* session);
DCON_Session* DconStartupAndConnect(HWND parent, HANDLE printer, const OEMDEV* dev, LPCSTR address, BOOL use_saved,
                                    BOOL* shown);
DCON_Session* DconHiddenStartupAndConnect(HANDLE printer, const OEMDEV* dev, LPCSTR address, BOOL use_saved,
                                          BOOL public_login);
BOOL DconRequestHeaderFooter(BOOL show, HWND parent, HANDLE printer, const OEMDEV* dev, LPCSTR address,
                             BOOL use_saved, DWORD size, void* buffer, DWORD* needed, PageWorkData* work,
                             BOOL* shown);
BOOL DconRequestOverlayList(BOOL show, HWND parent, HANDLE printer, const OEMDEV* dev, LPCSTR address,
                            BOOL use_saved, DWORD size, void* buffer, DWORD* needed, PageWorkData* work,
                            BOOL* shown);
// The device's copy-protect texts into buffer (zeros when the device gave
// none); session tells whether a login succeeded. The sheet's saved answers
// follow the cache afterwards, whatever the fetch gave.
BOOL DconRequestCopyProtectList(BOOL show, HWND parent, HANDLE printer, const OEMDEV* dev, LPCSTR address,
                                BOOL use_saved, std::span<BYTE, kDconCopyProtectListBytes> buffer, PageWorkData* work,
                                BOOL* shown, BOOL* session);
BOOL DconRequestData(BOOL show, HWND parent, HANDLE printer, const OEMDEV* dev, LPCSTR address, BOOL use_saved,
                     DCON_RequestData* request, PageWorkData* work);
// The device's profile list into buffer, with the login's failure message
// shown; session (may be null) tells whether a session was opened. The
// buffer is zero-filled first and again when the request fails; FALSE then.
// With middle-server authentication the sheet's copy of the saved answers
// follows their cache afterwards, with or without a session.
BOOL DconRequestProfileList(HWND parent, HANDLE printer, const OEMDEV* dev, LPCSTR address, BOOL use_saved,
                            std::span<BYTE, kDconProfileListBytes> buffer, PageWorkData* work, bool* session);

// Account-track kind: "None" 1, "AccountPassword" 2, "Password" 3,
// "OnWithUserAuthentication" 4, else 0.
WORD DCON_GetAcctTrackType(const DCON_Session* session);
// With the failure message (caption 8, text 441 of "MessageStr") when show
// is set; null when no session started or the login failed.
DCON_Session* DCON_StartupAndLogin(BOOL show, HWND parent, HANDLE printer, const OEMDEV* dev, LPCSTR address,
                                   BOOL use_saved, BOOL* shown);
BOOL DCON_FetchHeaderFooter(DCON_Session* session, void* buffer);
BOOL DCON_FetchOverlayList(DCON_Session* session, void* buffer);
// The texts the device registered for copy protection (388 bytes): a count
// held to 0..8, then the items.
BOOL DCON_FetchCopyProtectList(DCON_Session* session, void* buffer);
// The language tag the device's login description is asked in.
void DCON_GetMiddleServerLang(std::span<char, kDconLanguageTagChars + 1> out);
