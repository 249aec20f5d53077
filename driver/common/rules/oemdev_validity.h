// Whether a settings record can be used from here on. A record's own header
// and checksum say only that it is this model's record; the fields below
// also become the public DEVMODE fields the print system hands every later
// reader (PrintTicket, capabilities, the job start), which refuse a value no
// DEVMODE may hold or a paper the model does not know. One check serves
// every place that accepts a record from outside (a settings import, the
// printer's default data, a ticket turned into settings) and settings show,
// so that nothing stored is refused later.
#pragma once

#include <common/tables/model_info.h>
#include <common/records/oemdev_record.h>

#include <string>

// Empty when every field holds a value its readers take; else the first
// field refused and its value ("nOrientation 7"). model: the model whose
// papers the record may name; null leaves the paper unjudged.
std::string refused_oemdev_value(const OEMDEV& dev, const ModelInfo* model);
// is_valid_oemdev and no refused value.
bool is_usable_oemdev(const OEMDEV& dev, const ModelInfo* model);
