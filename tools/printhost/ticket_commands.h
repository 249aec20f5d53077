// The PrintTicket of a user's settings, as the print system asks the driver's
// provider for it: what print uses when the job names no ticket.
#pragma once

#include <platform/result.h>
#include <platform/types.h>

#include <cstddef>
#include <string_view>
#include <vector>

namespace printhost {

// The job ticket of the DEVMODE the user is given, as UTF-8 XML.
Result<std::vector<std::byte>> user_job_ticket(HANDLE printer, std::u16string_view printer_name);

}  // namespace printhost
