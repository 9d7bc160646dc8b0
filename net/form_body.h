#pragma once

// Multipart form data for a POST. Portable (host-tested).

#include "base/fr_core.h"

struct FormField {
    String name;
    String value;
};
KH_STRUCT_NAME(FormField)

// The extra header text of the request: the content type with its boundary,
// the length, the empty line and the body. The boundary is "AaB03x", made
// longer while any name or value contains it, so no field can end another
// one early and smuggle in fields of its own.
String MultipartFormRequest(const Vector<FormField>& fields);

// The boundary MultipartFormRequest uses for these fields, the body with it
// and the content type naming it, for senders that add the length themselves.
String FormBoundary(const Vector<FormField>& fields);
String MultipartFormBody(const Vector<FormField>& fields, const String& boundary);
String MultipartContentType(const String& boundary);
