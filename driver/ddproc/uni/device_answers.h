// devproc's small answers: the printer's network address and the device
// capabilities that depend on the installed options.
#pragma once

#include <common/records/devoption_record.h>
#include <common/tables/devoption_table.h>
#include <common/tables/model_info.h>

#include <platform/types.h>

#include <string_view>

// Characters of one bin name slot, the NUL included.
constexpr size_t kBinNameChars = 24;

// The manual address of the DevOption when its acquisition byte is set, else
// the address of the printer's port. out may be null (a buffer of size 0).
BOOL GetPrinterIPAddress(LPCWSTR printer, const DevOption* devoption, LPSTR out, DWORD size, LPDWORD needed);

// TRUE when capability is one of DC_BINS, DC_BINNAMES, DC_DUPLEX, DC_STAPLE
// and *result holds the answer; FALSE, result untouched, for any other or
// without a model record.
BOOL DeviceCapabilities(const ModelInfo* model, const DevOptFeature* features, const DevOption* devoption,
                        WORD capability, void* output, DWORD* result);

