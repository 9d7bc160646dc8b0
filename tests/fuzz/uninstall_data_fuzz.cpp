// Uninstall.DAT is read back from a folder the user can write to: whatever it
// holds, reading it and writing it again must not crash.
#include "records/uninstall_data_text.h"

#include <stddef.h>
#include <stdint.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    String bytes;
    bytes.AppendBytes(data, (int)size);
    UninstallDataContent content;
    ParseUninstallData(bytes, content);
    String rewritten = FormatUninstallData(content);
    UninstallDataContent again;
    ParseUninstallData(rewritten, again);
    return 0;
}
