#pragma once

// The greeting (string 1): a message box with OK and Cancel in the plain
// layout, a page otherwise, with the package's link. Cancel ends the
// installer with code 1 and no message.
void ShowGreeting();
