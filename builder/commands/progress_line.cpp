#include "builder/commands/progress_line.h"

#ifdef _WIN32
#include <io.h>
#define KH_ISATTY _isatty
#define KH_FILENO _fileno
#else
#include <unistd.h>
#define KH_ISATTY isatty
#define KH_FILENO fileno
#endif

namespace {

constexpr double kMiB = 1024.0 * 1024.0;
constexpr auto kRedraw = std::chrono::milliseconds(100);

std::string Duration(double seconds) {
  char text[32];
  long s = static_cast<long>(seconds + 0.5);
  if (s >= 3600) std::snprintf(text, sizeof text, "%ld h %02ld min", s / 3600, s / 60 % 60);
  else if (s >= 60) std::snprintf(text, sizeof text, "%ld min %02ld s", s / 60, s % 60);
  else std::snprintf(text, sizeof text, "%ld s", s);
  return text;
}

}  // namespace

std::string ProgressLine::Text(const BuildPosition& at, double seconds) {
  char text[160];
  const double rate = seconds > 0 ? at.bytes / kMiB / seconds : 0;
  int n = std::snprintf(text, sizeof text, "%zu/%zu files, %.1f/%.1f MiB, %.1f MiB/s", at.files, at.totalFiles,
                        at.bytes / kMiB, at.totalBytes / kMiB, rate);
  std::string line(text, n > 0 ? static_cast<size_t>(n) : 0);
  // The time left only once the rate means something.
  if (rate > 0 && at.bytes > 0 && seconds >= 0.5)
    line += ", " + Duration((at.totalBytes - at.bytes) / kMiB / rate) + " left";
  return line;
}

bool ProgressLine::Wanted(std::FILE* out, bool quiet) { return !quiet && KH_ISATTY(KH_FILENO(out)); }

void ProgressLine::Update(const BuildPosition& at) {
  auto now = std::chrono::steady_clock::now();
  if (shown_ > 0 && now - last_ < kRedraw && at.files != at.totalFiles) return;
  last_ = now;
  std::string line = Text(at, std::chrono::duration<double>(now - start_).count());
  // Blanks cover what is left of a longer earlier line.
  size_t width = line.size();
  if (line.size() < shown_) line.append(shown_ - line.size(), ' ');
  std::fprintf(out_, "\r%s", line.c_str());
  std::fflush(out_);
  shown_ = width;
}

void ProgressLine::Clear() {
  if (shown_ == 0) return;
  std::fprintf(out_, "\r%s\r", std::string(shown_, ' ').c_str());
  std::fflush(out_);
  shown_ = 0;
}
