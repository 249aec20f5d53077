/*
 * Describes the printer's papers and capabilities and carries settings between the public DEVMODE
 * and the private record. PaperListView joins model papers, custom papers and accepted spooler
 * forms into one index range, and the paper functions, DeviceCapabilities and both directions of
 * the conversion look papers up through it. MergeDMode takes the public fields a caller has set
 * into the record, lets the normalizing rules settle the result and ends in UpdateCmnDModeArea,
 * which writes the record back to the DEVMODE. ResetDocDMode follows the same order, record first
 * and public part after it.
 */
#include "devmode_procs.h"

#include "page_helpers.h"
#include "paper_lists.h"
#include "printer_values.h"
#include "settings_rules.h"
#include "system_locale.h"
#include "uiproc_tables.h"

#include "devproc_binding.h"

#include <common/host/basic_conversions.h>
#include <common/rules/binding_rules.h>
#include <common/rules/duplex_rules.h>
#include <common/rules/oemdev_validity.h>
#include <common/tables/paper_tables.h>
#include <common/records/record_text.h>
#include <common/tables/user_papers.h>

#include <platform/spooler.h>
#include <platform/text.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

namespace {

constexpr int32_t kFirstUserPaperId = 512;
constexpr int32_t kLastUserPaperId = 522;
constexpr size_t kNameSlotChars = 64;  // DC_PAPERNAMES and DC_MEDIATYPENAMES slots

bool is_user_paper_id(int32_t id) { return id >= kFirstUserPaperId && id <= kLastUserPaperId; }
bool is_form_id(int32_t id) { return (id & kSpoolerFormBit) != 0; }

HANDLE record_printer(const OEMDEV& record) {
  return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(record.hPrinter.get()));
}

// The three parts of the paper list, read once for a walk over it.
class PaperListView {
 public:
  // The view keeps a reference to the record, so the record must outlive it. Spooler forms are
  // added only with a printer handle and UseServerForm set; without them the list ends after the
  // custom papers.
  PaperListView(const OEMDEV& record, const DevDMode* devdmode)
      : record_(record), model_(uiproc_model_info()), papers_(ModelPapers(model_)) {
    const HANDLE printer = record_printer(record);
    BYTE bytes[kCustomPaperDataBytes];
    // Zeroed first, so a missing printer or a failed read leaves a defined block for
    // custom_papers_in_use.
    std::memset(&users_data_, 0, sizeof users_data_);
    if (printer && ReadCustomPaperData(printer, bytes)) std::memcpy(&users_data_, bytes, sizeof users_data_);
    users_ = custom_papers_in_use(users_data_);
    if (!devdmode || devdmode->Option.UseServerForm.get() == 0 || !printer) return;
    forms_ = EnumSpoolerForms(printer);
    // Keeps the position in the full enumeration, because form_id is built from it: if forms 0 and
    // 4 are accepted, their ids end in 1 and 5, not 1 and 2.
    for (size_t j = 0; j < forms_.forms.size(); ++j)
      if (IsServerFormAccepted(&users_data_, &forms_.forms[j], nullptr)) accepted_.push_back(j);
  }

  int count() const { return static_cast<int>(papers_.size() + users_.size() + accepted_.size()); }
  size_t models() const { return papers_.size(); }
  const PaperInfo& model_paper(size_t i) const { return papers_[i]; }

  // Model papers come first, then custom papers, then forms. With 20 model papers and 3 custom
  // ones, index 21 is the second custom paper and 23 the first form. A negative index or one past
  // the end answers with the record's own paper.
  int32_t id_at(int index) const {
    if (index < 0) return record_.nPaperSize.get();
    size_t i = static_cast<size_t>(index);
    if (i < papers_.size()) return papers_[i].head.nValue;
    i -= papers_.size();
    if (i < users_.size()) return users_[i].wPaperId.get();
    i -= users_.size();
    if (i < accepted_.size()) return form_id(accepted_[i]);
    return record_.nPaperSize.get();
  }

