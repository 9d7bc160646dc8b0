#include "wizard/directory_checks.h"

#include <windows.h>

#include "base/drive.h"
#include "base/error_text.h"
#include "base/file_ops.h"
#include "base/folders.h"
#include "base/path.h"
#include "files/required_space.h"
#include "package/product_flags.h"
#include "package/session_values.h"
#include "ui/message_boxes.h"
#include "records/created_folders.h"

namespace {

enum DirectoryStrings {
    kInvalidName = 14,
    kNoSuchDrive = 16,
    kDriveRoot = 17,
    kProgramFilesFolder = 18,
    kSpaceQuestion = 19,
    kSpaceTitle = 20,
    kFolderExists = 22,
    kFolderWillBeCreated = 23,
    kDirectoryTitle = 24,
    kCannotCreate = 25,
    kAsciiOnly = 30,
    kNetworkRefused = 66,
    kCannotWrite = 73,
    kVolumeUnusable = 96,
};

constexpr int kShortestDirectory = 3;  // "C:\" and shorter: a drive root

String Letter(wchar16 letter) {
    wchar16 text[2] = {letter, 0};
    return String(text);
}

// Package texts are not format strings: each field replaces its placeholder.
String Filled(int number, const wchar16* placeholder, const String& valueW) {
    String text = LanguageString(number);
    text.ReplaceAllW(placeholder, valueW.WStr(), 0, 0, 1);
    return text;
}

// Returns false in every case, so that a check can show its message and fail in one return
// statement.
bool Refuse(const String& textW) {
    ShowErrorMessage(textW);
    return false;
}

bool StartsWithTwoBackslashes(const String& dirW) { return dirW.AtW(0) == '\\' && dirW.AtW(1) == '\\'; }

// Ignores case and trailing backslashes: "C:\Apps\" matches "c:\apps", while "C:\Apps\One" does
// not. An empty path matches nothing, so a system folder that came back empty refuses no
// directory.
bool SamePath(const String& a, const String& b) {
    String x(a), y(b);
    x.TrimRightW(WSTR("\\"));
    y.TrimRightW(WSTR("\\"));
    return !x.IsEmpty() && x.EqualsIW(y.WStr());
}

String SizeText(uint64_t bytes) {
    String text;
    text.FormatSizeW(bytes);
    return text;
}

bool HasFormOfDirectory(const String& dirW) {
    if (!path::IsValidNameW(dirW) || !path::IsAbsoluteW(dirW)) {
        String text = LanguageString(kInvalidName);
        text.AppendW(WSTR("\r\n\r\n"));
        text.AppendW(dirW.WStr());
        return Refuse(text);
    }
    return true;
}

bool IsOnKnownDrive(const String& dirW, wchar16 letter) {
    if (letter && !drive::ExistsW(dirW)) return Refuse(Filled(kNoSuchDrive, WSTR("%c"), Letter(letter)));
    return true;
}

bool IsAllowedNetworkPlace(const String& dirW) {
    if (!HasProductFlag(pkg::kFlagRefuseNetworkDirs)) return true;
    // Two tests are needed: the leading backslashes catch "\\server\share", the drive kind catches
    // a network share mapped to a letter, such as "Z:\Apps".
    if (StartsWithTwoBackslashes(dirW) || (drive::KindW(dirW) & kDriveRemote)) {
        return Refuse(LanguageString(kNetworkRefused));
    }
    return true;
}

bool IsNotProgramFilesItself(const String& dirW) {
    // 64-bit Windows has separate program-files folders for 32-bit and 64-bit programs. Both are
    // refused as targets, but folders below them pass because SamePath compares whole paths.
    static const int kViews[] = {kFolderView32, kFolderView64};
    for (int view : kViews) {
        String folder = FolderPath(SpecialFolder::ProgramFiles, view);
        if (SamePath(dirW, folder)) return Refuse(Filled(kProgramFilesFolder, WSTR("%s"), folder));
    }
    return true;
}

bool IsWritableVolume(const String& dirW, wchar16 letter) {
    if (!letter) return true;
    VolumeInfo volume;
    // A volume whose information cannot be read counts as unusable, just like a read-only one.
    bool usable = drive::VolumeW(dirW, volume) && !(volume.fileSystemFlags & FILE_READ_ONLY_VOLUME);
    if (usable && HasProductFlag(pkg::kFlagRefuseRemovableDirs)) {
        usable = !(drive::KindW(dirW) & (kDriveRemovable | kDriveCd | kDriveRam));
    }
    return usable || Refuse(Filled(kVolumeUnusable, WSTR("%c"), Letter(letter)));
}

bool HasAllowedCharacters(const String& dirW) {
    if ((ProductFlags2() & pkg::kFlags2AsciiInstallDir) && !dirW.IsAsciiW()) return Refuse(LanguageString(kAsciiOnly));
    return true;
}

// A free space that cannot be read counts as too little; the question then
// shows it as nothing free.
bool HasSpaceOrUserAgrees(const String& dirW, wchar16 letter) {
    // Automatic mode skips the question, so too little space does not stop the installation here.
    // Without a drive letter the space is not measured.
    if (AutomaticMode() || !letter) return true;
    int64_t required = RequiredSpace(path::WideToNarrow(dirW));
    uint64_t free = 0;
    bool known = drive::FreeSpaceW(dirW, &free, nullptr);
    if (known && free >= (uint64_t)required) return true;
    String text = Filled(kSpaceQuestion, WSTR("%s"), SizeText((uint64_t)required));
    // Both sizes use the placeholder "%s", so their order matters: the required size went in
    // first, and the free size takes the "%s" that remains.
    text.ReplaceAllW(WSTR("%c"), Letter(letter).WStr(), 0, 0, 1);
    text.ReplaceAllW(WSTR("%s"), SizeText(free).WStr(), 0, 0, 1);
    return QuestionYesNo(text, LanguageString(kSpaceTitle));
}

bool ConfirmedWhenAsked(const String& dirW, bool exists) {
    if (!HasProductFlag(pkg::kFlagConfirmDirectory)) return true;
    // Whether the folder exists only selects the wording, string 22 or 23; the answer alone
    // decides.
    return QuestionYesNo(Filled(exists ? kFolderExists : kFolderWillBeCreated, WSTR("%s"), dirW),
                         LanguageString(kDirectoryTitle));
}

bool Created(const String& dirW, bool exists) {
    if (exists || CreateFolderNoting(path::WideToNarrow(dirW))) return true;
    String text = LanguageString(kCannotCreate), error = LastErrorText();
    text.AppendW(WSTR("\r\n"));
    text.AppendW(dirW.WStr());
    text.AppendW(WSTR("\r\n\r\n"));
    text.AppendW(error.WStr());
    return Refuse(text);
}

bool TakesAFile(const String& dirW) {
    String probe = file::TempNameW(dirW, String(), kTempNameOnlyInFolder);
    // An empty name means the folder takes no file. Otherwise the probe is deleted at once, so the
    // test leaves nothing behind.
    if (probe.IsEmpty()) return Refuse(Filled(kCannotWrite, WSTR("%s"), dirW));
    file::DeleteW(probe);
    return true;
}

bool ExistsWithWaitCursor(const String& dirW) {
    // Looking up a folder on a slow drive or network can take noticeable time, hence the wait
    // cursor until the answer is there.
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, (LPCWSTR)IDC_WAIT));
    bool exists = dir::ExistsW(dirW);
    SetCursor(previous);
    return exists;
}

}  // namespace

