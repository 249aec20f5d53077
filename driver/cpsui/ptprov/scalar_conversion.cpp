// One setting at a time between OEMDEV (with the public DEVMODE in front of
// it) and the private PrintTicket names: values with their unit rules, the
// computed settings, and option names both ways.
#include <cpsui/ptprov/name_checks.h>
#include <cpsui/ptprov/pt_converter.h>

#include <installed_font_list.h>

#include <platform/boundary.h>
#include <platform/codepage.h>
#include <platform/format.h>
#include <platform/spooler.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

using ptprov::empty_text;
using ptprov::one_of;

constexpr std::string_view kOverlayDlgType = "Overlay_DlgType";
constexpr std::string_view kSoftAndPrinter2Overlay = "SoftAndPrinter2Overlay";
constexpr int32_t kUserSize = 256;
constexpr int32_t kFollowsDocumentPaper = 357;
// A bit, not a range limit: it is tested with a mask, so 4097 (0x1001) counts as a form while 256
// and 357 do not.
constexpr int32_t kSpoolerForm = 0x1000;
// In bytes, which makes room for 260 wide characters including the terminator.
constexpr int64_t kWideTextField = 520;

// Shifts kept in 1/100 inch in OEMDEV and in 1/1000 inch in the ticket, each
// with the metric field the dialogs show beside it.
enum class Shift { Horizontal, Vertical, Binding };
struct ShiftRule {
  std::string_view name;
  Shift shift;
  // Byte position in OEMDEV of the 2-byte metric companion. SetValue writes it along with the
  // shift; GetValue does not read it.
  size_t metric_at;
};
constexpr ShiftRule kShiftRules[] = {
    {"PageZQdmImageShiftLengthFrontHorizontal", Shift::Horizontal, offsetof(OEMDEV, nFrontImgShiftX)},
    {"PageZQdmImageShiftLengthBackHorizontal", Shift::Horizontal, offsetof(OEMDEV, nBackImgShiftX)},
    {"PageZQdmImageShiftLengthFrontVertical", Shift::Vertical, offsetof(OEMDEV, nFrontImgShiftY)},
    {"PageZQdmImageShiftLengthBackVertical", Shift::Vertical, offsetof(OEMDEV, nBackImgShiftY)},
    {"PageZQdmBindShiftLengthFront", Shift::Binding, offsetof(OEMDEV, nBindingUp)},
    {"PageZQdmBindShiftLengthBack", Shift::Binding, offsetof(OEMDEV, nBindingDown)},
};

// User paper sizes a "Printer" figure model keeps in 1/100 inch, the ticket
// in 1/1000 inch.
constexpr std::string_view kInchUserPaper[] = {
    "PageZQdmOrgUserPaperSettingWidth", "PageZQdmOrgUserPaperSettingLength",
    "PageZQdmOutUserPaperSettingWidth", "PageZQdmOutUserPaperSettingLength"};

constexpr std::string_view kDestinationProfiles[] = {
    "JobZQdmPrintQualityColoradjustDestinationProfileModeForText",
    "JobZQdmPrintQualityColoradjustDestinationProfileModeForPhoto",
    "JobZQdmPrintQualityColoradjustDestinationProfileModeForGraph"};
constexpr std::string_view kRGBProfiles[] = {"JobZQdmPrintQualityColoradjustRGBColorProfileModeForPhoto",
                                             "JobZQdmPrintQualityColoradjustRGBColorProfileModeForGraph",
                                             "JobZQdmPrintQualityColoradjustRGBColorProfileModeForText"};
// List rows share the value range with the ordinary options of a profile setting. With ten rows,
// codes 128 to 137 stand for List0000 to List0009 of a destination profile, and 256 to 265 for
// those of an RGB profile.
constexpr int32_t kDestinationListBase = 128;
constexpr int32_t kRGBListBase = 256;
constexpr int32_t kProfileListRows = 10;

