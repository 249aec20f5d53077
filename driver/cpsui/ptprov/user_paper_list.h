// The printer's user papers as extra options of the paper features: the
// spooler's forms on a model whose printer language takes them ("PS", "XPS"),
// else the custom papers the server dialog keeps in the printer data
// "CustomPaperData". A reader lives for one call.
#pragma once

#include <common/host/user_key.h>
#include <common/tables/user_papers.h>

#include <platform/le.h>
#include <platform/types.h>

#include <cstdint>
#include <string>
#include <vector>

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
