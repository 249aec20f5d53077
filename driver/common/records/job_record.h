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

// The job's credentials as the UI plug-in stores them at job start (per-user
// value "UserAuth"), fields back to back. Passwords stay enciphered with the
// credential cipher, each with its stored length.
constexpr size_t kUserAuthRecordBytes = 604;
struct UserAuthRecord {
  BYTE byUserType;  // 1 a named user, 0 the public user
  Le<char16_t> szUserName[81];
  BYTE byUserPass[81];
  Le<uint16_t> wUserPassLen;
  Le<char16_t> szDepartmentName[13];
  BYTE byDepartmentPass[73];
  Le<uint16_t> wDepartmentPassLen;
  Le<int16_t> nServerSetting;
  Le<char16_t> szTreeDomainName[81];
  Le<char16_t> szExpenseCode[9];
  BYTE byExpenseCodePass[73];
  Le<uint16_t> wExpenseCodePassLen;
};
static_assert(sizeof(UserAuthRecord) == kUserAuthRecordBytes);
static_assert(offsetof(UserAuthRecord, szUserName) == 1);
static_assert(offsetof(UserAuthRecord, byUserPass) == 163);
static_assert(offsetof(UserAuthRecord, wUserPassLen) == 244);
static_assert(offsetof(UserAuthRecord, szDepartmentName) == 246);
static_assert(offsetof(UserAuthRecord, byDepartmentPass) == 272);
static_assert(offsetof(UserAuthRecord, wDepartmentPassLen) == 345);
static_assert(offsetof(UserAuthRecord, nServerSetting) == 347);
static_assert(offsetof(UserAuthRecord, szTreeDomainName) == 349);
static_assert(offsetof(UserAuthRecord, szExpenseCode) == 511);
static_assert(offsetof(UserAuthRecord, byExpenseCodePass) == 529);
static_assert(offsetof(UserAuthRecord, wExpenseCodePassLen) == 602);
