// The pipeline configuration file of a driver folder (format in pipeline.h).

#include <platform/pipeline.h>
#include <platform/root.h>
#include <platform/text.h>
#include <platform/xml_dom.h>

#include <system_error>

namespace platform::xps {

namespace {

// Load failures and bad content alike get ERROR_INVALID_DATA; only the message, which carries the
// path, tells them apart.
Error config_error(const std::filesystem::path& file, const std::string& what) {
  return Error{HRESULT_FROM_WIN32(ERROR_INVALID_DATA), "pipeline configuration " + file.string() + ": " + what};
}

// FilterChain::load appends this name to the library folder, so separators are refused:
// "sub/a.dll" fails at the slash, "a.dll" passes.
bool bare_file_name(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (char16_t c : name)
    if (c == u'/' || c == u'\\' || c < 0x20) return false;
  return true;
}

}  // namespace

// Document order becomes chain order: the first Filter reads the package, the last feeds the
// writer. One bad element fails the whole file, so no shortened chain is returned.
Result<std::vector<FilterEntry>> read_pipeline_config(const std::filesystem::path& file) {
  std::error_code ec;
  // No file means no filters, which Pipeline::run handles by pumping parts straight from reader to
  // writer.
  if (!std::filesystem::exists(file, ec)) return std::vector<FilterEntry>{};
  auto doc = xml::Document::create();
  if (auto s = doc.load(file); !s) return config_error(file, s.error().message);
  const auto root = doc.documentElement();
  if (!root || root.baseName() != u"Pipeline") return config_error(file, "the root element is not Pipeline");
  std::vector<FilterEntry> out;
  for (auto node = root.firstChild(); node; node = node.nextSibling()) {
    // Comments and whitespace between elements are nodes too.
    if (node.nodeType() != xml::NODE_ELEMENT) continue;
    if (node.baseName() != u"Filter") return config_error(file, "unknown element " + to_utf8(node.nodeName()));
    FilterEntry e;
    const auto library = node.getAttribute(u"library");
    const auto clsid = node.getAttribute(u"clsid");
    if (!library || !bare_file_name(*library))
      return config_error(file, "a Filter needs a library that is a file name in the driver folder");
    if (!clsid || !parse_guid(*clsid, e.clsid)) return config_error(file, "a Filter needs a clsid {...}");
    e.library = *library;
    // Error messages and the run's report identify a filter by this name.
    e.name = node.getAttribute(u"name").value_or(*library);
    out.push_back(std::move(e));
  }
  return out;
}

// An unknown driver folder is an error, unlike a folder without the file, which gives an empty
// list.
Result<std::vector<FilterEntry>> driver_pipeline() {
  auto dir = driver_dir();
  if (!dir) return dir.error();
  return read_pipeline_config(*dir / std::u16string(kPipelineConfigFile));
}

}  // namespace platform::xps
