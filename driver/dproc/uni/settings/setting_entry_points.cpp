/*
 * Moves a printer's settings between the spooler's stored data and a settings text file, in three
 * operations: export, import, and storing a file as the printer's default data. Each starts with
 * open_settings, which fills a PrinterSettings with the printer handle, a DEVMODE buffer and a
 * pointer to the OEMDEV record; a SettingData then gathers the rest around that record or a copy
 * of it. The two operations that read a file pass it through read_settings_file first and write
 * inside a StoreTransaction whose commit comes last. Results are kSetting codes, which
 * SettingErrorMessage turns into text.
 */
#include "setting_entry_points.h"

#include "devmode_procs.h"
#include "form_lists.h"
#include "list_positions.h"
#include "paper_lists.h"
#include "per_page_defaults.h"
#include "printer_queries.h"
#include "printer_values.h"
#include "setting_error_texts.h"
#include "settings_rules.h"
#include "text_utilities.h"
#include "ui_utilities.h"
#include "uiproc_tables.h"
#include "watermark_lists.h"

#include <common/rules/ldcol_value.h>
#include <common/rules/oemdev_validity.h>
#include <common/tables/option_tables.h>
#include <common/tables/user_papers.h>
#include <common/host/printer_record.h>
#include <common/records/record_text.h>
#include <common/host/user_key.h>

#include <platform/devmode.h>
#include <platform/errors.h>
#include <platform/memory.h>
#include <platform/registry.h>
#include <platform/spooler.h>
#include <platform/text.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Export writes these three into the header for information: CheckSettingHeader compares the
// format version, model and language, not these, so changing one does not make it refuse older
// files.
constexpr char16_t kSettingName[] = u"DD-SETTING";
constexpr char16_t kDriverVersion[] = u"1.2.6";
constexpr char16_t kSystemName[] = u"Windows NT x64";

// The settings file read into data and checked whole before anything is
// stored: its header, every section an export writes (a file cut short would
// reset the missing ones to zero), the device-option indexes; then the
// record's dependent settings are brought back in range as a merge does.
int read_settings_file(HANDLE printer, LPCWSTR path, SettingData& data, UniqueSettingDoc& doc) {
  // The caller must have set data.settings, since the values read from the text land in that
  // record. They land before the checks below, so after a failure the record may be partly
  // overwritten and must be dropped, not stored. A null path leaves the document empty and ends as
  // a bad file.
  doc.reset(path ? SetDoc_LoadFile(path) : nullptr);
  if (!doc.get() || !SetDoc_AllSettings(FALSE, doc.get(), &data)) return kSettingBadFile;
  // Tested before the sections are counted, so that a file of another driver or language gets its
  // own code instead of the general bad-file one.
  if (const int rc = CheckSettingHeader(printer, data.header); rc != kSettingOk) return rc;
  if (!HasAllSettingSections(*doc.get())) return kSettingBadFile;
  if (CheckDevOptionIndexes(data.devoption, uiproc_devoption_table()) != kSettingOk) return kSettingBadFile;
  const ModelInfo* model = uiproc_model_info();
  OEMDEV& record = *data.settings;
  // These four run before the refusal test: a setting that can be brought into line is adjusted,
  // and the file is refused just for what still fails afterwards.
  NormalizeBindingPosition(model, record);
  NormalizePageLayoutOrder(record);
  NormalizeBookletOrder(record);
  NormalizeLayoutMode(model, record);
  // A record whose values every later reader refuses is not stored: from
  // then on no ticket, capabilities or job could be made of the settings.
  if (!refused_oemdev_value(record, model).empty()) return kSettingBadFile;
  // Nor a watermark one of whose texts the ticket could not carry: it would
  // become the record's once chosen.
  for (const auto* list : {&data.shared_watermarks, &data.user_watermarks})
    for (const WMInfo& mark : *list)
      if (!refused_watermark_value(mark).empty()) return kSettingBadFile;
  if (!refused_user_paper(data.papers).empty()) return kSettingBadFile;
  return kSettingOk;
}

