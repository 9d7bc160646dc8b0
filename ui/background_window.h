#pragma once

// The borderless window behind the wizard for the whole run: a vertical
// gradient, the package's picture, the product title and a copyright line.
// It owns the pages and message boxes and carries the taskbar button.

// Creates it (kept as the session's background window) unless the package
// asks for none; the fatal path when the system refuses the window.
void CreateBackgroundWindow();
// The same without the fatal path: false, with the system's error code in
// *error, when the window cannot be made (a session without a desktop).
bool TryCreateBackgroundWindow(unsigned long* error);
// Repaints everything: after the settings are complete, after a language
// change and whenever the default title changes.
void RedrawBackgroundWindow();
void BringBackgroundToFront();
// The exit routine destroys it.
