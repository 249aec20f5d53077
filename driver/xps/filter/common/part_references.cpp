/*
 * Turns relative part references in page markup into absolute part names. RebasePartReferences
 * decides from the attribute's name where in the value references can stand. FontUri, Source and
 * ImageSource values go through rebase_pieces, which handles each blank-separated piece; for other
 * attributes GetContextColorProfileUri looks for a colour profile. Both ways end in
 * ResolvePartUri, which works on the list of folders taken from the source page's name. No state
 * is kept between calls.
 */
#include "part_references.h"

#include <platform/text.h>

#include <vector>

#include "com_helpers.h"
#include "xd_exception.h"

namespace {

// Runs of separators count as one and no piece is ever empty: "/a//b/" split at "/" gives "a" and
// "b". The pieces are views into text, so text must outlive them.
std::vector<std::u16string_view> split(std::u16string_view text, std::u16string_view separators) {
  std::vector<std::u16string_view> pieces;
  for (size_t i = 0; i < text.size();) {
    const size_t start = text.find_first_not_of(separators, i);
    if (start == std::u16string_view::npos) break;
    const size_t end = std::min(text.find_first_of(separators, start), text.size());
    pieces.push_back(text.substr(start, end - start));
    i = end;
  }
  return pieces;
}

// Replaces, in value, each relative reference of the blank-separated
// pieces from..to with the part it names; true when one was.
bool rebase_pieces(std::u16string& value, size_t from, size_t to, std::u16string_view source) {
  bool changed = false;
  std::u16string out(value.substr(0, from));
  size_t at = from;
  while (at < to) {
    const size_t start = value.find_first_not_of(u" \t\r\n", at);
    if (start == std::u16string::npos || start >= to) break;
    const size_t end = std::min(value.find_first_of(u" \t\r\n", start), to);
    // The blanks before a piece are copied as they stand, so only the references themselves
    // change. With source "/P/1.fpage", "a.png  /b.png" becomes "/P/a.png  /b.png".
    out.append(value, at, start - at);
    const std::u16string_view piece(value.data() + start, end - start);
    Bstr resolved;
    if (piece.front() != u'/' && SUCCEEDED(ResolvePartUri(source, piece, resolved.put()))) {
      out += resolved.view();
      changed = true;
    } else {
      out += piece;
    }
    at = end;
  }
  // Brings over what the loop did not reach: trailing blanks and everything from to onwards, such
  // as a closing brace.
  out.append(value, at, std::u16string::npos);
  if (changed) value = std::move(out);
  return changed;
}

}  // namespace

HRESULT ResolvePartUri(std::u16string_view base, std::u16string_view value, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (base.empty() || value.empty()) return E_INVALIDARG;
  return xd_guard([&]() -> HRESULT {
    auto folders = split(base, u"/ ");
    if (!folders.empty()) folders.pop_back();  // the base's own file name
    std::u16string result;
    // This one search finds "../" as well, since it contains "./". With base "/D/Pages/1.fpage",
    // "a.png" takes the first branch and gives "/D/Pages/a.png"; "../Res/a.ttf" takes the second,
    // drops Pages and gives "/D/Res/a.ttf".
    if (value.find(u"./") == std::u16string_view::npos) {
      const auto trimmed = platform::trim(value, u" \t\r\n");
      if (!trimmed.empty() && trimmed.front() == u'/') {
        result = trimmed;
      } else {
        result = u"/";
        for (const auto f : folders) (result += f) += u'/';
        result += trimmed;
      }
    } else {
      if (value.front() == u'/') folders.clear();
      for (const auto piece : split(value, u"/ ")) {
        if (piece == u"..") {
          // A ".." at the root is ignored, so a reference cannot climb above it: "../../x" against
          // "/D/1.fpage" gives "/x".
          if (!folders.empty()) folders.pop_back();
        } else if (piece != u".") {
          folders.push_back(piece);
        }
      }
      for (const auto f : folders) (result += u'/') += f;
      // Nothing is left when every segment cancels out, as for "./" against "/1.fpage"; the result
      // is then the root.
      if (result.empty()) result = u"/";
    }
    *out = bstr_or_throw(result).release();
    return S_OK;
  });
}

HRESULT GetContextColorProfileUri(std::u16string_view value, BOOL* is_context_color, BSTR* profile) {
  if (!is_context_color || !profile) return E_POINTER;
  *is_context_color = FALSE;
  *profile = nullptr;
  if (value.size() < 4) return E_INVALIDARG;
  if (value.front() == u'#' || platform::iequals_ascii(value.substr(0, 3), u"sc#")) return S_OK;
  std::u16string lower(value);
  for (auto& c : lower) c = platform::ascii_lower(c);
  if (lower.find(u"contextcolor ") == std::u16string::npos) return S_OK;
  *is_context_color = TRUE;
  // "ContextColor /p.icc 1,0.2" splits into "ContextColor", "/p.icc", "1" and "0.2", so the
  // profile is piece 1. When it is missing, E_FAIL comes back with is_context_color already TRUE.
  const auto pieces = split(value, u" ,");
  if (pieces.size() < 2) return E_FAIL;
  return xd_guard([&]() -> HRESULT {
    *profile = bstr_or_throw(pieces[1]).release();
    return S_OK;
  });
}

std::optional<std::u16string> RebasePartReferences(std::u16string_view attribute, std::u16string_view value,
                                                   std::u16string_view source) {
  if (value.empty() || source.empty()) return std::nullopt;
  std::u16string text(value);
  if (attribute == u"FontUri" || attribute == u"Source") {
    if (!rebase_pieces(text, 0, text.size(), source)) return std::nullopt;
    return text;
  }
  if (attribute == u"ImageSource") {
    // "{ColorConvertedBitmap <image> <profile>}" names two parts.
    constexpr std::u16string_view kConverted = u"{ColorConvertedBitmap ";
    const auto trimmed = platform::trim(value, u" \t\r\n");
    // Searched in text and not in trimmed, because rebase_pieces needs offsets that include
    // leading blanks. The range runs from after the keyword up to the brace; otherwise the keyword
    // would be resolved as a file name and the brace would stick to the profile.
    const size_t open = text.find(kConverted);
    if (trimmed.starts_with(kConverted) && trimmed.ends_with(u'}') && open != std::u16string::npos) {
      const size_t close = text.rfind(u'}');
      if (!rebase_pieces(text, open + kConverted.size(), close, source)) return std::nullopt;
      return text;
    }
    if (!rebase_pieces(text, 0, text.size(), source)) return std::nullopt;
    return text;
  }
  // A context colour names its profile in whatever attribute holds it.
  BOOL context = FALSE;
  Bstr profile;
  // Ordinary values leave here, including those under four characters, whose E_INVALIDARG just
  // means there is no reference. The front() is valid because split yields no empty piece.
  if (FAILED(GetContextColorProfileUri(value, &context, profile.put())) || !context ||
      profile.view().front() == u'/')
    return std::nullopt;
  Bstr resolved;
  if (FAILED(ResolvePartUri(source, profile.view(), resolved.put()))) return std::nullopt;
  const size_t at = text.find(profile.view());
  if (at == std::u16string::npos) return std::nullopt;
  text.replace(at, profile.length(), resolved.view());
  return text;
}
