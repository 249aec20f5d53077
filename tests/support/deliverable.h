// Loads a deliverable from the root's driver folder through the platform
// loader and looks up its exports by name, as the libraries bind each other.
#pragma once

#include <platform/loader.h>
#include <platform/unique.h>

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

using UniqueModule = UniqueHModule;

class Deliverable {
 public:
  // name without extension: "uiproc" loads <driver folder>/uiproc.so.
  explicit Deliverable(const std::string& name);
  HMODULE module() const { return module_.get(); }
  explicit operator bool() const { return module_.get() != nullptr; }

  // The export, or null with a test failure naming it.
  template <class F>
  F get(const char* name) const {
    F f = GetProcAddressAs<F>(module_.get(), name);
    if (!f) ADD_FAILURE() << name_ << " has no export " << name;
    return f;
  }

 private:
  std::string name_;
  UniqueModule module_;
};

}  // namespace testing_support
