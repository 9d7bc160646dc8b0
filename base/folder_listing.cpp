/*
 * Screens entry names so that listings neither report nor enter dot entries.
 */
#include "base/folder_listing.h"

bool IsUnlistedName(const String& name) {
    if (name.IsEmpty() || name.EqualsW(WSTR(".")) || name.EqualsW(WSTR(".."))) {
        return true;
    }
    return name.FindAnyOfW(WSTR("/\\\"<>|*?;")) >= 0;
}
