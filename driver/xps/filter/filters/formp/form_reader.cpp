/*
 * Carries a form's archive from the form file to the parts of a job and builds the Canvas that
 * paints it. AddFormResources drives the work: its first call runs Prepare, which copies the
 * archive to a temporary file, and LoadPartsList, which reads and checks the list; each call then
 * sends the listed parts for one page through FormPartSource. All of them share one zip reader,
 * which WritePart opens when bytes are needed and AddFormResources closes after the loop. The
 * Canvas is separate: BuildFormCanvas must succeed before GetFormCanvasXml can return markup.
 */
#include "form_reader.h"

#include <platform/files.h>
#include <platform/format.h>

#include <algorithm>
#include <set>

#include "com_helpers.h"
#include "form_sax.h"
#include "impersonated_file.h"
#include "markup_text.h"
#include "xd_exception.h"

namespace xml = platform::xml;

namespace {

// Takes the header's paper sizes, in tenths of a millimetre, to page units of 1/96 inch. A width
// of 2100 (210 mm) becomes about 793.70.
constexpr double kPageUnitsPerTenthMillimetre = 10 * 0.03779527559055118;

// Entry names are compared as part names are: without regard to ASCII case.
std::u16string folded(std::u16string_view name) {
  std::u16string out(name);
  for (auto& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return out;
}

}  // namespace

// The reader.

CXDFormReader::CXDFormReader(const FormPrintSettings& settings, const WCHAR* temp_folder, HANDLE token,
                             std::unique_ptr<CXDImpersonatedFile> form_file)
    : dom_(xml::Document::create()), token_(token), form_file_(std::move(form_file)) {
  if (!dom_) throw_xd(E_OUTOFMEMORY);
  // The strings are duplicated because the caller's settings may be gone long before the reader:
  // the filter builds them in a local variable.
  settings_.settings.nPages = settings.settings.nPages;
  settings_.settings.nPlacement = settings.settings.nPlacement;
  settings_.settings.bEnabled = settings.settings.bEnabled;
  settings_.settings.bRemoveWhiteBackground = settings.settings.bRemoveWhiteBackground;
  settings_.settings.bPowerPoint12 = settings.settings.bPowerPoint12;
  settings_.settings.bstrFileName = bstr_or_throw(settings.settings.bstrFileName.view());
  settings_.settings.bstrFormName = bstr_or_throw(settings.settings.bstrFormName.view());
  settings_.header = settings.header;
  bstrTempFolder = bstr_or_throw(temp_folder ? std::u16string_view(temp_folder) : std::u16string_view());
}

CXDFormReader::~CXDFormReader() {
  parts_.clear();
  discard_copy();
}

void CXDFormReader::discard_copy() {
  // The zip reader goes before the delete, as Windows does not remove a file that is still held
  // open without delete sharing.
  zip_.reset();
  if (bstrArchiveCopy) DeleteFileW(bstrArchiveCopy.get());  // a copy already gone is what was wanted
  bstrArchiveCopy.reset();
}

HRESULT CXDFormReader::Prepare() {
  return xd_guard([&]() -> HRESULT {
    Bstr copy;
    if (FAILED(MakeTempFileInFolder(bstrTempFolder.get(), copy.put()))) {
      bUsable = FALSE;
      return S_OK;
    }
    // The name is stored before the copying starts, so that discard_copy or the destructor can
    // remove the file even when the copy fails halfway.
    bstrArchiveCopy = std::move(copy);
    if (!form_file_) form_file_ = std::make_unique<CXDImpersonatedFile>(settings_.settings.bstrFileName.get(), token_);
    const HRESULT copied = form_file_->CopyArchiveTo(bstrArchiveCopy.get());
    form_file_.reset();  // read once: the open file goes with its copy
    if (FAILED(copied)) {
      // Nothing of a failed copy stays in the temporary folder.
      discard_copy();
      bUsable = FALSE;
      return S_OK;
    }
    zip_ = std::make_unique<CXDZipReader>(bstrArchiveCopy.get());
    return S_OK;
  });
}

HRESULT CXDFormReader::read_list() { return ReadFormPartsList(zip_.get(), &parts_); }

// Reports in two ways: S_OK with *good false means this is not a proper form and the job can go on
// without it, while a failed result means that looking up or reading an entry failed.
// LoadPartsList treats the two differently, so a new check has to pick the right one.
HRESULT CXDFormReader::check_entries(bool* good) {
  *good = false;
  std::set<std::u16string> names;
  auto parses = [&](const WCHAR* name, bool* ok) -> HRESULT {
    std::string bytes;
    if (const HRESULT hr = zip_->ReadEntry(name, &bytes); FAILED(hr)) return hr;
    // The platform's parser refuses a DOCTYPE, and with it any entity.
    xml::Document doc = xml::Document::create();
    *ok = static_cast<bool>(doc.load(std::as_bytes(std::span(bytes.data(), bytes.size()))));
    return S_OK;
  };
  for (const auto& entry : parts_) {
    const std::u16string_view name = entry.bstrName.view();
    // Each part lands at "/Resource/Form/" + name: nothing may lead it
    // elsewhere, and two entries may not claim one part.
    if (name.size() > kMaxFormPartName || !IsSafeFormEntryName(name)) return S_OK;
    // "form.xml" may not be listed, because LoadPartsList adds it itself and it would be sent
    // twice. Folding makes "A.png" and "a.png" the same name, so the second one refuses the form.
    if (name == kFormXmlEntry || !names.insert(folded(name)).second) return S_OK;
    BOOL found = FALSE;
    if (HRESULT hr = zip_->Locate(entry.bstrName.get(), &found); FAILED(hr)) return hr;
    if (!found) return S_OK;
    if (entry.nKind == kFormPartResourceDictionary) {
      bool ok = false;
      if (HRESULT hr = parses(entry.bstrName.get(), &ok); FAILED(hr)) return hr;
      if (!ok) return S_OK;
    }
  }
  // "form.xml" is not in the list at this point, so it is looked up and parsed separately.
  BOOL found = FALSE;
  if (HRESULT hr = zip_->Locate(kFormXmlEntry, &found); FAILED(hr)) return hr;
  if (!found) return S_OK;
  bool ok = false;
  if (HRESULT hr = parses(kFormXmlEntry, &ok); FAILED(hr)) return hr;
  *good = ok;
  return S_OK;
}

HRESULT CXDFormReader::LoadPartsList() {
  if (!zip_) return E_UNEXPECTED;
  // ReadFormPartsList appends, so entries left from an earlier call would show up as duplicates
  // and check_entries would refuse the form.
  parts_.clear();
  const HRESULT hr = xd_guard([&]() -> HRESULT {
    if (FAILED(zip_->Open())) {
      bUsable = FALSE;
      discard_copy();
      return S_OK;
    }
    bool good = false;
    HRESULT result = read_list();
    if (SUCCEEDED(result)) {
      result = check_entries(&good);
      if (FAILED(result)) {
        zip_->Close();
        return result;  // the form's bytes fail: the job cannot print as asked
      }
    }
    const HRESULT closed = zip_->Close();
    // A list that cannot be read ends here as an unusable form with S_OK, unlike a failure inside
    // check_entries, which has already returned above.
    if (FAILED(result) || FAILED(closed) || !good) {
      // A refused form is not read again: its copy goes now.
      bUsable = FALSE;
      parts_.clear();
      discard_copy();
      return S_OK;
    }
    // Added only after the check, which refuses a list that names this entry. AddFormResources
    // sends parts in list order, so "form.xml" follows the parts listed before it.
    FormPartEntry form;
    form.bstrName = bstr_or_throw(kFormXmlEntry);
    form.nKind = kFormPartResourceDictionary;
    form.bstrContentType = bstr_or_throw(kResourceDictionaryContentType);
    parts_.push_back(std::move(form));
    return S_OK;
  });
  // A failure or an exception caught by the guard can leave a partly built list; none of it may
  // reach a page.
  if (FAILED(hr)) parts_.clear();
  return hr;
}

HRESULT CXDFormReader::AddFormResources(IXpsDocumentConsumer* consumer, IFixedPage* page, NamedPartMap* map) {
  if (!consumer || !page || !map) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    if (!bLoaded) {
      // Set before the work, so the archive is copied and checked on the first call only, whatever
      // the outcome.
      bLoaded = TRUE;
      HRESULT hr = Prepare();
      if (SUCCEEDED(hr) && bUsable) hr = LoadPartsList();
      if (FAILED(hr)) return hr;
    }
    if (!bUsable) return S_OK;
    HRESULT hr = S_OK;
    for (const auto& entry : parts_) {
      const IID* kind = FormPartKindIid(entry.nKind);
      // A listed kind that has no part interface is passed over and does not fail the page.
      if (!kind) continue;
      FormPartSource source(entry, zip_.get());
      hr = SendResourcePart(map, consumer, page, &source, *kind);
      if (FAILED(hr)) break;
    }
    // Runs after a failed part too, so the archive does not stay open between pages. The part's
    // failure takes precedence over one from closing.
    const HRESULT closed = zip_->Close();
    return FAILED(hr) ? hr : closed;
  });
}

