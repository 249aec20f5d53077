// printhost model-text: a text of the printer model's data as the UI plug-in
// takes its page titles: through uiproc's SetDispStringSingle, with uiproc's
// own module handle, so the model data beside it is read.
#include "commands.h"

#include <common/peers/uiproc_calls.h>

#include <platform/loader.h>
#include <platform/root.h>
#include <platform/text.h>
#include <platform/unique.h>

#include <iostream>

namespace printhost {
namespace {


// The export writes at most a message slot's 290 characters and the NUL.
constexpr size_t kTextChars = 291;

int run_model_text(const Args& args) {
  if (args.positional.size() != 2) return fail("model-text needs SECTION and KEYWORD");
  auto dir = platform::driver_dir();
  if (!dir) return fail(dir.error().message);
  const std::u16string path = platform::os_path(*dir / "uiproc.so");
  const peers::uiproc::Library uiproc(UniqueHModule(LoadLibraryW(path.c_str())));
  if (!uiproc) return fail("cannot load " + (*dir / "uiproc.so").string());
  auto set_text = uiproc->SetDispStringSingle;
  if (!set_text) return fail("uiproc.so has no SetDispStringSingle");
  char16_t text[kTextChars] = {};
  if (!set_text(uiproc.module(), args.positional[0].c_str(), args.positional[1].c_str(), text))
    return fail("no such text");
  std::cout << platform::to_utf8(platform::from_fixed(std::span<const char16_t>(text))) << "\n";
  return std::cout ? 0 : 1;
}

}  // namespace

PRINTHOST_COMMAND("model-text", "SECTION KEYWORD",
                  "print a text of the printer model's data (through uiproc, as the UI plug-in reads it)", {},
                  run_model_text);

}  // namespace printhost
