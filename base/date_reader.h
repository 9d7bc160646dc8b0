#pragma once

// Reads the free-form date texts that packages carry in their deletion
// conditions: "March 7th, 2024", "7-Mar-2024 3:04:09p" (the installation
// log's own form), "3/7/24 10:30", "2024-03-07 10:30 +01:00", "3.2024".

#include "base/datetime.h"

// Reads text into *out. currentYear places two-digit years (the century that
// brings them nearest to it, the later one on a tie). A time, when given,
// leaves hour/minute/second set; otherwise they stay kNoTime. A zone after
// the time ("Z", "UTC", "+hh", "+hhmm", "+hh:mm", "GMT-05:00") moves the
// value to UTC and sets *hasZone; without one the value is local time.
// Returns false when no date form matches, the date is not on the calendar
// or an offset cannot be read.
bool ParseDateTime(const char* text, int currentYear, DateTime* out, bool* hasZone = nullptr);
