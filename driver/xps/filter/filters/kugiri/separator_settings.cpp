/*
 * Turns print ticket features and properties into the plain integers and strings of the separator
 * filter, and asks the property bag and the spooler for the job's owner and the printer's name.
 * Most ticket readers take the same path: fetch an option name, find it in a keyword list and
 * store its index, so the order of each list has to agree with the enum or field that receives the
 * index. An unrecognized option usually leaves the target alone, which makes the value passed in
 * part of the input. For the model line, the ticket's own name is tried first and
 * CXDPrinterNameSource is asked only when that gives nothing. The functions share no state beyond
 * the objects handed to them.
 */
#include "separator_settings.h"

#include <platform/security.h>
#include <platform/spooler.h>

#include <cstdlib>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "feature_keywords.h"
#include "feature_readers.h"
#include "filter_properties.h"
#include "xd_exception.h"
#include "xd_string.h"

using namespace xd_keywords;

namespace {

constexpr const WCHAR* kSeparatePage = u"JobZQdmSeparatePage";
// The applied paper's values are looked up under this name as their parent, not under
// kSeparatePage.
constexpr const WCHAR* kAppliedPaper = u"JobZQdmSeparatePageAppliedPaperSize";

// Listed in the order of SeparatorType, because the index found here is stored in nType:
// "CopyTrailer" gives 2, kSeparatorCopyTrailer.
constexpr std::u16string_view kSeparatorTypes[] = {u"JobHeader", u"CopyHeader", u"CopyTrailer"};
// The order fixes the meaning of the stored number: 0 is landscape and 1 portrait, as in
// SeparatorPageTicket::orientation.
constexpr std::u16string_view kOrientations[] = {u"Landscape", u"Portrait"};

// The index of option in list, or -1; the match is exact.
int32_t index_in(std::span<const std::u16string_view> list, std::u16string_view option) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == option) return static_cast<int32_t>(i);
  return -1;
}

// Sets *index when option is in the list; an unknown option keeps it.
void match(std::span<const std::u16string_view> list, std::u16string_view option, int32_t* index) {
  // The result goes through i first so that -1 never reaches *index. With kOrientations,
  // "Portrait" stores 1, while "portrait" differs in case and stores nothing.
  if (const int32_t i = index_in(list, option); i >= 0) *index = i;
}

// A page feature's option matched into *index; absent gives missing_value.
template <class Read>
HRESULT read_page_index(Read read, std::span<const std::u16string_view> list, int32_t missing_value,
                        int32_t* index) {
  if (!index) return E_POINTER;
  return xd_guard([&] {
    Bstr option;
    const HRESULT hr = read(option);
    // Has to come before the FAILED test, which would otherwise hand absence to the caller as an
    // error instead of the default.
    if (hr == kXdFeatureNotFound) {
      *index = missing_value;
      return S_OK;
    }
    if (FAILED(hr)) return hr;
    match(list, option.view(), index);
    return S_OK;
  });
}

// Leaves *text untouched on failure, so the caller can keep or replace it. A successful read
// without a string becomes an empty one, so a null value is not stored as the text.
HRESULT read_text(CXDPrintTicketDoc& job, const WCHAR* scored, Bstr* text) {
  Bstr value;
  const HRESULT hr = job.GetZQdmScoredPropertyValue(kSeparatePage, scored, value.put());
  if (SUCCEEDED(hr)) *text = value.get() ? std::move(value) : Bstr(u"");
  return hr;
}

}  // namespace

