#pragma once

// The base library's containers: Vector / OwnedVector, List, Array and the
// insertion-ordered HashMap of Bucket entries. See each header.

#include "base/array.h"
#include "base/hash_map.h"
#include "base/list.h"
#include "base/vector.h"
