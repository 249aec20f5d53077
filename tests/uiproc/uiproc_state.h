// A fingerprint of every process-wide table uiproc's start-up fills, so tests
// can tell whether two attaches built the same thing and whether detach put
// the built-in content back.
#pragma once

#include <cstdint>

uint64_t uiproc_state_digest();
