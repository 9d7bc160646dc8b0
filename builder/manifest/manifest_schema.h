#pragma once
// The manifest's JSON Schema (draft-07) for editors: TOML editors that read
// a `#:schema` line check keys, types and choices as they are typed. Made
// from the same key tables as the reader and `keelhold-build keys`.
#include <string>

std::string ManifestJsonSchema();
