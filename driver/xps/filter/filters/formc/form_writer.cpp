/*
 * Captures a page in a fixed order: the resources fill the part map, then the dictionaries, the
 * page markup and the parts list are written from it. The closed archive is copied behind a header
 * into a second temporary file, which is moved to the form's final name. The thread acts as the
 * user for file work and switches to the process to fetch the part iterator and streams and to
 * parse markup. The first failing HRESULT ends the capture, and CommitForm cleans up either way.
 */
#include "form_writer.h"

#include <platform/files.h>
#include <platform/security.h>

#include <utility>

#include "com_helpers.h"
#include "form_markup.h"
#include "impersonated_file.h"
#include "part_stream_io.h"
#include "xd_exception.h"

namespace {

// The folder and file names of the writer's temporary files fit here.
constexpr DWORD kTempFolderCapacity = 246;

bool has_token(HANDLE token) { return token && token != INVALID_HANDLE_VALUE; }

}  // namespace

HRESULT CXDFormWriter::Identity::become_user() {
  if (impersonating_) return S_OK;
  if (!has_token(token_)) return HRESULT_FROM_WIN32(ERROR_NO_TOKEN);
  if (!ImpersonateLoggedOnUser(token_)) {
    const DWORD error = GetLastError();
    // An error code of 0 would turn into S_OK and make the failed impersonation look like success,
    // so access denied takes its place.
    return HRESULT_FROM_WIN32(error ? error : ERROR_ACCESS_DENIED);
  }
  impersonating_ = true;
  return S_OK;
}

void CXDFormWriter::Identity::become_process() {
  // Does nothing unless impersonating, so CommitForm and the destructor of Identity can both call
  // it.
  if (!impersonating_) return;
  RevertToSelf();
  impersonating_ = false;
}

CXDFormWriter::TempFile& CXDFormWriter::TempFile::operator=(TempFile&& other) noexcept {
  if (this != &other) {
    // The file held so far is deleted first; once path_ is overwritten nothing would remember its
    // name.
    remove();
    path_ = std::move(other.path_);
  }
  return *this;
}

void CXDFormWriter::TempFile::remove() {
  if (!path_) return;
  DeleteFileW(path_.get());  // a file already gone is what was wanted
  path_.reset();
}

CXDFormWriter::CXDFormWriter(const FormJobInfo& job, HANDLE token, const WCHAR* filter_name)
    : job_(job), identity_(token) {
  bstrFilterName = bstr_or_throw(filter_name ? filter_name : u"");
  // Without the user's identity the form would be written as the print
  // system, where the user's own rights do not reach: no identity, no form.
  if (const HRESULT hr = identity_.become_user(); FAILED(hr)) throw_xd(hr);
  // If a later step throws, ~CXDFormWriter does not run, but identity_ is already built and its
  // own destructor reverts the thread.
  WCHAR folder[kTempFolderCapacity];
  if (const HRESULT hr = GetUserTempFolder(token, kTempFolderCapacity, folder); FAILED(hr)) throw_xd(hr);
  bstrTempFolder = bstr_or_throw(folder);
  Bstr archive_name;
  if (const HRESULT hr = MakeTempFileInFolder(folder, archive_name.put()); FAILED(hr)) throw_xd(hr);
  archive_file_ = TempFile(std::move(archive_name));
  // archive_file_ owns the path before the archive object is made, so a throw here still deletes
  // the file. It is declared after identity_ and so destroyed before it, while the thread is still
  // the user.
  zip_ = std::make_unique<CXDZipWriter>(archive_file_.path());
}

CXDFormWriter::~CXDFormWriter() {
  pending_.clear();
  // The archive object goes before its file, since Windows can refuse to delete a file that is
  // still open.
  zip_.reset();
  archive_file_.remove();
}

