#pragma once

// File associations: the installation points each extension at its class
// and gives the class a description, an icon and one shell verb; the
// uninstallation takes that away again. Every default value the
// installation overwrites is first kept in the backup value
// ("<product> Backup") of the same key and put back on removal.
//
// An extension that already has a class can be adopted (the package's class
// empty or "!Name"): the class keeps its name and description and only gains
// the verb. Removal never deletes a key that was there before the
// installation: each [Associations] line names the keys the installation
// created, one letter each:
//   e extension   o its OpenWithProgids   p the class's value in it
//   c class       i DefaultIcon   s shell   v the verb   m its command
//   d the shell's default verb was set

#include "base/fr_core.h"

// The value name of the backups: the product name + " Backup", without
// backslashes, CR, LF and tabs (ANSI).
String AssociationBackupName();

// Install step (guarded by the caller's sequence: a crash is reported with
// its own text and the remaining entries are skipped).
void InstallAssociations();

// Removal step: every [Associations] record in file order; false when there
// were none.
bool RemoveAssociations();
