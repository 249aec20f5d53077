// CXDFormWriter turns one fixed page of a job into an overlay form file
// (form_file.h) and puts it in place under the name the job ticket gave. It
// copies the page's fonts, images and colour profiles into the archive under
// new entry names, remembers where each went (FormPartMap), rewrites the
// page's resource dictionaries and the page itself against that map, lists
// the parts, and hands the archive and its header to the file layer.
//
// Files are touched only as the submitting user, whose token the writer is
// given: its temporary files live in that user's temporary folder and the
// form file is moved to its name as that user, so a name from a ticket is
// written where that user may write or not at all. The job's parts are read
// as the process. A writer serves one capture on one thread.
#pragma once

#include <platform/bstr.h>
#include <platform/comptr.h>
#include <platform/xps.h>

#include <map>
#include <memory>
#include <string>

#include "form_job.h"
#include "form_parts.h"
#include "zip_writer.h"

class CXDFormWriter {
 public:
  // Impersonates token, finds the user's temporary folder and makes the
  // archive's temporary file there. Throws CXDException: ERROR_NO_TOKEN (as
  // an HRESULT) without a token, the impersonation's own error when the token
  // cannot be impersonated, E_FAIL when the folder or file cannot be had.
  CXDFormWriter(const FormJobInfo& job, HANDLE token, const WCHAR* filter_name);
  // Removes the temporary files and reverts to the process.
  virtual ~CXDFormWriter();
  CXDFormWriter(const CXDFormWriter&) = delete;
  CXDFormWriter& operator=(const CXDFormWriter&) = delete;

  // Builds the form from page and moves it onto the job's file name,
  // replacing a file there. Until that last step nothing outside the user's
  // temporary folder changes, and both temporary files are gone when it
  // returns, whatever the result. Ends as the process. A writer commits
  // once; another call is E_UNEXPECTED.
  HRESULT CommitForm(IFixedPage* page);

 private:
  // Switches the thread between the submitting user and the process.
  class Identity {
   public:
    explicit Identity(HANDLE token) : token_(token) {}
    ~Identity() { become_process(); }
    HRESULT become_user();
    void become_process();
    // body run as the process, then back to the user.
    template <class F>
    HRESULT as_process(F&& body) {
      become_process();
      const HRESULT hr = body();
      const HRESULT back = become_user();
      return FAILED(hr) ? hr : back;
    }

   private:
    HANDLE token_;
    bool impersonating_ = false;
  };

  // A temporary file of the writer, removed when it goes unless dismissed.
  class TempFile {
   public:
    TempFile() = default;
    explicit TempFile(Bstr path) : path_(std::move(path)) {}
    TempFile(TempFile&& other) noexcept : path_(std::move(other.path_)) {}
    TempFile& operator=(TempFile&& other) noexcept;
    ~TempFile() { remove(); }
    const WCHAR* path() const { return path_.get(); }
    void remove();
    void dismiss() { path_.reset(); }

   private:
    Bstr path_;
  };

  HRESULT write_archive(IFixedPage* page);
  HRESULT collect_resources(IFixedPage* page);
  HRESULT add_part(const WCHAR* iterator_name, IUnknown* part);
  HRESULT write_dictionaries(std::u16string_view page_name);
  HRESULT write_form_xml(IFixedPage* page);
  HRESULT write_parts_list();

  Bstr bstrFilterName;
  bool committed_ = false;
  FormJobInfo job_;
  FormPartMap parts_{&job_};
  Identity identity_;
  Bstr bstrTempFolder;
  TempFile archive_file_;
  std::unique_ptr<CXDZipWriter> zip_;
  // By entry name: dictionaries are written in ascending order of it.
  std::map<std::u16string, ComPtr<IPartResourceDictionary>> pending_;
};
