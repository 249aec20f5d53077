#include "form_reader.h"

#include <platform/codepage.h>
#include <platform/files.h>
#include <platform/format.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <set>

#include "com_helpers.h"
#include "form_sax.h"
#include "impersonated_file.h"
#include "markup_text.h"
#include "xd_exception.h"

namespace xml = platform::xml;

namespace {

constexpr size_t kMaxEntryName = 255;
constexpr double kPageUnitsPerTenthMillimetre = 10 * 0.03779527559055118;

// Entry names are compared as part names are: without regard to ASCII case.
std::u16string folded(std::u16string_view name) {
  std::u16string out(name);
  for (auto& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return out;
}

}  // namespace

// "parts.txt".

PartsListReader::PartsListReader(CXDZipReader* zip) : zip_(zip), buffer_(new char[kBufferSize]) {}

HRESULT PartsListReader::ReadLine(std::string* line) {
  if (!line) return E_POINTER;
  line->clear();
  for (;;) {
    const char* start = buffer_.get() + pos_;
    if (const void* lf = std::memchr(start, '\n', filled_ - pos_)) {
      size_t length = static_cast<const char*>(lf) - start;
      pos_ += length + 1;
      if (length && start[length - 1] == '\r') --length;
      line->assign(start, length);
      return S_OK;
    }
    if (at_end_) {
      // A last line without its line end still counts.
      if (pos_ == filled_) return S_FALSE;
      line->assign(start, filled_ - pos_);
      if (!line->empty() && line->back() == '\r') line->pop_back();
      pos_ = filled_;
      return S_OK;
    }
    std::memmove(buffer_.get(), start, filled_ - pos_);
    filled_ -= pos_;
    pos_ = 0;
    const size_t capacity = kBufferSize - 1;  // room for the terminator
    if (filled_ == capacity) return E_FAIL;  // a line longer than the buffer
    ULONG got = 0;
    if (FAILED(zip_->Read(buffer_.get() + filled_, static_cast<ULONG>(capacity - filled_), &got))) return E_FAIL;
    if (got == 0) at_end_ = true;
    filled_ += got;
  }
}

long PartsListReader::ParseCountLine(std::string_view line) {
  constexpr std::string_view kCount = "count=";
  if (line.size() < kCount.size()) return 0;
  for (size_t i = 0; i < kCount.size(); ++i)
    if (static_cast<char>(std::tolower(static_cast<unsigned char>(line[i]))) != kCount[i]) return 0;
  long count = 0;
  const auto digits = line.substr(kCount.size());
  if (std::from_chars(digits.data(), digits.data() + digits.size(), count).ec != std::errc()) return 0;
  return count;
}

bool PartsListReader::ParseEntryLine(std::string_view line, FormPartEntry* entry) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  const size_t first = line.find(',', equals + 1);
  if (first == std::string_view::npos) return false;
  const size_t second = line.find(',', first + 1);
  if (second == std::string_view::npos) return false;
  const auto kind = line.substr(first + 1, second - first - 1);
  int32_t value = 0;
  if (std::from_chars(kind.data(), kind.data() + kind.size(), value).ec != std::errc()) value = 0;
  entry->bstrName = bstr_or_throw(platform::mb_to_wide(line.substr(equals + 1, first - equals - 1), CP_ACP));
  entry->nKind = value;
  entry->bstrContentType = bstr_or_throw(platform::mb_to_wide(line.substr(second + 1), CP_ACP));
  return true;
}

// The reader.

CXDFormReader::CXDFormReader(const FormPrintSettings& settings, const WCHAR* temp_folder, HANDLE token)
    : dom_(xml::Document::create()), token_(token) {
  if (!dom_) throw_xd(E_OUTOFMEMORY);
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
    bstrArchiveCopy = std::move(copy);
    CXDImpersonatedFile form(settings_.settings.bstrFileName.get(), token_);
    if (FAILED(form.CopyArchiveTo(bstrArchiveCopy.get()))) {
      // Nothing of a failed copy stays in the temporary folder.
      discard_copy();
      bUsable = FALSE;
      return S_OK;
    }
    zip_ = std::make_unique<CXDZipReader>(bstrArchiveCopy.get());
    return S_OK;
  });
}