struct ComputedSize {
  std::string_view name;
  int64_t size;
};
// A computed name that is not listed here has size -1. GetValue then passes on to compute_value,
// which answers E_FAIL for it.
constexpr ComputedSize kComputedSizes[] = {
    {"PageZQdmWatermarkTransparentPercent", 4}, {"PageZQdmWatermarkSharing", 4},
    {"JobZQdmOverlayFileName", kWideTextField}, {"JobZQdmOverlayOverlayName", kWideTextField},
    {"JobZQdmPrintQualityICMProfileName", kWideTextField}, {"PageZQdmOutputHalfPaperSize", 4},
};

// Reads little-endian whatever the alignment. One byte is taken as unsigned, so 0x80 gives 128,
// while two and four bytes are signed, so FE FF gives -2. Any other width gives 0.
int64_t load_int(const unsigned char* p, int64_t width) {
  switch (width) {
    case 1: return p[0];
    case 2: return static_cast<int16_t>(p[0] | p[1] << 8);
    case 4: return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
    default: return 0;
  }
}
// Writes the low bytes first and drops the high ones: 300 stored in one byte becomes 44. Bytes
// past the eighth are left alone.
void store_int(unsigned char* p, int64_t width, int64_t v) {
  for (int64_t i = 0; i < width && i < 8; ++i) p[i] = static_cast<unsigned char>(static_cast<uint64_t>(v) >> (8 * i));
}

unsigned char* record_bytes(OEMDEV* r) { return reinterpret_cast<unsigned char*>(r); }

// A number that follows prefix, read as its leading digits; nothing when the
// text does not begin with prefix or nothing follows it.
std::optional<int32_t> number_after(const char* text, std::string_view prefix) {
  const std::string_view t(text);
  if (t.size() <= prefix.size() || t.substr(0, prefix.size()) != prefix) return std::nullopt;
  int64_t n = 0;
  // Reading stops at the first character that is not a digit, so "List0003" gives 3, "List12ab"
  // gives 12 and "Listab" gives 0. The cap at INT32_MAX keeps a long run of digits from
  // overflowing the running value.
  for (char c : t.substr(prefix.size())) {
    if (c < '0' || c > '9') break;
    n = std::min<int64_t>(n * 10 + (c - '0'), INT32_MAX);
  }
  return static_cast<int32_t>(n);
}

// Copies text into name as far as *length allows, always terminated.
void copy_name(std::string_view text, char* name, int32_t length) {
  if (!name || length <= 0) return;
  // One byte is kept for the terminator, so a length of 5 cuts "List0003" to "List".
  const size_t n = std::min(text.size(), static_cast<size_t>(length) - 1);
  std::memcpy(name, text.data(), n);
  name[n] = '\0';
}

}  // namespace

// ---------------------------------------------------------------- lookups

const FeatureEntry* CPTConverter::find_feature(const char* name) const {
  auto it = mapFeatures.find(name);
  return it == mapFeatures.end() ? nullptr : &it->second;
}

// An unregistered name also returns S_OK and leaves *kind alone, so a caller must preset it to
// tell the two cases apart.
HRESULT CPTConverter::GetValueKind(const char* name, int32_t* kind) const {
  if (empty_text(name) || !kind) return E_INVALIDARG;
  if (const FeatureEntry* entry = find_feature(name)) *kind = entry->nFieldKind;
  return S_OK;
}

