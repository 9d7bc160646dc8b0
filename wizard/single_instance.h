#pragma once

// One installer of this builder at a time, when the package asks for it: a
// named mutex held until the process ends.

// Refuses with string 91 and exit code 1 when another installer holds it.
void EnsureSingleInstance();
