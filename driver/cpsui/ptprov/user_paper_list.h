// The printer's user papers as extra options of the paper features: the
// spooler's forms on a model whose printer language takes them ("PS", "XPS"),
// else the custom papers the server dialog keeps in the printer data
// "CustomPaperData". A reader lives for one call.
#pragma once

#include <cpsui/ptprov/user_reg_key.h>

#include <platform/le.h>
#include <platform/types.h>

#include <cstdint>
#include <string>
#include <vector>

// A spooler form's paper value: this bit and the form's position + 1.
inline constexpr int32_t kSpoolerFormBit = 0x1000;

// One user paper or form.
struct UserPaperEntry {
  int32_t nValue = 0;           // 512 to 522, or kSpoolerFormBit | n
  std::string strOptionName;    // "UserPaper%04d" of the value
  std::string strDisplayName;   // ANSI; empty when it cannot be converted
  int32_t nWidth = 0;           // 0.001 mm
  int32_t nLength = 0;
};

// A user paper's size in 0.01 mm (cut to whole 0.1 mm) and in dots.
struct FormSize {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t WidthDot = 0;
  int32_t HeightDot = 0;
};

// The printer data "CustomPaperData": a 16-bit count and ten of these.
struct CustomPaperRecord {
  Le<char16_t> szName[20];
  Le<int32_t> nWidth;   // 0.001 mm
  Le<int32_t> nLength;
  Le<int32_t> rcImage[4];
  Le<uint16_t> wPaperId;  // 512 to 522
  Le<uint16_t> wUnit;
};
static_assert(sizeof(CustomPaperRecord) == 68);
static_assert(offsetof(CustomPaperRecord, nWidth) == 40);
static_assert(offsetof(CustomPaperRecord, nLength) == 44);
static_assert(offsetof(CustomPaperRecord, wPaperId) == 64);
inline constexpr size_t kCustomPaperRecords = 10;
inline constexpr size_t kCustomPaperDataBytes = 2 + kCustomPaperRecords * sizeof(CustomPaperRecord);
static_assert(kCustomPaperDataBytes == 682);

// The records of a "CustomPaperData" value. The stored count is held to the
// ten records the format has and to the records the bytes contain, so a short
// or damaged value never yields papers that were not written.
std::vector<CustomPaperRecord> ParseCustomPaperData(const BYTE* data, size_t size);

class CUserPaperList : public CUserRegKey {
 public:
  // pdl_type: the model's page-description language, not owned (null: the
  // spooler's forms).
  CUserPaperList(const char* vendor, HANDLE printer, const WCHAR* printer_path, const char* pdl_type)
      : CUserRegKey(vendor), hPrinter(printer), pszPrinterPath(printer_path), pszPDLType(pdl_type) {}

  // The user papers into *list. A read failure of "CustomPaperData" is
  // returned with the list unchanged; E_FAIL for a null list.
  HRESULT BuildList(std::vector<UserPaperEntry>* list) const;
  // The spooler's forms that may serve as user papers; S_OK with the list
  // unchanged when there are none. E_INVALIDARG without the plug-in's model
  // tables, a printer or a list.
  HRESULT ListSpoolerForms(std::vector<UserPaperEntry>* list) const;
  // The size of one user paper at dpi (half: the paper folded, its length
  // halved becoming the width). E_FAIL for a paper the printer does not hold:
  // a form position the enumeration lacks, an enumeration that fails, a
  // custom paper id no record carries; *size is then untouched.
  HRESULT GetFormSize(int32_t value, FormSize* size, bool half, int32_t dpi) const;
  // The "CustomPaperData" records. E_FAIL when the value cannot be read.
  HRESULT ReadCustomPaperData(std::vector<CustomPaperRecord>* records) const;
  bool UsesSpoolerForms() const;

 private:
  HANDLE hPrinter;
  [[maybe_unused]] const WCHAR* pszPrinterPath;  // the readers' common field; papers are per printer
  const char* pszPDLType;
};
