#pragma once

// The exit routine and the installer's fatal-error handler, both registered
// at start-up.

// Makes ExitInstaller close the windows, the running log, the notification
// request and the firewall entry made for it, uninitialise COM and end the
// process.
void RegisterExitRoutine();

// The installer's fatal-error handler (start-up step 5): the message in a
// message box with the error icon, titled with string 21 or "Error", then
// the exit routine with code 1.
void RegisterInstallerFatalHandler();
