#pragma once

// The SHA-256 digest of an installer file, for the deployment manifests that
// name it; the hash itself is the runtime's (base/sha256).

#include <string>

// Upper-case, 64 hex digits; throws std::runtime_error when it cannot be read.
std::string Sha256OfFile(const std::string& path);