HRESULT CXDFormReader::BuildFormCanvas(double page_width, double page_height) {
  if (!dom_) return E_UNEXPECTED;
  return xd_guard([&]() -> HRESULT {
    double width = settings_.header.nPaperWidth.get() * kPageUnitsPerTenthMillimetre;
    double height = settings_.header.nPaperHeight.get() * kPageUnitsPerTenthMillimetre;
    // The header gives the paper upright, so a landscape form swaps its sides before the cut. 2100
    // by 2970 becomes about 1122.52 by 793.70; on an upright page of 793.70 by 1122.52 the width
    // is then cut to 793.70. Cutting first would compare the wrong sides.
    if (settings_.header.wOrientation.get() == 2) std::swap(width, height);
    width = std::min(width, page_width);
    height = std::min(height, page_height);
    const std::u16string w = six_decimals(width), h = six_decimals(height);
    std::u16string text = u"<Canvas xmlns:x=\"";
    text += kXpsKeyNamespace;
    text += u"\"><Canvas.Resources><ResourceDictionary Source=\"";
    text += kFormResourceFolder;
    text += kFormXmlEntry;
    // The path runs down the left edge, along the bottom, up the right edge and closes along the
    // top, which gives a rectangle of w by h from the page's origin.
    text += u"\"/></Canvas.Resources><Path Data=\"M 0,0 L 0," + h + u" " + w + u"," + h + u" " + w +
            u",0 z\" Fill=\"{StaticResource ";
    text += kFormBrushKey;
    text += u"}\"/></Canvas>";
    if (!dom_.loadXML(text)) return E_FAIL;
    canvas_ = dom_.documentElement();
    return canvas_ ? S_OK : E_FAIL;
  });
}