  // The reverse of id_at, in the same order, so a model paper wins when ids coincide; -1 when the
  // list does not hold the id.
  int find(int32_t id) const {
    for (size_t i = 0; i < papers_.size(); ++i)
      if (papers_[i].head.nValue == id) return static_cast<int>(i);
    if (is_user_paper_id(id)) {
      for (size_t k = 0; k < users_.size(); ++k)
        if (users_[k].wPaperId.get() == id) return static_cast<int>(papers_.size() + k);
    } else if (is_form_id(id)) {
      for (size_t j = 0; j < accepted_.size(); ++j)
        if (form_id(accepted_[j]) == id) return static_cast<int>(papers_.size() + users_.size() + j);
    }
    return -1;
  }

  // Custom papers and forms are named by id, so even index -1 works when the record holds one of
  // them. A model paper needs its real index and has no name here otherwise.
  std::optional<std::u16string> name_at(int index) const {
    const int32_t id = id_at(index);
    if (is_user_paper_id(id)) {
      if (const CustomPaperRecord* r = user_paper(id)) {
        return read_wide_field(r->szName);
      }
      return std::nullopt;
    }
    if (is_form_id(id)) {
      if (const FORM_INFO_1W* f = form(id)) return std::u16string(form_name(*f));
      return std::nullopt;
    }
    if (index >= 0 && static_cast<size_t>(index) < papers_.size())
      return std::u16string(platform::from_fixed(std::span<const char16_t>(papers_[static_cast<size_t>(index)].szDisplay)));
    return std::nullopt;
  }

  // Spooler forms are measured in thousandths of a millimetre; dividing by 100 gives tenths, so an
  // A4 form of 210000 by 297000 becomes 2100 by 2970.
  SIZE size_at(int index) const {
    const int32_t id = id_at(index);
    if (is_user_paper_id(id)) {
      if (const CustomPaperRecord* r = user_paper(id))
        return {static_cast<LONG>(int64_t{r->nWidth.get()} / 100), static_cast<LONG>(int64_t{r->nLength.get()} / 100)};
    } else if (is_form_id(id)) {
      if (const FORM_INFO_1W* f = form(id)) return {f->Size.cx / 100, f->Size.cy / 100};
    } else if (id == kPaperUserSize) {
      return {record_.sizInUserDefPaperMM.cx.get(), record_.sizInUserDefPaperMM.cy.get()};
    }
    if (index >= 0 && static_cast<size_t>(index) < papers_.size()) {
      const PaperInfo& p = papers_[static_cast<size_t>(index)];
      return {p.nWidth, p.nLength};
    }
    return {0, 0};
  }

 private:
  // The added 1 keeps the part below the form bit from being 0 for the first form.
  static int32_t form_id(size_t position) { return kSpoolerFormBit | static_cast<int32_t>(position + 1); }

  const CustomPaperRecord* user_paper(int32_t id) const {
    for (const CustomPaperRecord& r : users_)
      if (r.wPaperId.get() == id) return &r;
    return nullptr;
  }
  const FORM_INFO_1W* form(int32_t id) const {
    for (size_t j : accepted_)
      if (form_id(j) == id) return &forms_.forms[j];
    return nullptr;
  }

  const OEMDEV& record_;
  const ModelInfo* model_;
  std::span<const PaperInfo> papers_;
  CustomPaperData users_data_;
  std::span<const CustomPaperRecord> users_;
  SpoolerForms forms_;
  std::vector<size_t> accepted_;  // positions in the full enumeration
};

void copy_name(std::u16string_view name, LPWSTR buffer, size_t size) {
  platform::copy_to_fixed(std::span<char16_t>(buffer, size), name);
}

// Walks the machine-table rows that serve the machine type the device data
// selects; visit answers true to stop.
template <class Visit>
void for_matching_machine_rows(const DevDMode* devdmode, Visit visit) {
  // Without device data or a selected machine no row is visited, and the caller keeps the model's
  // defaults. An empty machine name ends the table early, before nMachineInfo is reached.
  const ModelInfo* model = uiproc_model_info();
  if (!devdmode || !model || !model->pMachineInfo) return;
  const std::string_view machine = SelectedOptionKeyword(uiproc_devoption_table(), &devdmode->Option, "OpMachine");
  if (machine.empty()) return;
  for (int32_t i = 0; i < model->nMachineInfo; ++i) {
    const MachineRow& row = model->pMachineInfo[static_cast<size_t>(i)];
    if (row.szMachine[0] == '\0') break;
    if (MachineRowMatches(row, machine) && visit(row)) return;
  }
}

