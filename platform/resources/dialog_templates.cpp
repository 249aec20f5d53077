// DialogBoxParamW and CreateDialogParamW find a module's templates by name in
// its resources (after the templates registered in memory).
#include <platform/dialog.h>
#include <platform/resources.h>

namespace {

std::optional<std::vector<std::byte>> template_from_resources(HINSTANCE module, LPCWSTR name) {
  if (!module) return std::nullopt;  // the program has no resources of ours
  HRSRC r = FindResourceW(module, name, RT_DIALOG);
  if (!r) return std::nullopt;
  auto bytes = platform::resource_bytes(module, r);
  if (bytes.empty()) return std::nullopt;
  return std::vector<std::byte>(bytes.begin(), bytes.end());
}

// Added when the platform library loads, before any dialog can be asked for.
[[maybe_unused]] const bool kSourceAdded = (platform::add_dialog_template_source(template_from_resources), true);

}  // namespace