// Chooses between the two kinds of form list, and with it which part of a FormEntry is used: host
// or device. Export and import both ask here, so they agree for a given model. Without model
// information the type counts as 1.
bool host_forms() {
  const ModelInfo* model = uiproc_model_info();
  return host_form_type(model ? model->fsOverlay_DlgType : 1);
}

// The user's overlay forms as form entries.
int export_forms(const PrinterSettings& p, SettingData& data) {
  // A list that cannot be opened counts as having no forms and the export goes on; import_forms
  // treats the same case as a failure.
  if (host_forms()) {
    HostFormListPtr list = OpenHostFormList(maker_name().data(), p.name.c_str(), p.driver);
    if (!list) return kSettingOk;
    // Sized once for all nodes; n then walks the entries in step with the list. Each path is cut
    // to kFormPathChars - 1 units, which leaves room for the terminator.
    data.forms.assign(list->nodes.size(), FormEntry{});
    size_t n = 0;
    for (const HostFormNode& node : list->nodes)
      write_wide_field(data.forms[n++].host.szPath, std::u16string_view(node.szPath).substr(0, kFormPathChars - 1));
    CloseHostFormList(std::move(list));
    return kSettingOk;
  }
  DevFormListPtr list = OpenDevFormList(maker_name().data(), p.name.c_str(), p.driver);
  if (!list) return kSettingOk;
  for (const DevFormNode& node : list->nodes) {
    // Import marks each form it adds as registered, so exporting an unregistered one would bring
    // it back as registered.
    if (!node.bRegistered) continue;
    FormEntry& entry = data.forms.emplace_back();
    write_ansi_field(entry.device.szFname, read_ansi_field(node.szFname));
    write_ansi_field(entry.device.szFormName, read_ansi_field(node.szFormName));
    entry.device.dwSrcType.set(static_cast<int32_t>(node.dwSrcType));
  }
  CloseDevFormList(std::move(list));
  return kSettingOk;
}

// Replaces the user's overlay forms with the file's; the number of forms
// kept (a host form file that no longer reads is left out), or -1 when the
// list cannot be opened or stored.
int import_forms(const PrinterSettings& p, const SettingData& data) {
  int added = 0;
  if (host_forms()) {
    HostFormListPtr list = OpenHostFormList(maker_name().data(), p.name.c_str(), p.driver);
    if (!list) return -1;
    // Emptied before the file's forms are added, so none of the user's earlier forms remain among
    // them; the refilled list is then saved as a whole.
    list->nodes.clear();
    for (const FormEntry& form : data.forms) {
      const std::u16string path(read_wide_field(form.host.szPath));
      if (AddHostFormItem(path.c_str(), list.get())) ++added;
    }
    return SaveHostFormList(list.get()) ? added : -1;
  }
  DevFormListPtr list = OpenDevFormList(maker_name().data(), p.name.c_str(), p.driver);
  if (!list) return -1;
  list->nodes.clear();
  for (const FormEntry& form : data.forms) {
    const std::string file(read_ansi_field(form.device.szFname));
    DevFormNode* node =
        AddDevFormItem(list.get(), file.c_str(), static_cast<DWORD>(form.device.dwSrcType.get()));
    // A form that could not be added is not counted either, because the caller checks the record's
    // form position against the returned number.
    if (!node) continue;
    write_ansi_field(node->szFormName, read_ansi_field(form.device.szFormName));
    node->bRegistered = 1;
    ++added;
  }
  return SaveDevFormList(list.get()) ? added : -1;
}

// The type is passed through, so REG_DWORD values go this way too. Returns the spooler's error
// code, where ERROR_SUCCESS is 0, so a result must be compared and not tested as a BOOL.
DWORD set_binary(HANDLE printer, LPCWSTR name, DWORD type, const void* data, size_t size) {
  return SetPrinterDataW(printer, name, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size));
}