// GetValueOffset and GetValueSize share this lookup and differ only in the member they ask for.
// The kind is preset to unregistered, so a name the feature dictionary lacks ends in the default
// case with E_FAIL.
HRESULT CPTConverter::layout_value(const char* name, int64_t FieldLayout::*member, int64_t* out) const {
  if (empty_text(name) || !out) return E_INVALIDARG;
  int32_t kind = kFieldUnregistered;
  GetValueKind(name, &kind);
  switch (kind) {
    case kFieldInRecord:
    case kFieldInPublicDevmode: {
      const auto& layout = kind == kFieldInRecord ? mapFieldLayout : mapDevmodeLayout;
      // A registered name without a layout row leaves *out as it was. GetValue and SetValue preset
      // -1, which their later size and range checks then turn away.
      if (auto it = layout.find(name); it != layout.end()) *out = it->second.*member;
      return S_OK;
    }
    case kFieldComputed: {
      // Computed values have no position, and fixed sizes.
      auto it = std::find_if(std::begin(kComputedSizes), std::end(kComputedSizes),
                             [&](const ComputedSize& c) { return c.name == name; });
      *out = member == &FieldLayout::nOffset || it == std::end(kComputedSizes) ? -1 : it->size;
      return S_OK;
    }
    default:
      return E_FAIL;
  }
}

HRESULT CPTConverter::value_layout(const char* name, int64_t* offset, int64_t* size, int32_t* kind) const {
  if (HRESULT hr = GetValueOffset(name, offset); FAILED(hr)) return hr;
  if (HRESULT hr = GetValueSize(name, size); FAILED(hr)) return hr;
  return GetValueKind(name, kind);
}

HRESULT CPTConverter::GetValueOffset(const char* name, int64_t* offset) const {
  return layout_value(name, &FieldLayout::nOffset, offset);
}

HRESULT CPTConverter::GetValueSize(const char* name, int64_t* size) const {
  return layout_value(name, &FieldLayout::nSize, size);
}

HRESULT CPTConverter::GetParameterDef(const char* name, ParameterDefinition* def, int32_t* found) const {
  if (!name || !def || !found) return E_INVALIDARG;
  auto it = mapParameters.find(name);
  if (it == mapParameters.end()) {
    *found = 0;
    return S_OK;
  }
  *def = it->second;
  // The extra text comes from the feature entry, not from the parameter table, so it is filled in
  // on the caller's copy at each call.
  if (const FeatureEntry* entry = find_feature(name)) def->pszParamExtra = entry->pszParamExtra;
  *found = 1;
  return S_OK;
}

// The data() pointers can be passed as C strings only because both views were made from whole
// literals and so end with a NUL. Without a model the answer is false.
bool CPTConverter::soft_and_printer_overlay() const {
  return pModelData &&
         pModelData->IsFeatureSettingEqual(kOverlayDlgType.data(), kSoftAndPrinter2Overlay.data());
}

// ---------------------------------------------------------------- values

HRESULT CPTConverter::read_int(const char* name, int32_t* value) const {
  int64_t size = sizeof(int32_t);
  *value = 0;
  return GetValue(name, value, &size);
}

