/*
 * Checks a multipart form request against its exact bytes, and the choice of another boundary when
 * a field value already contains the usual one. Fields turns name and value pairs into the vector
 * that the form functions take. The boundary is chosen from the fields first, and the same string
 * then has to be used for the body.
 */
#include "net/form_body.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Vector<FormField> Fields(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    Vector<FormField> fields;
    for (auto& p : pairs) {
        FormField& f = fields.AddNew();
        f.name = p.first;
        f.value = p.second;
    }
    return fields;
}

TEST(FormBody, MultipartRequestByteForByte) {
    String request = MultipartFormRequest(Fields({{"from", "a@b"}, {"body", "x\r\ny"}}));
    std::string body = "--AaB03x\r\nContent-Disposition: form-data; name=\"from\"\r\n\r\na@b\r\n"
                       "--AaB03x\r\nContent-Disposition: form-data; name=\"body\"\r\n\r\nx\r\ny\r\n--AaB03x--\r\n";
    // Content-Length counts from the first boundary line through the line break after the closing
    // one.
    std::string expected = "Content-Type: multipart/form-data; boundary=AaB03x\r\nContent-Length: " +
                           std::to_string(body.size()) + "\r\n\r\n" + body;
    EXPECT_EQ(std::string(request.CStr(), request.Len()), expected);
}

TEST(FormBody, AValueHoldingTheBoundaryGetsAnotherOne) {
    Vector<FormField> fields = Fields({{"comments", "\r\n--AaB03x\r\nContent-Disposition: form-data; name=\"from\""}});
    String boundary = FormBoundary(fields);
    EXPECT_STRNE(boundary.CStr(), "AaB03x");
    EXPECT_LT(fields[0].value.Find(boundary.CStr()), 0);
    String body = MultipartFormBody(fields, boundary);
    EXPECT_TRUE(body.StartsWith((std::string("--") + boundary.CStr() + "\r\n").c_str()));
}

}  // namespace
