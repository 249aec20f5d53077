// The two page markup rewriters that re-emit XPS markup into the form
// archive while the SAX reader parses it: CXDFormPageHandler turns the
// captured page into "form.xml" (its content inside a visual brush keyed
// "ZQFormKey"), CXDFormDictionaryHandler copies a resource dictionary of the
// page into its entry. Both point every reference to a captured part at
// "/Resource/Form/<entry name>", where the form-print filter will create the
// part, and write straight into the archive entry the writer has opened. A
// reference that does not resolve to a captured part is written as it came.
#pragma once

#include <platform/bstr.h>
#include <platform/comptr.h>

#include <string>
#include <string_view>

#include "form_parts.h"
#include "page_markup_rewriter.h"
#include "part_references.h"
#include "white_background.h"
#include "zip_writer.h"

// What both handlers share: the archive and part map they write against and
// the name relative references start from.
class CXDFormMarkupHandler : public CXDPageMarkupRewriter {
 protected:
  // Both archive and parts are borrowed and must outlive the parse; either
  // null throws CXDException(E_POINTER).
  CXDFormMarkupHandler(CXDZipWriter* archive, const FormPartMap* parts, std::u16string_view base_uri);

  // The text as UTF-8 into the open archive entry.
  HRESULT write_markup(std::u16string_view text) override;
  // ' name="value"' for one attribute, the value re-rooted when
  // it references a captured part (reference_attribute) and when it is a
  // context colour naming a captured profile, then escaped.
  void append_attribute(std::u16string& tag, std::u16string_view name, std::u16string_view value,
                        bool reference_attribute);

  CXDZipWriter* archive_;
  const FormPartMap* parts_;
  Bstr bstrBaseUri;

 private:
  // "/Resource/Form/" + the entry of the part value names, or false.
  bool captured_name(std::u16string_view value, std::u16string* out) const;
};

class CXDFormPageHandler final : public CXDFormMarkupHandler {
 public:
  // page_uri: the page's own name. White backgrounds are left out when the
  // job asks for it and the page comes from the presentation program.
  static HRESULT create(CXDZipWriter* archive, const FormPartMap* parts, std::u16string_view page_uri,
                        ComPtr<CXDFormPageHandler>* out);

 private:
  CXDFormPageHandler(CXDZipWriter* archive, const FormPartMap* parts, std::u16string_view page_uri);
  ~CXDFormPageHandler() override = default;
  HRESULT start_element(std::u16string_view qname, ISAXAttributes* attributes) override;
  HRESULT end_element(std::u16string_view qname) override;

  double dPageWidth = 0;
  double dPageHeight = 0;
  WhiteBackgroundWatch background_;
};

class CXDFormDictionaryHandler final : public CXDFormMarkupHandler {
 public:
  // base_uri: where the dictionary's relative references start from (the
  // page's name).
  static HRESULT create(CXDZipWriter* archive, const FormPartMap* parts, std::u16string_view base_uri,
                        ComPtr<CXDFormDictionaryHandler>* out);

 private:
  using CXDFormMarkupHandler::CXDFormMarkupHandler;
  ~CXDFormDictionaryHandler() override = default;
  HRESULT start_element(std::u16string_view name, ISAXAttributes* attributes) override;
  HRESULT end_element(std::u16string_view name) override;
};
