// The local names of the seven print-schema element kinds, as process-wide
// BSTRs. They are made while the library loads, before any filter object
// exists, and freed when it unloads; in between they are only read.
#pragma once

#include <platform/bstr.h>

struct ElementNameStatics {
  BSTR feature;
  BSTR parameter_init;
  BSTR property;
  BSTR option;
  BSTR value;
  BSTR scored_property;
  BSTR parameter_ref;
};

const ElementNameStatics& element_names();