// Writes straight into *settings as it goes, so a failure halfway leaves the earlier fields
// changed. Pass in an initialized structure, since unmatched options fall back on what it already
// holds.
HRESULT ReadSeparatorSettings(CXDPrintTicketDoc& job, SeparatorSettings* settings) {
  if (!settings) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    Bstr option;
    HRESULT hr = job.GetZQdmFeatureOption(kSeparatePage, option.put());
    if (FAILED(hr)) return hr;
    match(kOnOff, option.view(), &settings->bOn);
    // An unknown switch option keeps the incoming bOn, so a structure that arrives with 1 is still
    // read in full. When the switch is off, the other fields keep their incoming values.
    if (settings->bOn != 1) return S_OK;

    // Indexed by SeparatorItem: title, user, copy count, model. Reordering either one would give a
    // line another line's font. Unlike the texts and sizes below, a font name that can't be read
    // ends the whole read.
    static constexpr const WCHAR* kFontNames[] = {
        u"JobZQdmSeparatePageTitleFontName", u"JobZQdmSeparatePageUserFontName",
        u"JobZQdmSeparatePageCopyCountFontName", u"JobZQdmSeparatePageModelFontName"};
    for (int32_t i = 0; i < kSeparatorItemCount; ++i) {
      hr = read_text(job, kFontNames[i], &settings->items[i].bstrFontName);
      if (FAILED(hr)) return hr;
    }
    // Texts and sizes the ticket may leave out.
    struct OptionalText {
      SeparatorItem item;
      const WCHAR* name;
      const char16_t* fallback;
    };
    struct OptionalSize {
      SeparatorItem item;
      const WCHAR* name;
      int32_t fallback;
    };
    // The model line has no entry, so its text stays as the caller passed it; ReadModelPrinterName
    // supplies a name separately.
    static constexpr OptionalText kTexts[] = {
        {kSeparatorTitle, u"JobZQdmSeparatePageTitleText", u""},
        {kSeparatorUser, u"JobZQdmSeparatePageUserSubjectText", u""},
        {kSeparatorCopyCount, u"JobZQdmSeparatePageCopyCountSubjectText", u"Sheets Printed"},
    };
    static constexpr OptionalSize kSizes[] = {
        {kSeparatorTitle, u"JobZQdmSeparatePageTitleFontSizePoint", 72},
        {kSeparatorUser, u"JobZQdmSeparatePageUserFontSizePoint", 36},
        {kSeparatorCopyCount, u"JobZQdmSeparatePageCopyCountFontSizePoint", 36},
        {kSeparatorModel, u"JobZQdmSeparatePageModelFontSizePoint", 36},
    };
    // The fallback replaces a failed read of any kind, not an empty text: a copy count text that
    // is present but empty stays empty instead of becoming "Sheets Printed".
    for (const auto& t : kTexts)
      if (FAILED(read_text(job, t.name, &settings->items[t.item].bstrText)))
        settings->items[t.item].bstrText = Bstr(t.fallback);
    for (const auto& s : kSizes) {
      int32_t size = 0;
      settings->items[s.item].nSize =
          SUCCEEDED(job.GetZQdmScoredPropertyInt(kSeparatePage, s.name, &size)) ? size : s.fallback;
    }

    hr = job.GetZQdmSubFeatureOption(kSeparatePage, u"JobZQdmSeparatePageType", option.put());
    if (FAILED(hr)) return hr;
    match(kSeparatorTypes, option.view(), &settings->nType);

    hr = job.GetZQdmSubFeatureOption(kSeparatePage, u"JobZQdmSeparatePageTray", option.put());
    if (FAILED(hr)) return hr;
    match(kTray, option.view(), &settings->tray.option_index);
    BSTR device = nullptr;
    // The call works on a copy, so a failure leaves the tray's namespace index as it was.
    int32_t namespace_index = settings->tray.namespace_index;
    hr = XDPT_GetDeviceTicketName(job, &namespace_index, &device, u"JobZQdmSeparatePageTray");
    // Ownership is taken before the result is tested, so the early return below also releases a
    // string that came back with a failure code.
    Bstr device_name = Bstr::adopt(device);
    if (FAILED(hr)) return hr;
    settings->tray.namespace_index = namespace_index;
    settings->tray.device_name = device_name.get() ? std::move(device_name) : Bstr(u"");

    static constexpr struct {
      const WCHAR* name;
      int32_t SeparatorAppliedPaper::*field;
    } kApplied[] = {
        {u"JobZQdmSeparatePageAppliedPaperSizeWidth", &SeparatorAppliedPaper::width},
        {u"JobZQdmSeparatePageAppliedPaperSizeHeight", &SeparatorAppliedPaper::height},
        {u"JobZQdmSeparatePageAppliedPaperSizeWidthDot", &SeparatorAppliedPaper::width_dots},
        {u"JobZQdmSeparatePageAppliedPaperSizeHeightDot", &SeparatorAppliedPaper::height_dots},
        {u"JobZQdmSeparatePageAppliedPaperSizeMarginDot", &SeparatorAppliedPaper::margin_dots},
        {u"JobZQdmSeparatePageAppliedPaperSizePrintableWidthDot", &SeparatorAppliedPaper::printable_width_dots},
        {u"JobZQdmSeparatePageAppliedPaperSizePrintableHeightDot", &SeparatorAppliedPaper::printable_height_dots},
    };
    // Each name is paired with the member it fills, so the order of this table is free of the
    // structure's layout. All seven values are required; a failure at the third leaves width and
    // height already replaced.
    for (const auto& a : kApplied) {
      int32_t value = 0;
      hr = job.GetZQdmScoredPropertyInt(kAppliedPaper, a.name, &value);
      if (FAILED(hr)) return hr;
      settings->applied.*a.field = value;
    }
    // match stores only valid indexes, so a type or tray outside its range here was passed in by
    // the caller and survived an unknown option.
    if (settings->bOn < 0 || settings->bOn > 1 || settings->nType < 0 || settings->nType > 2 ||
        settings->tray.option_index < 0 || settings->tray.option_index >= int32_t(std::size(kTray)))
      return E_FAIL;
    return S_OK;
  });
}

