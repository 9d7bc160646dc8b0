#pragma once

// The installation password goes into the package as a salted PBKDF2 hash,
// never as itself. The salt comes from the product's name and version, so
// the same manifest still gives the same installer bytes.

#include <string>

std::string HashPassword(const std::string& password, const std::string& productName, const std::string& version);
