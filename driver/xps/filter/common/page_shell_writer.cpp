/*
 * Reduces a parsed page to its FixedPage element. The start tag is built in one string: other
 * attributes are copied as they come, while width and height are held back until both are known
 * and can be compared. Content from the optional callback joins the same string before it is
 * emitted, so a failure up to that point writes nothing of the element. Other elements are
 * ignored, at their start and at their end.
 */
#include "page_shell_writer.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "markup_text.h"

namespace {

constexpr std::u16string_view kWidth = u"Width";
constexpr std::u16string_view kHeight = u"Height";

// The number a page-size attribute holds. Only ASCII can be part of a number,
// so the text is narrowed for the C library's parser (C locale: a full stop).
bool parse_length(std::u16string_view text, double* out) {
  std::string ascii;
  for (char16_t c : text) {
    // Whatever follows the number is ignored, so "816" and "816px" both give 816.
    if (c > 0x7F) break;
    ascii.push_back(static_cast<char>(c));
  }
  char* end = nullptr;
  const double value = std::strtod(ascii.c_str(), &end);
  if (end == ascii.c_str() || std::isnan(value) || value == 0.0 || std::isinf(value)) return false;
  *out = value;
  return true;
}

}  // namespace

CXDPageShellWriter::CXDPageShellWriter(IPrintWriteStream* output, int32_t orientation, ContentSource content)
    : CXDPageMarkupRewriter(output),
      orientation_(orientation),
      swap_allowed_(orientation == kShellLandscape || orientation == kShellPortrait),
      content_(std::move(content)) {}

ComPtr<CXDPageShellWriter> CXDPageShellWriter::create(IPrintWriteStream* output, int32_t orientation,
                                                      ContentSource content) {
  return ComPtr<CXDPageShellWriter>::adopt(new CXDPageShellWriter(output, orientation, std::move(content)));
}

HRESULT CXDPageShellWriter::start_element(std::u16string_view name, ISAXAttributes* attributes) {
  // Success, not an error, so that the parse goes on to the page's end tag.
  if (name != kFixedPage) return S_OK;
  if (!output_) return E_FAIL;
  std::u16string text = u"<";
  text += name;
  std::u16string width_text, height_text;
  double width = 0, height = 0;
  bool have_width = false, have_height = false;
  const HRESULT hr = for_each_attribute(attributes, [&](std::u16string_view attr_name, std::u16string_view attr_value) {
    if (attr_name == kWidth) {
      if (!parse_length(attr_value, &width)) return E_FAIL;
      // The original spelling is kept for output; the parsed number serves only the comparison
      // below.
      width_text.assign(attr_value);
      have_width = true;
    } else if (attr_name == kHeight) {
      if (!parse_length(attr_value, &height)) return E_FAIL;
      height_text.assign(attr_value);
      have_height = true;
    } else {
      append_xml_attribute(text, attr_name, attr_value);
    }
    return S_OK;
  });
  if (FAILED(hr)) return hr;
  // A page without its size cannot be given one by guessing.
  if (!have_width || !have_height) return E_FAIL;
  // With kShellLandscape, Width 816 and Height 1056 are exchanged to Width 1056 and Height 816. A
  // square page is never turned, as both comparisons are strict.
  const bool turn = swap_allowed_ && ((orientation_ == kShellLandscape && height > width) ||
                                      (orientation_ == kShellPortrait && width > height));
  if (turn) std::swap(width_text, height_text);
  append_xml_attribute(text, kHeight, height_text);
  append_xml_attribute(text, kWidth, width_text);
  // The tag is closed at once without the base class's open-tag flag, so end_element writes a full
  // end tag even for an empty page.
  text += u'>';
  if (content_) {
    // The callback gets the string with the start tag in it and must append, not replace.
    if (const HRESULT failed = content_(&text); FAILED(failed)) return failed;
  }
  return emit(text);
}

HRESULT CXDPageShellWriter::end_element(std::u16string_view name) {
  if (name != kFixedPage) return S_OK;
  if (!output_) return E_FAIL;
  return emit(u"</FixedPage>");
}
