/*
 * Rewrites page and dictionary markup, event by event, into UTF-8 text in the form's archive. Both
 * handlers pass their attributes through append_attribute, which points references to captured
 * parts at the form's resource folder. The page handler also turns the FixedPage into a keyed
 * VisualBrush inside a ResourceDictionary and leaves out white backgrounds; the dictionary handler
 * keeps the structure as it is. A start tag is left open after its attributes, and the next start
 * or end event completes it.
 */
#include "form_markup.h"

#include <platform/text.h>

#include <charconv>
#include <vector>

#include "com_helpers.h"
#include "form_sax.h"
#include "markup_text.h"
#include "xd_exception.h"

namespace {

// Closes, in reverse order, the four elements that the page handler's opening text starts; the two
// must change together.
constexpr std::u16string_view kFormClosing = u"</Canvas></VisualBrush.Visual></VisualBrush></ResourceDictionary>";

// White backgrounds are looked for when the job asks for it and the page
// comes from the presentation program.
WhiteBackgroundWatch background_watch(const FormPartMap* parts) {
  const FormJobInfo* job = parts ? parts->job() : nullptr;
  if (!job) return WhiteBackgroundWatch(false, false);
  return WhiteBackgroundWatch(
      job->settings.bRemoveWhiteBackground && job->settings.bstrParentProcess.view() == kPresentationProgram,
      job->settings.bPowerPoint12 != 0);
}

}  // namespace

CXDFormMarkupHandler::CXDFormMarkupHandler(CXDZipWriter* archive, const FormPartMap* parts,
                                           std::u16string_view base_uri)
    : CXDPageMarkupRewriter(nullptr), archive_(archive), parts_(parts) {
  // Thrown errors do not reach the caller of create: construction happens inside its xd_guard,
  // which returns them as an HRESULT.
  if (!archive || !parts) throw_xd(E_POINTER);
  bstrBaseUri = bstr_or_throw(base_uri);
}

HRESULT CXDFormMarkupHandler::write_markup(std::u16string_view text) {
  if (!archive_) return E_FAIL;
  std::string utf8;
  // The text is converted as a whole before anything is written, so a piece that does not convert
  // adds no bytes to the archive.
  if (!platform::utf16_to_utf8_strict(text, utf8)) return E_FAIL;
  return archive_->WriteBytes(utf8.data(), static_cast<ULONG>(utf8.size()));
}

// Resolves value against the base URI and looks the result up among the captured parts. If the
// entry name found is "a.png", *out becomes "/Resource/Form/a.png". On false *out is untouched,
// and append_attribute keeps the reference as written.
bool CXDFormMarkupHandler::captured_name(std::u16string_view value, std::u16string* out) const {
  Bstr resolved, entry;
  if (FAILED(ResolvePartUri(bstrBaseUri.view(), value, resolved.put()))) return false;
  if (FAILED(parts_->GetName(resolved.view(), entry.put()))) return false;
  *out = kFormResourceFolder;
  *out += entry.view();
  return true;
}

void CXDFormMarkupHandler::append_attribute(std::u16string& tag, std::u16string_view name, std::u16string_view value,
                                            bool reference_attribute) {
  std::u16string written(value);
  if (reference_attribute) {
    std::u16string target;
    if (captured_name(value, &target)) written = target;
  }
  // A colour may name an ICC profile inside its value, so only that part of the text is exchanged
  // and the channel values stay.
  if (name == u"Fill" || name == u"Stroke" || name == u"Color") {
    BOOL context = FALSE;
    Bstr profile;
    std::u16string target;
    if (SUCCEEDED(GetContextColorProfileUri(value, &context, profile.put())) && context &&
        captured_name(profile.view(), &target)) {
      const std::u16string_view old = profile.view();
      // The search resumes behind the inserted text, because the target can contain the old name.
      // With "p.icc" found at 13 and replaced by the 20 characters of "/Resource/Form/p.icc", it
      // goes on at 33; starting at 13 again would never end.
      for (size_t at = written.find(old); at != std::u16string::npos; at = written.find(old, at + target.size()))
        written.replace(at, old.size(), target);
    }
  }
  append_xml_attribute(tag, name, written);
}

// The page handler.

HRESULT CXDFormPageHandler::create(CXDZipWriter* archive, const FormPartMap* parts, std::u16string_view page_uri,
                                   ComPtr<CXDFormPageHandler>* out) {
  if (!out) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    *out = ComPtr<CXDFormPageHandler>::adopt(new CXDFormPageHandler(archive, parts, page_uri));
    return S_OK;
  });
}

CXDFormPageHandler::CXDFormPageHandler(CXDZipWriter* archive, const FormPartMap* parts,
                                       std::u16string_view page_uri)
    : CXDFormMarkupHandler(archive, parts, page_uri), background_(background_watch(parts)) {}

