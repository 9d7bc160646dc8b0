// Manifests come from publishers' build trees, often generated: whatever the
// text, loading it ends in a plan or a ManifestError naming the place, never
// in a crash or another exception. The manifest's folder does not exist, so
// relative sources fail without reading the host's files.
#include "builder/manifest/manifest.h"

#include <stddef.h>
#include <stdint.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (64 << 10)) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    // Absolute sources would walk the host's file system.
    if (text.find("source") != std::string::npos &&
        (text.find('/') != std::string::npos || text.find("\\u") != std::string::npos ||
         text.find("\\U") != std::string::npos))
        return 0;
    try {
        LoadManifestText(text, "/nonexistent-kh-fuzz/product.toml");
    } catch (const ManifestError&) {
    }
    return 0;
}
