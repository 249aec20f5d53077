// What the form filters' SAX handlers share when they walk page markup:
// reading attributes, page lengths, and lengths written back.
#pragma once

#include <platform/xml_sax.h>

#include <string>
#include <string_view>

// The number of attributes; 0 for none or a list that cannot say.
int form_attribute_count(ISAXAttributes* attributes);
// The qualified name and value of attribute i; false when it cannot be read
// or has no name.
bool read_form_attribute(ISAXAttributes* attributes, int i, std::u16string_view* name, std::u16string_view* value);
// A decimal length from markup ("816", " 793.7007 "); 0 when it is none.
double parse_form_length(std::u16string_view text);
// A length with six decimals and a full stop ("816.000000").
std::u16string six_decimals(double value);
