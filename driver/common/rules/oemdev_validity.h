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

#include <platform/types.h>

#include <string>

// Empty when every field holds a value its readers take; else the first
// field refused and its value: nOrientation 7; a text quoted, its control
// characters as \xNN: WmkInfo.szWmkStr "Bad\x01Text". Texts must hold only
// characters XML can carry. model: the model whose papers the record may
// name; null leaves the paper unjudged.
std::string refused_oemdev_value(const OEMDEV& dev, const ModelInfo* model);
// is_valid_oemdev and no refused value.
bool is_usable_oemdev(const OEMDEV& dev, const ModelInfo* model);

// The same for a watermark of the stored lists, whose texts become the
// record's when it is chosen: empty, or the first text refused and its value
// (szWmkStr "Bad\x01Text").
std::string refused_watermark_value(const WMInfo& mark);

// BuildDocumentDefault, with the module's default record (and the locale's
// paper and units) in place of a stored preset record that cannot be used:
// a new document must never start from settings no job can be made of.
void BuildUsableDocumentDefault(const ModelInfo* info, HANDLE printer, OEMDEV& out);