// kDuplexType has to follow the order of SeparatorDuplexMode, since the index becomes the mode
// directly. An unknown option gives -1, which is raised to 0, one-sided; here the caller's old
// value is not kept.
HRESULT ReadDuplexMode(CXDPrintTicketDoc& job, int32_t* mode) {
  if (!mode) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    Bstr option;
    HRESULT hr = job.GetZQdmFeatureOption(u"PageZQdmDuplexType", option.put());
    if (hr == kXdFeatureNotFound) {
      *mode = kSeparatorSimplex;
      return S_OK;
    }
    if (FAILED(hr)) return hr;
    *mode = std::max(index_in(kDuplexType, option.view()), 0);
    // Only the presence of the binding matters at this point; its option is fetched but not
    // interpreted.
    if (*mode == kSeparatorBooklet || *mode == kSeparatorBookletNoReduction) {
      Bstr binding;
      hr = job.GetZQdmSubFeatureOption(u"PageZQdmDuplexType", u"PageZQdmBookletBindingType", binding.put());
      // A booklet without its binding is printed one-sided.
      if (hr == kXdFeatureNotFound) {
        *mode = kSeparatorSimplex;
        return S_OK;
      }
      // Reduces other success codes to S_OK, so callers see one success value from this branch.
      return FAILED(hr) ? hr : S_OK;
    }
    // Two-sided printing combined with an enabled N-up of type Booklet changes mode 1 to 2. A
    // ticket without the N-up feature is normal and leaves the mode at 1.
    if (*mode == kSeparatorDuplex) {
      NupSettings nup;
      hr = XDPT_GetPageZQdmNin1(job, &nup);
      if (FAILED(hr) && hr != kXdFeatureNotFound) return hr;
      if (SUCCEEDED(hr) && nup.enabled && nup.type == int32_t(Nin1Type::Booklet)) *mode = kSeparatorBooklet;
    }
    return S_OK;
  });
}

HRESULT ReadCollateForFilter(CXDPrintTicketDoc& job, int32_t* collate) {
  if (!collate) return E_POINTER;
  return xd_guard([&] {
    Bstr option;
    const HRESULT hr = job.GetZQdmFeatureOption(u"JobZQdmCollateForFilter", option.put());
    if (hr == kXdFeatureNotFound) {
      *collate = 0;
      return S_OK;
    }
    if (FAILED(hr)) return hr;
    match(kOnOff, option.view(), collate);
    return S_OK;
  });
}

HRESULT GetPskParameterInitInt(CXDPrintTicketDoc& doc, const WCHAR* name, int32_t* value) {
  if (!value) return E_POINTER;
  if (!name || !*name) return E_INVALIDARG;
  return xd_guard([&] {
    CXDString xpath;
    // The format adds no colon, so the prefixes must bring their own: with "psf:" and "psk:", the
    // name X gives /psf:PrintTicket/psf:ParameterInit[@name='psk:X'].
    xpath.Format(u"/%sPrintTicket/%sParameterInit[@name='%s%s']", doc.psf_prefix(), doc.psf_prefix(),
                 doc.psk_prefix(), name);
    Bstr text;
    const HRESULT hr = doc.ReadValueOrRef(xpath.get(), text.put());
    if (FAILED(hr)) return hr;
    // S_FALSE is a success code that passes the FAILED test, so absence needs this separate
    // translation; without it a missing parameter would be read as 0.
    if (hr == S_FALSE) return kXdFeatureNotFound;
    // strtol takes narrow characters, so the text is converted unit by unit. It reads the leading
    // number: "12" gives 12, and text that doesn't start with a number gives 0.
    const std::u16string digits(text.view());
    *value = static_cast<int32_t>(std::strtol(std::string(digits.begin(), digits.end()).c_str(), nullptr, 10));
    return S_OK;
  });
}

// The lambda supplies only the feature lookup; read_page_index does the matching and the default
// for all four page readers.
HRESULT ReadPageInputBin(CXDPrintTicketDoc& page, int32_t* index) {
  return read_page_index([&](Bstr& o) { return page.GetPskFeatureOption(u"PageInputBin", o.put()); }, kTray, 0,
                         index);
}