HRESULT CPTConverter::GetValue(const char* name, void* buffer, int64_t* size) const {
  if (empty_text(name) || !size) return E_INVALIDARG;
  int64_t offset = -1, field = -1;
  int32_t kind = kFieldUnregistered;
  if (HRESULT hr = value_layout(name, &offset, &field, &kind); FAILED(hr)) return hr;
  // A size query and a buffer that is too small end the same way, with S_OK and nothing copied.
  // The caller can tell only by comparing the returned size with its own.
  if (!buffer || *size < field) {
    *size = field;
    return S_OK;
  }
  HRESULT hr = S_OK;
  if (kind == kFieldComputed) {
    hr = compute_value(name, buffer, *size);
  } else {
    hr = read_field(FieldLayout{field, offset}, kind, buffer, *size);
    if (SUCCEEDED(hr) && kind == kFieldInRecord) {
      auto* out = static_cast<unsigned char*>(buffer);
      // Corrections below must be written in the width read_field produced. A 2-byte field read
      // into 4 bytes was already widened, and rewriting only two bytes would leave a wrong sign in
      // the upper half. The size reported at the end is still the field's 2.
      const int64_t width = *size == 4 && field == 2 ? 4 : field;
      const std::string_view n(name);
      const int64_t v = load_int(out, std::min<int64_t>(width, 4));
      auto shift = std::find_if(std::begin(kShiftRules), std::end(kShiftRules),
                                [&](const ShiftRule& r) { return r.name == n; });
      // Turns 1/100 inch into 1/1000 inch, and vertical shifts change sign as well: a stored 25
      // reads as 250 horizontally and as -250 vertically. Stored values from -3276 to 3276 keep
      // the product within 16 bits.
      if (shift != std::end(kShiftRules) && field == 2) {
        // The stored value is 16-bit and so is the product.
        const int factor = shift->shift == Shift::Vertical ? -10 : 10;
        store_int(out, width, static_cast<int16_t>(static_cast<int16_t>(v) * factor));
      } else if (one_of(n, kInchUserPaper) && field == 4) {
        // With figure type 0 a stored 850 is given as 8500; with other types the number goes out
        // as stored. The unsigned product avoids signed overflow.
        if (nFigureType == 0) store_int(out, 4, static_cast<int32_t>(static_cast<uint32_t>(v) * 10u));
      } else if (n == "PageZQdmOutputPaperSize") {
        // An output size that follows the document is replaced by the default paper when the
        // document's paper is oversize. If no default can be found, 357 stays in the buffer. The
        // record itself is not changed.
        if (v == kFollowsDocumentPaper && pCurrentOEMDev &&
            IsPaperOversize(pCurrentOEMDev->nPaperSize.get())) {
          int32_t paper = static_cast<int32_t>(v);
          if (SUCCEEDED(GetDefaultPaperValue(&paper))) store_int(out, width, paper);
        }
      } else if (n == "JobZQdmOverlayPrint") {
        // The record pointer needs no test here, since read_field has already failed without one.
        if (soft_and_printer_overlay() && pCurrentOEMDev->nOverlay_Switch_op == 1) store_int(out, width, 1);
      }
    }
  }
  *size = field;
  return hr;
}

HRESULT CPTConverter::read_field(const FieldLayout& layout, int32_t kind, void* buffer, int64_t size) const {
  const unsigned char* base = nullptr;
  int64_t record_size = 0;
  if (kind == kFieldInRecord && pCurrentOEMDev) {
    base = record_bytes(pCurrentOEMDev);
    record_size = kOemDevSize;
  } else if (kind == kFieldInPublicDevmode && pCurrentDevmode) {
    base = reinterpret_cast<const unsigned char*>(pCurrentDevmode);
    record_size = sizeof(DEVMODEW);
  }
  // Subtracting the size from the record size avoids an addition that could overflow. In a record
  // of 100 bytes a 4-byte field may start at 96 but not at 97. The first two tests also refuse the
  // -1 left by a name without a layout.
  if (!base || layout.nSize <= 0 || layout.nOffset < 0 || layout.nOffset > record_size - layout.nSize)
    return E_FAIL;
  const unsigned char* src = base + layout.nOffset;
  if (size == 4 && layout.nSize == 2) {
    store_int(static_cast<unsigned char*>(buffer), 4, load_int(src, 2));
  } else {
    std::memcpy(buffer, src, static_cast<size_t>(layout.nSize));
  }
  return S_OK;
}

// The combined overlay mode decides from the two switches in the record. Otherwise the stored
// value of JobZQdmOverlayCreate is turned into its option name, and only "ON" counts. A failed
// read means no form is being created.
bool CPTConverter::creating_form() const {
  if (soft_and_printer_overlay())
    return pCurrentOEMDev && pCurrentOEMDev->bOverlay_Switch == 1 && pCurrentOEMDev->nOverlay_Switch_op == 0;
  int32_t value = 0;
  if (FAILED(read_int("JobZQdmOverlayCreate", &value))) return false;
  char option[kOptionNameBytes] = {};
  int32_t length = kOptionNameBytes;
  return SUCCEEDED(GetOptionName("JobZQdmOverlayCreate", value, option, &length, nullptr)) &&
         std::string_view(option) == "ON";
}

