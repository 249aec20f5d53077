/*
 * Loads a named library from the root's driver folder; a failure is recorded without throwing and
 * leaves the object false, so test it before using module().
 */
#include "support/deliverable.h"

#include <platform/root.h>
#include <platform/text.h>

namespace testing_support {

Deliverable::Deliverable(const std::string& name) : name_(name) {
  auto dir = platform::driver_dir();
  if (!dir) {
    ADD_FAILURE() << dir.error().message;
    return;
  }
  const std::u16string path = platform::os_path(*dir / (name + ".so"));
  module_.reset(LoadLibraryW(path.c_str()));
  if (!module_.get()) ADD_FAILURE() << "cannot load " << name << ".so (error " << GetLastError() << ")";
}

}  // namespace testing_support