// The import's writes, all inside the caller's transaction.
int store_import(PrinterSettings& p, SettingData& data) {
  // List numbers start at 1: index 0 is written as list 1. A list the data does not hold is
  // written as a zeroed record, so that the printer's earlier list does not survive the import.
  for (size_t i = 0; i < kInterSheetLists; ++i) {
    InterSheetListRec empty{};
    const InterSheetListRec* list = data.inter_sheet[i] ? data.inter_sheet[i].get() : &empty;
    if (!WriteInterSheetList(p.name.c_str(), p.driver, static_cast<int>(i + 1), list))
      return kSettingDevmodeNotStored;
  }
  const int forms = import_forms(p, data);
  if (forms < 0) return kSettingDevmodeNotStored;
  // Without rights the printer keeps its shared watermarks: the positions
  // must stay inside those.
  const size_t shared =
      p.admin ? data.shared_watermarks.size() : ReadPrinterWMarkList(p.printer.get()).size();
  if (p.admin && !WritePrinterWMarkList(p.name.c_str(), data.shared_watermarks)) return kSettingDevmodeNotStored;
  if (!WriteUserWMarkList(p.name.c_str(), p.driver, data.user_watermarks) ||
      !WriteWMarkOrderList(p.name.c_str(), p.driver, data.watermark_order))
    return kSettingDevmodeNotStored;
  OEMDEV& record = *data.settings;
  // Needs the counts as they are after the writes above, not those in the file: with three forms
  // in the file and one left out, the form position is checked against 2.
  FixListPositions(forms, static_cast<int>(shared), static_cast<int>(data.user_watermarks.size()), &record);
  UpdateCmnDModeArea(p.devmode(), &record, nullptr, p.name.c_str());
  if (p.admin) {
    // Derived from the device options being stored, and written in the same transaction so that
    // the two values agree.
    const DWORD ldcol = static_cast<DWORD>(CalcLDColValue(data.devoption));
    if (write_printer_record(p.printer.get(), u"DevOption", data.devoption) != ERROR_SUCCESS ||
        set_binary(p.printer.get(), u"CustomPaperData", REG_BINARY, &data.papers, sizeof data.papers) !=
            ERROR_SUCCESS ||
        set_binary(p.printer.get(), u"LDCol", REG_DWORD, &ldcol, sizeof ldcol) != ERROR_SUCCESS)
      return kSettingDevOptionNotStored;
  }
  // The next document page to open commits the imported settings.
  set_import_pending(record, 1);
  // Must follow the last change to the record, here the position fixes and the pending mark. The
  // record lies inside p.devmode(), so the SetPrinterW calls below send it without a further copy.
  update_oemdev_checksum(record);
  // Level 9 sets the current user's defaults and is written with or without rights; level 8 sets
  // the defaults for all users and needs full access.
  PRINTER_INFO_9W user{p.devmode()};
  if (!SetPrinterW(p.printer.get(), 9, reinterpret_cast<LPBYTE>(&user), 0)) return kSettingDevmodeNotStored;
  PRINTER_INFO_8W printer{p.devmode()};
  if (p.admin && !SetPrinterW(p.printer.get(), 8, reinterpret_cast<LPBYTE>(&printer), 0))
    return kSettingDevmodeNotStored;
  return kSettingOk;
}

}  // namespace