// GetValue has already checked that the buffer holds the listed size, so put may write four bytes.
// Several branches call back into GetValue through read_int for the stored setting they depend on.
HRESULT CPTConverter::compute_value(const char* name, void* buffer, int64_t size) const {
  const std::string_view n(name);
  auto put = [&](int32_t v) {
    store_int(static_cast<unsigned char*>(buffer), 4, v);
    return S_OK;
  };
  if (n == "PageZQdmWatermarkTransparentPercent") return put(50);
  if (n == "PageZQdmWatermarkSharing") {
    int32_t row = 0, shared = 0;
    if (HRESULT hr = read_int("PageZQdmWatermarkList", &row); FAILED(hr)) return hr;
    if (HRESULT hr = ReadWatermarkOrderPublic(row, &shared); FAILED(hr)) return hr;
    return put(shared);
  }
  if (n == "JobZQdmOverlayFileName") {
    int64_t read = size;
    // While a form is being created the name is that of the new form; otherwise it is the path of
    // the overlay row chosen in the list.
    if (creating_form()) return ReadCreateFormPath(buffer, &read);
    int32_t index = 0;
    if (HRESULT hr = read_int("JobZQdmOverlayList", &index); FAILED(hr)) return hr;
    return ReadFormPath(index, buffer, &read);
  }
  if (n == "JobZQdmOverlayOverlayName") {
    int64_t read = size;
    // Outside form creation the buffer stays as the caller prepared it, and the call still
    // succeeds.
    return creating_form() ? ReadCreateFormName(buffer, &read) : S_OK;
  }
  if (n == "JobZQdmPrintQualityICMProfileName") {
    if (!hPrinter) return S_OK;
    DWORD type = 0, needed = 0;
    const DWORD capacity = static_cast<DWORD>(std::min<int64_t>(size, kWideTextField));
    GetPrinterDataExW(hPrinter, u"CopyFiles\\ICM", u"Files", &type, static_cast<LPBYTE>(buffer), capacity, &needed);
    return S_OK;  // a printer without profiles leaves the buffer as the caller prepared it
  }
  if (n == "PageZQdmOutputHalfPaperSize") {
    if (size != 4 || !pCurrentOEMDev || !pModelData) return E_FAIL;
    const int32_t out_paper = pCurrentOEMDev->nOutPaperSize.get();
    const int32_t paper = pCurrentOEMDev->nPaperSize.get();
    auto map = [&](int32_t code) -> HRESULT {
      int32_t half = 0;
      if (HRESULT hr = pModelData->MapPaperCode(code, &half); FAILED(hr)) return hr;
      return put(half);
    };
    // Spooler forms keep their own code, and other papers go through the model's mapping: 4097
    // stays 4097, while 9 becomes whatever MapPaperCode gives for it.
    auto form_or_map = [&](int32_t code) { return (code & kSpoolerForm) ? put(code) : map(code); };
    // An explicit output size decides alone. Only 357 falls through to the document's paper: with
    // output 357 and paper 256 the result is 256.
    if (out_paper != kFollowsDocumentPaper) return out_paper == kUserSize ? put(out_paper) : form_or_map(out_paper);
    if (paper == kUserSize) return put(kUserSize);
    // This test has to come before form_or_map, because an oversize spooler form must give the
    // mapped default paper and not its own code.
    if (IsPaperOversize(paper)) {
      int32_t fallback = paper;
      if (HRESULT hr = GetDefaultPaperValue(&fallback); FAILED(hr)) return hr;
      return map(fallback);
    }
    return form_or_map(paper);
  }
  return E_FAIL;  // a computed name that is never read as a value
}

