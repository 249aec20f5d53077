// A fingerprint of every process-wide table uiproc's start-up fills, so tests
// can tell whether two attaches built the same thing and whether detach put
// the built-in content back.
#pragma once

#include "support/temp_root.h"

#include <platform/loader.h>

#include <cstdint>

uint64_t uiproc_state_digest();

// A root whose model tables this process's uiproc code has built, as attach
// builds them from the root's driver folder; detach at the end of the test.
class AttachedModelTest : public testing_support::RootTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  UniqueHModule folder_module_;  // a library of the driver folder
};
