#pragma once

// Records of the '*' pattern search (kFindPattern): the pattern is split at
// each '*' into portions; a match holds where each portion was found. The
// matched stretch runs from the first portion's start to the last one's end.

#include "base/string.h"
#include "base/vector.h"

struct WildcardA_Portion {
    String text; // the piece (narrow or wide units, as the search)
    int pos = -1; // where it was found, in units
};
KH_STRUCT_NAME(WildcardA_Portion)

struct WildcardA_Occurrence {
    Vector<WildcardA_Portion> portions;
    int Start() const { return portions.Count() ? portions[0].pos : -1; }
};
KH_STRUCT_NAME(WildcardA_Occurrence)