// The reverse of GetValue's unit rules, plus the companion fields that must change together with a
// setting. Computed names pass the size check and return S_OK with nothing stored.
HRESULT CPTConverter::SetValue(const char* name, const void* buffer, int64_t size, int32_t user_paper) {
  if (empty_text(name) || !buffer) return E_INVALIDARG;
  int64_t offset = -1, field = -1;
  int32_t kind = kFieldUnregistered;
  if (HRESULT hr = value_layout(name, &offset, &field, &kind); FAILED(hr)) return hr;
  // A wrong size is not reported: the call succeeds and the record keeps its value. A 4-byte
  // buffer for a 2-byte field falls under this too, although GetValue accepts that pair.
  if (size != field) return S_OK;
  if (kind == kFieldInPublicDevmode) {
    if (!pCurrentDevmode || field <= 0 || offset < 0 || offset > int64_t{sizeof(DEVMODEW)} - field) return E_FAIL;
    std::memcpy(reinterpret_cast<unsigned char*>(pCurrentDevmode) + offset, buffer, static_cast<size_t>(field));
    return S_OK;
  }
  if (kind != kFieldInRecord) return S_OK;
  if (!pCurrentOEMDev || field <= 0 || offset < 0 || offset > int64_t{kOemDevSize} - field) return E_FAIL;

  // The conversions below rewrite the bytes in place, so they work on a copy and leave the
  // caller's buffer untouched.
  std::string stored(static_cast<const char*>(buffer), static_cast<size_t>(field));
  auto* bytes = reinterpret_cast<unsigned char*>(stored.data());
  const std::string_view n(name);
  const int64_t v = load_int(bytes, std::min<int64_t>(field, 4));
  auto shift = std::find_if(std::begin(kShiftRules), std::end(kShiftRules),
                            [&](const ShiftRule& r) { return r.name == n; });
  if (shift != std::end(kShiftRules) && field == 2) {
    // A ticket value of 250 is stored as 25, or as -25 for a vertical shift; the division drops
    // the rest, so 259 gives 25 too. The metric field is worked out from this reduced number: 25
    // gives 63 for an image shift (6350 / 100), and 6 for a binding shift (6850 / 1000), which
    // adds 500 first to round.
    const int32_t inch = static_cast<int32_t>(v) / (shift->shift == Shift::Vertical ? -10 : 10);
    const int32_t metric = shift->shift == Shift::Binding ? (inch * 254 + 500) / 1000 : inch * 254 / 100;
    store_int(bytes, 2, inch);
    store_int(record_bytes(pCurrentOEMDev) + shift->metric_at, 2, metric);
  } else if (one_of(n, kInchUserPaper) && field == 4) {
    // Undoes the factor of GetValue: 8500 from the ticket is stored as 850, and a last digit other
    // than 0 is lost.
    if (nFigureType == 0) store_int(bytes, 4, static_cast<int32_t>(v) / 10);
  } else if (n == "PageZQdmOrgUserPaperSettingWidthMM" || n == "PageZQdmOrgUserPaperSettingLengthMM") {
    // The size goes into the record in any case. It reaches the public DEVMODE only when the
    // ticket's paper is the user size, because otherwise it would put a user size beside another
    // paper.
    if (user_paper && pCurrentDevmode)
      (n.ends_with("WidthMM") ? pCurrentDevmode->dmPaperWidth : pCurrentDevmode->dmPaperLength) =
          static_cast<SHORT>(v);
  } else if (n == "PageZQdmInputTray") {
    // The tray is kept in both records, so the public source has to follow each change of the
    // private one.
    if (pCurrentDevmode) pCurrentDevmode->dmDefaultSource = static_cast<SHORT>(v);
  }
  std::memcpy(record_bytes(pCurrentOEMDev) + offset, bytes, static_cast<size_t>(field));
  return S_OK;
}

// ---------------------------------------------------------------- options

