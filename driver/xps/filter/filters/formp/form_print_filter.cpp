#include "form_print_filter.h"

#include <platform/files.h>

#include "feature_readers.h"
#include "filter_library.h"
#include "filter_properties.h"
#include "form_merge.h"
#include "impersonated_file.h"

namespace {

// The folder and file names of the temporary copy fit here.
constexpr DWORD kTempFolderCapacity = 246;

}  // namespace

XD_FILTER_LIBRARY(CXDFormPrintFilter, CLSID_FormPrintFilter)

HRESULT CXDFormPrintFilter::ProcessFixedDocumentSequence(IFixedDocumentSequence* sequence) {
  if (!sequence) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    xml::Document ticket;
    bool printer = false;
    HRESULT hr = MergeJobTicketForFeature(sequence, u"ZQdmOverlay", &ticket, &printer);
    if (FAILED(hr)) return hr;
    CXDPrintTicketDoc doc(ticket);
    if (printer) {
      settings_.bEnabled = 0;  // the printer lays its own form
    } else {
      hr = ReadOverlayPrintSettings(doc, &settings_);
      if (FAILED(hr)) return hr;
    }
    if (settings_.bEnabled) {
      hr = open_form();
      if (FAILED(hr)) return hr;
    }
    return consumer()->SendFixedDocumentSequence(sequence);
  });
}

HRESULT CXDFormPrintFilter::open_form() {
  // The form is read as the submitting user or not at all: without the
  // user's token the file would be read with the print system's rights.
  Variant token;
  if (FAILED(ReadTypedProperty(property_bag_.get(), kPropertyUserSecurityToken, VT_BYREF, &token))) {
    settings_.bEnabled = 0;
    return S_OK;
  }
  token_ = static_cast<HANDLE>(token.byref);
  WCHAR folder[kTempFolderCapacity];
  const DWORD length = GetTempPathW(kTempFolderCapacity, folder);
  if (length == 0 || length >= kTempFolderCapacity) return E_FAIL;
  // Opened once: the header read here and the archive the reader copies
  // later come from the same open file.
  auto file = std::make_unique<CXDImpersonatedFile>(settings_.bstrFileName.get(), token_);
  BOOL exists = FALSE;
  HRESULT hr = file->Exists(&exists);
  if (FAILED(hr)) return hr;
  FormPrintSettings form;
  BOOL is_form = FALSE;
  if (exists && SUCCEEDED(file->ReadHeader(&form.header))) {
    hr = file->IsFormHeader(&form.header, &is_form);
    if (FAILED(hr)) return hr;
  }
  if (!is_form) {
    settings_.bEnabled = 0;  // no form the user can read: the job prints without it
    return S_OK;
  }
  form.settings.bEnabled = settings_.bEnabled;
  form.settings.nPages = settings_.nPages;
  form.settings.nPlacement = settings_.nPlacement;
  form.settings.bRemoveWhiteBackground = settings_.bRemoveWhiteBackground;
  form.settings.bPowerPoint12 = settings_.bPowerPoint12;
  form.settings.bstrFileName = bstr_or_throw(settings_.bstrFileName.view());
  form.settings.bstrFormName = bstr_or_throw(settings_.bstrFormName.view());
  reader_ = std::make_unique<CXDFormReader>(form, folder, token_, std::move(file));
  return S_OK;
}

HRESULT CXDFormPrintFilter::ProcessFixedPage(IFixedPage* page) {
  if (!page) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    ++nPageCount;
    if (settings_.bEnabled && reader_ && IsPageSelected(settings_.nPages, nPageCount)) {
      HRESULT hr = reader_->AddFormResources(consumer(), page, &part_map());
      if (FAILED(hr)) return hr;
      if (reader_->IsUsable()) {
        hr = MergeFormIntoPage(page, reader_.get(), settings_);
        if (FAILED(hr)) return hr;
      } else {
        settings_.bEnabled = 0;  // the form cannot be read: the rest of the job prints without it
      }
    }
    return consumer()->SendFixedPage(page);
  });
}
