// Job-start authentication: whether the printer expects user authentication
// or account tracking from a job, the login dialog at print time and the
// check of the entered credentials against the device, through uiproc's
// dialogs and device-login exports bound for the one job start. Also the
// query of the device's encryption-key setting.
#pragma once

#include <common/records/device_login_records.h>
#include <common/records/devoption_record.h>
#include <common/tables/devoption_table.h>
#include <common/records/job_start_records.h>
#include <common/tables/model_info.h>
#include <common/records/oemdev_record.h>
#include <common/peers/uiproc_calls.h>
#include <platform/types.h>

#include <cstddef>
#include <span>

// The answers of JobStartAuthenticate.
constexpr int kJobGoAhead = 1;
constexpr int kJobStop = 2;

// uiproc is bound for the one job start through peers::uiproc::Library; a
// missing export skips its step.
// Authentication applies and the printer asks for it at print time (a check
// against the device or the dialog): a job that cannot be authenticated must
// not print.
bool IsJobAuthRequired(const ModelInfo* model, const DevOption& devoption);

// The user's type starts again from the public user (in the job's record
// and the user's stored credentials): the saved credentials belong to
// another authentication route or an older login description.
void ClearJobUserType(HANDLE printer, OEMDEV* job);
// "LastUpdateCount" takes the current "UpdateCount".
void TakeUpdateCount(HANDLE printer);

// The device's authentication kind (1 none, 2 server, 3 device, 4 middle
// server, 0xFFFF0000 other) through one short connection; false without an
// address, without the exports, or when the device does not answer.
bool StartAndGetAuthType(const peers::uiproc::Library& uiproc, HANDLE printer, LPCSTR address,
                         WORD* kind);

// kJobGoAhead or kJobStop.
int JobStartAuthenticate(const ModelInfo* model, DevOption& devoption, const DevOptFeature* table,
                         const peers::uiproc::Library& uiproc, HANDLE printer, OEMDEV* job);

// A job that goes ahead with authentication in force carries the user's
// stored passwords, and a secure print job its job password, which travel
// enciphered: without usable cipher keys (the key file refused, say for its
// mode) the job would reach the printer without them and print
// unauthenticated, or for anybody. Such a job stops, as a job start that
// cannot run does, after a message box that says why. kJobGoAhead when
// nothing needs enciphering or the keys are there, else kJobStop.
inline constexpr BYTE kSecurePrintMethod = 3;  // nOutputMethod of a secure print job
int CheckJobCredentialsCipher(const ModelInfo* model, const DevOption& devoption, const OEMDEV& job);

// The device's encryption setting: the passphrase (at most 20 characters,
// terminated inside passphrase), its length and the type (1 "FactoryDefault",
// 2 "UserDefined", 3 "Unidentified", else 0). Answers whether the device
// answered; nothing is written otherwise.
bool GetDevEncryptionSetting(HANDLE printer, const DevOption& devoption, const OEMDEV* job,
                             std::span<char, 73> passphrase, int* length, int* type,
                             const peers::uiproc::Library& uiproc);
