#pragma once

// The application's name as messages of the base library show it ("... is
// required by %s"); start-up sets it, "this program" until then.

void SetApplicationName(const char* name);
const char* ApplicationName();
