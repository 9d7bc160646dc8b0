#pragma once

// An installation stopped midway (a cancel, package damage found late) takes
// back what it did, so that the machine ends as it was: the run is
// registered as a finished run would be (uninstaller, uninstall entry,
// Uninstall.DAT from its own lists), and the registered uninstaller then
// removes it quietly. What that cannot remove stays registered, so the
// product remains removable. Over an earlier installation of the product
// nothing can bring back the files this run replaced: the run is registered
// and kept. A package without uninstall support has nothing to register; its
// files stay.

// Called once the package data is verified, before the first deletion or
// file: a run stopped earlier has made only its folders, which the exit
// routine removes when they are empty.
void ArmRollback();
