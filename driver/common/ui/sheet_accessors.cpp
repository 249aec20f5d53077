/*
 * Gives access to the data behind a property sheet handle, whichever kind of context it carries.
 * resolve classifies the handle as document, printer, stand-by or none, and the accessors choose
 * by that kind. What a printer sheet shares with a document is reached through linked_document,
 * which follows and checks the printer context's link. Returned pointers lead into the live
 * contexts, not to copies, so writing through them changes the sheet's state.
 */
#include <common/ui/sheet_accessors.h>

#include <common/host/basic_conversions.h>
#include <common/tables/locale_paper.h>
#include <common/tables/model_info.h>
#include <common/records/record_text.h>
#include <common/rules/oemdev_validity.h>

#include <cstring>

namespace {

enum class Kind { None, Standby, Document, Printer };

// context is set for Document and Printer, standby for Standby alone; the pointer that does not
// fit the kind stays null, so kind must be checked before either is used.
struct Resolved {
  Kind kind = Kind::None;
  SheetContext* context = nullptr;
  StandbySheetContext* standby = nullptr;
};

Resolved resolve(SheetHandle sheet) {
  if (!sheet || !sheet->lParam) return {};
  // The cast is provisional: byBuilt is read before it is known which structure lies there, so a
  // stand-by context must hold zero at that offset.
  auto* context = reinterpret_cast<SheetContext*>(sheet->lParam);
  // A context never built is the stand-by context of a dialog without sheet.
  if (!context->byBuilt) return {Kind::Standby, nullptr, reinterpret_cast<StandbySheetContext*>(sheet->lParam)};
  if (context->byKind == kSheetDocument) return {Kind::Document, context};
  if (context->byKind == kSheetPrinter) return {Kind::Printer, context};
  // A built context of neither kind counts as no sheet.
  return {};
}

// The document context whose values a sheet shares: its own, or a printer
// sheet's linked one (null when the link is missing or not a document).
DocumentSheetContext* linked_document(const Resolved& r) {
  if (r.kind == Kind::Document) return &r.context->doc;
  if (r.kind != Kind::Printer) return nullptr;
  SheetContext* linked = r.context->prn.pDocContext;
  if (!linked || !linked->byBuilt || linked->byKind != kSheetDocument) return nullptr;
  return &linked->doc;
}

// Without a document or its parameters the flags read as 0. Outside stand-by, both edit checks and
// Sheet_IsAppDocument then answer true.
DWORD document_flags(const DocumentSheetContext* doc) {
  return doc && doc->pOEMUIPSParam ? doc->pOEMUIPSParam->dwFlags : 0;
}

// rows and count are pointers to members, which lets one function serve the three profile lists;
// they must name a matching pair.
std::span<const PrnProfileInfo> profiles(SheetHandle sheet, PrnProfileInfo* PageWorkData::*rows,
                                         DWORD PageWorkData::*count) {
  const Resolved r = resolve(sheet);
  // A stand-by sheet has WorkData too but gets an empty span here. Past this check
  // Sheet_GetWorkData cannot return null, as it resolves the same handle to one of these two
  // kinds.
  if (r.kind != Kind::Document && r.kind != Kind::Printer) return {};
  const PageWorkData* work = Sheet_GetWorkData(sheet);
  if (!(work->*rows)) return {};
  return {work->*rows, work->*count};
}

}  // namespace

bool Sheet_IsStandby(SheetHandle sheet) { return resolve(sheet).kind == Kind::Standby; }

DocumentSheetContext* sheet_document_context(SheetHandle sheet) { return linked_document(resolve(sheet)); }

DevStatusCache* Sheet_GetTrayStatus(SheetHandle sheet) {
  DocumentSheetContext* doc = linked_document(resolve(sheet));
  return doc ? &doc->StatusCache : nullptr;
}