// Rights::kNone opens the printer without asking for access, kAll fails when full access is
// refused, and kAllElseNone tries full access and then falls back to a plain open. On success
// out.record points into out.storage, so the record is valid no longer than that buffer.
int open_settings(LPCWSTR name, Rights rights, PrinterSettings& out) {
  if (!name) return kSettingNoPrinter;
  out.name = name;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (rights != Rights::kNone && OpenPrinterW(name, out.printer.put(), &all)) {
    // Set by the full-access open alone; store_import relies on it to decide whether the
    // printer-wide values are written.
    out.admin = true;
  } else if (rights == Rights::kAll || !OpenPrinterW(name, out.printer.put(), nullptr)) {
    return kSettingNoPrinter;
  }
  // With mode 0 the call returns the buffer size needed, the driver's private data included. An
  // error is negative, so the comparison is made in signed LONG: -1 fails it, where an unsigned
  // comparison would let it pass as a huge size.
  const LONG size = DocumentPropertiesW(nullptr, out.printer.get(), name, nullptr, nullptr, 0);
  if (size < static_cast<LONG>(sizeof(DEVMODEW))) return kSettingNoDevmode;
  try {
    // Counted in units of eight bytes, rounded up: a size of 221 gives (221 + 7) / 8 = 28 units,
    // or 224 bytes.
    out.storage.assign((static_cast<size_t>(size) + 7) / 8, 0);
  } catch (const std::bad_alloc&) {
    return kSettingNoMemory;
  }
  if (DocumentPropertiesW(nullptr, out.printer.get(), name, out.devmode(), nullptr, DM_OUT_BUFFER) != IDOK)
    return kSettingNoDevmode;
  // Searches the filled buffer for the driver's own record; a DEVMODE without one is of no use to
  // the callers, which all dereference or copy it.
  out.record = FindOEMDevPtr(out.devmode());
  if (!out.record) return kSettingNoDevmode;
  GetDriverNameByHandle(out.printer.get(), out.driver);
  return kSettingOk;
}

// Needs no rights on the printer, since it reads and changes nothing there. The file is written
// last, once every part has been gathered.
int SettingExport(LPCWSTR printer_name, LPCWSTR path) {
  PrinterSettings p;
  if (const int rc = open_settings(printer_name, Rights::kNone, p); rc != kSettingOk) return rc;
  SettingData data;
  SettingHeader& h = data.header;
  // Copies as many bytes as the header field holds, so kSettingMagic must be at least that long.
  std::memcpy(h.magic, kSettingMagic, sizeof h.magic);
  // Must stay equal to the number CheckSettingHeader accepts, or import refuses the files written
  // here.
  h.nVersion.set(1);
  write_wide_field(h.szName, kSettingName);
  write_wide_field(h.szModel, DriverNameOf(p.printer.get()));
  write_wide_field(h.szVersion, kDriverVersion);
  write_wide_field(h.szSystem, kSystemName);
  const LPCWSTR language = GetUILanguageName();
  write_wide_field(h.szLanguage, language ? std::u16string_view(language) : std::u16string_view());
  // Points at the record in p's buffer, not at a copy, so p has to outlive the use of data.
  data.settings = p.record;
  for (size_t i = 0; i < kInterSheetLists; ++i) {
    data.inter_sheet[i] = ReadInterSheetList(p.name.c_str(), p.driver, static_cast<int>(i + 1));
    if (data.inter_sheet[i]) InitPerPageListItem(data.inter_sheet[i].get(), static_cast<int>(i + 1));
  }
  if (const int rc = export_forms(p, data); rc != kSettingOk) return rc;
  data.shared_watermarks = ReadPrinterWMarkList(p.printer.get());
  data.user_watermarks = ReadUserWMarkList(p.name.c_str(), p.driver);
  // Takes both watermark lists as input, so they must be read first.
  data.watermark_order = ReadWMarkOrderList(p.name.c_str(), p.driver, data.shared_watermarks, data.user_watermarks);
  if (const int rc = ReadDevOptionOrDefault(p.printer.get(), &data.devoption); rc != kSettingOk) return rc;
  ReadCustomPaperData(p.printer.get(), reinterpret_cast<BYTE*>(&data.papers));
  data.excel_job_ctrl = GetExcelJobCtrl(p.printer.get());
  UniqueSettingDoc doc(SetDoc_Create());
  if (!doc.get()) return kSettingNoMemory;
  if (!SetDoc_AllSettings(TRUE, doc.get(), &data) || !SetDoc_SaveFile(doc.get(), path))
    return kSettingFileNotWritten;
  return kSettingOk;
}

