#pragma once
// Authenticode signing through osslsigncode: the last, separate step of a
// build, so that unsigned output stays deterministic.
#include <string>

#include "builder/core/signing_options.h"

// Signs `input` into `output` (SHA-256). Throws std::runtime_error with
// osslsigncode's own report when it fails. The password reaches it through a
// pipe, never on its command line or on disk.
void SignFile(const SigningOptions& options, const std::string& input, const std::string& output);
