#pragma once
// zlib streams (RFC 1950) of chunks and settings, which every runtime
// inflates with zlib. Levels 1 to 9 are zlib's own; kStrongDeflateLevel is
// libdeflate's strongest, which finds shorter matches' encodings at many
// times the cost, where the build has it.
#include <string>

constexpr int kStrongDeflateLevel = 12;

// Whether this build of keelhold-build carries the strong deflater.
bool HaveStrongDeflate();

// Throws std::runtime_error when compressing fails.
std::string Deflate(const std::string& in, int level);
