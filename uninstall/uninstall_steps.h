#pragma once

// The removal steps of the uninstallation, each undoing one kind of change
// the installation made. They run in the order of RunRemovalSteps; a failing
// step adds to the FailureSummary or fails silently, and the next one runs.

#include "base/fr_core.h"

class RegistryKey;

// Every step in its order, with the status texts and progress positions
// between them. key is the product's open uninstall key.
void RunRemovalSteps(RegistryKey& key);

// Single steps, for tests and for the flow above.
void DeleteInstallLogStep();           // Install.LOG unless it is kept
void RemoveFilesAndValuesStep();       // removal entries: files and registry values
void CleanPendingAndConditionalStep(); // pending restart operations, conditional deletions
void RemoveFoldersStep();              // "~" entries, longest first, while empty
void RewriteUninstallDataStep();       // what is left, for a second run
void RemoveStartMenuFolderStep();
void RemoveRegistryValuesStep();       // [Registry] lines
void RemoveSharedFolderStep();
// Only when the FailureSummary is empty: the after-removal batch, then
// Uninstall.DAT and the uninstall key.
void FinalStepsOnSuccess(RegistryKey& key);

// Runs the batch held in the key's value name and deletes the value; a batch
// that cannot be started keeps its value and adds a FailureSummary entry
// (false). True also when there is none.
bool RunUninstallBatch(RegistryKey& key, const char* name, bool hidden);

// Removes folder (narrow path) when it is empty ("thumbs.db" and
// "desktop.ini" go first); false when it stays.
bool RemoveFolderIfEmpty(const String& folder);
