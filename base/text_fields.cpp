#include "base/text_fields.h"

TextFields& TextFields::Fill(const char* placeholder, const String& value) {
    int at = text_.Find(placeholder, next_);
    if (at < 0) return *this;
    int length = String(placeholder).Len();
    text_.Replace(at, length, value.CStr(), value.Len());
    next_ = at + value.Len();
    return *this;
}

TextFields& TextFields::FillW(const wchar16* placeholder, const String& valueW) {
    int at = text_.FindW(placeholder, next_);
    if (at < 0) return *this;
    int length = String(placeholder).WLen();
    text_.ReplaceW(at, length, valueW.WStr(), valueW.WLen());
    next_ = at + valueW.WLen();
    return *this;
}

TextFields& TextFields::FillInt(const char* placeholder, int64_t value) {
    String number;
    number.AppendInt(value);
    return Fill(placeholder, number);
}

TextFields& TextFields::FillIntW(const wchar16* placeholder, int64_t value) {
    String number;
    number.AppendIntW(value);
    return FillW(placeholder, number);
}
