// PrintTickets with the driver's private features, written by
// tests/support/make_ticket.py from a list of settings (see its help for the
// forms: "nup=4in1:UpperLeft_Columns:Frame", "$ZQdmFeatureBookletPrint=Printer",
// "duplex=Booklet:Left", "output=UsePaperSize", ...). The ticket holds A4,
// portrait and 600 dpi unless the settings say otherwise. Settings hold no
// white space and no "#".
#pragma once

#include <platform/xml_dom.h>

#include <string>
#include <vector>

namespace testing_support {

// One parsed ticket per list of settings, all written by one run of the
// script (starting it costs more than the tickets). A failing script fails
// the test and gives empty documents.
std::vector<platform::xml::Document> make_tickets(const std::vector<std::vector<std::string>>& tickets);
platform::xml::Document make_ticket(const std::vector<std::string>& settings);

}  // namespace testing_support
