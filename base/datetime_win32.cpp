#include <windows.h>

#include "base/datetime.h"
#include "base/fr_core.h"

DateTime DateTimeFromSystemTime(const SYSTEMTIME& st) {
    DateTime v;
    v.year = st.wYear;
    v.month = st.wMonth;
    v.day = st.wDay;
    // SYSTEMTIME counts weekdays from 0 for Sunday, so a Wednesday arrives as 3 and is kept as 4.
    v.weekday = st.wDayOfWeek + 1;
    v.hour = st.wHour;
    v.minute = st.wMinute;
    v.second = st.wSecond;
    return v;
}

bool DateTimeToSystemTime(const DateTime& v, SYSTEMTIME* st) {
    // The years are the range SYSTEMTIME allows; the test also keeps kNoYear from being cut down
    // to a WORD.
    if (!v.IsValid() || v.year < 1601 || v.year > 30827) return false;
    *st = SYSTEMTIME{};
    st->wYear = static_cast<WORD>(v.year);
    st->wMonth = static_cast<WORD>(v.month);
    st->wDay = static_cast<WORD>(v.day);
    st->wDayOfWeek = static_cast<WORD>(v.weekday - 1);
    // Without a time the zeroed fields stand, which means midnight.
    if (v.HasTime()) {
        st->wHour = static_cast<WORD>(v.hour);
        st->wMinute = static_cast<WORD>(v.minute);
        st->wSecond = static_cast<WORD>(v.second);
    }
    return true;
}

FileDateTime FileDateTimeFromFileTime(const FILETIME& ft, bool toLocal) {
    FileDateTime v;
    FILETIME use = ft;
    // A failed conversion returns the untouched record, whose month 0 tells the caller there is no
    // date.
    if (toLocal && !FileTimeToLocalFileTime(&ft, &use)) return v;
    SYSTEMTIME st;
    if (!FileTimeToSystemTime(&use, &st)) return v;
    v.year = st.wYear;
    v.month = st.wMonth;
    v.day = st.wDay;
    v.hour = st.wHour;
    v.minute = st.wMinute;
    v.second = st.wSecond;
    return v;
}

bool FileDateTimeToFileTime(const FileDateTime& v, bool fromLocal, FILETIME* ft) {
    if (!v.HasDate()) return false;
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(v.year);
    st.wMonth = static_cast<WORD>(v.month);
    st.wDay = static_cast<WORD>(v.day);
    if (v.HasTime()) {
        st.wHour = static_cast<WORD>(v.hour);
        st.wMinute = static_cast<WORD>(v.minute);
        st.wSecond = static_cast<WORD>(v.second);
    }
    FILETIME stamp;
    if (!SystemTimeToFileTime(&st, &stamp)) return false;
    if (!fromLocal) {
        *ft = stamp;
        return true;
    }
    return LocalFileTimeToFileTime(&stamp, ft) != 0;
}

bool LocalTimeToUtc(const DateTime& local, DateTime* utc) {
    SYSTEMTIME in, out;
    if (!local.HasTime() || !DateTimeToSystemTime(local, &in)) return false;
    if (!TzSpecificLocalTimeToSystemTime(nullptr, &in, &out)) return false;
    *utc = DateTimeFromSystemTime(out);
    return true;
}

bool UtcToLocalTime(const FileDateTime& utc, FileDateTime* local) {
    if (!utc.HasDate() || !utc.HasTime() || utc.year < 1601) return false;
    SYSTEMTIME in{}, out;
    in.wYear = static_cast<WORD>(utc.year);
    in.wMonth = static_cast<WORD>(utc.month);
    in.wDay = static_cast<WORD>(utc.day);
    in.wHour = static_cast<WORD>(utc.hour);
    in.wMinute = static_cast<WORD>(utc.minute);
    in.wSecond = static_cast<WORD>(utc.second);
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &in, &out)) return false;
    local->year = out.wYear;
    local->month = out.wMonth;
    local->day = out.wDay;
    local->hour = out.wHour;
    local->minute = out.wMinute;
    local->second = out.wSecond;
    return true;
}

DateTime NowLocal() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    return DateTimeFromSystemTime(st);
}

DateTime NowUtc() {
    SYSTEMTIME st;
    GetSystemTime(&st);
    return DateTimeFromSystemTime(st);
}

String NowText(const char* format) {
    return FormatDateTime(NowLocal(), format ? format : gDateTimeFormat.CStr());
}
