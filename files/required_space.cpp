#include "files/required_space.h"

#include "base/drive.h"
#include "package/session_values.h"

namespace {

// Assumed when the drive does not say (a network share, a drive not ready).
constexpr int64_t kDefaultClusterSize = 4096;

int64_t RoundUpToCluster(int64_t size, int64_t cluster) {
    if (cluster < 2) return size;
    return (size + cluster - 1) / cluster * cluster;
}

}  // namespace

int64_t RequiredSpace(const String& path) {
    int64_t cluster = drive::ClusterSize(path);
    if (cluster <= 0) cluster = kDefaultClusterSize;
    int64_t total = UninstallerImageSize();
    for (int i = 0; i < FileCount(); ++i) total += RoundUpToCluster(PackageFileSize(i), cluster);
    return total + int64_t(Settings().extraSpace);
}
