/*
 * Holds the calendar rules, the English month and weekday names, and the text forms of dates.
 * FormatDateTime walks a format string letter by letter and draws on the name, ordinal and
 * number-word helpers; the three global strings are formats in its code language. FileDateTime
 * values have a fixed text form and their own comparison, which copes with a missing date or time.
 */
#include "base/datetime.h"

#include <cstdlib>

#include "base/fr_core.h"
#include "base/number_words.h"

// For 7 March 2024, 15:04:09, these give "3/7/24", "3/7/24 3:04:09p" and "3:04:09p".
String gDateFormat("m/d/y");
String gDateTimeFormat("m/d/y h:ii:ssap");
String gTimeFormat("h:ii:ssap");

namespace {

const char* const kMonthNames[12] = {"January", "February", "March",     "April",
                                     "May",     "June",     "July",      "August",
                                     "September", "October", "November", "December"};
const char* const kWeekdayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};
const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

void AppendNumber(String& out, int value, bool twoDigits) {
    out.AppendFormat(twoDigits ? "%02d" : "%d", value);
}

// The large limit stands for the whole name; otherwise "March" is cut to "Mar".
void AppendFirstLetters(String& out, const char* name, bool full) {
    out.Append(name, full ? 2147483647 : 3);
}

// Hours 0 and 12 both show as 12, and 13 as 1.
int Hour12(int hour) {
    int h = hour % 12;
    return h == 0 ? 12 : h;
}

}  // namespace

// Before 1582 every fourth year is a leap year, so 1500 is one; afterwards 1900 is not, but 2000
// is.
bool IsLeapYear(int year) {
    if (year < 1582) return year % 4 == 0;
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The 0 for a bad month makes any day from 1 up fail a day <= DaysInMonth test.
int DaysInMonth(int month, int year) {
    if (month < 1 || month > 12) return 0;
    if (month == 2 && IsLeapYear(year)) return 29;
    return kMonthDays[month - 1];
}

// The weekday has to be filled in as well; the time of day is not examined.
bool DateTime::IsValid() const {
    return year != kNoYear && month >= 1 && month <= 12 && weekday >= 1 && weekday <= 7 &&
           day >= 1 && day <= DaysInMonth(month, year);
}

const char* MonthName(int month) {
    return month >= 1 && month <= 12 ? kMonthNames[month - 1] : "";
}

const char* WeekdayName(int weekday) {
    return weekday >= 1 && weekday <= 7 ? kWeekdayNames[weekday - 1] : "";
}

// Only the last two digits count, so 11 to 13 keep "th" even in 111, while 22 gets "nd". Negative
// numbers are treated like positive ones.
const char* OrdinalSuffix(int n) {
    int v = std::abs(n % 100);
    if (v >= 4 && v <= 20) return "th";
    switch (v % 10) {
        case 1: return "st";
        case 2: return "nd";
        case 3: return "rd";
        default: return "th";
    }
}

String OrdinalText(int n) {
    String out;
    out.AppendFormat("%d%s", n, OrdinalSuffix(n));
    return out;
}

// Codes: d dd D DD (day), m mm M MM (month), w ww W WW (weekday),
// y yy Y YY (year), H HH h hh (hour), i ii (minute), s ss (second),
// ap AP (noon marker). A doubled letter is the long form.
String FormatDateTime(const DateTime& v, const char* format) {
    String out;
    // An invalid date or a null format gives an empty string.
    if (!v.IsValid() || !format) return out;
    const int yearLow = std::abs(v.year % 100);
    for (const char* p = format; *p; ++p) {
        const char c = *p;
        // Looking one character ahead is fine even at the end, where p[1] is the terminator. "ddd"
        // reads as a long day followed by a short one.
        const bool twice = p[1] == c;
        const bool time = v.HasTime();
        switch (c) {
            case 'd': AppendNumber(out, v.day, twice); break;
            case 'D':
                if (twice) AppendOrdinalWords(out, v.day);
                else out.AppendFormat("%d%s", v.day, OrdinalSuffix(v.day));
                break;
            case 'm': AppendNumber(out, v.month, twice); break;
            case 'M': AppendFirstLetters(out, MonthName(v.month), twice); break;
            case 'w': AppendNumber(out, v.weekday, twice); break;
            case 'W': AppendFirstLetters(out, WeekdayName(v.weekday), twice); break;
            case 'y': out.AppendFormat(twice ? "%04d" : "%02d", twice ? v.year : yearLow); break;
            case 'Y':
                if (twice) {
                    AppendCardinalWords(out, v.year);
                } else {
                    if (yearLow < 10) out.Append("Oh ");
                    AppendCardinalWords(out, yearLow);
                }
                break;
            // Without a time, the time codes add nothing, but the characters between them still
            // appear: "h:ii" leaves ":".
            case 'H': if (time) AppendNumber(out, v.hour, twice); break;
            case 'h': if (time) AppendNumber(out, Hour12(v.hour), twice); break;
            case 'i': if (time) AppendNumber(out, v.minute, twice); break;
            case 's': if (time) AppendNumber(out, v.second, twice); break;
            case 'a':
            case 'A':
                // An a without a p after it is plain text. The continue skips the doubling step
                // below, which would swallow the second letter of "aa".
                if (p[1] != 'p' && p[1] != 'P') {
                    out.Append(&c, 1);
                    continue;
                }
                if (time) {
                    const bool pm = v.hour >= 12;
                    if (c == 'a') out.Append(pm ? "p" : "a");
                    else out.Append(pm ? "p.m." : "a.m.");
                }
                ++p;
                continue;
            // Other characters are copied one at a time, so a doubled one such as "//" stays
            // doubled.
            default: out.Append(&c, 1); continue;
        }
        // Steps over the second letter of a long code.
        if (twice) ++p;
    }
    return out;
}

String FormatFileDateTime(const FileDateTime& v) {
    String out;
    out.AppendFormat("%d/%02d/%02d %02d:%02d:%02d", v.year, v.month, v.day, v.hour, v.minute,
                     v.second);
    return out;
}

// The sign gives the order: a value with a date comes before one without, and likewise for the
// time. Differing dates give -1 or 1, differing times the distance in seconds.
int64_t CompareFileDateTime(const FileDateTime& a, const FileDateTime& b) {
    if (a.HasDate() != b.HasDate()) return a.HasDate() ? -1 : 1;
    if (a.HasDate()) {
        if (a.year != b.year) return a.year < b.year ? -1 : 1;
        if (a.month != b.month) return a.month < b.month ? -1 : 1;
        if (a.day != b.day) return a.day < b.day ? -1 : 1;
    }
    if (a.HasTime() != b.HasTime()) return a.HasTime() ? -1 : 1;
    if (!a.HasTime()) return 0;
    const int64_t diff = (a.hour * 3600LL + a.minute * 60 + a.second) -
                         (b.hour * 3600LL + b.minute * 60 + b.second);
    // One second apart counts as equal: 10:00:01 against 10:00:00 gives 0, 10:00:02 gives 2.
    // Equality therefore does not carry over from one pair to the next.
    return diff > -2 && diff < 2 ? 0 : diff;
}