String CleanTypedDirectory(const String& typedW) {
    String dirW(typedW);
    // Blanks go before the quotes, because a quote followed by a blank would not be the last
    // character. A quoted C:\My App with blanks around it ends up as plain C:\My App.
    dirW.TrimW();
    dirW.RemoveEnclosingW('"', '"');
    return dirW;
}

bool AcceptDirectory(const String& dirW) {
    wchar16 letter = path::DriveLetterW(dirW);
    if (!HasFormOfDirectory(dirW) || !IsOnKnownDrive(dirW, letter) || !IsAllowedNetworkPlace(dirW)) return false;
    // "C:\" has three characters and is refused, "C:\a" has four and goes on. The form check comes
    // first, so that short nonsense gets the message about invalid names instead.
    if (dirW.WLen() <= kShortestDirectory) return Refuse(LanguageString(kDriveRoot));
    if (!IsNotProgramFilesItself(dirW) || !IsWritableVolume(dirW, letter) || !HasAllowedCharacters(dirW)) return false;
    if (!HasSpaceOrUserAgrees(dirW, letter)) return false;
    // Looked up once and passed on, so that the question and the creation step act on the same
    // answer.
    bool exists = ExistsWithWaitCursor(dirW);
    return ConfirmedWhenAsked(dirW, exists) && Created(dirW, exists) && TakesAFile(dirW);
}
