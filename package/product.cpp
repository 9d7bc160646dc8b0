/*
 * Defines the name as narrow and wide text; the two must stay equal.
 */
#include "package/product.h"

const char kBuilderNameA[] = "Keelhold Setup";
const wchar_t kBuilderNameW[] = L"Keelhold Setup";
