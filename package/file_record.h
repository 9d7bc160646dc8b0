#pragma once

// One decoded file record of the data area.

#include <cstdint>

#include "base/string.h"
#include "package/stream_reader.h"

namespace pkg {

struct FileRecord {
    int32_t index = -1;       // position in the package, 0-based
    String name;              // relative to its destination; may contain '\'
    uint32_t kind = 0;        // destination kind: 0, 1, 4..12
    uint32_t flags = 0;
    int32_t attributes = -1;  // -1: none to set
    PackageDateTime time;
    String label;             // version, font, applet or shortcut name by kind
    String shortcutIcon;      // only with flags 0x1 or 0x2
    String arguments;
    String subfolder;         // empty: the kind's own folder
    String workingFolder;
    int32_t uiLevel = 0;      // only kind 11
    // The content, by reference into the reader's item stream: valid until
    // the next record is pulled. A streamed record (one too large to decode
    // whole) has none here: DataArea::ReadContent hands it out in pieces.
    const uint8_t* content = nullptr;
    uint32_t contentSize = 0;
    bool streamed = false;
};

}  // namespace pkg
