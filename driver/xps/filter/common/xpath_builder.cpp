#include "xpath_builder.h"

#include "com_helpers.h"
#include "xd_exception.h"
#include "xd_string.h"

namespace {

const WCHAR* or_empty(const WCHAR* s) {
  return s ? s : u"";
}

// Appends text to path; on failure path keeps its old text.
HRESULT append(Bstr& path, CXDString& text) {
  BSTR raw = path.release();
  const HRESULT hr = BstrAppend(&raw, text.get(), static_cast<UINT>(text.GetLength()));
  path = Bstr::adopt(raw);
  return hr;
}

}  // namespace

CXDXPathBuilder::CXDXPathBuilder(const WCHAR* selection_prefix)
    : path_(bstr_or_throw(u"")), selection_prefix_(bstr_or_throw(or_empty(selection_prefix))) {}

const WCHAR* CXDXPathBuilder::path() const {
  return path_.get() ? path_.get() : u"";
}

HRESULT CXDXPathBuilder::add_named_step(const WCHAR* element, const WCHAR* name_prefix,
                                        const WCHAR* local_name) {
  return xd_guard([&] {
    if (selection_prefix_.length() == 0) return E_FAIL;
    CXDString step;
    step.Format(u"//%s%s[@name = \"%s%s\"]", selection_prefix_.get(), element,
                or_empty(name_prefix), or_empty(local_name));
    return append(path_, step);
  });
}

HRESULT CXDXPathBuilder::AddFeature(const WCHAR* name_prefix, const WCHAR* local_name) {
  return add_named_step(u"Feature", name_prefix, local_name);
}
HRESULT CXDXPathBuilder::AddProperty(const WCHAR* name_prefix, const WCHAR* local_name) {
  return add_named_step(u"Property", name_prefix, local_name);
}
HRESULT CXDXPathBuilder::AddScoredProperty(const WCHAR* name_prefix, const WCHAR* local_name) {
  return add_named_step(u"ScoredProperty", name_prefix, local_name);
}
HRESULT CXDXPathBuilder::AddParameterInit(const WCHAR* name_prefix, const WCHAR* local_name) {
  return add_named_step(u"ParameterInit", name_prefix, local_name);
}

HRESULT CXDXPathBuilder::AddOption(const WCHAR* option_name_prefix) {
  return xd_guard([&] {
    if (selection_prefix_.length() == 0) return E_FAIL;
    const WCHAR* s = selection_prefix_.get();
    CXDString tail;
    tail.Format(u"/%sOption | %s/%sScoredProperty[@name = \"%sOptionName\"]/%sValue", s, path(), s,
                or_empty(option_name_prefix), s);
    return append(path_, tail);
  });
}

HRESULT CXDXPathBuilder::GetPath(BSTR* out) const {
  if (!out) return E_POINTER;
  BSTR copy = SysAllocStringLen(path(), path_.length());
  if (!copy) return E_OUTOFMEMORY;
  SysFreeString(*out);
  *out = copy;
  return S_OK;
}