HRESULT CPTConverter::GetOptionName(const char* feature, int32_t value, char* name, int32_t* length,
                                    const char** pt_name) const {
  if (empty_text(feature) || !length) return E_INVALIDARG;
  // Building the names and copying the option list can throw on low memory, and the guard keeps
  // the converter's promise to return an HRESULT instead.
  return com_guard([&]() -> HRESULT {
    const std::string_view f(feature);
    auto give = [&](const std::string& text, int32_t reported) {
      // The copy must come first, because *length is still the buffer's capacity here and becomes
      // the reported length right after. A cut name therefore still reports its full length.
      copy_name(text, name, *length);
      *length = reported;
      return S_OK;
    };
    auto list_name = [](int32_t n) { return platform::format8("List%04d", n); };
    // Rows count from 0 and names from 1, so row 2 is "List0003". GetOptionValue takes the 1 off
    // again.
    if (f == "PageZQdmWatermarkList") {
      const std::string text = list_name(value + 1);
      return give(text, static_cast<int32_t>(text.size()) + 1);
    }
    if (f == "JobZQdmOverlayList") {
      // A negative row or a missing buffer gives length 0 and leaves the text alone, so a plain
      // length query gets no answer for this feature.
      if (value < 0 || !name || *length <= 0) {
        *length = 0;
        return S_OK;
      }
      const std::string text = list_name(value + 1);
      return give(text, static_cast<int32_t>(text.size()) + 1);
    }
    if (f == "PageZQdmWatermarkTextFontName") return font_option_name(name, length);
    if (f == "PageZQdmWatermarkTextFontColor") {
      std::vector<OptionMapEntry> options;
      if (HRESULT hr = GetFeatureOptions(feature, &options, nullptr); FAILED(hr)) return hr;
      // The "Custom" entry is skipped so that its own table value cannot match. A colour equal to
      // none of the named ones ends as "Custom" below, without a standard name.
      for (const auto& o : options)
        if (o.pszName && std::string_view(o.pszName) != "Custom" && o.nValue == value) {
          if (pt_name && !empty_text(o.pszPTName)) *pt_name = o.pszPTName;
          return give(o.pszName, static_cast<int32_t>(std::strlen(o.pszName)) + 1);
        }
      return give("Custom", 6);
    }
    if ((f == "PageZQdmPaperSize" || f == "PageZQdmOutputPaperSize" || f == "PageZQdmOutputHalfPaperSize") &&
        (value & kSpoolerForm)) {
      // The code itself is the number in the name: 4097 gives "UserPaper4097", which
      // GetOptionValue reads back as 4097.
      const std::string text = platform::format8("UserPaper%04d", value);
      return give(text, static_cast<int32_t>(text.size()) + 1);
    }
    // Profile rows are named without the shift by one: 131 becomes "List0003". Values outside the
    // ten rows are looked up among the feature's own options.
    if (one_of(f, kDestinationProfiles) && value >= kDestinationListBase &&
        value < kDestinationListBase + kProfileListRows) {
      const std::string text = list_name(value - kDestinationListBase);
      return give(text, static_cast<int32_t>(text.size()) + 1);
    }
    if (one_of(f, kRGBProfiles) && value >= kRGBListBase && value < kRGBListBase + kProfileListRows) {
      const std::string text = list_name(value - kRGBListBase);
      return give(text, static_cast<int32_t>(text.size()) + 1);
    }
    return find_option_name(feature, value, name, length, pt_name);
  });
}

HRESULT CPTConverter::find_option_name(const char* feature, int32_t value, char* name, int32_t* length,
                                       const char** pt_name) const {
  const FeatureEntry* entry = find_feature(feature);
  if (!entry) return E_FAIL;
  for (const auto& o : entry->Options) {
    // The first named option with the value wins, so table order decides between two options that
    // share one. Without a match, name, length and pt_name stay as they were.
    if (o.nValue != value || !o.pszName) continue;
    copy_name(o.pszName, name, *length);
    *length = static_cast<int32_t>(std::strlen(o.pszName)) + 1;
    if (pt_name && !empty_text(o.pszPTName)) *pt_name = o.pszPTName;
    return S_OK;
  }
  return S_OK;
}

