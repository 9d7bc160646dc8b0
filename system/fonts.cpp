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

bool MayRemove(const String& fontW) {
    if (AutomaticMode() || !HasProductFlag(pkg::kFlagAskBeforeFontRemoval)) return true;
    String text = TextFields(LanguageString(kFontRemovalQuestion)).FillW(WSTR("%s"), fontW).Text();
    return QuestionYesNo(text, LanguageString(kFontRemovalCaption));
}

void RemoveFont(RegistryKey& fonts, const String& fontW, const String& fileName) {
    fonts.DeleteValue((const wchar_t*)fontW.WStr());
    String fileW = path::JoinW(FolderPath(SpecialFolder::Fonts), path::NarrowToWide(fileName));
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
    if (AddFontResourceW((const wchar_t*)pathW.WStr()) > 0) CurrentInstallRun().fontAdded = true;
}

void RemoveProductFontsStep(RegistryKey& uninstallKey) {
    String rest = uninstallKey.ReadString("ProductFonts");
    if (rest.IsEmpty()) return;
    RegistryKey fonts;
    fonts.Open(HKEY_LOCAL_MACHINE, FontsKey(), kRegOpenOnly, kRegAccessWritePath);
    bool changed = false;
    String font, fileName;
    for (;;) {
        SkipBlanks(rest);
        if (!TakeQuotedText(rest, font)) break;
        SkipBlanks(rest);
        if (!TakeQuotedText(rest, fileName)) break;
        String fontW;
        font.ToWide(fontW, CP_UTF8);
        if (!MayRemove(fontW)) continue;
        RemoveFont(fonts, fontW, fileName);
        changed = true;
    }
    uninstallKey.DeleteValue(L"ProductFonts");
    if (changed) BroadcastFontChange();
}

void BroadcastFontChange() {
    SendMessageTimeoutW(HWND_BROADCAST, WM_FONTCHANGE, 0, 0, SMTO_ABORTIFHUNG, kFontChangeTimeoutMs, nullptr);
}
