#pragma once

// English number words, capitalised and joined with spaces:
// 2017 -> "Two Thousand Seventeen", 21 -> "Twenty First".

#include <cstdint>

class String;

void AppendCardinalWords(String& out, int64_t n);
void AppendOrdinalWords(String& out, int64_t n);