OEMDEV* Sheet_GetOEMDev(SheetHandle sheet) {
  const Resolved r = resolve(sheet);
  // A printer sheet has settings of its own here, whereas its saved and default ones come from the
  // linked document.
  if (r.kind == Kind::Printer) return &r.context->prn.OEMDev;
  if (r.kind == Kind::Document && r.context->doc.pOEMUIPSParam)
    return static_cast<OEMDEV*>(r.context->doc.pOEMUIPSParam->pOEMDM);
  return nullptr;
}

HANDLE Sheet_GetPrinter(SheetHandle sheet) {
  const Resolved r = resolve(sheet);
  switch (r.kind) {
    case Kind::Document: return r.context->doc.pOEMUIPSParam ? r.context->doc.pOEMUIPSParam->hPrinter : nullptr;
    case Kind::Printer: return r.context->prn.hPrinter;
    case Kind::Standby: return r.standby->hPrinter;
    case Kind::None: break;
  }
  // A handle that resolves to nothing gives INVALID_HANDLE_VALUE, but a document without
  // parameters gives null, so callers have to allow for both.
  return INVALID_HANDLE_VALUE;
}

DWORD Sheet_GetUIFlags(SheetHandle sheet) { return document_flags(linked_document(resolve(sheet))); }

bool Sheet_CanEditDocument(SheetHandle sheet) {
  const Resolved r = resolve(sheet);
  if (r.kind == Kind::Standby) return r.standby->wEditPermission != 0;
  return (document_flags(linked_document(r)) & DM_NOPERMISSION) == 0;
}

bool Sheet_CanEditPrinter(SheetHandle sheet) {
  const Resolved r = resolve(sheet);
  if (r.kind == Kind::Standby) return r.standby->wEditPermission != 0;
  // The host marks a user who may not change the printer with
  // DM_NOPERMISSION; bit 0 alone would never be set for such a user.
  return (document_flags(linked_document(r)) & (1 | DM_NOPERMISSION)) == 0;
}

bool Sheet_IsAppDocument(SheetHandle sheet) {
  const Resolved r = resolve(sheet);
  // Both 0 and 1 count as an application's document; 2 and above do not.
  if (r.kind == Kind::Standby) return r.standby->wAppDocument <= 1;
  const DWORD flags = document_flags(linked_document(r));
  // False only when DM_USER_DEFAULT is set without DM_ADVANCED.
  return (flags & DM_ADVANCED) != 0 || (flags & DM_USER_DEFAULT) == 0;
}

DEVMODEW* Sheet_GetPublicDM(SheetHandle sheet) {
  const Resolved r = resolve(sheet);
  if (r.kind == Kind::Standby) return r.standby->pPublicDM;
  const DocumentSheetContext* doc = linked_document(r);
  return doc && doc->pOEMCUIPParam ? doc->pOEMCUIPParam->pPublicDM : nullptr;
}

DWORD Sheet_IsChanged(SheetHandle sheet) {
  const Resolved r = resolve(sheet);
  if (r.kind == Kind::Document) return r.context->doc.dwChanged;
  // Reports the printer sheet's own changes, not those of its linked document.
  if (r.kind == Kind::Printer) return r.context->prn.dwChanged;
  return 0;
}

PageWorkData* Sheet_GetWorkData(SheetHandle sheet) {
  const Resolved r = resolve(sheet);
  switch (r.kind) {
    case Kind::Document: return &r.context->doc.WorkData;
    case Kind::Printer: return &r.context->prn.WorkData;
    case Kind::Standby: return &r.standby->WorkData;
    case Kind::None: break;
  }
  return nullptr;
}

OEMDEV* Sheet_GetSavedOEMDev(SheetHandle sheet) {
  const Resolved r = resolve(sheet);
  if (r.kind == Kind::Standby) return &r.standby->SavedOEMDev;
  DocumentSheetContext* doc = linked_document(r);
  return doc ? &doc->SavedOEMDev : nullptr;
}

