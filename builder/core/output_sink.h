#pragma once
// Where an installer is written: a file on disk (the build command) or a
// string (tests). The data area is streamed to its place first; the headers
// before it are written last, once their sizes and sums are known.
#include <cstdint>
#include <cstdio>
#include <string>

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // Both throw std::runtime_error on failure. Writing past the end grows the
  // output (a gap reads as zeros).
  virtual void WriteAt(uint64_t offset, const char* data, size_t n) = 0;
  virtual void ReadAt(uint64_t offset, char* data, size_t n) = 0;
  void WriteAt(uint64_t offset, const std::string& s) { WriteAt(offset, s.data(), s.size()); }
  void WriteZeros(uint64_t offset, uint64_t n);
  // Moves [from, from + length) up by `by` bytes, the last block first.
  void MoveUp(uint64_t from, uint64_t length, uint64_t by);
};

class StringSink : public OutputSink {
 public:
  void WriteAt(uint64_t offset, const char* data, size_t n) override;
  void ReadAt(uint64_t offset, char* data, size_t n) override;
  using OutputSink::WriteAt;
  std::string& bytes() { return bytes_; }

 private:
  std::string bytes_;
};

class FileSink : public OutputSink {
 public:
  explicit FileSink(const std::string& path);  // created or truncated
  ~FileSink() override;
  void WriteAt(uint64_t offset, const char* data, size_t n) override;
  void ReadAt(uint64_t offset, char* data, size_t n) override;
  using OutputSink::WriteAt;
  void Close();  // throws when the data did not reach the disk

 private:
  void Seek(uint64_t offset);
  std::string path_;
  std::FILE* file_ = nullptr;
};
