// The UI plug-in's links to the printer itself: which options and paper the
// device reports installed (through devproc, loaded for one query), the
// authentication kinds it uses (through uiproc), and the device's encryption
// passphrase, kept only in enciphered form. Results are small codes so that
// the printer set-up, the sheets and the job start can each say what went
// wrong; a caller's DevOption changes only when the query succeeded.
#pragma once

#include <common/records/devoption_record.h>
#include <common/tables/devoption_table.h>
#include <common/records/oemdev_record.h>
#include <common/host/printer_port_status.h>

#include <platform/types.h>

#include <cstddef>
#include <span>
#include <string_view>

struct ModelInfo;
struct MediaTypeLists;

// Results of AcquireDeviceInfo; 0 to 8 are the DeviceAddressStatus codes of
// the address lookup, passed on as they are.
enum DeviceQueryResult : int {
  kDevQueryDone = kDevAddrFound,
  kDevQueryMissingArgument = kDevAddrMissingArgument,
  kDevQueryNoExport = kDevAddrNoExport,
  kDevQueryCannotOpen = kDevAddrCannotOpen,
  kDevQueryNotSupported = kDevAddrUsbJobsQueued + 1,
  kDevQuerySnmpOff = 10,
  kDevQueryNoAnswer = 11,
  kDevQueryOutOfMemory = 12,
  kDevQueryUsbOptionsFailed = 13,
  kDevQueryUsbTraysFailed = 14,
};

// The 64-byte address buffer of the device queries: up to 63 characters.
constexpr size_t kDeviceLinkAddressBytes = 64;

// The device's address through devproc, or whether its USB port can take a
// request (usb_flag 1, empty address). Result 0 to 8.
int GetDeviceLinkAddress(bool usb_allowed, HMODULE devproc, LPCWSTR printer_name, const DevOption* devoption,
                         int* usb_flag, std::span<char, kDeviceLinkAddressBytes> address);

// Asks the device for its installed options (one request per feature of the
// option table, at most one per DevOption entry) and the media in its input
// trays (the model's trays but the automatic one, at most one per tray slot).
// uiproc may be null; so may both changed flags. On 0 devoption holds the
// device's answers; on any other result it is untouched.
int AcquireDeviceInfo(bool usb_allowed, HMODULE devproc, LPCWSTR printer_name, const ModelInfo* model,
                      const DevOptFeature* features, HMODULE uiproc, const MediaTypeLists* media,
                      DevOption* devoption, int* options_changed, int* trays_changed);

// The value of the first row whose keyword equals keyword ignoring case;
// false for an empty keyword or no such row.
bool FindNamedValue(const OptionItem* list, std::string_view keyword, int32_t* value);

// The query at printer set-up, when devoption asks for automatic acquisition:
// devproc and uiproc from the plug-in's folder, no USB route; on success the
// answers are written as the printer's "DevOption". True when devoption was
// refreshed.
bool RefreshDevOptionAtInit(LPCWSTR printer_name, DevOption& devoption);

// The job's user authentication and account tracking as the model and the
// installed options have them.
bool IsDevUserAuthOn(const ModelInfo* model, const DevOption& devoption);
bool IsDevAccountTrackOn(const ModelInfo* model, const DevOption& devoption);
// Whether the job needs the device's encryption passphrase: the model has
// the encryption key feature, and authentication or account tracking is on
// or the output goes to the device's secure storage (nOutputMethod 3).
bool NeedsDevEncryptionKey(const OEMDEV& dev, const DevOption& devoption);

// The device setting types of ParseEncryptionKeyType.
constexpr int kDevEncryptionFactoryDefault = 1;
constexpr int kDevEncryptionUserDefined = 2;

// Stores the device passphrase (length bytes of text) enciphered by the
// process's credential cipher, with "EncryptionKey" 1 only for a
// user-defined passphrase that was stored. Without a cipher nothing is
// stored and "EncryptionKey" is 0: the record lands in printer data, where a
// plain passphrase must never go. A failed encipher leaves the stored
// passphrase as it was. Returns 0.
int StoreDevEncryptionKey(HANDLE printer, const char* text, size_t length, int type, DevOption* devoption);