template <class Visit>
void for_pairs(const MachineRow& row, Visit visit) {
  for (int32_t p = 0; row.pPairs && p < row.nPairs; ++p) {
    const MachinePair& pair = row.pPairs[static_cast<size_t>(p)];
    const std::string_view key = read_ansi_field(pair.szKey);
    if (key.empty()) break;
    if (visit(key, read_ansi_field(pair.szValue))) return;
  }
}

// The codes are those of DC_PRINTRATEUNIT. An unknown text gives 0, which the caller takes as no
// change.
int32_t unit_code(std::string_view text) {
  constexpr std::pair<std::string_view, int32_t> kUnits[] = {{"CPS", 2}, {"LPM", 3}, {"IPM", 4}, {"PPM", 1}};
  for (const auto& [name, code] : kUnits)
    if (platform::iequals_ascii(text, name)) return code;
  return 0;
}

// The public fields a DEVMODE of dmSize bytes really holds.
bool holds(const DEVMODEW& dm, size_t offset, size_t size) { return offset + size <= dm.dmSize; }
#define DM_HOLDS(dm, field) holds(dm, offsetof(DEVMODEW, field), sizeof(DEVMODEW::field))

// Keeps the dmFields bits whose data lies within dmSize, so a short DEVMODE is not read past its
// end. With a dmSize of 76, dmFields is held but dmOrientation, at bytes 76 and 77, is not, and
// DM_ORIENTATION is dropped. Bits without a row in the table, such as DM_SCALE, are dropped as
// well.
DWORD present_fields(const DEVMODEW& dm) {
  if (!DM_HOLDS(dm, dmFields)) return 0;
  struct Need {
    DWORD bit;
    bool held;
  };
  const Need needs[] = {
      {DM_ORIENTATION, DM_HOLDS(dm, dmOrientation)},
      // A size of 0 is looked up by the length and width that follow it.
      {DM_PAPERSIZE, DM_HOLDS(dm, dmPaperSize) && DM_HOLDS(dm, dmPaperLength) && DM_HOLDS(dm, dmPaperWidth)},
      {DM_MEDIATYPE, DM_HOLDS(dm, dmMediaType)},
      {DM_COPIES, DM_HOLDS(dm, dmCopies)},
      {DM_DEFAULTSOURCE, DM_HOLDS(dm, dmDefaultSource)},
      // Either bit takes both values.
      {DM_PRINTQUALITY, DM_HOLDS(dm, dmPrintQuality) && DM_HOLDS(dm, dmYResolution)},
      {DM_YRESOLUTION, DM_HOLDS(dm, dmPrintQuality) && DM_HOLDS(dm, dmYResolution)},
      {DM_DUPLEX, DM_HOLDS(dm, dmDuplex) && DM_HOLDS(dm, dmOrientation)},
      {DM_COLLATE, DM_HOLDS(dm, dmCollate)},
  };
  DWORD fields = 0;
  for (const Need& n : needs)
    if (n.held) fields |= dm.dmFields & n.bit;
  return fields;
}
#undef DM_HOLDS

// In tenths of a millimetre: 2097 matches 2100, 2096 does not.
bool within(int32_t a, int32_t b) { return a - b <= 3 && b - a <= 3; }

// The first model paper the size matches within 0.3 mm.
int find_paper_by_size(std::span<const PaperInfo> papers, int32_t width, int32_t length) {
  // Width and length are not swapped: 2970 by 2100 does not match a paper of 2100 by 2970.
  for (size_t i = 0; i < papers.size(); ++i)
    if (within(papers[i].nLength, length) && within(papers[i].nWidth, width)) return static_cast<int>(i);
  return -1;
}

