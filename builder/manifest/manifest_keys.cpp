#include "builder/manifest/manifest_keys.h"

#include <cstring>

namespace {

#define REF(member) [](PackageSettings& s) -> void* { return &s.member; }

const EnumName kAutomatic[] = {{"command-line", 0}, {"on", 1}, {"off", 2}, {nullptr, 0}};
const EnumName kBitness[] = {{"any", 0}, {"64-bit", 1}, {"32-bit", 2}, {nullptr, 0}};
const EnumName kSharedLocation[] = {
    {"common-files", 0}, {"all-users-app-data", 1}, {"common-files-32", 2}, {nullptr, 0}};
const EnumName kShortcutMode[] = {{"current-user", 0}, {"all-users", 1}, {nullptr, 0}};
const EnumName kFrame[] = {{"none", 0}, {"sunken", 1}, {"flat", 2}, {nullptr, 0}};
const EnumName kPosition[] = {{"none", 0},        {"top-left", 1},     {"top-centre", 2},
                              {"top-right", 3},   {"bottom-left", 4},  {"bottom-centre", 5},
                              {"bottom-right", 6}, {nullptr, 0}};
const EnumName kStretch[] = {
    {"stretch", 0}, {"keep-proportions", 1}, {"natural", 2}, {"tile", 3}, {nullptr, 0}};
const EnumName kLayout[] = {{"plain", 0}, {"side-picture", 1}, {"header", 2}, {nullptr, 0}};

constexpr int64_t kU8 = 0xFF, kU32 = 0xFFFFFFFFLL;

}  // namespace

