#include "system/fonts.h"

#include <windows.h>

#include "base/file_ops.h"
#include "base/folders.h"
#include "base/path.h"
#include "base/registry.h"
#include "base/sysinfo.h"
#include "base/text_fields.h"
#include "package/install_run.h"
#include "package/product_flags.h"
#include "package/session_values.h"
#include "system/component_status.h"
#include "system/quoted_text.h"
#include "ui/message_boxes.h"

namespace {

constexpr int kFontRemovalQuestion = 56;
constexpr int kFontRemovalCaption = 57;
constexpr UINT kFontChangeTimeoutMs = 1000;

const wchar_t* FontsKey() { return GetSystemVersion().IsNT() ? kFontsKeyNT : kFontsKey9x; }

void SkipBlanks(String& text) { text.TrimLeft(" \r\n\t"); }

// The next font of a "ProductFonts" text: its registered name (UTF-8) and its
// file name, taken off rest.
bool TakeFont(String& rest, String& font, String& fileName) {
    SkipBlanks(rest);
    if (!TakeQuotedText(rest, font)) return false;
    SkipBlanks(rest);
    return TakeQuotedText(rest, fileName);
}

void AppendQuoted(String& out, const String& text) {
    String doubled(text);
    doubled.ReplaceAll("\"", "\"\"");
    out.AppendList("\"", doubled.CStr(), "\"", nullptr);
}

bool MayRemove(const String& fontW) {
    if (AutomaticMode() || !HasProductFlag(pkg::kFlagAskBeforeFontRemoval)) return true;
    String text = TextFields(LanguageString(kFontRemovalQuestion)).FillW(WSTR("%s"), fontW).Text();
    return QuestionYesNo(text, LanguageString(kFontRemovalCaption));
}

void RemoveFont(RegistryKey& fonts, const String& fontW, const String& fileName) {
    fonts.DeleteValue((const wchar_t*)fontW.WStr());
    String fileW = path::JoinW(FolderPath(SpecialFolder::Fonts), path::NarrowToWide(fileName));
    // Comes before the deletion, because Windows can hold the file of a loaded font open.
    RemoveFontResourceW((const wchar_t*)fileW.WStr());
    file::DeleteW(fileW);
}

}  // namespace

void RegisterFont(const String& label, const String& name, const String& path) {
    String pathW = path::NarrowToWide(path), labelW, nameW = path::NarrowToWide(name);
    ShowComponentStatus(path::NameW(pathW));
    label.ToWide(labelW, CP_UTF8);
    RegistryKey fonts;
    if (fonts.Open(HKEY_LOCAL_MACHINE, FontsKey(), 0, kRegAccessWritePath) != kRegOpenFailed) {
        fonts.WriteString((const wchar_t*)labelW.WStr(), (const wchar_t*)nameW.WStr());  // a failure stays silent
    }
    // The call returns the number of fonts added; on 0 the flag keeps its earlier value.
    if (AddFontResourceW((const wchar_t*)pathW.WStr()) > 0) CurrentInstallRun().fontAdded = true;
}

void RemoveProductFontsStep(RegistryKey& uninstallKey) {
    String rest = uninstallKey.ReadString("ProductFonts");
    if (rest.IsEmpty()) return;
    RegistryKey fonts;
    fonts.Open(HKEY_LOCAL_MACHINE, FontsKey(), kRegOpenOnly, kRegAccessWritePath);
    bool changed = false;
    String font, fileName;
    while (TakeFont(rest, font, fileName)) {
        String fontW;
        font.ToWide(fontW, CP_UTF8);
        if (!MayRemove(fontW)) continue;
        RemoveFont(fonts, fontW, fileName);
        changed = true;
    }
    uninstallKey.DeleteValue(L"ProductFonts");
    if (changed) BroadcastFontChange();
}

String MergedProductFonts(const String& runFonts, const String& earlierFonts) {
    String merged(runFonts);
    HashMap<String, bool> installed;
    String rest(runFonts), font, fileName;
    while (TakeFont(rest, font, fileName)) {
        fileName.ToLowerAscii();
        installed.Set(fileName, true);
    }
    rest = earlierFonts;
    while (TakeFont(rest, font, fileName)) {
        String key(fileName);
        key.ToLowerAscii();
        if (!installed.Set(key, true)) continue;
        AppendQuoted(merged, font);
        merged.AppendChar(' ');
        AppendQuoted(merged, fileName);
        merged.AppendChar(' ');
    }
    return merged;
}

void BroadcastFontChange() {
    SendMessageTimeoutW(HWND_BROADCAST, WM_FONTCHANGE, 0, 0, SMTO_ABORTIFHUNG, kFontChangeTimeoutMs, nullptr);
}