// Settles the paper first and then what depends on it: size, margins, automatic zoom and output
// size. A paper the list does not hold leaves the record unchanged.
void merge_paper(const ModelInfo* model, OEMDEV& record, const DEVMODEW& source, const DevDMode& devdmode) {
  const PaperListView list(record, &devdmode);
  const std::span<const PaperInfo> papers = ModelPapers(model);
  const int32_t wanted = source.dmPaperSize;
  int p = -1;
  if (wanted == 0) {
    // The index found among the model papers also serves as list index, because those papers open
    // the list. A size no model paper has falls back to the user size, if the list offers it.
    p = find_paper_by_size(papers, source.dmPaperWidth, source.dmPaperLength);
    if (p < 0) p = list.find(kPaperUserSize);
  } else {
    p = list.find(wanted);
  }
  if (p < 0) return;
  // The same paper again keeps the record's size and margins. The user size goes on, since its
  // dimensions may differ under the same id.
  if (wanted == record.nPaperSize.get() && wanted != kPaperUserSize) return;
  int32_t id = wanted;
  if (id == 0) {
    const int match = find_paper_by_size(papers, source.dmPaperWidth, source.dmPaperLength);
    id = match >= 0 ? papers[static_cast<size_t>(match)].head.nValue : kPaperUserSize;
  }
  record.nPaperSize = static_cast<int16_t>(id);
  SIZE size = list.size_at(p);
  if (id == kPaperUserSize) {
    // Raises to the minimum first and then cuts to the maximum: with limits of 1000 and 3000, 800
    // becomes 1000 and 3500 becomes 3000.
    size.cx = std::min<LONG>(std::max<LONG>(source.dmPaperWidth, model->nUserPaperWidthMin), model->nUserPaperWidthMax);
    size.cy =
        std::min<LONG>(std::max<LONG>(source.dmPaperLength, model->nUserPaperLengthMin), model->nUserPaperLengthMax);
  }
  // Custom papers and forms lie past the model papers and have no margins of their own here, so
  // they take the user paper's.
  const RECT margins =
      static_cast<size_t>(p) < papers.size() ? papers[static_cast<size_t>(p)].rcMargin : model->rcUserPaperMargin;
  record.sizPaper.cx = static_cast<int16_t>(size.cx);
  record.sizPaper.cy = static_cast<int16_t>(size.cy);
  record.rcMargin.left = static_cast<int16_t>(margins.left);
  record.rcMargin.top = static_cast<int16_t>(margins.top);
  record.rcMargin.right = static_cast<int16_t>(margins.right);
  record.rcMargin.bottom = static_cast<int16_t>(margins.bottom);
  // The zoom is computed from the record, so the new size and margins have to be in place.
  if (record.bScaleAuto) record.nScale = static_cast<int16_t>(CalcFitToPaperZoom(model, record));
  const int32_t out = record.nOutPaperSize.get();
  if (out == kOutPaperAuto || out == kOutPaperSame) record.sizOutPaper = record.sizPaper;
}

void merge_resolution(const ModelInfo* model, OEMDEV& record, const DEVMODEW& source) {
  const int16_t x = source.dmPrintQuality, y = source.dmYResolution;
  // An equal pair stops here, so byResolution is not replaced by another row of the same
  // resolution. A pair the model lacks changes nothing.
  if (record.nResoH.get() == x && record.nResoV.get() == y) return;
  for (const ResolutionItem& r : table_rows(model->pResolution.get())) {
    if (r.nResoH != x || r.nResoV != y) continue;
    record.nResoH = r.nResoH;
    record.nResoV = r.nResoV;
    record.nResoHV = r.nResoHV;
    record.byResolution = static_cast<BYTE>(r.head.nValue);
  }
}

// A spreadsheet job whose printer lets the spreadsheet control duplex keeps
// the record's duplex.
bool excel_controls_duplex(const OEMDEV& record, LPCWSTR printer_name) {
  // A printer that cannot be opened counts as not controlling duplex, so the merge goes on.
  UniquePrinter printer = OpenPrinterByName(printer_name);
  if (!printer || GetExcelJobCtrl(printer.get()) == 0) return false;
  std::u16string parent;
  for (size_t i = 0; i < 15; ++i) {
    const char16_t c = record.szParentProcess[i].get();
    if (c == u'\0') break;
    parent.push_back(c);
  }
  return platform::iequals_ascii(parent, u"EXCEL.EXE");
}

void merge_duplex(const ModelInfo* model, OEMDEV& record, const DEVMODEW& source) {
  // A DMDUP value and nDuplex use different numbers. DMDUP_HORIZONTAL is 3 and stores nDuplex 2,
  // while nDuplex 3 is a booklet; the edge survives in type, which goes to
  // SetBindingForDuplexType. Values other than the two double-sided ones count as 1, one-sided.
  const int type = source.dmDuplex == DMDUP_VERTICAL || source.dmDuplex == DMDUP_HORIZONTAL ? source.dmDuplex : 1;
  // Booklets are printed on both sides whatever the caller asks.
  if (record.nDuplex == 3 || record.nDuplex == 4) return;
  record.nDuplex = static_cast<BYTE>(type == 1 ? 1 : 2);
  if (model->fsBindingEdge)
    SetBindingForDuplexType(record, type);
  else if (type != 1)
    MergeDuplexBinding(model, record, source);
}

