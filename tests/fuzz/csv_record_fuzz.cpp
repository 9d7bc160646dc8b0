// The comma-separated records of the package's registry-entry text and of
// Uninstall.DAT: any line parses without reading past it, and whatever fields
// a line gives are written back so that they parse to the same fields.
#include "package/csv.h"

#include <stddef.h>
#include <stdint.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    String line;
    line.AppendBytes(data, int(size));
    Vector<String> fields;
    int count = ParseCsvRecord(line, fields);
    if (count != fields.Count()) __builtin_trap();
    String written;
    AppendCsvRecord(written, fields);
    if (written.Len() < 2 || written.CStr()[written.Len() - 2] != '\r' || written.CStr()[written.Len() - 1] != '\n')
        __builtin_trap();
    String again(written.CStr(), written.Len() - 2);
    Vector<String> reread;
    ParseCsvRecord(again, reread);
    if (reread.Count() != fields.Count()) __builtin_trap();
    for (int i = 0; i < fields.Count(); ++i)
        if (!reread[i].Equals(fields[i])) __builtin_trap();
    return 0;
}