// Works with or without full access: a user without it still imports the per-user lists and
// defaults, while store_import skips the printer-wide writes.
int SettingImport(LPCWSTR printer_name, LPCWSTR path) {
  PrinterSettings p;
  if (const int rc = open_settings(printer_name, Rights::kAllElseNone, p); rc != kSettingOk) return rc;
  // Fields the file does not carry keep the printer's values.
  SettingData data;
  // Reading the file therefore changes the DEVMODE buffer held in p, which store_import later
  // hands to the spooler. Until then the printer itself is unchanged, so a refused file costs
  // nothing.
  data.settings = p.record;
  if (const int rc = ReadDevOptionOrDefault(p.printer.get(), &data.devoption); rc != kSettingOk) return rc;
  ReadCustomPaperData(p.printer.get(), reinterpret_cast<BYTE*>(&data.papers));
  UniqueSettingDoc doc;
  if (const int rc = read_settings_file(p.printer.get(), path, data, doc); rc != kSettingOk) return rc;
  // Everything is checked: from here on all of it is stored, or nothing.
  platform::StoreTransaction scope;
  if (scope.status() != ERROR_SUCCESS) return kSettingDevmodeNotStored;
  if (const int rc = store_import(p, data); rc != kSettingOk) return rc;
  return scope.commit() == ERROR_SUCCESS ? kSettingOk : kSettingDevmodeNotStored;
}

// Requires full access, as all it stores is printer data. It does not touch the printer's current
// settings: the file is read into a copy of the record, and the results go under the three Default
// names.
int DefaultSetting(LPCWSTR printer_name, LPCWSTR path) {
  PrinterSettings p;
  if (const int rc = open_settings(printer_name, Rights::kAll, p); rc != kSettingOk) return rc;
  OEMDEV copy = *p.record;
  SettingData data;
  data.settings = &copy;
  // Starts from the built-in defaults, unlike import, which starts from the printer's present
  // device options.
  data.devoption = default_devoption();
  UniqueSettingDoc doc;
  if (const int rc = read_settings_file(p.printer.get(), path, data, doc); rc != kSettingOk) return rc;
  // The default data names no favourite.
  copy.byEasySetKind = 0;
  std::memset(&copy.szEasySetName, 0, sizeof copy.szEasySetName);
  // Comes after the favourite is cleared and before the copy is used, since both the text and the
  // stored record are made from it.
  update_oemdev_checksum(copy);
  // The default data is the settings as read and checked, written afresh:
  // the file's comments, blank lines and keys nothing reads do not go into
  // the printer's data (a file may carry megabytes of them).
  UniqueSettingDoc written(SetDoc_Create());
  if (!written.get()) return kSettingNoMemory;
  if (!SetDoc_AllSettings(TRUE, written.get(), &data)) return kSettingDefaultNotStored;
  DWORD bytes = 0;
  const LPWSTR text = SetDoc_ToText(written.get(), &bytes);
  if (!text) return kSettingDefaultNotStored;
  // SetDoc_ToText hands over a global-heap block, freed here on every return below. The length in
  // bytes is what the registry value needs: 100 UTF-16 units count as 200, with no terminator.
  const Unique<HGLOBAL, &GlobalFree> owned(static_cast<HGLOBAL>(text));
  platform::StoreTransaction scope;
  // The chain stops at the first failure, and commit stands last, so it is reached just when all
  // three values were written; they describe one default and belong together.
  if (scope.status() != ERROR_SUCCESS ||
      set_binary(p.printer.get(), u"DefaultOEMDEV", REG_BINARY, &copy, sizeof copy) != ERROR_SUCCESS ||
      write_printer_record(p.printer.get(), u"DefaultDevOption", data.devoption) != ERROR_SUCCESS ||
      set_binary(p.printer.get(), u"DefaultEasySet", REG_BINARY, text, bytes) != ERROR_SUCCESS ||
      scope.commit() != ERROR_SUCCESS)
    return kSettingDefaultNotStored;
  return kSettingOk;
}

