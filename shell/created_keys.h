#pragma once

// Registry keys the installation created, so that removal deletes a key only
// when it was not there before: the product key of a name that another
// vendor also uses ("Policies"), or a key that a registry entry only adds a
// value to, stays with what else is in it. Each chain of keys that was
// missing is recorded by its topmost key in Uninstall.DAT's [Created], rooted
// ("\HKLM\...", "\HKU\<sid>\..." for a user's hive). An Uninstall.DAT of an
// installation that did not record them counts every key as created, as
// removal always did.

#include "base/fr_core.h"
#include "base/registry.h"

// OpenPath (creating) with the part of fullPathW (rooted, UTF-16) that was
// missing recorded.
int OpenPathNotingCreated(RegistryKey& key, const String& fullPathW, unsigned options, REGSAM access);

// Creates subKeyW in every user's hive, recording per hive what was missing.
void CreateKeyForAllUsersNotingCreated(const String& subKeyW, unsigned view);

// For an entry the uninstaller alone acts on (the product writes the value
// itself later): records what of the key is missing now, without creating
// it, so that the key the product makes counts as the product's.
void NoteMissingKey(const String& fullPathW, unsigned view);
void NoteMissingKeyForAllUsers(const String& subKeyW, unsigned view);

// Whether the key fullPathW (rooted, UTF-16) is one the installation created,
// or lies below one.
bool InstallationCreatedKey(const String& fullPathW);

// The rooted path of subKeyW in the hive of the user sid: "\HKU\<sid>\sub".
String UserHivePath(const String& sid, const String& subKeyW);

// ---- removal ----

// Deletes the key (full rooted path, or subKeyW in every user's hive) when it
// holds nothing and the installation created it.
void DeleteCreatedKeyIfEmpty(const String& fullPathW, unsigned view);
void DeleteCreatedKeyIfEmptyForAllUsers(const String& subKeyW, unsigned view);

// Deletes the value in every user's hive, and the key it emptied where the
// installation created that key.
void DeleteValueForAllUsersKeepingTheirKeys(const String& subKeyW, const String& nameW, unsigned view);

// The product key subKeyW ("Software\Maker\Product") with everything in
// it, under HKEY_LOCAL_MACHINE and in every user's hive, where the
// installation created it; then its parents while they are empty (the
// vendor key that the vendor's products share goes with the last of them),
// never "Software" itself. Parents of at most levels components are tried.
void DeleteCreatedProductKey(const String& subKeyW, unsigned view, int levels);