// The missing value is 1 because entry 0 of the list is landscape.
HRESULT ReadPageOrientation(CXDPrintTicketDoc& page, int32_t* index) {
  return read_page_index([&](Bstr& o) { return page.GetPskFeatureOption(u"PageOrientation", o.put()); },
                         kOrientations, 1, index);
}

HRESULT ReadPageOutputBin(CXDPrintTicketDoc& page, int32_t* index) {
  return read_page_index([&](Bstr& o) { return page.GetPskFeatureOption(u"PageOutputBin", o.put()); }, kOutputBin,
                         0, index);
}

HRESULT ReadPageMediaType(CXDPrintTicketDoc& page, int32_t* index) {
  return read_page_index([&](Bstr& o) { return page.GetPskFeatureOption(u"PageMediaType", o.put()); }, kMediaType,
                         0, index);
}

HRESULT ReadPagePaperPair(CXDPrintTicketDoc& page, PaperSizePair* pair) {
  if (!pair) return E_POINTER;
  return xd_guard([&] {
    // The page paper is read first because the output paper may be replaced by a copy of it. If
    // the second read fails, pair->logical has already been updated.
    HRESULT hr = XDPT_GetPageZQdmPaperSize(page, &pair->logical);
    if (FAILED(hr)) return hr;
    hr = XDPT_GetPageZQdmOutputPaperSize(page, &pair->output);
    if (FAILED(hr)) return hr;
    if (bstr_view(pair->output.option_name) == u"UsePaperSize") {
      pair->output = pair->logical;
      pair->use_paper_size = 1;
    } else {
      pair->use_paper_size = 0;
    }
    return hr;
  });
}

HRESULT GetJobOwnerName(IPrintPipelinePropertyBag* bag, Bstr* owner) {
  if (!bag || !owner) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    Variant handle, job;
    HRESULT hr = ReadTypedProperty(bag, kPropertyPrinterHandle, VT_BYREF, &handle);
    if (FAILED(hr)) return hr;
    hr = ReadTypedProperty(bag, kPropertyPrintJobId, VT_UI4, &job);
    if (FAILED(hr)) return hr;
    // The handle is borrowed from the property bag and is not closed here.
    HANDLE printer = static_cast<HANDLE>(handle.byref);
    DWORD needed = 0;
    // The first call passes no buffer and only asks for the size. That size covers the JOB_INFO_1W
    // structure plus the strings stored behind it, so it varies with the job.
    GetJobW(printer, job.ulVal, 1, nullptr, 0, &needed);
    if (needed < sizeof(JOB_INFO_1W)) return HRESULT_FROM_WIN32(GetLastError());
    std::vector<BYTE> block(needed);
    DWORD second = 0;
    if (!GetJobW(printer, job.ulVal, 1, block.data(), needed, &second)) return HRESULT_FROM_WIN32(GetLastError());
    // Both calls must report the same size; a job record that changed in between is refused.
    if (second != needed) return E_FAIL;
    // pUserName points into block, so the name has to be copied out before the vector goes away. A
    // null user name counts as empty.
    const auto* info = reinterpret_cast<const JOB_INFO_1W*>(block.data());
    *owner = bstr_or_throw(info->pUserName ? std::u16string_view(info->pUserName) : std::u16string_view());
    return S_OK;
  });
}

HRESULT CXDPrinterNameSource::IsUncPrinterName(bool* unc) {
  if (!unc) return E_POINTER;
  Variant name;
  const HRESULT hr = ReadTypedProperty(bag_.get(), kPropertyPrinterName, VT_BSTR, &name);
  if (FAILED(hr)) return hr;
  // The length test in the result below comes first, so a one-character or empty name is not
  // indexed past its end.
  const std::u16string_view text = bstr_view(name.bstrVal);
  *unc = text.size() >= 2 && text[0] == u'\\' && text[1] == u'\\';
  return S_OK;
}

