// The checks the plug-in's objects run on the records the host hands them:
// the public DEVMODE's fields and the private record's header and checksum.
#pragma once

#include <common/records/oemdev_record.h>

#include <platform/devmode.h>
#include <platform/types.h>

// Every field dmFields names holds a value the public record allows.
BOOL CheckPublicDevMode(const DEVMODEW* devmode);
// The record's checksum matches; false for null.
BOOL IsOEMDevChecksumOK(const OEMDEV* record);
// The header 7288, "SPLX", 1, 7288 and a matching checksum.
BOOL IsOEMDevHeaderAndChecksumOK(const OEMDEV* record);
