#pragma once

// Driver packages: the run's INF files copied into the system's driver store
// (each under its own crash guard), and at uninstallation removed from it by
// the names the store gave them.

void InstallDrivers();
void RemoveDriverPackagesStep();
