// PrintTickets with the driver's private features, written in process from
// a list of settings (ticket_writer.h gives the forms:
// "nup=4in1:UpperLeft_Columns:Frame", "$ZQdmFeatureBookletPrint=Printer",
// "duplex=Booklet:Left", "output=UsePaperSize", ...). The ticket holds A4,
// portrait and 600 dpi unless the settings say otherwise.
#pragma once

#include <platform/xml_dom.h>

#include <string>
#include <vector>

namespace testing_support {

// One parsed ticket per list of settings. Settings that cannot be written
// fail the test and give an empty document.
std::vector<platform::xml::Document> make_tickets(const std::vector<std::vector<std::string>>& tickets);
platform::xml::Document make_ticket(const std::vector<std::string>& settings);

}  // namespace testing_support
