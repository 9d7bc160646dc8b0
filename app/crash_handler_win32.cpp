/*
 * Turns a crash record into a report, logs it, shows it to the user and posts it if the user
 * agrees. InstallerCrashHandler runs these steps in order, taking its texts from
 * CurrentCrashSettings, and PostCrashReport picks the transport by the endpoint's scheme. The
 * failure summary is shared with the rest of the program, so the report stays in it whatever the
 * user answers.
 */
#include "app/crash_handler.h"

#include "crash/crash_dialog.h"
#include "crash/crash_filter.h"
#include "crash/crash_post.h"
#include "crash/crash_report.h"
#include "net/http_client.h"
#include "net/internet_request.h"
#include "package/session.h"
#include "package/session_values.h"
#include "records/install_log.h"

namespace {

// How long the post may hold the closing process.
constexpr int kPostTimeLimitMs = 30000;

String OwnFileName() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    String name(path);
    // "C:\Downloads\setup.exe" becomes "setup.exe", so the user's folder names stay out of this
    // field of the report.
    name.KeepAfterLast('\\');
    return name;
}

CrashProduct CurrentProduct() {
    CrashProduct product;
    product.name = Session().ProductNameA;
    product.version = VersionA();
    product.mainThreadId = MainThreadId();
    return product;
}

// The report goes into the failure summary (once: Install.LOG's block
// holds the running log as well) and, once the uninstall folder is known,
// a block of Install.LOG is written with it.
void LogCrash(const String& report) {
    // Taken by reference: the appended text stays in the shared summary even when the return below
    // skips the Install.LOG block.
    String& summary = FailureSummary();
    summary.Append("\r\n\r\nINSTALLER CRASHED!\r\n");
    summary.Append(report);
    if (UninstallDirA().IsEmpty()) return;
    AppendInstallLogBlock(InstallLogPath(), CurrentInstallLogHeader(PreviousDirExists()), summary,
                          LanguageStringAnsi(43));
}

}  // namespace

CrashSettings CurrentCrashSettings() {
    CrashSettings settings;
    settings.contact = LanguageStringAnsi(pkg::kStringCrashContact);
    settings.address = LanguageStringAnsi(pkg::kStringCrashAddress);
    settings.endpoint = LanguageStringAnsi(pkg::kStringCrashEndpoint);
    settings.header = LanguageStringAnsi(pkg::kStringCrashHeader);
    // An endpoint made of blanks has to count as empty, because InstallerCrashHandler tests it
    // with IsEmpty before it allows sending.
    settings.endpoint.Trim();
    // The dialog's message needs some name: the package's contact first, then the publisher, then
    // plain "us".
    if (settings.contact.IsEmpty()) settings.contact = Settings().publisher;
    if (settings.contact.IsEmpty()) settings.contact = "us";
    return settings;
}

bool PostCrashReport(const String& endpoint, const String& report, const String& email, const String& comments,
                     const CrashSettings& settings) {
    CrashPostInput input;
    input.report = report;
    input.email = email;
    input.comments = comments;
    input.ownFileName = OwnFileName();
    input.headerLine = settings.header;
    input.fromAddress = settings.address;
    CrashPostFields post = BuildCrashPost(input);
    Vector<FormField> fields;
    // The two arrays are paired by index, so a new field needs an entry at the same place in both
    // and a higher loop limit.
    const char* names[] = {"from", "body", "subject", "headers"};
    const String* values[] = {&post.from, &post.body, &post.subject, &post.headers};
    for (int i = 0; i < 4; ++i) {
        FormField& f = fields.AddNew();
        f.name = names[i];
        f.value = *values[i];
    }
    if (endpoint.StartsWithI("https:")) {
        // The library's client has no TLS: the report goes out encrypted or not at all.
        StartInternet();
        // The content type and the body must carry the same boundary, or the server cannot split
        // the fields.
        String boundary = FormBoundary(fields);
        return InternetPost(endpoint, MultipartContentType(boundary), MultipartFormBody(fields, boundary),
                            kPostTimeLimitMs);
    }
    int status = OneShotRequest(endpoint, &fields, kPostTimeLimitMs);
    // Only a 2xx status counts as accepted; a redirect such as 302 gives false.
    return status >= 200 && status < 300;
}

LONG InstallerCrashHandler(const CrashRecord& record) {
    String report;
    BuildCrashReport(record, CurrentProduct(), report);
    // Logged before the dialog opens, so the report is on record even if the dialog or the post
    // never finishes.
    LogCrash(report);
    CrashSettings settings = CurrentCrashSettings();
    // Sending needs both a sender address and an endpoint; with either one empty the answer's
    // informUs is disregarded below.
    bool canInform = !settings.address.IsEmpty() && !settings.endpoint.IsEmpty();
    CrashDialogAnswer answer = ShowCrashDialog(report, settings.contact, canInform, int(Settings().progressLayout));
    if (answer.informUs && canInform) {
        HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        PostCrashReport(settings.endpoint, report, answer.email, answer.comments, settings);  // outcome not shown
        // SetCursor returns null when no cursor was shown before; the arrow then replaces the
        // hourglass.
        SetCursor(previous ? previous : LoadCursorW(nullptr, IDC_ARROW));
    }
    return EXCEPTION_EXECUTE_HANDLER;
}

void InstallInstallerCrashHandler() { InstallCrashFilter(InstallerCrashHandler); }
