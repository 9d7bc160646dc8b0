#pragma once
// The SHA-256 digest of an installer, as deployment manifests name it.
#include <string>

// Upper-case, 64 hexadecimal digits; throws std::runtime_error when the file
// cannot be read.
std::string Sha256OfFile(const std::string& path);
