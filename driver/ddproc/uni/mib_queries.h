// The device queries over SNMP: each opens its own session with the read
// community, asks one variable per GetRequest and closes the session before
// it returns. Every query fails without a last-error value while the SNMP
// table is not bound; the transport's last-error values are passed on.
#pragma once

#include <common/records/device_query_records.h>
#include <common/records/form_list_limits.h>
#include <common/tables/model_info.h>

#include <platform/types.h>

#include <chrono>
#include <cstddef>

BOOL MibIsAccessOK(const char* address);
BOOL MibIsModelOK(const char* address);
BOOL MibOptionRequest(const char* address, UINT count, OptionReqItem* rows);
BOOL GetPrinterInfoMib(const char* address, BOOL* model_ok, UINT option_count, OptionReqItem* options,
                       UINT tray_count, TrayStatusItem* trays);
BOOL MibMrkSupRequest(const char* address, UINT count, MrkSupReqItem* rows);
MIB_OverlayInfo* MibOverlayRequest(const char* address, int selector);
// model null: the model does not use device-link profiles.
MIB_ProfileInfo* MibProfileRequest(const char* address, const ModelInfo* model);

// Every query above is one question of the device, over within the state's
// question budget (kDeviceQuestionBudget) in all, whatever the device
// answers: a request never runs past it (its session is opened again with a
// time-out that fits what is left), and a query that has not ended by then
// fails with ERROR_TIMEOUT (the access check and the options of
// GetPrinterInfoMib share one). The table walks end once their rows fill
// what their readers take (the overlay form list; the profile lists of the
// colour pages, whose items are numbered 128 apart, each row of the table
// going into one list or two).
constexpr size_t kMibOverlayRowsMax = kFormListMax;
constexpr size_t kMibProfileRowsMax = 128;
// The walks with a budget of their own.
MIB_OverlayInfo* MibOverlayRequestWithin(const char* address, int selector, std::chrono::milliseconds budget);
MIB_ProfileInfo* MibProfileRequestWithin(const char* address, const ModelInfo* model,
                                         std::chrono::milliseconds budget);

// The read community sessions are opened with: the driver folder's key
// settings file names it, else "public".
constexpr char kDefaultReadCommunity[] = "public";
