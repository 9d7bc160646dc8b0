/*
 * Checks how dates and times are turned into text, how dates are validated, how numbers are
 * spelled in words and how file times are compared. Make and Stamp fill the two date structures
 * field by field without checking anything, so the tables can also hold impossible dates and
 * missing times. Most tests walk a table of inputs and expected results and print the failing
 * input.
 */
#include "base/datetime.h"

#include <gtest/gtest.h>

#include "base/fr_core.h"
#include "base/number_words.h"

namespace {

// An hour of -1 means that no time is set. The weekday, 1 for Sunday to 7 for Saturday, is taken
// as given and not worked out from the date.
DateTime Make(int year, int month, int day, int weekday, int hour = -1, int minute = -1,
              int second = -1) {
    DateTime v;
    v.year = year;
    v.month = month;
    v.day = day;
    v.weekday = weekday;
    v.hour = hour;
    v.minute = minute;
    v.second = second;
    return v;
}

TEST(DateTimeFormat, Codes) {
    const DateTime july9 = Make(2017, 7, 9, 1, 16, 5, 3);
    const struct {
        DateTime value;
        const char* format;
        const char* expected;
    } cases[] = {
        {july9, "m/d/y h:ii:ssap", "7/9/17 4:05:03p"},
        {july9, "yymmdd", "20170709"},
        {july9, "WW, MM D, yy", "Sunday, July 9th, 2017"},
        {july9, "W M dd HH:ii:ss", "Sun Jul 09 16:05:03"},
        {july9, "w ww hh AP", "1 01 04 p.m."},
        {july9, "DD of MM", "Ninth of July"},
        {july9, "Y / YY", "Seventeen / Two Thousand Seventeen"},
        {Make(2005, 3, 21, 2, 0, 0, 0), "Y DD h ap", "Oh Five Twenty First 12 a"},
        {Make(2005, 3, 22, 3, 12, 0, 0), "D h ap AP", "22nd 12 p p.m."},
        {Make(1999, 12, 30, 5, 9, 7, 0), "YY, DD", "One Thousand Nine Hundred Ninety Nine, Thirtieth"},
        {july9, "a A x: %", "a A x: %"},
        {Make(2017, 7, 9, 1), "m/d/y h:ii", "7/9/17 :"},  // no time set
        {Make(2017, 2, 30, 1), "m/d/y", ""},               // invalid date
    };
    for (const auto& c : cases)
        EXPECT_STREQ(FormatDateTime(c.value, c.format).CStr(), c.expected) << c.format;
}

TEST(DateTimeFormat, DefaultFormats) {
    // These are shared globals, so a test that changes one has to restore it or this check depends
    // on test order.
    EXPECT_STREQ(gDateFormat.CStr(), "m/d/y");
    EXPECT_STREQ(gDateTimeFormat.CStr(), "m/d/y h:ii:ssap");
    EXPECT_STREQ(gTimeFormat.CStr(), "h:ii:ssap");
}

TEST(DateTime, Validity) {
    const struct {
        int year, month, day, weekday;
        bool valid;
    } cases[] = {
        {1900, 2, 29, 1, false}, {2000, 2, 29, 1, true}, {1500, 2, 29, 1, true},
        {2001, 2, 29, 1, false}, {2024, 4, 31, 1, false}, {2024, 12, 31, 7, true},
        {2024, 13, 1, 1, false}, {2024, 1, 0, 1, false},  {2024, 1, 1, 0, false},
        {2024, 1, 1, 8, false},  {kNoYear, 1, 1, 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Make(c.year, c.month, c.day, c.weekday).IsValid(), c.valid)
            << c.year << "-" << c.month << "-" << c.day << " weekday " << c.weekday;
}

TEST(DateTime, Names) {
    EXPECT_STREQ(MonthName(1), "January");
    EXPECT_STREQ(MonthName(12), "December");
    // Numbers out of range give an empty string rather than null, so the result can be printed
    // directly.
    EXPECT_STREQ(MonthName(0), "");
    EXPECT_STREQ(MonthName(13), "");
    EXPECT_STREQ(WeekdayName(1), "Sunday");
    EXPECT_STREQ(WeekdayName(7), "Saturday");
    EXPECT_STREQ(WeekdayName(8), "");
}

TEST(DateTime, OrdinalSuffix) {
    const struct {
        int n;
        const char* text;
    } cases[] = {{1, "1st"},     {2, "2nd"},     {3, "3rd"},   {4, "4th"},   {11, "11th"},
                 {12, "12th"},   {13, "13th"},   {20, "20th"}, {21, "21st"}, {22, "22nd"},
                 {23, "23rd"},   {101, "101st"}, {111, "111th"}, {112, "112th"}, {0, "0th"}};
    for (const auto& c : cases) EXPECT_STREQ(OrdinalText(c.n).CStr(), c.text) << c.n;
}

TEST(NumberWords, CardinalAndOrdinal) {
    const struct {
        int64_t n;
        const char* cardinal;
        const char* ordinal;
    } cases[] = {
        {0, "Zero", "Zeroth"},
        {1, "One", "First"},
        {12, "Twelve", "Twelfth"},
        {20, "Twenty", "Twentieth"},
        {31, "Thirty One", "Thirty First"},
        {100, "One Hundred", "One Hundredth"},
        {1000000, "One Million", "One Millionth"},
        {2017, "Two Thousand Seventeen", "Two Thousand Seventeenth"},
        {-5, "Minus Five", "Minus Fifth"},
    };
    for (const auto& c : cases) {
        // The functions append to what is there, so each case needs new strings.
        String cardinal, ordinal;
        AppendCardinalWords(cardinal, c.n);
        AppendOrdinalWords(ordinal, c.n);
        EXPECT_STREQ(cardinal.CStr(), c.cardinal);
        EXPECT_STREQ(ordinal.CStr(), c.ordinal);
    }
}

FileDateTime Stamp(int year, int month, int day, int hour, int minute, int second) {
    FileDateTime v;
    v.year = year;
    v.month = month;
    v.day = day;
    v.hour = hour;
    v.minute = minute;
    v.second = second;
    return v;
}

TEST(FileDateTime, CompareWithTwoSecondTolerance) {
    const FileDateTime base = Stamp(2020, 5, 6, 10, 0, 0);
    // Zero year, month and day stand for a missing date, and hour -1 in the next value for a
    // missing time.
    const FileDateTime noDate = Stamp(0, 0, 0, 10, 0, 0);
    const FileDateTime noTime = Stamp(2020, 5, 6, -1, 0, 0);
    const struct {
        FileDateTime a, b;
        int sign;
    } cases[] = {
        {base, Stamp(2020, 5, 6, 10, 0, 1), 0},   // 1 s apart: equal (FAT rounding)
        {base, Stamp(2020, 5, 6, 9, 59, 59), 0},
        {base, Stamp(2020, 5, 6, 10, 0, 2), -1},  // 2 s apart: different
        {Stamp(2020, 5, 6, 10, 0, 2), base, 1},
        {base, Stamp(2021, 1, 1, 0, 0, 0), -1},
        {base, Stamp(2020, 4, 30, 23, 0, 0), 1},
        {base, Stamp(2020, 5, 7, 0, 0, 0), -1},
        {base, noDate, -1},                       // a date is smaller than none
        {noDate, base, 1},
        {noTime, base, 1},                        // no time is greater than a time
        {noTime, noTime, 0},
    };
    for (const auto& c : cases) {
        const int64_t r = CompareFileDateTime(c.a, c.b);
        // Reduces the result to -1, 0 or 1, because its size varies.
        EXPECT_EQ((r > 0) - (r < 0), c.sign)
            << FormatFileDateTime(c.a).CStr() << " vs " << FormatFileDateTime(c.b).CStr();
    }
    // On the same date the result is the difference in seconds, here one minute.
    EXPECT_EQ(CompareFileDateTime(base, Stamp(2020, 5, 6, 10, 1, 0)), -60);
}

TEST(FileDateTime, Text) {
    EXPECT_STREQ(FormatFileDateTime(Stamp(2017, 7, 9, 4, 5, 3)).CStr(), "2017/07/09 04:05:03");
}

}  // namespace
