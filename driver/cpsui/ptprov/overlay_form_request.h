// The overlay form a job creates: the file dialog through uiproc, and the
// form's place in the user's host form list and the job's values.
#pragma once

#include <common/records/job_start_records.h>
#include <common/peers/uiproc_calls.h>

#include <platform/types.h>

enum class FormStep { Chosen, Failed, Cancelled };

// The overlay form file dialog; a cancelled dialog cancels the job.
FormStep AskFormFile(const peers::uiproc::Library& uiproc, HANDLE printer, DWORD job_id, FormFileRequest* request);

// The form joins the user's host form list once; the job's form path and
// name are written in every case.
bool RegisterForm(HANDLE printer, const FormFileRequest& request);