// Order follows the settings block, so the reference reads in that order too.
const ManifestKey kManifestKeys[] = {
    {"install.automatic", "automatic_override", 2, KeyKind::kEnum, REF(automaticOverride), 1, 0, kU8, kAutomatic, "\"command-line\"", "force automatic mode on or off; \"command-line\" leaves it to /a"},
    {"window.taskbar_text", "taskbar_text", 3, KeyKind::kText, REF(taskbarText), 0, 0, 0, nullptr, "the product name", "text of the background window's taskbar button"},
    {"window.title", "display_title", 4, KeyKind::kWide, REF(displayTitle), 0, 0, 0, nullptr, "\"\" (string 0)", "title drawn on the background window"},
    {"window.title_size", "title_size", 5, KeyKind::kFloat, REF(titleSize), 0, 0, 10, nullptr, "1.0", "title size, 0 to 10; 1.0 starts at 26 points"},
    {"window.dialog_position", "dialog_position", 6, KeyKind::kInt, REF(dialogPosition), 4, 0, kU32, nullptr, "27", "progress window placement: bits 0-1 1 left, 2 right, 3 centred; bits 3-4 8 top, 16 bottom, 24 centred"},
    {"window.minimum_step_time", "min_step_time", 7, KeyKind::kInt, REF(minimumStepTime), 2, 0, 9999, nullptr, "0", "milliseconds that progress stages stay visible"},
    {"install.shortcut_mode", "shortcut_mode", 8, KeyKind::kEnum, REF(shortcutMode), 1, 0, kU8, kShortcutMode, "\"current-user\"", "whose desktop and start menu receive shortcuts"},
    {"uninstall.time", "uninstaller_time", 9, KeyKind::kDate, REF(uninstallerTime), 0, 0, 0, nullptr, "\"none\"", "time stamp (UTC) of the uninstaller program file"},
    {"product.publisher", "publisher", 10, KeyKind::kText, REF(publisher), 0, 0, 0, nullptr, "\"\"", "publisher name (\"Publisher\" in the list of installed programs)"},
    {"product.name", "product_name", 11, KeyKind::kText, REF(productName), 0, 0, 0, nullptr, "required", "product name; replaces <product> in the strings"},
    {"product.description", "description", 12, KeyKind::kText, REF(description), 0, 0, 0, nullptr, "the product name", "replaces <description> in the strings"},
    {"product.bitness", "bitness", 13, KeyKind::kEnum, REF(bitness), 1, 0, kU8, kBitness, "\"any\"", "\"64-bit\" refuses 32-bit Windows and installs with file-system redirection off; \"32-bit\" refuses 64-bit Windows"},
    {"install.shared_location", "shared_location", 14, KeyKind::kEnum, REF(sharedLocation), 1, 0, kU8, kSharedLocation, "\"common-files\"", "base folder of the shared-files folder"},
    {"install.shared_folder", "shared_folder", 15, KeyKind::kPath, REF(sharedFolder), 0, 0, 0, nullptr, "the publisher, else the product name", "name of the product's shared-files folder"},
    {"install.removable_shared_folder", "removable_shared_folder", 16, KeyKind::kPath, REF(removableSharedFolder), 0, 0, 0, nullptr, "\"\"", "on removable drives, shared files go to this folder inside the installation folder"},
    {"install.start_menu_folder", "start_menu_folder", 17, KeyKind::kWide, REF(startMenuFolder), 0, 0, 0, nullptr, "the product name", "default start-menu folder"},
    {"product.version", "product_version", 18, KeyKind::kText, REF(productVersion), 0, 0, 0, nullptr, "\"\"", "dotted product version"},
    {"install.directory", "default_directory", 19, KeyKind::kPath, REF(defaultDirectory), 0, 0, 0, nullptr, "the product name", "default installation folder; relative to Program Files, or absolute, folder variables allowed, \"<master>\", or \"HKLM\\...\" / \"HKCU\\...\" naming a registry value"},
    {"product.registry_key", "product_registry_key", 20, KeyKind::kText, REF(productRegistryKey), 0, 0, 0, nullptr, "\"\"", "key under Software for the product's own settings, removed with it at uninstallation; a key the system or other vendors share (Policies, Microsoft, Classes, ...) is refused"},
    {"install.registry_text", "registry2_text", 21, KeyKind::kUtf8, REF(registryEntries), 0, 0, 0, nullptr, "\"\"", "registry entries as raw lines; [[registry]] entries follow them"},
    {"window.picture_size", "bitmap_size", 22, KeyKind::kInt, REF(bitmapSize), 4, 0, 100, nullptr, "0", "background picture size in percent of the window; 0 hides it"},
    {"window.picture_stretch", "stretch_mode", 23, KeyKind::kEnum, REF(stretchMode), 4, 0, kU32, kStretch, "\"stretch\"", "how the background picture is scaled"},
    {"pages.greeting_link", "greeting_link", 24, KeyKind::kText, REF(greetingLink), 0, 0, 0, nullptr, "\"\"", "address of the greeting page's link (string 105)"},
    {"pages.licences", "licence_texts", 25, KeyKind::kFileList, REF(licences), 0, 0, 20, nullptr, "[]", "licence text files (text, UTF-8 with BOM, UTF-16 with BOM or RTF), one page each"},
    {"pages.readmes", "readme_texts", 26, KeyKind::kFileList, REF(readmes), 0, 0, 20, nullptr, "[]", "readme text files, one page each"},
    {"uninstall.subfolder", "uninstall_subfolder", 27, KeyKind::kPath, REF(uninstallSubfolder), 0, 0, 0, nullptr, "\"\"", "folder inside the installation folder for the uninstaller and its data"},
    {"uninstall.file_name", "uninstaller_file_name", 28, KeyKind::kPath, REF(uninstallerFileName), 0, 0, 0, nullptr, "\"Uninstall.exe\"", "file name of the uninstaller program"},
    {"uninstall.key", "uninstall_key_name", 29, KeyKind::kText, REF(uninstallKeyName), 0, 0, 0, nullptr, "the product name", "name of the product's key under the system's Uninstall key"},
    {"install.directory_registry_value", "directory_registry_value", 30, KeyKind::kText, REF(directoryRegistryValue), 0, 0, 0, nullptr, "\"\"", "registry value holding the previous installation folder"},
    {"product.caption", "caption", 31, KeyKind::kWide, REF(caption), 0, 0, 0, nullptr, "\"<product>\"", "caption in the header band of the header page layout"},
    {"pages.side_picture_frame", "side_picture_frame", 32, KeyKind::kEnum, REF(sidePictureFrame), 1, 0, kU8, kFrame, "\"none\"", "frame of the side picture"},
    {"window.title_colour", "title_colour", 33, KeyKind::kColour, REF(titleColour), 4, 0, 0, nullptr, "\"#FFFFFF\"", "colour of the title"},
    {"window.title_shadow", "title_shadow", 34, KeyKind::kInt, REF(titleShadow), 1, 0, kU8, nullptr, "2", "shadow distance of the title in pixels"},
    {"window.title_position", "title_position", 35, KeyKind::kEnum, REF(titlePosition), 1, 0, kU8, kPosition, "\"top-left\"", "placement of the title"},
    {"window.title_font", "title_font", 36, KeyKind::kText, REF(titleFont), 0, 0, 0, nullptr, "\"Arial\"", "comma-separated font faces for the title"},
    {"window.top_colour", "top_colour", 37, KeyKind::kColour, REF(topColour), 4, 0, 0, nullptr, "\"#000080\"", "colour at the top of the background"},
    {"window.bottom_colour", "bottom_colour", 38, KeyKind::kColour, REF(bottomColour), 4, 0, 0, nullptr, "\"#000000\"", "colour at the bottom; equal colours give a single colour"},
    {"window.picture", "background_picture", 39, KeyKind::kBitmap, REF(backgroundPicture), 0, 0, 0, nullptr, "none", "background picture, a .bmp file"},
    {"window.picture_transparent_index", "bitmap_tpi", 39, KeyKind::kInt, REF(bitmapTransparentIndex), 4, -1, kU32, nullptr, "-1", "pixel value drawn transparent; -1 for none"},
    {"window.copyright_position", "copyright_position", 40, KeyKind::kEnum, REF(copyrightPosition), 1, 0, kU8, kPosition, "\"none\"", "placement of the copyright line; \"none\" omits it"},
    {"window.copyright_colour", "copyright_colour", 40, KeyKind::kColour, REF(copyrightColour), 4, 0, 0, nullptr, "\"#FFFFFF\"", "colour of the copyright line"},
    {"window.copyright_size", "copyright_size", 40, KeyKind::kFloat, REF(copyrightSize), 0, 0, 10, nullptr, "1.0", "copyright size, 0 to 10; 1.0 starts at 16 points"},
    {"window.copyright_text", "copyright_text", 40, KeyKind::kWide, REF(copyrightText), 0, 0, 0, nullptr, "\"\"", "copyright text"},
    {"window.copyright_font", "copyright_font", 40, KeyKind::kText, REF(copyrightFont), 0, 0, 0, nullptr, "\"Arial\"", "font faces of the copyright line"},
    {"product.master_key", "master_product_key", 41, KeyKind::kText, REF(masterKey), 0, 0, 0, nullptr, "\"\"", "uninstall key of the master product (with flags.master_product)"},
    {"product.master_name", "master_product_name", 41, KeyKind::kText, REF(masterName), 0, 0, 0, nullptr, "\"\"", "display name of the master product"},
    {"install.desktop_folder", "desktop_folder", 42, KeyKind::kPath, REF(desktopFolder), 0, 0, 0, nullptr, "\"\"", "folder on the desktop that receives the desktop shortcuts"},
    {"install.desktop_icon", "desktop_icon", 43, KeyKind::kFile, REF(desktopIcon), 0, 0, 0, nullptr, "none", ".ico file for that desktop folder"},
    {"batches.pre_install", "pre_install_batch", 44, KeyKind::kText, REF(preInstallBatch), 0, 0, 0, nullptr, "\"\"", "commands run before the files are installed"},
    {"batches.post_install", "post_install_batch", 45, KeyKind::kText, REF(postInstallBatch), 0, 0, 0, nullptr, "\"\"", "commands run after the installation"},
    {"batches.install_exit", "install_exit_batch", 46, KeyKind::kText, REF(installExitBatch), 0, 0, 0, nullptr, "\"\"", "commands run when the installer exits"},
    {"batches.uninstall1", "uninstall_batch1", 47, KeyKind::kText, REF(uninstallBatch1), 0, 0, 0, nullptr, "\"\"", "first uninstall batch"},
    {"batches.uninstall2", "uninstall_batch2", 48, KeyKind::kText, REF(uninstallBatch2), 0, 0, 0, nullptr, "\"\"", "second uninstall batch"},
    {"batches.upgrade", "upgrade_batch", 49, KeyKind::kText, REF(upgradeBatch), 0, 0, 0, nullptr, "\"\"", "commands run when an older version is replaced"},
    {"batches.reinstall", "reinstall_batch", 50, KeyKind::kText, REF(reinstallBatch), 0, 0, 0, nullptr, "\"\"", "commands run when the product is already installed"},
    {"install.excluded_systems", "excluded_systems", 52, KeyKind::kInt, REF(excludedSystems), 4, 0, kU32, nullptr, "0", "bit set of Windows versions that are refused"},
    {"package.data_from_file", "data_from_file", 53, KeyKind::kBool, REF(dataFromFile), 1, 0, 1, nullptr, "false", "read the file data from the installer file instead of the mapped image"},
    {"pages.finish_program", "finish_program", 54, KeyKind::kPath, REF(finishProgram), 0, 0, 0, nullptr, "\"\"", "program offered by the summary page (opened with the shell)"},
    {"pages.finish_command", "finish_command", 55, KeyKind::kPath, REF(finishCommand), 0, 0, 0, nullptr, "\"\"", "command line offered by the summary page (started as a process)"},
    {"pages.finish_document", "finish_document", 56, KeyKind::kPath, REF(finishDocument), 0, 0, 0, nullptr, "\"\"", "document offered by the summary page"},
    {"notify.install", "notify_install", 57, KeyKind::kText, REF(notifyInstall), 0, 0, 0, nullptr, "\"\"", "address requested after a new installation"},
    {"notify.upgrade", "notify_upgrade", 58, KeyKind::kText, REF(notifyUpgrade), 0, 0, 0, nullptr, "\"\"", "address requested after an upgrade"},
    {"notify.downgrade", "notify_downgrade", 59, KeyKind::kText, REF(notifyDowngrade), 0, 0, 0, nullptr, "\"\"", "address requested after a downgrade"},
    {"notify.reinstall", "notify_reinstall", 60, KeyKind::kText, REF(notifyReinstall), 0, 0, 0, nullptr, "\"\"", "address requested after a reinstallation"},
    {"notify.uninstall", "notify_uninstall", 61, KeyKind::kText, REF(notifyUninstall), 0, 0, 0, nullptr, "\"\"", "address requested after an uninstallation"},
    {"uninstall.upgrade_minimum", "upgrade_minimum", 62, KeyKind::kText, REF(upgradeMinimum), 0, 0, 0, nullptr, "\"\"", "oldest installed version upgraded without asking (flags.ask_before_old_upgrade)"},
    {"uninstall.no_downgrade_below", "no_downgrade_below", 63, KeyKind::kVersion8, REF(noDowngradeBelow), 0, 0, 255, nullptr, "\"\"", "later installers older than this version are refused"},
    {"install.password", "password", 64, KeyKind::kText, REF(password), 0, 0, 64, nullptr, "\"\"", "installation password; empty for none (at most 64 characters); stored as a salted hash"},
    {"uninstall.must_uninstall_below", "must_uninstall_below", 65, KeyKind::kText, REF(mustUninstallBelow), 0, 0, 0, nullptr, "\"\"", "an installed version below this must be uninstalled first (flags.must_uninstall_older)"},
    {"install.firewall_text", "firewall_ports", 66, KeyKind::kText, REF(firewallPorts), 0, 0, 0, nullptr, "\"\"", "firewall entries as raw lines; [[firewall]] entries follow them"},
    {"install.extra_space", "extra_space", 67, KeyKind::kInt, REF(extraSpace), 8, 0, INT64_MAX, nullptr, "0", "bytes added to the disk space needed"},
    {"pages.greeting_layout", "greeting_layout", 67, KeyKind::kEnum, REF(pageLayouts[kLayoutGreeting]), 4, 0, kU32, kLayout, "\"header\"", "greeting layout; \"plain\" shows a message box"},
    {"pages.language_layout", "language_layout", 67, KeyKind::kEnum, REF(pageLayouts[kLayoutLanguage]), 4, 0, kU32, kLayout, "\"header\"", "language page layout"},
    {"pages.licence_layout", "licence_layout", 67, KeyKind::kEnum, REF(pageLayouts[kLayoutLicence]), 4, 0, kU32, kLayout, "\"header\"", "licence page layout"},
    {"pages.readme_layout", "readme_layout", 67, KeyKind::kEnum, REF(pageLayouts[kLayoutReadme]), 4, 0, kU32, kLayout, "\"header\"", "readme page layout"},
    {"pages.directory_layout", "directory_layout", 67, KeyKind::kEnum, REF(pageLayouts[kLayoutChooseDirectory]), 4, 0, kU32, kLayout, "\"header\"", "choose-directory page layout"},
    {"pages.start_menu_layout", "start_menu_layout", 67, KeyKind::kEnum, REF(pageLayouts[kLayoutStartMenu]), 4, 0, kU32, kLayout, "\"header\"", "start-menu page layout"},
    {"pages.progress_layout", "progress_layout", 67, KeyKind::kEnum, REF(pageLayouts[kLayoutProgress]), 4, 0, kU32, kLayout, "\"header\"", "progress window layout"},
    {"pages.summary_layout", "summary_layout", 67, KeyKind::kEnum, REF(pageLayouts[kLayoutSummary]), 4, 0, kU32, kLayout, "\"header\"", "summary page layout"},
    {"uninstall.icon", "uninstaller_icon", 68, KeyKind::kFile, REF(uninstallerIcon), 0, 0, 0, nullptr, "none", ".ico file for the uninstaller"},
    {"shortcuts.root_command", "root_shortcut_command", 72, KeyKind::kWide, REF(rootShortcutCommand), 0, 0, 0, nullptr, "\"\"", "command of the root shortcut"},
    {"shortcuts.root_name", "root_shortcut_name", 72, KeyKind::kPath, REF(rootShortcutName), 0, 0, 0, nullptr, "\"\"", "name of the root shortcut"},
    {"shortcuts.pin_command", "pin_command", 72, KeyKind::kWide, REF(pinCommand), 0, 0, 0, nullptr, "\"\"", "program pinned to the taskbar"},
    {"shortcuts.pin_name", "pin_name", 72, KeyKind::kWide, REF(pinName), 0, 0, 0, nullptr, "\"\"", "name of the taskbar pin"},
    {"product.icon", "product_icon", 74, KeyKind::kFile, REF(productIcon), 0, 0, 0, nullptr, "none", ".ico file shown in the list of installed programs"},
};
const int kManifestKeyCount = sizeof(kManifestKeys) / sizeof(kManifestKeys[0]);

const ManifestKey* FindManifestKey(const char* key) {
  for (int i = 0; i < kManifestKeyCount; ++i)
    if (std::strcmp(kManifestKeys[i].key, key) == 0) return &kManifestKeys[i];
  return nullptr;
}