// The watermark font is stored as its wide face name; its option is the
// installed font of that name.
HRESULT CPTConverter::font_option_name(char* name, int32_t* length) const {
  WCHAR face[32] = {};
  int64_t size = sizeof face;
  if (HRESULT hr = GetValue("PageZQdmWatermarkTextFontName", face, &size); FAILED(hr)) return hr;
  // The search stops at the end of the array, so a face name that fills all 32 characters without
  // a terminator is still read within bounds.
  const std::u16string_view wide(face, std::find(std::begin(face), std::end(face), u'\0') - std::begin(face));
  if (wide.empty()) return S_OK;
  const std::string ansi = platform::wide_to_mb(wide, CP_ACP);
  // The font list is built on first need and kept. After a failure it is emptied, so the next call
  // tries again and does not use a partial list.
  if (vecInstalledFonts.empty() && FAILED(BuildInstalledFontList(&vecInstalledFonts))) vecInstalledFonts.clear();
  for (const auto& font : vecInstalledFonts)
    if (font.strText == ansi) {
      copy_name(font.strName, name, *length);
      *length = static_cast<int32_t>(font.strName.size());
      return S_OK;
    }
  return S_OK;
}

HRESULT CPTConverter::GetOptionValue(const char* feature, const char* option, int32_t* value) const {
  if (empty_text(feature) || empty_text(option)) return E_INVALIDARG;
  const std::string_view f(feature);
  auto give = [&](int32_t v) {
    if (value) *value = v;
    return S_OK;
  };
  if (f == "PageZQdmWatermarkList" || f == "JobZQdmOverlayList") {
    // "List0003" gives row 2. The lower limit of 0 keeps "List0000" from becoming row -1.
    if (auto n = number_after(option, "List")) return give(std::max(*n - 1, 0));
    return S_OK;
  }
  if (f == "PageZQdmPaperSize" || f == "PageZQdmOutputPaperSize") {
    // A number without the form bit is not taken as a form: "UserPaper0012" goes on to the option
    // table like any other name.
    if (auto n = number_after(option, "UserPaper"); n && (*n & kSpoolerForm)) return give(*n);
  } else if (one_of(f, kDestinationProfiles)) {
    // The opposite of GetOptionName's rule: "List0003" gives 131 here, and 259 for an RGB profile.
    if (auto n = number_after(option, "List")) return give(*n + kDestinationListBase);
  } else if (one_of(f, kRGBProfiles)) {
    if (auto n = number_after(option, "List")) return give(*n + kRGBListBase);
  }
  const FeatureEntry* entry = find_feature(feature);
  if (!entry || entry->Options.empty()) return E_FAIL;
  for (const auto& o : entry->Options)
    if (o.pszName && std::strcmp(o.pszName, option) == 0) return give(o.nValue);
  return E_FAIL;
}

HRESULT CPTConverter::SetOption(OEMDEV* record, const char* feature, const char* option) {
  // The record is only tested for null. The write goes through SetValue to the record last given
  // to SetCurrentRecords, so that call has to come first.
  if (!record || empty_text(feature) || empty_text(option)) return E_INVALIDARG;
  // In the combined mode GetValue derives this setting from nOverlay_Switch_op, so the ticket's
  // option is accepted but not stored.
  if (std::string_view(feature) == "JobZQdmOverlayPrint" && soft_and_printer_overlay()) return S_OK;
  int32_t value = 0;
  int64_t size = 0;
  if (HRESULT hr = GetOptionValue(feature, option, &value); FAILED(hr)) return hr;
  if (HRESULT hr = GetValueSize(feature, &size); FAILED(hr)) return hr;
  // The value's low bytes, in a buffer of the field's size.
  unsigned char bytes[sizeof(int32_t)] = {};
  // The low byte comes first, so SetValue takes as many bytes as the field has: 131 fills a 1-byte
  // field with 0x83, which load_int reads back as 131.
  store_int(bytes, 4, value);
  if (size <= 0 || size > int64_t{sizeof bytes}) return S_OK;  // no option field is wider
  // Going through SetValue applies its companion rules as well, so a tray option also reaches the
  // public DEVMODE. The final 0 says that no user paper size is involved.
  return SetValue(feature, bytes, size, 0);
}