HRESULT CXDFormWriter::CommitForm(IFixedPage* page) {
  if (!page) return E_POINTER;
  // Set before any work, so a failed commit uses up the writer too; a null page returns earlier
  // and does not.
  if (std::exchange(committed_, true)) return E_UNEXPECTED;
  HRESULT hr = xd_guard([&]() -> HRESULT {
    if (const HRESULT as_user = identity_.become_user(); FAILED(as_user)) return as_user;
    Bstr form_name;
    if (const HRESULT made = MakeTempFileInFolder(bstrTempFolder.get(), form_name.put()); FAILED(made)) return made;
    TempFile form_file_name(std::move(form_name));
    // No token is passed because the thread already is the user.
    CXDImpersonatedFile form_file(form_file_name.path(), INVALID_HANDLE_VALUE);
    HRESULT result = write_archive(page);
    if (SUCCEEDED(result)) {
      const auto& paper = job_.paper.logical;
      const FormFileHeader header = MakeFormFileHeader(job_.settings.bstrFormName.view(), paper.width,
                                                       paper.height, job_.orientation);
      // Mode 1 opens with CREATE_ALWAYS. MakeTempFileInFolder has already created the file, so any
      // other mode, which means CREATE_NEW, would fail. The archive must be closed by now, or the
      // call returns E_PENDING.
      result = form_file.WriteHeaderAndArchive(&header, zip_.get(), 1);
    }
    if (FAILED(result)) return result;
    archive_file_.remove();
    if (!MoveFileExW(form_file_name.path(), job_.settings.bstrFileName.get(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH))
      return E_FAIL;
    // The file now lives under its final name, so the temporary path is let go. On the other ways
    // out the destructor of form_file_name deletes it, still as the user.
    form_file_name.dismiss();
    return S_OK;
  });
  // Whatever happened, no temporary file of the capture stays behind.
  pending_.clear();
  zip_->Close();
  archive_file_.remove();
  // Comes last so that the archive's temporary file is deleted with the user's rights.
  identity_.become_process();
  return hr;
}

HRESULT CXDFormWriter::write_archive(IFixedPage* page) {
  HRESULT hr = zip_->Open(1);
  if (FAILED(hr)) return hr;
  hr = collect_resources(page);
  if (SUCCEEDED(hr)) hr = write_form_xml(page);
  if (SUCCEEDED(hr)) hr = write_parts_list();
  // Closed whatever the outcome: an archive that does not close is no form.
  const HRESULT closed = zip_->Close();
  return FAILED(hr) ? hr : closed;
}

HRESULT CXDFormWriter::collect_resources(IFixedPage* page) {
  ComPtr<IXpsPartIterator> parts;
  HRESULT hr = identity_.as_process([&] { return page->GetXpsPartIterator(parts.put()); });
  if (FAILED(hr)) return hr;
  if (!parts) return E_FAIL;
  parts->Reset();
  for (; !parts->IsDone(); parts->Next()) {
    Bstr name;
    ComPtr<IUnknown> part;
    hr = parts->Current(name.put(), part.put());
    if (SUCCEEDED(hr)) hr = add_part(name.get(), part.get());
    if (FAILED(hr)) return hr;
  }
  Bstr page_name;
  hr = page->GetUri(page_name.put());
  // Waits until the loop has filled the map: a dictionary may refer to a part listed after it, and
  // a reference not found in the map would be written unchanged.
  if (SUCCEEDED(hr)) hr = write_dictionaries(page_name.view());
  pending_.clear();
  return hr;
}

HRESULT CXDFormWriter::add_part(const WCHAR* iterator_name, IUnknown* part) {
  if (!part) return E_POINTER;
  if (is_empty_text(iterator_name)) return E_INVALIDARG;
  ComPtr<IUnknown> unknown(part);
  FormPartEntry entry;
  Bstr own_name;
  bool obfuscated = false;
  ComPtr<IPartFont> font;
  ComPtr<IPartImage> image;
  ComPtr<IPartResourceDictionary> dictionary;
  ComPtr<IPartColorProfile> profile;
  HRESULT hr = S_OK;
  // The first interface the part answers to decides its kind. Only the font branch fills own_name;
  // the other kinds go by the iterator's name.
  if (SUCCEEDED(unknown.query(font)) && font) {
    hr = font->GetUri(own_name.put());
    EXpsFontOptions options = FONT_OPTION_NORMAL;
    if (SUCCEEDED(hr)) hr = font->GetFontProperties(entry.bstrContentType.put(), &options);
    obfuscated = options == FONT_OPTION_OBFUSCATED;
    entry.nKind = obfuscated ? kFormPartObfuscatedFont : kFormPartFont;
  } else if (SUCCEEDED(unknown.query(image)) && image) {
    hr = image->GetImageProperties(entry.bstrContentType.put());
    entry.nKind = kFormPartImage;
  } else if (SUCCEEDED(unknown.query(dictionary)) && dictionary) {
    entry.bstrContentType = bstr_or_throw(kResourceDictionaryContentType);
    entry.nKind = kFormPartResourceDictionary;
  } else if (SUCCEEDED(unknown.query(profile)) && profile) {
    entry.bstrContentType = bstr_or_throw(kColorProfileContentType);
    entry.nKind = kFormPartColorProfile;
  } else {
    return S_OK;  // neither copied nor listed
  }
  if (FAILED(hr)) return hr;
  std::u16string uri(own_name ? own_name.view() : std::u16string_view(iterator_name));
  if (uri.empty()) return E_INVALIDARG;
  // The map compares names exactly, so "Resources/a.png" gets its leading slash here; otherwise it
  // and "/Resources/a.png" would count as two parts.
  if (uri.front() != u'/') uri.insert(uri.begin(), u'/');
  // A part the page lists twice is captured once.
  if (parts_.Contains(uri)) return S_OK;
  entry.bstrUri = bstr_or_throw(uri);
  hr = MakeFormPartName(bstrFilterName.get(), uri, obfuscated, entry.bstrName.put());
  if (FAILED(hr)) return hr;
  hr = parts_.Add(entry);
  if (FAILED(hr)) return hr;
  // A dictionary is listed now but written later by write_dictionaries, because its references
  // need the complete map.
  if (dictionary) {
    pending_.emplace(std::u16string(entry.bstrName.view()), dictionary);
    return S_OK;
  }
  if (!zip_->IsOpen()) return E_PENDING;
  ComPtr<IPartBase> base;
  hr = unknown.query(base);
  if (FAILED(hr)) return hr;
  ComPtr<IPrintReadStream> stream;
  // Only fetching the stream runs as the process; copying it into the archive happens after the
  // switch back to the user.
  hr = identity_.as_process([&] { return base->GetStream(stream.put()); });
  if (FAILED(hr)) return hr;
  if (!stream) return E_FAIL;
  return zip_->AddEntryFromStream(stream.get(), entry.bstrName.get());
}

HRESULT CXDFormWriter::write_dictionaries(std::u16string_view page_name) {
  for (const auto& [entry_name, pending] : pending_) {
    HRESULT hr = zip_->OpenEntry(entry_name.c_str());
    if (FAILED(hr)) return hr;
    // Relative references inside a dictionary start from the page's name,
    // as the form-print filter reads them back.
    ComPtr<CXDFormDictionaryHandler> handler;
    hr = CXDFormDictionaryHandler::create(zip_.get(), &parts_, page_name, &handler);
    if (FAILED(hr)) return hr;
    auto* part = pending.get();  // clang before 16 cannot capture a structured binding
    // The handler writes into the open entry while the parser calls it, so the entry is opened
    // before the parse and closed after it.
    hr = identity_.as_process([&] { return parse_part_with_sax(part, handler.get()); });
    if (FAILED(hr)) return hr;
    hr = zip_->CloseEntry();
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CXDFormWriter::write_form_xml(IFixedPage* page) {
  HRESULT hr = zip_->OpenEntry(kFormXmlEntry);
  if (FAILED(hr)) return hr;
  Bstr page_name;
  hr = page->GetUri(page_name.put());
  if (FAILED(hr)) return hr;
  ComPtr<CXDFormPageHandler> handler;
  hr = CXDFormPageHandler::create(zip_.get(), &parts_, page_name.view(), &handler);
  if (FAILED(hr)) return hr;
  // By now parts_ holds all the captured resources, so the page's references to them can be
  // resolved during this parse.
  hr = identity_.as_process([&] { return parse_part_with_sax(page, handler.get()); });
  if (FAILED(hr)) return hr;
  return zip_->CloseEntry();
}

HRESULT CXDFormWriter::write_parts_list() {
  HRESULT hr = zip_->OpenEntry(kFormPartsEntry);
  if (FAILED(hr)) return hr;
  FormPartListCursor cursor(parts_);
  std::u16string line = cursor.WritePartsCountLine();
  // The count line goes out before the cursor is first asked for an entry, so a page without parts
  // still gets "Count=0". With two parts the loop writes three lines: the count, then those
  // starting "1=" and "2=".
  do {
    hr = zip_->WriteText(line.c_str(), static_cast<int>(line.size()));
    if (FAILED(hr)) return hr;
  } while (cursor.WritePartsEntryLine(&line));
  return zip_->CloseEntry();
}
