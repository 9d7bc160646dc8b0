/*
 * Turns a manifest's file pattern into a sorted list of files with size and time, and offers the
 * glob matching and date conversion that go with it. FindSourceFiles splits the pattern into a
 * literal root and a wildcard rest, walks the root and tests relative paths with GlobMatch. That
 * function cuts pattern and path into segments and compares them by recursion. Results reach the
 * caller's list after the whole search has succeeded, so a failure leaves it unchanged.
 */
#include "builder/manifest/source_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// Empty segments are dropped, so "a//b/" gives "a" and "b".
std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find('/', start);
    if (end == std::string::npos) end = s.size();
    if (end > start) parts.push_back(s.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool SegmentMatch(const char* p, const char* s) {
  for (; *p; ++p, ++s) {
    if (*p == '*') {
      // The star tries every tail of the segment, from the whole of it down to the empty end, and
      // so may stand for no characters at all.
      for (const char* t = s;; ++t) {
        if (SegmentMatch(p + 1, t)) return true;
        if (!*t) return false;
      }
    }
    if (!*s || (*p != '?' && *p != *s)) return false;
  }
  return !*s;
}

bool PartsMatch(const std::vector<std::string>& p, size_t i, const std::vector<std::string>& s,
                size_t j) {
  if (i == p.size()) return j == s.size();
  if (p[i] == "**") {
    for (size_t k = j; k <= s.size(); ++k)
      if (PartsMatch(p, i + 1, s, k)) return true;
    return false;
  }
  return j < s.size() && SegmentMatch(p[i].c_str(), s[j].c_str()) && PartsMatch(p, i + 1, s, j + 1);
}

bool StatFile(const std::string& path, uint64_t* size, int64_t* mtime) {
#ifdef _WIN32
  std::wstring wide = fs::u8path(path).wstring();
  struct _stat64 st;
  if (_wstat64(wide.c_str(), &st) != 0) return false;
#else
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
#endif
  *size = static_cast<uint64_t>(st.st_size);
  *mtime = static_cast<int64_t>(st.st_mtime);
  return true;
}

}  // namespace

bool GlobMatch(const std::string& pattern, const std::string& path) {
  return PartsMatch(Split(pattern), 0, Split(path), 0);
}

bool FindSourceFiles(const std::string& baseDir, const std::string& pattern,
                     const std::vector<std::string>& excludes, std::vector<SourceFile>* out,
                     std::string* error) {
  std::string normal = pattern;
  std::replace(normal.begin(), normal.end(), '\\', '/');
  // Split into the literal folder before the first wildcard and the rest.
  std::string root, rest;
  if (HasWildcard(normal)) {
    size_t wild = normal.find_first_of("*?");
    size_t slash = normal.rfind('/', wild);
    root = slash == std::string::npos ? "" : normal.substr(0, slash);
    rest = slash == std::string::npos ? normal : normal.substr(slash + 1);
    if (slash == 0) root = "/";
  } else {
    root = normal;
  }
  fs::path rootPath = fs::u8path(root.empty() ? "." : root);
  if (rootPath.is_relative()) rootPath = fs::u8path(baseDir) / rootPath;

  std::error_code ec;
  std::vector<SourceFile> found;
  auto add = [&](const fs::path& file, const std::string& relative) {
    SourceFile f;
    f.relative = relative;
    f.path = file.u8string();
    if (!StatFile(f.path, &f.size, &f.mtime)) {
      *error = "cannot read " + f.path;
      return false;
    }
    // An excluded file returns true as well: it is left out, but the walk goes on. False is kept
    // for errors.
    for (const std::string& ex : excludes)
      if (GlobMatch(ex, relative)) return true;
    found.push_back(f);
    return true;
  };

  // A file named directly takes its bare file name as relative path, and the excludes apply to it
  // too.
  if (rest.empty() && fs::is_regular_file(rootPath, ec)) {
    if (!add(rootPath, rootPath.filename().u8string())) return false;
  } else if (fs::is_directory(rootPath, ec)) {
    fs::recursive_directory_iterator it(rootPath, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      std::string relative = fs::relative(it->path(), rootPath, ec).generic_u8string();
      if (!rest.empty() && !GlobMatch(rest, relative)) continue;
      if (!add(it->path(), relative)) return false;
    }
    // A listing error ends the loop just as the last file does; without this test a half-read
    // folder would pass as complete.
    if (ec) {
      *error = "cannot list " + rootPath.u8string() + ": " + ec.message();
      return false;
    }
  } else {
    *error = "no such file or folder: " + rootPath.u8string();
    return false;
  }
  std::sort(found.begin(), found.end(),
            [](const SourceFile& a, const SourceFile& b) { return a.relative < b.relative; });
  // An empty result is an error for a wildcard pattern; a plain folder may be empty.
  if (found.empty() && HasWildcard(normal)) {
    *error = "the pattern matches no file: " + pattern;
    return false;
  }
  out->insert(out->end(), found.begin(), found.end());
  return true;
}

PackageDateTime UtcStamp(int64_t t) {
  // Civil date from days since 1970 (H. Hinnant's algorithm), no time zone involved.
  int64_t days = t / 86400, secs = t % 86400;
  // Division rounds towards zero, so -1 first gives day 0 and second -1; the correction makes it
  // day -1 and second 86399, the last second of 1969.
  if (secs < 0) {
    secs += 86400;
    --days;
  }
  days += 719468;
  // Years are counted from 1 March, which puts the leap day last. For time 0, day 719468 lies in
  // era 4, year 369 of it, day 306; mp is 10, so the month is January, and the year becomes 369 +
  // 1600 + 1 = 1970.
  int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  int64_t doe = days - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int64_t day = doy - (153 * mp + 2) / 5 + 1;
  int64_t month = mp < 10 ? mp + 3 : mp - 9;
  int64_t year = yoe + era * 400 + (month <= 2);
  PackageDateTime d;
  d.year = static_cast<int32_t>(year);
  d.month = static_cast<int32_t>(month);
  d.day = static_cast<int32_t>(day);
  d.hour = static_cast<int32_t>(secs / 3600);
  d.minute = static_cast<int32_t>(secs / 60 % 60);
  d.second = static_cast<int32_t>(secs % 60);
  return d;
}
