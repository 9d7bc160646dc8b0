#include "builder/build_command.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "builder/manifest.h"
#include "builder/pe_image.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(fs::u8path(path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The runtime beside the builder (an installed pair), else in the Windows
// tree that sits next to the builder's tree during development.
std::string FindRuntime(const std::string& selfPath) {
  std::vector<fs::path> candidates;
  if (!selfPath.empty()) {
    fs::path dir = fs::u8path(selfPath).parent_path();
    candidates.push_back(dir / "keelhold-setup.exe");
    candidates.push_back(dir / ".." / ".." / "windows" / "bin" / "keelhold-setup.exe");
  }
#ifdef KH_DEFAULT_RUNTIME
  candidates.push_back(fs::u8path(KH_DEFAULT_RUNTIME));
#endif
  std::error_code ec;
  for (const fs::path& p : candidates)
    if (fs::is_regular_file(p, ec)) return p.lexically_normal().u8string();
  throw std::runtime_error(
      "no runtime found (keelhold-setup.exe beside the builder or in build/windows/bin); "
      "give --runtime PATH or package.runtime");
}

}  // namespace

Installer AssembleInstaller(const BuildPlan& plan, const std::string& runtime, PackageStats* stats) {
  RuntimeLayout layout = InspectRuntime(runtime);
  // Data read from the file runs to the end of the installer, so the package
  // itself must end on the section alignment; otherwise the section is padded.
  const bool fromFile = plan.settings.dataFromFile != 0;
  Package package = BuildPackage(plan, fromFile ? layout.sectionAlignment : 0, stats);
  return AppendSetupSection(runtime, std::move(package), !fromFile);
}

std::string MakeInstaller(const BuildPlan& plan, const std::string& runtime, PackageStats* stats) {
  return AssembleInstaller(plan, runtime, stats).Join();
}

BuildResult RunBuild(const BuildRequest& request) {
  BuildPlan plan = LoadManifest(request.manifest);
  BuildResult result;
  result.runtime = !request.runtime.empty() ? request.runtime
                   : !plan.runtimePath.empty() ? plan.runtimePath
                                               : FindRuntime(request.selfPath);
  result.output = !request.output.empty() ? request.output : plan.outputPath;
  if (result.output.empty()) throw std::runtime_error("no output file: give -o PATH or package.output");
  Installer installer = AssembleInstaller(plan, ReadFile(result.runtime), &result.stats);

  // Written beside the target and renamed, so a failed build never leaves a
  // truncated installer under the real name.
  fs::path out = fs::u8path(result.output);
  fs::path temp = out;
  temp += ".partial";
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    if (!f) throw std::runtime_error("cannot write " + temp.u8string());
    installer.WriteTo(f);
    f.close();
    if (!f) throw std::runtime_error("cannot write " + temp.u8string());
  }
  std::error_code ec;
  fs::rename(temp, out, ec);
  if (ec) {
    fs::remove(temp, ec);
    throw std::runtime_error("cannot write " + result.output);
  }
  result.installerBytes = installer.Size();
  result.files = plan.files.size();
  result.warnings = plan.warnings;
  return result;
}
