#include "modal_dialogs.h"

#include "devproc_binding.h"
#include "resource_libraries.h"
#include "uiproc_tables.h"

#include <common/tables/model_info.h>

#include <platform/boundary.h>
#include <platform/errors.h>
#include <platform/le.h>
#include <platform/resources.h>
#include <platform/system.h>
#include <platform/window.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace {

constexpr size_t kClassicHeaderBytes = 18;
constexpr size_t kExtendedHeaderBytes = 26;
constexpr size_t kClassicStyleOffset = 0;
constexpr size_t kExtendedStyleOffset = 12;

// Callers check that the bytes reach that far.
uint16_t word_at(std::span<const std::byte> bytes, size_t at) { return load_le<uint16_t>(bytes.data() + at); }
uint32_t dword_at(std::span<const std::byte> bytes, size_t at) { return load_le<uint32_t>(bytes.data() + at); }

constexpr size_t align4(size_t n) { return (n + 3) & ~size_t{3}; }

// The end of the zero-terminated wide string at at; nothing when it runs
// past the bytes.
std::optional<size_t> string_end(std::span<const std::byte> bytes, size_t at) {
  while (at + 2 <= bytes.size()) {
    const uint16_t c = word_at(bytes, at);
    at += 2;
    if (c == 0) return at;
  }
  return std::nullopt;
}

// A menu or class name: 0 alone, 0xFFFF and an ordinal, or a string.
std::optional<size_t> name_end(std::span<const std::byte> bytes, size_t at) {
  if (at + 2 > bytes.size()) return std::nullopt;
  const uint16_t first = word_at(bytes, at);
  if (first == 0) return at + 2;
  if (first == 0xFFFF) {
    if (at + 4 > bytes.size()) return std::nullopt;
    return at + 4;
  }
  return string_end(bytes, at);
}

bool is_extended(std::span<const std::byte> bytes) { return bytes.size() >= 4 && word_at(bytes, 2) == 0xFFFF; }

// Where a template's font block starts and where its items start; nothing
// when it has no font block or its header runs past its end.
struct FontBlock {
  size_t start;        // just after the title
  size_t items_start;  // the first 4-byte boundary after the face
};

std::optional<FontBlock> find_font_block(std::span<const std::byte> bytes) {
  const bool extended = is_extended(bytes);
  const size_t fixed = extended ? kExtendedHeaderBytes : kClassicHeaderBytes;
  if (bytes.size() < fixed) return std::nullopt;
  const uint32_t style = dword_at(bytes, extended ? kExtendedStyleOffset : kClassicStyleOffset);
  if (!(style & DS_SETFONT)) return std::nullopt;
  auto menu_end = name_end(bytes, fixed);
  if (!menu_end) return std::nullopt;
  auto class_end = name_end(bytes, *menu_end);
  if (!class_end) return std::nullopt;
  auto title_end = string_end(bytes, *class_end);
  if (!title_end) return std::nullopt;
  const size_t face_at = *title_end + (extended ? 6 : 2);
  auto face_end = string_end(bytes, face_at);
  if (!face_end) return std::nullopt;
  return FontBlock{*title_end, align4(*face_end)};
}

struct GuiFont {
  int point_size = 0;
  LOGFONTW font{};
  std::u16string face;
};

std::optional<GuiFont> gui_font() {
  GuiFont f;
  char16_t face[kGuiFaceChars] = {};
  if (!GetDefaultGuiFontInfo(&f.point_size, face, &f.font)) return std::nullopt;
  f.face = face;
  return f;
}

void put_word(std::vector<std::byte>& out, uint16_t v) {
  out.resize(out.size() + 2);
  store_le<uint16_t>(out.data() + out.size() - 2, v);
}

}  // namespace

// The bytes as they stand when the template has no font block or its
// header runs past its end (the dialog manager then refuses it as it would
// the original).
std::vector<std::byte> template_with_gui_font(std::span<const std::byte> bytes) {
  const auto block = find_font_block(bytes);
  if (!block) return {bytes.begin(), bytes.end()};
  const auto font = gui_font();
  if (!font) return {bytes.begin(), bytes.end()};
  std::vector<std::byte> out(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(block->start));
  put_word(out, static_cast<uint16_t>(font->point_size));
  if (is_extended(bytes)) {
    put_word(out, static_cast<uint16_t>(font->font.lfWeight));
    out.push_back(static_cast<std::byte>(font->font.lfItalic));
    out.push_back(static_cast<std::byte>(font->font.lfCharSet));
  }
  for (char16_t c : font->face) put_word(out, c);
  put_word(out, 0);
  out.resize(align4(out.size()), std::byte{0});
  if (block->items_start < bytes.size()) out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(block->items_start), bytes.end());
  return out;
}

namespace {

std::span<const std::byte> template_resource(HMODULE module, int template_id) {
  if (template_id <= 0 || template_id > 0xFFFF) return {};
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(static_cast<WORD>(template_id)), RT_DIALOG);
  if (!found) return {};
  return platform::resource_bytes(module, found);
}

bool nt_platform(const OSVERSIONINFOW& v) { return v.dwPlatformId == VER_PLATFORM_WIN32_NT; }

}  // namespace

