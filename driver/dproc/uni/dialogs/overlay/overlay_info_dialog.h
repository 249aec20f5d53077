// The overlay information dialog the Stamp page opens: the forms of the
// sheet's form list (template 119 for host forms, 195 for device forms),
// the details of the host form the page chose, Import and Delete, and on
// which pages and on which side the overlay is laid.
#pragma once

#include <platform/types.h>
#include <platform/window.h>

#include <string>

constexpr int kOverlayInfoHostTemplate = 119;
constexpr int kOverlayInfoDeviceTemplate = 195;

// The details of a host form node (a HostFormNode) as 1436 shows them: one
// "label\tvalue\r\n" line per detail, the folder followed by an empty line.
// The header is read again from the file; one that does not read shows the
// name, the file name and the folder only.
std::u16string OverlayFormDetails(const void* node);

INT_PTR OverlayInfoDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
