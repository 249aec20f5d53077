// CXDFormReader: the form-print filter's view of one overlay form for one
// job. It copies the form's archive out of the form file (read as the
// submitting user) into a temporary file of the filter process, reads the
// list of the form's parts from "parts.txt", makes each of them a part of
// the job named "/Resource/Form/<entry name>" (where the form's own markup
// refers to it) and attaches them to every page that gets the form, and
// builds the Canvas that paints the form's visual brush on a page.
//
// A form that cannot be read as a form (it does not copy or open, its list
// is unreadable, an entry name is unsafe or missing from the archive,
// "form.xml" or a listed dictionary does not parse) makes the reader
// unusable: the filter then prints the job without the form. A form that
// reads as a form but whose part bytes then fail (a read or checksum error,
// an entry beyond the limits) fails the page, and the job ends.
#pragma once

#include <platform/bstr.h>
#include <platform/types.h>
#include <platform/xml_dom.h>
#include <platform/xps.h>

#include <memory>
#include <string>
#include <vector>

#include "form_print_settings.h"
#include "impersonated_file.h"
#include "parts_list.h"
#include "resource_parts.h"
#include "zip_reader.h"

class CXDFormReader {
 public:
  // temp_folder: where the copy of the archive goes (the filter process's
  // temporary folder); token: the submitting user's, borrowed; form_file:
  // the form file already opened for the settings' header (its archive is
  // then copied from that same open file), else it is opened by Prepare.
  // Throws CXDException when the DOM cannot be made.
  CXDFormReader(const FormPrintSettings& settings, const WCHAR* temp_folder, HANDLE token,
                std::unique_ptr<CXDImpersonatedFile> form_file = nullptr);
  // Removes the copy of the archive, whatever became of it (a refused form's
  // copy is removed at once).
  ~CXDFormReader();
  CXDFormReader(const CXDFormReader&) = delete;
  CXDFormReader& operator=(const CXDFormReader&) = delete;

  BOOL IsUsable() const { return bUsable; }

  // Copies the archive out of the form file into a new temporary file; a
  // copy that fails makes the reader unusable (and is removed), S_OK.
  HRESULT Prepare();
  // Reads "parts.txt", checks every entry and ends the list with "form.xml".
  // A form that fails a check makes the reader unusable (S_OK); E_UNEXPECTED
  // before Prepare made a zip reader; a read, checksum or limit failure of
  // an entry it must read is returned.
  HRESULT LoadPartsList();
  // On the first call Prepare and LoadPartsList; then, while usable, every
  // part of the form becomes a part of the job once (remembered in map) and
  // is attached to page. The first failure is returned.
  HRESULT AddFormResources(IXpsDocumentConsumer* consumer, IFixedPage* page, NamedPartMap* map);
  // The Canvas for a page of the given size: the form's paper size from its
  // header (turned for a landscape form), each side cut to the page, filled
  // with the form's brush. GetFormCanvasXml gives its markup.
  HRESULT BuildFormCanvas(double page_width, double page_height);
  HRESULT GetFormCanvasXml(BSTR* out);

  const std::vector<FormPartEntry>& parts() const { return parts_; }
  CXDZipReader* zip() const { return zip_.get(); }

 private:
  HRESULT read_list();
  // The zip reader and the copy of the archive, gone.
  void discard_copy();
  HRESULT check_entries(bool* good);

  platform::xml::Document dom_;
  platform::xml::Node canvas_;
  FormPrintSettings settings_;
  std::vector<FormPartEntry> parts_;
  std::unique_ptr<CXDZipReader> zip_;
  Bstr bstrTempFolder;
  Bstr bstrArchiveCopy;
  BOOL bLoaded = FALSE;
  BOOL bUsable = TRUE;
  HANDLE token_;
  std::unique_ptr<CXDImpersonatedFile> form_file_;
};

// The resource SendResourcePart is given for one part of the form.
class FormPartSource final : public ResourcePartSource {
 public:
  FormPartSource(const FormPartEntry& entry, CXDZipReader* zip) : entry_(entry), zip_(zip) {}
  // Sets the image's content type or the font's obfuscation from the kind,
  // then copies the entry's bytes into stream.
  HRESULT WritePart(IUnknown* part, IPrintWriteStream* stream) override;
  // "Form_<entry name>_<kind>".
  HRESULT GetKey(BSTR* key) override;
  // "/Resource/Form/<entry name>".
  HRESULT MakePartName(BSTR* name) override;

 private:
  const FormPartEntry& entry_;
  CXDZipReader* zip_;
};

// The part interface a form part of the kind is made with; null for a kind
// that is not made.
const IID* FormPartKindIid(int32_t kind);
