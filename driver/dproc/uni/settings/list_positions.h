// Keeps the overlay and watermark selections of a settings record inside the
// lists the user now has (after an import or a favourite replaced them).
#pragma once

#include <common/records/oemdev_record.h>

#include <platform/types.h>

// forms: the overlay forms now in the user's list; shared and own: the
// watermark counts. TRUE when the watermark selection was reset.
BOOL FixListPositions(int forms, int shared, int own, OEMDEV* record);
