// The control exports of the test stand-in for the outside device-login
// library. A test links the built file into its root's driver folder as
// "devapiclient.so", holds it loaded itself (so its state outlives the
// driver's sessions) and sets the scenario through these exports. The fake
// journals every call and records each breach of the library's contract as a
// violation; passwords are only ever journalled as "matched" or "differs".
// Where nobody can call the control exports (printhost runs the driver in its
// own process), the environment sets a scenario when the stand-in loads:
// FAKE_DEVAPI_CAPABILITY="AUTH,ACCT,REVISION", FAKE_DEVAPI_DESCRIPTION=FILE
// (the description's bytes) and FAKE_DEVAPI_JOURNAL=FILE (journal lines
// appended there too).
#pragma once

#include <common/records/device_login_records.h>

#include <cstdint>

extern "C" {
// Every call's result 0, capability "None", no expected credentials, an
// empty journal and no violations; issued handles are forgotten.
using FakeDevApiResetFn = void (*)();
// The result of every later call of that entry point ("check", "capability",
// "description", "login", "headerfooter", "fileinfo", "encryption").
using FakeDevApiSetResultFn = void (*)(const char* call, LONG result);
// A result for the next call only, before the standing one; queued in order.
using FakeDevApiQueueResultFn = void (*)(const char* call, LONG result);
using FakeDevApiSetDetailFn = void (*)(const char* detail);
// The texts are copied into their 32-byte fields whole when they fit,
// else their first 32 bytes (no NUL).
using FakeDevApiSetCapabilityFn = void (*)(const char* auth_kind, const char* acct_kind, BYTE no_public_record,
                                           DWORD revision, uint16_t server_count);
// The capability's server list: its count (stored as given, even past the
// 20 entries the record holds) and up to 20 entries of number and UTF-8 name
// (copied as the capability's kinds are: no NUL when 32 bytes or more). The
// entries keep the order given; names may be null (an empty name).
using FakeDevApiSetServersFn = void (*)(uint16_t count, const uint16_t* numbers, const char* const* names);
using FakeDevApiSetCredentialsFn = void (*)(const char* user, const char* password, const char* department,
                                            const char* department_password);
// Copied; null: a zeroed description.
using FakeDevApiSetDescriptionFn = void (*)(const MiddleServerSetting* description);
// The encryption-key answer: type and passphrase, each at most 31 bytes.
using FakeDevApiSetEncryptionFn = void (*)(const char* type, const char* passphrase);
// The item count a list of that kind (5, 6, 8, 9) starts with.
using FakeDevApiSetListCountFn = void (*)(LONG kind, DWORD count);
// The header/footer answer's first size bytes (its count among them; at most
// the answer's 20004), the rest as before; Reset forgets them.
using FakeDevApiSetHeaderFooterBytesFn = void (*)(const BYTE* bytes, DWORD size);
// The overlay list answer's first size bytes likewise (at most its 18404).
using FakeDevApiSetOverlayBytesFn = void (*)(const BYTE* bytes, DWORD size);
// The copy-protect list answer's first size bytes likewise (at most its 388).
using FakeDevApiSetCopyProtectBytesFn = void (*)(const BYTE* bytes, DWORD size);
// The profile list answer's first size bytes likewise (at most its 5364):
// its count, then DevProfileItem rows.
using FakeDevApiSetProfileBytesFn = void (*)(const BYTE* bytes, DWORD size);
// Lines joined by '\n'; the size needed with the NUL. Violations likewise.
using FakeDevApiTextFn = DWORD (*)(char* buffer, DWORD size);
// Records a violation for every issued handle not ended once.
using FakeDevApiFinishFn = void (*)();
// hook(context) runs at each access, before the session is issued, so that a
// test sees what the driver set up around it; null: none. Reset clears it.
using FakeDevApiSetAccessHookFn = void (*)(void (*hook)(void* context), void* context);
}
