/*
 * Keeps only the caller's pointer, so the text must outlive every later ApplicationName call.
 */
#include "base/app_name.h"

namespace {
const char* gApplicationName = "this program";
}

void SetApplicationName(const char* name) { gApplicationName = name ? name : "this program"; }

const char* ApplicationName() { return gApplicationName; }
