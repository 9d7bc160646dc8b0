#include "base/date_reader.h"

// A left-to-right reader: each step takes what it recognises and leaves the
// rest, so texts written by hand in many styles are accepted. Text after a
// complete date and time is ignored.

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsSeparator(char c) { return c == '/' || c == '.' || c == '-'; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

void SkipBlanks(const char*& p) {
    while (IsBlank(*p)) ++p;
}

// Stops at the first difference, so a text that ends early is not read past its terminator.
bool SameLetters(const char* a, const char* b, int n) {
    for (int i = 0; i < n; ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

int NameLength(const char* name) {
    int n = 0;
    while (name[n]) ++n;
    return n;
}

// An English name, full or its first three letters, as a whole word; returns
// its index (1-based) and moves p past it, or 0.
int MatchName(const char*& p, const char* (*name)(int), int count) {
    // The whole run of letters must fit: "Mar" and "March" match, "Marc" does not. The test len <=
    // full keeps the comparison inside the candidate.
    int len = 0;
    while (IsLetter(p[len])) ++len;
    if (len < 3) return 0;
    for (int i = 1; i <= count; ++i) {
        const char* candidate = name(i);
        int full = NameLength(candidate);
        if ((len == 3 || len == full) && len <= full && SameLetters(p, candidate, len)) {
            p += len;
            return i;
        }
    }
    return 0;
}

// Up to nine digits, so that no value overflows.
bool ReadNumber(const char*& p, int* value) {
    if (!IsDigit(*p)) return false;
    int v = 0, digits = 0;
    while (IsDigit(*p)) {
        // Further digits are consumed but not counted: "1234567890" gives 123456789.
        if (digits < 9) v = v * 10 + (*p - '0');
        ++digits;
        ++p;
    }
    *value = v;
    return true;
}

// One separator or a run of blanks between two parts of a date.
bool SkipDatePartBreak(const char*& p) {
    if (IsSeparator(*p)) {
        ++p;
        return true;
    }
    if (!IsBlank(*p)) return false;
    SkipBlanks(p);
    return true;
}

// The suffix is not checked against the number ("7st" passes), but a letter after it means a
// longer word, which stays unread.
void SkipOrdinalSuffix(const char*& p) {
    static const char* const kSuffixes[] = {"st", "nd", "rd", "th"};
    for (const char* suffix : kSuffixes)
        if (SameLetters(p, suffix, 2) && !IsLetter(p[2])) {
            p += 2;
            return;
        }
}

// "March 7th, 2024"; "March 2024" (no day: the 1st); "March 7 10:30" reads
// the 7 as the year, since the number after it is a time.
bool ReadNamedMonthFirst(const char*& p, DateTime* d) {
    const char* q = p;
    if (IsSeparator(*q)) ++q;
    SkipBlanks(q);
    int first;
    if (!ReadNumber(q, &first)) return false;
    SkipOrdinalSuffix(q);
    SkipBlanks(q);
    if (*q == ',') ++q;
    // Resume point if the next number is missing or is an hour: "March 2024 10:30" becomes 1 March
    // 2024 and leaves " 10:30" for ReadTime.
    const char* afterFirst = q;
    SkipBlanks(q);
    if (IsSeparator(*q)) ++q;
    SkipBlanks(q);
    int second;
    if (ReadNumber(q, &second) && *q != ':') {
        d->day = first;
        d->year = second;
        p = q;
    } else {
        d->day = 1;
        d->year = first;
        p = afterFirst;
    }
    return true;
}

// Everything that starts with a number: "7-Mar-2024", "7 March 2024",
// "3/7/2024", "2024-03-07", "3/2024".
bool ReadNumberFirst(const char*& p, DateTime* d) {
    const char* q = p;
    int first;
    if (!ReadNumber(q, &first)) return false;
    const char* afterFirst = q;
    if (SkipDatePartBreak(q)) {
        if (int month = MatchName(q, MonthName, 12)) {
            if (!SkipDatePartBreak(q) || !ReadNumber(q, &d->year)) return false;
            d->day = first;
            d->month = month;
            p = q;
            return true;
        }
    }
    // No month name followed, so the break is undone. Dates made of numbers alone need a real
    // separator: "3 7 2024" is refused.
    q = afterFirst;
    if (!IsSeparator(*q)) return false;
    ++q;
    int second;
    if (!ReadNumber(q, &second)) return false;
    const char* afterSecond = q;
    int third;
    if (IsSeparator(*q) && (++q, ReadNumber(q, &third))) {
        // Year first only when the outer numbers allow it; otherwise the order is month, day,
        // year. "13/2/2024" therefore gets month 13, which ParseDateTime refuses.
        if (first > 1000 && third < 32) {
            d->year = first;
            d->month = second;
            d->day = third;
        } else {
            d->month = first;
            d->day = second;
            d->year = third;
        }
        p = q;
        return true;
    }
    d->month = first;
    d->day = 1;
    d->year = second;
    p = afterSecond;
    return true;
}

// Tries the year in the previous, current and next century; <= lets the later one win a tie. With
// currentYear 2024, 75 becomes 1975 (49 years away against 51), and 74 becomes 2074 (50 on both
// sides).
int NearestCentury(int year, int currentYear) {
    int base = currentYear - currentYear % 100 + year;
    int best = base - 100;
    const int candidates[] = {base, base + 100};
    for (int candidate : candidates) {
        int dBest = best > currentYear ? best - currentYear : currentYear - best;
        int dCand = candidate > currentYear ? candidate - currentYear : currentYear - candidate;
        if (dCand <= dBest) best = candidate;
    }
    return best;
}

// "10:30", "3:04:09p", "10:30 p.m."; a number without ":" is no time.
bool ReadTime(const char*& p, DateTime* d) {
    const char* q = p;
    SkipBlanks(q);
    if (*q == ',' || *q == ':') ++q;
    SkipBlanks(q);
    int hour, minute, second = 0;
    if (!ReadNumber(q, &hour) || *q != ':') return false;
    ++q;
    if (!ReadNumber(q, &minute)) return false;
    // A colon without a digit after it is left unread, and the seconds stay 0.
    if (*q == ':' && IsDigit(q[1])) {
        ++q;
        ReadNumber(q, &second);
    }
    const char* marker = q;
    SkipBlanks(marker);
    char half = Lower(*marker);
    if (half == 'a' || half == 'p') {
        const char* end = marker + 1;
        if (*end == '.') ++end;
        if (Lower(*end) == 'm') ++end;
        if (*end == '.') ++end;
        // A letter here means the a or p began some other word, as in "10:30 at", so no half of
        // the day is applied.
        if (!IsLetter(*end)) {
            // 12a becomes 0 and 3p becomes 15, while 12p and hours already above 12 stay as they
            // are.
            if (half == 'a' && hour == 12) hour = 0;
            if (half == 'p' && hour < 12) hour += 12;
            q = end;
        }
    }
    d->hour = hour;
    d->minute = minute;
    d->second = second;
    p = q;
    return true;
}

// Days since 1970-01-01 on the proleptic Gregorian calendar, and back.
long long DaysFromCivil(long long y, int m, int d) {
    // January and February count to the previous year, so that a leap day falls at the very end of
    // a year and needs no special case.
    y -= m <= 2;
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yoe = y - era * 400;
    // Day of the year counted from 1 March. For 1970-01-01 it is 306, in year 369 of era 4: doe is
    // 135080, and 4 * 146097 + 135080 - 719468 gives 0.
    long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Undoes DaysFromCivil: mp counts months from March, so 10 and 11 are January and February, and
// those move the year on by one.
void CivilFromDays(long long z, DateTime* d) {
    z += 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    d->day = int(doy - (153 * mp + 2) / 5 + 1);
    d->month = int(mp < 10 ? mp + 3 : mp - 9);
    d->year = int(yoe + era * 400 + (d->month <= 2));
}

// Rounds down where plain division rounds towards zero: FloorDiv(-30, 1440) is -1, the previous
// day.
long long FloorDiv(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Moves the value back by an offset of minutes (east of UTC positive).
void MoveBy(DateTime* d, long long offsetMinutes) {
    long long minutes = d->hour * 60LL + d->minute - offsetMinutes;
    long long days = DaysFromCivil(d->year, d->month, d->day) + FloorDiv(minutes, 1440);
    minutes -= FloorDiv(minutes, 1440) * 1440;
    CivilFromDays(days, d);
    d->hour = int(minutes / 60);
    d->minute = int(minutes % 60);
}

bool IsWord(const char* p, const char* word) {
    int n = NameLength(word);
    return SameLetters(p, word, n) && !IsLetter(p[n]);
}

// The zone after the time: "Z", "UTC" or "GMT", a signed offset ("+hh",
// "+hhmm" or "+hh:mm"), or a name and an offset ("GMT+1"). Returns 1 when
// there is one (minutes east in *offset), 0 when there is none, -1 when an
// offset cannot be read: a value read with a wrong offset would be hours
// off, so it is no date at all.
int ReadZone(const char*& p, long long* offset) {
    const char* q = p;
    SkipBlanks(q);
    bool named = false;
    if ((*q == 'Z' || *q == 'z') && !IsLetter(q[1])) {
        ++q;
        named = true;
    } else if (IsWord(q, "UTC") || IsWord(q, "GMT")) {
        q += 3;
        named = true;
    }
    *offset = 0;
    if (*q != '+' && *q != '-') {
        if (named) p = q;
        return named ? 1 : 0;
    }
    const int sign = *q == '+' ? 1 : -1;
    ++q;
    if (!IsDigit(*q)) {  // "- comment": text after the time, not an offset
        if (named) p = q - 1;
        return named ? 1 : 0;
    }
    const char* digits = q;
    int value;
    ReadNumber(q, &value);
    int hours, minutes = 0;
    switch (q - digits) {
    case 1:
    case 2:
        hours = value;
        if (*q == ':') {
            const char* m = ++q;
            if (!ReadNumber(q, &minutes) || q - m != 2) return -1;
        }
        break;
    case 4:
        hours = value / 100;
        minutes = value % 100;
        break;
    default:
        return -1;
    }
    if (hours > 14 || minutes > 59) return -1;  // no zone is further from UTC
    *offset = sign * (hours * 60LL + minutes);
    p = q;
    return 1;
}

// Returns 1 for Sunday to 7 for Saturday: day 0 gives 4 + 1 = 5, Thursday. Days before 1970 can
// leave a negative remainder, hence the correction.
int WeekdayOf(const DateTime& d) {
    long long days = DaysFromCivil(d.year, d.month, d.day);  // 1970-01-01 was a Thursday
    long long w = (days + 4) % 7;
    if (w < 0) w += 7;
    return int(w) + 1;
}

}  // namespace

bool ParseDateTime(const char* text, int currentYear, DateTime* out, bool* hasZone) {
    if (hasZone) *hasZone = false;
    if (!text) return false;
    const char* p = text;
    SkipBlanks(p);
    if (MatchName(p, WeekdayName, 7)) {
        SkipBlanks(p);
        if (*p == ',') ++p;
        SkipBlanks(p);
    }
    DateTime d;
    if (int month = MatchName(p, MonthName, 12)) {
        d.month = month;
        if (!ReadNamedMonthFirst(p, &d)) return false;
    } else if (!ReadNumberFirst(p, &d)) {
        return false;
    }
    if (d.year <= 100) d.year = NearestCentury(d.year, currentYear);
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > DaysInMonth(d.month, d.year)) return false;
    bool zoned = false;
    if (ReadTime(p, &d)) {
        if (d.hour > 23 || d.minute > 59 || d.second > 59) return false;
        long long offset;
        int zone = ReadZone(p, &offset);
        if (zone < 0) return false;
        zoned = zone > 0;
        if (zoned) MoveBy(&d, offset);
    }
    d.weekday = WeekdayOf(d);
    *out = d;
    if (hasZone) *hasZone = zoned;
    return true;
}
