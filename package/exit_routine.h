#pragma once

// The one way out of every run: the end of an installation or uninstallation,
// every refusal and cancellation, and the fatal-error handler.

// Closes the windows, the running log, the notification request and the
// firewall entry made for it, uninitialises COM and ends the process.
[[noreturn]] void ExitInstaller(int exitCode);

// The installer's fatal-error handler (start-up step 5): the message in a
// message box with the error icon, titled with string 21 or "Error", then
// the exit routine with code 1.
void RegisterInstallerFatalHandler();
