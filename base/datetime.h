#pragma once

// Calendar dates and times, their format language ("m/d/y h:ii:ssap"), and
// the simpler record that file times are compared in.

#include <climits>
#include <cstdint>

class String;

constexpr int kNoYear = INT_MIN;  // DateTime::year when no year is set
constexpr int kNoTime = -1;       // DateTime::hour/minute/second when no time is set

struct DateTime {
    int month = 0;      // 1-12
    int day = 0;        // 1-31
    int year = kNoYear;
    int weekday = 0;    // 1 = Sunday ... 7 = Saturday
    int hour = kNoTime; // 0-23
    int minute = kNoTime;
    int second = kNoTime;

    bool IsValid() const;
    bool HasTime() const { return hour >= 0 && minute >= 0 && second >= 0; }
};

// Julian rule before 1582, Gregorian from then on.
bool IsLeapYear(int year);
int DaysInMonth(int month, int year);  // 0 for a month outside 1-12

// English names; an index out of range gives "".
const char* MonthName(int month);      // 1-12
const char* WeekdayName(int weekday);  // 1 = Sunday

// "st", "nd", "rd" or "th" for n, and n with its suffix ("21st").
const char* OrdinalSuffix(int n);
String OrdinalText(int n);

// Replaces each format code (see datetime.cpp) and copies everything else;
// an invalid DateTime gives "".
String FormatDateTime(const DateTime& value, const char* format);

// Process-wide default formats.
extern String gDateFormat;      // "m/d/y"
extern String gDateTimeFormat;  // "m/d/y h:ii:ssap"
extern String gTimeFormat;      // "h:ii:ssap"

// A file's time stamp: month 0 means no date, hour -1 no time.
struct FileDateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = -1;
    int minute = 0;
    int second = 0;

    bool HasDate() const { return month != 0; }
    bool HasTime() const { return hour >= 0; }
};

// "%d/%02d/%02d %02d:%02d:%02d"
String FormatFileDateTime(const FileDateTime& value);

// Negative when a is earlier, positive when later, 0 when equal; times less
// than 2 seconds apart are equal, because FAT keeps only even seconds.
int64_t CompareFileDateTime(const FileDateTime& a, const FileDateTime& b);

// Windows only (datetime_win32.cpp).
#ifdef _WIN32
struct _SYSTEMTIME;
struct _FILETIME;
DateTime DateTimeFromSystemTime(const _SYSTEMTIME& st);
bool DateTimeToSystemTime(const DateTime& value, _SYSTEMTIME* st);  // false when invalid
// A FILETIME (UTC) as a file record, as stored or in local time, and back.
FileDateTime FileDateTimeFromFileTime(const _FILETIME& ft, bool toLocal);
bool FileDateTimeToFileTime(const FileDateTime& value, bool fromLocal, _FILETIME* ft);
// Between local time and UTC by the zone's rules on that date (its daylight
// saving time, not today's); false where the system cannot convert (before
// 1601, no time).
bool LocalTimeToUtc(const DateTime& local, DateTime* utc);
bool UtcToLocalTime(const FileDateTime& utc, FileDateTime* local);
#endif
DateTime NowLocal();
DateTime NowUtc();
String NowText(const char* format = nullptr);  // local time; default: gDateTimeFormat
