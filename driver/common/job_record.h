// The job-ticket writer's per-job block (the plug-in part of its call
// context): 848 bytes that the caller zero-fills for every call. The writer
// fills the job's identity at the start of a call; the middle-server answers
// move a cursor through it while they are written.
#pragma once

#include <platform/le.h>
#include <platform/types.h>

#include <cstddef>

constexpr size_t kJobDocumentNameChars = 200;

struct OEMPDEV {
  Le<uint32_t> dwJobId;
  Le<char16_t> szDocumentName[kJobDocumentNameChars + 1];  // at most 200 characters, terminated
  Le<uint16_t> wInterimIndex;                              // control of the middle-server answers
  Le<uint16_t> wInterimSkipped;
  char szDriverJobId[64];                                  // empty until set
  BYTE reserved[374];
};
static_assert(sizeof(OEMPDEV) == 848);
static_assert(offsetof(OEMPDEV, dwJobId) == 0);
static_assert(offsetof(OEMPDEV, szDocumentName) == 4);
static_assert(offsetof(OEMPDEV, wInterimIndex) == 406);
static_assert(offsetof(OEMPDEV, wInterimSkipped) == 408);
static_assert(offsetof(OEMPDEV, szDriverJobId) == 410);
static_assert(offsetof(OEMPDEV, reserved) == 474);
