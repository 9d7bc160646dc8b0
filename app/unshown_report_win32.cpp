#include "app/unshown_report.h"

#include <windows.h>

#include "base/file.h"
#include "base/folders.h"
#include "base/path.h"

namespace {

constexpr int kShowTries = 20;
constexpr DWORD kRetryMs = 250;
const wchar16 kReportName[] = WSTR("Keelhold Setup Error.LOG");

void RecordReport(const wchar_t* text, const wchar_t* caption) {
    String body(caption ? caption : L"");
    body.AppendW(WSTR("\r\n\r\n"));
    body.AppendW((const wchar16*)(text ? text : L""));
    body.AppendW(WSTR("\r\n"));
    String utf8;
    body.ToNarrow(utf8, CP_UTF8);
    String path = path::JoinW(FolderPath(SpecialFolder::Temp), String(kReportName));
    File file;
    if (file.OpenW(path.WStr(), kCreateAlways | kOpenNoRead | kOpenWideName) != 0) return;
    file.WriteAll(utf8);
    file.Close();
}

}  // namespace

int ShowOrRecordReport(HWND owner, const wchar_t* text, const wchar_t* caption, unsigned flags) {
    for (int attempt = 0; attempt < kShowTries; ++attempt) {
        if (attempt) Sleep(kRetryMs);
        // 0 on Windows, the dialog's -1 under Wine, when no box could be made.
        int answer = MessageBoxW(owner, text, caption, flags);
        if (answer > 0) return answer;
    }
    RecordReport(text, caption);
    return 0;
}
