#pragma once

// Windows-1252 data of the host's code-page conversion (see the .cpp).

#include <stdint.h>

extern const uint16_t kBestFit1252[][2]; // {character, byte}, by character
extern const int kBestFit1252Count;
extern const uint16_t kCompose1252[][3]; // {base, mark, precomposed}, by base then mark
extern const int kCompose1252Count;
