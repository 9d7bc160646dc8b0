#pragma once

// The language page: shown before any other page when the package has more
// than one language and the run is interactive. It switches the texts, its
// own and the background title's, live as the selection moves; Cancel ends
// the installer with code 1 and no message. Afterwards the default title is
// string 0 of the chosen language.
void ChooseLanguage();
