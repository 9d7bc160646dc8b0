#pragma once

// The registrations after the last file: every COM server of the run's list,
// then every type library, each under its own crash guard, so that one
// component that faults costs only its own registration.

void RegisterComServers();
void RegisterTypeLibraries();
