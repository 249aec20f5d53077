// DevOption: the printer-wide record of which option of each device option
// feature is installed, how the input trays are loaded, how the device is
// reached and a few printer-wide settings. It is stored as printer data
// ("DevOption", and the administrator's "DefaultDevOption"), carried in the
// settings text and embedded in the device DEVMODE, so every field keeps its
// byte offset: little-endian byte fields, offsets asserted below.
#pragma once

#include <platform/le.h>
#include <platform/types.h>

#include <cstddef>
#include <cstdint>
#include <utility>

constexpr DWORD kDevOptionSize = 972;
constexpr size_t kDevOptionTraySlots = 10;
// Features past this many are in the device option table but have no entry.
constexpr size_t kDevOptionMaxFeatures = 64;

// One input tray slot: what is loaded in the tray named szTray.
struct DevTraySlot {
  char szTray[32];  // an input tray keyword; empty when the slot is unused
  Le<int32_t> nTrayId;
  Le<int16_t> PaperSize;    // paper id
  Le<int16_t> PaperDir;     // 1 portrait, 2 landscape, -1 unknown
  Le<int16_t> PaperType;    // media type number
  Le<int16_t> PaperWeight;  // media weight number
  Le<int16_t> PaperColor;   // media colour number
  BYTE PaperPrePunched;
  BYTE reserved;
};
static_assert(sizeof(DevTraySlot) == 48);
static_assert(offsetof(DevTraySlot, szTray) == 0);
static_assert(offsetof(DevTraySlot, nTrayId) == 32);
static_assert(offsetof(DevTraySlot, PaperSize) == 36);
static_assert(offsetof(DevTraySlot, PaperDir) == 38);
static_assert(offsetof(DevTraySlot, PaperType) == 40);
static_assert(offsetof(DevTraySlot, PaperWeight) == 42);
static_assert(offsetof(DevTraySlot, PaperColor) == 44);
static_assert(offsetof(DevTraySlot, PaperPrePunched) == 46);
static_assert(offsetof(DevTraySlot, reserved) == 47);

struct DevOption {
  DevTraySlot TraySlot[kDevOptionTraySlots];
  Le<int16_t> EncryptionKey;    // the device's encryption key switch, 0 or 1
  BYTE szEncPassphrase[73];     // enciphered with the credential cipher; never deciphered here
  BYTE reserved_555;
  Le<int16_t> nEncPassphraseLen;
  BYTE Vistaweb;                // the device web utility switch
  BYTE reserved_559;
  Le<int16_t> AutoAcquisition;
  BYTE CustomAcquisition;       // 0: the address of the printer's port; 2: IPAddress
  BYTE reserved_563;
  Le<char16_t> IPAddress[64];
  Le<uint32_t> OptionCount;     // valid entries of Option
  Le<uint32_t> Option[kDevOptionMaxFeatures];  // per feature: the position of the installed option
  Le<int16_t> EMFSpool;
  Le<int16_t> DisplayConstMsg;
  Le<int16_t> UseServerForm;
  Le<int16_t> FirstSheetAll;
  Le<int16_t> HardSecurityMode;
  Le<int16_t> bVerifyAuthBeforePrint;
  Le<int16_t> bAuthDialogAtPrint;
  Le<int16_t> ConfirmFaxNumber;
  BYTE reserved_968[4];
};

#define DEVOPTION_FIELD_AT(member, offset, size)                              \
  static_assert(offsetof(DevOption, member) == (offset) &&                     \
                    sizeof(std::declval<DevOption&>().member) == (size),       \
                "DevOption." #member " must be " #size " bytes at offset " #offset)
DEVOPTION_FIELD_AT(TraySlot, 0, 480);
DEVOPTION_FIELD_AT(EncryptionKey, 480, 2);
DEVOPTION_FIELD_AT(szEncPassphrase, 482, 73);
DEVOPTION_FIELD_AT(reserved_555, 555, 1);
DEVOPTION_FIELD_AT(nEncPassphraseLen, 556, 2);
DEVOPTION_FIELD_AT(Vistaweb, 558, 1);
DEVOPTION_FIELD_AT(reserved_559, 559, 1);
DEVOPTION_FIELD_AT(AutoAcquisition, 560, 2);
DEVOPTION_FIELD_AT(CustomAcquisition, 562, 1);
DEVOPTION_FIELD_AT(reserved_563, 563, 1);
DEVOPTION_FIELD_AT(IPAddress, 564, 128);
DEVOPTION_FIELD_AT(OptionCount, 692, 4);
DEVOPTION_FIELD_AT(Option, 696, 256);
DEVOPTION_FIELD_AT(EMFSpool, 952, 2);
DEVOPTION_FIELD_AT(DisplayConstMsg, 954, 2);
DEVOPTION_FIELD_AT(UseServerForm, 956, 2);
DEVOPTION_FIELD_AT(FirstSheetAll, 958, 2);
DEVOPTION_FIELD_AT(HardSecurityMode, 960, 2);
DEVOPTION_FIELD_AT(bVerifyAuthBeforePrint, 962, 2);
DEVOPTION_FIELD_AT(bAuthDialogAtPrint, 964, 2);
DEVOPTION_FIELD_AT(ConfirmFaxNumber, 966, 2);
DEVOPTION_FIELD_AT(reserved_968, 968, 4);
#undef DEVOPTION_FIELD_AT
static_assert(sizeof(DevOption) == kDevOptionSize);

// The process-wide default: zero until the model data fills the tray media,
// the initial settings and the installed-option defaults at start-up.
DevOption& default_devoption();
