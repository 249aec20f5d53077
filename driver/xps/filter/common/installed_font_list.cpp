// The installed-font list: the screen's TrueType families, each an option
// "Font%04d" whose text is the face name.
#include "installed_font_list.h"

#include <platform/codepage.h>
#include <platform/text.h>
#include <platform/unique.h>
#include <platform/window.h>

#include <new>
#include <optional>
#include <string>

#include "xd_exception.h"
#include "xd_string.h"

namespace {

// Four digits name the options: the list holds no more families than that.
constexpr size_t kMaxFonts = 9999;

// The face name in the ANSI code page; none when the code page lacks one of
// its characters, since a name turned into question marks names no font.
std::optional<std::string> ansi_face_name(const WCHAR* face) {
  const int size = WideCharToMultiByte(CP_ACP, 0, face, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::nullopt;
  std::string text(static_cast<size_t>(size), '\0');
  BOOL used_default = FALSE;
  if (WideCharToMultiByte(CP_ACP, 0, face, -1, text.data(), size, nullptr, &used_default) != size ||
      used_default)
    return std::nullopt;
  text.resize(static_cast<size_t>(size) - 1);  // the NUL
  return text;
}

}  // namespace

int FontFamilyEnumProc(const LOGFONTW* font, const TEXTMETRICW*, DWORD font_type, LPARAM lparam) {
  auto* list = reinterpret_cast<std::vector<ListOptionEntry>*>(lparam);
  if (!font || !list || !(font_type & TRUETYPE_FONTTYPE) || (font_type & DEVICE_FONTTYPE)) return 1;
  // Vertical faces ("@") and the system's private faces ("&", "$") are no
  // choice for a user.
  const WCHAR first = font->lfFaceName[0];
  if (first == u'@' || first == u'&' || first == u'$' || list->size() >= kMaxFonts) return 1;
  // The face name array may fill its last element; it ends there.
  const std::u16string face(platform::from_fixed(std::span<const WCHAR>(font->lfFaceName)));
  try {
    if (auto name = ansi_face_name(face.c_str()))
      list->push_back(ListOptionEntry{{}, std::move(*name), {}});
  } catch (const std::bad_alloc&) {
    // Out of memory: this family is left out; the enumeration goes on.
  }
  return 1;
}

HRESULT BuildInstalledFontList(std::vector<ListOptionEntry>* list) {
  if (!list) return E_INVALIDARG;
  return xd_guard([&] {
    {
      UniqueScreenDC screen(GetDC(nullptr));
      if (screen)
        EnumFontFamiliesW(screen.get(), nullptr, &FontFamilyEnumProc,
                          reinterpret_cast<LPARAM>(list));
    }
    if (list->size() > kMaxFonts) list->resize(kMaxFonts);
    for (size_t i = 0; i < list->size(); ++i) {
      CXDStringA name;
      name.Format("Font%04d", static_cast<int>(i + 1));
      (*list)[i].strName = name.get();
    }
    return S_OK;
  });
}
