#pragma once
// The progress of a long build on one line of a terminal: files and bytes
// done, the rate and the time left. Redrawn at most every 100 ms and wiped
// before the closing line.
#include <chrono>
#include <cstdio>
#include <string>

#include "builder/writer/package_writer.h"

class ProgressLine {
 public:
  explicit ProgressLine(std::FILE* out) : out_(out), start_(std::chrono::steady_clock::now()) {}
  ~ProgressLine() { Clear(); }
  void Update(const BuildPosition& at);
  void Clear();

  // The line's text after `seconds`, without the carriage return.
  static std::string Text(const BuildPosition& at, double seconds);
  // Whether a line is wanted: a terminal, and not --quiet.
  static bool Wanted(std::FILE* out, bool quiet);

 private:
  std::FILE* out_;
  std::chrono::steady_clock::time_point start_, last_;
  size_t shown_ = 0;  // length of the line on screen
};
