#pragma once

// The platform checks made after the settings are loaded: the product's
// bitness against the system's, and the package's excluded systems. A
// refusal ends the run through the exit routine with code 1.

void CheckPlatform();
