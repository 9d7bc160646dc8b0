#pragma once

// Fonts: registered right after their file is written into the Fonts folder,
// and at uninstallation taken out of the font table, the Fonts key and the
// Fonts folder again ("ProductFonts" of the uninstall key lists them).

#include "base/fr_core.h"

class RegistryKey;

// label: the font's registered name (UTF-8); name: its file name inside the
// font folder; path: where it was written (narrow path).
void RegisterFont(const String& label, const String& name, const String& path);

void RemoveProductFontsStep(RegistryKey& uninstallKey);

// The "ProductFonts" text of an installation over an earlier one: this run's
// fonts, then those of the earlier installation that this run did not install
// again (by file name), whose removal would otherwise be forgotten.
String MergedProductFonts(const String& runFonts, const String& earlierFonts);

// Tells running programs that the font table changed (a program that hangs
// does not hold the installation up).
void BroadcastFontChange();
