#include "package/startup_settings.h"

#include "package/display_bounds.h"

namespace pkg {

namespace {

constexpr uint32_t kForceAutomatic = 1;
constexpr uint32_t kForceInteractive = 2;

}  // namespace

// The settings that stand for the product's name when the package leaves them
// empty, once that name is final.
void StartupSettingsObserver::ApplyNameDefaults(PackageSettings& settings) {
    const InstallSession& s = session_;
    if (settings.description.IsEmpty()) settings.description = s.ProductNameA;
    // The publisher is preferred here, and the product name is used only when the publisher is
    // empty too.
    if (settings.sharedFolder.IsEmpty())
        settings.sharedFolder = settings.publisher.IsEmpty() ? s.ProductNameA : settings.publisher;
    if (settings.startMenuFolder.IsEmpty()) settings.startMenuFolder = s.ProductNameW;
    if (settings.uninstallKeyName.IsEmpty()) settings.uninstallKeyName = s.ProductNameA;
    // Without the flag an empty desktopFolder stays empty, unlike the other settings here.
    if (settings.desktopFolder.IsEmpty() && (s.installer.ProductFlags2() & kFlags2DesktopFolderFromProduct))
        settings.desktopFolder = s.ProductNameA;
}

void StartupSettingsObserver::AfterField(int number, PackageSettings& settings) {
    InstallSession& s = session_;
    switch (number) {
        case 2:
            if (settings.automaticOverride == kForceAutomatic) s.automaticMode = true;
            if (settings.automaticOverride == kForceInteractive) s.automaticMode = false;
            break;
        case 6:
            // Before the window paints with them.
            BoundBackgroundSizes(settings, s.settingsNotes);
            if (afterBackgroundFields) afterBackgroundFields(s);
            break;
        case 11:
            // "/n:" wins over the package's name.
            if (s.ProductNameA.IsEmpty()) {
                s.ProductNameA = settings.productName;
                s.ProductNameA.ToWide(s.ProductNameW);
            }
            settings.strings.SetProduct(s.ProductNameW, s.ProductNameA);
            settings.strings.SetSystemName(systemNameW, systemNameA);
            break;
        case 12:
            if (settings.description.IsEmpty()) {
                String wide;
                s.ProductNameA.ToWide(wide, 1252);
                settings.strings.SetDescription(wide, s.ProductNameA);
            }
            break;
        case 13:
            if (afterBitness) afterBitness(s);
            break;
        case 19:
            if (afterDefaultDirectory) afterDefaultDirectory(s);
            break;
        case 40:  // the copyright line
            BoundBackgroundSizes(settings, s.settingsNotes);
            break;
        case 80:
            ApplyNameDefaults(settings);
            break;
        default:
            break;
    }
}

}  // namespace pkg