DWORD LoadDialogTemplateFont(HMODULE module, int template_id, void* buffer, DWORD size) {
  const auto bytes = template_resource(module, template_id);
  if (bytes.empty()) return 0;
  const std::vector<std::byte> copy = template_with_gui_font(bytes);
  if (copy.size() > 0xFFFFFFFFu) return 0;
  if (buffer && size >= copy.size()) std::memcpy(buffer, copy.data(), copy.size());
  return static_cast<DWORD>(copy.size());
}

BOOL GetDefaultGuiFontInfo(int* point_size, LPWSTR face, LOGFONTW* font) {
  LOGFONTW lf{};
  if (GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf) != static_cast<int>(sizeof lf)) return FALSE;
  if (face) {
    std::fill_n(face, kGuiFaceChars, u'\0');
    const std::u16string_view name(lf.lfFaceName, std::find(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), u'\0') -
                                                      std::begin(lf.lfFaceName));
    std::copy_n(name.begin(), std::min(name.size(), kGuiFaceChars - 1), face);
  }
  if (font) *font = lf;
  if (point_size) {
    // The height is in display pixels; twips give points at any resolution.
    UniqueMemDC dc(CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr));
    if (!dc.get()) return FALSE;
    SetMapMode(dc.get(), MM_TWIPS);
    POINT p{0, lf.lfHeight};
    if (!DPtoLP(dc.get(), &p, 1)) return FALSE;
    *point_size = std::abs(p.y) / 20;
  }
  return TRUE;
}

namespace {

// The template as this system shows it (fonts and help button), run modal.
INT_PTR open_dialog(HMODULE module, HWND parent, int template_id, DLGPROC proc, LPARAM parameter) {
  const WORD id = static_cast<WORD>(template_id);
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  const bool known = GetVersionExW(&version) != FALSE;
  std::vector<std::byte> copy;
  if (known && !nt_platform(version)) {
    const auto bytes = template_resource(module, template_id);
    if (!bytes.empty()) copy = template_with_gui_font(bytes);
  } else if (known && version.dwMajorVersion >= 6) {
    const auto bytes = template_resource(module, template_id);
    copy.assign(bytes.begin(), bytes.end());
    // The title bar's help button goes; an extended template keeps its style.
    if (copy.size() >= kClassicHeaderBytes && !is_extended(copy)) {
      const uint32_t style = dword_at(copy, kClassicStyleOffset) & ~static_cast<uint32_t>(DS_CONTEXTHELP);
      store_le<uint32_t>(copy.data() + kClassicStyleOffset, style);
    }
  }
  // There are no activation contexts here: the dialog runs in none.
  if (!copy.empty()) return platform::dialog_box(copy, module, parent, proc, parameter, id);
  return DialogBoxParamW(module, MAKEINTRESOURCEW(id), parent, proc, parameter);
}

// Every dialog runs its procedure through one guarded procedure: an exception
// escaping a message must not unwind through the modal loop, which would then
// leave the owner disabled and the dialog alive. The dialog being created
// takes the procedure its opener handed over at its first message; the
// windows of open dialogs (nested ones too, all on the sheet's thread) keep
// theirs until their opener returns.
struct OpeningDialog {
  DLGPROC proc;
  HWND window = nullptr;
};
thread_local std::vector<OpeningDialog*> t_opening;
thread_local std::map<HWND, DLGPROC> t_procs;

INT_PTR CALLBACK guarded_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto found = t_procs.find(dialog);
  if (found == t_procs.end()) {
    if (t_opening.empty() || t_opening.back()->window) return FALSE;
    OpeningDialog& opening = *t_opening.back();
    opening.window = dialog;
    found = t_procs.emplace(dialog, opening.proc).first;
  }
  const DLGPROC proc = found->second;
  return dialog_guard([&] { return proc(dialog, message, wparam, lparam); });
}

// The guarded dialog box: the procedure is the opener's, under the guard.
template <class Open>
INT_PTR run_guarded(DLGPROC proc, Open&& open) {
  if (!proc) return open(nullptr);
  OpeningDialog opening{proc};
  t_opening.push_back(&opening);
  const INT_PTR result = open(&guarded_dialog_proc);
  t_opening.erase(std::find(t_opening.begin(), t_opening.end(), &opening));
  if (opening.window) t_procs.erase(opening.window);
  return result;
}

}  // namespace

INT_PTR ui_dialogs::MyDialogBox(HMODULE module, HWND parent, int template_id, DLGPROC proc, LPARAM parameter) {
  // A resource id is 16 bits: a larger one must not find another template.
  if (template_id <= 0 || template_id > 0xFFFF) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return -1;
  }
  return run_guarded(proc, [&](DLGPROC guarded) { return open_dialog(module, parent, template_id, guarded, parameter); });
}

INT_PTR ui_dialogs::GuardedDialogBoxIndirect(HINSTANCE instance, LPCDLGTEMPLATEW dialog_template, HWND parent,
                                             DLGPROC proc, LPARAM parameter) {
  return run_guarded(
      proc, [&](DLGPROC guarded) { return DialogBoxIndirectParamW(instance, dialog_template, parent, guarded, parameter); });
}