void Sheet_RestoreSavedOEMDev(SheetHandle sheet) {
  OEMDEV* live = Sheet_GetOEMDev(sheet);
  const OEMDEV* saved = Sheet_GetSavedOEMDev(sheet);
  // A stand-by sheet has no live settings, so nothing happens there. The inequality test keeps
  // memcpy from being given the same block twice.
  if (live && saved && live != saved) std::memcpy(static_cast<void*>(live), saved, sizeof(OEMDEV));
}

DevOption* Sheet_GetDevOption(SheetHandle sheet) {
  const Resolved r = resolve(sheet);
  if (r.kind == Kind::Document) return &r.context->doc.DevOpt;
  if (r.kind == Kind::Printer) return &r.context->prn.DevOpt;
  return nullptr;
}

OEMDEV* Sheet_GetDefaultOEMDev(SheetHandle sheet, const ModelInfo* model) {
  const Resolved r = resolve(sheet);
  if (r.kind == Kind::Standby) return &r.standby->DefaultOEMDev;
  // Hands out the linked document's buffer as it stands; only a call on a document sheet fills it.
  if (r.kind == Kind::Printer) {
    DocumentSheetContext* doc = linked_document(r);
    return doc ? &doc->DefaultOEMDev : nullptr;
  }
  if (r.kind != Kind::Document) return nullptr;
  // Every call on a document sheet writes this buffer anew, so a pointer from an earlier call
  // shows the new contents.
  OEMDEV* buffer = &r.context->doc.DefaultOEMDev;
  HANDLE printer = Sheet_GetPrinter(sheet);
  // Stored default settings no job can be made of are not the sheet's.
  if (printer && ReadDefaultOEMDEV(printer, buffer) && refused_oemdev_value(*buffer, model).empty()) return buffer;
  ApplyLocalePaperDefaults(model);
  // Replaces the whole buffer, including anything a failed or refused read left in it.
  // ApplyMonoDefaults has to follow, or this copy would undo its changes.
  std::memcpy(static_cast<void*>(buffer), &default_oemdev(), sizeof(OEMDEV));
  if (printer && IsMonoDriverPrinter(printer, u"")) ApplyMonoDefaults(buffer);
  return buffer;
}

std::span<const PrnProfileInfo> Sheet_RgbProfiles(SheetHandle sheet) {
  return profiles(sheet, &PageWorkData::pRgbProfiles, &PageWorkData::cRgbProfiles);
}
std::span<const PrnProfileInfo> Sheet_SimProfiles(SheetHandle sheet) {
  return profiles(sheet, &PageWorkData::pSimProfiles, &PageWorkData::cSimProfiles);
}
std::span<const PrnProfileInfo> Sheet_DestProfiles(SheetHandle sheet) {
  return profiles(sheet, &PageWorkData::pDestProfiles, &PageWorkData::cDestProfiles);
}

bool FormatProfileDisplayName(const PrnProfileInfo& profile, const ModelInfo* model, std::u16string& out) {
  // Download name "A", profile name "B" and location text "C" give "A (B) C"; without a profile
  // name the result is "A C".
  out = read_wide_field(profile.szDownloadName);
  const std::u16string name = read_wide_field(profile.szProfileName);
  if (!name.empty()) out += u" (" + name + u")";
  // Added before the location is known, so the name ends in a space when there is no model or no
  // row matches.
  out += u' ';
  if (!model) return true;
  for (const OptionWideTextItem& row : table_rows(model->pProf_Location.get())) {
    if (static_cast<uint32_t>(row.head.nValue) != profile.dwSrcType.get()) continue;
    // The view takes the full array size because the text may fill it without a NUL; find then
    // returns npos and substr keeps everything.
    const std::u16string_view text(row.szDisplay, std::size(row.szDisplay));
    out += text.substr(0, text.find(u'\0'));
    break;
  }
  return true;
}