// A null output asks for the count alone; otherwise the buffer must have room for one DWORD per
// row.
template <class Row>
int list_ids(std::span<const Row> rows, void* output) {
  if (output) {
    auto* out = static_cast<DWORD*>(output);
    for (size_t i = 0; i < rows.size(); ++i) out[i] = static_cast<DWORD>(rows[i].head.nValue);
  }
  return static_cast<int>(rows.size());
}

// Width goes in the low word, length in the high one: 2100 by 2970 gives 0x0B9A0834. The casts to
// uint16_t keep a negative width from spreading into the length's half.
int pack_extent(int16_t width, int16_t length, void* output) {
  if (output) *static_cast<POINT*>(output) = {width, length};
  return static_cast<int>((static_cast<uint32_t>(static_cast<uint16_t>(length)) << 16) | static_cast<uint16_t>(width));
}

int enum_resolutions(const ModelInfo* model, void* output) {
  // Different rows may share a resolution, so pairs are listed once, in table order. Rows of
  // 600x600, 600x600 and 1200x600 give 2 and write 600, 600, 1200, 600.
  std::vector<std::pair<LONG, LONG>> pairs;
  try {
    for (const ResolutionItem& r : table_rows(model->pResolution.get())) {
      const std::pair<LONG, LONG> xy{r.nResoH, r.nResoV};
      if (std::find(pairs.begin(), pairs.end(), xy) == pairs.end()) pairs.push_back(xy);
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (output) {
    auto* out = static_cast<LONG*>(output);
    for (size_t i = 0; i < pairs.size(); ++i) {
      out[2 * i] = pairs[i].first;
      out[2 * i + 1] = pairs[i].second;
    }
  }
  return static_cast<int>(pairs.size());
}

}  // namespace

// This function and the paper functions after it build a new view per call, which reads the
// printer's data again; a loop should hold one view, as DeviceCapabilities does.
int GetPaperListCount(const OEMDEV* record, const DevDMode* devdmode) {
  return record ? PaperListView(*record, devdmode).count() : 0;
}

int32_t GetPaperIdAt(const OEMDEV* record, const DevDMode* devdmode, int index) {
  return record ? PaperListView(*record, devdmode).id_at(index) : 0;
}

int FindPaperListIndex(const OEMDEV* record, const DevDMode* devdmode, int32_t id) {
  return record ? PaperListView(*record, devdmode).find(id) : -1;
}

bool GetPaperNameAt(const OEMDEV* record, const DevDMode* devdmode, int index, LPWSTR buffer, int size) {
  if (!record || !buffer || size <= 0) return false;
  const std::optional<std::u16string> name = PaperListView(*record, devdmode).name_at(index);
  if (!name) return false;
  copy_name(*name, buffer, static_cast<size_t>(size));
  return true;
}

SIZE GetPaperSizeAt(const OEMDEV* record, const DevDMode* devdmode, int index) {
  return record ? PaperListView(*record, devdmode).size_at(index) : SIZE{0, 0};
}

int UpdatePublicDuplex(DEVMODEW* devmode, const OEMDEV* record, bool use_defaults) {
  return UpdatePublicDuplex(uiproc_model_info(), devmode, record, use_defaults, default_oemdev());
}

PrintRate GetPrintRateInfo(const DevDMode* devdmode) {
  const ModelInfo* model = uiproc_model_info();
  if (!model) return {0, 1};
  const int32_t u = model->nPrintRateUnit;
  // A unit outside 2 to 4 becomes 1, pages per minute.
  PrintRate rate{model->nPrintRate, u >= 2 && u <= 4 ? u : 1};
  for_matching_machine_rows(devdmode, [&](const MachineRow& row) {
    bool set = false;
    for_pairs(row, [&](std::string_view key, std::string_view value) {
      if (KeyBeginsWith(key, "PrintRate")) {
        rate.rate = ParseIntA(value);
        set = true;
      }
      if (KeyBeginsWith(key, "PrintRateUnit"))
        if (const int32_t code = unit_code(value)) rate.unit = code;
      // Reads on through the remaining pairs, because rate and unit stand in separate ones.
      return false;
    });
    return set;
  });
  return rate;
}

int32_t GetPrintRatePPM(const DevDMode* devdmode) {
  const ModelInfo* model = uiproc_model_info();
  if (!model) return 0;
  int32_t ppm = model->nPrintRatePPM;
  for_matching_machine_rows(devdmode, [&](const MachineRow& row) {
    bool found = false;
    for_pairs(row, [&](std::string_view key, std::string_view value) {
      if (!KeyBeginsWith(key, "PrintRatePPM")) return false;
      ppm = ParseIntA(value);
      found = true;
      return true;
    });
    return found;
  });
  return ppm;
}

int DeviceCapabilities(const DEVMODEW* devmode, const OEMDEV* record, const DevDMode* devdmode, WORD capability,
                       void* output) {
  const ModelInfo* model = uiproc_model_info();
  if (!devmode || !record || !model) return -1;
  if (devdmode) {
    if (auto devproc = devproc_calls().DDProc_DeviceCapabilities) {
      DWORD result = static_cast<DWORD>(-1);
      // The private record goes where the export has the settings record;
      // devproc reads neither.
      if (devproc(model, uiproc_devoption_table(), reinterpret_cast<const DEVMODEW*>(record), &devdmode->Option,
                  capability, output, &result))
        return static_cast<int>(result);
    }
  }
  const bool nt5 = GetOSVersionClass() >= 1;
  switch (capability) {
    case DC_FIELDS: return static_cast<int>(devmode->dmFields);
    case DC_PAPERS:
    case DC_PAPERSIZE: {
      // One view serves count, ids and sizes, so they agree with each other and the printer is
      // read once.
      const PaperListView list(*record, devdmode);
      const int count = list.count();
      if (output) {
        for (int i = 0; i < count; ++i) {
          if (capability == DC_PAPERS)
            static_cast<WORD*>(output)[i] = static_cast<WORD>(list.id_at(i));
          else {
            const SIZE s = list.size_at(i);
            static_cast<POINT*>(output)[i] = {s.cx, s.cy};
          }
        }
      }
      return count;
    }
    case DC_MINEXTENT: return pack_extent(model->nUserPaperWidthMin, model->nUserPaperLengthMin, output);
    case DC_MAXEXTENT: return pack_extent(model->nUserPaperWidthMax, model->nUserPaperLengthMax, output);
    case DC_DUPLEX:
    case DC_COLLATE: return 1;
    case DC_SIZE: return devmode->dmSize;
    case DC_EXTRA: return devmode->dmDriverExtra;
    case DC_VERSION: return devmode->dmSpecVersion;
    case DC_DRIVER: return devmode->dmDriverVersion;
    case DC_ENUMRESOLUTIONS: return enum_resolutions(model, output);
    case DC_TRUETYPE: return record->nTTFont == 0 ? DCTT_SUBDEV : record->nTTFont == 1 ? DCTT_DOWNLOAD : 0;
    case DC_PAPERNAMES:
    case DC_MEDIAREADY: {
      const PaperListView list(*record, devdmode);
      const int count = list.count();
      if (output) {
        auto* slots = static_cast<char16_t*>(output);
        // Slot i starts at character 64 * i, the third at 128. A paper without a name leaves its
        // slot as the caller passed it.
        for (int i = 0; i < count; ++i)
          if (const std::optional<std::u16string> name = list.name_at(i))
            copy_name(*name, slots + static_cast<size_t>(i) * kNameSlotChars, kNameSlotChars);
      }
      return count;
    }
    case DC_ORIENTATION: return record->bRotate270 ? 270 : 90;
    case DC_COPIES: return model->nCopiesMax;
    case DC_PRINTRATE: return nt5 ? GetPrintRateInfo(devdmode).rate : -1;
    case DC_PRINTRATEUNIT: return nt5 ? GetPrintRateInfo(devdmode).unit : -1;
    case DC_PRINTRATEPPM: return nt5 ? GetPrintRatePPM(devdmode) : -1;
    case DC_STAPLE: return nt5 && model->bStapleDevice ? 1 : 0;
    case DC_COLORDEVICE: return nt5 && model->bColorDevice ? 1 : 0;
    case DC_MEDIATYPES: return list_ids(table_rows(model->pMediaType.get()), output);
    case DC_MEDIATYPENAMES: {
      const auto rows = table_rows(model->pMediaType.get());
      if (output) {
        auto* slots = static_cast<char16_t*>(output);
        for (size_t i = 0; i < rows.size(); ++i)
          copy_name(platform::from_fixed(std::span<const char16_t>(rows[i].szDisplay)), slots + i * kNameSlotChars,
                    kNameSlotChars);
      }
      return static_cast<int>(rows.size());
    }
    default: return -1;
  }
}

// Either pointer may be null. The record is rebuilt first because the public fields are then
// written from it; a DEVMODE without a record is not touched.
int ResetDocDMode(DEVMODEW* devmode, OEMDEV* record, LPCWSTR printer_name) {
  if (record) {
    const ModelInfo* model = uiproc_model_info();
    ApplyLocalePaperDefaults(model);
    UniquePrinter printer = OpenPrinterByName(printer_name);
    // The plug-in's default is built the same way: the printer's preset
    // record, then the locale's paper and units, then a monochrome printer's
    // colours, which a preset made on a colour model must not undo.
    BuildUsableDocumentDefault(model, printer.get(), *record);
    const std::u16string_view name = printer_name ? std::u16string_view(printer_name) : std::u16string_view();
    if (IsMonoDriverPrinter(nullptr, name)) ApplyMonoDefaults(record);
  }
  // No device data is passed, so spooler forms are not in the list, and a record holding one
  // leaves dmFormName unchanged.
  if (devmode && record) UpdateCmnDModeArea(devmode, record, nullptr, printer_name);
  return 1;
}

void ResetDevDMode(DevDMode* devdmode) {
  if (!devdmode) return;
  std::memset(devdmode, 0, sizeof *devdmode);
  DevHalftoneInfo& ht = devdmode->HTInfo;
  ht.HTFlags = 2;        // has a black dye
  ht.HTPatternSize = 7;  // 8 x 8, modified
  ht.DevPelsDPI = 0;
  const auto chroma = [](DevCieChroma& c, int32_t x, int32_t y, int32_t Y) {
    c.x = x;
    c.y = y;
    c.Y = Y;
  };
  chroma(ht.Red, 6810, 3050, 0);
  chroma(ht.Green, 2260, 6550, 0);
  chroma(ht.Blue, 1810, 500, 0);
  chroma(ht.Cyan, 2000, 2450, 0xFFFE);
  chroma(ht.Magenta, 5210, 2100, 0);
  chroma(ht.Yellow, 4750, 5100, 0);
  chroma(ht.AlignmentWhite, 3324, 3474, 10000);
  ht.RedGamma = 10000;
  ht.GreenGamma = 10000;
  ht.BlueGamma = 10000;
  ht.MagentaInCyanDye = 1422;
  ht.YellowInCyanDye = 952;
  ht.CyanInMagentaDye = 787;
  ht.YellowInMagentaDye = 495;
  ht.CyanInYellowDye = 324;
  ht.MagentaInYellowDye = 248;
  devdmode->Option = default_devoption();
}

void UpdatePublicFromRecord(DEVMODEW& devmode, const OEMDEV& r, bool duplex_from_defaults) {
  devmode.dmOrientation = r.nOrientation;
  devmode.dmPaperSize = r.nPaperSize.get();
  devmode.dmPaperLength = r.sizPaper.cy.get();
  devmode.dmPaperWidth = r.sizPaper.cx.get();
  devmode.dmCopies = static_cast<SHORT>(r.nCopies.get());
  devmode.dmDefaultSource = r.nDefaultSource.get();
  // A positive dmPrintQuality is a resolution in dots per inch, horizontal here; dmYResolution
  // below holds the vertical one.
  devmode.dmPrintQuality = r.nResoH.get();
  UpdatePublicDuplex(&devmode, &r, duplex_from_defaults);
  devmode.dmYResolution = r.nResoV.get();
  // Other values leave dmTTOption as it was.
  if (r.nTTFont == 0)
    devmode.dmTTOption = DMTT_SUBDEV;
  else if (r.nTTFont == 1)
    devmode.dmTTOption = DMTT_DOWNLOAD;
  // Widened with its sign, so that a negative media type compares equal when MergeDMode casts the
  // table's value on the way back: -1 becomes 0xFFFFFFFF in both.
  devmode.dmMediaType = static_cast<DWORD>(static_cast<int32_t>(r.nMediaType.get()));
  devmode.dmICMMethod = r.ColorICM.nMethod;
  devmode.dmFields |= DM_COLLATE;
  devmode.dmICMIntent = r.ColorICM.nIntent;
  devmode.dmCollate = r.bCollate == 1 ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
}

int UpdateCmnDModeArea(DEVMODEW* devmode, const OEMDEV* record, const DevDMode* devdmode, LPCWSTR printer_name) {
  const ModelInfo* model = uiproc_model_info();
  if (!devmode || !record || !model) return 0;
  const OEMDEV& r = *record;
  if (printer_name) copy_name(printer_name, devmode->dmDeviceName, CCHDEVICENAME);
  const PaperListView list(r, devdmode);
  // -1 for a paper outside the list, which leaves dmFormName as it was.
  const int p = list.find(r.nPaperSize.get());
  devmode->dmScale = 100;
  devmode->dmColor = model->nDmColor == 2 ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR;
  // The model's default stands in when the printer cannot be opened.
  DWORD excel = static_cast<DWORD>(model->nExcelJobCtrlDefault);
  if (UniquePrinter printer = OpenPrinterByName(printer_name)) excel = GetExcelJobCtrl(printer.get());
  UpdatePublicFromRecord(*devmode, r, excel != 0 && IsHostExcel());
  if (p != -1)
    if (const std::optional<std::u16string> name = list.name_at(p)) copy_name(*name, devmode->dmFormName, CCHFORMNAME);
  return 1;
}

// The record must be filled beforehand: a field the source does not mark, or a paper, medium, tray
// or resolution the model does not offer, keeps the record's value.
int MergeDMode(DEVMODEW* devmode, OEMDEV* record, const DEVMODEW* source, LPCWSTR printer_name,
               const DevOption* devoption) {
  const ModelInfo* model = uiproc_model_info();
  if (!record || !source || !model) return 0;
  OEMDEV& r = *record;
  // Stays zero without devoption, so UseServerForm is 0 and spooler forms are not accepted as
  // papers.
  DevDMode local{};
  if (devoption) local.Option = *devoption;
  const DWORD fields = present_fields(*source);
  if (fields & DM_ORIENTATION)
    if (source->dmOrientation == DMORIENT_PORTRAIT || source->dmOrientation == DMORIENT_LANDSCAPE)
      r.nOrientation = static_cast<BYTE>(source->dmOrientation);
  if (fields & DM_PAPERSIZE) merge_paper(model, r, *source, local);
  if (fields & DM_MEDIATYPE)
    for (const OptionTextItem& m : table_rows(model->pMediaType.get()))
      if (static_cast<DWORD>(m.head.nValue) == source->dmMediaType) {
        r.nMediaType = static_cast<int16_t>(m.head.nValue);
        break;
      }
  if (fields & DM_COPIES) {
    // Negative counts and 0 become 1, larger ones the model's maximum: with a maximum of 99, 150
    // gives 99.
    const int copies = std::min<int>(source->dmCopies, model->nCopiesMax);
    r.nCopies = static_cast<uint16_t>(copies < 1 ? 1 : copies);
  }
  if (fields & DM_DEFAULTSOURCE)
    for (const TrayInfo& t : table_rows(model->pInTray.get()))
      if (t.head.nValue == source->dmDefaultSource) {
        r.nDefaultSource = source->dmDefaultSource;
        break;
      }
  if (fields & (DM_PRINTQUALITY | DM_YRESOLUTION)) merge_resolution(model, r, *source);
  // Comes after the orientation, so the binding step gets the record with the new one. The printer
  // is opened for the Excel check only when duplex was asked for.
  if ((fields & DM_DUPLEX) && !excel_controls_duplex(r, printer_name)) merge_duplex(model, r, *source);
  if ((fields & DM_COLLATE) && source->dmCollate == DMCOLLATE_TRUE) r.bCollate = 1;
  // The rules run once the merged values are in place, since a combination of them may need
  // adjusting, and before the public part is written, so the caller gets the settled values back.
  NormalizeBindingPosition(model, r);
  NormalizePageLayoutOrder(r);
  NormalizeBookletOrder(r);
  NormalizeLayoutMode(model, r);
  return UpdateCmnDModeArea(devmode, record, &local, printer_name);
}
