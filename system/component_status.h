#pragma once

// The status line while a component is registered: language string 77 with
// "<file>" replaced by the item.

#include "base/fr_core.h"

void ShowComponentStatus(const String& itemW);
