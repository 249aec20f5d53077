// The steps a job start takes on either path (GDI or XPS) once its job is
// known: finding the job's private record, the authentication with the
// user's stored credentials, the job values for psrender, and the job going
// ahead with its credentials stored or stopped.
#pragma once

#include <common/records/devoption_record.h>
#include <common/records/oemdev_record.h>
#include <common/peers/uiproc_calls.h>

#include <platform/spooler.h>
#include <platform/types.h>

#include <optional>
#include <vector>

// The driver's private escape: the device context sends nothing of this job.
constexpr int ESC_SUPPRESSOUTPUT = 0x40002;

// JOB_INFO_2 of the job, in a buffer that keeps its strings and DEVMODE.
struct JobInfo {
  std::vector<uint64_t> words;
  JOB_INFO_2W* info() { return reinterpret_cast<JOB_INFO_2W*>(words.data()); }
};
std::optional<JobInfo> ReadJobInfo(HANDLE printer, DWORD job);

// The private record of a job's DEVMODE, after the host-side checks; null
// when it has none or it is refused.
OEMDEV* FindJobOEMDev(HANDLE printer, DEVMODEW* devmode);
// Cancels the job through a handle of the printer's own; true on success.
bool CancelPrintJob(HANDLE printer, DWORD job);

// Whether the printer's installed options ask for authentication at print
// time.
bool JobAuthRequired(HANDLE printer);
// The job sends nothing and is cancelled, with no credentials for psrender.
void StopJob(HANDLE printer, HDC dc, DWORD job);

// The steps both paths take once the job's record is found and uiproc is
// loaded: devoption becomes the job's copy of the installed options; the
// answer of the authentication (kJobGoAhead or kJobStop).
int PrepareJobStart(HANDLE printer, OEMDEV* job, DevOption& devoption, const peers::uiproc::Library& uiproc);
// A stopped job stops; one that goes ahead stores its credentials.
void ActOnJobStartResult(int result, HANDLE printer, HDC dc, DWORD job_id, const OEMDEV& job,
                         const DevOption& devoption);