HRESULT CXDFormPageHandler::start_element(std::u16string_view qname, ISAXAttributes* attributes) {
  std::u16string closing;
  close_open_tag(closing);
  // The enclosing tag is completed before this element is judged, so it is well formed even when
  // the element is then dropped.
  if (const HRESULT hr = emit(closing); FAILED(hr)) return hr;
  const std::u16string_view name = as_canvas_content(qname);
  const bool is_page = name == kFixedPage;
  background_.element_started(name, attribute_count(attributes));

  std::u16string tag;
  if (!is_page) (tag += u'<') += name;
  HRESULT hr = for_each_attribute(attributes, [&](std::u16string_view attr, std::u16string_view value) {
    if (is_page) {
      // The page's own attributes become the brush's size; none is written.
      if (attr == u"Width") dPageWidth = parse_form_length(value);
      else if (attr == u"Height") dPageHeight = parse_form_length(value);
      return S_OK;
    }
    background_.attribute(attr, value);
    // Only these pairs hold part references; a value elsewhere that happens to look like a part
    // name is copied unchanged, apart from profiles in colours.
    const bool reference = (name == u"ImageBrush" && attr == u"ImageSource") ||
                           (name == u"ResourceDictionary" && attr == u"Source") ||
                           (name == u"Glyphs" && attr == u"FontUri");
    append_attribute(tag, attr, value, reference);
    return S_OK;
  });
  if (FAILED(hr)) return hr;

  // Asked only after the loop, once the detector has seen the element's attributes. Nothing of
  // this element has been emitted yet, so dropping it needs no undoing.
  BOOL background = FALSE;
  // A path the detector cannot judge stays on the form.
  if (SUCCEEDED(background_.is_background(&background)) && background) {
    background_.dropped();
    drop_element();
    return S_OK;
  }
  if (is_page) {
    background_.page_started();
    // Viewbox and Viewport get the same absolute size, so the brush shows the page at its own
    // scale, and TileMode None paints it once.
    const std::u16string w = six_decimals(dPageWidth), h = six_decimals(dPageHeight);
    std::u16string opening = u"<ResourceDictionary xmlns = \"";
    opening += kXpsNamespace;
    opening += u"\" xmlns:x=\"";
    opening += kXpsKeyNamespace;
    opening += u"\"> <VisualBrush x:Key=\"";
    opening += kFormBrushKey;
    opening += u"\" Viewbox=\"0,0," + w + u"," + h + u"\" Viewport=\"0,0," + w + u"," + h +
               u"\" ViewportUnits=\"Absolute\" ViewboxUnits=\"Absolute\" TileMode=\"None\"> <VisualBrush.Visual> "
               u"<Canvas>";
    return emit(opening);
  }
  // The tag has no ">" yet; this call records that, so that close_open_tag or end_tag can finish
  // it.
  leave_tag_open();
  return emit(tag);
}

HRESULT CXDFormPageHandler::end_element(std::u16string_view qname) {
  const std::u16string_view name = as_canvas_content(qname);
  // The page wrote no tag of its own, so its end writes the closing text for the wrapper instead.
  if (name == kFixedPage) return emit(kFormClosing);
  std::u16string text;
  end_tag(text, name);
  return emit(text);
}

// The dictionary handler.

HRESULT CXDFormDictionaryHandler::create(CXDZipWriter* archive, const FormPartMap* parts, std::u16string_view base_uri,
                                         ComPtr<CXDFormDictionaryHandler>* out) {
  if (!out) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    *out = ComPtr<CXDFormDictionaryHandler>::adopt(new CXDFormDictionaryHandler(archive, parts, base_uri));
    return S_OK;
  });
}

HRESULT CXDFormDictionaryHandler::start_element(std::u16string_view name, ISAXAttributes* attributes) {
  std::u16string tag;
  // The pending end of the previous tag shares one buffer with the new tag, as this handler drops
  // no element and needs no separate write.
  close_open_tag(tag);
  (tag += u'<') += name;
  const HRESULT hr = for_each_attribute(attributes, [&](std::u16string_view attr, std::u16string_view value) {
    // A nested dictionary's Source is not followed: only the page's own
    // dictionaries are captured.
    const bool reference =
        (name == u"ImageBrush" && attr == u"ImageSource") || (name == u"Glyphs" && attr == u"FontUri");
    append_attribute(tag, attr, value, reference);
    return S_OK;
  });
  if (FAILED(hr)) return hr;
  leave_tag_open();
  return emit(tag);
}

HRESULT CXDFormDictionaryHandler::end_element(std::u16string_view name) {
  std::u16string text;
  end_tag(text, name);
  return emit(text);
}
