// PrintTickets with the driver's private features for the filter tests,
// written from a list of settings. The ticket is what the ticket provider
// would hand a filter: the paper the page was laid out on, the output paper,
// the orientation and the resolution (A4, portrait, 600 dpi unless a setting
// says otherwise), then every setting in the order given. The C++ tests write
// them in process (job_ticket.h); scripts and benchmarks run the make_ticket
// program built beside the tests. `make_ticket --help` prints its forms, every
// setting and the papers, listed once, in make_ticket.cpp.
#pragma once

#include <platform/result.h>

#include <string>
#include <vector>

namespace testing_support {

// The ticket's text (UTF-8, with its XML declaration and a final line end),
// or an error naming the setting that cannot be written.
Result<std::string> write_ticket(const std::vector<std::string>& settings);

}  // namespace testing_support
