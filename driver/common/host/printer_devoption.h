// A printer's device options as its data keeps them.
#pragma once

#include <common/records/devoption_record.h>

#include <platform/types.h>

// The administrator's default of a printer: printer data "DefaultDevOption"
// when it holds exactly one record, else the process-wide default.
DevOption ReadDefaultDevOption(HANDLE printer);
