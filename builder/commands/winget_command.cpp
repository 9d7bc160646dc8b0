#include "builder/commands/winget_command.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "builder/core/file_digest.h"
#include "builder/manifest/manifest.h"
#include "builder/winget/winget_manifests.h"

namespace fs = std::filesystem;

namespace {

const char kUsage[] =
    "usage: keelhold-build winget MANIFEST --url URL [--installer FILE] [--id PUBLISHER.PRODUCT]\n"
    "           [--out DIR] [--singleton]\n";

struct WingetFile {
  std::string name, text;
};

// What one run writes: a singleton, or the version, defaultLocale and
// installer manifests a submission consists of.
std::vector<WingetFile> SubmissionFiles(const WingetFields& f, bool singleton) {
  if (singleton) return {{f.identifier + ".yaml", WingetSingletonManifest(f)}};
  return {{f.identifier + ".yaml", WingetVersionManifest(f)},
          {f.identifier + ".locale." + f.locale + ".yaml", WingetDefaultLocaleManifest(f)},
          {f.identifier + ".installer.yaml", WingetInstallerManifest(f)}};
}

void WriteFiles(const fs::path& folder, const std::vector<WingetFile>& files) {
  fs::create_directories(folder);
  for (const WingetFile& file : files) {
    fs::path p = folder / fs::u8path(file.name);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << file.text;
    out.close();
    if (!out) throw std::runtime_error("winget: cannot write " + p.u8string());
    std::printf("%s\n", p.u8string().c_str());
  }
}

}  // namespace

int RunWinget(const std::vector<std::string>& args) {
  std::string manifest, installer, out;
  bool singleton = false;
  WingetRequest request;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--url" && i + 1 < args.size()) request.url = args[++i];
    else if (a == "--installer" && i + 1 < args.size()) installer = args[++i];
    else if (a == "--id" && i + 1 < args.size()) request.identifier = args[++i];
    else if (a == "--out" && i + 1 < args.size()) out = args[++i];
    else if (a == "--singleton") singleton = true;
    else if (!a.empty() && a[0] != '-' && manifest.empty()) manifest = a;
    else return std::fputs(kUsage, stderr), 2;
  }
  if (manifest.empty() || request.url.empty()) return std::fputs(kUsage, stderr), 2;
  BuildPlan plan = LoadManifest(manifest);
  if (installer.empty()) installer = plan.outputPath;
  std::error_code ec;
  if (installer.empty() || !fs::is_regular_file(fs::u8path(installer), ec))
    throw std::runtime_error("winget: no installer to hash: build it, then give --installer FILE");
  request.sha256 = Sha256OfFile(installer);
  // Printed alone, the installer manifest is a part for the publisher's own
  // tooling; everything else is a whole submission and needs its texts.
  request.submission = singleton || !out.empty();
  WingetFields fields = CheckedWingetFields(plan, request);
  if (out.empty()) {
    std::fputs((singleton ? WingetSingletonManifest(fields) : WingetInstallerManifest(fields)).c_str(), stdout);
    return 0;
  }
  WriteFiles(fs::u8path(out) / fs::u8path(WingetSubmissionFolder(fields)), SubmissionFiles(fields, singleton));
  return 0;
}
