#include "builder/commands/build_command.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "builder/core/byte_writer.h"
#include "builder/manifest/manifest.h"
#include "builder/pe/pe_image.h"
#include "builder/pe/signing.h"
#include "builder/pe/uninstaller_icons.h"
#include "package/format.h"
#include "package/product_flags.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(fs::u8path(path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The runtime beside the builder (the release tree), in the installed
// prefix's share/keelhold, else in the Windows tree that sits next to the
// builder's tree during development.
std::string FindRuntime(const std::string& selfPath) {
  std::vector<fs::path> candidates;
  if (!selfPath.empty()) {
    fs::path dir = fs::u8path(selfPath).parent_path();
    candidates.push_back(dir / "keelhold-setup.exe");
    candidates.push_back(dir / ".." / "share" / "keelhold" / "keelhold-setup.exe");
    candidates.push_back(dir / ".." / ".." / "windows" / "bin" / "keelhold-setup.exe");
  }
#ifdef KH_DEFAULT_RUNTIME
  candidates.push_back(fs::u8path(KH_DEFAULT_RUNTIME));
#endif
  std::error_code ec;
  for (const fs::path& p : candidates)
    if (fs::is_regular_file(p, ec)) return p.lexically_normal().u8string();
  throw std::runtime_error(
      "no runtime found (keelhold-setup.exe beside the builder, in ../share/keelhold or in "
      "build/windows/bin); "
      "give --runtime PATH or package.runtime");
}

}  // namespace

uint64_t WriteInstaller(const BuildPlan& plan, const std::string& runtime, OutputSink* sink, PackageStats* stats,
                        const BuildProgress& progress, const std::string& signedUninstaller) {
  RuntimeLayout layout = InspectRuntime(runtime);
  // Data read from the file runs to the end of the installer, so the package
  // itself must end on the section alignment; otherwise the section is padded.
  const bool fromFile = plan.settings.dataFromFile != 0;
  const uint64_t at = SetupSectionOffset(runtime, layout);
  StreamedPackage package =
      StreamPackage(plan, fromFile ? layout.sectionAlignment : 0, sink, at, stats, progress);
  std::string carried;
  if (!signedUninstaller.empty()) {
    AppendU32(&carried, static_cast<uint32_t>(signedUninstaller.size()));
    carried += signedUninstaller;
    sink->WriteAt(at + package.size, carried);
  }
  // The headers go last: their sizes and sums cover the data area.
  const uint64_t contentEnd = at + package.size + carried.size();
  SetupSection section = PlanSetupSection(runtime, contentEnd - at, !fromFile);
  PatchImageChecksum(&package, ImageChecksum(section));
  pkg::ByteParitySum front, tail;
  front.Add(package.front.data(), package.front.size());
  tail.Add(carried.data(), carried.size());
  StorePeChecksum(&section, {front, package.dataSum, tail});
  sink->WriteAt(0, section.prefix);
  sink->WriteAt(at, package.front);
  sink->WriteZeros(contentEnd, section.tailPadding);
  return contentEnd + section.tailPadding;
}

std::string MakeInstaller(const BuildPlan& plan, const std::string& runtime, PackageStats* stats) {
  StringSink sink;
  WriteInstaller(plan, runtime, &sink, stats);
  return std::move(sink.bytes());
}

// The signature covers the whole file, so nothing may follow it; a package
// whose data runs to the end of the file would then count it as data.
SigningOptions ChosenSigning(const BuildRequest& request, const BuildPlan& plan) {
  if (request.noSign) return SigningOptions();
  SigningOptions s = request.signing.Enabled() ? request.signing : plan.signing;
  if (!s.Enabled()) return s;
  CheckSigningOptions(s);
  if (plan.settings.dataFromFile)
    throw std::runtime_error("package.data_from_file cannot be signed: its data must end the installer file, "
                             "where the signature goes");
  return s;
}

// The files a build writes beside its output on the way; each is removed at
// the end, whatever happens, unless it was renamed into place.
class ScratchFiles {
 public:
  explicit ScratchFiles(fs::path output) : output_(std::move(output)) {}
  ~ScratchFiles() {
    std::error_code ec;
    for (const fs::path& p : paths_) fs::remove(p, ec);
  }
  std::string Add(const char* suffix) {
    fs::path p = output_;
    p += suffix;
    paths_.push_back(p);
    return p.u8string();
  }

 private:
  fs::path output_;
  std::vector<fs::path> paths_;
};

void WriteWhole(const std::string& path, const std::string& bytes) {
  FileSink sink(path);
  sink.WriteAt(0, bytes);
  sink.Close();
}

// The uninstaller the runtime would make of the installer, signed apart: the
// runtime image with the uninstaller's icons already in place.
std::string SignedUninstaller(const SigningOptions& signing, const std::string& runtime, const std::string& icon,
                              ScratchFiles* scratch) {
  const std::string plain = scratch->Add(".uninstaller.partial");
  const std::string signedCopy = scratch->Add(".uninstaller-signed.partial");
  WriteWhole(plain, icon.empty() ? runtime : WithUninstallerIcons(runtime, icon));
  SignFile(signing, plain, signedCopy);
  return ReadFile(signedCopy);
}

BuildResult RunBuild(const BuildRequest& request, const BuildProgress& progress) {
  BuildPlan plan = LoadManifest(request.manifest);
  const SigningOptions signing = ChosenSigning(request, plan);
  BuildResult result;
  result.runtime = !request.runtime.empty() ? request.runtime
                   : !plan.runtimePath.empty() ? plan.runtimePath
                                               : FindRuntime(request.selfPath);
  result.output = !request.output.empty() ? request.output : plan.outputPath;
  if (result.output.empty()) throw std::runtime_error("no output file: give -o PATH or package.output");
  const std::string runtime = ReadFile(result.runtime);

  // Written beside the target and renamed, so a failed build never leaves a
  // truncated installer under the real name.
  const fs::path out = fs::u8path(result.output);
  ScratchFiles scratch(out);
  std::string uninstaller;
  if (signing.Enabled() && (plan.options.productFlags2 & pkg::kFlags2UninstallerImage)) {
    uninstaller = SignedUninstaller(signing, runtime, plan.settings.uninstallerIcon, &scratch);
    plan.options.productFlags2 |= pkg::kFlags2SignedUninstaller;
  }
  std::string finished = scratch.Add(".partial");
  {
    FileSink sink(finished);
    result.installerBytes = WriteInstaller(plan, runtime, &sink, &result.stats, progress, uninstaller);
    sink.Close();
  }
  // Signing last and apart: the unsigned bytes are the deterministic build.
  if (signing.Enabled()) {
    const std::string signedCopy = scratch.Add(".signed.partial");
    SignFile(signing, finished, signedCopy);
    finished = signedCopy;
    result.installerBytes = fs::file_size(fs::u8path(finished));
    result.signedInstaller = true;
  }
  std::error_code ec;
  fs::rename(fs::u8path(finished), out, ec);
  if (ec) throw std::runtime_error("cannot write " + result.output);
  result.files = plan.files.size();
  result.warnings = plan.warnings;
  return result;
}
