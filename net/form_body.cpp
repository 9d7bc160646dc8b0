/*
 * Turns form fields into multipart POST text. MultipartFormRequest picks the boundary first,
 * because the body and the content type must both carry the same one.
 */
#include "net/form_body.h"

String FormBoundary(const Vector<FormField>& fields) {
    String boundary("AaB03x");
    // Each clash adds one digit, so the boundary in the end outgrows the fields and the loop
    // stops. With values "AaB03x" and "AaB03x0" the result is "AaB03x01".
    for (int round = 0;; ++round) {
        bool clash = false;
        for (int i = 0; i < fields.Count() && !clash; ++i)
            clash = fields[i].name.Find(boundary.CStr()) >= 0 || fields[i].value.Find(boundary.CStr()) >= 0;
        if (!clash) return boundary;
        boundary.AppendChar(char('0' + round % 10));
    }
}

String MultipartFormBody(const Vector<FormField>& fields, const String& boundary) {
    String body;
    for (int i = 0; i < fields.Count(); ++i) {
        body.AppendList("--", boundary.CStr(), "\r\nContent-Disposition: form-data; name=\"", fields[i].name.CStr(),
                        "\"\r\n\r\n", nullptr);
        body.Append(fields[i].value);
        body.Append("\r\n");
    }
    // The two extra dashes mark the end of the form.
    body.AppendList("--", boundary.CStr(), "--\r\n", nullptr);
    return body;
}

String MultipartContentType(const String& boundary) {
    String line("Content-Type: multipart/form-data; boundary=");
    line.Append(boundary);
    line.Append("\r\n");
    return line;
}

String MultipartFormRequest(const Vector<FormField>& fields) {
    String boundary = FormBoundary(fields);
    String body = MultipartFormBody(fields, boundary);
    String request = MultipartContentType(boundary);
    // Counts the body alone, so the body must be complete before this line.
    request.AppendFormat("Content-Length: %d\r\n\r\n", body.Len());
    request.Append(body);
    return request;
}
