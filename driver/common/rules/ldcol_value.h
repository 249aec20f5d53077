// The printer data value "LDCol": whether collated copies can be made by the
// device, given the installed options. The settings import writes it, and the
// UI plug-in writes it when a printer is installed.
#pragma once

#include <common/records/devoption_record.h>
#include <common/tables/devoption_table.h>
#include <common/tables/model_info.h>

// 1 or 0, from the model's "Collate" row of value 1: its kind 1 needs a hard
// disk or a memory card, -1 always collates, any other kind never.
int CalcLDColValue(const DevOption& devoption, const DevOptFeature* features, const ModelInfo* model);