HRESULT CXDFormReader::read_list() {
  BOOL found = FALSE;
  if (FAILED(zip_->Locate(kFormPartsEntry, &found))) return E_FAIL;
  if (!found) return S_OK;  // a form without parts of its own
  if (FAILED(zip_->OpenEntry())) return E_FAIL;
  PartsListReader lines(zip_.get());
  std::string line;
  HRESULT hr = lines.ReadLine(&line);
  if (FAILED(hr)) return hr;
  const long count = hr == S_OK ? PartsListReader::ParseCountLine(line) : 0;
  for (long i = 0; i < count; ++i) {
    hr = lines.ReadLine(&line);
    if (FAILED(hr)) return hr;
    if (hr == S_FALSE) break;  // fewer lines than counted: the list ends there
    FormPartEntry entry;
    if (!PartsListReader::ParseEntryLine(line, &entry)) continue;
    if (entry.bstrName.length() == 0 || entry.bstrContentType.length() == 0) continue;
    parts_.push_back(std::move(entry));
  }
  return zip_->CloseEntry();
}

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
    if (name.size() > kMaxEntryName || !IsSafeFormEntryName(name)) return S_OK;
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
    if (FAILED(result) || FAILED(closed) || !good) {
      // A refused form is not read again: its copy goes now.
      bUsable = FALSE;
      parts_.clear();
      discard_copy();
      return S_OK;
    }
    FormPartEntry form;
    form.bstrName = bstr_or_throw(kFormXmlEntry);
    form.nKind = kFormPartResourceDictionary;
    form.bstrContentType = bstr_or_throw(kResourceDictionaryContentType);
    parts_.push_back(std::move(form));
    return S_OK;
  });
  if (FAILED(hr)) parts_.clear();
  return hr;
}

HRESULT CXDFormReader::AddFormResources(IXpsDocumentConsumer* consumer, IFixedPage* page, NamedPartMap* map) {
  if (!consumer || !page || !map) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    if (!bLoaded) {
      bLoaded = TRUE;
      HRESULT hr = Prepare();
      if (SUCCEEDED(hr) && bUsable) hr = LoadPartsList();
      if (FAILED(hr)) return hr;
    }
    if (!bUsable) return S_OK;
    HRESULT hr = S_OK;
    for (const auto& entry : parts_) {
      const IID* kind = FormPartKindIid(entry.nKind);
      if (!kind) continue;
      FormPartSource source(entry, zip_.get());
      hr = SendResourcePart(map, consumer, page, &source, *kind);
      if (FAILED(hr)) break;
    }
    const HRESULT closed = zip_->Close();
    return FAILED(hr) ? hr : closed;
  });
}

HRESULT CXDFormReader::BuildFormCanvas(double page_width, double page_height) {
  if (!dom_) return E_UNEXPECTED;
  return xd_guard([&]() -> HRESULT {
    double width = settings_.header.nPaperWidth.get() * kPageUnitsPerTenthMillimetre;
    double height = settings_.header.nPaperHeight.get() * kPageUnitsPerTenthMillimetre;
    if (settings_.header.wOrientation.get() == 2) std::swap(width, height);
    width = std::min(width, page_width);
    height = std::min(height, page_height);
    const std::u16string w = six_decimals(width), h = six_decimals(height);
    std::u16string text = u"<Canvas xmlns:x=\"";
    text += kXpsKeyNamespace;
    text += u"\"><Canvas.Resources><ResourceDictionary Source=\"";
    text += kFormResourceFolder;
    text += kFormXmlEntry;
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
    std::u16string text(kFormResourceFolder);
    text += entry_.bstrName.view();
    *name = bstr_or_throw(text).release();
    return S_OK;
  });
}
