#include "builder/writer/settings_values.h"

#include <cstring>
#include <functional>

#include "package/format.h"

namespace {

FieldValue Number(uint64_t v) {
  FieldValue f;
  f.number = v;
  return f;
}
FieldValue Real(double v) {
  FieldValue f;
  f.real = v;
  return f;
}
FieldValue Text(const std::string& v) {
  FieldValue f;
  f.bytes = v;
  return f;
}
FieldValue Wide(const std::u16string& v) {
  FieldValue f;
  f.wide = v;
  return f;
}
FieldValue Time(const PackageDateTime& v) {
  FieldValue f;
  f.time = v;
  return f;
}
FieldValue Blobs(const std::vector<Bytes>& v) {
  FieldValue f;
  f.blobs = v;
  return f;
}
template <typename T, typename F>
FieldValue Elements(const std::vector<T>& list, F members) {
  FieldValue f;
  for (const T& item : list) f.elements.push_back(members(item));
  return f;
}

using Getter = std::function<FieldValue(const PackageSettings&)>;
struct Binding {
  const char* row;
  Getter get;
};

// Field-table row name -> the builder's value. Names are the format's own.
const Binding kBindings[] = {
    {"product_flags", [](const PackageSettings& s) { return Number(s.productFlags); }},
    {"automatic_override", [](const PackageSettings& s) { return Number(s.automaticOverride); }},
    {"taskbar_text", [](const PackageSettings& s) { return Text(s.taskbarText); }},
    {"display_title", [](const PackageSettings& s) { return Wide(s.displayTitle); }},
    {"title_size", [](const PackageSettings& s) { return Real(s.titleSize); }},
    {"dialog_position", [](const PackageSettings& s) { return Number(s.dialogPosition); }},
    {"min_step_time", [](const PackageSettings& s) { return Number(s.minimumStepTime); }},
    {"shortcut_mode", [](const PackageSettings& s) { return Number(s.shortcutMode); }},
    {"uninstaller_time", [](const PackageSettings& s) { return Time(s.uninstallerTime); }},
    {"publisher", [](const PackageSettings& s) { return Text(s.publisher); }},
    {"product_name", [](const PackageSettings& s) { return Text(s.productName); }},
    {"description", [](const PackageSettings& s) { return Text(s.description); }},
    {"bitness", [](const PackageSettings& s) { return Number(s.bitness); }},
    {"shared_location", [](const PackageSettings& s) { return Number(s.sharedLocation); }},
    {"shared_folder", [](const PackageSettings& s) { return Text(s.sharedFolder); }},
    {"removable_shared_folder", [](const PackageSettings& s) { return Text(s.removableSharedFolder); }},
    {"start_menu_folder", [](const PackageSettings& s) { return Wide(s.startMenuFolder); }},
    {"product_version", [](const PackageSettings& s) { return Text(s.productVersion); }},
    {"default_directory", [](const PackageSettings& s) { return Text(s.defaultDirectory); }},
    {"product_registry_key", [](const PackageSettings& s) { return Text(s.productRegistryKey); }},
    {"registry2_text", [](const PackageSettings& s) { return Text(s.registryEntries); }},
    {"bitmap_size", [](const PackageSettings& s) { return Number(s.bitmapSize); }},
    {"stretch_mode", [](const PackageSettings& s) { return Number(s.stretchMode); }},
    {"greeting_link", [](const PackageSettings& s) { return Text(s.greetingLink); }},
    {"licence_texts", [](const PackageSettings& s) { return Blobs(s.licences); }},
    {"readme_texts", [](const PackageSettings& s) { return Blobs(s.readmes); }},
    {"uninstall_subfolder", [](const PackageSettings& s) { return Text(s.uninstallSubfolder); }},
    {"uninstaller_file_name", [](const PackageSettings& s) { return Text(s.uninstallerFileName); }},
    {"uninstall_key_name", [](const PackageSettings& s) { return Text(s.uninstallKeyName); }},
    {"directory_registry_value", [](const PackageSettings& s) { return Text(s.directoryRegistryValue); }},
    {"caption", [](const PackageSettings& s) { return Wide(s.caption); }},
    {"side_picture_frame", [](const PackageSettings& s) { return Number(s.sidePictureFrame); }},
    {"title_colour", [](const PackageSettings& s) { return Number(s.titleColour); }},
    {"title_shadow", [](const PackageSettings& s) { return Number(s.titleShadow); }},
    {"title_position", [](const PackageSettings& s) { return Number(s.titlePosition); }},
    {"title_font", [](const PackageSettings& s) { return Text(s.titleFont); }},
    {"top_colour", [](const PackageSettings& s) { return Number(s.topColour); }},
    {"bottom_colour", [](const PackageSettings& s) { return Number(s.bottomColour); }},
    {"background_picture", [](const PackageSettings& s) { return Text(s.backgroundPicture); }},
    {"bitmap_tpi", [](const PackageSettings& s) { return Number(s.bitmapTransparentIndex); }},
    {"copyright_position", [](const PackageSettings& s) { return Number(s.copyrightPosition); }},
    {"copyright_colour", [](const PackageSettings& s) { return Number(s.copyrightColour); }},
    {"copyright_size", [](const PackageSettings& s) { return Real(s.copyrightSize); }},
    {"copyright_text", [](const PackageSettings& s) { return Wide(s.copyrightText); }},
    {"copyright_font", [](const PackageSettings& s) { return Text(s.copyrightFont); }},
    {"master_product_key", [](const PackageSettings& s) { return Text(s.masterKey); }},
    {"master_product_name", [](const PackageSettings& s) { return Text(s.masterName); }},
    {"desktop_folder", [](const PackageSettings& s) { return Text(s.desktopFolder); }},
    {"desktop_icon", [](const PackageSettings& s) { return Text(s.desktopIcon); }},
    {"pre_install_batch", [](const PackageSettings& s) { return Text(s.preInstallBatch); }},
    {"post_install_batch", [](const PackageSettings& s) { return Text(s.postInstallBatch); }},
    {"install_exit_batch", [](const PackageSettings& s) { return Text(s.installExitBatch); }},
    {"uninstall_batch1", [](const PackageSettings& s) { return Text(s.uninstallBatch1); }},
    {"uninstall_batch2", [](const PackageSettings& s) { return Text(s.uninstallBatch2); }},
    {"upgrade_batch", [](const PackageSettings& s) { return Text(s.upgradeBatch); }},
    {"reinstall_batch", [](const PackageSettings& s) { return Text(s.reinstallBatch); }},
    {"reserved", [](const PackageSettings&) { return Text(std::string(20, '\0')); }},
    {"excluded_systems", [](const PackageSettings& s) { return Number(s.excludedSystems); }},
    {"data_from_file", [](const PackageSettings& s) { return Number(s.dataFromFile); }},
    {"finish_program", [](const PackageSettings& s) { return Text(s.finishProgram); }},
    {"finish_command", [](const PackageSettings& s) { return Text(s.finishCommand); }},
    {"finish_document", [](const PackageSettings& s) { return Text(s.finishDocument); }},
    {"notify_install", [](const PackageSettings& s) { return Text(s.notifyInstall); }},
    {"notify_upgrade", [](const PackageSettings& s) { return Text(s.notifyUpgrade); }},
    {"notify_downgrade", [](const PackageSettings& s) { return Text(s.notifyDowngrade); }},
    {"notify_reinstall", [](const PackageSettings& s) { return Text(s.notifyReinstall); }},
    {"notify_uninstall", [](const PackageSettings& s) { return Text(s.notifyUninstall); }},
    {"upgrade_minimum", [](const PackageSettings& s) { return Text(s.upgradeMinimum); }},
    {"no_downgrade_below", [](const PackageSettings& s) { return Text(s.noDowngradeBelow); }},
    {"password", [](const PackageSettings& s) { return Text(s.password); }},
    {"must_uninstall_below", [](const PackageSettings& s) { return Text(s.mustUninstallBelow); }},
    {"firewall_ports", [](const PackageSettings& s) { return Text(s.firewallPorts); }},
    {"extra_space", [](const PackageSettings& s) { return Number(s.extraSpace); }},
    {"greeting_layout", [](const PackageSettings& s) { return Number(s.pageLayouts[kLayoutGreeting]); }},
    {"language_layout", [](const PackageSettings& s) { return Number(s.pageLayouts[kLayoutLanguage]); }},
    {"licence_layout", [](const PackageSettings& s) { return Number(s.pageLayouts[kLayoutLicence]); }},
    {"readme_layout", [](const PackageSettings& s) { return Number(s.pageLayouts[kLayoutReadme]); }},
    {"directory_layout", [](const PackageSettings& s) { return Number(s.pageLayouts[kLayoutChooseDirectory]); }},
    {"start_menu_layout", [](const PackageSettings& s) { return Number(s.pageLayouts[kLayoutStartMenu]); }},
    {"progress_layout", [](const PackageSettings& s) { return Number(s.pageLayouts[kLayoutProgress]); }},
    {"summary_layout", [](const PackageSettings& s) { return Number(s.pageLayouts[kLayoutSummary]); }},
    {"uninstaller_icon", [](const PackageSettings& s) { return Text(s.uninstallerIcon); }},
    {"deletions", [](const PackageSettings& s) {
       return Elements(s.deletions, [](const FileDeletion& d) {
         return std::vector<FieldValue>{Text(d.pattern), Number(d.conditionKind), Text(d.conditionValue),
                                        Number(d.flags)};
       });
     }},
    {"associations", [](const PackageSettings& s) {
       return Elements(s.associations, [](const FileAssociation& a) {
         return std::vector<FieldValue>{Number(a.kind), Text(a.extension), Text(a.className),
                                        Text(a.description), Text(a.verb), Text(a.verbLabel),
                                        Text(a.command), Wide(a.language), Text(a.icon)};
       });
     }},
    {"shortcuts", [](const PackageSettings& s) {
       return Elements(s.shortcuts, [](const ShortcutEntry& e) {
         return std::vector<FieldValue>{Text(e.target), Text(e.name), Text(e.icon), Text(e.arguments),
                                        Text(e.workingFolder), Number(e.desktop), Number(e.startMenu),
                                        Number(e.startup), Text(e.otherFolder), Number(e.showMode),
                                        Number(e.permanent)};
       });
     }},
    {"root_shortcut_command", [](const PackageSettings& s) { return Wide(s.rootShortcutCommand); }},
    {"root_shortcut_name", [](const PackageSettings& s) { return Text(s.rootShortcutName); }},
    {"pin_command", [](const PackageSettings& s) { return Wide(s.pinCommand); }},
    {"pin_name", [](const PackageSettings& s) { return Wide(s.pinName); }},
    {"uninstall_values", [](const PackageSettings& s) {
       return Elements(s.uninstallValues, [](const UninstallValue& v) {
         return std::vector<FieldValue>{Text(v.name), Number(v.kind), Text(v.text)};
       });
     }},
    {"product_icon", [](const PackageSettings& s) { return Text(s.productIcon); }},
    {"closing_rules", [](const PackageSettings& s) {
       return Elements(s.closeRules, [](const CloseRule& c) {
         return std::vector<FieldValue>{Text(c.classPattern), Text(c.titlePattern), Text(c.applicationName),
                                        Number(c.kind), Number(c.passMask)};
       });
     }},
    {"language_count", [](const PackageSettings& s) { return Number(s.languages.size()); }},
    {"string_count", [](const PackageSettings& s) { return Number(s.strings.size()); }},
    {"language_names", [](const PackageSettings& s) {
       FieldValue f;
       f.names = s.languages;
       return f;
     }},
    {"strings", [](const PackageSettings& s) {
       FieldValue f;
       f.table = s.strings;
       return f;
     }},
    {"end_mark", [](const PackageSettings&) { return Number(pkg::kSettingsEndMark); }},
};

}  // namespace

std::vector<FieldValue> SettingsRows(const PackageSettings& s) {
  std::vector<FieldValue> rows;
  for (size_t i = 0; i < pkg::kSettingsFieldRows; ++i) {
    const Binding* found = nullptr;
    for (const Binding& b : kBindings)
      if (std::strcmp(b.row, pkg::kSettingsFields[i].name) == 0) found = &b;
    // A row without a binding is a builder bug: the format gained a field.
    rows.push_back(found ? found->get(s) : FieldValue());
  }
  return rows;
}

bool HasSettingsBinding(const char* row) {
  for (const Binding& b : kBindings)
    if (std::strcmp(b.row, row) == 0) return true;
  return false;
}
