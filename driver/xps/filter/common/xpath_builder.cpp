/*
 * Grows one XPath string step by step for selecting elements by kind and name. Apart from
 * AddOption, the public step methods pick an element name and hand it to a shared helper, which
 * assembles the whole step separately and then appends it in one go. Steps are joined in call
 * order, so each one continues from what the path selects so far, and GetPath hands out a copy.
 */
#include "xpath_builder.h"

#include "com_helpers.h"
#include "xd_exception.h"
#include "xd_string.h"

namespace {

const WCHAR* or_empty(const WCHAR* s) {
  return s ? s : u"";
}

// Appends text to path; on failure path keeps its old text.
HRESULT append(Bstr& path, std::u16string_view text) {
  // BstrAppend may replace the string, so path gives up ownership during the call and then takes
  // back whatever raw holds, on failure too. Nothing between the two may throw or return, or the
  // string would leak.
  BSTR raw = path.release();
  const HRESULT hr = BstrAppend(&raw, text.data(), static_cast<UINT>(text.size()));
  path = Bstr::adopt(raw);
  return hr;
}

}  // namespace

std::u16string XPathLiteral(std::u16string_view text) {
  constexpr auto npos = std::u16string_view::npos;
  std::u16string out;
  // An XPath 1.0 literal has no escapes, so the delimiter has to be a character that text lacks.
  if (text.find(u'"') == npos || text.find(u'\'') == npos) {
    const char16_t quote = text.find(u'"') == npos ? u'"' : u'\'';
    out += quote;
    out += text;
    out += quote;
    return out;
  }
  out = u"concat(";
  size_t start = 0;
  // Each apostrophe ends a piece and goes in as a double-quoted argument of its own: a'b"c becomes
  // concat('a', "'", 'b"c'). An apostrophe at either end gives an empty piece, which adds nothing
  // to the value.
  for (;;) {
    const size_t apostrophe = text.find(u'\'', start);
    out += u'\'';
    out += text.substr(start, apostrophe == npos ? npos : apostrophe - start);
    out += u'\'';
    if (apostrophe == npos) break;
    out += u", \"'\", ";
    start = apostrophe + 1;
  }
  out += u')';
  return out;
}

// A null prefix is stored as empty; the constructor accepts it, and the step methods then return
// E_FAIL.
CXDXPathBuilder::CXDXPathBuilder(const WCHAR* selection_prefix)
    : path_(bstr_or_throw(u"")), selection_prefix_(bstr_or_throw(or_empty(selection_prefix))) {}

const WCHAR* CXDXPathBuilder::path() const {
  return path_.get() ? path_.get() : u"";
}

HRESULT CXDXPathBuilder::add_step(const WCHAR* axis, const WCHAR* element, const WCHAR* name_prefix,
                                  const WCHAR* local_name, bool containing) {
  return xd_guard([&] {
    if (selection_prefix_.length() == 0) return E_FAIL;
    std::u16string name(or_empty(name_prefix));
    name += or_empty(local_name);
    std::u16string step(axis);
    step += selection_prefix_.view();
    step += element;
    step += containing ? u"[contains(@name, " : u"[@name = ";
    step += XPathLiteral(name);
    step += containing ? u")]" : u"]";
    return append(path_, step);
  });
}

HRESULT CXDXPathBuilder::add_plain_step(const WCHAR* element) {
  return xd_guard([&] {
    if (selection_prefix_.length() == 0) return E_FAIL;
    std::u16string step(u"/");
    step += selection_prefix_.view();
    step += element;
    return append(path_, step);
  });
}