HRESULT CXDPrinterNameSource::IsNetworkLogon(bool* network) {
  if (!network) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    Variant token;
    HRESULT hr = ReadTypedProperty(bag_.get(), kPropertyUserSecurityToken, VT_BYREF, &token);
    if (FAILED(hr)) return hr;
    DWORD needed = 0;
    // The size query is expected to fail with ERROR_INSUFFICIENT_BUFFER; success or another error
    // means there is no usable size. GetLastError is read right after the call, before anything
    // can overwrite it.
    if (GetTokenInformation(static_cast<HANDLE>(token.byref), TokenGroups, nullptr, 0, &needed) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER)
      return E_FAIL;
    std::vector<BYTE> block(needed);
    if (!GetTokenInformation(static_cast<HANDLE>(token.byref), TokenGroups, block.data(), needed, &needed))
      return HRESULT_FROM_WIN32(GetLastError());
    PSID network_sid = nullptr;
    // Builds the well-known NETWORK SID, S-1-5-2, which Windows puts in the token of a user logged
    // on over the network.
    if (!AllocateAndInitializeSid(&SECURITY_NT_AUTHORITY, 1, SECURITY_NETWORK_RID, 0, 0, 0, 0, 0, 0, 0,
                                  &network_sid))
      return HRESULT_FROM_WIN32(GetLastError());
    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(block.data());
    bool found = false;
    // The loop stops at the first match. It neither returns nor throws, so FreeSid is reached on
    // each path after the allocation.
    for (DWORD i = 0; i < groups->GroupCount && !found; ++i) found = EqualSid(groups->Groups[i].Sid, network_sid);
    FreeSid(network_sid);
    *network = found;
    return S_OK;
  });
}

HRESULT CXDPrinterNameSource::GetPrinterName(Bstr* name) {
  if (!name) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    bool unc = false, network = false;
    HRESULT hr = IsUncPrinterName(&unc);
    if (FAILED(hr)) return hr;
    // A UNC name already decides for the published name, so the token is read only when it can
    // change the outcome.
    if (!unc) {
      hr = IsNetworkLogon(&network);
      if (FAILED(hr)) return hr;
    }
    if (!unc && !network) {
      Variant pipeline_name;
      hr = ReadTypedProperty(bag_.get(), kPropertyPrinterName, VT_BSTR, &pipeline_name);
      if (FAILED(hr)) return hr;
      *name = bstr_or_throw(bstr_view(pipeline_name.bstrVal));
      return S_OK;
    }
    Variant handle;
    hr = ReadTypedProperty(bag_.get(), kPropertyPrinterHandle, VT_BYREF, &handle);
    if (FAILED(hr)) return hr;
    DWORD type = 0, needed = 0;
    // GetPrinterDataExW returns its error code directly, so GetLastError is not used. With no
    // buffer, ERROR_MORE_DATA is the expected answer and brings the size in bytes.
    DWORD error = GetPrinterDataExW(static_cast<HANDLE>(handle.byref), u"dsspooler", u"UNCName", &type, nullptr, 0,
                                    &needed);
    // ERROR_SUCCESS would convert to S_OK and report success without a name, so it is turned into
    // ERROR_INVALID_DATA.
    if (error != ERROR_MORE_DATA) return HRESULT_FROM_WIN32(error == ERROR_SUCCESS ? ERROR_INVALID_DATA : error);
    std::vector<BYTE> block(needed + sizeof(WCHAR));
    error = GetPrinterDataExW(static_cast<HANDLE>(handle.byref), u"dsspooler", u"UNCName", &type, block.data(),
                              needed, &needed);
    if (error != ERROR_SUCCESS) return HRESULT_FROM_WIN32(error);
    // needed counts bytes, and the data may include its terminator: 12 bytes make 6 characters,
    // and cutting at the null leaves a name of 5.
    std::u16string_view text(reinterpret_cast<const WCHAR*>(block.data()), needed / sizeof(WCHAR));
    if (const auto end = text.find(u'\0'); end != text.npos) text = text.substr(0, end);
    *name = bstr_or_throw(text);
    return S_OK;
  });
}

HRESULT ReadModelPrinterName(CXDPrintTicketDoc& job, IPrintPipelinePropertyBag* bag, Bstr* name) {
  if (!name) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    Bstr value;
    // A failed read and an empty property are treated alike: both move on to the name source.
    if (SUCCEEDED(job.GetZQdmPropertyValue(u"ZQdmPrinterName", value.put())) && value.length() > 0) {
      *name = std::move(value);
      return S_OK;
    }
    // A null bag is an error only from here on, since a name in the ticket makes the bag
    // unnecessary.
    if (!bag) return E_UNEXPECTED;
    CXDPrinterNameSource source(bag);
    Bstr found;
    // The source's own error code is dropped for E_UNEXPECTED, and *name is written only once a
    // non-empty name has been found.
    if (FAILED(source.GetPrinterName(&found)) || found.length() == 0) return E_UNEXPECTED;
    *name = std::move(found);
    return S_OK;
  });
}