// Passes when there is no feature table to compare with. Rows are matched to features by position,
// so the order of the table matters.
int CheckDevOptionIndexes(const DevOption& devoption, const DevOptFeature* features) {
  if (!features) return kSettingOk;
  // The count comes from the record, which may have been read from a file; the cap keeps the loop
  // inside the Option array.
  const uint32_t count = std::min<uint32_t>(devoption.OptionCount.get(), kDevOptionMaxFeatures);
  uint32_t row = 0;
  // Ends at the table's empty keyword or at the count, whichever comes first: with a count of 5
  // and three features, three rows are checked. A feature with four options accepts 0 to 3.
  for (const DevOptFeature* f = features; f->head.szKeyword[0] != '\0' && row < count; ++f, ++row) {
    // A feature without an option list has only its default, 0.
    const size_t options = std::max<size_t>(table_rows(f->pOptions.get()).size(), 1);
    if (devoption.Option[row].get() >= options) return kSettingBadFile;
  }
  return kSettingOk;
}

// A printer without the value yet gets the defaults and counts as success; any other read failure
// is reported and leaves *out as it was.
int ReadDevOptionOrDefault(HANDLE printer, DevOption* out) {
  if (!out) return kSettingNoDevOption;
  auto read = read_printer_record<DevOption>(printer, u"DevOption");
  if (!read && read.error().win32_code() == ERROR_FILE_NOT_FOUND) {
    *out = default_devoption();
    return kSettingOk;
  }
  // A value of another size, shorter too, is not this printer's record.
  if (!read) return kSettingNoDevOption;
  *out = *read;
  return kSettingOk;
}

// The first mismatch decides the code, with the version tested before the fields that follow it.
// The model name must match exactly.
int CheckSettingHeader(HANDLE printer, const SettingHeader& header) {
  if (header.nVersion.get() != 1) return kSettingBadVersion;
  if (read_wide_field(header.szModel) != DriverNameOf(printer)) return kSettingOtherDriver;
  const LPCWSTR language = GetUILanguageName();
  // Letter case is ignored for ASCII, so "en-US" matches "EN-us". When the interface language is
  // unknown the header is refused, since there is nothing to compare it with.
  if (!language || !platform::iequals_ascii(read_wide_field(header.szLanguage), std::u16string_view(language)))
    return kSettingOtherLanguage;
  return kSettingOk;
}

// The result is not null: an unknown code, or one without a text, falls back to the general
// message and at last to the empty string.
const char* SettingErrorMessage(int code) {
  const auto texts = setting_error_texts();
  // Codes are tested as unsigned: a negative one is unknown.
  const auto index = static_cast<unsigned>(code);
  constexpr unsigned kKnownCodes = 16;
  // As unsigned, -1 becomes 4294967295 and fails the first test. The size test also covers a table
  // shorter than the known codes.
  if (index < kKnownCodes && index < texts.size() && texts[index].text) return texts[index].text.get();
  // The general message is found by its key, so it may stand anywhere in the table; slots without
  // a key or a text are passed over.
  for (const auto& slot : texts)
    if (slot.key && std::strcmp(slot.key, "ERMSG_XX") == 0 && slot.text) return slot.text.get();
  return "";
}

// Supplies this driver's option table and model to the shared calculation, so that callers pass
// just the device options.
int CalcLDColValue(const DevOption& devoption) {
  return CalcLDColValue(devoption, uiproc_devoption_table(), uiproc_model_info());
}
