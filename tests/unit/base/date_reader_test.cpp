#include "base/date_reader.h"

#include <gtest/gtest.h>

namespace {

constexpr int kThisYear = 2026;  // places two-digit years

struct DateCase {
    const char* text;
    int year, month, day;
    int hour, minute, second;  // kNoTime when the text has no time
};

const DateCase kValidDates[] = {
    // month name first
    {"March 7, 2024", 2024, 3, 7, kNoTime, kNoTime, kNoTime},
    {"march 7th, 2024 10:30", 2024, 3, 7, 10, 30, 0},
    {"Sep 22nd 1999", 1999, 9, 22, kNoTime, kNoTime, kNoTime},
    {"Mar-7-2024", 2024, 3, 7, kNoTime, kNoTime, kNoTime},
    {"March 2024", 2024, 3, 1, kNoTime, kNoTime, kNoTime},
    {"March 7 10:30", 2007, 3, 1, 10, 30, 0},  // the number before a time is the year
    // weekday in front
    {"  Thursday, March 7, 2024", 2024, 3, 7, kNoTime, kNoTime, kNoTime},
    {"thu, 7 Mar 2024 15:04:09", 2024, 3, 7, 15, 4, 9},
    // day, month name, year: the installation log's own form
    {"7-Mar-2024 3:04:09p", 2024, 3, 7, 15, 4, 9},
    {"7-Mar-2024 12:05:00a", 2024, 3, 7, 0, 5, 0},
    {"7-Mar-2024 12:30:15p", 2024, 3, 7, 12, 30, 15},
    {"7 March 2024", 2024, 3, 7, kNoTime, kNoTime, kNoTime},
    {"7.mar.24", 2024, 3, 7, kNoTime, kNoTime, kNoTime},
    // numbers
    {"3/7/2024", 2024, 3, 7, kNoTime, kNoTime, kNoTime},
    {"12-31-1999 23:59:59", 1999, 12, 31, 23, 59, 59},
    {"2024-03-07", 2024, 3, 7, kNoTime, kNoTime, kNoTime},
    {"2024.3.7 8:00 PM", 2024, 3, 7, 20, 0, 0},
    {"2024/03/07, 8:15 a.m.", 2024, 3, 7, 8, 15, 0},
    {"3/2024", 2024, 3, 1, kNoTime, kNoTime, kNoTime},
    {"3/7/2024:10:30", 2024, 3, 7, 10, 30, 0},
    {"3/7/2024 10", 2024, 3, 7, kNoTime, kNoTime, kNoTime},  // a bare number is no time
    // two-digit years go to the nearest century, the later one on a tie
    {"3/7/24", 2024, 3, 7, kNoTime, kNoTime, kNoTime},
    {"3/7/99", 1999, 3, 7, kNoTime, kNoTime, kNoTime},
    {"3/7/76", 2076, 3, 7, kNoTime, kNoTime, kNoTime},
    {"3/7/77", 1977, 3, 7, kNoTime, kNoTime, kNoTime},
    // zone offsets move the value back to UTC, across midnight too
    {"2024-03-07 10:30 +0100", 2024, 3, 7, 9, 30, 0},
    {"2024-03-07 00:30:05 +0200", 2024, 3, 6, 22, 30, 5},
    {"2024-12-31 22:00 -0330", 2025, 1, 1, 1, 30, 0},
    {"2024-03-01 00:00 +0100", 2024, 2, 29, 23, 0, 0},
    // every common offset form: hours, hhmm, hh:mm, a name of UTC
    {"2024-03-07 10:30 +01:00", 2024, 3, 7, 9, 30, 0},
    {"2024-03-07 10:30 +01", 2024, 3, 7, 9, 30, 0},
    {"2024-03-07 10:30+1", 2024, 3, 7, 9, 30, 0},
    {"2024-03-07 10:30 -05:30", 2024, 3, 7, 16, 0, 0},
    {"2024-03-07 10:30 +14:00", 2024, 3, 6, 20, 30, 0},
    {"2024-03-07 10:30Z", 2024, 3, 7, 10, 30, 0},
    {"2024-03-07 10:30 UTC", 2024, 3, 7, 10, 30, 0},
    {"2024-03-07 10:30 GMT+02:00", 2024, 3, 7, 8, 30, 0},
    {"2024-03-07 10:30 - a note", 2024, 3, 7, 10, 30, 0},  // no digit after the sign: no offset
    // calendar: Julian leap years before 1582
    {"February 29, 2000", 2000, 2, 29, kNoTime, kNoTime, kNoTime},
    {"2/29/1500", 1500, 2, 29, kNoTime, kNoTime, kNoTime},
};

TEST(DateReader, ReadsEveryForm) {
    for (const DateCase& c : kValidDates) {
        SCOPED_TRACE(c.text);
        DateTime d;
        ASSERT_TRUE(ParseDateTime(c.text, kThisYear, &d));
        EXPECT_EQ(c.year, d.year);
        EXPECT_EQ(c.month, d.month);
        EXPECT_EQ(c.day, d.day);
        EXPECT_EQ(c.hour, d.hour);
        EXPECT_EQ(c.minute, d.minute);
        EXPECT_EQ(c.second, d.second);
        EXPECT_TRUE(d.IsValid());
    }
}

// A value without a zone is local time; the caller converts it.
TEST(DateReader, TellsWhetherTheTextGaveAZone) {
    const struct {
        const char* text;
        bool zone;
    } cases[] = {
        {"2024-03-07 10:30 +01:00", true}, {"2024-03-07 10:30Z", true}, {"2024-03-07 10:30 gmt", true},
        {"2024-03-07 10:30", false},       {"7-Mar-2024", false},      {"7-Mar-2024 +0100", false},
    };
    for (const auto& c : cases) {
        DateTime d;
        bool zone = !c.zone;
        ASSERT_TRUE(ParseDateTime(c.text, kThisYear, &d, &zone)) << c.text;
        EXPECT_EQ(c.zone, zone) << c.text;
    }
}

TEST(DateReader, KnowsTheWeekday) {
    DateTime d;
    ASSERT_TRUE(ParseDateTime("7-Mar-2024", kThisYear, &d));
    EXPECT_EQ(5, d.weekday);  // Thursday
}

TEST(DateReader, RejectsWhatIsNoDate) {
    const char* const kInvalid[] = {
        "", "   ", "tomorrow", "Marchy 7 2024", "2/29/1900", "2/30/2024", "13/1/2024",
        "0/1/2024", "3/0/2024", "7-Foo-2024", "March", "3/7/2024 25:00", "3/7/2024 10:60",
        "-5/6/2024", "7-Mar", nullptr,
        // an offset that cannot be read would put the value hours off
        "2024-03-07 10:30 +123", "2024-03-07 10:30 +012345", "2024-03-07 10:30 +01:3",
        "2024-03-07 10:30 +15:00", "2024-03-07 10:30 +0160",
    };
    for (const char* text : kInvalid) {
        SCOPED_TRACE(text ? text : "(null)");
        DateTime d;
        EXPECT_FALSE(ParseDateTime(text, kThisYear, &d));
    }
}

}  // namespace
