#pragma once
// Encodes the settings block (before compression and masking) by walking the
// format's field table.
#include <stdexcept>
#include <string>
#include <vector>

#include "builder/writer/settings_values.h"

// Throws std::runtime_error naming the field when a value breaks a limit the
// reader enforces, so that the builder never writes a package the runtime
// would report as corrupt.
std::string EncodeSettings(const std::vector<FieldValue>& rows);
