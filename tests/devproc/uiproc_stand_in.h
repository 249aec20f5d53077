// The uiproc stand-in linked into a test root in place of uiproc.so and held
// loaded by the test, so its script and journal outlive each dialog.
#pragma once

#include "support/deliverable.h"
#include "support/fake_uiproc/fake_uiproc.h"
#include "support/temp_root.h"

#include <filesystem>
#include <memory>
#include <string>

namespace devproc_test {

class UiprocStandIn {
 public:
  explicit UiprocStandIn(const testing_support::TempRoot& root) {
    const auto link = root.driver_dir() / "uiproc.so";
    std::filesystem::remove(link);
    std::filesystem::create_symlink(FAKE_UIPROC, link);
    module_ = std::make_unique<testing_support::Deliverable>("uiproc");
    reset();
  }
  explicit operator bool() const { return module_ && *module_; }

  void reset() { module_->get<FakeUiprocResetFn>("FakeUiproc_Reset")(); }
  void queue_constraint(int answer) { module_->get<FakeUiprocQueueConstraintFn>("FakeUiproc_QueueConstraint")(answer); }
  void set_dl_manager(bool installed) {
    module_->get<FakeUiprocSetDLManagerFn>("FakeUiproc_SetDLManager")(installed ? TRUE : FALSE);
  }
  // The journal's lines joined by '\n'.
  std::string journal() const {
    auto f = module_->get<FakeUiprocJournalFn>("FakeUiproc_Journal");
    std::string text(f(nullptr, 0), '\0');
    f(text.data(), static_cast<DWORD>(text.size()));
    text.pop_back();
    return text;
  }

 private:
  std::unique_ptr<testing_support::Deliverable> module_;
};

}  // namespace devproc_test
