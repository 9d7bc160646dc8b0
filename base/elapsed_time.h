#pragma once

// "500 milliseconds", "12.5 seconds", "1 minute, 40 seconds", "2 days, 3 hours".

#include <cstdint>

class String;

String ElapsedTimeText(int64_t milliseconds);
