// keelhold-build: turns a manifest and a folder of files into an installer,
// and decodes installers for review.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

#include "builder/commands/build_command.h"
#include "builder/commands/inspect_command.h"
#include "builder/manifest/key_reference.h"
#include "builder/manifest/manifest.h"
#include "builder/manifest/manifest_schema.h"
#include "builder/commands/progress_line.h"
#include "builder/core/text.h"
#include "builder/translations/builtin_languages.h"
#include "builder/commands/winget_command.h"

namespace {

const char kUsage[] =
    "usage: keelhold-build build MANIFEST [-o OUTPUT] [--runtime RUNTIME] [--quiet]\n"
    "           [--sign-pkcs12 FILE | --sign-cert FILE --sign-key FILE]\n"
    "           [--sign-password-env VARIABLE] [--sign-timestamp URL] [--no-sign]\n"
    "       keelhold-build inspect INSTALLER [--json]\n"
    "       keelhold-build winget MANIFEST --url URL [--installer FILE] [--id PUBLISHER.PRODUCT]\n"
    "           [--out DIR] [--singleton]\n"
    "       keelhold-build keys          (the manifest keys, as Markdown)\n"
    "       keelhold-build schema        (the manifest's JSON Schema, for editors)\n"
    "       keelhold-build languages     (the built-in string tables: name, locale, English name)\n";

std::vector<std::string> Arguments(int argc, char** argv) {
  std::vector<std::string> args;
#ifdef _WIN32
  // The wide command line, so that paths outside the ANSI code page survive.
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; wide && i < count; ++i) args.push_back(std::filesystem::path(wide[i]).u8string());
  LocalFree(wide);
  (void)argc, (void)argv;
#else
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
#endif
  return args;
}

std::string SelfPath(const char* argv0) {
  std::error_code ec;
#ifdef _WIN32
  wchar_t buffer[32768];
  DWORD n = GetModuleFileNameW(nullptr, buffer, 32768);
  if (n > 0 && n < 32768) return std::filesystem::path(std::wstring(buffer, n)).u8string();
#else
  std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return p.u8string();
#endif
  return argv0 ? argv0 : "";
}

// The field of a --sign-* flag, or null.
std::string* SigningFlag(SigningOptions* o, const std::string& flag) {
  if (flag == "--sign-pkcs12") return &o->pkcs12;
  if (flag == "--sign-cert") return &o->certificate;
  if (flag == "--sign-key") return &o->key;
  if (flag == "--sign-password-env") return &o->passwordEnv;
  if (flag == "--sign-timestamp") return &o->timestampUrl;
  return nullptr;
}

int Build(const std::vector<std::string>& args, const char* argv0) {
  BuildRequest request;
  bool quiet = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if ((a == "-o" || a == "--output") && i + 1 < args.size()) {
      request.output = args[++i];
    } else if (a == "--runtime" && i + 1 < args.size()) {
      request.runtime = args[++i];
    } else if (a == "--quiet" || a == "-q") {
      quiet = true;
    } else if (a == "--no-sign") {
      request.noSign = true;
    } else if (std::string* value = SigningFlag(&request.signing, a); value && i + 1 < args.size()) {
      *value = args[++i];
    } else if (!a.empty() && a[0] != '-' && request.manifest.empty()) {
      request.manifest = a;
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (request.manifest.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  request.selfPath = SelfPath(argv0);
  auto start = std::chrono::steady_clock::now();
  BuildResult r;
  {
    // Only for a person watching: a pipe or a log gets the closing line alone.
    ProgressLine line(stderr);
    BuildProgress progress;
    if (ProgressLine::Wanted(stderr, quiet)) progress = [&](const BuildPosition& at) { line.Update(at); };
    r = RunBuild(request, progress);
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (const std::string& warning : r.warnings) std::fprintf(stderr, "warning: %s\n", warning.c_str());
  if (!quiet)
    std::printf("%s: %zu files, %llu bytes of content, %zu chunks on %u threads, %llu bytes, %.2f s\n",
                r.output.c_str(), r.files, static_cast<unsigned long long>(r.stats.contentBytes),
                r.stats.chunks, r.stats.threads, static_cast<unsigned long long>(r.installerBytes),
                seconds);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args = Arguments(argc, argv);
  if (args.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    if (args[0] == "build") return Build(args, argc > 0 ? argv[0] : nullptr);
    if (args[0] == "inspect") return RunInspect(args);
    if (args[0] == "winget") return RunWinget(args);
    if (args[0] == "schema") {
      std::fputs(ManifestJsonSchema().c_str(), stdout);
      return 0;
    }
    if (args[0] == "keys") {
      std::fputs(KeyReferenceMarkdown().c_str(), stdout);
      return 0;
    }
    if (args[0] == "languages") {
      std::fputs(BuiltinLanguageList().c_str(), stdout);
      return 0;
    }
    if (args[0] == "--help" || args[0] == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
  } catch (const ManifestError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "keelhold-build: %s\n", e.what());
    return 1;
  }
  std::fputs(kUsage, stderr);
  return 2;
}
