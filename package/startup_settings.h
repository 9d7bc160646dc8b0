#pragma once

// The start-up acts made at fixed points of the settings reading that need
// only the session: the automatic-mode override (after field 2), the product
// name with its placeholders (after fields 11 and 12) and the settings that
// default to the product's name (after field 80). The acts of
// other subsystems at those points are the hooks, set by start-up: the
// background window (after field 6, before the settings checksum), the
// file-system redirection (after 13) and the default directory (after 19).

#include "package/session.h"
#include "package/settings_reader.h"

namespace pkg {

class StartupSettingsObserver : public SettingsObserver {
public:
    typedef void (*Hook)(InstallSession& session);

    explicit StartupSettingsObserver(InstallSession& session) : session_(session) {}
    void AfterField(int number, PackageSettings& settings) override;

    Hook afterBackgroundFields = nullptr;  // field 6
    Hook afterBitness = nullptr;           // field 13
    Hook afterDefaultDirectory = nullptr;  // field 19

    // The running system's name for "<os>" (wide and ANSI), given by start-up
    // because only it can ask the system.
    String systemNameW, systemNameA;

private:
    void ApplyNameDefaults(PackageSettings& settings);

    InstallSession& session_;
};

}  // namespace pkg
