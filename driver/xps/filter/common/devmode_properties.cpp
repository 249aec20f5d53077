// Removal of a private feature with its parameters, and the Devmode
// Properties that describe where a ticket came from.
#include <array>
#include <string>
#include <string_view>

#include "com_helpers.h"
#include "devmode_items.h"
#include "print_schema_doc.h"
#include "xd_exception.h"
#include "xpath_builder.h"

namespace {

using xd_namespaces::kDevmode;
using namespace devmode_items;

}  // namespace

HRESULT CXDPrintSchemaDoc::RemoveDevmodeFeature(const WCHAR* feature) {
  return remove_devmode_feature(feature, u"ParameterInit",
                                &CXDXPathBuilder::AddParameterInitContaining);
}

HRESULT CXDPrintSchemaDoc::remove_devmode_feature(const WCHAR* feature,
                                                  const WCHAR* parameter_element,
                                                  ContainingStep parameters_containing) {
  if (is_empty_text(feature)) return E_INVALIDARG;
  // Whatever is found, and however a removal ends, the feature is as gone as
  // this document lets it be: the callers write the new one next.
  (void)xd_guard([&] {
    const std::u16string_view f(feature);
    if (f == kPerPageList) {
      // The list feature and every numbered element, with their parameters.
      (void)RemoveFeaturesContaining(kPerPageElement);
      (void)remove_containing(parameters_containing, kPerPageElement);
      return S_OK;
    }
    Bstr prefix;
    if (declared_prefix(kDevmode, prefix) != S_OK) return S_OK;
    CXDXPathBuilder features(psf_.get());
    if (SUCCEEDED(features.AddFeature(prefix.get(), feature))) (void)remove_each(features.path());

    std::u16string refs[3];
    size_t count = 0;
    if (f == kColourFeature) {
      for (const WCHAR* channel : {u"R", u"G", u"B"})
        refs[count++] = std::u16string(f) + channel + u"CustomRef";
    } else {
      refs[count++] = std::u16string(f) + u"Ref";
    }
    for (size_t i = 0; i < count; ++i) {
      CXDXPathBuilder parameters(psf_.get());
      const std::u16string name = std::u16string(prefix.view()) + refs[i];
      if (SUCCEEDED(parameters.AddNamedElement(parameter_element, name.c_str())))
        (void)remove_each(parameters.path());
    }
    return S_OK;
  });
  return S_OK;
}

HRESULT CXDPrintSchemaDoc::write_devmode_property(const WCHAR* property, const WCHAR* text) {
  return xd_guard([&] {
    xml::Node element, value, root;
    HRESULT hr = NewPropertyInNamespace(property, kDevmode, &element);
    if (SUCCEEDED(hr)) hr = NewStringValue(text, &value);
    if (SUCCEEDED(hr)) hr = code_of(element.appendChild(value));
    if (FAILED(hr)) return hr;
    // The root is found before anything is removed: a document without one
    // keeps its old property rather than losing it.
    const std::u16string root_path = std::u16string(psf_.view()) + u"PrintTicket";
    hr = SelectSingleNode(root_path.c_str(), &root);
    if (hr != S_OK) return hr;
    CXDXPathBuilder older(psf_.get());
    hr = older.AddProperty(nullptr, element.getAttribute(u"name").value_or(u"").c_str());
    if (SUCCEEDED(hr)) hr = remove_each(older.path());
    if (FAILED(hr)) return hr;
    return code_of(root.appendChild(element));
  });
}

HRESULT CXDPrintSchemaDoc::AddDevmodeProperty(const WCHAR* property, const WCHAR* text) {
  if (is_empty_text(property) || is_empty_text(text)) return E_INVALIDARG;
  return write_devmode_property(property, text);
}

void CXDPrintSchemaDoc::AddParentProcessNameProperty(const WCHAR* text) {
  std::array<WCHAR, MAX_PATH> name{};
  if (is_empty_text(text)) {
    if (FAILED(GetParentProcessFileName(name, TRUE))) return;
    text = name.data();
  }
  // Reports nothing: a ticket that cannot take the property stays as it was.
  (void)AddDevmodeProperty(u"ZQdmParentProcessName", text);
}

void CXDPrintSchemaDoc::AddParentProcessVersionProperty() {
  std::array<WCHAR, MAX_PATH> path{}, version{};
  if (FAILED(GetParentProcessFileName(path, FALSE)) || path[0] == u'\0') return;
  if (FAILED(GetFileProductVersion(path.data(), version))) return;
  // The version may be empty (the block holds no ProductVersion): the
  // property still says which program asked, with an empty value.
  (void)write_devmode_property(u"ZQdmParentProcessVersion", version.data());
}

void CXDPrintSchemaDoc::AddPrinterNameProperty(HANDLE printer) {
  std::array<WCHAR, MAX_PATH> name{};
  if (!printer || FAILED(GetPrinterNameFromInfo2(printer, name)) || name[0] == u'\0') return;
  (void)AddDevmodeProperty(u"ZQdmPrinterName", name.data());
}