// The // axis reaches any depth below what the path selects so far, or the whole document while
// the path is empty.
HRESULT CXDXPathBuilder::AddFeature(const WCHAR* name_prefix, const WCHAR* local_name) {
  return add_step(u"//", u"Feature", name_prefix, local_name);
}
HRESULT CXDXPathBuilder::AddProperty(const WCHAR* name_prefix, const WCHAR* local_name) {
  return add_step(u"//", u"Property", name_prefix, local_name);
}
HRESULT CXDXPathBuilder::AddScoredProperty(const WCHAR* name_prefix, const WCHAR* local_name) {
  return add_step(u"//", u"ScoredProperty", name_prefix, local_name);
}
HRESULT CXDXPathBuilder::AddParameterInit(const WCHAR* name_prefix, const WCHAR* local_name) {
  return add_step(u"//", u"ParameterInit", name_prefix, local_name);
}
HRESULT CXDXPathBuilder::AddParameterRef(const WCHAR* name_prefix, const WCHAR* local_name) {
  return add_step(u"//", u"ParameterRef", name_prefix, local_name);
}
HRESULT CXDXPathBuilder::AddOptionStep() {
  return add_plain_step(u"Option");
}
HRESULT CXDXPathBuilder::AddValueStep() {
  return add_plain_step(u"Value");
}
HRESULT CXDXPathBuilder::AddNamedOption(const WCHAR* name_prefix, const WCHAR* local_name) {
  return add_step(u"/", u"Option", name_prefix, local_name);
}
HRESULT CXDXPathBuilder::AddNamedElement(const WCHAR* element_local_name, const WCHAR* full_name) {
  return add_step(u"//", or_empty(element_local_name), nullptr, full_name);
}
HRESULT CXDXPathBuilder::AddFeatureContaining(const WCHAR* name_prefix, const WCHAR* text) {
  return add_step(u"//", u"Feature", name_prefix, text, true);
}
HRESULT CXDXPathBuilder::AddParameterDefContaining(const WCHAR* name_prefix, const WCHAR* text) {
  return add_step(u"//", u"ParameterDef", name_prefix, text, true);
}
HRESULT CXDXPathBuilder::AddParameterInitContaining(const WCHAR* name_prefix, const WCHAR* text) {
  return add_step(u"//", u"ParameterInit", name_prefix, text, true);
}

HRESULT CXDXPathBuilder::add_prefix_match(const WCHAR* element, const WCHAR* name_prefix) {
  return xd_guard([&] {
    const std::u16string_view prefix(or_empty(name_prefix));
    // An empty name prefix would compare substring(@name, 1, 0) with an empty literal and match
    // every element of the kind.
    if (selection_prefix_.length() == 0 || prefix.empty()) return E_FAIL;
    // XPath counts characters, not UTF-16 units: a surrogate pair is one.
    int characters = 0;
    // Low surrogates are skipped, so a letter, one surrogate pair and a colon are 4 units but
    // count as 3.
    for (const char16_t c : prefix)
      if (c < 0xDC00 || c > 0xDFFF) ++characters;
    CXDString step;
    step.Format(u"//%s%s[substring(@name, 1, %d) = %s]", selection_prefix_.get(), element, characters,
                XPathLiteral(prefix).c_str());
    return append(path_, step.get());
  });
}

HRESULT CXDXPathBuilder::AddFeaturePrefixMatch(const WCHAR* name_prefix) {
  return add_prefix_match(u"Feature", name_prefix);
}
HRESULT CXDXPathBuilder::AddPropertyPrefixMatch(const WCHAR* name_prefix) {
  return add_prefix_match(u"Property", name_prefix);
}
HRESULT CXDXPathBuilder::AddParameterInitPrefixMatch(const WCHAR* name_prefix) {
  return add_prefix_match(u"ParameterInit", name_prefix);
}

HRESULT CXDXPathBuilder::AddOption(const WCHAR* option_name_prefix) {
  return xd_guard([&] {
    if (selection_prefix_.length() == 0) return E_FAIL;
    const WCHAR* s = selection_prefix_.get();
    std::u16string name(or_empty(option_name_prefix));
    name += u"OptionName";
    CXDString tail;
    // The union needs the path on both sides: append puts the first branch behind the existing
    // path, and the second branch repeats it here. A step added afterwards would extend only the
    // branch right of the bar.
    tail.Format(u"/%sOption | %s/%sScoredProperty[@name = %s]/%sValue", s, path(), s,
                XPathLiteral(name), s);
    return append(path_, tail.get());
  });
}

HRESULT CXDXPathBuilder::GetPath(BSTR* out) const {
  if (!out) return E_POINTER;
  // The copy is made before the old string is freed, so *out keeps its value when memory runs out.
  // It must hold null or a valid BSTR on entry.
  BSTR copy = SysAllocStringLen(path(), path_.length());
  if (!copy) return E_OUTOFMEMORY;
  SysFreeString(*out);
  *out = copy;
  return S_OK;
}
