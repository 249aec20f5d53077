// The public duplex value and the private duplex and binding settings kept in
// step: uiproc's DEVMODE procedures and the UI plug-in's record merge share
// these rules.
#pragma once

#include <common/records/oemdev_record.h>

#include <platform/devmode.h>

struct ModelInfo;

// Sets dmDuplex from the record (or from defaults, the default record, when
// use_defaults); 1 when it changed.
int UpdatePublicDuplex(const ModelInfo* model, DEVMODEW* devmode, const OEMDEV* record, bool use_defaults,
                       const OEMDEV& defaults);
// Four-position binding models: the binding pair a duplex type asks for; 1
// when nBinding changed.
int SetBindingForDuplexType(OEMDEV& record, int duplex_type);
// Other models: duplex on, and the automatic binding edge pinned to the one
// that yields the source's duplex type.
void MergeDuplexBinding(const ModelInfo* model, OEMDEV& record, const DEVMODEW& source);
