#pragma once

// The notification request: the product's address, with "%version%"
// replaced, requested once on a thread of its own after an installation or
// an uninstallation. Publishers count runs with it; nothing waits for its
// answer but the exit routine, and that no longer than the time limit.

#include "base/fr_core.h"

// What the request may take, counted from its start: the exit routine
// waits no longer.
constexpr int kNotificationTimeLimitMs = 10000;

// The address with every "%version%" (letter case ignored) replaced.
String NotificationUrl(const String& address, const String& version);

// Starts the request of address on the session's notifyThread; nothing when
// address is empty. The system's Internet functions go first (the user's
// proxy, TLS); when they fail, an "http:" address is requested once by the
// library's own client.
void StartNotificationRequest(const String& address, const String& version);

// The address of this installation's kind (upgrade, downgrade,
// reinstallation, new installation, tested in that order) and of an
// uninstallation; empty when there is none.
const String& InstallNotificationAddress();
const String& UninstallNotificationAddress();

// Their requests, each with the product version.
void StartInstallNotification();
void StartUninstallNotification();

// The exit routine's wait: until the request ends or its time is up.
void WaitForNotificationRequest();
