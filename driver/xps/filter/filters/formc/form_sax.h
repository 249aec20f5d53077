// What the form filters' SAX handlers share when they walk page markup:
// page lengths read and lengths written back.
#pragma once

#include <string>
#include <string_view>

// A decimal length from markup ("816", " 793.7007 "); 0 when it is none.
double parse_form_length(std::u16string_view text);
// A length with six decimals and a full stop ("816.000000").
std::u16string six_decimals(double value);