HRESULT CXDFormReader::GetFormCanvasXml(BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!dom_ || !canvas_) return E_UNEXPECTED;
  return xd_guard([&]() -> HRESULT {
    *out = bstr_or_throw(canvas_.xml()).release();
    return S_OK;
  });
}

// A part of the form.

const IID* FormPartKindIid(int32_t kind) {
  switch (kind) {
    case kFormPartImage: return &IID_IPartImage;
    // Both font kinds share one interface; WritePart tells them apart through the font options. A
    // new kind needs a case here and in WritePart, or it is skipped.
    case kFormPartFont:
    case kFormPartObfuscatedFont: return &IID_IPartFont;
    case kFormPartResourceDictionary: return &IID_IPartResourceDictionary;
    case kFormPartColorProfile: return &IID_IPartColorProfile;
    default: return nullptr;
  }
}

HRESULT FormPartSource::WritePart(IUnknown* part, IPrintWriteStream* stream) {
  if (!part || !stream) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    ComPtr<IUnknown> unknown(part);
    // Every job that prints the form writes its parts again, the font (often
    // most of the form's bytes) among them: the fast level keeps that cost
    // near what the job's own parts cost, which are copied as stored.
    ComPtr<IPartBase> base;
    // The result is ignored, since compression affects only size and speed: a part that refuses
    // the level is still written.
    if (SUCCEEDED(unknown.query(base)) && base) base->SetPartCompression(Compression_Fast);
    HRESULT hr = S_OK;
    switch (entry_.nKind) {
      case kFormPartImage: {
        ComPtr<IPartImage> image;
        if (FAILED(unknown.query(image)) || !image) return E_NOINTERFACE;
        hr = image->SetImageContent(entry_.bstrContentType.get());
        break;
      }
      case kFormPartFont:
      case kFormPartObfuscatedFont: {
        ComPtr<IPartFont> font;
        if (FAILED(unknown.query(font)) || !font) return E_NOINTERFACE;
        // The archive holds fonts plain; an obfuscated one is obfuscated
        // again as the package is written, with the key of its name.
        hr = font->SetFontOptions(entry_.nKind == kFormPartFont ? FONT_OPTION_NORMAL : FONT_OPTION_OBFUSCATED);
        break;
      }
      case kFormPartResourceDictionary:
      case kFormPartColorProfile: break;
      default: return S_OK;
    }
    if (FAILED(hr)) return hr;
    if (!zip_) return E_UNEXPECTED;
    // Opened here and not in AddFormResources, so a page whose parts need no writing does not open
    // the archive. An earlier part of the same page may already have opened it.
    if (hr = zip_->Open(); FAILED(hr)) return hr;
    return zip_->CopyEntry(entry_.bstrName.get(), stream);
  });
}

HRESULT FormPartSource::GetKey(BSTR* key) {
  if (!key) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    *key = bstr_or_throw(platform::formatw(u"%ws_%ws_%d", u"Form", entry_.bstrName.get(), entry_.nKind)).release();
    return S_OK;
  });
}

HRESULT FormPartSource::MakePartName(BSTR* name) {
  if (!name) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    // BuildFormCanvas puts the same folder before "form.xml" in the Canvas's Source; if the two
    // differed, the page would refer to a part that does not exist.
    std::u16string text(kFormResourceFolder);
    text += entry_.bstrName.view();
    *name = bstr_or_throw(text).release();
    return S_OK;
  });
}
